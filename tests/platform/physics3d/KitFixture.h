/*
 * Builds the physics library afresh for each test, offers helpers to add bodies and advance the
 * scene, and takes it all down again. The memory and error callbacks are static functions that
 * find their fixture through the user pointer, so their results land in its fields. Objects are
 * created as foundation, physics, scene and released in reverse, after the actors in m_Owned. Only
 * then does the allocation count have to be zero.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/physics3d/KitCooking.h"
#include "platform/physics3d/KitFoundation.h"
#include "platform/physics3d/KitScene.h"

// A foundation, physics object and scene with counting callbacks; the step's
// tasks run on the thread that submits them unless the test starts workers.
class KitTest : public ::testing::Test
{
protected:
    // The task has finished by the time SubmitTask returns, so no test has to wait for another
    // thread.
    struct InlineDispatcher : physkit::CpuDispatcher
    {
        void SubmitTask(physkit::Task& task) override
        {
            task.Run();
            task.Release();
        }
        uint32_t GetWorkerCount() const override { return 0; }
    };

    // Sets a flag when it runs. The release store makes the work done before it visible to a
    // thread that sees the flag set.
    struct CompletionTask : physkit::LightTask
    {
        void Run() override { done.store(true, std::memory_order_release); }
        const char* GetName() const override { return "Completion Task"; }
        std::atomic<bool> done{false};
    };

    // std::aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
    // bytes become 32.
    static void* Allocate(void* user, size_t size, const char*, const char*, int)
    {
        ++static_cast<KitTest*>(user)->m_Allocations;
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    static void Deallocate(void* user, void* pointer)
    {
        --static_cast<KitTest*>(user)->m_Allocations;
        std::free(pointer);
    }
    static void Report(void* user, int code, const char* message, const char*, int)
    {
        static_cast<KitTest*>(user)->m_Errors.push_back(std::to_string(code) + ": " + message);
    }

    void SetUp() override
    {
        m_Foundation = physkit::CreateFoundation(physkit::kKitVersion, {&Allocate, &Deallocate, this}, {&Report, this});
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = physkit::CreatePhysics(physkit::kKitVersion, *m_Foundation, physkit::TolerancesScale());
        ASSERT_NE(m_Physics, nullptr);
        physkit::SceneDesc desc;
        desc.cpuDispatcher = &m_Dispatcher;
        m_Scene = m_Physics->CreateScene(desc);
        ASSERT_NE(m_Scene, nullptr);
    }

    void TearDown() override
    {
        for (physkit::Actor* actor : m_Owned)
            actor->Release();
        m_Scene->Release();
        m_Physics->Release();
        m_Foundation->Release();
        EXPECT_EQ(m_Allocations.load(), 0) << "every kit block is given back";
    }

    // Takes half extents, so 0.5 makes a box one unit wide. The actor goes into m_Owned and is
    // released by TearDown; a test must not release it as well.
    physkit::RigidStatic* AddStaticBox(physkit::Vec3 position, physkit::Vec3 half)
    {
        physkit::RigidStatic* actor = m_Physics->CreateRigidStatic(physkit::Pose{{}, position});
        actor->CreateShape(physkit::Geometry::Box(half), nullptr, physkit::kShapeSimulation | physkit::kShapeSceneQuery);
        m_Scene->AddActor(*actor);
        m_Owned.push_back(actor);
        return actor;
    }

    physkit::RigidDynamic* AddDynamic(physkit::Vec3 position, const physkit::Geometry& geometry, float mass = 1)
    {
        physkit::RigidDynamic* actor = m_Physics->CreateRigidDynamic(physkit::Pose{{}, position});
        actor->CreateShape(geometry, nullptr, physkit::kShapeSimulation | physkit::kShapeSceneQuery);
        // Comes after CreateShape so that the shape is there when the inertia is worked out.
        physkit::SetMassAndUpdateInertia(*actor, mass, nullptr, true);
        m_Scene->AddActor(*actor);
        m_Owned.push_back(actor);
        return actor;
    }

    void Step(float dt = 0.02f)
    {
        CompletionTask completion;
        completion.Prepare(&m_Dispatcher);
        ASSERT_TRUE(m_Scene->Simulate(dt, &completion));
        // Gives up the reference this function holds through Prepare. With the inline dispatcher
        // the task has then already run, so the flag is checked without waiting, and the task may
        // live on the stack.
        completion.RemoveReference();
        ASSERT_TRUE(completion.done.load());
        ASSERT_TRUE(m_Scene->FetchResults(true));
    }

    InlineDispatcher m_Dispatcher;
    // Blocks handed out and not yet returned; atomic because the callbacks may be called from
    // several threads.
    std::atomic<int> m_Allocations{0};
    std::vector<std::string> m_Errors;
    physkit::Foundation* m_Foundation = nullptr;
    physkit::Physics* m_Physics = nullptr;
    physkit::Scene* m_Scene = nullptr;
    std::vector<physkit::Actor*> m_Owned;
};
