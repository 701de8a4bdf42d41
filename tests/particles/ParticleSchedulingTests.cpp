/*
 * Checks that particle updates split into jobs give the same result as updates on one thread, and
 * that whoever touches a system in mid-frame waits for its jobs. A frame is a pair of calls,
 * BeginUpdateAll to start the jobs and EndUpdateAll to finish them, and several tests act between
 * the two. The tests look at the manager's updating flag and update list as well as at the
 * particles themselves.
 */
#include <vector>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
// Holds the scene, the snapshot and the frame loop that the comparison of worker counts runs
// twice.
class ParticleSchedulingTest : public ParticleTest
{
protected:
    // Systems of different sizes and modules, some colliding with planes.
    std::vector<ParticleSystem*> MakeScene(int count)
    {
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < count; ++i)
        {
            ParticleSystem& system = MakeSystem(Vector3f(float(i), 0, 0));
            // Fixed seeds make two scenes built by separate calls comparable number by number.
            system.GetSettings().randomSeed = uint32_t(100 + i);
            system.GetEmissionModule().rate.SetScalar(float(20 + 15 * i));
            // The modules repeat at different steps, so the systems carry different mixes: among
            // twelve, number 5 collides without force, and number 2 has both force and a velocity
            // clamp.
            system.GetForceModule().enabled = (i % 2) == 0;
            system.GetForceModule().y.SetScalar(-3.0f);
            system.GetRotationModule().enabled = (i % 3) == 0;
            system.GetCollisionModule().enabled = (i % 4) == 1;
            system.GetClampVelocityModule().enabled = (i % 5) == 2;
            system.Play();
            systems.push_back(&system);
        }
        return systems;
    }

    static std::vector<float> Positions(const std::vector<ParticleSystem*>& systems)
    {
        std::vector<float> out;
        for (ParticleSystem* system : systems)
        {
            const ParticleStorage& particles = system->GetParticles();
            // The count goes before the positions, so a system with fewer particles cannot pass
            // unnoticed by shifting its neighbour's values into place.
            out.push_back(float(particles.GetCount()));
            for (uint64_t i = 0; i < particles.GetCount(); ++i)
            {
                out.push_back(particles.position[i].x);
                out.push_back(particles.position[i].y);
                out.push_back(particles.position[i].z);
            }
        }
        return out;
    }

    // Runs one whole scene from creation to teardown under its own job queue, so that nothing
    // carries over to the next run. The queue is declared first and therefore outlives the
    // systems.
    std::vector<float> RunFrames(int workers)
    {
        ScopedJobQueue queue(workers);
        std::vector<ParticleSystem*> systems = MakeScene(12);
        for (int frame = 0; frame < 20; ++frame)
        {
            BeginUpdateAll(0.033f);
            // A script touching a system in the middle of the frame waits for the jobs.
            if (frame == 7)
            {
                EXPECT_TRUE(systems[3]->IsAlive());
            }
            EndUpdateAll();
        }
        // Positions are copied out before TearDown, after which the system pointers must not be
        // used.
        std::vector<float> result = Positions(systems);
        TearDown();
        return result;
    }
};
} // namespace

TEST_F(ParticleSchedulingTest, UpdatesOnFourWorkersMatchTheWaitingThread)
{
    std::vector<float> inline0 = RunFrames(0);
    std::vector<float> four = RunFrames(4);
    // Twelve values would be the twelve counts alone; more than that proves that particles were
    // really compared.
    ASSERT_GT(inline0.size(), 12u);
    // Exact equality, with no tolerance: the worker count must not change even the last bit of
    // rounding.
    EXPECT_EQ(inline0, four);
}

// A step of zero must start no jobs and leave count and bounds as they were. The first frame of
// 0.1 s at 100 per second provides particles, so there is something that could change.
TEST_F(ParticleSchedulingTest, AFrameWithoutTimeRunsNoUpdate)
{
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().rate.SetScalar(100.0f);
    system.Play();
    BeginUpdateAll(0.1f);
    EndUpdateAll();
    uint64_t count = system.GetParticleCount();
    ParticleBounds bounds = system.GetState().bounds;
    ASSERT_GT(count, 0u);
    BeginUpdateAll(0.0f);
    EXPECT_FALSE(GetParticleSystemManager()->updating);
    EndUpdateAll();
    EXPECT_EQ(system.GetParticleCount(), count);
    EXPECT_EQ(system.GetState().bounds.maximum, bounds.maximum);
}

// A sync in mid-frame must do more than wait: it also has to run the post-updates, which clear the
// wind zones and the threaded flag. EndUpdateAll is still called afterwards and finds the work
// already done.
TEST_F(ParticleSchedulingTest, ASyncAfterJobsAlwaysFinishesTheirPostUpdates)
{
    ScopedJobQueue queue(4);
    ParticleSystem& system = MakeSystem();
    system.GetEmissionModule().rate.SetScalar(100.0f);
    system.Play();
    // Before the jobs start: the update's jobs read the staging buffer.
    system.GetStaging().Resize(0);
    BeginUpdateAll(0.1f);
    ASSERT_TRUE(GetParticleSystemManager()->updating);
    SyncParticleUpdates(false);
    EXPECT_FALSE(GetParticleSystemManager()->updating) << "the post-updates ran";
    EXPECT_TRUE(system.GetState().windZones.empty());
    EXPECT_FALSE(system.GetState().threadedUpdate);
    EndUpdateAll();
}

