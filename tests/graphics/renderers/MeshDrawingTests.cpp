/*
 * Draws small generated meshes through MeshRenderer on a recording device and checks when entries
 * are merged into one draw and what the merged buffers hold. The fixture makes the meshes,
 * renderers and batch entries, and Draw passes the entries to RenderMultiple on the first entry's
 * renderer. Tests then read the recorded draws and the frame counters. Draw clears the recorded
 * draws but not the counters, so a test that reads counters resets them first. The last two tests
 * need no fixture: they check the channel filling rule and the sprite vertex writer directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// Which channels a test mesh carries.
enum MeshChannels : uint32_t
{
    // These bits choose what NewMesh writes and are separate from ChannelMask, which says what a
    // pass reads. Positions are written in every case and need no bit.
    kWithNormals = 1,
    kWithColors = 2,
    kWithUV0 = 4,
    kWithUV1 = 8,
    kWithTangents = 16,
};

// Binds each channel in the mask to the target of the same number, as a pass reading exactly those
// channels would.
VertexChannelBindings PassChannels(ChannelMask mask)
{
    VertexChannelBindings bindings;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if ((mask & (1u << channel)) != 0)
            bindings.Bind(channel, channel);
    return bindings;
}

// Moves along x only, so a test can tell which matrix was applied to a vertex from its x alone.
Matrix4x4f Translation(float x)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = x;
    return m;
}

// Mesh renderers on a recording device, each with a mesh of its own.
class MeshDrawingTest : public ::testing::Test
{
protected:
    // Game objects go first, so no renderer is left pointing at a destroyed mesh. A mesh shared by
    // several renderers is listed once in m_Meshes and so destroyed once. The fixture's members
    // still exist here, so the recording device is still current.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
        for (Mesh* mesh : m_Meshes)
            DestroyObjectUnchecked(mesh);
    }

    // A mesh of vertexCount vertices drawn as one submesh of the topology:
    // triangles (i, i+1, i+2), or a strip or quads over every vertex.
    Mesh* NewMesh(int vertexCount, uint32_t channels, GfxPrimitiveType topology = kPrimitiveTriangles)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        m_Meshes.push_back(mesh);
        uint32_t n = uint32_t(vertexCount);
        std::vector<Vector3f> positions(n), normals(n, Vector3f(0, 0, 1));
        std::vector<ColorRGBA> colors(n, ColorRGBA(10, 20, 30, 255));
        std::vector<float> uv(n * 2, 0.25f), tangents(n * 4, 1.0f);
        // Each vertex's x equals its index, so a vertex read back from a draw shows both which
        // vertex it was and how far it was moved.
        for (uint32_t i = 0; i < n; ++i)
            positions[i] = Vector3f(float(i), 0, 0);
        mesh->SetVertices(positions.data(), n);
        // A channel that was not asked for is never set on the mesh. With colours alone, a vertex
        // is a 12-byte position and a 4-byte colour, the 16-byte stride used when tests read the
        // stream.
        if (channels & kWithNormals)
            mesh->SetNormals(normals.data(), n);
        if (channels & kWithColors)
            mesh->SetColors32(colors.data(), n);
        if (channels & kWithUV0)
            mesh->SetUvs(0, uv.data(), 2, n);
        if (channels & kWithUV1)
            mesh->SetUvs(1, uv.data(), 2, n);
        if (channels & kWithTangents)
            mesh->SetTangents(tangents.data(), n);
        std::vector<uint32_t> indices;
        // The triangles overlap, so n vertices give n - 2 of them: 30 vertices make 28 triangles
        // and 84 indices. Writing the test as i + 2 < n keeps the unsigned arithmetic from
        // wrapping when n is below 2.
        if (topology == kPrimitiveTriangles)
            for (uint32_t i = 0; i + 2 < n; ++i)
                indices.insert(indices.end(), {i, i + 1, i + 2});
        else
            for (uint32_t i = 0; i < n; ++i)
                indices.push_back(i);
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, 0);
        return mesh;
    }

    // The mesh is assigned by instance ID, so several renderers can share one, which the batching
    // tests rely on. Each renderer gets a game object of its own, kept for TearDown.
    MeshRenderer* NewRenderer(Mesh* mesh)
    {
        GameObject* gameObject = CreateGameObject("drawn", "Transform", nullptr);
        m_Objects.push_back(gameObject);
        EngineString error;
        auto* renderer = static_cast<MeshRenderer*>(
            AddComponentOfClass(*gameObject, MeshRenderer::kClassID, nullptr, error));
        renderer->SetSharedMeshID(mesh->GetInstanceID());
        return renderer;
    }

    // The transform type is taken as given and not worked out from the matrix, so a test can mark
    // an entry as mirrored while its matrix is a plain translation. The node index is left alone;
    // the render node test fills it in itself.
    RenderBatchEntry Entry(MeshRenderer* renderer, int subset = 0, int transformType = 0, float x = 0)
    {
        RenderBatchEntry entry;
        entry.worldMatrix = Translation(x);
        entry.renderer = renderer;
        entry.subsetIndex = subset;
        entry.transformType = transformType;
        return entry;
    }

    // The entries must not be empty, because the first one's renderer does the drawing. The batch
    // only points into the vector, which lives until the call returns.
    void Draw(const std::vector<RenderBatchEntry>& entries, ChannelMask passMask, bool allowDynamic = true)
    {
        VertexChannelBindings channels = PassChannels(passMask);
        RenderBatch batch{entries.data(), int(entries.size()), allowDynamic};
        m_Device.ClearDraws();
        entries[0].renderer->RenderMultiple(batch, &channels);
    }

    // Counts merged draws since the last ResetFrameStats, not the entries in them: a batch of four
    // entries still reads 1.
    int DynamicBatches() const { return m_Device.GetFrameStats().GetCounters().batchedDrawCalls; }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Holds the address of m_Device, so it must be declared after it; it is then destroyed before
    // the device.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};

constexpr ChannelMask kPosColor = kChannelMaskPosition | kChannelMaskColor;
constexpr ChannelMask kPosNormalUV = kChannelMaskPosition | kChannelMaskNormal | kChannelMaskTexCoord0;
} // namespace

// The per-mesh caps: 300 vertices and 900 attributes over the filled mask.
TEST_F(MeshDrawingTest, DynamicBatchingFollowsTheVertexAndAttributeCaps)
{
    struct Case
    {
        const char* name;
        int vertices;
        uint32_t channels;
        ChannelMask pass;
        bool batched;
    };
    const uint32_t all = kWithNormals | kWithColors | kWithUV0 | kWithUV1 | kWithTangents;
    // Attributes are vertices times channels, and both caps are inclusive. 301 vertices with two
    // channels make only 602 attributes, so that case fails on vertices alone. Position, colour
    // and uv1 count as four channels once uv0 is filled in: 300 * 4 = 1200 is too many, while 225
    // * 4 = 900 just fits. Without the filling, the 300-vertex case would be 900 and would batch.
    const Case cases[] = {
        {"300 vertices, position and colour (600)", 300, all, kPosColor, true},
        {"301 vertices", 301, all, kPosColor, false},
        {"300 vertices, three channels (900)", 300, all, kPosNormalUV, true},
        {"300 vertices, four channels (1200)", 300, all, kPosNormalUV | kChannelMaskTangent, false},
        {"colour and uv1 fill in uv0 (4 channels, 1200)", 300, all,
         kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord1, false},
        {"colour and uv1 fill in uv0 (4 channels, 900)", 225, all,
         kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord1, true},
    };
    for (const Case& c : cases)
    {
        // Two separate meshes, so the caps are tested against each mesh and not the sum: two of
        // 300 vertices still merge into one draw of 600.
        MeshRenderer* a = NewRenderer(NewMesh(c.vertices, c.channels));
        MeshRenderer* b = NewRenderer(NewMesh(c.vertices, c.channels));
        // The counters add up over draws, so each case starts them again from zero.
        m_Device.ResetFrameStats();
        Draw({Entry(a, 0, 0, 1), Entry(b, 0, 0, 2)}, c.pass);
        EXPECT_EQ(m_Device.Draws().size(), c.batched ? 1u : 2u) << c.name;
        EXPECT_EQ(DynamicBatches(), c.batched ? 1 : 0) << c.name;
        if (c.batched && !m_Device.Draws().empty())
        {
            EXPECT_EQ(m_Device.Draws()[0].ranges[0].vertexCount, uint32_t(2 * c.vertices)) << c.name;
        }
    }
}

TEST_F(MeshDrawingTest, MirroredEntriesAndBatchesThatForbidItAreDrawnAlone)
{
    Mesh* mesh = NewMesh(30, kWithColors);
    MeshRenderer* a = NewRenderer(mesh);
    MeshRenderer* b = NewRenderer(mesh);
    MeshRenderer* c = NewRenderer(mesh);

    m_Device.ResetFrameStats();
    // The mirrored entry sits in the middle, so it also cuts a off from c. Mirroring reverses
    // triangle winding, so it cannot share a draw with unmirrored entries, and each neighbour is
    // left as a run of one.
    Draw({Entry(a), Entry(b, 0, kTransformMirrored), Entry(c)}, kPosColor);
    EXPECT_EQ(m_Device.Draws().size(), 3u);
    EXPECT_EQ(DynamicBatches(), 0);

    m_Device.ResetFrameStats();
    Draw({Entry(a), Entry(b), Entry(c)}, kPosColor, false);
    EXPECT_EQ(m_Device.Draws().size(), 3u);
    EXPECT_EQ(DynamicBatches(), 0);

    // Allowed: one dynamic batch over the three, drawn with an identity matrix
    // and the vertices moved to world space.
    m_Device.ResetFrameStats();
    // Only the first entry is moved, so its vertices can be told from those of the two at the
    // origin.
    Draw({Entry(a, 0, 0, 100), Entry(b), Entry(c)}, kPosColor);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    EXPECT_EQ(DynamicBatches(), 1);
    EXPECT_EQ(m_Device.GetWorldMatrix(), Matrix4x4f::identity);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    float firstX;
    // The stride is 16 bytes. baseVertex * 16 reaches the batch's first vertex and the extra 16
    // steps to the second, whose x was 1 before the move.
    std::memcpy(&firstX, draw.streamBytes[0].data() + draw.ranges[0].baseVertex * 16 + 16, 4);
    EXPECT_EQ(firstX, 101.0f); // the second vertex of the first mesh, moved by 100
}

// Renderers sharing a mesh, with another mesh between them, make one batch in
// which every entry's vertices sit where its own matrix puts them.
TEST_F(MeshDrawingTest, RunsOfOneSharedMeshBatchWithTheMeshesBetweenThem)
{
    Mesh* shared = NewMesh(30, kWithColors);
    Mesh* other = NewMesh(12, kWithColors);
    MeshRenderer* a = NewRenderer(shared);
    MeshRenderer* b = NewRenderer(shared);
    MeshRenderer* c = NewRenderer(other);
    MeshRenderer* d = NewRenderer(shared);

    m_Device.ResetFrameStats();
    Draw({Entry(a, 0, 0, 100), Entry(b, 0, 0, 200), Entry(c, 0, 0, 300), Entry(d, 0, 0, 400)}, kPosColor);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    EXPECT_EQ(DynamicBatches(), 1);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    EXPECT_EQ(draw.ranges[0].vertexCount, uint32_t(30 + 30 + 12 + 30));
    // Each mesh of 30 vertices has 28 triangles and the mesh of 12 has 10, so the batch has 94
    // triangles and 282 indices.
    EXPECT_EQ(draw.ranges[0].indexCount, uint32_t(3 * (28 + 28 + 10 + 28)));
    // In the merged stream a has vertices 0 to 29, b 30 to 59, c 60 to 71 and d 72 to 101. Vertex
    // 31 is b's second, 1 + 200 = 201; vertex 71 is c's last, 11 + 300 = 311; vertex 101 is d's
    // last, 29 + 400 = 429. An entry given its neighbour's matrix or the wrong mesh would show up
    // here.
    const struct
    {
        uint32_t vertex;
        float x;
    } expected[] = {{0, 100.0f}, {31, 201.0f}, {60, 300.0f}, {71, 311.0f}, {72, 400.0f}, {101, 429.0f}};
    for (const auto& e : expected)
    {
        float x;
        std::memcpy(&x, draw.streamBytes[0].data() + (draw.ranges[0].baseVertex + e.vertex) * 16, 4);
        EXPECT_EQ(x, e.x) << "vertex " << e.vertex;
    }
}

TEST_F(MeshDrawingTest, StripsAreStitchedInsideADynamicBatch)
{
    Mesh* mesh = NewMesh(10, kWithColors, kPrimitiveTriangleStrip);
    MeshRenderer* a = NewRenderer(mesh);
    MeshRenderer* b = NewRenderer(mesh);
    Draw({Entry(a), Entry(b)}, kPosColor);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangleStrip);
    std::vector<uint16_t> indices = draw.RangeIndices(0);
    // Two strips of 10 indices plus 2 for the join. The first strip's last index, 9, and the
    // second's first, 10, are each repeated, which makes only triangles of zero area between them.
    // The second strip then really starts at position 12, an even one, so its winding is kept.
    ASSERT_EQ(indices.size(), 22u);
    EXPECT_EQ(indices[10], 9);
    EXPECT_EQ(indices[11], 10);
    EXPECT_EQ(indices[12], 10);
    EXPECT_EQ(indices[21], 19);
}

TEST_F(MeshDrawingTest, QuadsDrawAsTriangleListsAloneAndInsideABatch)
{
    Mesh* mesh = NewMesh(8, kWithColors, kPrimitiveQuads);
    MeshRenderer* a = NewRenderer(mesh);
    MeshRenderer* b = NewRenderer(mesh);
    VertexChannelBindings channels = PassChannels(kPosColor);
    // The path for a single renderer, without a batch. Eight vertices are two quads, so four
    // triangles and 12 indices; the batch of two below doubles that to 24.
    a->Render(0, &channels);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    EXPECT_EQ(m_Device.Draws()[0].ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.Draws()[0].ranges[0].indexCount, 12u);

    Draw({Entry(a), Entry(b)}, kPosColor);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    EXPECT_EQ(m_Device.Draws()[0].ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.Draws()[0].ranges[0].indexCount, 24u);
}

TEST_F(MeshDrawingTest, StaticallyBatchedRenderersShareOneDrawWithARangeEach)
{
    // One combined mesh of three submeshes; the renderers point into it.
    Mesh* combined = NewMesh(12, kWithColors);
    // The submeshes must exist before indices are set on 1 and 2. Submesh 0 first holds the whole
    // list from NewMesh and is cut to one triangle below.
    combined->SetSubMeshCount(3, false);
    const uint32_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5}, strip[1] = {6};
    combined->SetIndices(first, 3, 0, kPrimitiveTriangles, 0);
    combined->SetIndices(second, 3, 1, kPrimitiveTriangles, 0);
    combined->SetIndices(strip, 1, 2, kPrimitiveTriangleStrip, 0);
    MeshRenderer* a = NewRenderer(combined);
    MeshRenderer* b = NewRenderer(combined);
    // Points the renderer's slot 0 at one submesh of the combined mesh. The renderer then has a
    // static batch ID that is not zero, checked below before the shared draw is tested.
    a->SetSubsetIndex(0, 0);
    b->SetSubsetIndex(0, 1);
    ASSERT_NE(a->GetStaticBatchID(), 0);

    m_Device.ResetFrameStats();
    Draw({Entry(a, a->GetSubsetIndex(0), 0, 5), Entry(b, b->GetSubsetIndex(0))}, kPosColor);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    EXPECT_EQ(m_Device.Draws()[0].ranges.size(), 2u);
    // The second triangle follows the first one's three 16-bit indices, so it starts at byte 6.
    EXPECT_EQ(m_Device.Draws()[0].ranges[1].firstIndexByte, 6u);
    const GfxDeviceStats::DrawCounters& counters = m_Device.GetFrameStats().GetCounters();
    // One static batch made from two entries, each adding one triangle.
    EXPECT_EQ(counters.batches, 1);
    EXPECT_EQ(counters.batchMeshes, 2);
    EXPECT_EQ(counters.batchPrimitives, 2);
    // The combined mesh is already in world space: drawn with the first
    // entry's matrix and transform type 0.
    EXPECT_EQ(m_Device.GetWorldMatrix(), Translation(5));

    // A strip shorter than one primitive counts none.
    MeshRenderer* c = NewRenderer(combined);
    // Submesh 2 is a strip of one index. A strip has two fewer triangles than indices, which would
    // be -1 here, so the count has to stop at 0. The lone entry is still counted as a batch.
    c->SetSubsetIndex(0, 2);
    m_Device.ResetFrameStats();
    Draw({Entry(c, 2)}, kPosColor);
    EXPECT_EQ(m_Device.GetFrameStats().GetCounters().batches, 1);
    EXPECT_EQ(m_Device.GetFrameStats().GetCounters().batchPrimitives, 0);
}

TEST_F(MeshDrawingTest, ASubsetPastTheLastSubmeshDrawsTheLastOne)
{
    Mesh* mesh = NewMesh(9, kWithColors);
    mesh->SetSubMeshCount(2, false);
    const uint32_t second[3] = {3, 4, 5};
    mesh->SetIndices(second, 3, 1, kPrimitiveTriangles, 0);
    MeshRenderer* renderer = NewRenderer(mesh);
    VertexChannelBindings channels = PassChannels(kPosColor);
    // The mesh has submeshes 0 and 1, so subset 7 is clamped to 1. The expected offset is read
    // from the mesh itself, so it does not depend on how the index buffer is laid out.
    renderer->Render(7, &channels);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    EXPECT_EQ(m_Device.Draws()[0].ranges[0].firstIndexByte, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ(ClampSubMeshIndex(mesh->GetSharedData(), 7), 1);
}

TEST_F(MeshDrawingTest, EmptyMeshesDrawNothing)
{
    // Made without NewMesh, so no vertices or indices are ever set. It is added to m_Meshes by
    // hand so that TearDown destroys it.
    Mesh* empty = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    m_Meshes.push_back(empty);
    MeshRenderer* a = NewRenderer(empty);
    MeshRenderer* b = NewRenderer(empty);
    VertexChannelBindings channels = PassChannels(kPosColor);
    a->Render(0, &channels);
    Draw({Entry(a), Entry(b)}, kPosColor);
    EXPECT_TRUE(m_Device.Draws().empty());
}

TEST_F(MeshDrawingTest, RenderNodesDrawThroughTheirCallbacks)
{
    Mesh* mesh = NewMesh(6, kWithColors);
    MeshRenderer* a = NewRenderer(mesh);
    MeshRenderer* b = NewRenderer(mesh);
    RenderNodeQueue queue;
    int first = a->AddAsRenderNode(queue, 0, 0, -1);
    int second = b->AddAsRenderNode(queue, 0, 0, -1);
    ASSERT_GE(second, 0);
    VertexChannelBindings channels = PassChannels(kPosColor);

    // The reference is taken after both nodes were added, so no later addition can move the node
    // it refers to.
    const RenderNode& node = queue.nodes[uint64_t(first)];
    node.drawCallback(queue, first, &channels, 0);
    EXPECT_EQ(m_Device.Draws().size(), 1u);

    RenderBatchEntry entries[2] = {Entry(a), Entry(b)};
    // Links each entry to its node in the queue, which Entry does not do; the batch callback is
    // given the queue along with the entries.
    entries[0].nodeIndex = first;
    entries[1].nodeIndex = second;
    m_Device.ClearDraws();
    m_Device.ResetFrameStats();
    node.drawBatchCallback(queue, RenderBatch{entries, 2, true}, &channels, 1);
    EXPECT_EQ(m_Device.Draws().size(), 1u);
    EXPECT_EQ(DynamicBatches(), 1);
    queue.Cleanup();
}

// A gap between colour and the highest texture coordinate in use is filled, so colour with uv1
// also gets uv0. Other gaps are left as they are: normal with uv0 does not add colour, and
// position with tangent adds nothing.
TEST(MeshDrawing, FilledMaskSpansColourAndTextureCoordinates)
{
    EXPECT_EQ(GetFilledBatchChannels(kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord1),
              kChannelMaskPosition | kChannelMaskColor | kChannelMaskTexCoord0 | kChannelMaskTexCoord1);
    EXPECT_EQ(GetFilledBatchChannels(kPosNormalUV), kPosNormalUV);
    EXPECT_EQ(GetFilledBatchChannels(kChannelMaskPosition | kChannelMaskTangent),
              kChannelMaskPosition | kChannelMaskTangent);
}

TEST(MeshDrawing, SpriteVerticesCarryTheChannelsOfTheSet)
{
    const SpriteVertex vertices[2] = {{{1, 2, 3}, {0.5f, 0.25f}}, {{4, 5, 6}, {1, 0}}};
    const uint16_t indices[3] = {0, 1, 0};
    Matrix4x4f m = Translation(10);
    struct Case
    {
        ChannelMask set;
        int vertexSize;
    };
    // Position, colour and texture coordinates are written even when the set names position alone:
    // 12 + 4 + 8 = 24 bytes. A normal adds 12 to make 36, and a tangent adds 16 more to make 52.
    for (Case c : {Case{kChannelMaskPosition, 24}, Case{kChannelMaskPosition | kChannelMaskNormal, 36},
                   Case{kChannelMaskPosition | kChannelMaskNormal | kChannelMaskTangent, 52}})
    {
        // Sized for the largest layout, so one size fits all three cases.
        std::vector<uint8_t> out(2 * 52);
        std::vector<uint16_t> outIndices(3);
        uint8_t* vertexCursor = out.data();
        uint16_t* indexCursor = outIndices.data();
        // Both cursors are moved past what was written, so calls can follow one another in the
        // same buffers. The final 7 is added to each index, turning 0, 1, 0 into 7, 8, 7.
        WriteSpriteBatchVertices(vertexCursor, indexCursor, c.set, m, vertices, 2, indices, 3, 0x11223344u,
                                 7);
        EXPECT_EQ(vertexCursor - out.data(), 2 * c.vertexSize);
        EXPECT_EQ(indexCursor - outIndices.data(), 3);
        EXPECT_EQ(outIndices, (std::vector<uint16_t>{7, 8, 7}));
        float x;
        // One vertex size in is the second vertex's position: x is 4, moved by 10.
        std::memcpy(&x, out.data() + c.vertexSize, 4);
        EXPECT_EQ(x, 14.0f);
    }
}
