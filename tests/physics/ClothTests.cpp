/*
 * Drives Cloth on a flat 3 x 3 grid mesh: the limits of its setters, the conditions for Initialize
 * and the simulated motion. The fixture owns mesh and cloth. A simulation test adds the renderer,
 * makes the cloth, sets coefficients and options, calls Initialize, hands over a vertex buffer
 * with SetSkinnedVertices and then steps UpdateCloth, which writes the result back into that
 * buffer. Vertex z * 3 + x starts at (x, 0, z), so vertices 0 to 2 form the row at z = 0.
 */
#include <limits>
#include <memory>

#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/physics/Cloth.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
// As a maxDistance this lets a particle move freely, while 0 pins it to its skinned position.
constexpr float kFree = std::numeric_limits<float>::max();

// A 3 x 3 grid of vertices in the y = 0 plane: 8 triangles, and a ninth one
// that repeats an index.
class ClothTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Mesh = dynamic_object_cast<Mesh>(CreateObjectOfClass(Mesh::kClassID));
        std::vector<Vector3f> positions;
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 3; ++x)
                positions.push_back(Vector3f(float(x), 0, float(z)));
        m_Mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        std::vector<uint32_t> indices;
        for (int z = 0; z < 2; ++z)
            for (int x = 0; x < 2; ++x)
            {
                // Each square is split along b-c: at x = 0, z = 0 the corners are 0, 1, 3, 4 and
                // the triangles (0, 3, 1) and (1, 3, 4).
                uint32_t a = uint32_t(z * 3 + x), b = a + 1, c = a + 3, d = a + 4;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        // The mesh accepts this triangle, so dropping it is left to the cloth: 27 indices go in
        // and 24 remain after Initialize.
        indices.insert(indices.end(), {0, 0, 1});
        m_Mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(m_Mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0));
        m_Object = &Make("cloth", Vector3f(0, 0, 0));
    }
    void TearDown() override
    {
        // The cloth was built on m_Object and depends on its renderer and mesh, so it goes before
        // them.
        m_Cloth.reset();
        DestroyObjectWithChecks(m_Mesh, true);
        PhysicsTest::TearDown();
    }
    SkinnedMeshRenderer& Renderer()
    {
        auto& renderer = Add<SkinnedMeshRenderer>(*m_Object);
        renderer.SetMesh(m_Mesh);
        return renderer;
    }
    Cloth& MakeCloth()
    {
        // The new cloth is constructed before the assignment destroys the old one. References from
        // an earlier call dangle afterwards, so each pass of a loop takes a fresh one.
        m_Cloth = std::make_unique<Cloth>(*m_Object);
        return *m_Cloth;
    }
    Mesh* m_Mesh = nullptr;
    GameObject* m_Object = nullptr;
    std::unique_ptr<Cloth> m_Cloth;
};
} // namespace

TEST_F(ClothTest, SettingsAreClampedWithAMessage)
{
    Cloth& cloth = MakeCloth();
    struct Case
    {
        // Lambdas without captures convert to these function pointers, so one table can cover all
        // the setters; the solver frequency is cast to float to fit get.
        const char* what;
        void (*set)(Cloth&);
        float (*get)(const Cloth&);
        float expected;
        const char* message;
    };
    const Case cases[] = {
        {"bending below 0", [](Cloth& c) { c.SetBendingStiffness(-1); },
         [](const Cloth& c) { return c.GetBendingStiffness(); }, 0,
         "value must be greater than or equal to 0"},
        {"bending above 1", [](Cloth& c) { c.SetBendingStiffness(2); },
         [](const Cloth& c) { return c.GetBendingStiffness(); }, 1,
         "value must be smaller than or equal to 1"},
        {"stretching at 0", [](Cloth& c) { c.SetStretchingStiffness(0); },
         [](const Cloth& c) { return c.GetStretchingStiffness(); }, 0, "value must be greater than 0"},
        {"damping above 1", [](Cloth& c) { c.SetDamping(1.5f); },
         [](const Cloth& c) { return c.GetDamping(); }, 1, "value must be smaller than or equal to 1"},
        {"friction below 0", [](Cloth& c) { c.SetFriction(-0.5f); },
         [](const Cloth& c) { return c.GetFriction(); }, 0, "value must be greater than or equal to 0"},
        {"collision mass scale below 0", [](Cloth& c) { c.SetCollisionMassScale(-2); },
         [](const Cloth& c) { return c.GetCollisionMassScale(); }, 0,
         "value must be greater than or equal to 0"},
        {"solver frequency 0", [](Cloth& c) { c.SetSolverFrequency(0); },
         [](const Cloth& c) { return float(c.GetSolverFrequency()); }, 1,
         "value must be greater than or equal to 1"},
    };
    for (const Case& c : cases)
    {
        // A capture per row ties the count of 1 to that row. The stored value is the bound that
        // was crossed: damping 1.5 becomes 1 and friction -0.5 becomes 0.
        ReportCapture capture;
        c.set(cloth);
        EXPECT_EQ(c.get(cloth), c.expected) << c.what;
        EXPECT_EQ(capture.CountContaining(c.message), 1) << c.what;
    }
    ReportCapture capture;
    cloth.SetDamping(0.5f);
    EXPECT_EQ(cloth.GetDamping(), 0.5f);
    EXPECT_EQ(capture.Count(), 0u) << "values in range pass silently";
}

