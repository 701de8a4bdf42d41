/*
 * Starts and stops the 3-D physics kit and runs its scenes on the engine's own memory, logging and
 * job queue. CreatePhysicsKit must succeed before a scene can be made, as the scenes come from the
 * physics object it creates. StepPhysicsScene then drives a scene: the kit hands tasks to the
 * dispatcher, these become jobs, and the calling thread helps to run them until the completion
 * task is done. ReleasePhysicsKit takes everything down again, scenes first.
 */
#include "runtime/physics/PhysicsKitGlue.h"

#include <thread>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/physics/CharacterControllerCallbacks.h"
#include "runtime/physics/CollisionReports.h"

namespace
{
physkit::Foundation* g_Foundation = nullptr;
physkit::Physics* g_Physics = nullptr;
physkit::Cooking* g_Cooking = nullptr;
physkit::Scene* g_Scene = nullptr;
physkit::Scene* g_ClothScene = nullptr;
// Scene descriptors take this object's address, so it has static lifetime and outlasts the scenes.
PhysxJobDispatcher g_Dispatcher;

// NovodexAllocator: the kit's memory, 16-byte aligned, under the physics label.
void* KitAllocate(void*, size_t size, const char*, const char* file, int line)
{
    // The label must be the one KitDeallocate frees with.
    return LabelledAlloc(kMemPhysics, size, kDefaultMemAlignment, 0, file, line);
}

void KitDeallocate(void*, void* pointer)
{
    LabelledFree(kMemPhysics, pointer);
}

// ErrorStream: debug information is logged once; debug and performance
// warnings are dropped; everything else is an error with the kit's position.
void KitReport(void*, int code, const char* message, const char* file, int line)
{
    if (code == physkit::kErrorDebugInfo)
    {
        LogMessageOnce(message, kLogModeLog, 0);
        return;
    }
    if (code == physkit::kErrorDebugWarning || code == physkit::kErrorPerfWarning)
        return;
    ReportMessage(message, 0, file, line, kLogModeError, 0);
}

void RunKitTask(void* data)
{
    auto* task = static_cast<physkit::Task*>(data);
    task->Run();
    // Release comes last, and the task is not touched after it, since it may no longer exist.
    task->Release();
}
} // namespace

void PhysxJobDispatcher::SubmitTask(physkit::Task& task)
{
    if (GetJobQueue() == nullptr)
    {
        RunKitTask(&task);
        return;
    }
    JobHandle handle;
    ::SubmitJob(handle, &RunKitTask, &task);
}

uint32_t PhysxJobDispatcher::GetWorkerCount() const
{
    // Zero workers matches SubmitTask, which runs tasks on the submitting thread when there is no
    // queue.
    return GetJobQueue() != nullptr ? uint32_t(GetJobWorkerCount()) : 0;
}

physkit::Physics* GetPhysicsSDK()
{
    return g_Physics;
}

physkit::Scene* GetPhysicsScene()
{
    return g_Scene;
}

physkit::Cooking* GetPhysicsCooking()
{
    return g_Cooking;
}

PhysxJobDispatcher& GetPhysxJobDispatcher()
{
    return g_Dispatcher;
}

bool CreatePhysicsKit()
{
    g_Foundation = physkit::CreateFoundation(physkit::kKitVersion, {&KitAllocate, &KitDeallocate, nullptr},
                                             {&KitReport, nullptr});
    if (g_Foundation == nullptr)
    {
        ReportMessage("Couldn't load physics", 0, "", __LINE__, kLogModeError, 0);
        return false;
    }
    // The mask has all bits set except those of the two warning kinds, which KitReport also drops
    // if they still arrive.
    g_Foundation->SetErrorLevel(~uint32_t(physkit::kErrorDebugWarning | physkit::kErrorPerfWarning));
    physkit::TolerancesScale scale;
    scale.length = 1;
    scale.mass = 1000;
    scale.speed = 10;
    g_Physics = physkit::CreatePhysics(physkit::kKitVersion, *g_Foundation, scale);
    if (g_Physics == nullptr)
    {
        ReportMessage("Couldn't load physics", 0, "", __LINE__, kLogModeError, 0);
        // Undoes the first step, so a failed start leaves no foundation behind and both pointers
        // null.
        g_Foundation->Release();
        g_Foundation = nullptr;
        return false;
    }
    physkit::CookingParams params;
    params.scale = scale;
    params.targetPlatform = 3;
    params.skinWidth = 0.025f * scale.length;
    // An area grows with the square of the length: length 1 gives 0.06, and length 2 would give
    // 0.24. The skin width above is a length and scales once.
    params.areaTestEpsilon = 0.06f * scale.length * scale.length;
    params.meshSizePerformanceTradeOff = 0.55f;
    g_Cooking = physkit::CreateCooking(physkit::kKitVersion, *g_Foundation, params);
    return true;
}

