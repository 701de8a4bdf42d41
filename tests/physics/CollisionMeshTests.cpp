/*
 * Checks the way from a Mesh to collision data: extracting and welding triangles, cooking them
 * into a stream, baking and loading through the physics module, and a MeshCollider's choice
 * between the mesh's shared kit mesh and a private baked copy. The fixture builds small meshes by
 * hand and owns them until TearDown. Failures are judged by the captured reports as well as by
 * results, so where a ReportCapture is opened decides which calls it covers.
 */
#include <cmath>
#include <cstring>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/physics/CollisionMeshData.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsModule.h"
#include "tests/physics/PhysicsMessageListener.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
// MakeMesh takes one of these per submesh. The list (0, 1, 2, 3) is one quad or, as a strip, two
// triangles, so topology and indices belong together.
struct SubMeshSpec
{
    GfxPrimitiveType topology;
    std::vector<uint32_t> indices;
};

// Four corners of a unit square in the y = 0 plane and, from index 4 on, copies of them.
std::vector<Vector3f> SquarePositions(int copies)
{
    std::vector<Vector3f> positions;
    // Vertex i equals vertex i % 4, which is the mapping that welding has to find.
    for (int c = 0; c < copies; ++c)
        for (Vector3f corner : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(0, 0, 1)})
            positions.push_back(corner);
    return positions;
}

class CollisionMeshTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObjectWithChecks(mesh, true);
        m_Meshes.clear();
        PhysicsTest::TearDown();
    }
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<SubMeshSpec>& subMeshes,
                   const char* name = "box")
    {
        Mesh* mesh = dynamic_object_cast<Mesh>(CreateObjectOfClass(Mesh::kClassID));
        mesh->SetName(name);
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        // The submeshes have to exist before SetIndices can address them by s. A refused index
        // list is reported with EXPECT, because ASSERT needs a function that returns void.
        mesh->SetSubMeshCount(uint32_t(subMeshes.size()), false);
        for (uint32_t s = 0; s < subMeshes.size(); ++s)
            EXPECT_TRUE(mesh->SetIndices(subMeshes[s].indices.data(), uint32_t(subMeshes[s].indices.size()),
                                         s, subMeshes[s].topology, 0));
        // TearDown destroys what is listed here, so a test must not destroy the mesh itself.
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    // A closed box of 8 corners and 12 triangles, every face outward.
    Mesh& BoxMesh(const char* name = "box")
    {
        std::vector<Vector3f> corners;
        // Bit 0 of i picks the sign of x, bit 1 that of y and bit 2 that of z: corner 6 is (-0.5,
        // 0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
        // Two triangles per face, in the order z = -0.5, z = 0.5, y = -0.5, y = 0.5, x = -0.5, x =
        // 0.5. The raycast test depends on this order, since it expects triangles 6 and 7 on top.
        std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                         2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        return MakeMesh(corners, {{kPrimitiveTriangles, indices}}, name);
    }
    std::vector<Mesh*> m_Meshes;
};
} // namespace

TEST_F(CollisionMeshTest, TrianglesAndStripsMakeOneWeldedList)
{
    // Two copies of the square: the second copy welds into the first.
    Mesh& mesh = MakeMesh(SquarePositions(2), {{kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}},
                                               {kPrimitiveTriangleStrip, {4, 5, 7, 6}}});
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    ASSERT_TRUE(ExtractCollisionData(mesh, positions, indices, remap));
    EXPECT_EQ(positions.size(), 4u);
    ASSERT_EQ(remap.size(), 8u);
    // The remap is indexed by source vertex and gives the welded one: 5 goes to 1 and 7 to 3.
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(remap[i], i % 4) << "vertex " << i;
    // The strip (4, 5, 7, 6) gives (4, 5, 7) and, winding turned, (7, 5, 6).
    std::vector<uint16_t> got(indices.begin(), indices.end());
    // The remap then turns (4, 5, 7) into (0, 1, 3) and (7, 5, 6) into (3, 1, 2), behind the two
    // triangles of submesh 0.
    EXPECT_EQ(got, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 0, 1, 3, 3, 1, 2}));
}

