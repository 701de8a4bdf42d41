#pragma once

#include <cstdint>

#include "runtime/foundation/object/Object.h"

// The pool every object's event nodes come from, so adding and removing event
// callbacks never touches the general allocator. Nodes are carved from
// 4,096-byte blocks under the PoolAlloc label and recycled through a free
// list; blocks are freed only when the manager is destroyed.
class EventManager
{
public:
    static constexpr uint32_t kBlockSize = 4096;

    EventManager();
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // A node with the given fields, or null when memory is exhausted.
    ObjectEventNode* NewNode(ObjectEventCallback callback, void* userData, ObjectEventNode* next);
    void DeleteNode(ObjectEventNode* node);
    // Returns every node of a list.
    void DeleteList(ObjectEventNode* head);

    uint32_t GetBlockCount() const { return m_BlockCount; }

private:
    struct FreeNode
    {
        FreeNode* next;
    };
    bool AddBlock();

    FreeNode* m_FreeList = nullptr;
    void** m_Blocks = nullptr; // each block's first word links to the previous block
    uint32_t m_BlockCount = 0;
};

// The process-wide event-node pool (made on first use, destroyed by
// DestroyEventManager at shutdown).
EventManager& GetEventManager();
void DestroyEventManager();
