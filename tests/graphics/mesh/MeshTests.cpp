/*
 * Checks the mesh as an object: its first state, copy on write, bounds, primitive counts, private
 * copies and typed channel access, and also the list of users who hear when a mesh changes or goes
 * away. Most tests fill a mesh, make one change and compare the result with values worked out from
 * the helper's formula. Tests that destroy a mesh or receive one from elsewhere keep the fixture's
 * list in step, since the fixture destroys whatever is on it.
 */
#include <limits>
#include <string>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "tests/graphics/mesh/MeshTestSupport.h"

namespace
{
// Counts the notices without acting on them, so a test can tell which kind came and how often.
class RecordingListener : public IIntermediateUser
{
public:
    void OnSourceBoundsChanged() override { ++boundsChanges; }
    void OnSourceDeleted() override { ++destroyed; }
    int boundsChanges = 0;
    int destroyed = 0;
};

using MeshObjectTest = MeshTest;
} // namespace

TEST_F(MeshObjectTest, ANewMeshHasOneEmptySubmeshAndBothDirtyBits)
{
    Mesh* mesh = NewMesh();
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 0u);
    // Comparing with the full mask demands both bits; a plain nonzero check would pass with just
    // one.
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty),
              Mesh::kVerticesDirty | Mesh::kIndicesDirty);
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_TRUE(mesh->HasClassTrait());
    EXPECT_STREQ(mesh->GetClassName(), "Mesh");
}

TEST_F(MeshObjectTest, AWriterCopiesAPayloadSomeoneElseHolds)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 6);
    // The test now holds a reference of its own, so the payload has two holders and the next write
    // has to go to a copy.
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    Vector3f moved[6];
    for (int i = 0; i < 6; ++i)
        moved[i] = Vector3f(9, 9, 9);
    mesh->SetVertices(moved, 6);
    EXPECT_NE(&mesh->GetSharedData(), held);
    // The holder still sees the old positions.
    StrideIterator<Vector3f> old = held->vertexData.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    EXPECT_EQ(old[5], Vector3f(5, 10, 15));
    // The mesh gave up its reference when it moved to the copy. The test's is the last one and has
    // to be released by hand, or the old payload would leak.
    EXPECT_EQ(held->GetRefCount(), 1);
    ThreadSharedObject::Release(held, kMemVertexData);
}

TEST_F(MeshObjectTest, BoundsEncloseEveryVertexAndTheBlendShapeReach)
{
    Mesh* mesh = NewMesh();
    mesh->RecomputeAllBounds();
    // A mesh without vertices gets the zero box, not an inverted empty one.
    EXPECT_EQ(mesh->GetBounds(), AABB::zero);
    FillTestMesh(*mesh, 4);
    // The vertices run from the origin to (3, 6, 9), so centre and half size are both (1.5, 3,
    // 4.5).
    EXPECT_EQ(mesh->GetBounds(), AABB(Vector3f(1.5f, 3, 4.5f), Vector3f(1.5f, 3, 4.5f)));
    BlendShapeVertex delta;
    // Vertex 0 lies at the origin, so this delta carries it to x = -10. Only the minimum moves;
    // the maximum stays with vertex 3.
    delta.vertex = Vector3f(-10, 0, 0);
    delta.index = 0;
    mesh->GetBlendShapes().vertices.push_back(delta);
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetBounds().GetMin(), Vector3f(-10, 0, 0));
    EXPECT_EQ(mesh->GetBounds().GetMax(), Vector3f(3, 6, 9));
    // The triangle submesh reaches vertices 0..2.
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetMax(), Vector3f(2, 4, 6));
}