TEST_F(CollisionMeshTest, UnsupportedTopologiesFailWithTheirNames)
{
    struct Case
    {
        GfxPrimitiveType topology;
        std::vector<uint32_t> indices;
        const char* name;
        bool quadHint;
    };
    const Case cases[] = {
        {kPrimitiveQuads, {0, 1, 2, 3}, "\"Quads\"", true},
        {kPrimitiveLines, {0, 1, 1, 2}, "\"Lines\"", false},
        {kPrimitivePoints, {0, 1}, "\"Points\"", false},
    };
    for (const Case& c : cases)
    {
        // Submesh 0 is valid, so the report has to name submesh 1, and one bad submesh must fail
        // the whole extraction.
        Mesh& mesh =
            MakeMesh(SquarePositions(1), {{kPrimitiveTriangles, {0, 1, 2}}, {c.topology, c.indices}}, "odd");
        ReportCapture capture;
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        dynamic_array<uint32_t> remap(kMemTempAlloc);
        EXPECT_FALSE(ExtractCollisionData(mesh, positions, indices, remap)) << c.name;
        ASSERT_EQ(capture.Count(), 1u) << c.name;
        std::string message = capture.Reports()[0].message;
        EXPECT_NE(message.find(std::string("Submesh 1 uses unsupported primitive type ") + c.name),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("Please use either \"TriangleStrip\" or \"Triangles\"."), std::string::npos);
        // Compared both ways: the hint has to appear for quads and be absent for lines and points.
        EXPECT_EQ(message.find("Keep Quads") != std::string::npos, c.quadHint) << message;
        EXPECT_NE(message.find("Mesh asset path \"\" Mesh name \"odd\""), std::string::npos) << message;
    }
    EXPECT_STREQ(GetTopologyName(9), "Unknown type");
    EXPECT_STREQ(GetTopologyName(4), "LineStrip");
}

TEST_F(CollisionMeshTest, ANonFiniteVertexWarnsOnceAndCookingGoesOn)
{
    std::vector<Vector3f> positions = SquarePositions(2);
    // The triangles use vertices 0 to 3 alone, so the check must look at all vertices and not just
    // at those in use. Vertex 7 is bad as well, but the scan goes by index and meets 5 first.
    positions[7] = Vector3f(NAN, 0, 0);
    positions[5] = Vector3f(INFINITY, 0, 0);
    Mesh& mesh = MakeMesh(positions, {{kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}}});
    ReportCapture capture;
    Matrix4x4f identity;
    identity.SetIdentity();
    MemoryStream stream(0);
    CookCollisionMesh(mesh, false, identity, 0, stream);
    EXPECT_EQ(capture.CountContaining("Collision mesh vertex at index"), 1);
    EXPECT_EQ(capture.CountContaining("Collision mesh vertex at index 5 contains a non-finite value"), 1)
        << "only the first such vertex is named";
}

TEST_F(CollisionMeshTest, UnreadableAndEmptyMeshesGiveNoCollisionData)
{
    Mesh& mesh = BoxMesh("hidden");
    mesh.SetIsReadable(false);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    {
        ReportCapture capture;
        EXPECT_FALSE(ExtractCollisionData(mesh, positions, indices, remap));
        EXPECT_EQ(
            capture.CountContaining("CollisionMeshData couldn't be created because the mesh has been marked "
                                    "as non-accessible."),
            1);
    }
    // Built before the capture opens, so the count of 0 covers the extraction alone.
    Mesh& empty = MakeMesh({}, {});
    ReportCapture capture;
    EXPECT_FALSE(ExtractCollisionData(empty, positions, indices, remap));
    EXPECT_EQ(capture.Count(), 0u) << "a mesh without vertices fails silently";
}

