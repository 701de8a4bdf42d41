/*
 * Follows mesh data from an edit to the buffers a draw uses, on a device that keeps buffer
 * contents in memory and counts calls. Edits only set dirty bits; an explicit upload or the first
 * collecting of streams copies the data over and clears them. Collecting then fills a
 * MeshDrawBuffers with streams, index buffer and vertex declaration. The tests compare the
 * recorded bytes and call counts with the mesh's own data.
 */
#include <cstring>

#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "tests/graphics/mesh/MeshTestSupport.h"

namespace
{
using MeshUploadTest = MeshTest;

// Reads the recorded memory as 16-bit indices, so it suits only buffers of that width. The bytes
// are copied out because a byte array may not be read through a uint16_t pointer.
std::vector<uint16_t> IndexBytes(const IndexBuffer* buffer)
{
    const std::vector<uint8_t>& bytes = RecordingGfxDevice::Memory(buffer).bytes;
    std::vector<uint16_t> indices(bytes.size() / 2);
    std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
    return indices;
}
} // namespace

TEST_F(MeshUploadTest, EditingOnlyMarksTheMeshAndTheFirstDrawUploadsEachStream)
{
    Mesh* mesh = NewMesh("crate");
    FillTestMesh(*mesh, 6);
    // All the setters have run by now and nothing has reached the device yet.
    EXPECT_EQ(m_Device.CountCalls("UpdateBuffer"), 0);
    // Bone weights put the mesh into the split layout: two streams.
    std::vector<BoneInfluence> weights(6);
    for (BoneInfluence& influence : weights)
        influence.weight[0] = 1.0f;
    ASSERT_TRUE(mesh->SetBoneWeights(weights.data(), 6));
    MeshDrawBuffers buffers;
    ASSERT_TRUE(mesh->CollectVertexStreams(buffers, mesh->GetChannelMask(), nullptr, false));
    EXPECT_EQ(buffers.streamCount, 2u);
    EXPECT_EQ(m_Device.CountCalls("CreateVertexBuffer"), 2);
    const VertexData& data = mesh->GetVertexData();
    for (int s = 0; s < 2; ++s)
    {
        const RecordingGfxDevice::BufferMemory& memory =
            RecordingGfxDevice::Memory(buffers.streams[s].buffer);
        ASSERT_EQ(memory.bytes.size(), size_t(data.GetStream(s).stride) * 6) << s;
        // On the mesh side both streams lie in one block at their own offsets; on the device each
        // has a buffer of its own, starting at byte 0.
        EXPECT_EQ(std::memcmp(memory.bytes.data(), data.GetDataPtr() + data.GetStream(s).offset,
                              memory.bytes.size()),
                  0)
            << s;
        EXPECT_EQ(memory.name, "crate");
        EXPECT_EQ(buffers.streams[s].stride, data.GetStream(s).stride);
    }
    EXPECT_EQ(IndexBytes(buffers.indexBuffer), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    // Clearing both bits is what lets the next draw skip the upload.
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0);
    EXPECT_NE(buffers.vertexDeclaration, nullptr);

    // A second draw of an unchanged mesh uploads nothing.
    m_Device.ClearCalls();
    ASSERT_TRUE(mesh->CollectVertexStreams(buffers, mesh->GetChannelMask(), nullptr, false));
    EXPECT_EQ(m_Device.CountCalls("UpdateBuffer"), 0);
}

