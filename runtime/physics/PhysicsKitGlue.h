#pragma once

#include <atomic>

#include "platform/physics3d/KitCooking.h"
#include "platform/physics3d/KitFoundation.h"
#include "platform/physics3d/KitScene.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"

// The engine's side of the physics kit: the kit's process-wide objects, the
// support objects that route its memory, errors and tasks into the engine,
// and conversions between the engine's math types and the kit's.

inline physkit::Vec3 ToKit(const Vector3f& v)
{
    return physkit::Vec3{v.x, v.y, v.z};
}
inline physkit::Quat ToKit(const Quaternionf& q)
{
    return physkit::Quat{q.x, q.y, q.z, q.w};
}
inline Vector3f FromKit(const physkit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline Quaternionf FromKit(const physkit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Runs the kit's tasks as jobs of the engine's job queue; nobody waits on the
// jobs' fences. Without a queue a task runs at once on the submitting thread.
class PhysxJobDispatcher : public physkit::CpuDispatcher
{
public:
    void SubmitTask(physkit::Task& task) override;
    uint32_t GetWorkerCount() const override;
};

// Marks a scene's step done; the main thread runs queued jobs until it is.
class CompletionTask : public physkit::LightTask
{
public:
    void Run() override { m_Done.store(true, std::memory_order_release); }
    const char* GetName() const override { return "Completion Task"; }
    void Prepare(physkit::CpuDispatcher* dispatcher)
    {
        m_Done.store(false, std::memory_order_relaxed);
        LightTask::Prepare(dispatcher);
    }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_Done{false};
};

// Null when the kit was not created.
physkit::Physics* GetPhysicsSDK();
physkit::Scene* GetPhysicsScene();
physkit::Cooking* GetPhysicsCooking();
PhysxJobDispatcher& GetPhysxJobDispatcher();

// Creates the foundation, the physics object and the cooking; logs "Couldn't
// load physics" and answers false when the kit cannot start.
bool CreatePhysicsKit();
// A new main scene with the system's descriptor values.
physkit::Scene* CreatePhysicsScene(bool adaptiveForce);
void ReleasePhysicsScene();
// The cloth scene, made on first use with the main scene's values but the
// kit's own pair filter and no reports; null without the kit.
physkit::Scene* GetOrCreateClothScene(const Vector3f& gravity);
physkit::Scene* GetClothScene();
void ReleaseClothScene();
void ReleasePhysicsKit();

// One step of a scene: the completion task is prepared, the step started, and
// the calling thread runs queued jobs until the task ran; then the results
// are fetched, blocking.
void StepPhysicsScene(physkit::Scene& scene, float timeStep, CompletionTask& completion);
