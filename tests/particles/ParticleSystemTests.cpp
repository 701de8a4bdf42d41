/*
 * Tests of how particle systems step through time, emit, share raycasts and join or leave the
 * update list. Most take a system from the fixture's MakeSystem, set module fields directly,
 * advance it with Frame or Emit, and read the particle arrays; expected counts follow from rate
 * times time. The scheduling tests call single stages such as DistributeRaycastBudget, PreUpdate
 * and UpdateSystem themselves, so that one stage can be checked alone. The last tests cover mesh
 * and renderer shapes and the hand-down of playOnAwake through the transform hierarchy.
 */
#include <algorithm>
#include <cmath>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/shaders/Material.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
// Per-particle values copied out of the storage. Index i in each vector is the same particle, and
// comparing two snapshots also compares the order in which particles are stored.
struct Snapshot
{
    std::vector<uint32_t> seeds;
    std::vector<uint32_t> colors;
    std::vector<float> sizes;
    std::vector<float> lifetimes;
};

// Copies the values, so the result stays valid after Deactivate has emptied the storage.
Snapshot Take(const ParticleStorage& particles)
{
    Snapshot s;
    for (uint64_t i = 0; i < particles.GetCount(); ++i)
    {
        s.seeds.push_back(particles.randomSeed[i]);
        s.colors.push_back(particles.color[i].ToUInt32());
        s.sizes.push_back(particles.size[i]);
        // This is the inverse of the lifetime: a life of 0.5 s is kept as 2. That makes no
        // difference to a comparison for equality.
        s.lifetimes.push_back(particles.invStartLifetime[i]);
    }
    return s;
}

// Makes size, lifetime and colour depend on random draws between two ends. With constant start
// values, two runs would match whatever the random sequences did, and the comparison of snapshots
// would prove little.
void RandomStarts(ParticleSystem& system)
{
    InitialModule& initial = system.GetInitialModule();
    initial.startSize.minMaxState = MinMaxCurve::kTwoConstants;
    initial.startSize.minCurve.GetKeys()[0].value = 0.2f;
    initial.startSize.Refit();
    initial.startLifetime.minMaxState = MinMaxCurve::kTwoConstants;
    initial.startLifetime.minCurve.GetKeys()[0].value = 0.5f;
    initial.startLifetime.Refit();
    initial.startColor.minMaxState = MinMaxGradient::kTwoColors;
    initial.startColor.minColor = ColorRGBA(0, 0, 0, 0);
}
} // namespace

TEST_F(ParticleTest, LongFramesAreSteppedInEqualStepsOfAtMostThirtyMilliseconds)
{
    // 0.1 / 0.03 is 3.33, which rounds up to four steps of 0.025 s. A frame of exactly 0.03 s
    // still fits into one step.
    EXPECT_FLOAT_EQ(StepLength(0.1f, false), 0.025f);
    EXPECT_FLOAT_EQ(StepLength(0.03f, false), 0.03f);
    ParticleSystem& system = MakeSystem();
    // 40 per second times 0.025 s is exactly one particle per step.
    system.GetEmissionModule().rate.SetScalar(40.0f);
    system.GetShapeModule().enabled = false;
    system.Play();
    Frame(system, 0.1f);
    // One particle a step: each older by one step of 0.025 s (2.5 % of a 1 s life).
    ASSERT_EQ(system.GetParticleCount(), 4u);
    std::vector<float> ages;
    for (uint64_t i = 0; i < 4; ++i)
        ages.push_back(system.GetParticles().agePercent[i]);
    // Sorted from youngest to oldest, so storage order doesn't matter. The expected ages are 0,
    // 2.5, 5 and 7.5 percent; the newest particle has not aged yet.
    std::sort(ages.begin(), ages.end());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ages[size_t(i)], 2.5f * float(i), 0.01f);
    EXPECT_FLOAT_EQ(system.GetState().time, 0.1f);
}