TEST_F(MeshUploadTest, StripsAndQuadsGetTriangleListsAppended)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 8, false);
    // The second submesh must exist before indices can be given to it.
    mesh->SetSubMeshCount(2, false);
    const uint16_t strip[4] = {0, 1, 2, 3};
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip, Mesh::kIndicesAreUInt16));
    ASSERT_TRUE(mesh->SetIndices(quads, 8, 1, kPrimitiveQuads, Mesh::kIndicesAreUInt16));
    mesh->UploadToDevice();
    const IndexBuffer* indices = mesh->GetRenderingData().indexBuffer;
    ASSERT_NE(indices, nullptr);
    // The 12 stored indices come first, then the lists. The strip becomes 0, 1, 2 and 2, 1, 3, the
    // second triangle swapping two corners to keep its winding. Quad 0, 1, 2, 3 becomes 0, 1, 2
    // and 0, 2, 3.
    EXPECT_EQ(IndexBytes(indices), (std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2,
                                                          2, 1, 3, 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // The lists start behind 4 + 8 stored indices of 2 bytes each, which is byte 24. Two strip
    // triangles take 6 indices and four quad triangles 12.
    EXPECT_EQ(mesh->GetSubMesh(0).triangleListFirstByte, 24u);
    EXPECT_EQ(mesh->GetSubMesh(0).triangleListIndexCount, 6u);
    EXPECT_EQ(mesh->GetSubMesh(1).triangleListIndexCount, 12u);
    // The stored indices stay as they were.
    dynamic_array<uint32_t> stored(kMemTempAlloc);
    mesh->GetIndices(stored, 0);
    EXPECT_EQ(ToVector(stored), (std::vector<uint32_t>{0, 1, 2, 3}));

    // The last argument asks for tessellation, and the two topologies answer it in opposite ways:
    // a strip is drawn as stored without it and as a list with it, while quads are drawn as a list
    // without it and as stored with it.
    DrawRange strips = mesh->GetSubMeshForRendering(0, false);
    EXPECT_EQ(strips.topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(strips.indexCount, 4u);
    DrawRange tessellated = mesh->GetSubMeshForRendering(0, true);
    EXPECT_EQ(tessellated.topology, kPrimitiveTriangles);
    EXPECT_EQ(tessellated.firstIndexByte, 24u);
    DrawRange quadList = mesh->GetSubMeshForRendering(1, false);
    EXPECT_EQ(quadList.topology, kPrimitiveTriangles);
    EXPECT_EQ(quadList.indexCount, 12u);
    EXPECT_EQ(mesh->GetSubMeshForRendering(1, true).topology, kPrimitiveQuads);
}

TEST_F(MeshUploadTest, AMeshWithoutIndicesReleasesItsIndexBufferAndStillHasStreams)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 6);
    // Uploading first puts an index buffer on the device, so there is something to release later.
    mesh->UploadToDevice();
    ASSERT_NE(mesh->GetRenderingData().indexBuffer, nullptr);
    mesh->SetSubMeshCount(1, false);
    ASSERT_TRUE(mesh->SetTriangles(nullptr, 0, 0));
    MeshDrawBuffers buffers;
    EXPECT_TRUE(mesh->CollectVertexStreams(buffers, kChannelMaskPosition, nullptr, false));
    EXPECT_EQ(buffers.indexBuffer, nullptr);
    // Exactly one deletion means that only the index buffer went; the vertex buffers stay in use.
    EXPECT_EQ(m_Device.CountCalls("DeleteBuffer"), 1);
    EXPECT_GE(buffers.streamCount, 1u);
}

TEST_F(MeshUploadTest, AnEmptyMeshCollectsNothing)
{
    Mesh* mesh = NewMesh();
    MeshDrawBuffers buffers;
    // A leftover count from an earlier draw must be reset even when collecting fails, or the
    // caller could bind streams that are not there.
    buffers.streamCount = 3;
    EXPECT_FALSE(mesh->CollectVertexStreams(buffers, kChannelMaskPosition, nullptr, false));
    EXPECT_EQ(buffers.streamCount, 0u);
    EXPECT_EQ(buffers.vertexDeclaration, nullptr);
}

TEST_F(MeshUploadTest, MissingRequiredChannelsComeFromDefaultStreams)
{
    m_Caps->requiredVertexChannels = 0x86; // normal, colour, tangent
    Mesh* mesh = NewMesh();
    // The mesh has positions only, so the other three channels requested below have to come from
    // the device's default buffers.
    std::vector<Vector3f> positions(4);
    mesh->SetVertices(positions.data(), 4);
    MeshDrawBuffers buffers;
    ChannelMask requested =
        kChannelMaskPosition | kChannelMaskNormal | kChannelMaskTangent | kChannelMaskColor;
    ASSERT_TRUE(mesh->CollectVertexStreams(buffers, requested, nullptr, false));
    // Position, then the normal/tangent stream (normal comes first), then the other.
    ASSERT_EQ(buffers.streamCount, 3u);
    EXPECT_EQ(buffers.streams[1].buffer, m_Device.GetDefaultChannelBuffer(1, 4));
    EXPECT_EQ(buffers.streams[2].buffer, m_Device.GetDefaultChannelBuffer(0, 4));
    // Normal and tangent share one stream at 4 bytes each, the normal at offset 0 and the tangent
    // at 4, which makes the stride 8.
    EXPECT_EQ(buffers.streams[1].stride, 8u);
    const VertexChannelsLayout* layout = m_Device.DeclarationLayout(buffers.vertexDeclaration);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->channels[kVertexChannelNormal], (ChannelInfo{1, 0, kChannelFormatColor, 4}));
    EXPECT_EQ(layout->channels[kVertexChannelTangent], (ChannelInfo{1, 4, kChannelFormatColor, 4}));
    EXPECT_EQ(layout->channels[kVertexChannelColor], (ChannelInfo{2, 0, kChannelFormatColor, 4}));
}

