/*
 * Exercises the mesh's editing calls: setting and resizing channels, replacing submesh indices,
 * and writing positions or colours in place. Many tests fill a small mesh with known values, edit
 * it, read it back and compare the channels that should change as well as those that should not.
 * The in-place tests also watch three side effects: whether the shared payload was copied, whether
 * the vertices are marked dirty, and how often listeners hear of new bounds. A holder of the
 * payload must keep its old contents, so a call either copies first or refuses. Refusals are
 * checked by the log or the return value, together with an unchanged mesh.
 */
#include <functional>
#include <string>
#include <vector>

#include "runtime/gfxdevice/GraphicsCaps.h"
#include "tests/graphics/mesh/MeshTestSupport.h"

namespace
{
using MeshEditingTest = MeshTest;

const char* const kTooLarge = "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.";
} // namespace

TEST_F(MeshEditingTest, SixtyFiveThousandFiveHundredThirtyFiveVerticesAreTheLimit)
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions(65536);
    // The array holds one more than the limit, so the same data serves both calls. 65535 passes
    // without a message; 65536 is refused with one message and leaves the earlier count in place.
    mesh->SetVertices(positions.data(), 65535);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    EXPECT_FALSE(m_Log.Contains(kTooLarge));
    mesh->SetVertices(positions.data(), 65536);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    EXPECT_EQ(m_Log.CountContaining(kTooLarge), 1);
}

TEST_F(MeshEditingTest, ShrinkingBelowAnIndexInUseIsRefused)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 6, false);
    // The highest index in use is 4, so five vertices are the fewest that keep the triangle valid.
    // Four are refused and five accepted, even though other vertices are lost.
    const uint32_t triangle[3] = {0, 1, 4};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0));
    std::vector<Vector3f> positions(6);
    mesh->SetVertices(positions.data(), 4);
    EXPECT_EQ(mesh->GetVertexCount(), 6u);
    EXPECT_TRUE(m_Log.Contains("Mesh.vertices is too small."));
    mesh->SetVertices(positions.data(), 5);
    EXPECT_EQ(mesh->GetVertexCount(), 5u);
}

TEST_F(MeshEditingTest, GrowingFillsTheOtherChannelsWithDefaults)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 2, false);
    std::vector<Vector3f> positions(3, Vector3f(1, 1, 1));
    mesh->SetVertices(positions.data(), 3);
    ColorRGBA colors[3];
    mesh->GetColors32(colors);
    // Vertex i of the test mesh has colour (i, 255 - i, 7, 255), so this is vertex 1 kept as it
    // was. Vertex 2 is new and gets opaque white and, below, zero texture coordinates.
    EXPECT_EQ(colors[1], ColorRGBA(1, 254, 7, 255));
    EXPECT_EQ(colors[2], ColorRGBA(255, 255, 255, 255));
    float uv[6];
    mesh->GetUVs(0, uv, 2);
    // With two floats per vertex, element 4 is the first coordinate of the new vertex.
    EXPECT_EQ(uv[4], 0.0f);
    EXPECT_EQ(mesh->GetBounds().GetMax(), Vector3f(1, 1, 1));
}

TEST_F(MeshEditingTest, ChannelSettersAddReformatAndRemove)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3, false);
    // A null array with a count of zero is the way to remove a channel; the same call with data
    // adds it again.
    mesh->SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));
    std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), 3);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelNormal).dimension, 3);

    std::vector<float> uvs(9, 0.25f);
    mesh->SetUvs(1, uvs.data(), 3, 3);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelTexCoord1).dimension, 3);
    ChannelMask before = mesh->GetChannelMask();
    // Texture coordinate set 4 does not exist and five dimensions are too many. Both calls must
    // leave the channel mask as it is.
    mesh->SetUvs(4, uvs.data(), 2, 3);
    mesh->SetUvs(0, uvs.data(), 5, 3);
    EXPECT_EQ(mesh->GetChannelMask(), before);

    std::vector<ColorRGBAf> floats(3, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    // One colour channel serves both setters: it is reformatted to floats here and back to bytes
    // by SetColors32 below, so the last setter decides the format.
    mesh->SetColors(floats.data(), 3);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelColor).format, kChannelFormatFloat);
    std::vector<ColorRGBA> bytes(3, ColorRGBA(1, 2, 3, 4));
    mesh->SetColors32(bytes.data(), 3);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kVertexChannelColor).format, kChannelFormatColor);

    struct Row
    {
        const char* what;
        std::function<void()> call;
    };
    // Four floats are enough for one tangent or for two 2-D coordinates, so each call below has
    // valid data and is wrong only in its count.
    std::vector<float> two(4);
    // The mesh has three vertices, and each call passes fewer. The message counts texture sets
    // from one, so set 2 is reported as uv3.
    const Row rows[] = {
        {"Mesh.normals is out of bounds.", [&] { mesh->SetNormals(normals.data(), 2); }},
        {"Mesh.tangents is out of bounds.", [&] { mesh->SetTangents(two.data(), 1); }},
        {"Mesh.uv3 is out of bounds.", [&] { mesh->SetUvs(2, two.data(), 2, 2); }},
        {"Mesh.colors is out of bounds.", [&] { mesh->SetColors32(bytes.data(), 2); }},
    };
    for (const Row& row : rows)
    {
        // Cleared for each row, because the second message is the same in all of them and would
        // otherwise be found from an earlier one.
        m_Log.Clear();
        row.call();
        EXPECT_TRUE(m_Log.Contains(row.what)) << row.what;
        EXPECT_TRUE(
            m_Log.Contains("The supplied array needs to be the same size as the Mesh.vertices array."));
    }
}