TEST_F(ClothTest, InitializationNeedsARendererAndAFreeParticle)
{
    Cloth& cloth = MakeCloth();
    {
        ReportCapture capture;
        EXPECT_FALSE(cloth.Initialize());
        EXPECT_EQ(capture.CountContaining("Cannot initialize Cloth: Missing SkinnedMeshRenderer component"),
                  1);
    }
    SkinnedMeshRenderer& renderer = Renderer();
    ASSERT_TRUE(cloth.Initialize());
    EXPECT_EQ(renderer.GetCloth(), &cloth);
    EXPECT_EQ(cloth.GetParticleCount(), 9u);
    EXPECT_EQ(cloth.GetTriangles().size(), 24u) << "the degenerate triangle is gone";
    EXPECT_FALSE(cloth.HasFixedParticles());
    EXPECT_EQ(cloth.GetKitCloth()->GetTetherStiffness(), 0.0f) << "tethers need a fixed particle";
    ASSERT_NE(GetClothScene(), nullptr);
    EXPECT_EQ(GetClothScene()->GetNbActors(physkit::Scene::kClothActors), 1u);
    EXPECT_NEAR(std::fabs(cloth.GetParticleNormals()[4].y), 1.0f, 1e-5f)
        << "a flat grid's normals are vertical";

    // With all nine particles fixed there is nothing to simulate. The earlier success does not
    // carry over: the failed call also has to leave no kit cloth behind.
    std::vector<ClothSkinnedMeshCoefficient> fixed(9, ClothSkinnedMeshCoefficient{0, 0});
    cloth.SetCoefficients(fixed.data(), 9);
    {
        ReportCapture capture;
        EXPECT_FALSE(cloth.Initialize());
        EXPECT_EQ(capture.CountContaining(
                      "All cloth particles are fixed so the Cloth component is not initialized"),
                  1);
        EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    }

    // One free particle is enough, and maxDistance alone frees it, as the second value is still 0.
    // The other eight now give the tethers something to hold on to, so their stiffness goes from 0
    // to 1.
    fixed[8].maxDistance = kFree;
    cloth.SetCoefficients(fixed.data(), 9);
    ASSERT_TRUE(cloth.Initialize());
    EXPECT_TRUE(cloth.HasFixedParticles());
    EXPECT_EQ(cloth.GetKitCloth()->GetTetherStiffness(), 1.0f);
}

TEST_F(ClothTest, AClothHangsFromItsFixedRowAndIsReadBackIntoTheVertices)
{
    Renderer();
    Cloth& cloth = MakeCloth();
    // The first row (z = 0) stays on its skinned positions; the rest is free.
    std::vector<ClothSkinnedMeshCoefficient> coefficients(9, ClothSkinnedMeshCoefficient{kFree, kFree});
    for (int x = 0; x < 3; ++x)
        coefficients[uint64_t(x)].maxDistance = 0;
    cloth.SetCoefficients(coefficients.data(), 9);
    ASSERT_TRUE(cloth.Initialize());
    std::vector<Vector3f> vertices;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
            vertices.push_back(Vector3f(float(x), 0, float(z)));
    // UpdateCloth writes through this pointer, so the vector must neither be resized nor destroyed
    // before the last step.
    cloth.SetSkinnedVertices(vertices.data(), nullptr, nullptr, int(sizeof(Vector3f)), false);
    for (int i = 0; i < 30; ++i)
        m_Manager->UpdateCloth(0.02f);
    EXPECT_NEAR(vertices[1].y, 0.0f, 1e-4f) << "a fixed particle keeps its skinned place";
    // Vertex 7 is the middle of the far row and starts at (1, 0, 2). After 30 steps of 0.02 it
    // must hang lower and, having swung about the row at z = 0, lie closer to it in z.
    EXPECT_LT(vertices[7].y, -0.3f) << "the free rows swing down";
    EXPECT_LT(vertices[7].z, 2.0f);
    EXPECT_LT(cloth.GetWorldBounds().GetMin().y, -0.3f);
}