// The triangle starts about 100 units out in x and is moved to the origin between the two halves
// of a frame. Births in that frame may use either shape, so a further full frame runs before
// positions are checked.
TEST_F(ParticleSchedulingTest, AMeshEditedWhileTheJobsRunWaitsForThemAndIsSampledAfresh)
{
    ScopedJobQueue queue(4);
    Mesh* mesh = dynamic_object_cast<Mesh>(CreateObjectOfClass(Mesh::kClassID));
    const Vector3f far[3] = {{100, 0, 0}, {101, 0, 0}, {100, 1, 0}};
    mesh->SetVertices(far, 3);
    const uint32_t indices[3] = {0, 1, 2};
    mesh->SetTriangles(indices, 3, 0);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 6; ++i)
    {
        ParticleSystem& system = MakeSystem();
        system.GetEmissionModule().rate.SetScalar(500.0f);
        // With no start speed a particle stays where it was born, so its position tells which
        // triangle was sampled.
        system.GetInitialModule().startSpeed.SetScalar(0.0f);
        ShapeModule& shape = system.GetShapeModule();
        shape.type = ShapeModule::kMesh;
        shape.placementMode = ShapeModule::kTriangle;
        shape.m_Mesh = mesh;
        system.Play();
        systems.push_back(&system);
    }
    BeginUpdateAll(0.05f);
    EndUpdateAll();
    const Vector3f near[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Taken after the first frame; at 500 per second each step of 0.05 s adds about 25 particles,
    // so the counts must have grown by the end.
    std::vector<uint64_t> before;
    for (ParticleSystem* system : systems)
        before.push_back(system->GetParticleCount());
    BeginUpdateAll(0.05f);
    mesh->SetVertices(near, 3); // in place, while the other list's jobs may run
    EndUpdateAll();
    BeginUpdateAll(0.05f);
    EndUpdateAll();
    for (size_t s = 0; s < systems.size(); ++s)
    {
        const ParticleStorage& particles = systems[s]->GetParticles();
        ASSERT_GT(particles.GetCount(), before[s]);
        // The last update's births lie on the triangle as it now stands.
        const uint64_t last = particles.GetCount() - 1;
        // New particles are appended, so the last element is the youngest. The moved triangle
        // reaches x = 1 and the old one began at 100, which leaves 1.5 as a clear dividing line.
        EXPECT_LT(particles.position[last].x, 1.5f) << "system " << s;
    }
    for (ParticleSystem* system : systems)
        system->Clear(false, false);
    DestroyObjectWithChecks(mesh, true);
}

// The list index stored in a system has to match its slot, with -1 for a system that is not
// listed. Both are checked after the frame has dropped the inactive ones.
TEST_F(ParticleSchedulingTest, InactiveSystemsLeaveTheListAndTheRestMoveUp)
{
    ParticleSystem& a = MakeSystem();
    ParticleSystem& b = MakeSystem();
    ParticleSystem& c = MakeSystem();
    for (ParticleSystem* system : {&a, &b, &c})
        system->Play();
    ASSERT_EQ(GetParticleSystemManager()->updateList.size(), 3u);
    a.GetGameObject().Deactivate(0);
    b.GetGameObject().Deactivate(0);
    // Deactivation already took both out; a list that still holds them loses them at the next frame.
    AddToUpdateList(a);
    AddToUpdateList(b);
    BeginUpdateAll(0.02f);
    EndUpdateAll();
    ASSERT_EQ(GetParticleSystemManager()->updateList.size(), 1u);
    EXPECT_EQ(GetParticleSystemManager()->updateList[0], &c);
    EXPECT_EQ(c.updateListIndex, 0);
    EXPECT_EQ(a.updateListIndex, -1);
}

// Uses 130 systems at once to make the job lists long, and checks that none of them is skipped.
TEST_F(ParticleSchedulingTest, ManySystemsSpillTheJobListsOffTheStack)
{
    ScopedJobQueue queue(2);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 130; ++i)
    {
        ParticleSystem& system = MakeSystem();
        system.GetEmissionModule().rate.SetScalar(30.0f);
        system.Play();
        systems.push_back(&system);
    }
    // One frame brings 30 x 0.02 = 0.6 of a particle, too little for a birth; three frames bring
    // 1.8, enough for at least one in each system.
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginUpdateAll(0.02f);
        EndUpdateAll();
    }
    for (ParticleSystem* system : systems)
        EXPECT_GT(system->GetParticleCount(), 0u);
}