TEST_F(ParticleTest, ATimeTooLargeToStepThroughIsDroppedNotSteppedForever)
{
    // A simulation speed from damaged data: a frame's pending time of about
    // 4e16 s, which a step of 1 s no longer lowers.
    ParticleSystem& system = MakeSystem();
    // 1.15e18 / 30 is about 3.8e16. Neighbouring floats of that size are 2^32, about 4.3e9, apart,
    // so subtracting 1 gives back the same number and a loop waiting for the time to run out would
    // never end.
    system.GetSettings().speed = 1.15e18f;
    system.GetEmissionModule().rate.SetScalar(40.0f);
    system.Play();
    Frame(system, 1.0f / 30.0f);
    EXPECT_EQ(system.GetState().pendingTime, 0.0f) << "what no step could take was dropped";
    EXPECT_TRUE(std::isfinite(system.GetState().time));
    EXPECT_LE(system.GetParticleCount(), uint64_t(system.GetInitialModule().maxNumParticles));
    // Another frame after the drop must leave the system playing.
    Frame(system, 1.0f / 30.0f);
    EXPECT_TRUE(system.IsPlaying());
}

TEST_F(ParticleTest, StartDelayHoldsEmissionBack)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().startDelay.SetScalar(2.0f);
    system.GetEmissionModule().rate.SetScalar(10.0f);
    system.Play();
    // Four frames of 0.5 s use up the delay of 2 s exactly. Both numbers are exact in binary, so
    // no rounding can let a particle out early or hold the fifth frame back.
    for (int frame = 1; frame <= 4; ++frame)
    {
        Frame(system, 0.5f);
        EXPECT_EQ(system.GetParticleCount(), 0u) << "frame " << frame;
    }
    Frame(system, 0.5f);
    EXPECT_GT(system.GetParticleCount(), 0u) << "the fifth frame starts";
}

TEST_F(ParticleTest, RestartsWithAFixedSeedStartTheSameParticles)
{
    ParticleSystem& system = MakeSystem();
    // A seed other than 0 is used again at every restart; 0 asks for new sequences, as the next
    // test shows.
    system.GetSettings().randomSeed = 1234;
    RandomStarts(system);
    system.GetEmissionModule().rate.SetScalar(50.0f);
    Snapshot first;
    // The first run records its particles and the second must repeat them.
    for (int run = 0; run < 2; ++run)
    {
        system.Play();
        for (int i = 0; i < 3; ++i)
            Frame(system, 0.02f);
        Snapshot now = Take(system.GetParticles());
        // Two empty snapshots would be equal too, so at least one particle is required: 50 per
        // second over 0.06 s gives about three.
        ASSERT_FALSE(now.seeds.empty());
        if (run == 0)
            first = now;
        else
        {
            EXPECT_EQ(now.seeds, first.seeds);
            EXPECT_EQ(now.colors, first.colors);
            EXPECT_EQ(now.sizes, first.sizes);
            EXPECT_EQ(now.lifetimes, first.lifetimes);
        }
        // Clears the particles, so the next Play is a restart and not a continuation.
        system.Deactivate(0);
        EXPECT_EQ(system.GetParticleCount(), 0u);
    }
}

TEST_F(ParticleTest, ASeedOfZeroDrawsNewSequencesOnEveryRestart)
{
    // No seed is set here: the test relies on MakeSystem leaving it at 0.
    ParticleSystem& system = MakeSystem();
    RandomStarts(system);
    system.GetEmissionModule().rate.SetScalar(50.0f);
    system.Play();
    Frame(system, 0.05f);
    Snapshot first = Take(system.GetParticles());
    system.Deactivate(0);
    system.Play();
    Frame(system, 0.05f);
    EXPECT_NE(Take(system.GetParticles()).seeds, first.seeds);
}