TEST_F(MeshObjectTest, PrimitiveCountsByTopology)
{
    struct Row
    {
        GfxPrimitiveType topology;
        uint32_t indexCount;
        int primitives;
    };
    // Lists divide the index count by the primitive size, a triangle strip counts n - 2 and a line
    // strip n - 1. A quad counts as two triangles, so 8 indices make 4.
    const Row rows[] = {
        {kPrimitiveTriangles, 6, 2},
        {kPrimitiveTriangleStrip, 6, 4},
        {kPrimitiveQuads, 8, 4},
        {kPrimitiveLines, 6, 3},
        {kPrimitiveLineStrip, 6, 5},
        {kPrimitivePoints, 6, 6},
        // Strips shorter than one primitive count none.
        {kPrimitiveTriangleStrip, 1, 0},
        {kPrimitiveLineStrip, 0, 0},
    };
    for (const Row& row : rows)
    {
        Mesh* mesh = NewMesh();
        FillTestMesh(*mesh, 8, false);
        // Every index is 0, so the count can depend only on topology and index count; degenerate
        // primitives are counted too.
        std::vector<uint32_t> indices(row.indexCount, 0);
        ASSERT_TRUE(mesh->SetIndices(indices.data(), row.indexCount, 0, row.topology, 0));
        EXPECT_EQ(mesh->GetPrimitiveCount(), row.primitives) << row.topology << " " << row.indexCount;
    }
}

// Users hear in the order they joined, of the two notices only, and the
// list stays as it was.
TEST(IntermediateUsersTests, NotifyTellsTheUsersFirstJoinedFirstOfTheTwoNoticesOnly)
{
    // Writes a letter for the notice and then its own name, so one string shows who heard what and
    // in which order.
    struct Heard : IIntermediateUser
    {
        Heard(std::string& log, char name) : log(log), name(name) {}
        void OnSourceDeleted() override { log += std::string("d") + name; }
        void OnSourceBoundsChanged() override { log += std::string("b") + name; }
        std::string& log;
        char name;
    };
    std::string log;
    IntermediateUsers users;
    // Notifying an empty list is allowed and does nothing.
    users.Notify(kIntermediateSourceDeleted);
    EXPECT_EQ(log, "");
    Heard first(log, '1'), second(log, '2');
    users.Add(first);
    users.Add(second);
    const struct
    {
        int mode;
        const char* heard;
    } rows[] = {
        {kIntermediateSourceDeleted, "d1d2"}, {kIntermediateSourceBoundsChanged, "b1b2"}, {2, ""}, {-1, ""}};
    for (const auto& row : rows)
    {
        log.clear();
        users.Notify(row.mode);
        EXPECT_EQ(log, row.heard) << row.mode;
        // Even the notice of deletion leaves both users joined; taking them off is a separate
        // step.
        EXPECT_EQ(users.GetCountSlow(), 2);
    }
    users.UnlinkAll();
    EXPECT_TRUE(users.IsEmpty());
    // The node lives inside the user, so clearing the list must also detach the node and not just
    // forget about it.
    EXPECT_FALSE(first.intermediateUserNode.IsInList());
}

TEST_F(MeshObjectTest, IntermediateUsersHearOfBoundsAndOfTheMeshGoingAway)
{
    Mesh* mesh = NewMesh();
    RecordingListener listener;
    mesh->GetIntermediateUsers().Add(listener);
    mesh->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    FillTestMesh(*mesh, 3);
    // SetBounds gives one notice and filling the mesh at least one more. The exact number depends
    // on how many setters touch the bounds, hence the lower limit.
    EXPECT_GE(listener.boundsChanges, 2);
    Forget(mesh);
    // The listener is still joined and outlives the mesh. It has to be told and also unlinked, or
    // its node would keep pointing into a destroyed list.
    DestroyObjectUnchecked(mesh);
    EXPECT_EQ(listener.destroyed, 1);
    EXPECT_FALSE(listener.intermediateUserNode.IsInList());
}

TEST_F(MeshObjectTest, TheHandlePoolHandsAReleasedIndexToTheNextMesh)
{
    Mesh* first = NewMesh();
    first->OnLoaded(kAwakeFromLoadCreatedByCode);
    uint32_t handle = first->GetInternalMeshID();
    EXPECT_NE(handle, 0u);
    Forget(first);
    DestroyObjectUnchecked(first);
    Mesh* second = NewMesh();
    second->OnLoaded(kAwakeFromLoadCreatedByCode);
    // Destroying the first mesh returned its handle, so the second gets the same number. A handle
    // kept beyond its mesh can therefore come to mean another one.
    EXPECT_EQ(second->GetInternalMeshID(), handle);
}

