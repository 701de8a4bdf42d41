/*
 * Collects loaded objects and wakes them in a fixed order. Add files each object in a queue chosen
 * by its class, RegisterAll enters them in the ID map, and the two waking methods walk the queues
 * from index 0 upwards. RegisterAll uses the stored pointers, but waking looks each object up
 * again by instance ID, so one that an earlier wake destroyed is skipped. m_Filled keeps a bit for
 * each queue that received an entry, which lets several methods pass over the others.
 */
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

namespace
{

enum ClassTest
{
    kExactly,
    kExactlyEither,
    kDerivedFrom,
    kAnything,
};

// The kinds, tested in this order.
struct KindRow
{
    ClassTest test;
    int32_t classID;
    // Read only for kExactlyEither rows.
    int32_t otherClassID;
    int queue;
};
// The first matching row wins, so narrow rows must stay above broad ones: a class derived from
// Collider2D gets queue 6 and never reaches the Component row. The queue number is also the waking
// order, with game managers (0) first and exact PravikBehaviour (9) after all other kinds.
const KindRow kKindTable[] = {
    {kExactly, ClassID::kAnimator, 0, 8},
    {kExactly, ClassID::kPravikBehaviour, 0, 9},
    {kExactly, ClassID::kClass156, 0, 1},
    {kExactlyEither, ClassID::kRigidbody2D, ClassID::kRigidbody, 5},
    {kDerivedFrom, ClassID::kCollider2D, 0, 6},
    {kExactly, ClassID::kGameObject, 0, 7},
    {kExactly, ClassID::kCanvas, 0, 3},
    {kExactly, ClassID::kRectTransform, 0, 4},
    {kDerivedFrom, ClassID::kComponent, 0, 7},
    {kDerivedFrom, ClassID::kGameManager, 0, 0},
    {kAnything, 0, 0, 2},
};

} // namespace

// Up to 32 entries are sorted by insertion, in place; larger batches go to the library's sort.
// Both are stable, so the choice does not affect the result.
void SortByExecutionOrder(LoadedObjectQueue::Entry* entries, uint64_t count)
{
    if (count > 32)
    {
        std::stable_sort(entries, entries + count, CompareByExecutionOrder);
        return;
    }
    for (uint64_t i = 1; i < count; ++i)
    {
        LoadedObjectQueue::Entry entry = entries[i];
        uint64_t j = i;
        // Stops at the first entry that need not come after this one. IDs 10, 12 and 8 with orders
        // 5, 0 and 0 end up as 12, 8, 10.
        for (; j > 0 && CompareByExecutionOrder(entry, entries[j - 1]); --j)
            entries[j] = entries[j - 1];
        entries[j] = entry;
    }
}

LoadedObjectQueue::LoadedObjectQueue(MemLabelId label)
{
    for (dynamic_array<Entry>& queue : m_Queues)
        queue.set_label(label);
}

// The queues free their own storage.
LoadedObjectQueue::~LoadedObjectQueue() = default;

int LoadedObjectQueue::KindOfClass(int32_t classID)
{
    // The table's answer for a class never changes once the class table is
    // built: remembered per class, since every activation asks it of every
    // component.
    // A remembered answer was checked against the registry when it was
    // stored: it is read before the registry is asked anything.
    static std::atomic<int8_t> s_Known[kKnownKinds] = {};
    if (classID >= 0 && classID < kKnownKinds)
    {
        int8_t known = s_Known[classID].load(std::memory_order_relaxed);
        if (known != 0)
            return known - 1;
    }
    // An ID the registry has no class for is not remembered, so its kind is worked out anew on
    // every call.
    const bool cacheable =
        classID >= 0 && classID < kKnownKinds && classID < GetObjectRegistry().GetClassCount();
    int kind = KindOfClassUncached(classID);
    // Stored plus one, because 0 in the zero-initialised array means not known yet: kind 0 is kept
    // as 1, kind 9 as 10. Threads that race here store the same value, so relaxed order is enough.
    if (cacheable)
        s_Known[classID].store(int8_t(kind + 1), std::memory_order_relaxed);
    return kind;
}

int LoadedObjectQueue::KindOfClassUncached(int32_t classID)
{
    for (const KindRow& row : kKindTable)
    {
        switch (row.test)
        {
        case kExactly:
            if (classID == row.classID)
                return row.queue;
            break;
        case kExactlyEither:
            if (classID == row.classID || classID == row.otherClassID)
                return row.queue;
            break;
        case kDerivedFrom:
            if (IsDerivedFrom(classID, row.classID))
                return row.queue;
            break;
        case kAnything:
            return row.queue;
        }
    }
    // Not reached as long as the table ends with its kAnything row, which gives the same queue.
    return 2;
}

