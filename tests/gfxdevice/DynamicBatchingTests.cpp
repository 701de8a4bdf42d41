/*
 * Runs whole dynamic batches through a device that records its draws. BeginDynamicBatch sets the
 * vertex layout and the room for vertices and indices, each DynamicBatchMesh call adds one mesh
 * with its own matrix, and EndDynamicBatch issues the draw. The tests then read back the recorded
 * indices and vertex bytes along with the frame counters. They also cover batches that get no
 * memory and meshes that are left out, neither of which may show up in the draws or counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/gfx/RecordingGfxDevice.h"

namespace DynamicBatchingTests
{
namespace
{
// A mesh of positions and colours in one stream (16 bytes per vertex).
struct MeshFixture
{
    struct Vertex
    {
        Vector3f position;
        uint32_t color;
    };
    std::vector<Vertex> vertices;
    VertexStreamSource source;

    explicit MeshFixture(std::vector<Vertex> inVertices) : vertices(std::move(inVertices))
    {
        source.channels[kVertexChannelPosition] = {0, 0, kChannelFormatFloat, 3};
        source.channels[kVertexChannelColor] = {0, 12, kChannelFormatColor, 4};
        source.streams[0] = {(1u << kVertexChannelPosition) | (1u << kVertexChannelColor), 0, 16};
        source.data = reinterpret_cast<const uint8_t*>(vertices.data());
        source.dataSize = uint32_t(vertices.size() * sizeof(Vertex));
        source.vertexCount = uint32_t(vertices.size());
    }
};

// Elements 12 to 14 are the fourth column in column-major storage, where the translation sits.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

constexpr ChannelMask kPositionAndColor = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
} // namespace

TEST(DynamicBatching, MeshesAreTransformedIntoOneDraw)
{
    RecordingGfxDevice device;
    MeshFixture mesh({{Vector3f(0, 0, 0), 0xFF0000FFu},
                      {Vector3f(1, 0, 0), 0xFF00FF00u},
                      {Vector3f(0, 1, 0), 0xFFFF0000u},
                      {Vector3f(1, 1, 0), 0xFFFFFFFFu}});
    const uint16_t triangle[3] = {1, 2, 3};
    VertexChannelBindings channels;
    device.BeginDynamicBatch(channels, 16, kPositionAndColor, nullptr, 16, 12, kPrimitiveTriangles);
    // Uses vertices 1 to 3 of the mesh, so index 1 becomes 1 - 1 + 0 = 0. For the second mesh the
    // batch already holds 3 vertices, and the same index becomes 1 - 1 + 3 = 3.
    device.DynamicBatchMesh(Translation(10, 0, 0), mesh.source, 1, 3, triangle, 3, 0);
    device.DynamicBatchMesh(Translation(0, 0, 5), mesh.source, 1, 3, triangle, 3, 0);
    device.EndDynamicBatch(0);

    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = device.Draws()[0];
    EXPECT_EQ(draw.ranges[0].indexCount, 6u);
    EXPECT_EQ(draw.RangeIndices(0), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(draw.layout.channels[kVertexChannelPosition], (ChannelInfo{0, 0, kChannelFormatFloat, 3}));
    EXPECT_EQ(draw.layout.channels[kVertexChannelColor], (ChannelInfo{0, 12, kChannelFormatColor, 4}));
    const std::vector<uint8_t>& bytes = draw.streamBytes[0];
    MeshFixture::Vertex out[6];
    // The batch need not start at the beginning of its buffer, so reading begins at baseVertex
    // times the 16-byte stride.
    std::memcpy(out, bytes.data() + draw.ranges[0].baseVertex * 16, sizeof(out));
    EXPECT_EQ(out[0].position, Vector3f(11, 0, 0));
    EXPECT_EQ(out[0].color, 0xFF00FF00u);
    // Slots 0 to 2 belong to the first mesh: mesh vertex 3, (1, 1, 0), moved by 10 in x. Slot 3
    // starts the second mesh with vertex 1, (1, 0, 0), moved by 5 in z.
    EXPECT_EQ(out[2].position, Vector3f(11, 1, 0));
    EXPECT_EQ(out[3].position, Vector3f(1, 0, 5));
    // The matrices are already applied to the vertices, so the world matrix has to be identity or
    // they would be moved twice.
    EXPECT_EQ(device.GetWorldMatrix(), Matrix4x4f::identity);

    const GfxDeviceStats::DrawCounters& counters = device.GetFrameStats().GetCounters();
    EXPECT_EQ(counters.batchedDrawCalls, 1);
    EXPECT_EQ(counters.batchedDrawMeshes, 2);
    EXPECT_EQ(counters.batchedDrawPrimitives, 2);
    EXPECT_EQ(counters.batchedDrawVertices, 6);
    // A short batch may measure as zero ticks, so just a negative time is ruled out.
    EXPECT_GE(counters.dynamicBatchingTicks, 0);
}

TEST(DynamicBatching, QuadsAreBatchedAsTriangles)
{
    RecordingGfxDevice device;
    MeshFixture mesh(
        {{Vector3f(0, 0, 0), 0}, {Vector3f(1, 0, 0), 0}, {Vector3f(1, 1, 0), 0}, {Vector3f(0, 1, 0), 0}});
    const uint16_t quad[4] = {0, 1, 2, 3};
    VertexChannelBindings channels;
    // Room is given in quad indices: 8 are enough for two quads, although 12 triangle indices are
    // drawn.
    device.BeginDynamicBatch(channels, 16, kPositionAndColor, nullptr, 8, 8, kPrimitiveQuads);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.source, 0, 4, quad, 4, 0);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.source, 0, 4, quad, 4, 0);
    device.EndDynamicBatch(0);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(device.Draws()[0].RangeIndices(0), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Counts triangles, not quads: two for each of the two meshes.
    EXPECT_EQ(device.GetFrameStats().GetCounters().batchedDrawPrimitives, 4);
}

TEST(DynamicBatching, ABatchWithoutAChunkDrawsNothingAndCountsNothing)
{
    RecordingGfxDevice device;
    // Has to be set before the batch begins, so that mapping its memory fails. The mesh and end
    // calls are still made, as a caller would make them, and must do nothing.
    device.SetFailBufferMaps(true);
    MeshFixture mesh({{Vector3f(0, 0, 0), 0}, {Vector3f(1, 0, 0), 0}, {Vector3f(0, 1, 0), 0}});
    const uint16_t triangle[3] = {0, 1, 2};
    VertexChannelBindings channels;
    device.BeginDynamicBatch(channels, 16, kPositionAndColor, nullptr, 3, 3, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.source, 0, 3, triangle, 3, 0);
    device.EndDynamicBatch(0);
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(device.GetFrameStats().GetCounters().batchedDrawCalls, 0);
    EXPECT_EQ(device.GetFrameStats().GetCounters().dynamicBatchingTicks, 0);
}

TEST(DynamicBatching, MeshesThatDoNotFitAreLeftOut)
{
    RecordingGfxDevice device;
    MeshFixture mesh({{Vector3f(0, 0, 0), 0}, {Vector3f(1, 0, 0), 0}, {Vector3f(0, 1, 0), 0}});
    const uint16_t triangle[3] = {0, 1, 2};
    VertexChannelBindings channels;
    // The index room of 6 would take two triangles; the vertex room of 4 is what keeps the second
    // mesh out.
    device.BeginDynamicBatch(channels, 16, kPositionAndColor, nullptr, 4, 6, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.source, 0, 3, triangle, 3, 0);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.source, 0, 3, triangle, 3, 0); // 6 vertices > 4
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.source, 2, 3, triangle, 3, 0); // past the mesh
    device.EndDynamicBatch(0);
    ASSERT_EQ(device.Draws().size(), 1u);
    // A rejected mesh does not spoil the batch: the 3 indices of the first one are still drawn,
    // and it alone is counted.
    EXPECT_EQ(device.Draws()[0].ranges[0].indexCount, 3u);
    EXPECT_EQ(device.GetFrameStats().GetCounters().batchedDrawMeshes, 1);
}
} // namespace DynamicBatchingTests