TEST_F(ClothTest, TethersHoldAStretchyClothWithinItsLengthOfTheFixedRow)
{
    Renderer();
    std::vector<ClothSkinnedMeshCoefficient> coefficients(9, ClothSkinnedMeshCoefficient{kFree, kFree});
    for (int x = 0; x < 3; ++x)
        coefficients[uint64_t(x)].maxDistance = 0;
    std::vector<Vector3f> rest;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
            rest.push_back(Vector3f(float(x), 0, float(z)));
    float stretched = 0;
    // The pass without tethers is the control: it shows that a cloth this soft does stretch, which
    // gives the tight bound of the other pass its meaning.
    for (bool tethers : {false, true})
    {
        SCOPED_TRACE(tethers);
        Cloth& cloth = MakeCloth();
        cloth.SetCoefficients(coefficients.data(), 9);
        cloth.SetStretchingStiffness(0.001f);
        cloth.SetBendingStiffness(0.0f);
        cloth.SetUseTethers(tethers);
        ASSERT_TRUE(cloth.Initialize());
        std::vector<Vector3f> vertices = rest;
        cloth.SetSkinnedVertices(vertices.data(), nullptr, nullptr, int(sizeof(Vector3f)), false);
        // The far row swings from the fixed row, each vertex from the one it faced.
        float worst = 0;
        for (int i = 0; i < 100; ++i)
        {
            m_Manager->UpdateCloth(0.02f);
            // Vertices x and 6 + x start 2 apart, so a distance of 2.3 counts as a stretch of 0.3.
            // Measuring after every step catches the worst moment of the swing, and starting from
            // 0 ignores any shortening.
            for (int x = 0; x < 3; ++x)
                worst = std::max(worst, Magnitude(vertices[uint64_t(6 + x)] - vertices[uint64_t(x)]) - 2.0f);
        }
        if (tethers)
            EXPECT_LE(worst, 1e-3f) << "within the tethers' length";
        else
            stretched = worst;
    }
    EXPECT_GT(stretched, 0.1f) << "without tethers the links let it stretch";
}

TEST_F(ClothTest, VirtualParticlesLetASphereColliderPushTheClothBetweenItsVertices)
{
    Renderer();
    // A small sphere just below the middle of the first square, touching no vertex.
    GameObject& ball = Make("ball", Vector3f(0.5f, -0.05f, 0.3f));
    SphereCollider& sphere = Add<SphereCollider>(ball);
    // With this radius the sphere reaches up to y = 0.15, through the cloth's plane, yet the
    // nearest vertices, 0 and 1, are about 0.59 from its centre.
    sphere.SetRadius(0.2f);
    dynamic_array<ClothSphereColliderPair> pairs(kMemTempAlloc);
    pairs.push_back(ClothSphereColliderPair{PPtr<SphereCollider>(&sphere), PPtr<SphereCollider>()});
    std::vector<ClothSkinnedMeshCoefficient> coefficients(9, ClothSkinnedMeshCoefficient{kFree, kFree});
    float lowest[2] = {};
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on);
        Cloth& cloth = MakeCloth();
        cloth.SetCoefficients(coefficients.data(), 9);
        // With no gravity and no fixed particle, the sphere is what can move a vertex, so the pass
        // without virtual particles can demand exactly 0.
        cloth.SetUseGravity(false);
        cloth.SetUseVirtualParticles(on);
        cloth.SetSphereColliders(pairs);
        ASSERT_TRUE(cloth.Initialize());
        std::vector<Vector3f> vertices;
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 3; ++x)
                vertices.push_back(Vector3f(float(x), 0, float(z)));
        cloth.SetSkinnedVertices(vertices.data(), nullptr, nullptr, int(sizeof(Vector3f)), false);
        m_Manager->UpdateCloth(0.02f);
        // The sphere's centre has x + z = 0.8 and so lies within triangle (0, 3, 1). Taking the
        // lowest of its corners means that all three have to rise.
        lowest[on] = std::min(vertices[0].y, std::min(vertices[1].y, vertices[3].y));
    }
    EXPECT_EQ(lowest[0], 0.0f) << "no vertex is in the sphere";
    EXPECT_GT(lowest[1], 0.0f) << "the triangle over the sphere was pushed up";
}
