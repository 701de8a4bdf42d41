#include <vector>

#include "runtime/foundation/jobs/JobQueue.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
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
            system.GetSettings().randomSeed = uint32_t(100 + i);
            system.GetEmissionModule().rate.SetScalar(float(20 + 15 * i));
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
    ASSERT_GT(inline0.size(), 12u);
    EXPECT_EQ(inline0, four);
}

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
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginUpdateAll(0.02f);
        EndUpdateAll();
    }
    for (ParticleSystem* system : systems)
        EXPECT_GT(system->GetParticleCount(), 0u);
}
