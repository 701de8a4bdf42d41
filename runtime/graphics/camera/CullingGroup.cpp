/*
 * Classifies the bounding spheres of registered groups by camera visibility and distance band, and
 * reports the changes to each group's listeners. The manager keeps a global list without a lock.
 * CullAndSendEvents records every group's inputs, spreads the spheres over jobs that write one
 * state byte per sphere, waits for them, and then compares new and previous states for the groups
 * that target the camera. Listeners run on the calling thread after that wait. Sphere arrays stay
 * with the caller, who must keep them alive while a group points at them.
 */
#include "runtime/graphics/camera/CullingGroup.h"

#include "runtime/foundation/jobs/BackgroundJobQueue.h"
#include "runtime/foundation/jobs/BlockRanges.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/graphics/culling/CullingNodeTests.h"
#include "runtime/graphics/culling/SceneCullingJobs.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
constexpr int kMinimumSpheresPerJob = 256;

dynamic_array<CullingGroup*>* g_Groups = nullptr;

// The list exists only between these two callbacks. Nulling the pointer at cleanup lets a group
// destroyed later skip its unregistration.
const StaticInitAndCleanupRegistration g_GroupsLifetime(
    [](void*)
    {
        if (g_Groups == nullptr)
            g_Groups = TavroNew<dynamic_array<CullingGroup*>>(kMemCulling, kMemCulling);
    },
    [](void*)
    {
        TavroDelete(g_Groups, kMemCulling);
        g_Groups = nullptr;
    });

enum GroupMode : uint8_t
{
    kModeVisibility = 1,
    kModeDistance = 2,
};

// One group's inputs for the jobs.
struct GroupRecord
{
    // The pointers here are borrowed from the group and from the owner of the sphere array:
    // nothing may resize or free that memory until the jobs are done.
    const Sphere* spheres;
    uint8_t* states;
    uint8_t mode;
    Vector3f reference;
    const float* thresholds;
    int32_t thresholdCount;
    bool keepBeyondLastVisible;
};

// A run of one group's spheres.
struct Piece
{
    // Index into GroupJobData::groups, which is filled in the order of the manager's list.
    int32_t group;
    int32_t first;
    int32_t count;
};

struct GroupJobData
{
    const SceneCullingParameters* parameters;
    dynamic_array<GroupRecord> groups = dynamic_array<GroupRecord>(kMemTempJobAlloc);
    dynamic_array<Piece> pieces = dynamic_array<Piece>(kMemTempJobAlloc);
    // Job j covers pieces [jobStarts[j], jobStarts[j + 1]).
    dynamic_array<int32_t> jobStarts = dynamic_array<int32_t>(kMemTempJobAlloc);
};

// Distance goes first because it overwrites the whole state byte; the visible bit is then set or
// cleared beside the band. Pieces never overlap, so jobs write separate bytes and need no lock.
void CullPiece(const GroupJobData& data, const Piece& piece)
{
    const GroupRecord& group = data.groups[uint64_t(piece.group)];
    uint8_t* states = group.states;
    const int32_t end = piece.first + piece.count;
    if ((group.mode & kModeDistance) != 0)
    {
        for (int32_t i = piece.first; i < end; ++i)
        {
            const Sphere& sphere = group.spheres[i];
            // Works in squared units and so needs no root. A sphere 6 away with radius 4 gives 36
            // - 16 = 20; against a threshold of 5, stored as 25, it is still in band 0.
            const float d = SqrMagnitude(sphere.center - group.reference) - sphere.radius * sphere.radius;
            // The band is the number of thresholds exceeded, whatever their order. With 25 and 100
            // stored, d = 96 gives band 1 and d = 120 gives band 2, which equals the count and
            // means beyond the last.
            int32_t band = 0;
            for (int32_t t = 0; t < group.thresholdCount; ++t)
                band += d > group.thresholds[t] ? 1 : 0;
            states[i] = uint8_t(band);
        }
    }
    // A group that targets another camera takes the else branch: its bands are still updated when
    // it has thresholds, but it loses the visible bit.
    if ((group.mode & kModeVisibility) != 0)
        MarkSpheresInPlanes(*data.parameters, group.spheres, piece.first, piece.count, states,
                            CullingGroup::kVisibleBit, true);
    else
        for (int32_t i = piece.first; i < end; ++i)
            states[i] = uint8_t(states[i] & ~CullingGroup::kVisibleBit);
    // Beyond the last threshold a sphere counts as out of sight unless the
    // group keeps it; without thresholds there is no last one.
    if ((group.mode & kModeDistance) != 0 && !group.keepBeyondLastVisible)
        for (int32_t i = piece.first; i < end; ++i)
            if ((states[i] & CullingGroup::kDistanceMask) >= group.thresholdCount)
                states[i] = uint8_t(states[i] & ~CullingGroup::kVisibleBit);
}

