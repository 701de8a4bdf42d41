/*
 * Cooks small meshes into bytes, loads the bytes back as mesh objects and checks both the results
 * and the refusals. The cooking object is built on the foundation of KitTest, so it is created
 * after the base setup and released before the base teardown. Loading goes through free functions
 * that take a pointer and a size, which lets a test alter good bytes before handing them over. A
 * refusal shows as false or null, and several tests also look for the message that the fixture's
 * error callback collects.
 */
#include <cmath>
#include <cstring>

#include "tests/platform/physics3d/KitFixture.h"

using namespace physkit;

namespace
{
// A unit square in the XZ plane as two triangles.
const Vec3 kSquare[] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
// The winding turns both faces up: for the first, (2, 0, 2) x (2, 0, 0) = (0, 4, 0). Triangle 0
// covers the half where x > z, triangle 1 the half where z > x.
const uint16_t kSquareIndices[] = {0, 2, 1, 0, 3, 2};

// Checks with EXPECT because a gtest ASSERT can't be used in a function that returns a value.
std::vector<uint8_t> CookSquare(const Cooking& cooking)
{
    TriangleMeshDesc desc;
    desc.points = kSquare;
    desc.pointCount = 4;
    desc.indices16 = kSquareIndices;
    desc.triangleCount = 2;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(cooking.CookTriangleMesh(desc, bytes));
    return bytes;
}

// Overwrites four bytes in the machine's byte order. The caller must keep offset + 4 within the
// vector, as nothing is checked here.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}
} // namespace

class KitCookingTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        m_Cooking = CreateCooking(kKitVersion, *m_Foundation, CookingParams());
    }
    void TearDown() override
    {
        m_Cooking->Release();
        KitTest::TearDown();
    }
    Cooking* m_Cooking = nullptr;
};

TEST_F(KitCookingTest, ACookedMeshIsHitWithItsTriangle)
{
    std::vector<uint8_t> bytes = CookSquare(*m_Cooking);
    TriangleMesh* mesh = CreateTriangleMesh(bytes.data(), bytes.size());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNbTriangles(), 2u);
    RigidStatic* actor = m_Physics->CreateRigidStatic(Pose{});
    Geometry geometry;
    geometry.type = kGeometryTriangleMesh;
    geometry.triangleMesh = mesh;
    // Stretches the square to -2..2 in x and z. The first ray, at (-1.5, 1.5), is (-0.75, 0.75) in
    // the mesh and so in triangle 1; the second, at (1.9, -1.9), is (0.95, -0.95) and in triangle
    // 0, and would miss the unscaled square.
    geometry.meshScale = Vec3{2, 1, 2};
    actor->CreateShape(geometry, nullptr, kShapeSimulation | kShapeSceneQuery);
    m_Scene->AddActor(*actor);
    RaycastCallback hits(nullptr, 0);
    ASSERT_TRUE(m_Scene->Raycast({-1.5f, 5, 1.5f}, {0, -1, 0}, 10, hits, kHitNormal | kHitUV, QueryFilterData(), nullptr));
    EXPECT_EQ(hits.block.faceIndex, 1u);
    EXPECT_NEAR(hits.block.distance, 5, 1e-4f);
    EXPECT_GE(hits.block.u, 0.0f);
    EXPECT_LE(hits.block.u + hits.block.v, 1.0f);
    ASSERT_TRUE(m_Scene->Raycast({1.9f, 5, -1.9f}, {0, -1, 0}, 10, hits, kHitNormal, QueryFilterData(), nullptr));
    EXPECT_EQ(hits.block.faceIndex, 0u) << "the scale reaches the corner";
    // The actor goes before the mesh its shape uses. Neither is in m_Owned, so the test has to
    // release both.
    actor->Release();
    mesh->Release();
}

TEST_F(KitCookingTest, ConvexHullsHoldAtMost256Vertices)
{
    std::vector<Vec3> cube;
    // The low three bits of i are the coordinates: i = 5 gives (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        cube.push_back(Vec3{float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    cube.push_back(Vec3{0.5f, 0.5f, 0.5f}); // inside: not a hull vertex
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(m_Cooking->CookConvexMesh(ConvexMeshDesc{cube.data(), uint32_t(cube.size())}, bytes));
    ConvexMesh* mesh = CreateConvexMesh(bytes.data(), bytes.size());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNbVertices(), 8u);
    mesh->Release();

    std::vector<Vec3> sphere;
    for (int i = 0; i < 600; ++i)
    {
        // Spreads 600 points over the unit sphere, z falling evenly from about 0.998 to -0.998. No
        // point of a sphere lies inside the hull of others, so every one would be a hull vertex
        // and the limit is passed.
        float t = float(i) * 2.39996f, z = 1 - 2 * (float(i) + 0.5f) / 600;
        float r = std::sqrt(1 - z * z);
        sphere.push_back(Vec3{r * std::cos(t), r * std::sin(t), z});
    }
    bytes.clear();
    EXPECT_FALSE(m_Cooking->CookConvexMesh(ConvexMeshDesc{sphere.data(), uint32_t(sphere.size())}, bytes));
    EXPECT_FALSE(m_Errors.empty());
}

TEST_F(KitCookingTest, BadIndicesAreRefusedWhenCooking)
{
    // The square has points 0 to 3, so 9 is out of range; the output must stay empty too.
    const uint16_t bad[] = {0, 1, 9};
    TriangleMeshDesc desc;
    desc.points = kSquare;
    desc.pointCount = 4;
    desc.indices16 = bad;
    desc.triangleCount = 1;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(m_Cooking->CookTriangleMesh(desc, bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(KitCookingTest, DamagedCookedBytesAreRefusedWithAReport)
{
    std::vector<uint8_t> good = CookSquare(*m_Cooking);
    // One way to spoil good bytes, with a name for the failure message. The edits fit the square's
    // four vertices: a count of 5 no longer matches the data, and an index of 4 is one too far.
    // The huge triangle count times 3 is 0x100000002, which in 32 bits wraps to 2.
    struct Damage
    {
        const char* name;
        void (*apply)(std::vector<uint8_t>&);
    } damages[] = {
        {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"version", [](std::vector<uint8_t>& b) { PutWord(b, 4, 2); }},
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"header only", [](std::vector<uint8_t>& b) { b.resize(20); }},
        {"too short for the header", [](std::vector<uint8_t>& b) { b.resize(7); }},
        {"trailing bytes", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"vertex count", [](std::vector<uint8_t>& b) { PutWord(b, 12, 5); }},
        {"huge triangle count", [](std::vector<uint8_t>& b) { PutWord(b, 16, 0x55555556u); }},
        {"zero triangles", [](std::vector<uint8_t>& b) { PutWord(b, 16, 0); }},
        {"index past the vertices", [](std::vector<uint8_t>& b) { PutWord(b, b.size() - 4, 4); }},
        {"not a number", [](std::vector<uint8_t>& b) { PutWord(b, 20, 0x7FC00000u); }},
    };
    for (const Damage& damage : damages)
    {
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        // Cleared for each damage, so that the count of one proves a single report for this load.
        m_Errors.clear();
        EXPECT_EQ(CreateTriangleMesh(bytes.data(), bytes.size()), nullptr) << damage.name;
        EXPECT_EQ(m_Errors.size(), 1u) << damage.name;
    }
    EXPECT_EQ(CreateTriangleMesh(nullptr, 0), nullptr);
    EXPECT_EQ(CreateConvexMesh(good.data(), good.size()), nullptr) << "a triangle mesh is not a hull";
}
