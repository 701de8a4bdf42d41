#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Object;

// A batch of objects that were read, cloned or activated together, made
// visible in the instance-ID map and woken together, kind by kind, so that
// each kind can rely on the kinds before it: managers, the 156 kind, assets, canvases, rect
// transforms, rigid bodies, 2-D colliders, game objects and components,
// animators, script behaviours. Main thread only.
class LoadedObjectQueue
{
public:
    static constexpr int kQueueCount = 10;
    // The last queue: script behaviours, woken by execution order.
    static constexpr int kBehaviourQueue = 9;

    struct Entry
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit LoadedObjectQueue(MemLabelId label);
    ~LoadedObjectQueue();
    LoadedObjectQueue(const LoadedObjectQueue&) = delete;
    LoadedObjectQueue& operator=(const LoadedObjectQueue&) = delete;

    // Room for n entries in each of queues 1 to 9, taken when the queue's first
    // entry comes (queue 0 grows on demand): a batch fills only a few queues,
    // and one no object goes to takes no storage. Clear drops the room.
    void Reserve(uint64_t n);
    void Add(Object& object);
    void Clear();
    // Empties the queues but keeps their storage for the next batch.
    void ClearKeepingStorage();
    // Under the global object mutex: stamps every object's class ID and
    // inserts it into the instance-ID map, in queue order.
    void RegisterAll();
    // Each queue sorted by ascending instance ID, then OnLoaded (mode) on every
    // entry that still resolves to an object.
    void AwakeAll(int mode);
    // Queue 9 sorted by script execution order, the others in insertion order;
    // with check, CheckConsistency on a queue's live entries first.
    void AwakeAllWithConsistency(int mode, bool check);

    const dynamic_array<Entry>& GetQueue(int index) const { return m_Queues[index]; }
    uint64_t Count() const;

    // The queue of a class ID, by the fixed table of kinds.
    static int KindOfClass(int32_t classID);

private:
    static constexpr int kKnownKinds = 512; // above every engine class ID
    static int KindOfClassUncached(int32_t classID);

    dynamic_array<Entry> m_Queues[kQueueCount];
    // Bit i: queue i may hold entries. An activation fills one or two
    // queues of the ten; the wake and the clearing visit only those.
    uint32_t m_Filled = 0;
    uint64_t m_Room = 0; // what Reserve asked of each queue
};

// The script execution order of a script behaviour (lower wakes first), as
// the scripting bridge's binding answers it; 0 for any other object.
int32_t GetScriptExecutionOrder(int32_t instanceID);

// a before b: lower execution order, or with equal orders the higher instance ID.
bool CompareByExecutionOrder(const LoadedObjectQueue::Entry& a, const LoadedObjectQueue::Entry& b);
// Stable, as the wake order of behaviours of one order must be; a short run
// (the usual activation) is sorted in place, without the merge buffer
// std::stable_sort takes.
void SortByExecutionOrder(LoadedObjectQueue::Entry* entries, uint64_t count);
bool CompareByInstanceID(const LoadedObjectQueue::Entry& a, const LoadedObjectQueue::Entry& b);
