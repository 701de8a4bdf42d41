#pragma once

#include <cstdint>

#include "runtime/foundation/object/Object.h"
#include "runtime/foundation/statics/FixedSizePool.h"

// The pool every object's event nodes come from, so adding and removing event
// callbacks never touches the general allocator: a fixed-size pool named
// "EventManager" of node-sized elements in 4,096-byte blocks under the
// PoolAlloc label. Blocks are freed only when the manager is destroyed.
class EventManager
{
public:
    static constexpr uint32_t kBlockSize = 4096;

    EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // A node with the given fields, or null when memory is exhausted.
    ObjectEventNode* NewNode(ObjectEventCallback callback, void* userData, ObjectEventNode* next);
    void DeleteNode(ObjectEventNode* node);
    // Returns every node of a list.
    void DeleteList(ObjectEventNode* head);

    uint64_t GetBlockCount() const { return m_Pool.GetBlockCount(); }
    const FixedSizePool& GetPool() const { return m_Pool; }

private:
    FixedSizePool m_Pool;
};

// The process-wide event-node pool, made under the Manager label by the object
// model's static initialization (or on first use before it) and destroyed by
// its cleanup.
EventManager& GetEventManager();
void DestroyEventManager();