TEST_F(MeshEditingTest, ClearingAChannelTheMeshLacksLeavesItsSharedDataAlone)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 4, false);
    mesh->SetNormals(nullptr, 0);
    ASSERT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));
    // Another holder of the data: a change would copy it first.
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    // While the payload is held, a write has to go to a copy. Comparing the payload's address
    // therefore shows whether a call wrote, even if the contents look the same afterwards.
    const ChannelMask before = mesh->GetChannelMask();
    mesh->SetNormals(nullptr, 0);
    mesh->SetTangents(nullptr, 0);
    mesh->RemoveChannel(kVertexChannelTexCoord2);
    EXPECT_EQ(&mesh->GetSharedData(), held) << "still shared: nothing was copied";
    EXPECT_EQ(mesh->GetChannelMask(), before);
    // A channel it has is still removed, on its own copy.
    std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), 4);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));
    mesh->SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));
    // The first real change moved the mesh to its own payload, and the held one stays with its
    // holder, who has to release it.
    EXPECT_NE(&mesh->GetSharedData(), held);
    ThreadSharedObject::Release(held, kMemVertexData);
}

TEST_F(MeshEditingTest, TrianglesOfStripsAndQuadsAndTheirFailures)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 8, false);
    mesh->SetSubMeshCount(3, false);
    const uint32_t list[3] = {5, 6, 7};
    // Index 2 is repeated to break the strip. Of its four windows, (1, 2, 2) and (2, 2, 3) have no
    // area and are dropped; (0, 1, 2) stays as it is, and (2, 3, 4) at odd position 3 becomes (3,
    // 2, 4) to keep the winding.
    const uint32_t strip[6] = {0, 1, 2, 2, 3, 4};
    const uint32_t quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(list, 3, 0, kPrimitiveTriangles, 0));
    ASSERT_TRUE(mesh->SetIndices(strip, 6, 1, kPrimitiveTriangleStrip, 0));
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 2, kPrimitiveQuads, 0));
    // Indices are stored in two bytes and the submeshes lie one after another: three indices take
    // 6 bytes, and the strip's six take 12 more, so the quads begin at 18.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 18u);
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh->GetTriangles(out);
    // The submeshes are joined in order. The quad (0, 1, 2, 3) gives (0, 1, 2) and (0, 2, 3).
    EXPECT_EQ(ToVector(out), (std::vector<uint32_t>{5, 6, 7, 0, 1, 2, 3, 2, 4, 0, 1, 2, 0, 2, 3}));
    // GetIndices returns the strip as it was given, without turning it into triangles.
    mesh->GetIndices(out, 1);
    EXPECT_EQ(ToVector(out), (std::vector<uint32_t>(strip, strip + 6)));
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 0u);
    // The strip uses vertices 0 to 4, so its range covers five of the eight.
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 5u);

    const uint32_t four[4] = {0, 1, 2, 3};
    const uint32_t far[3] = {0, 1, 8};
    struct Row
    {
        const char* message;
        bool result;
    };
    // The four calls run while this array is being built, before the loop looks at the log. Index
    // 8 is the first one past eight vertices, and submesh 3 the first one past three. Null is
    // refused because the count is 3; further down, null with a count of 0 is accepted.
    const Row rows[] = {
        {"Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
         mesh->SetTriangles(four, 4, 0)},
        {"Failed setting triangles. Submesh index is out of bounds.", mesh->SetTriangles(list, 3, 3)},
        {"failed setting triangles. triangles is NULL", mesh->SetTriangles(nullptr, 3, 0)},
        {"Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
         "VertexCount: 8",
         mesh->SetTriangles(far, 3, 0)},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(row.result) << row.message;
        EXPECT_TRUE(m_Log.Contains(row.message)) << row.message;
    }
    // None of the refused calls may have touched submesh 0, though three of them named it.
    mesh->GetIndices(out, 0);
    EXPECT_EQ(ToVector(out), (std::vector<uint32_t>{5, 6, 7}));

    // A null array of no indices empties the submesh and moves the later ones.
    ASSERT_TRUE(mesh->SetTriangles(nullptr, 0, 0));
    // Submesh 0 no longer takes any bytes, so the strip moves from byte 6 to the start of the
    // buffer.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 0u);
    mesh->SetSubMeshCount(0, false);
    mesh->GetTriangles(out);
    EXPECT_TRUE(out.empty());
}

TEST_F(MeshEditingTest, LinesAndOutOfRangeSubmeshesGiveNoTriangles)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 4, false);
    const uint32_t lines[4] = {0, 1, 2, 3};
    // Submesh 0 exists but holds lines, which have no triangles to give. Submeshes 1 and 2 do not
    // exist. Each case has its own message, and the output stays empty throughout.
    ASSERT_TRUE(mesh->SetIndices(lines, 4, 0, kPrimitiveLines, 0));
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh->GetSubMeshTriangles(out, 0);
    EXPECT_TRUE(m_Log.Contains("Failed getting triangles. Submesh topology is lines or points."));
    mesh->GetSubMeshTriangles(out, 1);
    EXPECT_TRUE(m_Log.Contains("Failed getting triangles. Submesh index is out of bounds."));
    mesh->GetIndices(out, 2);
    EXPECT_TRUE(m_Log.Contains("Failed getting indices. Submesh index is out of bounds."));
    EXPECT_TRUE(out.empty());
}