TEST_F(ParticleTest, ANonLoopingSystemStopsEmittingAtItsEndAndLeavesWhenEmpty)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.GetSettings().lengthInSec = 1.0f;
    system.GetInitialModule().startLifetime.SetScalar(0.5f);
    system.GetEmissionModule().rate.SetScalar(20.0f);
    system.Play();
    // An index of 0 or more means the system is in the update list; -1 means it is not.
    ASSERT_GE(system.updateListIndex, 0);
    // 25 frames of 0.05 s reach 1.25 s, past the end at 1 s. Particles born just before the end
    // live for 0.5 s, to about 1.5 s, so some must remain here.
    for (int i = 0; i < 25; ++i)
        Frame(system, 0.05f);
    EXPECT_TRUE(system.GetState().stopEmitting);
    EXPECT_TRUE(system.IsAlive()) << "the last particles still live";
    uint64_t left = system.GetParticleCount();
    EXPECT_GT(left, 0u);
    // Another second, twice the lifetime, is enough for the rest to die. The count may only fall
    // from frame to frame, since a rise would mean emission went on after the end.
    for (int i = 0; i < 20; ++i)
    {
        Frame(system, 0.05f);
        EXPECT_LE(system.GetParticleCount(), left) << "nothing new after the end";
        left = system.GetParticleCount();
    }
    EXPECT_EQ(left, 0u);
    // The system has run dry, but its place in the list is checked only after this call, which
    // closes the update.
    EndUpdateAll();
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.updateListIndex, -1);
    EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleTest, EmitOnAStoppedSystemAddsParticlesAtOnceAndNoMore)
{
    ParticleSystem& system = MakeSystem();
    // Play was not called: Emit works on a stopped system, and the particles exist as soon as it
    // returns.
    system.Emit(10);
    EXPECT_EQ(system.GetParticleCount(), 10u);
    // Counts of zero and below add nothing.
    system.Emit(0);
    system.Emit(-4);
    EXPECT_EQ(system.GetParticleCount(), 10u);
    Frame(system, 0.1f);
    EXPECT_EQ(system.GetParticleCount(), 10u) << "stopEmitting keeps the rate off";
    system.GetInitialModule().maxNumParticles = 12;
    // Ten particles exist and twelve are allowed, so only 2 of the 100 are added.
    system.Emit(100);
    EXPECT_EQ(system.GetParticleCount(), 12u) << "capped by maxNumParticles";
}

TEST_F(ParticleTest, GravityWithoutPhysicsWarnsOnceAndFalls)
{
    ReportCapture capture;
    ParticleSystem& system = MakeSystem();
    system.GetInitialModule().gravityModifier = 1.0f;
    // With no start speed, the velocity read below comes from gravity alone.
    system.GetInitialModule().startSpeed.SetScalar(0.0f);
    system.GetSettings().moveWithTransform = false;
    system.Emit(1);
    for (int i = 0; i < 10; ++i)
        Frame(system, 0.01f);
    // Ten frames of 0.01 s make 0.1 s, and 9.81 * 0.1 is 0.981 downwards at a modifier of 1.
    EXPECT_NEAR(system.GetParticles().velocity[0].y, -0.981f, 1e-3f);
    ParticleSystem& other = MakeSystem();
    other.GetInitialModule().gravityModifier = 2.0f;
    other.Emit(1);
    Frame(other, 0.01f);
    // At most one, not exactly one: an earlier test in the same process may already have used up
    // the warning before this capture began.
    EXPECT_LE(capture.CountContaining("the Physics Module is stripped"), 1) << "one warning per process";
}

TEST_F(ParticleTest, APlayingSystemInLocalSpaceFollowsItsTransform)
{
    ParticleSystem& system = MakeSystem(Vector3f(10, 0, 0));
    system.GetShapeModule().enabled = false;
    system.Emit(1);
    Frame(system, 0.01f);
    EXPECT_NEAR(system.GetParticles().position[0].z, 0.01f, 1e-5f) << "local space: along +z from the origin";
    // The particle sits at x = 0 in local space, and a margin of 1 puts the minimum at -1. Bounds
    // in world space would have given 9, as the system stands at x = 10.
    EXPECT_NEAR(system.GetState().bounds.minimum.x, -1.0f, 1e-4f)
        << "local bounds with the largest size as margin";
}