TEST_F(MeshUploadTest, AnAdditionalMeshAddsItsStreamsAndChannels)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3);
    std::vector<BoneInfluence> weights(3);
    mesh->SetBoneWeights(weights.data(), 3); // two streams
    Mesh* extra = NewMesh();
    std::vector<Vector3f> positions(3);
    extra->SetVertices(positions.data(), 3);
    float tangents[12] = {};
    extra->SetTangents(tangents, 3);
    // Uploaded up front, so its stream is on the device before the other mesh collects it.
    extra->UploadToDevice();
    MeshDrawBuffers buffers;
    ASSERT_TRUE(
        mesh->CollectVertexStreams(buffers, mesh->GetChannelMask() | kChannelMaskTangent, extra, false));
    EXPECT_EQ(buffers.streamCount, 3u);
    const VertexChannelsLayout* layout = m_Device.DeclarationLayout(buffers.vertexDeclaration);
    ASSERT_NE(layout, nullptr);
    // The first mesh fills streams 0 and 1, so the additional mesh's stream 0 is numbered 2 in the
    // shared declaration.
    EXPECT_EQ(layout->channels[kVertexChannelTangent].stream, 2);
}

TEST_F(MeshUploadTest, AQueuedDrawCollectsFromItsOwnReferences)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3);
    mesh->UploadToDevice();
    VertexBuffer* skinned = m_Device.CreateVertexBuffer();
    MeshRenderData entry;
    InitMeshRenderData(entry, *mesh, nullptr, 77, skinned);
    MeshDrawBuffers buffers;
    ASSERT_TRUE(CollectVertexStreams(entry, kChannelMaskPosition, buffers, false));
    // The skinned buffer takes the place of the mesh's first stream, but its stride still comes
    // from the mesh, so its contents must have that stream's layout.
    EXPECT_EQ(buffers.streams[0].buffer, skinned);
    EXPECT_EQ(buffers.streams[0].stride, mesh->GetVertexData().GetStream(0).stride);
    ReleaseMeshRenderData(entry);
    // The test made this buffer itself, so it deletes it separately, once the entry has let go of
    // its references.
    m_Device.DeleteBuffer(skinned);
}

TEST_F(MeshUploadTest, ANonReadableMeshFreesItsCopyAfterTheUploadOnLoad)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3);
    // Has to be set before OnLoaded, which uploads the data and then decides whether to keep the
    // copy in memory.
    mesh->SetIsReadable(false);
    mesh->OnLoaded(kAwakeFromLoadFromFile);
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_TRUE(mesh->GetSharedData().indexBuffer.empty());
    // The vertex count outlives the freed data, and the draw below works from the device buffers
    // alone.
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    MeshDrawBuffers buffers;
    EXPECT_TRUE(mesh->CollectVertexStreams(buffers, kChannelMaskPosition, nullptr, false));
    EXPECT_NE(buffers.indexBuffer, nullptr);
}

TEST_F(MeshUploadTest, VertexFormatsAreSharedByLayout)
{
    Mesh* first = NewMesh();
    Mesh* second = NewMesh();
    FillTestMesh(*first, 3);
    FillTestMesh(*second, 5);
    first->UploadToDevice();
    second->UploadToDevice();
    // The meshes have 3 and 5 vertices but the same channels. The vertex count is no part of a
    // layout, so both point to one format.
    EXPECT_EQ(first->GetRenderingData().vertexFormat, second->GetRenderingData().vertexFormat);
    std::vector<float> uv(5 * 4);
    // The second texture set grows from three components to four. That changes the layout, so the
    // next upload picks a different format.
    second->SetUvs(1, uv.data(), 4, 5);
    second->UploadToDevice();
    EXPECT_NE(first->GetRenderingData().vertexFormat->GetID(),
              second->GetRenderingData().vertexFormat->GetID());
}