TEST_F(MeshEditingTest, ClearKeepsOrDropsTheLayout)
{
    for (bool keep : {true, false})
    {
        Mesh* mesh = NewMesh();
        FillTestMesh(*mesh, 6);
        ChannelMask channels = mesh->GetChannelMask();
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetChannelMask(), keep ? channels : 0u);
        // One empty submesh remains in both cases, so submesh 0 can still be addressed after a
        // clear.
        ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
        EXPECT_TRUE(mesh->GetSharedData().indexBuffer.empty());
    }
}

TEST_F(MeshEditingTest, RecalculatedNormalsFaceAwayFromTheWinding)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh->SetVertices(positions, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0);
    mesh->RecalculateNormals();
    StrideIterator<Vector3f> normals =
        mesh->GetChannelStrideIterator<Vector3f>(kVertexChannelNormal, kChannelFormatFloat, 3);
    ASSERT_FALSE(normals.IsNull());
    // The cross product of the edges (0, 1, 0) and (1, 0, 0) is (0, 0, -1). Swapping the last two
    // indices would turn the normal round.
    EXPECT_EQ(normals[0], Vector3f(0, 0, -1));
}

namespace MeshEditingTests
{
// Counts the notices about changed bounds. Listeners here live on the stack and are linked into
// the mesh's list, so each test has to unlink its own before it goes out of scope.
class CountingListener : public IIntermediateUser
{
public:
    void OnSourceBoundsChanged() override { ++boundsChanges; }
    void OnSourceDeleted() override {}
    int boundsChanges = 0;
};

// Vertex i lies at (i + offset, offset, -offset). With an offset of 0.5 this differs from the test
// mesh, whose vertex i lies at (i, 2i, 3i), so a write that did not happen is noticed.
std::vector<Vector3f> Positions(uint32_t n, float offset)
{
    std::vector<Vector3f> positions(n);
    for (uint32_t i = 0; i < n; ++i)
        positions[i] = Vector3f(float(i) + offset, offset, -offset);
    return positions;
}

// Says whether the vertices still have to be sent to the device. The tests upload first to clear
// the flag, so that a later true comes from the edit being tested.
bool VerticesDirty(const Mesh& mesh)
{
    return (mesh.GetStateFlags() & Mesh::kVerticesDirty) != 0;
}
} // namespace MeshEditingTests

TEST_F(MeshEditingTest, PositionsAndBoundsOfAnUnchangedCountAreWrittenInPlaceWithOneNotice)
{
    using namespace MeshEditingTests;
    struct Row
    {
        const char* what;
        uint32_t count;
        bool shared;
        bool copied;
        int boundsNotices;
    };
    // A changed count or a payload someone else holds takes the general path:
    // the positions, then the bounds, each told apart.
    const Row rows[] = {
        {"same count", 4, false, false, 1},
        {"grown", 6, false, false, 2},
        {"held elsewhere", 4, true, true, 1},
    };
    // These bounds do not enclose the positions. Reading them back shows that the given box was
    // kept and not calculated again from the vertices.
    const AABB given(Vector3f(5, 6, 7), Vector3f(1, 2, 3));
    for (const Row& row : rows)
    {
        Mesh* mesh = NewMesh();
        FillTestMesh(*mesh, 4, false);
        mesh->UploadToDevice();
        ASSERT_FALSE(VerticesDirty(*mesh)) << row.what;
        CountingListener listener;
        mesh->GetIntermediateUsers().Add(listener);
        // Taken before the edit, so that the payload has a second holder by the time the mesh
        // wants to write to it.
        SharedMeshData* held = row.shared ? mesh->AcquireSharedMeshData() : nullptr;
        const SharedMeshData* before = &mesh->GetSharedData();

        const std::vector<Vector3f> positions = Positions(row.count, 0.5f);
        mesh->SetVerticesAndBounds(positions.data(), row.count, given);

        EXPECT_EQ(mesh->GetVertexCount(), row.count) << row.what;
        std::vector<Vector3f> read(row.count);
        mesh->ExtractVertices(read.data());
        EXPECT_EQ(read, positions) << row.what;
        EXPECT_EQ(mesh->GetBounds(), given) << row.what << ": the given bounds, read right after";
        // The address changes only when the payload is copied for a holder. Growing the mesh
        // changes the layout within the same payload object.
        EXPECT_EQ(&mesh->GetSharedData() != before, row.copied) << row.what;
        EXPECT_TRUE(VerticesDirty(*mesh)) << row.what << ": the device copy is refreshed";
        EXPECT_EQ(listener.boundsChanges, row.boundsNotices) << row.what;
        if (held != nullptr)
        {
            StrideIterator<Vector3f> old =
                held->vertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
            // Vertex 3 still has its first position, so the write went to the mesh's own copy.
            EXPECT_EQ(old[3], Vector3f(3, 6, 9)) << row.what << ": the holder keeps its positions";
            ThreadSharedObject::Release(held, kMemVertexData);
        }
        listener.intermediateUserNode.RemoveFromList();
    }
}