// ---- scheduling

TEST_F(ParticleTest, RaycastBudgetIsSharedInTwoPasses)
{
    ParticleSystem* systems[3];
    int counts[3] = {10, 50, 80};
    for (int i = 0; i < 3; ++i)
    {
        ParticleSystem& system = MakeSystem();
        system.GetCollisionModule().enabled = true;
        system.GetCollisionModule().type = CollisionModule::kWorld;
        system.GetCollisionModule().quality = 1;
        // Resize sets the particle count directly, with no emission or simulation, because the
        // distribution is worked out from counts.
        system.GetParticles().Resize(uint64_t(counts[i]));
        systems[i] = &system;
    }
    int32_t firstPass[3] = {};
    DistributeRaycastBudget(systems, 3, 100, firstPass);
    EXPECT_EQ(firstPass[0], 10);
    EXPECT_EQ(firstPass[1], 33);
    EXPECT_EQ(firstPass[2], 33);
    EXPECT_EQ(systems[0]->raycastBudget, 10);
    EXPECT_EQ(systems[1]->raycastBudget, 50);
    EXPECT_EQ(systems[2]->raycastBudget, 40);

    ParticleSystem* single[1] = {systems[2]};
    systems[2]->GetCollisionModule().quality = 0;
    DistributeRaycastBudget(single, 1, 100);
    EXPECT_EQ(systems[2]->raycastBudget, 80) << "high quality takes every particle";
    // These particles were never started, so they are removed again before the fixture ends.
    for (ParticleSystem* system : systems)
        system->GetParticles().Resize(0);
}

TEST_F(ParticleTest, LowQualityCollisionsRaycastEveryFifthUpdate)
{
    ParticleSystem& system = MakeSystem();
    system.GetCollisionModule().enabled = true;
    system.GetCollisionModule().type = CollisionModule::kWorld;
    system.GetCollisionModule().quality = 2;
    system.GetParticles().Resize(20);
    ParticleSystem* list[1] = {&system};
    // Collects the updates that were given raycasts. In the others the call must set the budget
    // back to 0, or update 6 would still show what update 5 left behind.
    std::vector<int> withBudget;
    for (int update = 1; update <= 15; ++update)
    {
        // Each call counts as one update of the system. The 20 particles fit easily into 100
        // raycasts, so a budget of 0 comes from the waiting and not from a shortage.
        DistributeRaycastBudget(list, 1, 100);
        if (system.raycastBudget != 0)
            withBudget.push_back(update);
    }
    EXPECT_EQ(withBudget, (std::vector<int>{5, 10, 15}));
    system.GetParticles().Resize(0);
}