TEST_F(CollisionMeshTest, NegativeScaleFlipsATriangleMeshButNotAHull)
{
    Mesh& mesh = BoxMesh();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (bool convex : {false, true})
    {
        // Both streams come from the same mesh and matrix, so the flip flag is the one input that
        // differs between them.
        MemoryStream plain(0), flipped(0);
        ASSERT_TRUE(CookCollisionMesh(mesh, convex, identity, 0, plain));
        ASSERT_TRUE(CookCollisionMesh(mesh, convex, identity, kCollisionScaleFlipNormals, flipped));
        // The cooked header keeps its flags in the third word: bit 0 flips the normals.
        uint32_t plainFlags, flippedFlags;
        // The third word starts at byte 8. memcpy reads it without assuming that the stream's
        // bytes are aligned for uint32_t.
        std::memcpy(&plainFlags, plain.GetData() + 8, 4);
        std::memcpy(&flippedFlags, flipped.GetData() + 8, 4);
        EXPECT_EQ(plainFlags & 1, 0u);
        EXPECT_EQ(flippedFlags & 1, convex ? 0u : 1u) << (convex ? "hull" : "triangles");
    }
}

TEST_F(CollisionMeshTest, AMemoryStreamReadsOnlyWhatWasWritten)
{
    MemoryStream stream(0);
    uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(stream.Write(bytes, 10), 10u);
    EXPECT_GT(stream.GetBlockSize(), 10u) << "the block grew by a page";
    uint8_t read[64];
    // The filler ensures that the comparison passes on copied bytes and not on what the stack
    // happened to hold.
    std::memset(read, 0xCD, sizeof(read));
    EXPECT_EQ(stream.Read(read, sizeof(read)), 10u) << "a read stops at the written length";
    EXPECT_EQ(std::memcmp(read, bytes, 10), 0);
    // The first read used up all ten bytes; at the end a read returns 0.
    EXPECT_EQ(stream.Read(read, 1), 0u);
    std::vector<uint8_t> big(5000, 7);
    // Reading has not moved the place of writing: the new bytes are appended, 10 + 5000 = 5010.
    EXPECT_EQ(stream.Write(big.data(), uint32_t(big.size())), 5000u);
    EXPECT_EQ(stream.GetLength(), 5010u);
    EXPECT_GE(stream.GetBlockSize(), 5010u);

    // A stream over existing memory ends at the stated length, 4, although the array holds 10
    // bytes.
    MemoryStream wrapped(bytes, 4);
    EXPECT_EQ(wrapped.Read(read, 64), 4u);
}