TEST_F(MeshEditingTest, ColoursOfAnUnchangedChannelAreWrittenWhereTheyLieAndAHeldPayloadIsCopiedFirst)
{
    using namespace MeshEditingTests;
    for (const bool shared : {false, true})
    {
        Mesh* mesh = NewMesh();
        FillTestMesh(*mesh, 3, false);
        mesh->UploadToDevice();
        ASSERT_FALSE(VerticesDirty(*mesh));
        CountingListener listener;
        mesh->GetIntermediateUsers().Add(listener);
        SharedMeshData* held = shared ? mesh->AcquireSharedMeshData() : nullptr;
        const SharedMeshData* before = &mesh->GetSharedData();

        // The alpha values differ from 255 and from one another, so a setter that skipped alpha or
        // repeated one vertex would be caught.
        const std::vector<ColorRGBA> colors = {ColorRGBA(9, 8, 7, 6), ColorRGBA(5, 4, 3, 2),
                                               ColorRGBA(1, 0, 1, 0)};
        mesh->SetColors32(colors.data(), 3);

        std::vector<ColorRGBA> read(3);
        mesh->GetColors32(read.data());
        EXPECT_EQ(read, colors) << shared;
        // A payload that nobody else holds is written directly; a held one is copied, and the mesh
        // then points to the copy.
        EXPECT_EQ(&mesh->GetSharedData() != before, shared);
        EXPECT_TRUE(VerticesDirty(*mesh)) << shared;
        EXPECT_EQ(listener.boundsChanges, 0) << shared << ": colours leave the bounds alone";
        std::vector<Vector3f> positions(3);
        mesh->ExtractVertices(positions.data());
        EXPECT_EQ(positions[2], Vector3f(2, 4, 6)) << shared << ": the other channels stay";
        if (held != nullptr)
        {
            StrideIterator<ColorRGBA> old =
                held->vertexData.MakeStrideIterator<ColorRGBA>(kVertexChannelColor);
            EXPECT_EQ(old[0], ColorRGBA(0, 255, 7, 255));
            ThreadSharedObject::Release(held, kMemVertexData);
        }
        listener.intermediateUserNode.RemoveFromList();
    }
}

TEST_F(MeshEditingTest, OneColourFillsAChannelWhereItLiesOrLeavesTheMeshAsItWas)
{
    using namespace MeshEditingTests;
    struct Row
    {
        const char* what;
        uint32_t count;
        bool shared;
        bool withColours;
        bool filled;
    };
    // Anything SetColors32 would reshape, copy or refuse is refused here,
    // untouched, for the caller to take the general way.
    const Row rows[] = {
        {"as many as the vertices", 3, false, true, true},
        {"fewer", 2, false, true, false},
        {"more", 4, false, true, false},
        {"none", 0, false, true, false},
        {"payload held elsewhere", 3, true, true, false},
        {"no colour channel", 3, false, false, false},
    };
    const ColorRGBA tint(10, 20, 30, 40);
    for (const Row& row : rows)
    {
        Mesh* mesh = NewMesh();
        FillTestMesh(*mesh, 3, false);
        // Done before the upload, so that removing the channel does not leave the dirty flag set
        // when the fill is tested.
        if (!row.withColours)
            mesh->SetColors32(nullptr, 0);
        mesh->UploadToDevice();
        ASSERT_FALSE(VerticesDirty(*mesh)) << row.what;
        CountingListener listener;
        mesh->GetIntermediateUsers().Add(listener);
        SharedMeshData* held = row.shared ? mesh->AcquireSharedMeshData() : nullptr;
        const SharedMeshData* before = &mesh->GetSharedData();
        const uint32_t channels = mesh->GetChannelMask();

        // Filling works only if the count equals the vertex count, the colour channel exists and
        // nobody else holds the payload. The return value tells the caller whether the colours
        // were written.
        EXPECT_EQ(mesh->FillColors32InPlace(tint, row.count), row.filled) << row.what;

        EXPECT_EQ(&mesh->GetSharedData(), before) << row.what << ": never copied";
        EXPECT_EQ(mesh->GetChannelMask(), channels) << row.what << ": never reshaped";
        // A refused fill must not mark the vertices either, or the mesh would be uploaded again
        // for nothing.
        EXPECT_EQ(VerticesDirty(*mesh), row.filled) << row.what;
        EXPECT_EQ(listener.boundsChanges, 0) << row.what;
        if (row.withColours)
        {
            std::vector<ColorRGBA> read(3);
            mesh->GetColors32(read.data());
            for (uint32_t i = 0; i < 3; ++i)
                EXPECT_EQ(read[i], row.filled ? tint : ColorRGBA(uint8_t(i), uint8_t(255 - i), 7, 255))
                    << row.what << ", vertex " << i;
        }
        if (held != nullptr)
            ThreadSharedObject::Release(held, kMemVertexData);
        listener.intermediateUserNode.RemoveFromList();
    }
}