void CullGroupsJob(void* userData, unsigned index)
{
    const GroupJobData& data = *static_cast<GroupJobData*>(userData);
    for (int32_t p = data.jobStarts[index]; p < data.jobStarts[index + 1]; ++p)
        CullPiece(data, data.pieces[uint64_t(p)]);
}

void FreeGroupJobData(void* userData)
{
    TavroDelete(static_cast<GroupJobData*>(userData), kMemTempJobAlloc);
}

// Whether the group is still registered (an event method may have disposed it).
bool IsRegistered(const CullingGroup* group)
{
    // Compares addresses without following the argument, so it can be asked about a group that is
    // already deleted. The list must exist; CullAndSendEvents has found it non-empty before it
    // gets here.
    for (const CullingGroup* registered : *g_Groups)
        if (registered == group)
            return true;
    return false;
}

void DestroyQueuedGroup(void* group)
{
    TavroDelete(static_cast<CullingGroup*>(group), kMemCulling);
}
} // namespace

CullingGroup::CullingGroup() = default;

// Unregisters first, so that the manager's list keeps no pointer to a destroyed group.
CullingGroup::~CullingGroup()
{
    CullingGroupManager::RemoveGroup(*this);
    ScriptingGCHandleFree(m_ManagedHandle);
    ScriptingGCHandleFree(m_SecondHandle);
}

void CullingGroup::SetBoundingSpheres(const Sphere* spheres, int32_t capacity)
{
    m_Spheres = spheres;
    m_SphereCapacity = spheres != nullptr && capacity > 0 ? capacity : 0;
    // Applies the old count to the new capacity: 100 spheres with room for 60 become 60, and a
    // larger array later does not bring the 100 back. A null array has capacity 0 and leaves no
    // spheres.
    SetBoundingSphereCount(m_SphereCount);
}

void CullingGroup::SetBoundingSphereCount(int32_t count)
{
    if (count < 0)
        count = 0;
    if (count > m_SphereCapacity)
        count = m_SphereCapacity;
    m_SphereCount = count;
    // Both arrays keep the length of the count, because the jobs and the event loop index them by
    // sphere. Added entries start at 0, so a new sphere found visible at the next cull counts as a
    // change.
    m_States.resize_initialized(uint64_t(count), 0);
    m_PreviousStates.resize_initialized(uint64_t(count), 0);
}

void CullingGroup::SetBoundingDistances(const float* distances, int32_t count)
{
    if (distances == nullptr || count < 0)
        count = 0;
    // A band can equal the threshold count, so 127 thresholds need the values 0 to 127, which
    // leaves one bit of the state byte for visibility.
    if (count > kMaxDistanceThresholds)
    {
        WarningString("Culling group: only the first 127 bounding distances are used.");
        count = kMaxDistanceThresholds;
    }
    m_Thresholds.resize_uninitialized(uint64_t(count));
    // Squared once here to match the squared distances in CullPiece. The values are copied, so the
    // caller's array is not needed afterwards.
    for (int32_t i = 0; i < count; ++i)
        m_Thresholds[uint64_t(i)] = distances[i] * distances[i];
}

void CullingGroup::SetDistanceReferencePoint(const Vector3f& point)
{
    m_ReferencePoint = point;
    // The transform has to go, since GetReferencePoint prefers it to the point whenever it
    // resolves.
    m_ReferenceTransform = PPtr<Transform>();
}