// Allocates nothing itself. Add makes the room when a queue gets an object, so after Reserve(100)
// a batch of game objects alone sizes only queue 7.
void LoadedObjectQueue::Reserve(uint64_t n)
{
    m_Room = n;
}

void LoadedObjectQueue::Add(Object& object)
{
    int32_t classID = object.GetClassID();
    const int kind = KindOfClass(classID);
    dynamic_array<Entry>& queue = m_Queues[kind];
    // Queue 0 is left out and grows as needed.
    if (kind != 0 && queue.capacity() < m_Room) [[unlikely]]
        queue.reserve(m_Room);
    queue.push_back(Entry{&object, object.GetInstanceID(), classID});
    m_Filled |= 1u << kind;
}

void LoadedObjectQueue::Clear()
{
    for (dynamic_array<Entry>& queue : m_Queues)
        queue.clear_dealloc();
    m_Filled = 0;
    m_Room = 0;
}

// Visits set bits only: each step takes the lowest one and filled &= filled - 1 removes it, so 132
// (binary 10000100) clears queues 2 and 7. The reserved room stays in force, unlike after Clear.
void LoadedObjectQueue::ClearKeepingStorage()
{
    for (uint32_t filled = m_Filled; filled != 0; filled &= filled - 1)
        m_Queues[std::countr_zero(filled)].clear();
    m_Filled = 0;
}

uint64_t LoadedObjectQueue::Count() const
{
    uint64_t count = 0;
    for (uint32_t filled = m_Filled; filled != 0; filled &= filled - 1)
        count += m_Queues[std::countr_zero(filled)].size();
    return count;
}

// One lock spans the whole batch, so a thread that takes the same lock sees either none of these
// objects registered or all of them.
void LoadedObjectQueue::RegisterAll()
{
    ObjectMapLock lock;
    for (dynamic_array<Entry>& queue : m_Queues)
        for (Entry& entry : queue)
        {
            entry.object->StampClassID();
            RegisterObjectInIDMap(entry.object);
        }
}

// Within each queue objects wake by ascending instance ID, and execution order plays no part.
void LoadedObjectQueue::AwakeAll(int mode)
{
    for (dynamic_array<Entry>& queue : m_Queues)
    {
        std::sort(queue.begin(), queue.end(), CompareByInstanceID);
        for (const Entry& entry : queue)
            if (Object* object = FindLiveObjectByInstanceID(entry.instanceID))
                object->OnLoaded(mode);
    }
}

// Only the behaviour queue is sorted; the others wake in the order they were added. With check
// set, a queue's objects are all checked before the first of them wakes.
void LoadedObjectQueue::AwakeAllWithConsistency(int mode, bool check)
{
    for (int index = 0; index < kQueueCount; ++index)
    {
        // A wake may add to a queue of this batch: the bits are read again
        // for every queue.
        if ((m_Filled & (1u << index)) == 0)
            continue;
        dynamic_array<Entry>& queue = m_Queues[index];
        if (index == kBehaviourQueue)
            SortByExecutionOrder(queue.data(), queue.size());
        if (check)
            for (const Entry& entry : queue)
                if (Object* object = FindLiveObjectByInstanceID(entry.instanceID))
                    object->CheckConsistency();
        for (const Entry& entry : queue)
            if (Object* object = FindLiveObjectByInstanceID(entry.instanceID))
                object->OnLoaded(mode);
    }
}

// Objects that are gone or are not behaviours count as order 0, the same as a behaviour whose
// order is 0.
int32_t GetScriptExecutionOrder(int32_t instanceID)
{
    Object* object = FindLiveObjectByInstanceID(instanceID);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), ClassID::kPravikBehaviour))
        return 0;
    return GetScriptBinding().ExecutionOrder(object);
}

// Lower order first; on a tie the higher instance ID comes first, the reverse of
// CompareByInstanceID.
bool CompareByExecutionOrder(const LoadedObjectQueue::Entry& a, const LoadedObjectQueue::Entry& b)
{
    int32_t orderA = GetScriptExecutionOrder(a.instanceID);
    int32_t orderB = GetScriptExecutionOrder(b.instanceID);
    if (orderA != orderB)
        return orderA < orderB;
    return a.instanceID > b.instanceID;
}

bool CompareByInstanceID(const LoadedObjectQueue::Entry& a, const LoadedObjectQueue::Entry& b)
{
    return a.instanceID < b.instanceID;
}