TEST_F(MeshEditingTest, EditsInPlaceAfterAnyChangeOfLayoutWriteWhereTheirChannelNowLiesAndNothingElse)
{
    using namespace MeshEditingTests;
    // The count is that of the mesh after the change, since edits in place accept only the current
    // vertex count.
    struct Row
    {
        const char* what;
        uint32_t count; // after the change
        void (*change)(Mesh&);
    };
    // Each change comes between two edits in place (a colour fill, then
    // positions with their bounds, or the other way round): each after it
    // must find its channel where it lies, at its stride, and leave every
    // other channel as it was.
    const Row rows[] = {
        {"nothing changed", 3, [](Mesh&) {}},
        {"a vertex more", 4,
         [](Mesh& mesh)
         {
             std::vector<Vector3f> positions(4, Vector3f(5, 6, 7));
             mesh.SetVertices(positions.data(), 4);
         }},
        {"a vertex fewer", 2,
         [](Mesh& mesh)
         {
             std::vector<Vector3f> positions(2, Vector3f(5, 6, 7));
             mesh.SetVertices(positions.data(), 2);
         }},
        {"tangents added (a wider stride)", 3,
         [](Mesh& mesh)
         {
             // Twelve floats are four for each of the three vertices. The added channel widens
             // each vertex, so an offset or stride remembered from before would be wrong.
             std::vector<float> tangents(12, 0.5f);
             mesh.SetTangents(tangents.data(), 3);
         }},
        {"normals taken off (the colours move)", 3, [](Mesh& mesh) { mesh.SetNormals(nullptr, 0); }},
        {"colours taken off and given again", 3,
         [](Mesh& mesh)
         {
             mesh.SetColors32(nullptr, 0);
             std::vector<ColorRGBA> colours(3, ColorRGBA(1, 2, 3, 4));
             mesh.SetColors32(colours.data(), 3);
         }},
        {"copied while held, then let go", 3,
         [](Mesh& mesh)
         {
             // MakeDataUnique has to run while the payload is held, since that is what forces the
             // copy. After the release the mesh is the sole owner of a payload at a new address,
             // and edits in place are possible again.
             SharedMeshData* held = mesh.AcquireSharedMeshData();
             mesh.MakeDataUnique();
             ThreadSharedObject::Release(held, kMemVertexData);
         }},
        {"cleared and filled again", 3,
         [](Mesh& mesh)
         {
             mesh.Clear(false);
             FillTestMesh(mesh, 3, false);
         }},
    };
    const ColorRGBA first(10, 20, 30, 40), second(200, 100, 50, 25);
    const char* const kOrders[] = {"colours first", "positions first", "scaled positions first"};
    // The order rotates the three edits so that each comes first once after the layout change.
    // With order 1 they run as given positions, scaled positions, fill.
    for (int order = 0; order < 3; ++order)
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(row.what) + ", " + kOrders[order]);
            Mesh* mesh = NewMesh();
            FillTestMesh(*mesh, 3, false);
            // This first fill gives the mesh a chance to remember where its colours lie, so the
            // change that follows can make that memory outdated.
            ASSERT_TRUE(mesh->FillColors32InPlace(first, 3));
            row.change(*mesh);
            ASSERT_EQ(mesh->GetVertexCount(), row.count);
            // Read after the change, because a resize or a refill alters the coordinates
            // themselves. Only the edits that follow have to leave them alone.
            std::vector<float> uvs(row.count * 2), uvsAfter(row.count * 2);
            mesh->GetUVs(0, uvs.data(), 2);
            std::vector<Vector3f> moved(row.count), scaled(row.count);
            for (uint32_t i = 0; i < row.count; ++i)
            {
                moved[i] = Vector3f(float(i) + 0.5f, -1.0f, 2.0f);
                // Each axis has its own factor, one of them negative: vertex 1 goes from (1.5, -1,
                // 2) to (3, 3, 1). Swapped axes or a dropped sign would show.
                scaled[i] = Vector3f(moved[i].x * 2.0f, moved[i].y * -3.0f, moved[i].z * 0.5f);
            }
            const AABB bounds(Vector3f(1, -1, 2), Vector3f(1, 0, 0));

            // Fills with the second colour, which differs from the first in each component, and
            // checks that the positions come through unchanged. A wrong offset would either spoil
            // them or leave some vertices with the old colour.
            auto fill = [&]
            {
                std::vector<Vector3f> before(row.count), after(row.count);
                mesh->ExtractVertices(before.data());
                ASSERT_TRUE(mesh->FillColors32InPlace(second, row.count));
                mesh->ExtractVertices(after.data());
                EXPECT_EQ(after, before) << "positions kept";
                std::vector<ColorRGBA> colours(row.count);
                mesh->GetColors32(colours.data());
                for (uint32_t i = 0; i < row.count; ++i)
                    EXPECT_EQ(colours[i], second) << "vertex " << i;
            };
            // Positions given, or scaled where they lie: both land where the
            // positions lie and leave the colours.
            auto place = [&](bool scale)
            {
                std::vector<ColorRGBA> before(row.count), after(row.count);
                mesh->GetColors32(before.data());
                const uint32_t channels = mesh->GetChannelMask();
                if (scale)
                    ASSERT_TRUE(mesh->SetScaledVerticesAndBounds(moved.data(), row.count,
                                                                 Vector3f(2, -3, 0.5f), bounds));
                else
                    mesh->SetVerticesAndBounds(moved.data(), row.count, bounds);
                // Writing positions in place must not add, drop or reformat a channel.
                EXPECT_EQ(mesh->GetChannelMask(), channels);
                std::vector<Vector3f> positions(row.count);
                mesh->ExtractVertices(positions.data());
                EXPECT_EQ(positions, scale ? scaled : moved);
                EXPECT_EQ(mesh->GetBounds().m_Center, bounds.m_Center);
                mesh->GetColors32(after.data());
                EXPECT_EQ(after, before) << "colours kept";
            };
            const std::function<void()> edits[3] = {fill, [&] { place(false); }, [&] { place(true); }};
            // The remainder wraps the index, so all three edits run in each order, each on top of
            // the result of the one before.
            for (int k = 0; k < 3; ++k)
                edits[(order + k) % 3]();
            mesh->GetUVs(0, uvsAfter.data(), 2);
            EXPECT_EQ(uvsAfter, uvs);
            // A payload held elsewhere since is refused, as at the first fill.
            SharedMeshData* held = mesh->AcquireSharedMeshData();
            // The edits above succeeded on this same mesh and count, so the new holder is the only
            // reason for the refusal.
            EXPECT_FALSE(mesh->FillColors32InPlace(first, row.count));
            EXPECT_FALSE(
                mesh->SetScaledVerticesAndBounds(moved.data(), row.count, Vector3f(1, 1, 1), bounds));
            ThreadSharedObject::Release(held, kMemVertexData);
        }
}

