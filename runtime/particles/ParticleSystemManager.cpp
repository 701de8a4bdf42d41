/*
 * Runs the per-frame update of the listed particle systems as jobs. BeginUpdateAll unlists systems
 * on inactive game objects, prepares the others, shares out the raycast budget and submits one job
 * per system, waiting at once only for those with collision. EndUpdateAll syncs the rest, sends
 * collision messages and unlists finished systems. Between the two, SyncParticleUpdates can be
 * called at any point: while the manager's updating flag is set it waits for both fences and runs
 * the post-updates. A system's updateListIndex mirrors its slot in the shared list, so the two
 * must change together.
 */
#include "runtime/particles/ParticleSystemManager.h"

#include <algorithm>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/particles/SubEmitters.h"
#include "runtime/particles/SubModule.h"
#include "runtime/scene/GameObject.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"

namespace
{
ParticleSystemManager* g_Manager = nullptr;

class ParticlesModule final : public IParticlesModule
{
public:
    // The global qualifier is needed: the plain name would find this member itself and recurse
    // without end.
    void SyncParticleUpdates(bool flushGraphics) override { ::SyncParticleUpdates(flushGraphics); }
};
ParticlesModule g_ModuleObject;
ParticlesModule* g_Module = nullptr;

// Lists of up to this many systems live on the stack.
constexpr int kStackSystems = 124;

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

bool IsGameObjectActive(const ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void UpdateJob(void* userData)
{
    // A job gets a single pointer, so budget and delta time travel inside the system.
    // BeginUpdateAll must store both before it submits.
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    UpdateSystem(system, system.GetParticles(), false, false, system.raycastBudget, system.frameDeltaTime);
}

void FlushGraphicsFence(ParticleSystemManager& manager)
{
    // Zero means that no fence is pending. The field is cleared before the wait, so a fence is
    // waited for at most once.
    if (manager.pendingGraphicsFence == 0)
        return;
    int fence = int(manager.pendingGraphicsFence);
    manager.pendingGraphicsFence = 0;
    if (GfxDeviceExists())
        GetGfxDevice().WaitOnCPUFence(fence);
}

// A job list: on the stack for up to kStackSystems entries, else temporary.
struct JobList
{
    JobDescription local[kStackSystems];
    dynamic_array<JobDescription> heap{kMemTempAlloc};
    // Points into this same object, so a copied list would still point at the source's array.
    JobDescription* entries = local;
    int count = 0;

    // Add does not check the capacity, so it must cover every system that could be added.
    explicit JobList(int capacity)
    {
        if (capacity > kStackSystems)
        {
            heap.resize_uninitialized(uint64_t(capacity));
            entries = heap.data();
        }
    }
    void Add(ParticleSystem* system) { entries[count++] = JobDescription{&UpdateJob, system}; }
    void SortByCount()
    {
        // Largest particle count first, with ties left in list order: counts 10, 500, 3 are
        // submitted as 500, 10, 3. Lists of more than 64 entries keep their order.
        if (count > 64)
            return;
        std::stable_sort(entries, entries + count,
                         [](const JobDescription& a, const JobDescription& b)
                         {
                             return static_cast<ParticleSystem*>(a.userData)->GetParticleCount() >
                                    static_cast<ParticleSystem*>(b.userData)->GetParticleCount();
                         });
    }
};

void Submit(JobHandle& fence, const JobList& list, uint32_t flags)
{
    if (list.count == 0)
        return;
    // Without a job queue the updates run right here on the calling thread, and the fence is left
    // as it was.
    if (GetJobQueue() == nullptr)
    {
        for (int i = 0; i < list.count; ++i)
            list.entries[i].function(list.entries[i].userData);
        return;
    }
    SubmitJobList(fence, list.entries, list.count, flags);
}
} // namespace

IParticlesModule* GetParticlesModuleObject()
{
    return g_Module;
}

void CreateParticlesModuleObject()
{
    g_Module = &g_ModuleObject;
}

void DestroyParticlesModuleObject()
{
    g_Module = nullptr;
}

ParticleSystemManager* GetParticleSystemManager()
{
    return g_Manager;
}

void CreateParticleSystemManager()
{
    if (g_Manager != nullptr)
        return;
    g_Manager = new ParticleSystemManager();
    g_Manager->updateList.reserve(32);
}

void DestroyParticleSystemManager()
{
    if (g_Manager == nullptr)
        return;
    // Running jobs hold raw system pointers and the fences live in the manager, so both waits must
    // come before the delete.
    WaitForJob(g_Manager->collisionFence);
    WaitForJob(g_Manager->otherFence);
    // Systems can outlive the manager. Index -1 marks them as unlisted, so that a later manager
    // accepts them again.
    for (ParticleSystem* system : g_Manager->updateList)
        system->updateListIndex = -1;
    delete g_Manager;
    g_Manager = nullptr;
}

void AddToUpdateList(ParticleSystem& system)
{
    if (g_Manager == nullptr || system.updateListIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& list = g_Manager->updateList;
    if (list.size() == list.capacity())
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    system.updateListIndex = int32_t(list.size());
    list.push_back(&system);
    system.GetParticles().Reserve(EstimateParticleCapacity(system));
}

void RemoveFromUpdateList(ParticleSystem& system)
{
    if (g_Manager == nullptr || system.updateListIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& list = g_Manager->updateList;
    uint64_t index = uint64_t(system.updateListIndex);
    system.updateListIndex = -1;
    // The last entry fills the gap: removing B from A, B, C, D gives A, D, C, with D's index now
    // 1. List order is not kept, and a loop that removes its current entry must look at the same
    // index again.
    if (index + 1 < list.size())
    {
        list[index] = list.back();
        list[index]->updateListIndex = int32_t(index);
    }
    list.pop_back();
}

void SyncParticleUpdates(bool flushGraphics)
{
    ParticleSystemManager* manager = g_Manager;
    if (manager == nullptr)
        return;
    // BeginUpdateAll sets the flag and it is cleared before the post-updates run, so a nested or
    // repeated call skips this block and a frame's jobs get one round of post-updates.
    if (manager->updating)
    {
        WaitForJob(manager->otherFence);
        WaitForJob(manager->collisionFence);
        // Jobs ran this frame: their post-updates are owed whatever the
        // delta time is now, or the next frame would find them undone.
        manager->updating = false;
        // Every queued sub-emission first: a child's own post-update lets go
        // of the mesh data its parents' emissions still need.
        for (uint64_t i = 0; i < manager->updateList.size(); ++i)
            PerformPendingSubEmissions(*manager->updateList[i]);
        for (uint64_t i = 0; i < manager->updateList.size(); ++i)
            PostUpdate(*manager->updateList[i]);
    }
    if (flushGraphics)
        FlushGraphicsFence(*manager);
}

void SetPendingGraphicsFence(uint64_t fence)
{
    if (g_Manager != nullptr)
        g_Manager->pendingGraphicsFence = fence;
}

void DistributeRaycastBudget(ParticleSystem* const* systems, int count)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the shared budget is 0. Systems of quality 0 or below still get
    // their rays, as they do not draw on it.
    DistributeRaycastBudget(systems, count,
                            quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0);
}

void DistributeRaycastBudget(ParticleSystem* const* systems, int count, int64_t budget, int32_t* firstPass)
{
    ParticleSystem* localGroup[kStackSystems];
    dynamic_array<ParticleSystem*> heapGroup(kMemTempAlloc);
    ParticleSystem** group = localGroup;
    if (count > kStackSystems)
    {
        heapGroup.resize_uninitialized(uint64_t(count));
        group = heapGroup.data();
    }
    int groupSize = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystem& system = *systems[i];
        const CollisionModule& collision = system.GetCollisionModule();
        if (collision.quality != system.collisionQualitySeen)
        {
            // Quality 2 starts a countdown at 4: four calls pass without rays, the fifth may cast,
            // and the countdown starts over. Other qualities may cast on every call.
            int interval = collision.quality == 2 ? 4 : 0;
            system.raycastInterval = interval;
            system.raycastCountdown = interval;
            system.collisionQualitySeen = collision.quality;
        }
        system.raycastBudget = 0;
        if (collision.enabled && collision.type == CollisionModule::kWorld && system.raycastCountdown == 0 &&
            IsGameObjectActive(system))
        {
            if (collision.quality <= 0)
                system.raycastBudget = int32_t(std::min<uint64_t>(system.GetParticleCount(), INT32_MAX));
            else
                group[groupSize++] = &system;
        }
        system.raycastCountdown =
            system.raycastCountdown != 0 ? system.raycastCountdown - 1 : system.raycastInterval;
    }
    if (groupSize == 0)
        return;
    // First pass, equal shares; second pass, the leftover in list order. A budget of 100 over
    // systems with 10, 80 and 50 particles gives a share of 33, so 10, 33 and 33 are taken. The
    // remaining 24 all go to the second system: 10, 57, 33.
    int64_t share = std::max<int64_t>(budget / groupSize, 0);
    for (int i = 0; i < groupSize; ++i)
    {
        int64_t take = std::min<int64_t>(share, int64_t(group[i]->GetParticleCount()));
        group[i]->raycastBudget = int32_t(take);
        budget = std::max<int64_t>(budget - take, 0);
        // Indexed by position among the sharing systems, not by position in the given list, and
        // left untouched when none share.
        if (firstPass != nullptr)
            firstPass[i] = int32_t(take);
    }
    for (int i = 0; i < groupSize; ++i)
    {
        int64_t more =
            std::min<int64_t>(int64_t(group[i]->GetParticleCount()) - group[i]->raycastBudget, budget);
        if (more <= 0)
            continue;
        group[i]->raycastBudget += int32_t(more);
        budget -= more;
    }
}

void BeginUpdateAll()
{
    BeginUpdateAll(FrameDeltaTime());
}

void BeginUpdateAll(float dt)
{
    ParticleSystemManager* manager = g_Manager;
    if (manager == nullptr)
        return;
    // The negated test turns away NaN as well as zero and negative steps.
    if (!(dt > 0.0f))
        return;
    // Jobs of a frame whose end hook never ran are finished first.
    SyncParticleUpdates(true);
    dynamic_array<ParticleSystem*>& list = manager->updateList;
    for (uint64_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        if (!IsGameObjectActive(system))
        {
            // The removal moves the last system into slot i, so i must not advance.
            RemoveFromUpdateList(system);
            continue;
        }
        system.GetState().threadedUpdate = true;
        PreUpdate(system, false, dt);
        ++i;
    }
    manager->updating = true;
    int count = int(list.size());
    DistributeRaycastBudget(list.data(), count);
    JobList collision(count), other(count);
    for (ParticleSystem* system : list)
    {
        system->frameDeltaTime = dt;
        if (system->GetCollisionModule().enabled)
            collision.Add(system);
        else
            other.Add(system);
    }
    collision.SortByCount();
    other.SortByCount();
    // Collision jobs start at once because this function waits for them below. The others may
    // still be running when it returns.
    Submit(manager->collisionFence, collision, kJobFlagStartNow);
    Submit(manager->otherFence, other, kJobFlagDeferred);
    // Collisions query the physics scene: they end before any script runs again.
    if (!manager->collisionFence.IsEmpty())
        WaitForJob(manager->collisionFence);
}

void EndUpdateAll()
{
    ParticleSystemManager* manager = g_Manager;
    if (manager == nullptr)
        return;
    SyncParticleUpdates(true);
    dynamic_array<ParticleSystem*>& list = manager->updateList;
    for (ParticleSystem* system : list)
    {
        CollisionModule& collision = system->GetCollisionModule();
        if (collision.enabled && collision.collisionMessages && IsGameObjectActive(*system))
        {
            system->GetParticles().SwapCollisionEvents();
            system->GetParticles().SendCollisionMessages(*system);
        }
    }
    for (uint64_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        ParticleUpdateState& state = system.GetState();
        // Both conditions are needed: a system that still emits may have no particles for a while
        // and has to stay listed.
        if (system.GetParticleCount() == 0 && state.playing && state.stopEmitting)
        {
            state.playing = false;
            RemoveFromUpdateList(system);
            continue;
        }
        ++i;
    }
}

void PostUpdate(ParticleSystem& system)
{
    ParticleUpdateState& state = system.GetState();
    state.threadedUpdate = false;
    // Stays ahead of the releases below, since a pending sub-emission can still need the mesh data
    // that ReleaseMeshData lets go.
    PerformPendingSubEmissions(system);
    ReleaseSubEmitterTables(system);
    AppendStaging(system);
    ExternalForcesModule::FreeWindZoneRecords(state);
    system.GetCollisionModule().ReleasePlanes();
    system.GetShapeModule().ReleaseMeshData();
    system.PushBoundsToRenderer();
    if (state.scalingChanged)
    {
        state.scalingChanged = false;
        if (Transform* transform =
                system.GetGameObjectPtr() != nullptr ? system.GetGameObject().FindTransform() : nullptr)
            transform->NotifyChanged(8);
    }
}