TEST_F(CollisionMeshTest, TheModuleCooksBakesAndKeepsTheCookingParameters)
{
    IPhysics* module = GetPhysicsModule();
    ASSERT_NE(module, nullptr);
    Mesh& mesh = BoxMesh();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The handle does not carry its type, so the cast and the release call must fit the kind asked
    // for: TriangleMesh here, ConvexMesh for the hull further down.
    CollisionMeshHandle triangles = module->CreateCollisionMesh(&mesh, kCollisionMeshTriangle, identity, 0);
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(static_cast<physkit::TriangleMesh*>(triangles)->GetNbTriangles(), 12u);
    module->ReleaseTriangleMesh(triangles);

    // The cooking parameters are shared state. A bake has to leave targetPlatform as it found it,
    // whether it succeeds or fails.
    int platform = GetPhysicsCooking()->GetParams().targetPlatform;
    dynamic_array<uint8_t> baked(kMemTempAlloc);
    ASSERT_TRUE(module->BakeCollisionMesh(&mesh, kCollisionMeshConvex, 7, baked));
    EXPECT_FALSE(baked.empty());
    EXPECT_EQ(GetPhysicsCooking()->GetParams().targetPlatform, platform);
    // The leading number goes with the kind of the bytes: 1 with the convex data here, 0 with the
    // triangle data in the validity checks below.
    CollisionMeshHandle hull =
        module->CreateCollisionMeshFromCookedData(1, baked.data(), uint32_t(baked.size()));
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(static_cast<physkit::ConvexMesh*>(hull)->GetNbVertices(), 8u);
    module->ReleaseConvexMesh(hull);

    Mesh& quads = MakeMesh(SquarePositions(1), {{kPrimitiveQuads, {0, 1, 2, 3}}});
    ReportCapture capture;
    // baked still holds the hull's bytes, so a failed bake has to empty it, or a caller could take
    // old data for new.
    EXPECT_FALSE(module->BakeCollisionMesh(&quads, kCollisionMeshTriangle, 7, baked));
    EXPECT_TRUE(baked.empty());
    EXPECT_EQ(GetPhysicsCooking()->GetParams().targetPlatform, platform) << "also when cooking fails";
    module->FreeCookedData(nullptr);

    // Flipped baked bytes are refused by the kit's checks.
    ASSERT_TRUE(module->BakeCollisionMesh(&mesh, kCollisionMeshTriangle, 3, baked));
    EXPECT_TRUE(module->IsValidCookedData(0, baked.data(), uint32_t(baked.size())));
    // Inverting changes every byte, the header's included.
    for (uint8_t& byte : baked)
        byte = uint8_t(~byte);
    EXPECT_FALSE(module->IsValidCookedData(0, baked.data(), uint32_t(baked.size())));
}

TEST_F(CollisionMeshTest, AMeshColliderHitNamesItsSourceTriangle)
{
    Mesh& mesh = BoxMesh();
    MeshCollider& collider = Add<MeshCollider>(Make("mesh", Vector3f(0, 0, 0)));
    collider.SetSharedMesh(mesh.GetInstanceID());
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.SharesKitMesh());
    RaycastHit hit;
    // From y = 5 straight down to the top face at 0.5 is a distance of 4.5. The face is split
    // along x + z = 0; the ray has x + z = 0.3, on the side of triangle 7, though the check below
    // takes either half. faceID has to count triangles as the source list does.
    ASSERT_TRUE(m_Manager->Raycast(PhysicsRay{Vector3f(0.1f, 5, 0.2f), Vector3f(0, -1, 0)}, hit, 0xFFFFFFFFu,
                                   0, INFINITY));
    EXPECT_EQ(hit.collider, &collider);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The top face (y = 0.5) is the list's triangles 6 and 7, (2, 6, 3) and (3, 6, 7).
    EXPECT_TRUE(hit.faceID == 6 || hit.faceID == 7) << hit.faceID;
}

TEST_F(CollisionMeshTest, ScalesTheKitCannotExpressBakeAPrivateCopy)
{
    Mesh& mesh = BoxMesh();
    GameObject& gameObject = Make("scaled", Vector3f(0, 0, 0));
    gameObject.FindTransform()->SetLocalScale(Vector3f(2, 1, 3));
    MeshCollider& collider = Add<MeshCollider>(gameObject);
    collider.SetSharedMesh(mesh.GetInstanceID());
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.SharesKitMesh()) << "an axis-aligned scale goes into the mesh scale";
    EXPECT_EQ(collider.GetShape()->GetGeometry().meshScale.z, 3.0f);

    // Setting the scale rebuilds the shape, so GetShape is asked again rather than keeping an
    // earlier pointer.
    gameObject.FindTransform()->SetLocalScale(Vector3f(-2, 1, 3));
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.SharesKitMesh()) << "a negative scale bakes";
    // The scale is now in the copy's own vertices, so the mesh scale has to be 1, or it would be
    // applied twice.
    EXPECT_EQ(collider.GetShape()->GetGeometry().meshScale.x, 1.0f);

    // A mesh that asks for it is baked under any scale.
    Mesh& forced = BoxMesh("forced");
    forced.SetForceBakeCollision(true);
    MeshCollider& baked = Add<MeshCollider>(Make("forced", Vector3f(5, 0, 0)));
    baked.SetSharedMesh(forced.GetInstanceID());
    ASSERT_NE(baked.GetShape(), nullptr);
    EXPECT_FALSE(baked.SharesKitMesh()) << "a private copy under a unit scale";
    EXPECT_NE(baked.GetShape()->GetGeometry().triangleMesh, forced.GetSharedTriangleCollisionMesh());

    // A rotated non-uniform parent scale skews the child.
    GameObject& parent = Make("parent", Vector3f(0, 0, 0));
    parent.FindTransform()->SetLocalScale(Vector3f(1, 3, 1));
    GameObject& child = Make("child", Vector3f(0, 0, 0));
    child.FindTransform()->SetParent(parent.FindTransform());
    child.FindTransform()->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f));
    // A skewed collider needs a private copy, and baking one reads the source mesh. Readability is
    // taken away after the colliders above got their shapes, so that just this bake fails, with no
    // shape and one report.
    mesh.SetIsReadable(false);
    MeshCollider& skewed = Add<MeshCollider>(child);
    ReportCapture capture;
    skewed.SetSharedMesh(mesh.GetInstanceID());
    EXPECT_EQ(skewed.GetShape(), nullptr);
    EXPECT_EQ(capture.CountContaining("This MeshCollider requires the mesh to be marked as readable"), 1);
}

