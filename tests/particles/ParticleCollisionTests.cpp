/*
 * Tests particle collisions with planes, 3-D colliders and 2-D colliders, and the sub-emitters set
 * off by births, collisions and deaths, along with culling, prewarming and Simulate. Some tests
 * place particles by hand and call the collision module's Update directly to check a single step;
 * others run BeginUpdateAll and EndUpdateAll, where queued emissions and messages follow the jobs.
 * The fixtures build on one another: the base makes a system over a plane, and the two world
 * fixtures add a physics manager and a floor box. Three tests repeat a run with 0 and 4 workers
 * and demand equal results.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <box2d/b2_world.h>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/particles/ParticleCollision.h"
#include "runtime/particles/ShapeModule.h"
#include "runtime/particles/SubEmitters.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/scene/collision/IPhysics2DManager.h"
#include "tests/particles/ParticleMessageRecorder.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
// Base fixture for the collision tests. PlaneSystem gives a system with one live particle and its
// plane prepared, and Touch then puts that particle into contact, so a test can call the module's
// Update straight away.
class ParticleCollisionTest : public ParticleTest
{
protected:
    // A system colliding with one plane through the origin facing up.
    ParticleSystem& PlaneSystem(float bounce, float dampen, float loss)
    {
        ParticleSystem& system = MakeSystem();
        system.GetSettings().moveWithTransform = false;
        GameObject* plane = CreateGameObject("plane", "Transform", nullptr);
        m_Objects.push_back(plane);
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.type = CollisionModule::kPlanes;
        // Only the first plane slot is filled. The transform is left as created, so the plane is y
        // = 0 and its normal points along +y.
        collision.planes[0] = plane->FindTransform();
        collision.m_Bounce.SetConstant(bounce);
        collision.m_Dampen.SetConstant(dampen);
        collision.m_EnergyLossOnCollision.SetConstant(loss);
        system.Emit(1);
        // Tests that call the module's Update themselves need the planes prepared beforehand, and
        // this can only follow once the transform is in its slot.
        collision.PreparePlanes(system);
        return system;
    }

    // Puts particle 0 in contact with the plane: size 1 means a radius of 0.5, so at a height of
    // 0.45 it reaches 0.05 below the surface. The animated velocity is cleared so that the -10 is
    // the whole velocity. A particle that has bounced moves away, so this is called again before a
    // second collision.
    static void Touch(ParticleSystem& system)
    {
        ParticleStorage& p = system.GetParticles();
        p.position[0] = Vector3f(0, 0.45f, 0);
        p.velocity[0] = Vector3f(0, -10, 0);
        p.animatedVelocity[0] = Vector3f::zero;
        p.size[0] = 1.0f;
    }
};
} // namespace

TEST(CollisionModuleTest, ANewModuleHasItsDefaultsAndDataIsRepaired)
{
    CollisionModule fresh;
    EXPECT_FALSE(fresh.enabled);
    EXPECT_EQ(fresh.type, CollisionModule::kPlanes);
    EXPECT_EQ(fresh.m_Bounce.scalar, 1.0f);
    EXPECT_EQ(fresh.m_Dampen.scalar, 0.0f);
    EXPECT_EQ(fresh.m_EnergyLossOnCollision.scalar, 0.0f);
    EXPECT_EQ(fresh.radiusScale, 1.0f);
    // With all 32 bits set, no layer is filtered out.
    EXPECT_EQ(fresh.collidesWith.m_Bits, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.maxCollisionShapes, 256);
    EXPECT_EQ(fresh.quality, 0) << "high quality";
    EXPECT_EQ(fresh.voxelSize, 0.5f);
    EXPECT_FALSE(fresh.collisionMessages);

    // The rows show the ranges that CheckConsistency enforces: bounce 0 to 2, dampen 0 to 1,
    // energy loss 0 to 1, and a radius scale of at least 0.01. A scale of 0 is therefore raised to
    // 0.01, while 2 stays, as no row sets an upper limit for it.
    struct Row
    {
        const char* what;
        float bounce, dampen, loss, radiusScale;
        float expectedBounce, expectedDampen, expectedLoss, expectedRadiusScale;
    } rows[] = {
        {"in range", 0.5f, 0.25f, 0.75f, 2.0f, 0.5f, 0.25f, 0.75f, 2.0f},
        {"too much", 3.0f, 1.5f, 4.0f, 0.0f, 2.0f, 1.0f, 1.0f, 0.01f},
        {"too little", -1.0f, -1.0f, -0.5f, -3.0f, 0.0f, 0.0f, 0.0f, 0.01f},
    };
    for (const Row& row : rows)
    {
        CollisionModule module;
        module.m_Bounce.SetConstant(row.bounce);
        module.m_Dampen.SetConstant(row.dampen);
        module.m_EnergyLossOnCollision.SetConstant(row.loss);
        module.radiusScale = row.radiusScale;
        module.CheckConsistency();
        EXPECT_EQ(module.m_Bounce.scalar, row.expectedBounce) << row.what;
        EXPECT_EQ(module.m_Dampen.scalar, row.expectedDampen) << row.what;
        EXPECT_EQ(module.m_EnergyLossOnCollision.scalar, row.expectedLoss) << row.what;
        EXPECT_EQ(module.radiusScale, row.expectedRadiusScale) << row.what;
        // Clamping the scalar alone is not enough: what the curve evaluates to has to follow it,
        // or the simulation would go on using the old value.
        EXPECT_EQ(module.m_Bounce.Evaluate(0.5f, 0.5f), row.expectedBounce) << row.what << ": refitted";
    }
}

TEST_F(ParticleCollisionTest, ABounceOfOneSendsAParticleBackWithItsSpeed)
{
    struct Row
    {
        float bounce, dampen;
        Vector3f velocity;
    } rows[] = {{1, 0, {0, 10, 0}}, {0, 0, {0, 0, 0}}, {1, 0.5f, {0, 5, 0}}};
    // The particle arrives at 10 units a second. Bounce scales the speed along the normal and
    // dampen takes a share of what is left: 10 * 1 * (1 - 0.5) = 5 in the last row.
    for (const Row& row : rows)
    {
        ParticleSystem& system = PlaneSystem(row.bounce, row.dampen, 0);
        Touch(system);
        // Only the row with bounce 0 gets a sideways speed. Bounce acts on the part along the
        // normal, so the 3 along x has to survive while y drops to 0.
        system.GetParticles().velocity[0].x = row.bounce == 0 ? 3.0f : 0.0f;
        system.GetCollisionModule().Update(system, system.GetParticles(), 0, 0.02f);
        ASSERT_EQ(system.GetParticleCount(), 1u);
        Vector3f v = system.GetParticles().velocity[0];
        EXPECT_NEAR(v.y, row.velocity.y, 1e-4f) << "bounce " << row.bounce << " dampen " << row.dampen;
        if (row.bounce == 0)
        {
            EXPECT_NEAR(v.x, 3.0f, 1e-4f) << "it slides along the plane";
        }
        // The centre has to be at least one radius, 0.5, above the plane. A particle left at 0.45
        // would still be in contact at the next update.
        EXPECT_GE(system.GetParticles().position[0].y, 0.5f - 1e-4f) << "back on the surface";
    }
}

TEST_F(ParticleCollisionTest, LosingHalfTheLifetimeKillsAtTheSecondCollision)
{
    ParticleSystem& system = PlaneSystem(1, 0, 0.5f);
    // Ages are in percent of the lifetime. A loss of 0.5 adds 50 at each collision, so the age
    // goes from 0.1 to 50.1 and then to 100.1. Starting at 0.1 instead of 0 puts the second result
    // clearly past 100.
    system.GetParticles().agePercent[0] = 0.1f;
    Touch(system);
    system.GetCollisionModule().Update(system, system.GetParticles(), 0, 0.02f);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_NEAR(system.GetParticles().agePercent[0], 50.1f, 1e-4f);
    // The first bounce sent the particle upwards, so it is put back into contact for the second
    // one.
    Touch(system);
    system.GetCollisionModule().Update(system, system.GetParticles(), 0, 0.02f);
    EXPECT_EQ(system.GetParticleCount(), 0u);
}

TEST_F(ParticleCollisionTest, SlowParticlesDieAfterACollision)
{
    ParticleSystem& system = PlaneSystem(0, 0, 0);
    // The kill speed is compared with the speed after the bounce: the particle arrives at 10, far
    // above 1, and dies because bounce 0 leaves it with none.
    system.GetCollisionModule().minKillSpeed = 1.0f;
    Touch(system);
    system.GetCollisionModule().Update(system, system.GetParticles(), 0, 0.02f);
    EXPECT_EQ(system.GetParticleCount(), 0u) << "no speed left after a bounce of 0";
}

TEST(ParticleCollisionCacheTest, EveryCellIsAKeyAndHitsOverwrite)
{
    ParticleCollisionWorldCache cache;
    ParticleCollisionPlane plane{{0, 1, 0}, 0.0f, 7, 8};
    // The cell at the origin is a cell like any other.
    cache.Insert(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, -1, 0), plane, 0.5f);
    ParticleCollisionPlane found;
    // A key is a cell and a direction. With cells of 0.5 both points lie in cell (0, 0, 0), and
    // the direction's length does not matter, as -2 finds what was stored with -1.
    ASSERT_TRUE(cache.Find(Vector3f(0.2f, 0.3f, 0.2f), Vector3f(0, -2, 0), 0.5f, found));
    EXPECT_EQ(found.colliderInstanceID, 7);
    EXPECT_FALSE(cache.Find(Vector3f(0.2f, 0.3f, 0.2f), Vector3f(0, 2, 0), 0.5f, found))
        << "another direction";
    // 0.7 / 0.5 = 1.4, which is cell 1 along x, so the entry in cell 0 is not found.
    EXPECT_FALSE(cache.Find(Vector3f(0.7f, 0.3f, 0.2f), Vector3f(0, -2, 0), 0.5f, found)) << "another cell";
    plane.colliderInstanceID = 9;
    // Same cell and same direction as the first insert: the new plane replaces the old one, so the
    // collider becomes 9 and the count stays at 1.
    cache.Insert(Vector3f(0.2f, 0.2f, 0.2f), Vector3f(0, -1, 0), plane, 0.5f);
    ASSERT_TRUE(cache.Find(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, -1, 0), 0.5f, found));
    EXPECT_EQ(found.colliderInstanceID, 9);
    EXPECT_EQ(cache.GetCount(), 1u);
    // Entries leave once the cap is reached: the map cannot grow without end.
    for (uint32_t i = 0; i < ParticleCollisionWorldCache::kMaxEntries + 10; ++i)
        cache.Insert(Vector3f(float(i), 0, 0), Vector3f(1, 0, 0), plane, 0.5f);
    // The positions lie 1 apart and the cells are 0.5 wide, so each insert above uses a new key.
    // Together with the entry already there that makes 11 keys more than the cap allows.
    EXPECT_LE(cache.GetCount(), ParticleCollisionWorldCache::kMaxEntries);
}

TEST_F(ParticleCollisionTest, ADeathSubEmitterGivesItsBurstPerDeath)
{
    ParticleSystem& parent = MakeSystem();
    ParticleSystem& child = MakeSystem();
    // The child emits nothing over time; its one burst at time 0 is the only source of particles.
    // Equal cnt and cntmax fix the burst at 3, so the total can be checked exactly.
    child.GetEmissionModule().rate.SetScalar(0.0f);
    child.GetEmissionModule().burstCount = 1;
    child.GetEmissionModule().time[0] = 0.0f;
    child.GetEmissionModule().cnt[0] = child.GetEmissionModule().cntmax[0] = 3;
    // Children live far longer than the test runs, so none is lost before the count.
    child.GetInitialModule().startLifetime.SetScalar(10.0f);
    parent.GetSubModule().enabled = true;
    // Slots 4 and 5 hold the children emitted at a death; further down, slot 0 is used for births
    // and slot 2 for collisions.
    parent.GetSubModule().subEmitters[4] = &child;
    parent.GetInitialModule().startLifetime.SetScalar(0.05f);
    parent.GetEmissionModule().rate.SetScalar(0.0f);
    parent.Emit(2);
    // With a lifetime of 0.05 and steps of 0.02 the parents are past their end after three frames,
    // at 0.06. The two frames after that show that a death is not counted twice.
    for (int frame = 0; frame < 5; ++frame)
        Frame(parent, 0.02f);
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    // New children may still wait in the staging storage instead of the main one, so both are
    // added up.
    uint64_t children = child.GetParticleCount() + child.GetStaging().GetCount();
    EXPECT_EQ(children, 6u) << "3 children for each of 2 deaths";
    EXPECT_TRUE(child.GetState().isSubEmitter);
}

TEST_F(ParticleCollisionTest, AnUpdateQueuesAtMost1024SubEmissionsAndDropsTheRest)
{
    ParticleSystem& parent = MakeSystem();
    ParticleSystem& child = MakeSystem();
    child.GetEmissionModule().rate.SetScalar(0.0f);
    child.GetEmissionModule().burstCount = 1;
    child.GetEmissionModule().time[0] = 0.0f;
    // One child per burst makes the number of children equal to the number of emissions performed.
    child.GetEmissionModule().cnt[0] = child.GetEmissionModule().cntmax[0] = 1;
    child.GetInitialModule().startLifetime.SetScalar(10.0f);
    // Both particle limits lie well above 2000, so the only limit this test can run into is the
    // length of the queue.
    child.GetInitialModule().maxNumParticles = 10000;
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitters[4] = &child;
    parent.GetInitialModule().maxNumParticles = 10000;
    parent.GetInitialModule().startLifetime.SetScalar(0.05f);
    parent.GetEmissionModule().rate.SetScalar(0.0f);
    parent.Emit(2000);
    // Every parent particle dies in the one threaded update.
    BeginUpdateAll(0.1f);
    // The step of 0.1 is twice the lifetime of 0.05, so 2000 deaths compete for the queue in one
    // update. The emissions that found room are complete once this returns.
    EndUpdateAll();
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    EXPECT_EQ(child.GetParticleCount() + child.GetStaging().GetCount(),
              uint64_t(SubEmitterTables::kMostPending))
        << "one child per queued death, the deaths past the list's room dropped";
}

TEST_F(ParticleCollisionTest, ACollisionSubEmitterGivesItsBurstPerCollision)
{
    ParticleSystem& child = MakeSystem();
    child.GetEmissionModule().rate.SetScalar(0.0f);
    child.GetEmissionModule().burstCount = 1;
    child.GetEmissionModule().time[0] = 0.0f;
    child.GetEmissionModule().cnt[0] = child.GetEmissionModule().cntmax[0] = 3;
    child.GetInitialModule().startLifetime.SetScalar(10.0f);
    ParticleSystem& parent = PlaneSystem(1, 0, 0);
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitters[2] = &child;
    // A long lifetime keeps the parents from dying, and the rate of 0 keeps new ones from
    // appearing, so collisions alone can produce children.
    parent.GetInitialModule().startLifetime.SetScalar(10.0f);
    parent.GetEmissionModule().rate.SetScalar(0.0f);
    parent.GetState().playing = true;
    parent.GetState().stopped = false;
    // Two particles over the plane, both touching it in the first update.
    parent.Emit(1);
    // Each particle has a radius of 0.5 and a height of 0.45, so it overlaps the plane from the
    // start. Bounce 1 and dampen 0 then send it away at its full speed.
    for (uint64_t i = 0; i < 2; ++i)
    {
        ParticleStorage& p = parent.GetParticles();
        p.position[i] = Vector3f(float(i), 0.45f, 0);
        p.velocity[i] = Vector3f(0, -1, 0);
        p.animatedVelocity[i] = Vector3f::zero;
        p.size[i] = 1.0f;
    }
    // The first frame brings the collisions. The other two would raise the count above 6 if a
    // particle moving away from the plane were taken for a new hit.
    for (int frame = 0; frame < 3; ++frame)
        Frame(parent, 0.02f);
    EXPECT_EQ(parent.GetParticleCount(), 2u);
    EXPECT_EQ(child.GetParticleCount() + child.GetStaging().GetCount(), 6u)
        << "3 children for each of 2 collisions, and none once they bounced away";
}

TEST_F(ParticleCollisionTest, QueuedSubEmissionsArePerformedAfterTheJobs)
{
    ParticleSystem& parent = MakeSystem();
    ParticleSystem& child = MakeSystem();
    child.GetEmissionModule().rate.SetScalar(0.0f);
    child.GetEmissionModule().burstCount = 1;
    child.GetEmissionModule().cnt[0] = child.GetEmissionModule().cntmax[0] = 3;
    child.GetInitialModule().startLifetime.SetScalar(10.0f);
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitters[5] = &child;
    parent.GetInitialModule().startLifetime.SetScalar(0.05f);
    parent.GetEmissionModule().rate.SetScalar(0.0f);
    parent.Emit(4);
    for (int frame = 0; frame < 5; ++frame)
    {
        // Deaths are found while the jobs run, but a job does not emit into another system itself.
        // It queues the emission, and by the end of EndUpdateAll the queue has been worked off: 4
        // deaths * 3 children = 12.
        BeginUpdateAll(0.02f);
        EndUpdateAll();
    }
    EXPECT_EQ(child.GetParticleCount() + child.GetStaging().GetCount(), 12u);
    EXPECT_TRUE(child.IsPlaying()) << "a child that was empty became active";
}

TEST_F(ParticleCollisionTest, ParentsSharingAChildOnFourWorkersDrawWhatOneThreadDraws)
{
    // Four parents give one child bursts of a random size at every birth;
    // each parent's job draws from a generator of its own table entry.
    auto run = [this](int workers)
    {
        // With 0 workers the jobs run on the thread that waits for them, which gives the reference
        // result; with 4 they may run side by side in any order.
        ScopedJobQueue queue(workers);
        ParticleSystem& child = MakeSystem();
        EmissionModule& burst = child.GetEmissionModule();
        burst.rate.SetScalar(0.0f);
        burst.burstCount = 1;
        burst.time[0] = 0.0f;
        // A random size from 1 to 9 makes the result depend on the generator, so a draw taken in a
        // different order would change the counts.
        burst.cnt[0] = 1;
        burst.cntmax[0] = 9;
        child.GetInitialModule().startLifetime.SetScalar(10.0f);
        // The limit is kept far out of reach: if it cut off children, the counts would depend on
        // which parent came first.
        child.GetInitialModule().maxNumParticles = 100000;
        // Fixed seeds: both runs draw the same sequences.
        child.GetSettings().randomSeed = 100;
        // The seed has to be in place before OnLoaded, which sets the system up from it.
        child.OnLoaded(0);
        std::vector<ParticleSystem*> parents;
        for (int p = 0; p < 4; ++p)
        {
            // The parents stand 10 apart along x. With no shape and no start speed their particles
            // stay where they are born, so a child's position tells which parent it came from.
            ParticleSystem& parent = MakeSystem(Vector3f(10.0f * float(p), 0, 0));
            parent.GetShapeModule().enabled = false;
            parent.GetInitialModule().startSpeed.SetScalar(0.0f);
            parent.GetSettings().randomSeed = uint32_t(101 + p);
            parent.OnLoaded(0);
            parent.GetSubModule().enabled = true;
            parent.GetSubModule().subEmitters[0] = &child;
            // 200 a second over 5 frames of 0.02 is about 20 births for each parent.
            parent.GetEmissionModule().rate.SetScalar(200.0f);
            parent.Play();
            parents.push_back(&parent);
        }
        for (int frame = 0; frame < 5; ++frame)
        {
            BeginUpdateAll(0.02f);
            EndUpdateAll();
        }
        // The children of each parent, told apart by where they were born.
        SyncParticleUpdates(true);
        // Entries 0 to 3 count the children of each parent, entries 4 to 7 the parents' own
        // particles.
        std::vector<uint64_t> counts(8, 0);
        const ParticleStorage& children = child.GetParticles();
        // Dividing x by 10 and rounding gives the parent's index, for example 20.3 / 10 rounds to
        // 2. The clamp keeps the index inside the first four entries.
        for (uint64_t i = 0; i < children.GetCount(); ++i)
            counts[uint64_t(std::clamp(int(std::lround(children.position[i].x / 10.0f)), 0, 3))] += 1;
        for (int p = 0; p < 4; ++p)
            counts[uint64_t(4 + p)] = parents[uint64_t(p)]->GetParticleCount();
        // The systems of this run have to go before the next one, or its updates would simulate
        // them as well.
        for (ParticleSystem* parent : parents)
            DestroyObjectWithChecks(&parent->GetGameObject(), true);
        DestroyObjectWithChecks(&child.GetGameObject(), true);
        return counts;
    };
    std::vector<uint64_t> inline0 = run(0);
    std::vector<uint64_t> four = run(4);
    // Each birth gives at least one child, so having more children than parent particles shows
    // that some bursts were larger than 1.
    for (int p = 0; p < 4; ++p)
        EXPECT_GT(inline0[uint64_t(p)], inline0[uint64_t(4 + p)])
            << "parent " << p << "'s births gave children";
    // The counts are compared parent by parent. A generator shared between the jobs could give the
    // right total and still divide it differently.
    EXPECT_EQ(inline0, four);
}

TEST_F(ParticleCollisionTest, EveryQueuedSubEmissionUsesItsChildsMeshBeforeAnyPostUpdateLetsGo)
{
    // The child joins the update list first, so its own post-update would
    // come before its parent's queued emissions into it.
    Mesh* mesh = dynamic_object_cast<Mesh>(CreateObjectOfClass(Mesh::kClassID));
    ASSERT_NE(mesh, nullptr);
    // The corners lie 5 to 5.1 from the origin, where both systems stand, so a child placed
    // without the mesh would be told apart by its distance.
    const Vector3f corners[3] = {{0, 5, 0}, {1, 5, 0}, {0, 5, 1}};
    mesh->SetVertices(corners, 3);
    const uint32_t indices[3] = {0, 1, 2};
    mesh->SetTriangles(indices, 3, 0);
    ParticleSystem& child = MakeSystem();
    child.GetEmissionModule().rate.SetScalar(0.0f);
    child.GetEmissionModule().burstCount = 1;
    child.GetEmissionModule().time[0] = 0.0f;
    child.GetEmissionModule().cnt[0] = child.GetEmissionModule().cntmax[0] = 2;
    child.GetInitialModule().startLifetime.SetScalar(10.0f);
    child.GetInitialModule().startSpeed.SetScalar(0.0f);
    ShapeModule& shape = child.GetShapeModule();
    shape.enabled = true;
    shape.type = ShapeModule::kMesh;
    shape.placementMode = ShapeModule::kVertex;
    shape.m_Mesh = mesh;
    // A sub-emitter in its own right: it plays without emitting by itself.
    child.GetState().isSubEmitter = true;
    child.Play();
    // A sub-emitter that plays is in the update list even without particles. The order matters
    // here, so the test checks this index and below that the parent's is higher.
    ASSERT_GE(child.updateListIndex, 0);

    ParticleSystem& parent = MakeSystem();
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitters[4] = &child;
    parent.GetInitialModule().startLifetime.SetScalar(0.05f);
    parent.GetInitialModule().startSpeed.SetScalar(0.0f);
    parent.GetEmissionModule().rate.SetScalar(0.0f);
    parent.Play();
    // One particle means one death and one burst of 2, emitted after the jobs. The child's mesh
    // must still be available then, although the child comes earlier in the list.
    parent.Emit(1);
    ASSERT_GT(parent.updateListIndex, child.updateListIndex);
    for (int frame = 0; frame < 5; ++frame)
    {
        BeginUpdateAll(0.02f);
        EndUpdateAll();
    }
    ASSERT_EQ(parent.GetParticleCount(), 0u);
    ParticleStorage& children = child.GetParticles();
    ASSERT_EQ(children.GetCount() + child.GetStaging().GetCount(), 2u);
    // A child that missed the mesh would sit near 0, well outside the accepted 3.5 to 6.5.
    for (uint64_t i = 0; i < children.GetCount(); ++i)
        EXPECT_NEAR(Magnitude(children.position[i]), 5.0f, 1.5f) << "placed on the child's mesh, 5 away";
    DestroyObjectWithChecks(mesh, true);
}

TEST_F(ParticleCollisionTest, SubEmitterCyclesAndDestroyedChildrenAreHarmless)
{
    ParticleSystem& a = MakeSystem();
    ParticleSystem& b = MakeSystem();
    a.GetSubModule().enabled = true;
    a.GetSubModule().subEmitters[4] = &b;
    b.GetSubModule().enabled = true;
    b.GetSubModule().subEmitters[4] = &a;
    // On top of the cycle of deaths between the two systems, each birth in this one asks for
    // another birth in itself. Updates have to end nevertheless, and so does the prewarm that
    // Simulate runs.
    a.GetSubModule().subEmitters[0] = &a;
    a.GetSettings().prewarm = true;
    a.Simulate(1.0f, true);
    a.Emit(5);
    for (int frame = 0; frame < 5; ++frame)
    {
        BeginUpdateAll(0.3f);
        EndUpdateAll();
    }
    GameObject* gone = &b.GetGameObject();
    DestroyObjectWithChecks(gone, true);
    ParticleSystem* children[2];
    // The slot was set and never cleared by hand. The lookup has to notice that the object is gone
    // and return a count of 0.
    EXPECT_EQ(a.GetSubModule().GetSubEmitters(kSubEmitterDeath, children), 0)
        << "a destroyed child is absent";
    // A further update after the destruction checks that the surviving parent no longer reaches
    // for its child.
    BeginUpdateAll(0.3f);
    EndUpdateAll();
}

TEST_F(ParticleCollisionTest, AProceduralSystemSeenAgainIsFastForwarded)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().lengthInSec = 5.0f;
    system.Play();
    // The fast-forward applies to systems treated as procedural, so this is a precondition of the
    // test and not its subject.
    ASSERT_TRUE(system.IsTreatedAsProcedural());
    // No update has run since Play, so the system is culled at time 0. It also leaves the update
    // list, and its clock stands still until it is seen again.
    system.Cull(100.0);
    EXPECT_TRUE(system.GetState().culled);
    EXPECT_EQ(system.updateListIndex, -1);
    // 12.5 seconds have passed, which is two full loops of 5 and 2.5 into the third.
    system.OnBecameVisibleAt(112.5);
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_NEAR(system.GetState().time, 2.5f, 0.03f) << "fmod(12.5, 5)";
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GT(system.GetParticleCount(), 0u);
}

TEST_F(ParticleCollisionTest, PrewarmingPastTheFloatsPrecisionStopsTheSystem)
{
    ReportCapture capture;
    ParticleSystem& system = MakeSystem();
    // Neighbouring floats near 1e6 are 0.0625 apart, so a step such as 0.02 added to a time of
    // that size is lost to rounding and the time stands still. The system has to report this once
    // and stop with no particles.
    system.GetInitialModule().startLifetime.SetScalar(1e6f);
    system.GetSettings().prewarm = true;
    system.Simulate(1.0f, true);
    EXPECT_EQ(capture.CountContaining("Precision issue while prewarming particle system"), 1);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(system.GetParticleCount(), 0u);
}

TEST_F(ParticleCollisionTest, SimulateAdvancesAndLeavesTheSystemPaused)
{
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().rate.SetScalar(20.0f);
    system.Simulate(1.0f, true);
    // Neither playing nor stopped means paused.
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsStopped());
    EXPECT_GT(system.GetParticleCount(), 10u);
    // Outside the update list the regular updates do not touch the system, so its time moves only
    // through Simulate.
    EXPECT_EQ(system.updateListIndex, -1);
    float before = system.GetState().time;
    // Passing false continues from the current state; a restart would leave the time near 0.5
    // instead of adding 0.5 to it.
    system.Simulate(0.5f, false);
    EXPECT_NEAR(system.GetState().time, before + 0.5f, 0.03f);
}

namespace
{
// A floor box of the 3-D physics and systems colliding with the world.
class ParticleWorldCollisionTest : public ParticleCollisionTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetPhysicsScene(), nullptr);
        m_Manager = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
        // The manager is entered in the table before it is loaded and before the first collider is
        // added.
        SetManagerPtrInTable(kManagerPhysicsManager, m_Manager);
        m_Manager->OnLoaded(0);
        GameObject* floor = CreateGameObject("floor", "Transform", nullptr);
        m_Objects.push_back(floor);
        EngineString error;
        auto* box = static_cast<BoxCollider*>(
            AddComponentWithRequirements(*floor, BoxCollider::kClassID, nullptr, error));
        ASSERT_NE(box, nullptr) << error.c_str();
        // Centred on the origin, the box covers -5 to 5 along x and z, and its top is at y = 0.5.
        box->SetSize(Vector3f(10, 1, 10));
        // One physics step runs before a particle is tested against the new box. A test that adds
        // another box does the same.
        m_Manager->Simulate(0.02f);
    }
    void TearDown() override
    {
        // The base cleans up while the manager is still registered. The table entry is cleared
        // before the manager is destroyed, so it never points to a dead object.
        ParticleCollisionTest::TearDown();
        SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
        DestroyObjectWithChecks(m_Manager, true);
    }

    ParticleSystem& FallingSystem(int particles)
    {
        ParticleSystem& system = MakeSystem();
        system.GetSettings().moveWithTransform = false;
        system.GetInitialModule().maxNumParticles = particles;
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.type = CollisionModule::kWorld;
        system.Emit(particles);
        for (int i = 0; i < particles; ++i)
        {
            ParticleStorage& p = system.GetParticles();
            // The particles form a grid of 8 by 8 from -4 to 3 in x and z, inside the floor's
            // edges at -5 and 5. At 0.45 they are just below its top, where a step of 0.02 at
            // speed 10 has taken them from 0.65.
            p.position[uint64_t(i)] = Vector3f(float(i % 8) - 4.0f, 0.45f, float(i / 8 % 8) - 4.0f);
            p.velocity[uint64_t(i)] = Vector3f(0, -10, 0);
            p.animatedVelocity[uint64_t(i)] = Vector3f::zero;
        }
        return system;
    }

    PhysicsManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ParticleWorldCollisionTest, ParticlesBounceOffTheColliders)
{
    ParticleSystem& system = FallingSystem(1);
    system.GetCollisionModule().collisionMessages = true;
    system.GetCollisionModule().Update(system, system.GetParticles(), 0, 0.02f);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_NEAR(system.GetParticles().velocity[0].y, 10.0f, 1e-3f);
    // The step is mirrored at the top of the box: 0.05 below 0.5 becomes 0.05 above it.
    EXPECT_NEAR(system.GetParticles().position[0].y, 0.55f, 1e-3f);
    ASSERT_EQ(system.GetParticles().GetCurrentCollisionEvents().size(), 1u);
    EXPECT_NE(system.GetParticles().GetCurrentCollisionEvents()[0].colliderInstanceID, 0);
}

TEST_F(ParticleWorldCollisionTest, EachBodyHitIsOneMessagePairAtTheEndOfTheUpdate)
{
    GameObject* step = CreateGameObject("step", "Transform", nullptr);
    m_Objects.push_back(step);
    // The second box covers 15 to 25 along x, well clear of the floor, so a particle can hit only
    // one of the two.
    step->FindTransform()->SetPosition(Vector3f(20, 0, 0));
    EngineString error;
    auto* stepBox =
        static_cast<BoxCollider*>(AddComponentWithRequirements(*step, BoxCollider::kClassID, nullptr, error));
    ASSERT_NE(stepBox, nullptr) << error.c_str();
    stepBox->SetSize(Vector3f(10, 1, 10));
    m_Manager->Simulate(0.02f);

    ParticleSystem& system = FallingSystem(8);
    system.GetCollisionModule().collisionMessages = true;
    // Half the particles fall onto the step instead of the floor.
    for (uint64_t i = 4; i < 8; ++i)
        system.GetParticles().position[i].x += 20.0f;
    // The recorder is shared, so messages from earlier tests are dropped first.
    RecordedParticleCollisions().clear();
    BeginUpdateAll(0.02f);
    EXPECT_TRUE(RecordedParticleCollisions().empty()) << "told at the end of the update";
    EndUpdateAll();
    std::vector<std::string> heard;
    for (const RecordedParticleCollision& c : RecordedParticleCollisions())
        heard.push_back(c.receiver + " <- " + c.other);
    // The order of the pairs is not part of what is tested, so the list is sorted before it is
    // compared.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"floor <- particles", "particles <- floor",
                                               "particles <- step", "step <- particles"}))
        << "four particles on each body, one pair per body";
}

TEST_F(ParticleWorldCollisionTest, AHandlerCannotDestroyTheSystemImmediatelyWhileItsMessagesGoOut)
{
    ParticleSystem& system = FallingSystem(8);
    system.GetCollisionModule().collisionMessages = true;
    RecordedParticleCollisions().clear();
    // The hook tries to destroy the receiver from inside its own message. The attempt has to be
    // refused with a report, since the remaining messages still need the objects.
    SetParticleCollisionHook([](GameObject& receiver) { DestroyObjectWithChecks(&receiver, true); });
    ReportCapture capture;
    BeginUpdateAll(0.02f);
    EndUpdateAll();
    // The hook is removed at once, so that it cannot act on messages sent later.
    SetParticleCollisionHook(nullptr);
    EXPECT_EQ(RecordedParticleCollisions().size(), 2u) << "both sides were still told";
    EXPECT_GE(capture.CountContaining("Destroying GameObjects immediately is not permitted"), 1);
    EXPECT_NE(FindLiveObjectByInstanceID(system.GetGameObject().GetInstanceID()), nullptr);
    EXPECT_FALSE(IsImmediateDestroyForbidden()) << "lifted afterwards";
}

TEST_F(ParticleWorldCollisionTest, MediumQualityQueriesItsWindowAndTheCacheServesTheRest)
{
    ParticleSystem& system = FallingSystem(8);
    CollisionModule& collision = system.GetCollisionModule();
    collision.quality = 1;
    // Each query takes one from the budget, so a budget of 4 covers half of the 8 particles and
    // ends at 0. The others can only look in the cache, which holds nothing for them yet.
    system.GetState().raycastBudget = 4;
    collision.Update(system, system.GetParticles(), 0, 0.02f);
    int bounced = 0;
    for (uint64_t i = 0; i < system.GetParticleCount(); ++i)
        bounced += system.GetParticles().velocity[i].y > 0.0f ? 1 : 0;
    EXPECT_EQ(bounced, 4) << "only the window was queried; the cache was empty";
    EXPECT_EQ(system.GetState().raycastBudget, 0);
    // The queries that were made left their planes in the cache for later updates to use.
    EXPECT_GT(collision.cache.GetCount(), 0u);
}

TEST_F(ParticleWorldCollisionTest, CollidingSystemsOnFourWorkersMatchTheWaitingThread)
{
    auto run = [this](int workers)
    {
        ScopedJobQueue queue(workers);
        std::vector<ParticleSystem*> systems;
        for (int s = 0; s < 4; ++s)
            systems.push_back(&FallingSystem(64));
        for (int frame = 0; frame < 3; ++frame)
        {
            BeginUpdateAll(0.02f);
            EndUpdateAll();
        }
        std::vector<float> heights;
        for (ParticleSystem* system : systems)
            for (uint64_t i = 0; i < system->GetParticleCount(); ++i)
                heights.push_back(system->GetParticles().position[i].y);
        // Destroyed here so that the second run starts without the systems of the first.
        for (ParticleSystem* system : systems)
            DestroyObjectWithChecks(&system->GetGameObject(), true);
        return heights;
    };
    std::vector<float> inline0 = run(0);
    std::vector<float> four = run(4);
    // Two empty lists would compare equal, so at least one particle has to be left.
    ASSERT_FALSE(inline0.empty());
    // The heights must match exactly, not within a tolerance: the number of workers may not change
    // the arithmetic or the order of the particles.
    EXPECT_EQ(inline0, four);
    for (float y : four)
        EXPECT_GT(y, 0.5f) << "no particle fell through the floor";
}

namespace
{
// The 2-D world of the player with a floor box whose top is at y = 0.5.
class ParticleWorld2DCollisionTest : public ParticleCollisionTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetBox2DWorld(), nullptr);
        ASSERT_NE(GetPhysics2DManager(), nullptr);
        m_Settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
        // Reset fills in the default settings, which have to be there before OnLoaded uses them.
        m_Settings->Reset();
        SetManagerPtrInTable(kManagerPhysics2DSettings, m_Settings);
        m_Settings->OnLoaded(0);
        GameObject* floor = CreateGameObject("floor", "Transform", nullptr);
        m_Objects.push_back(floor);
        EngineString error;
        m_Floor = static_cast<BoxCollider2D*>(
            AddComponentWithRequirements(*floor, BoxCollider2D::kClassID, nullptr, error));
        ASSERT_NE(m_Floor, nullptr) << error.c_str();
        m_Floor->SetSize(Vector2f(10, 1));
    }
    void TearDown() override
    {
        // The colliders go first, while the settings are still registered. The world outlives the
        // test, so a body left behind would show up in the tests after it; the count below checks
        // for that.
        ParticleCollisionTest::TearDown();
        SetManagerPtrInTable(kManagerPhysics2DSettings, nullptr);
        DestroyObjectWithChecks(m_Settings, true);
        EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1) << "only the ground body is left";
    }

    // Particles falling onto the floor, each at the height, in a row along x.
    ParticleSystem& FallingSystem(int particles, float height, float size)
    {
        ParticleSystem& system = MakeSystem();
        system.GetSettings().moveWithTransform = false;
        system.GetInitialModule().maxNumParticles = particles;
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.type = CollisionModule::kWorld;
        // Mode 1 makes the module query the 2-D world instead of the 3-D scene.
        collision.collisionMode = 1;
        collision.radiusScale = 0.5f;
        system.Emit(particles);
        ParticleStorage& p = system.GetParticles();
        for (uint64_t i = 0; i < p.GetCount(); ++i)
        {
            // 16 positions lie 0.5 apart from -4 to 3.5, above a floor that ends at -5 and 5. With
            // 64 particles, four share each position.
            p.position[i] = Vector3f(float(i % 16) * 0.5f - 4.0f, height, 0);
            p.velocity[i] = Vector3f(0, -10, 0);
            p.animatedVelocity[i] = Vector3f::zero;
            p.size[i] = size;
        }
        return system;
    }

    Physics2DSettings* m_Settings = nullptr;
    BoxCollider2D* m_Floor = nullptr;
};
} // namespace

TEST_F(ParticleWorld2DCollisionTest, ParticlesBounceOffTheTwoDimensionalColliders)
{
    // The particle moved from 0.8 to 0.6 this step; its radius (size x 0.5 x
    // the radius scale) of 0.2 reaches the floor's top at 0.5.
    ParticleSystem& system = FallingSystem(1, 0.6f, 0.8f);
    CollisionModule& collision = system.GetCollisionModule();
    collision.collisionMessages = true;
    collision.Update(system, system.GetParticles(), 0, 0.02f);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    const ParticleStorage& p = system.GetParticles();
    EXPECT_NEAR(p.velocity[0].y, 10.0f, 1e-3f) << "bounce 1, dampen 0: the same speed, straight up";
    EXPECT_NEAR(p.velocity[0].x, 0.0f, 1e-4f);
    // The hit lies on the floor's skin (its top plus the polygon radius of
    // 0.01, and the little the cast stops short); the centre's step is
    // mirrored at that plane.
    EXPECT_NEAR(p.position[0].y, 2.0f * 0.51f - 0.6f, 0.01f);
    ASSERT_EQ(p.GetCurrentCollisionEvents().size(), 1u);
    EXPECT_EQ(p.GetCurrentCollisionEvents()[0].colliderInstanceID, m_Floor->GetInstanceID());

    // A particle whose step ends above the floor goes on falling.
    ParticleSystem& high = FallingSystem(1, 3.0f, 0.8f);
    // This particle ends its step at 3.0 with a radius of 0.2, so its lower edge at 2.8 is far
    // above the floor. The velocity is compared exactly because a miss must not touch it.
    high.GetCollisionModule().Update(high, high.GetParticles(), 0, 0.02f);
    EXPECT_EQ(high.GetParticles().velocity[0].y, -10.0f);
}

TEST_F(ParticleWorld2DCollisionTest, CollidingSystemsOnFourWorkersMatchTheWaitingThread)
{
    auto run = [this](int workers)
    {
        ScopedJobQueue queue(workers);
        std::vector<ParticleSystem*> systems;
        // At 0.8 a radius of 0.2 leaves a gap of 0.1 to the floor, which a fall of 0.2 in the
        // first frame closes.
        for (int s = 0; s < 4; ++s)
            systems.push_back(&FallingSystem(64, 0.8f, 0.8f));
        for (int frame = 0; frame < 3; ++frame)
        {
            BeginUpdateAll(0.02f);
            EndUpdateAll();
        }
        std::vector<Vector3f> motion;
        for (ParticleSystem* system : systems)
            for (uint64_t i = 0; i < system->GetParticleCount(); ++i)
            {
                motion.push_back(system->GetParticles().position[i]);
                motion.push_back(system->GetParticles().velocity[i]);
            }
        for (ParticleSystem* system : systems)
            DestroyObjectWithChecks(&system->GetGameObject(), true);
        return motion;
    };
    std::vector<Vector3f> inline0 = run(0);
    std::vector<Vector3f> four = run(4);
    // A position and a velocity for each of 4 * 64 particles makes 512 entries, so this also shows
    // that none was lost.
    ASSERT_EQ(inline0.size(), 2u * 4 * 64);
    EXPECT_EQ(inline0, four);
    // Positions and velocities alternate, so the odd entries are the velocities. With bounce 1 and
    // dampen 0 each of them points up at the full 10.
    for (size_t i = 1; i < four.size(); i += 2)
        EXPECT_NEAR(four[i].y, 10.0f, 1e-3f) << "every particle bounced off the floor";
}