TEST_F(MeshEditingTest, ScaledPositionsGoWhereThePositionsLieOrAreRefusedWithTheMeshAsItWas)
{
    using namespace MeshEditingTests;
    struct Row
    {
        const char* what;
        uint32_t count;
        bool shared;
        bool withSource;
        bool written;
    };
    // Anything SetVerticesAndBounds would reshape, copy or refuse is refused
    // here, untouched, for the caller to take the general way.
    const Row rows[] = {
        {"as many as the vertices", 3, false, true, true},
        {"fewer", 2, false, true, false},
        {"more", 4, false, true, false},
        {"none", 0, false, true, false},
        {"no source", 3, false, false, false},
        {"payload held elsewhere", 3, true, true, false},
    };
    // Four positions, so that the row asking for more than the mesh's three vertices still has
    // data to read and is refused for its count alone.
    const std::vector<Vector3f> source = {Vector3f(1, 2, 3), Vector3f(-1, 0.5f, 0), Vector3f(4, -4, 8),
                                          Vector3f(0, 0, 0)};
    const Vector3f scale(0.5f, -2, 3);
    const AABB bounds(Vector3f(0, 1, 0), Vector3f(2, 2, 2));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Mesh* scaled = NewMesh();
        // The second mesh takes the general way with positions multiplied beforehand and serves as
        // the measure for the first. Both start with the same contents, an upload and a listener,
        // so flags and notices can be compared directly.
        Mesh* given = NewMesh();
        FillTestMesh(*scaled, 3, false);
        FillTestMesh(*given, 3, false);
        scaled->UploadToDevice();
        given->UploadToDevice();
        CountingListener heard, heardGiven;
        scaled->GetIntermediateUsers().Add(heard);
        given->GetIntermediateUsers().Add(heardGiven);
        SharedMeshData* held = row.shared ? scaled->AcquireSharedMeshData() : nullptr;
        std::vector<Vector3f> before(3);
        scaled->ExtractVertices(before.data());
        const AABB boundsBefore = scaled->GetBounds();

        // Vertex 0 shows the arithmetic: (1, 2, 3) scaled by (0.5, -2, 3) is (0.5, -4, 9). A null
        // source is refused even when the count fits.
        EXPECT_EQ(scaled->SetScaledVerticesAndBounds(row.withSource ? source.data() : nullptr, row.count,
                                                     scale, bounds),
                  row.written);

        std::vector<Vector3f> after(3), expected(3);
        scaled->ExtractVertices(after.data());
        if (row.written)
        {
            std::vector<Vector3f> multiplied(3);
            for (uint32_t i = 0; i < 3; ++i)
                multiplied[i] = Vector3f(source[i].x * scale.x, source[i].y * scale.y, source[i].z * scale.z);
            given->SetVerticesAndBounds(multiplied.data(), 3, bounds);
            given->ExtractVertices(expected.data());
            EXPECT_EQ(after, expected);
            EXPECT_EQ(scaled->GetBounds().m_Center, given->GetBounds().m_Center);
            EXPECT_EQ(scaled->GetBounds().m_Extent, given->GetBounds().m_Extent);
            // Besides the positions, the state flags and the number of bounds notices have to
            // match, so that a caller can use either way without a visible difference.
            EXPECT_EQ(scaled->GetStateFlags(), given->GetStateFlags());
            EXPECT_EQ(heard.boundsChanges, heardGiven.boundsChanges);
        }
        else
        {
            // After a refusal the positions, the bounds, the dirty flag and the listener all show
            // that nothing was started.
            EXPECT_EQ(after, before);
            EXPECT_EQ(scaled->GetBounds().m_Center, boundsBefore.m_Center);
            EXPECT_FALSE(VerticesDirty(*scaled));
            EXPECT_EQ(heard.boundsChanges, 0);
        }
        if (held != nullptr)
            ThreadSharedObject::Release(held, kMemVertexData);
        heard.intermediateUserNode.RemoveFromList();
        heardGiven.intermediateUserNode.RemoveFromList();
    }
}