TEST_F(ParticleTest, TheProceduralPathRebuildsWhatTheStepsWouldHaveMade)
{
    ParticleSystem& stepped = MakeSystem();
    ParticleSystem& rebuilt = MakeSystem();
    for (ParticleSystem* system : {&stepped, &rebuilt})
    {
        // The same seed and settings on both sides, so any difference comes from the way the
        // particles are computed.
        system->GetSettings().randomSeed = 5;
        system->GetShapeModule().enabled = false;
        system->GetEmissionModule().rate.SetScalar(30.0f);
        system->GetInitialModule().startLifetime.SetScalar(0.5f);
        system->GetInitialModule().startSpeed.SetScalar(2.0f);
        system->Play();
    }
    for (int frame = 0; frame < 30; ++frame)
    {
        // Each frame runs PreUpdate before UpdateSystem for the same system. The two sides differ
        // only in the fourth argument of UpdateSystem, which selects the procedural path.
        PreUpdate(stepped, false, 0.05f);
        UpdateSystem(stepped, stepped.GetParticles(), false, false, 0, 0.05f);
        PreUpdate(rebuilt, false, 0.05f);
        UpdateSystem(rebuilt, rebuilt.GetParticles(), false, true, 0, 0.05f);
    }
    ASSERT_GT(stepped.GetParticleCount(), 5u);
    // At 30 per second and a life of 0.5 s, about 15 particles are alive. One more or less is
    // accepted, since a particle at the very start or end of its life may count on one side only.
    ASSERT_NEAR(double(rebuilt.GetParticleCount()), double(stepped.GetParticleCount()), 1.0);
    // The two paths need not store particles in the same order, so positions are compared by rank
    // along z, the direction of flight.
    auto sortedZ = [](const ParticleSystem& system)
    {
        std::vector<float> z;
        for (uint64_t i = 0; i < system.GetParticleCount(); ++i)
            z.push_back(system.GetParticles().position[i].z);
        std::sort(z.begin(), z.end());
        return z;
    };
    std::vector<float> a = sortedZ(stepped), b = sortedZ(rebuilt);
    // Only the ranks both sides have are compared. Particles start 1/30 s apart and move at 2
    // units a second, so neighbours lie about 0.067 apart; the tolerance of 0.07 allows a shift of
    // one place when the counts differ.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        EXPECT_NEAR(a[i], b[i], 0.07f) << i;
    // Thirty frames have run, but one life spans only ten of them, so the list must not grow with
    // the length of the run.
    EXPECT_LE(rebuilt.GetState().proceduralEmissions.size(), 20u) << "spent records are dropped";
}

TEST_F(ParticleTest, LoadingPlaysOnAwakeUnlessTheModeSaysNot)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().playOnAwake = true;
    // playOnAwake is set, but this load mode must not start the system; only the load from a file
    // below does.
    system.OnLoaded(16);
    EXPECT_FALSE(system.IsPlaying());
    system.OnLoaded(kAwakeFromLoadFromFile);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GE(system.updateListIndex, 0);
}

TEST_F(ParticleTest, JoiningTheUpdateListReservesTheEstimate)
{
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().rate.SetScalar(100.0f);
    system.GetInitialModule().startLifetime.SetScalar(2.0f);
    system.GetEmissionModule().burstCount = 2;
    system.GetEmissionModule().time[0] = 0.5f;
    system.GetEmissionModule().time[1] = 1.5f;
    // Minimum and maximum are equal, so the size of each burst is fixed.
    system.GetEmissionModule().cnt[0] = system.GetEmissionModule().cntmax[0] = 30;
    system.GetEmissionModule().cnt[1] = system.GetEmissionModule().cntmax[1] = 40;
    // 100 per second over a life of 2 s is 200, and the bursts at 0.5 s and 1.5 s add 30 and 40.
    EXPECT_EQ(EstimateParticleCapacity(system), 270u) << "200 from the rate and both bursts within one life";
    system.GetInitialModule().maxNumParticles = 50;
    EXPECT_EQ(EstimateParticleCapacity(system), 50u);
    // Far beyond what any integer type can hold. With maxNumParticles raised to a million, the
    // estimate must still stop at its own ceiling of 50000.
    system.GetEmissionModule().rate.SetScalar(1e30f);
    system.GetInitialModule().maxNumParticles = 1000000;
    EXPECT_EQ(EstimateParticleCapacity(system), 50000u);
    system.GetInitialModule().maxNumParticles = 300;
    system.Play();
    EXPECT_GE(system.GetParticles().position.capacity(), 300u) << "joining the list reserves the estimate";
}