void CullingGroup::SetDistanceReferenceTransform(PPtr<Transform> transform)
{
    m_ReferenceTransform = transform;
}

void CullingGroup::SetEventSink(EventSink sink, void* data)
{
    m_Sink = sink;
    m_SinkData = data;
}

void CullingGroup::SetManagedObject(ScriptingObjectPtr object)
{
    ScriptingGCHandleFree(m_ManagedHandle);
    m_ManagedHandle = object != nullptr ? ScriptingGCHandleNew(object) : 0;
}

uint8_t CullingGroup::GetState(int32_t index) const
{
    return index >= 0 && index < m_SphereCount ? m_States[uint64_t(index)] : 0;
}

// The stored point also serves as the fallback when the transform no longer resolves.
Vector3f CullingGroup::GetReferencePoint() const
{
    if (Transform* transform = m_ReferenceTransform.Get())
        return transform->GetPosition();
    return m_ReferencePoint;
}

// Calls the native sink first, then the managed method; either may be absent. The count can be 0,
// because the caller sends both passes even when nothing changed. The events are valid only during
// the call, as the caller reuses their buffer.
void CullingGroup::SendEvents(const CullingGroupEvent* events, int32_t count)
{
    if (m_Sink != nullptr)
        m_Sink(*this, events, count, m_SinkData);
    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(m_ManagedHandle);
    if (target == nullptr || GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingMethodHandle method = GetEngineScriptingClassTable().cullingGroupSendEvents;
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.SetTarget(target);
    invocation.AddPointer(const_cast<CullingGroupEvent*>(events));
    invocation.AddInt(count);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// ---- manager

void CullingGroupManager::AddGroup(CullingGroup& group)
{
    // An index of -1 marks a group as unregistered; testing it keeps a group from entering the
    // list twice.
    if (g_Groups == nullptr || group.m_ManagerIndex != -1)
        return;
    group.m_ManagerIndex = int32_t(g_Groups->size());
    g_Groups->push_back(&group);
}

void CullingGroupManager::RemoveGroup(CullingGroup& group)
{
    const int32_t index = group.m_ManagerIndex;
    if (g_Groups == nullptr || index < 0 || uint64_t(index) >= g_Groups->size())
        return;
    // The last entry fills the gap, so removal takes constant time but changes the order. The
    // group may itself be that last entry, which is why its own index is reset to -1 only at the
    // end.
    CullingGroup* last = g_Groups->back();
    (*g_Groups)[uint64_t(index)] = last;
    last->m_ManagerIndex = index;
    g_Groups->pop_back();
    group.m_ManagerIndex = -1;
}

int32_t CullingGroupManager::GetGroupCount()
{
    return g_Groups != nullptr ? int32_t(g_Groups->size()) : 0;
}

CullingGroup* CullingGroupManager::GetGroup(int32_t index)
{
    return index >= 0 && index < GetGroupCount() ? (*g_Groups)[uint64_t(index)] : nullptr;
}

void CullingGroupManager::CullAndSendEvents(const SceneCullingParameters& parameters,
                                            int32_t cameraInstanceID, JobHandle dependency)
{
    if (GetGroupCount() == 0)
        return;
    GroupJobData* data = TavroNew<GroupJobData>(kMemTempJobAlloc);
    // Only the address is kept, which is enough because this call waits for the jobs before it
    // returns.
    data->parameters = &parameters;
    int32_t total = 0;
    for (CullingGroup* group : *g_Groups)
    {
        GroupRecord record;
        record.spheres = group->m_Spheres;
        record.states = group->m_States.data();
        record.mode = group->m_TargetCamera == cameraInstanceID ? kModeVisibility : 0;
        if (!group->m_Thresholds.empty())
            record.mode |= kModeDistance;
        record.reference = group->GetReferencePoint();
        record.thresholds = group->m_Thresholds.data();
        record.thresholdCount = int32_t(group->m_Thresholds.size());
        record.keepBeyondLastVisible = group->m_KeepBeyondLastVisible;
        data->groups.push_back(record);
        total += group->m_SphereCount;
    }

    // Cut the groups into pieces so that no job gets more than its quota;
    // a piece never spans two groups.
    const int32_t jobCount = CalculateJobBlockCount(total, kMinimumSpheresPerJob);
    // Rounded up so that the jobs cover every sphere. Two groups of 500 over 3 jobs give a quota
    // of 334: the pieces are 334, 166, 168 and 332 long, and jobStarts becomes 0, 1, 3, 4, so the
    // second job takes the end of one group and the start of the next.
    const int32_t quota = total > 0 ? (total + jobCount - 1) / jobCount : 0;
    int32_t fill = 0;
    data->jobStarts.push_back(0);
    for (int32_t g = 0; g < int32_t(g_Groups->size()); ++g)
    {
        int32_t first = 0;
        const int32_t count = (*g_Groups)[uint64_t(g)]->m_SphereCount;
        while (first < count)
        {
            const int32_t size = count - first < quota - fill ? count - first : quota - fill;
            data->pieces.push_back(Piece{g, first, size});
            first += size;
            fill += size;
            if (fill == quota)
            {
                data->jobStarts.push_back(int32_t(data->pieces.size()));
                fill = 0;
            }
        }
    }
    // Closes the last job when it stayed below its quota.
    if (fill > 0)
        data->jobStarts.push_back(int32_t(data->pieces.size()));
    const int jobs = int(data->jobStarts.size()) - 1;
    if (jobs > 0)
    {
        JobHandle fence;
        // The data goes along with the function that frees it, so it must not be touched after
        // this call.
        SubmitCullingParallelJob(fence, &CullGroupsJob, data, jobs, dependency, &FreeGroupJobData);
        WaitForCullingJob(fence);
    }
    else
        FreeGroupJobData(data);

    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    // An event method may dispose groups: walk a copy of the list.
    dynamic_array<CullingGroup*> groups(*g_Groups);
    for (CullingGroup* group : groups)
    {
        if (!IsRegistered(group) || group->m_TargetCamera != cameraInstanceID)
            continue;
        // Pass 0 reports changed spheres that are now visible, pass 1 those now out of sight. A
        // sphere that only changed its band goes by its current visibility.
        for (int pass = 0; pass < 2; ++pass)
        {
            events.clear();
            for (int32_t i = 0; i < group->m_SphereCount; ++i)
            {
                const uint8_t now = group->m_States[uint64_t(i)];
                const uint8_t before = group->m_PreviousStates[uint64_t(i)];
                const bool visible = (now & CullingGroup::kVisibleBit) != 0;
                if (now == before || visible != (pass == 0))
                    continue;
                events.push_back(CullingGroupEvent{i, before, now, {0, 0}});
                // Only reported changes are taken over. Groups skipped for this camera keep their
                // previous states, so the comparison waits until their own camera culls.
                group->m_PreviousStates[uint64_t(i)] = now;
            }
            group->SendEvents(events.data(), int32_t(events.size()));
            // A listener of pass 0 may have deleted the group, so this must be known before pass 1
            // reads it.
            if (!IsRegistered(group))
                break;
        }
    }
}

// ---- lifetime through the managed object

CullingGroup* CreateCullingGroup()
{
    CullingGroup* group = TavroNew<CullingGroup>(kMemCulling);
    CullingGroupManager::AddGroup(*group);
    return group;
}

void DisposeCullingGroup(std::atomic<CullingGroup*>& nativePointer)
{
    // The exchange hands the pointer to one caller only: if disposal and finalization meet, the
    // other one gets null and the group is not deleted twice.
    CullingGroup* group = nativePointer.exchange(nullptr, std::memory_order_acq_rel);
    TavroDelete(group, kMemCulling);
}

void FinalizeCullingGroup(std::atomic<CullingGroup*>& nativePointer)
{
    CullingGroup* group = nativePointer.exchange(nullptr, std::memory_order_acq_rel);
    if (group == nullptr)
        return;
    ErrorString(
        "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This "
        "will likely result in a crash.");
    // Deletion is put off to the main thread because the destructor edits the manager's unlocked
    // list, which a cull may be walking there.
    BackgroundJobQueue::Get().QueueMainThreadCallback(&DestroyQueuedGroup, group);
}
