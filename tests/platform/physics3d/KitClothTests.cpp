// The kit's cloth projections on the soft body: tethers that hold each free
// particle within its length of the nearest held one, and virtual particles
// that let the collision shapes push a triangle where no corner touches them.
#include <cmath>
#include <vector>

#include "platform/physics3d/KitCloth.h"
#include "tests/platform/physics3d/KitFixture.h"

namespace
{
// Plain straight-line distance, used for tether lengths as well as for the depth of a point in a
// sphere.
float Distance(const physkit::Vec3& a, const physkit::Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Holds one fabric and one cloth at a time; the tests build them with Make or MakeLadder and may
// call either again to start over.
class KitClothTest : public KitTest
{
protected:
    // The cloth and the fabric go before the base teardown, which releases the foundation and then
    // expects the allocation count to be zero.
    void TearDown() override
    {
        Drop();
        KitTest::TearDown();
    }
    // Replaces whatever cloth the fixture held. The triangle list is flat, three indices each, so
    // {0, 1, 2} counts as one triangle. The same particles are used for cooking and for creating,
    // so the indices in the fabric fit the cloth.
    void Make(const std::vector<physkit::ClothParticle>& particles, const std::vector<uint16_t>& triangles)
    {
        Drop();
        physkit::ClothMeshDesc desc;
        desc.particles = particles.data();
        desc.particleCount = uint32_t(particles.size());
        desc.triangles = triangles.data();
        desc.triangleCount = uint32_t(triangles.size() / 3);
        m_Fabric = physkit::CookClothFabric(desc, physkit::Vec3{0, -1, 0});
        ASSERT_NE(m_Fabric, nullptr);
        m_Cloth = physkit::CreateCloth(physkit::Pose{}, *m_Fabric, particles.data(), desc.particleCount, 0);
        ASSERT_NE(m_Cloth, nullptr);
    }
    // Releases the cloth before the fabric it was made from. Both pointers are nulled, so a second
    // call does nothing; Make relies on this on its first use, as does TearDown after a failed
    // Make.
    void Drop()
    {
        if (m_Cloth != nullptr)
            m_Cloth->Release();
        if (m_Fabric != nullptr)
            m_Fabric->Release();
        m_Cloth = nullptr;
        m_Fabric = nullptr;
    }
    // A ladder two particles wide hanging from its held top rung, one unit
    // between rungs, with stretchy links.
    void MakeLadder(int rungs)
    {
        // Particle r * 2 + x sits at (x, -r, 0). Five rungs give ten particles: 0 and 1 have the
        // value 0 that holds them in place, and 8 and 9 form the bottom rung at y = -4.
        std::vector<physkit::ClothParticle> particles;
        for (int r = 0; r < rungs; ++r)
            for (int x = 0; x < 2; ++x)
                particles.push_back(physkit::ClothParticle{{float(x), -float(r), 0}, r == 0 ? 0.0f : 1.0f});
        std::vector<uint16_t> triangles;
        for (int r = 0; r + 1 < rungs; ++r)
        {
            // Corners of the cell between rung r and the next one: a and b above, c and d below.
            // Rung 1 gives 2, 3, 4, 5 and so the triangles (2, 4, 3) and (3, 4, 5). The loop ends
            // one rung early so that c and d exist.
            const uint16_t a = uint16_t(r * 2), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
        Make(particles, triangles);
        for (physkit::ClothPhase phase :
             {physkit::kClothPhaseVertical, physkit::kClothPhaseHorizontal, physkit::kClothPhaseBending})
            m_Cloth->SetStretchStiffness(phase, 0.01f);
    }
    // Adding a half before the cut to int keeps a quotient just under a whole number from losing a
    // step: 2.0 seconds make 100 steps, 0.02 make one.
    void Run(float seconds, const physkit::Vec3& gravity)
    {
        for (int step = 0; step < int(seconds / 0.02f + 0.5f); ++step)
            m_Cloth->Step(0.02f, gravity);
    }

    // Both are owned by the fixture and given back by Drop; null means there is none.
    physkit::ClothFabric* m_Fabric = nullptr;
    physkit::Cloth* m_Cloth = nullptr;
};
} // namespace

TEST_F(KitClothTest, FreeParticlesAreTetheredToTheNearestHeldOne)
{
    MakeLadder(5);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(m_Fabric->GetTetherAnchor(i), physkit::kNoTetherAnchor) << "held particles have none";
    // Particle 8 is at (0, -4, 0): held particle 0 is 4 away and held particle 1 about 4.12, so 0
    // is the nearest.
    EXPECT_EQ(m_Fabric->GetTetherAnchor(8), 0u);
    EXPECT_EQ(m_Fabric->GetTetherLength(8), 4.0f);
    EXPECT_EQ(m_Fabric->GetTetherAnchor(9), 1u);

    // Without a held particle there is nothing to tether to.
    std::vector<physkit::ClothParticle> loose = {{{0, 0, 0}, 1}, {{1, 0, 0}, 1}, {{0, 1, 0}, 1}};
    Make(loose, {0, 1, 2});
    EXPECT_EQ(m_Fabric->GetTetherAnchor(2), physkit::kNoTetherAnchor);
}

// Runs the same ladder without and with tethers. The first pass must stretch by more than 0.1, or
// the second would pass even if tethers did nothing.
TEST_F(KitClothTest, ATetheredClothStaysWithinItsLengthWhereItsLinksWouldStretch)
{
    const physkit::Vec3 gravity{0, -9.81f, 0};
    float stretched = 0;
    for (bool tethered : {false, true})
    {
        SCOPED_TRACE(tethered);
        MakeLadder(5);
        m_Cloth->SetTether(tethered ? 1.0f : 0.0f, 1.0f);
        Run(2.0f, gravity);
        const physkit::ClothParticle* particles = m_Cloth->LockParticleData();
        float worst = 0;
        // Starts past the held rung, whose anchor is kNoTetherAnchor and so no index into the
        // particles.
        for (uint32_t i = 2; i < m_Cloth->GetNbParticles(); ++i)
        {
            const uint32_t anchor = m_Fabric->GetTetherAnchor(i);
            // How far the particle is beyond its tether. As worst starts at 0, a slack tether
            // counts as no excess.
            worst = std::max(worst, Distance(particles[i].position, particles[anchor].position) -
                                        m_Fabric->GetTetherLength(i));
        }
        m_Cloth->UnlockParticleData();
        if (tethered)
            EXPECT_LE(worst, 1e-4f) << "every particle within its tether";
        else
            stretched = worst;
    }
    EXPECT_GT(stretched, 0.1f) << "the links alone let the ladder stretch";

    // A stretch limit lets the tether out by that much.
    MakeLadder(5);
    // The tether of particle 8 is 4 long, so a limit of 1.5 lets it get 4 x 1.5 = 6 from particle
    // 0.
    m_Cloth->SetTether(1.0f, 1.5f);
    Run(2.0f, gravity);
    const physkit::ClothParticle* particles = m_Cloth->LockParticleData();
    EXPECT_LE(Distance(particles[8].position, particles[0].position), 6.0f + 1e-4f);
    m_Cloth->UnlockParticleData();
}

TEST_F(KitClothTest, AVirtualParticleLetsASphereBetweenTheCornersPushTheTriangle)
{
    // A sphere under the middle of a triangle, too small to reach a corner.
    const std::vector<physkit::ClothParticle> corners = {{{-1, 0, -1}, 1}, {{1, 0, -1}, 1}, {{0, 0, 1}, 1}};
    const physkit::Vec3 centroid{0, 0, -1.0f / 3};
    // The centre lies 0.1 below the triangle, so the sphere cuts its plane in a circle of radius
    // sqrt(0.09 - 0.01), about 0.28. The nearest corners are about 1.2 from the middle of that
    // circle.
    const physkit::ClothSphere sphere{{0, -0.1f, -1.0f / 3}, 0.3f};
    // Three particle indices, then the index of the weights to use. Equal weights put the virtual
    // particle at the centroid, right above the sphere's centre.
    const uint32_t virtualParticle[4] = {0, 1, 2, 0};
    const physkit::Vec3 third{1.0f / 3, 1.0f / 3, 1.0f / 3};
    for (bool withVirtual : {false, true})
    {
        SCOPED_TRACE(withVirtual);
        Make(corners, {0, 1, 2});
        // Without gravity nothing but the sphere can move the triangle, which the 1e-5 check of
        // the pass without a virtual particle depends on.
        m_Cloth->SetGravityDisabled(true);
        m_Cloth->SetCollisionSpheres(&sphere, 1);
        if (withVirtual)
            m_Cloth->SetVirtualParticles(1, virtualParticle, 1, &third);
        EXPECT_EQ(m_Cloth->GetNbVirtualParticles(), withVirtual ? 1u : 0u);
        Run(0.02f, physkit::Vec3{});
        const physkit::ClothParticle* particles = m_Cloth->LockParticleData();
        // The mean of the corners is the very point the virtual particle stands for. It starts 0.1
        // from the sphere's centre and has to end about 0.3 away.
        physkit::Vec3 middle{};
        for (int k = 0; k < 3; ++k)
        {
            middle.x += particles[k].position.x / 3;
            middle.y += particles[k].position.y / 3;
            middle.z += particles[k].position.z / 3;
        }
        m_Cloth->UnlockParticleData();
        if (withVirtual)
            EXPECT_GE(Distance(middle, sphere.position), sphere.radius - 1e-4f) << "pushed out of the sphere";
        else
            EXPECT_LT(Distance(middle, centroid), 1e-5f) << "no corner touches the sphere";
    }

    // Indices past the particles or the weights are refused.
    const uint32_t bad[4] = {0, 1, 3, 0};
    // Index 3 is one past the three corners. The last pass left one virtual particle on this
    // cloth, so a count of 0 shows that the refused call does not keep the earlier one.
    m_Cloth->SetVirtualParticles(1, bad, 1, &third);
    EXPECT_EQ(m_Cloth->GetNbVirtualParticles(), 0u);
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_NE(m_Errors.back().find("setVirtualParticles"), std::string::npos);
}
