/*
 * Tests the particle storage and the modules that work on it one at a time, without a particle
 * system around them. Fill() puts known particles into a storage, and Frame holds the settings and
 * per-update state that modules read. A typical test sets a module's public fields, runs
 * CheckConsistency() or an update over a range of particles, and compares the result with values
 * worked out by hand. The wind and skinned-mesh tests also need scene objects; the wind test
 * registers its zones in a shared list and has to take them out again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/gi/TreeWind.h"
#include "runtime/particles/ParticleModules.h"
#include "runtime/particles/ParticleStorage.h"
#include "runtime/particles/ShapeModule.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/graphics/renderers/SkinnedStripFixture.h"
#include "tests/support/ReportCapture.h"

namespace ParticleModuleTests
{
namespace
{
// A storage of n particles at rest at the origin, each with its own seed.
void Fill(ParticleStorage& particles, uint64_t n)
{
    // The channels are indexed below, so they must have n entries first. Optional channels aren't
    // touched here; a test that needs one enables it itself.
    particles.Resize(n);
    for (uint64_t i = 0; i < n; ++i)
    {
        particles.position[i] = Vector3f::zero;
        particles.velocity[i] = Vector3f::zero;
        particles.animatedVelocity[i] = Vector3f::zero;
        particles.rotation[i] = 0;
        particles.size[i] = 1;
        particles.color[i] = ColorRGBA(255, 255, 255, 255);
        particles.randomSeed[i] = uint32_t(i * 7919u + 13u);
        particles.agePercent[i] = 0;
        // A life of one second, so an agePercent of 50 means an age of 0.5 s.
        particles.invStartLifetime[i] = 1;
    }
}

// Default settings simulate in the emitter's local space; tests that need world space clear
// moveWithTransform.
struct Frame
{
    ParticleMainSettings settings;
    ParticleUpdateState state;
};
} // namespace

TEST(ParticleStorageTest, OptionalChannelsAreZeroFilledWhenEnabled)
{
    ParticleStorage particles;
    Fill(particles, 10);
    particles.EnableAngularVelocity();
    // A stale rate is left in one slot to show that enabling 3-D rotation clears the Z channel
    // along with the new X and Y ones.
    particles.angularVelocity[3] = 5;
    particles.Enable3DRotation();
    ASSERT_EQ(particles.rotationX.size(), 10u);
    ASSERT_EQ(particles.angularVelocityX.size(), 10u);
    for (uint64_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(particles.rotationX[i], 0.0f);
        EXPECT_EQ(particles.rotationY[i], 0.0f);
        EXPECT_EQ(particles.angularVelocity[i], 0.0f) << "the Z rate is reset too";
    }
    particles.EnableRotationAxes();
    EXPECT_EQ(particles.axisOfRotation[9], Vector3f(0, 1, 0));

    particles.SetAccumulatorCount(2);
    particles.accumulator[1][4] = 0.7f;
    // Lowering the count keeps the second channel allocated, so raising it again has to clear the
    // 0.7 written before, or its next user would inherit it.
    particles.SetAccumulatorCount(1);
    EXPECT_EQ(particles.GetAccumulatorCount(), 1);
    EXPECT_EQ(particles.accumulator[1].size(), 10u) << "the memory is kept";
    particles.SetAccumulatorCount(2);
    EXPECT_EQ(particles.accumulator[1][4], 0.0f) << "raised again, it is zero-filled";
}

TEST(ParticleStorageTest, KillingCopiesTheLastParticleIntoTheSlot)
{
    ParticleStorage particles;
    Fill(particles, 3);
    for (uint64_t i = 0; i < 3; ++i)
        particles.position[i] = Vector3f(float(i), 0, 0);
    // The last particle is copied before the shrink, because Resize() drops the slot it's read
    // from. Order isn't kept: x values 0, 1, 2 become 2, 1.
    particles.CopyParticle(0, 2);
    particles.Resize(2);
    EXPECT_EQ(particles.position[0].x, 2.0f);
    particles.CopyParticle(1, 1);
    particles.Resize(1);
    EXPECT_EQ(particles.GetCount(), 1u);
    EXPECT_EQ(particles.position[0].x, 2.0f);
}

TEST(ParticleStorageTest, CollisionEventsSortByBodyAndSwap)
{
    ParticleStorage particles;
    particles.SetCollisionEventsEnabled(true);
    for (int body : {5, 3, 5, 1})
        particles.AddCollisionEvent(ParticleCollisionEvent{{}, {}, {}, body * 10, body});
    // Sorting acts on the list being filled, and the swap then makes it the last list, so sorting
    // comes first. Bodies 5, 3, 5, 1 come out as 1, 3, 5, 5.
    particles.SortCollisionEvents();
    particles.SwapCollisionEvents();
    const auto& last = particles.GetLastCollisionEvents();
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[0].bodyInstanceID, 1);
    EXPECT_EQ(last[3].bodyInstanceID, 5);
    EXPECT_TRUE(particles.GetCurrentCollisionEvents().empty());
    particles.SetCollisionEventsEnabled(false);
    particles.SetCollisionEventsEnabled(true);
    EXPECT_TRUE(particles.GetLastCollisionEvents().empty()) << "off and on again starts empty";
    EXPECT_TRUE(particles.ReleaseReference());
}

TEST(InitialModuleTest, ClampsItsSettings)
{
    struct Row
    {
        float lifetime, expectedLifetime, flip, expectedFlip;
        int32_t count, expectedCount;
    } rows[] = {{0.01f, 0.05f, -1, 0, -5, 0}, {200000, 100000, 2, 1, 10, 10}, {NAN, 0.05f, NAN, 0, 0, 0}};
    // Lifetime is held to 0.05 to 100000, the flip chance to 0 to 1, and the count to 0 or more.
    // NaN fails ordinary comparisons, and the third row requires it to end at the lower limit.
    for (const Row& row : rows)
    {
        InitialModule module;
        module.startLifetime.scalar = row.lifetime;
        module.randomizeRotationDirection = row.flip;
        module.maxNumParticles = row.count;
        module.CheckConsistency();
        EXPECT_EQ(module.startLifetime.scalar, row.expectedLifetime);
        EXPECT_EQ(module.randomizeRotationDirection, row.expectedFlip);
        EXPECT_EQ(module.maxNumParticles, row.expectedCount);
    }
}

TEST(InitialModuleTest, StartsParticlesAtTheEmitterWithTheirDraws)
{
    Frame frame;
    InitialModule module;
    module.startLifetime.SetScalar(2.0f);
    module.startSize.SetScalar(0.5f);
    module.startRotation.SetScalar(1.0f);
    module.randomizeRotationDirection = 1.0f;
    ParticleStorage particles;
    // The slots exist before StartParticles() writes to them, and the seed is set before it draws.
    particles.Resize(4);
    Matrix4x4f emitter;
    emitter.SetIdentity();
    module.ResetSeed(frame.settings);
    module.StartParticles(frame.settings, frame.state, particles, emitter, 0, 0.0f);
    // The storage keeps the inverse of the lifetime, 1 / 2 = 0.5, and the particles leave along
    // the emitter's Z axis at the default speed of 1.
    for (uint64_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(particles.position[i], Vector3f::zero);
        EXPECT_EQ(particles.velocity[i], Vector3f(0, 0, 1));
        EXPECT_EQ(particles.invStartLifetime[i], 0.5f);
        EXPECT_EQ(particles.size[i], 0.5f);
        EXPECT_EQ(particles.rotation[i], -1.0f) << "flip probability 1 turns every particle";
    }
    EXPECT_NE(particles.randomSeed[0], particles.randomSeed[1]);
}

TEST(InitialModuleTest, GravityIsTurnedIntoTheSystemSpaceAndOffWithoutAModifier)
{
    Frame frame;
    InitialModule module;
    frame.state.worldGravity = Vector3f(0, -10, 0);
    EXPECT_EQ(module.GetGravity(frame.settings, frame.state), Vector3f::zero);
    module.gravityModifier = 0.5f;
    frame.state.worldToLocal.SetTR(Vector3f::zero,
                                   AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.1415927f * 0.5f));
    // Half of (0, -10, 0) is (0, -5, 0), and a quarter turn about Z takes that to (5, 0, 0). In
    // world space, below, the turn is skipped.
    Vector3f g = module.GetGravity(frame.settings, frame.state);
    EXPECT_NEAR(g.x, 5.0f, 1e-5f) << "local space turns the world's gravity";
    EXPECT_NEAR(g.y, 0.0f, 1e-5f);
    frame.settings.moveWithTransform = false;
    EXPECT_EQ(module.GetGravity(frame.settings, frame.state), Vector3f(0, -5, 0));
}

TEST(EmissionModuleTest, RatesCarryTheirFractionFromStepToStep)
{
    struct Row
    {
        float rate, step;
        std::vector<uint32_t> counts;
    } rows[] = {{10, 0.1f, {1, 1, 1, 1}}, {0.5f, 1.0f, {0, 1, 0, 1}}, {25, 0.1f, {2, 3, 2, 3}}};
    for (const Row& row : rows)
    {
        EmissionModule module;
        module.rate.SetScalar(row.rate);
        // Keeps the part of a particle left over: 25 a second over 0.1 s is 2.5, so one step emits
        // 2 and the next, with 0.5 carried, emits 3. It has to be the same object through the
        // row's steps.
        EmissionAccumulator accumulator;
        XorshiftRandom random;
        float t = 0;
        for (uint32_t expected : row.counts)
        {
            uint32_t rateCount = 0;
            uint32_t n = module.ComputeEmitCount(accumulator, rateCount, random, Vector3f::zero, t,
                                                 t + row.step, row.step, 100.0f);
            EXPECT_EQ(n, expected) << "rate " << row.rate << " at " << t;
            EXPECT_EQ(rateCount, n);
            t += row.step;
        }
    }
}

TEST(EmissionModuleTest, BurstsFireInTheirStepAndAreBounded)
{
    EmissionModule module;
    module.rate.SetScalar(0.0f);
    module.burstCount = 2;
    module.time[0] = 0.0f;
    // Equal bounds fix the count at 5; the second burst draws from 10 up to but not including 20.
    module.cnt[0] = module.cntmax[0] = 5;
    module.time[1] = 2.0f;
    module.cnt[1] = 10;
    module.cntmax[1] = 20;
    EmissionAccumulator accumulator;
    XorshiftRandom random;
    uint32_t rate;
    EXPECT_EQ(module.ComputeEmitCount(accumulator, rate, random, Vector3f::zero, 0.0f, 0.5f, 0.5f, 4.0f), 5u);
    uint32_t second =
        module.ComputeEmitCount(accumulator, rate, random, Vector3f::zero, 1.9f, 2.1f, 0.2f, 4.0f);
    EXPECT_GE(second, 10u);
    EXPECT_LT(second, 20u);
    // The wrapping step fires the burst at 0 again.
    EXPECT_EQ(module.ComputeEmitCount(accumulator, rate, random, Vector3f::zero, 3.9f, 0.1f, 0.2f, 4.0f), 5u);

    // Damaged data: more bursts than slots, reversed counts, huge and NaN rates.
    module.burstCount = 200;
    module.cnt[2] = 20;
    module.cntmax[2] = 10;
    module.time[2] = -3;
    module.rate.SetScalar(3e38f);
    // BurstSlots() then caps 200 at the four slots, a maximum below its minimum is raised to it,
    // 10 to 20, and a negative time becomes 0.
    module.CheckConsistency();
    EXPECT_EQ(module.BurstSlots(), 4);
    EXPECT_EQ(module.cntmax[2], 20);
    EXPECT_EQ(module.time[2], 0.0f);
    // C++ doesn't define the conversion of a float beyond the integer's range, so the count must
    // be limited while it's still a float.
    uint32_t huge =
        module.ComputeEmitCount(accumulator, rate, random, Vector3f::zero, 0.0f, 1.0f, 1.0f, 4.0f);
    EXPECT_GT(huge, 1000000u) << "clamped before the integer conversion, not wrapped";
    module.rate.SetScalar(NAN);
    module.CheckConsistency();
    EXPECT_EQ(module.rate.scalar, 0.0f);
}

TEST(ShapeModuleTest, DefaultsAndClampsOfTheSettings)
{
    ShapeModule shape;
    EXPECT_TRUE(shape.enabled);
    EXPECT_EQ(shape.type, ShapeModule::kConeBase);
    EXPECT_EQ(shape.radius, 1.0f);
    EXPECT_EQ(shape.angle, 25.0f);
    EXPECT_TRUE(shape.m_UseMeshColors);
    // Out-of-range values move to the nearest limit: angle 120 to 90, type 20 to 14, placement
    // mode 7 to 2. The radius stops at 0.01 rather than 0.
    shape.radius = 0;
    shape.angle = 120;
    shape.arc = -5;
    shape.type = 20;
    shape.placementMode = 7;
    shape.boxX = -1;
    shape.CheckConsistency();
    EXPECT_EQ(shape.radius, 0.01f);
    EXPECT_EQ(shape.angle, 90.0f);
    EXPECT_EQ(shape.arc, 0.0f);
    EXPECT_EQ(shape.type, 14);
    EXPECT_EQ(shape.placementMode, 2);
    EXPECT_EQ(shape.boxX, 0.0f);
}

TEST(ShapeModuleTest, ShapesPlaceAndAimTheirParticles)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Row
    {
        int32_t type;
        float arc;
    } rows[] = {{ShapeModule::kBox, 360},      {ShapeModule::kCircle, 90},   {ShapeModule::kSphere, 360},
                {ShapeModule::kConeBase, 360}, {ShapeModule::kSegment, 360}, {ShapeModule::kHemisphere, 360}};
    for (const Row& row : rows)
    {
        ShapeModule shape;
        shape.type = row.type;
        shape.arc = row.arc;
        ParticleStorage particles;
        Fill(particles, 200);
        // Emit() turns the velocity a particle already has, so unit speed along Z goes in first;
        // its length must come out unchanged.
        for (uint64_t i = 0; i < 200; ++i)
            particles.velocity[i] = Vector3f(0, 0, 1);
        shape.Emit(particles, 0, identity, Vector3f::one, true);
        ParticleBounds bounds;
        shape.CalculateBounds(bounds, Vector3f::one, 0.0f, 0.0f);
        for (uint64_t i = 0; i < 200; ++i)
        {
            const Vector3f& p = particles.position[i];
            const Vector3f& v = particles.velocity[i];
            EXPECT_NEAR(Magnitude(v), 1.0f, 1e-4f) << "the speed is kept";
            for (int a = 0; a < 3; ++a)
            {
                EXPECT_GE(p[a], bounds.minimum[a] - 1e-5f) << row.type;
                EXPECT_LE(p[a], bounds.maximum[a] + 1e-5f) << row.type;
            }
            if (row.type == ShapeModule::kBox)
            {
                EXPECT_EQ(v, Vector3f(0, 0, 1));
            }
            if (row.type == ShapeModule::kCircle)
            {
                // With an arc of 90 the polar angle stays in the first quadrant, 0 to pi / 2.
                float angle = std::atan2(p.y, p.x);
                EXPECT_GT(angle, -1e-5f);
                EXPECT_LE(angle, 3.1415927f * 0.5f + 1e-4f);
            }
            if (row.type == ShapeModule::kHemisphere)
            {
                EXPECT_GE(p.z, 0.0f);
            }
            if (row.type == ShapeModule::kConeBase)
            {
                // At unit speed v.z is the cosine of the angle to the axis, so 25 degrees at most
                // means at least cos 25 = 0.906.
                EXPECT_GE(v.z, std::cos(25.0f * 0.017453292f) - 1e-5f) << "inside the cone";
            }
        }
    }
}

TEST(ShapeModuleTest, MeshShapesWithoutAMeshLeaveParticlesAlone)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    ShapeModule shape;
    shape.type = ShapeModule::kMesh;
    // Acquiring and emitting with no mesh set must do nothing: position and velocity stay as they
    // were filled in.
    shape.AcquireMeshData(Matrix4x4f::identity);
    ParticleStorage particles;
    Fill(particles, 3);
    particles.velocity[1] = Vector3f(0, 0, 1);
    shape.Emit(particles, 0, identity, Vector3f::one, true);
    EXPECT_EQ(particles.position[1], Vector3f::zero);
    EXPECT_EQ(particles.velocity[1], Vector3f(0, 0, 1));
}

TEST(ShapeModuleTest, ASkinnedRenderersShapeEmitsFromItsPosedVertices)
{
    BentStrip strip;
    ShapeModule shape;
    shape.type = ShapeModule::kSkinnedMeshRenderer;
    shape.placementMode = ShapeModule::kVertex;
    shape.m_SkinnedMeshRenderer = strip.renderer;
    // The order matters: RefreshMeshInfo() picks up the renderer's mesh, AcquireMeshData() readies
    // its vertices for Emit(), and ReleaseMeshData() comes after the last Emit().
    shape.RefreshMeshInfo();
    ASSERT_EQ(shape.GetCachedMesh(), strip.mesh);
    shape.AcquireMeshData(Matrix4x4f::identity);
    ParticleStorage particles;
    Fill(particles, 64);
    shape.Emit(particles, 0, Matrix4x4f::identity, Vector3f::one, true);
    shape.ReleaseMeshData();
    int right = 0;
    for (uint64_t i = 0; i < particles.GetCount(); ++i)
    {
        bool onAVertex = false;
        // Vertex placement puts a particle exactly on a vertex, so each position must match one of
        // the strip's posed vertices.
        for (int v = 0; v < kSkinnedStripVertexCount; ++v)
            onAVertex = onAVertex || Magnitude(particles.position[i] - BentSkinnedStripVertex(v)) < 1e-5f;
        EXPECT_TRUE(onAVertex) << "particle " << i << " at " << particles.position[i].x << ", "
                               << particles.position[i].y;
        right += particles.position[i].y > 0.45f ? 1 : 0; // on the bent half
    }
    EXPECT_GT(right, 0);
}

TEST(VelocityModulesTest, ClampDampensTheExcessSpeed)
{
    struct Row
    {
        float dampen, dt;
        Vector3f velocity, animated;
        float expectedX;
    } rows[] = {
        {1.0f, 0.1f, {10, 0, 0}, {0, 0, 0}, 5.0f},
        {0.5f, 1.0f / 30.0f, {10, 0, 0}, {0, 0, 0}, 7.5f},
        {1.0f, 0.1f, {10, 0, 0}, {3, 0, 0}, 2.0f},
        {0.0f, 0.1f, {10, 0, 0}, {0, 0, 0}, 10.0f},
    };
    // The limit is 5. With dampen 0.5 over 1/30 s half of the excess goes: 10 - 0.5 * 5 = 7.5. The
    // third row limits the sum with the animated velocity: 10 + 3 is cut to 5, and taking the
    // animated 3 back out leaves 2.
    for (const Row& row : rows)
    {
        Frame frame;
        ClampVelocityModule clamp;
        clamp.magnitude.SetScalar(5.0f);
        clamp.dampen = row.dampen;
        ParticleStorage particles;
        Fill(particles, 1);
        particles.velocity[0] = row.velocity;
        particles.animatedVelocity[0] = row.animated;
        clamp.Update(frame.settings, frame.state, particles, 0, 1, row.dt);
        EXPECT_NEAR(particles.velocity[0].x, row.expectedX, 1e-4f) << "dampen " << row.dampen;
        EXPECT_EQ(particles.animatedVelocity[0], row.animated);
    }
}

TEST(VelocityModulesTest, ForcesAddTheirAccelerationInTheSystemSpace)
{
    Frame frame;
    ForceModule force;
    force.x.SetScalar(2.0f);
    force.y.SetScalar(0.0f);
    force.z.SetScalar(0.0f);
    ParticleStorage particles;
    Fill(particles, 2);
    force.Update(frame.settings, frame.state, particles, 0, 2, 0.5f);
    EXPECT_EQ(particles.velocity[1], Vector3f(1, 0, 0));

    force.inWorldSpace = true;
    frame.state.worldToLocal.SetTR(Vector3f::zero,
                                   AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.1415927f * 0.5f));
    // A quarter turn about Y sends world X to local -Z, so the 1 gained in x earlier stays and z
    // gets -2 * 0.5 = -1.
    force.Update(frame.settings, frame.state, particles, 0, 1, 0.5f);
    EXPECT_NEAR(particles.velocity[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(particles.velocity[0].z, -1.0f, 1e-5f) << "turned by the world-to-local rotation";

    // Closed form over a particle's life: 2 for half of a 4 s life.
    ParticleStorage procedural;
    Fill(procedural, 1);
    procedural.agePercent[0] = 50;
    procedural.invStartLifetime[0] = 0.25f;
    force.inWorldSpace = false;
    // Half of 4 s is t = 2, which gives v = 2 * 2 = 4 and x = 2 * 2^2 / 2 = 4. The bounds for 2 s
    // below reach the same 4.
    force.IntegrateProcedural(frame.settings, frame.state, procedural);
    EXPECT_NEAR(procedural.velocity[0].x, 4.0f, 1e-4f);
    EXPECT_NEAR(procedural.position[0].x, 4.0f, 1e-4f) << "x = a t^2 / 2";
    ParticleBounds bounds;
    force.CalculateBounds(bounds, frame.state.worldToLocal, 2.0f);
    EXPECT_NEAR(bounds.maximum.x, 4.0f, 1e-4f);
}

TEST(VelocityModulesTest, SphericalWindPullsTowardsItsCentreAndFades)
{
    // A spherical zone in the scene's list, and one without a transform,
    // which is nowhere and gives no record.
    GameObject* holder = CreateGameObject("wind", "Transform", nullptr);
    holder->FindTransform()->SetPosition(Vector3f(5, 0, 0));
    WindZone zone;
    zone.transform = holder->FindTransform();
    zone.mode = 1;
    zone.radius = 10;
    zone.windMain = 4;
    WindZone nowhere;
    GetWindZones().push_back(&zone);
    GetWindZones().push_back(&nowhere);
    Frame frame;
    frame.settings.moveWithTransform = false;
    frame.state.bounds.minimum = Vector3f(-1, -1, -1);
    frame.state.bounds.maximum = Vector3f(1, 1, 1);
    ExternalForcesModule wind;
    wind.AllocateWindZoneRecords(frame.settings, frame.state);
    ASSERT_EQ(frame.state.windZones.size(), 1u);
    ParticleStorage particles;
    Fill(particles, 2);
    particles.position[1] = Vector3f(-5, 0, 0);
    wind.Update(frame.settings, frame.state, particles, 0, 2, 0.5f);
    // The particle is 5 from the centre of a zone of radius 10: the fade is 1 - (5 / 10)^2 = 0.75,
    // and the pull is towards +x. At distance 10 it reaches 0.
    EXPECT_NEAR(particles.velocity[0].x, 4 * 0.75f * 0.5f, 1e-5f);
    EXPECT_NEAR(particles.velocity[1].x, 0.0f, 1e-6f) << "exactly at the radius";

    frame.state.bounds.minimum = Vector3f(100, 100, 100);
    frame.state.bounds.maximum = Vector3f(101, 101, 101);
    wind.Update(frame.settings, frame.state, particles, 0, 2, 0.5f);
    EXPECT_NEAR(particles.velocity[0].x, 1.5f, 1e-5f) << "a zone away from the bounds does nothing";
    ExternalForcesModule::FreeWindZoneRecords(frame.state);
    EXPECT_TRUE(frame.state.windZones.empty());
    // The list holds pointers to zones on this stack frame, so it's emptied before they go out of
    // scope, and before the transform that one of them uses is destroyed.
    GetWindZones().clear();
    DestroyObjectWithChecks(holder, true);
}

TEST(VelocityModulesTest, InheritVelocityFollowsItsModeAndSpace)
{
    Frame frame;
    InheritVelocityModule inherit;
    inherit.m_Mode = InheritVelocityModule::kCurrent;
    inherit.m_Curve.SetScalar(0.5f);
    frame.state.emitterVelocity = Vector3f(2, 0, 0);
    ParticleStorage particles;
    Fill(particles, 1);
    // Half of the emitter's velocity of 2 is passed on, as animated velocity, and only when
    // particles don't move with the emitter.
    inherit.Update(frame.settings, frame.state, particles, 0, 1);
    EXPECT_EQ(particles.animatedVelocity[0], Vector3f::zero) << "no effect in local space";
    frame.settings.moveWithTransform = false;
    inherit.Update(frame.settings, frame.state, particles, 0, 1);
    EXPECT_EQ(particles.animatedVelocity[0], Vector3f(1, 0, 0));
}

TEST(RotationModulesTest, RatesAreSignedAndFollowOneAxisRule)
{
    ParticleStorage particles;
    Fill(particles, 8);
    particles.EnableAngularVelocity();
    ParticleUpdateState state;
    RotationModule rotation;
    rotation.curve.SetScalar(2.0f);
    rotation.Update(state, particles, 0, 8, 0.0f);
    for (uint64_t i = 0; i < 8; ++i)
        EXPECT_EQ(particles.angularVelocity[i], 2.0f);
    // Rates are added, not stored: the flipped -2 cancels the 2 from the first update and leaves
    // 0.
    rotation.Update(state, particles, 0, 8, 1.0f);
    for (uint64_t i = 0; i < 8; ++i)
        EXPECT_EQ(particles.angularVelocity[i], 0.0f) << "flip probability 1 turns the other way";

    // With 3-D rotation both paths turn X, Y and Z from the one curve.
    particles.Enable3DRotation();
    for (uint64_t i = 0; i < 8; ++i)
        particles.agePercent[i] = 50;
    // Rate 2 over half of a one-second life turns the particle by 1 on each axis.
    rotation.IntegrateProcedural(particles, 0.0f);
    EXPECT_NEAR(particles.rotationX[0], 1.0f, 1e-5f);
    EXPECT_NEAR(particles.rotationY[0], 1.0f, 1e-5f);
    EXPECT_NEAR(particles.rotation[0], 1.0f, 1e-5f);
    rotation.Update(state, particles, 0, 8, 0.0f);
    EXPECT_EQ(particles.angularVelocityX[0], 2.0f);
    EXPECT_EQ(particles.angularVelocityY[0], 2.0f);

    RotationBySpeedModule bySpeed;
    // A range of no width is opened by 0.001. Here the upper end moves up; in the colour module's
    // test below the lower end moves down.
    bySpeed.range = Vector2f(1, 1);
    bySpeed.CheckConsistency();
    EXPECT_FLOAT_EQ(bySpeed.range.y, 1.001f);
}

TEST(RenderModuleClampsTest, TextureSheetAndSpeedRangesAreRepaired)
{
    UVModule uv;
    uv.tilesX = 0;
    uv.tilesY = 3;
    uv.rowIndex = 7;
    uv.cycles = 2.7f;
    uv.animationType = 5;
    uv.frameOverTime.scalar = 4.0f;
    // The row limit depends on tilesY: 3 rows allow 0 to 2, so 7 becomes 2. Cycles are cut to a
    // whole number, 2.7 to 2, and the animation type 5 falls to 1.
    uv.CheckConsistency();
    EXPECT_EQ(uv.tilesX, 1);
    EXPECT_EQ(uv.rowIndex, 2);
    EXPECT_EQ(uv.cycles, 2.0f);
    EXPECT_EQ(uv.animationType, 1);
    EXPECT_EQ(uv.frameOverTime.scalar, 1.0f);
    ColorBySpeedModule color;
    color.range = Vector2f(3, 3);
    color.CheckConsistency();
    EXPECT_FLOAT_EQ(color.range.x, 2.999f);
    CollisionModule collision;
    collision.m_Bounce.scalar = 5;
    collision.m_Dampen.scalar = -1;
    collision.radiusScale = 0;
    // Bounce may go up to 2, dampen stops at 0, and the radius scale stays above 0, at 0.01.
    collision.CheckConsistency();
    EXPECT_EQ(collision.m_Bounce.scalar, 2.0f);
    EXPECT_EQ(collision.m_Dampen.scalar, 0.0f);
    EXPECT_EQ(collision.radiusScale, 0.01f);
}
} // namespace ParticleModuleTests