TEST_F(MeshObjectTest, AFilterGetsOnePrivateCopyNamedAfterTheOriginal)
{
    Mesh* shared = NewMesh("rock");
    FillTestMesh(*shared, 6);
    Mesh* requester = NewMesh("filter");
    Mesh* copy = Mesh::GetInstanceForFilter(shared, *requester);
    ASSERT_NE(copy, nullptr);
    // This mesh did not come from NewMesh, so it is listed here for TearDown to destroy.
    m_Meshes.push_back(copy);
    EXPECT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "rock Instance");
    EXPECT_EQ(copy->GetInstanceOwnerID(), requester->GetInstanceID());
    EXPECT_EQ(copy->GetVertexCount(), 6u);
    // The copy already belongs to this requester, so it comes back as it is; asking repeatedly
    // does not pile up copies.
    EXPECT_EQ(Mesh::GetInstanceForFilter(copy, *requester), copy);

    // Without a mesh a new one is made and named after the requester.
    Mesh* made = Mesh::GetInstanceForFilter(nullptr, *requester);
    m_Meshes.push_back(made);
    EXPECT_STREQ(made->GetName(), "filter");
}

TEST_F(MeshObjectTest, ACopyThroughAMatrixMovesPointsAndTurnsNormals)
{
    Mesh* source = NewMesh();
    FillTestMesh(*source, 3);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 3) = 10.0f; // translate x
    matrix.Get(1, 1) = 2.0f;  // stretch y
    Mesh* target = NewMesh();
    target->CopyTransformedFrom(*source, matrix);
    ASSERT_EQ(target->GetVertexCount(), 3u);
    StrideIterator<Vector3f> positions =
        target->GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    // Vertex 2 starts at (2, 4, 6): x becomes 2 + 10 and y becomes 4 * 2, while z is untouched.
    EXPECT_EQ(positions[2], Vector3f(12, 8, 6));
    StrideIterator<Vector3f> normals =
        target->GetChannelStrideIterator<Vector3f>(kVertexChannelNormal, kChannelFormatFloat, 3);
    // The translation must not reach a normal, and the stretch along y must not change its length,
    // so the result is still a unit vector.
    EXPECT_EQ(normals[1], Vector3f(0, 1, 0));
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    target->GetTriangles(triangles);
    EXPECT_EQ(ToVector(triangles), (std::vector<uint32_t>{0, 1, 2}));
    ColorRGBA colors[3];
    target->GetColors32(colors);
    // Colours pass through the matrix copy unchanged: vertex 2 has 2, 255 - 2 = 253, 7 and 255.
    EXPECT_EQ(colors[2], ColorRGBA(2, 253, 7, 255));
}

TEST_F(MeshObjectTest, ChannelAccessorsCheckFormatAndDimension)
{
    Mesh* mesh = NewMesh();
    FillTestMesh(*mesh, 3);
    float tangents[12] = {};
    mesh->SetTangents(tangents, 3);
    EXPECT_FALSE(
        (mesh->GetChannelStrideIterator<float>(kVertexChannelTangent, kChannelFormatFloat, 4).IsNull()));
    // Asking for fewer components than the four stored is fine. The colour request below fails
    // because those values are not stored as floats.
    EXPECT_FALSE(
        (mesh->GetChannelStrideIterator<float>(kVertexChannelTangent, kChannelFormatFloat, 3).IsNull()));
    EXPECT_TRUE(
        (mesh->GetChannelStrideIterator<float>(kVertexChannelColor, kChannelFormatFloat, 4).IsNull()));
    auto begin = mesh->GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    // The end lies one stride past the last vertex, so the loop visits three vertices and never
    // reads the end itself.
    auto end = mesh->GetChannelEnd<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    int visited = 0;
    for (auto it = begin; it != end; ++it)
        ++visited;
    EXPECT_EQ(visited, 3);
}