TEST_F(MeshEditingTest, OneColourFilledInPlaceLeavesTheMeshAsTheSameColoursGivenWouldInBothDeviceOrders)
{
    GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // The colour order is a setting shared by the whole process, so it is kept here and put back
    // after the loop for the tests that follow.
    const uint8_t kept = caps.usesVertexColorBGRA;
    // Red and blue differ, so a fill that ignored the device's order would give back 50 and 200
    // the wrong way round.
    const ColorRGBA tint(200, 100, 50, 25);
    for (const uint8_t bgra : {uint8_t(0), uint8_t(1)})
    {
        // Set before the meshes are filled, so that their colours are written and read under the
        // same order.
        caps.usesVertexColorBGRA = bgra;
        Mesh* filled = NewMesh();
        Mesh* given = NewMesh();
        FillTestMesh(*filled, 4, false);
        FillTestMesh(*given, 4, false);
        ASSERT_TRUE(filled->FillColors32InPlace(tint, 4));
        const std::vector<ColorRGBA> colours(4, tint);
        given->SetColors32(colours.data(), 4);
        EXPECT_EQ(filled->GetStateFlags(), given->GetStateFlags()) << int(bgra);
        std::vector<ColorRGBA> a(4), b(4);
        filled->GetColors32(a.data());
        given->GetColors32(b.data());
        EXPECT_EQ(a, b) << int(bgra);
    }
    caps.usesVertexColorBGRA = kept;
}