TEST_F(CollisionMeshTest, ConcaveCollidersRefuseTriggersAndMovingBodies)
{
    Mesh& mesh = BoxMesh("rock");
    GameObject& gameObject = Make("rock", Vector3f(0, 0, 0));
    MeshCollider& collider = Add<MeshCollider>(gameObject);
    collider.SetSharedMesh(mesh.GetInstanceID());
    ASSERT_NE(collider.GetShape(), nullptr) << "a concave collider without a body builds";
    {
        ReportCapture capture;
        collider.SetIsTrigger(true);
        EXPECT_FALSE(collider.GetIsTrigger());
        EXPECT_EQ(capture.CountContaining("Triggers on concave MeshColliders are not supported"), 1);
    }
    // Convex comes first: on a concave collider the trigger flag is refused, as the block above
    // shows.
    collider.SetConvex(true);
    collider.SetIsTrigger(true);
    {
        ReportCapture capture;
        collider.SetConvex(false);
        EXPECT_TRUE(collider.GetConvex()) << "a convex trigger is not made concave";
        EXPECT_EQ(capture.CountContaining("Triggers on concave MeshColliders are not supported"), 1);
    }
    // The trigger flag has to go first, because SetConvex(false) is refused while it is set. With
    // these two lines swapped the collider would stay convex, and the checks with a Rigidbody
    // would no longer test a concave one.
    collider.SetIsTrigger(false);
    collider.SetConvex(false);

    Add<Rigidbody>(gameObject);
    EXPECT_EQ(collider.GetShape(), nullptr) << "no concave shape on a moving body";
    // The shape is gone as soon as the body is added, while the report is expected from the next
    // step, so the capture can open in between.
    ReportCapture capture;
    Step();
    ASSERT_EQ(capture.CountContaining(
                  "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported"),
              1);
    std::string message;
    for (const ReportCapture::Report& report : capture.Reports())
        if (report.message.find("Non-convex") != std::string::npos)
            message = report.message;
    EXPECT_NE(message.find("Scene hierarchy path \"rock\""), std::string::npos) << message;
    EXPECT_NE(message.find(", Mesh asset path \"\" Mesh name \"rock\""), std::string::npos) << message;
    Step();
    EXPECT_EQ(capture.CountContaining("Non-convex"), 1) << "logged once";

    // Switching to kinematic brings the shape back at once, without another step.
    static_cast<Rigidbody*>(gameObject.FindComponentExact(Rigidbody::kClassID))->SetIsKinematic(true);
    EXPECT_NE(collider.GetShape(), nullptr) << "a kinematic body takes the concave shape";
}