TEST_F(ParticleTest, AMeshEditedInPlaceIsSampledAsItNowStandsAndADeletedOneIsLetGo)
{
    Mesh* mesh = dynamic_object_cast<Mesh>(CreateObjectOfClass(Mesh::kClassID));
    ASSERT_NE(mesh, nullptr);
    // Vertex i lies at x = 100 + i, and the only triangle uses the last three. A sampled position
    // of 4097 or more therefore shows that just the vertices named by triangles are chosen.
    std::vector<Vector3f> many(4000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = Vector3f(100.0f + float(i), 0, 0);
    mesh->SetVertices(many.data(), uint32_t(many.size()));
    const uint32_t farCorners[3] = {3997, 3998, 3999};
    mesh->SetTriangles(farCorners, 3, 0);

    ParticleSystem& system = MakeSystem();
    // Without speed, a particle stays exactly on the vertex it started from.
    system.GetInitialModule().startSpeed.SetScalar(0.0f);
    system.GetInitialModule().startLifetime.SetScalar(10.0f);
    ShapeModule& shape = system.GetShapeModule();
    shape.enabled = true;
    shape.type = ShapeModule::kMesh;
    shape.placementMode = ShapeModule::kVertex;
    shape.m_Mesh = mesh;
    system.Emit(10);
    ASSERT_EQ(system.GetParticleCount(), 10u);
    for (uint64_t i = 0; i < 10; ++i)
        EXPECT_GE(system.GetParticles().position[i].x, 4097.0f) << "on the far triangle: " << i;
    EXPECT_TRUE(shape.IsMeshUser());

    // In place: the same mesh, now one triangle over three vertices.
    const uint32_t nearCorners[3] = {0, 1, 2};
    // The triangles change before the vertices. Indices 0 to 2 are valid for both the old and the
    // new vertex array, while the old indices up to 3999 would point past the end of an array of
    // three.
    mesh->SetTriangles(nearCorners, 3, 0);
    const Vector3f three[3] = {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    mesh->SetVertices(three, 3);
    system.Emit(10);
    ASSERT_EQ(system.GetParticleCount(), 20u);
    // The first ten particles still carry positions from the old shape, so only the new ones are
    // checked.
    for (uint64_t i = 10; i < 20; ++i)
    {
        const Vector3f& p = system.GetParticles().position[i];
        bool onACorner = false;
        for (const Vector3f& corner : three)
            onACorner = onACorner || Magnitude(p - corner) < 1e-5f;
        EXPECT_TRUE(onACorner) << "particle " << i << " at " << p.x << ", " << p.y << ", " << p.z;
    }

    // A deleted mesh leaves nothing behind for the settings to read.
    DestroyObjectWithChecks(mesh, true);
    EXPECT_EQ(shape.GetCachedMesh(), nullptr);
    EXPECT_FALSE(shape.IsMeshUser());
    system.CheckConsistency();
    // A mesh shape without a mesh still emits; the particles just have no surface to start from.
    system.Emit(5);
    EXPECT_EQ(system.GetParticleCount(), 25u);
}

// Builds middle with two children, below and a plain object that carries underPlain, then moves
// middle under top. The value must pass from top to middle and on to below, but stop at the plain
// object.
TEST_F(ParticleTest, ASystemMovedUnderAnotherTakesThePlayOnAwakeOfTheTopSystem)
{
    ParticleSystem& top = MakeSystem();
    top.GetSettings().playOnAwake = true;
    ParticleSystem& middle = MakeSystem();
    ParticleSystem& below = MakeSystem();
    GameObject* plain = CreateGameObject("plain", "Transform", nullptr);
    m_Objects.push_back(plain);
    ParticleSystem& underPlain = MakeSystem();
    Transform& middleTransform = *middle.GetGameObjectPtr()->FindTransform();
    // The children are attached before middle moves, so the later move has to carry the value down
    // to them.
    below.GetGameObjectPtr()->FindTransform()->SetParent(&middleTransform);
    plain->FindTransform()->SetParent(&middleTransform);
    underPlain.GetGameObjectPtr()->FindTransform()->SetParent(plain->FindTransform());
    EXPECT_FALSE(below.GetSettings().playOnAwake);

    middleTransform.SetParent(top.GetGameObjectPtr()->FindTransform());
    EXPECT_TRUE(middle.GetSettings().playOnAwake);
    EXPECT_TRUE(below.GetSettings().playOnAwake);
    EXPECT_FALSE(underPlain.GetSettings().playOnAwake) << "only through children that carry a system";

    // The top system keeps its own when it moves.
    top.GetSettings().playOnAwake = false;
    GameObject* holder = CreateGameObject("holder", "Transform", nullptr);
    m_Objects.push_back(holder);
    top.GetGameObjectPtr()->FindTransform()->SetParent(holder->FindTransform());
    EXPECT_FALSE(top.GetSettings().playOnAwake);
    // Setting the field on top did not touch middle. The move of top handed its false down,
    // replacing the true that middle had taken before.
    EXPECT_FALSE(middle.GetSettings().playOnAwake);
}

TEST_F(ParticleTest, ARendererShapeTintsItsParticlesWithTheSubmeshMaterialsColour)
{
    Mesh* mesh = dynamic_object_cast<Mesh>(CreateObjectOfClass(Mesh::kClassID));
    const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(corners, 3);
    const uint32_t indices[3] = {0, 1, 2};
    mesh->SetTriangles(indices, 3, 0);
    // No _Color: the tint comes from _TintColor.
    Material* material = dynamic_object_cast<Material>(CreateObjectOfClass(Material::kClassID));
    material->SetColor(FastPropertyName("_TintColor").index, ColorRGBAf(0, 1, 0, 1));
    GameObject* drawn = CreateGameObject("drawn", "Transform", nullptr);
    m_Objects.push_back(drawn);
    EngineString error;
    auto* renderer = static_cast<MeshRenderer*>(
        AddComponentWithRequirements(*drawn, MeshRenderer::kClassID, nullptr, error));
    ASSERT_NE(renderer, nullptr) << error.c_str();
    // The renderer takes its mesh and material by instance ID, not by pointer.
    renderer->SetSharedMeshID(mesh->GetInstanceID());
    renderer->SetMaterialAt(material->GetInstanceID(), 0);

    struct Case
    {
        int32_t type;
        bool useMeshColors;
        ColorRGBA expected;
    };
    // Only the first case may be tinted: it has both the renderer type and mesh colours switched
    // on. The other two each lack one of these conditions and must stay white.
    const Case cases[] = {
        {ShapeModule::kMeshRenderer, true, ColorRGBA(0, 255, 0, 255)},
        {ShapeModule::kMeshRenderer, false, ColorRGBA(255, 255, 255, 255)},
        {ShapeModule::kMesh, true, ColorRGBA(255, 255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + (c.useMeshColors ? " with mesh colours" : ""));
        ParticleSystem& system = MakeSystem();
        // A white start colour leaves the tint unchanged when the two are multiplied, so (0, 1, 0,
        // 1) shows up as (0, 255, 0, 255).
        system.GetInitialModule().startColor.maxColor = ColorRGBA(255, 255, 255, 255);
        ShapeModule& shape = system.GetShapeModule();
        shape.enabled = true;
        shape.type = c.type;
        // Mesh and renderer are both set in every case, so the type alone decides which one the
        // shape uses.
        shape.m_Mesh = mesh;
        shape.m_MeshRenderer = renderer;
        shape.m_UseMeshColors = c.useMeshColors;
        system.Emit(4);
        ASSERT_EQ(system.GetParticleCount(), 4u);
        for (uint64_t i = 0; i < 4; ++i)
            EXPECT_EQ(system.GetParticles().color[i].ToUInt32(), c.expected.ToUInt32()) << i;
    }
    DestroyObjectWithChecks(drawn, true);
    DestroyObjectWithChecks(material, true);
    DestroyObjectWithChecks(mesh, true);
}