physkit::Scene* CreatePhysicsScene(bool adaptiveForce)
{
    if (g_Physics == nullptr)
        return nullptr;
    const physkit::TolerancesScale& scale = g_Physics->GetTolerancesScale();
    physkit::SceneDesc desc;
    desc.gravity = physkit::Vec3{0, -9.81f, 0};
    desc.filterShader = &PhysicsFilterShader;
    desc.cpuDispatcher = &g_Dispatcher;
    // With the speed scale of 10 set in CreatePhysicsKit, the threshold is 2.
    desc.bounceThresholdVelocity = 0.2f * scale.speed;
    desc.enableCCD = true;
    desc.adaptiveForce = adaptiveForce;
    g_Scene = g_Physics->CreateScene(desc);
    if (g_Scene != nullptr)
        g_Scene->SetGravity(physkit::Vec3{0, -9.81f, 0});
    // Runs after g_Scene has been assigned, and also when the scene could not be created.
    RecreateControllerManager();
    return g_Scene;
}

void ReleasePhysicsScene()
{
    if (g_Scene != nullptr)
        g_Scene->Release();
    g_Scene = nullptr;
}

physkit::Scene* GetOrCreateClothScene(const Vector3f& gravity)
{
    // An existing cloth scene is returned as it is, and the gravity argument is then ignored; it
    // counts only on the call that creates the scene.
    if (g_ClothScene != nullptr || g_Physics == nullptr)
        return g_ClothScene;
    const physkit::TolerancesScale& scale = g_Physics->GetTolerancesScale();
    physkit::SceneDesc desc;
    desc.cpuDispatcher = &g_Dispatcher;
    desc.bounceThresholdVelocity = 0.2f * scale.speed;
    g_ClothScene = g_Physics->CreateScene(desc);
    if (g_ClothScene != nullptr)
        g_ClothScene->SetGravity(ToKit(gravity));
    return g_ClothScene;
}

physkit::Scene* GetClothScene()
{
    return g_ClothScene;
}

void ReleaseClothScene()
{
    if (g_ClothScene != nullptr)
        g_ClothScene->Release();
    g_ClothScene = nullptr;
}

void ReleasePhysicsKit()
{
    // Goes in reverse order of creation: scenes come from the physics object, and the physics
    // object and the cooking were made with the foundation. Each pointer is cleared, so a second
    // call finds nothing to release.
    ReleaseClothScene();
    ReleasePhysicsScene();
    if (g_Cooking != nullptr)
        g_Cooking->Release();
    g_Cooking = nullptr;
    if (g_Physics != nullptr)
        g_Physics->Release();
    g_Physics = nullptr;
    if (g_Foundation != nullptr)
        g_Foundation->Release();
    g_Foundation = nullptr;
}

void StepPhysicsScene(physkit::Scene& scene, float timeStep, CompletionTask& completion)
{
    // Clears the done flag before the step starts. A task reused from the previous step would
    // otherwise look finished at once and end the wait too early.
    completion.Prepare(scene.GetCpuDispatcher());
    if (!scene.Simulate(timeStep, &completion))
        return;
    // Gives up this thread's own hold on the task, which must happen before the wait, because the
    // loop ends only once the task has run.
    completion.RemoveReference();
    // The step progresses without workers too: this thread runs the jobs.
    while (!completion.IsDone())
        if (!ExecuteOneJob())
            std::this_thread::yield();
    // Reached only after the completion task ran; IsDone's acquire load pairs with the release
    // store in Run, so what was written before that store is visible here.
    scene.FetchResults(true);
}