// A fill keeps where it found the colours; whatever happens to the mesh
// next, the following fill writes where the colours lie now (every vertex,
// nothing else) or refuses and leaves the mesh as it was.
TEST_F(MeshEditingTest, AFillAfterTheMeshChangesWritesWhereTheColoursNowLieOrRefuses)
{
    struct Row
    {
        const char* what;
        // The second parameter lets a change hand its hold on the payload to the loop, which
        // releases it after the checks. Only the row with a payload still held uses it.
        std::function<void(Mesh&, SharedMeshData*&)> change;
        uint32_t count;
        bool filled;
    };
    // The sources are declared ahead of the rows because the changes capture them by reference and
    // run later, in the loop.
    const std::vector<Vector3f> more(5, Vector3f(1.0f, 2.0f, 3.0f));
    const std::vector<float> uv3(3 * 2, 0.25f);
    const std::vector<ColorRGBAf> floats(3, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    // The same growth to five vertices appears twice: filling five succeeds, while the count of
    // three from before is refused. Float colours are refused because the fill writes four bytes
    // for each vertex. A payload that was held and let go has one owner again and may be written.
    const Row rows[] = {
        {"nothing", [](Mesh&, SharedMeshData*&) {}, 3, true},
        {"more vertices", [&](Mesh& m, SharedMeshData*&) { m.SetVertices(more.data(), 5); }, 5, true},
        {"more vertices, the old count", [&](Mesh& m, SharedMeshData*&) { m.SetVertices(more.data(), 5); }, 3,
         false},
        {"a channel added", [&](Mesh& m, SharedMeshData*&) { m.SetUvs(2, uv3.data(), 2, 3); }, 3, true},
        {"the colours removed", [](Mesh& m, SharedMeshData*&) { m.SetColors32(nullptr, 0); }, 3, false},
        {"the colours as floats", [&](Mesh& m, SharedMeshData*&) { m.SetColors(floats.data(), 3); }, 3,
         false},
        {"the payload held by a draw",
         [](Mesh& m, SharedMeshData*& held) { held = m.AcquireSharedMeshData(); }, 3, false},
        {"the payload held and let go",
         [](Mesh& m, SharedMeshData*&)
         { ThreadSharedObject::Release(m.AcquireSharedMeshData(), kMemVertexData); },
         3, true},
        {"cleared", [](Mesh& m, SharedMeshData*&) { m.Clear(false); }, 3, false},
    };
    const ColorRGBA first(10, 20, 30, 40), second(50, 60, 70, 80);
    for (const Row& row : rows)
    {
        Mesh* mesh = NewMesh();
        FillTestMesh(*mesh, 3, false);
        ASSERT_TRUE(mesh->FillColors32InPlace(first, 3)) << row.what;
        SharedMeshData* held = nullptr;
        row.change(*mesh, held);
        // Taken after the change, so that the buffers fit the mesh as it is now: five vertices
        // when grown, none when cleared.
        const uint32_t n = mesh->GetVertexCount();
        std::vector<ColorRGBA> coloursBefore(n), colours(n);
        std::vector<Vector3f> positionsBefore(n), positions(n);
        std::vector<float> uvsBefore(n * 2), uvs(n * 2);
        // Without a colour channel there are no colours to compare, and those checks are left out;
        // positions and texture coordinates are still compared.
        const bool hasColours = mesh->GetVertexData().HasChannel(kVertexChannelColor);
        if (hasColours)
            mesh->GetColors32(coloursBefore.data());
        mesh->ExtractVertices(positionsBefore.data());
        mesh->GetUVs(0, uvsBefore.data(), 2);

        EXPECT_EQ(mesh->FillColors32InPlace(second, row.count), row.filled) << row.what;

        if (hasColours)
        {
            mesh->GetColors32(colours.data());
            // A fill has to reach all n vertices, including those added by the change. A refusal
            // has to leave the colours as read just before.
            EXPECT_EQ(colours, row.filled ? std::vector<ColorRGBA>(n, second) : coloursBefore) << row.what;
        }
        mesh->ExtractVertices(positions.data());
        mesh->GetUVs(0, uvs.data(), 2);
        EXPECT_EQ(positions, positionsBefore) << row.what;
        EXPECT_EQ(uvs, uvsBefore) << row.what;
        if (held != nullptr)
        {
            StrideIterator<ColorRGBA> old =
                held->vertexData.MakeStrideIterator<ColorRGBA>(kVertexChannelColor);
            EXPECT_EQ(old[0], first) << row.what << ": the held payload is never written";
            ThreadSharedObject::Release(held, kMemVertexData);
        }
    }
}

// A kept place is told from another mesh's by its stamp alone once the
// first mesh is gone (a new mesh may be made where it lay): two meshes with
// the same history never share one, nor does a mesh before and after an edit.
TEST_F(MeshEditingTest, NoTwoMeshesNorTwoPayloadsKeepTheirColoursUnderOneStamp)
{
    Mesh* first = NewMesh();
    Mesh* second = NewMesh();
    Mesh::KeptColors32 a{}, b{}, again{};
    // Both meshes go through the same steps, so their kept places can differ only by mesh and
    // stamp.
    for (Mesh* mesh : {first, second})
    {
        FillTestMesh(*mesh, 4, false);
        ASSERT_TRUE(mesh->FillColors32InPlace(ColorRGBA(1, 2, 3, 4), 4));
    }
    ASSERT_TRUE(first->GetKeptColors32(a));
    ASSERT_TRUE(second->GetKeptColors32(b));
    EXPECT_NE(a.editsSeen, b.editsSeen);
    const std::vector<float> uv3(4 * 2, 0.5f);
    // Adding a texture set changes the layout, so the place kept by the first fill no longer holds
    // and GetKeptColors32 reports none until the next fill.
    first->SetUvs(2, uv3.data(), 2, 4);
    EXPECT_FALSE(first->GetKeptColors32(again)) << "an edit ends the kept place";
    ASSERT_TRUE(first->FillColors32InPlace(ColorRGBA(5, 6, 7, 8), 4));
    ASSERT_TRUE(first->GetKeptColors32(again));
    // The new stamp differs from the mesh's own earlier one and from the other mesh's, so an old
    // copy of either cannot be taken for the current place.
    EXPECT_NE(again.editsSeen, a.editsSeen);
    EXPECT_NE(again.editsSeen, b.editsSeen);
}

TEST_F(MeshEditingTest, ResizingAnEarlierSubmeshKeepsTheLaterOnesIndicesInEitherWidth)
{
    // Both arrays hold the same numbers in different widths, so one expected list serves either
    // source.
    const uint32_t wide[] = {7, 6, 5, 4, 3, 2, 1, 0, 7};
    const uint16_t narrow[] = {7, 6, 5, 4, 3, 2, 1, 0, 7};
    const uint32_t later[] = {1, 2, 3, 4, 5, 6};
    struct Row
    {
        uint32_t count;
        bool sixteenBit;
    };
    // Grown from three, kept at three, shrunk to none: each with the later
    // submesh moved and not a byte of it lost.
    const Row rows[] = {{9, false}, {9, true}, {3, false}, {3, true}, {0, false}, {0, true}, {6, true}};
    // The later submesh starts at byte 6 and takes 12 bytes. A count of 9 moves it to 18, clear of
    // its old place, but 6 moves it to 12 and 0 to the start. In those two cases the old and new
    // places overlap, so a copy in the wrong direction would overwrite indices not yet moved.
    for (const Row& row : rows)
    {
        Mesh* mesh = NewMesh();
        FillTestMesh(*mesh, 8, false);
        mesh->SetSubMeshCount(2, false);
        const uint32_t first[3] = {0, 1, 2};
        ASSERT_TRUE(mesh->SetIndices(first, 3, 0, kPrimitiveTriangles, 0));
        ASSERT_TRUE(mesh->SetIndices(later, 6, 1, kPrimitiveTriangles, 0));
        const void* source =
            row.sixteenBit ? static_cast<const void*>(narrow) : static_cast<const void*>(wide);
        // The flag tells the width of the source only. Storage stays at two bytes for each index,
        // as the offset of the later submesh confirms.
        ASSERT_TRUE(mesh->SetIndices(source, row.count, 0, kPrimitiveTriangles,
                                     row.sixteenBit ? uint32_t(Mesh::kIndicesAreUInt16) : 0u))
            << row.count;
        dynamic_array<uint32_t> out(kMemTempAlloc);
        mesh->GetIndices(out, 0);
        EXPECT_EQ(ToVector(out), (std::vector<uint32_t>(wide, wide + row.count))) << row.count;
        EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 2 * row.count);
        mesh->GetIndices(out, 1);
        EXPECT_EQ(ToVector(out), (std::vector<uint32_t>(later, later + 6))) << row.count;
    }

    // The one index past the vertices, wherever it stands, refuses the whole
    // list in either width and leaves the submesh as it was.
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 8, false);
    const uint32_t kept[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(kept, 3, 0, kPrimitiveTriangles, 0));
    // Index 8 is the first one past the eight vertices. It stands near the end here and at the
    // very front in the narrow list, so a check of only the first or last index would miss one of
    // them.
    const uint32_t farWide[6] = {0, 1, 2, 3, 8, 4};
    const uint16_t farNarrow[6] = {8, 1, 2, 3, 4, 5};
    EXPECT_FALSE(mesh->SetIndices(farWide, 6, 0, kPrimitiveTriangles, 0));
    EXPECT_FALSE(mesh->SetIndices(farNarrow, 6, 0, kPrimitiveTriangles, Mesh::kIndicesAreUInt16));
    EXPECT_TRUE(
        m_Log.Contains("Some indices are referencing out of bounds vertices. IndexCount: 6, VertexCount: 8"));
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh->GetIndices(out, 0);
    // The valid indices ahead of the bad one must not have been written, so the submesh still has
    // its three.
    EXPECT_EQ(ToVector(out), (std::vector<uint32_t>(kept, kept + 3)));
}
