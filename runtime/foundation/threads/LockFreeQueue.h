#pragma once

#include <atomic>

#include "runtime/foundation/threads/VersionedHead.h"

// A queue node: the next link and three payload words.
struct LockFreeQueueNode
{
    LockFreeQueueNode* next;
    void* payload[3];
};

// Payload words are read by dequeuers that may lose their race and discard
// what they read, possibly while the node is already being reused: they are
// accessed atomically so that this is never a data race.
inline void SetQueuePayload(LockFreeQueueNode* node, int index, void* value)
{
    __atomic_store_n(&node->payload[index], value, __ATOMIC_RELAXED);
}
inline void* GetQueuePayload(const LockFreeQueueNode* node, int index)
{
    return __atomic_load_n(&node->payload[index], __ATOMIC_RELAXED);
}

// A lock-free first-in-first-out queue for any number of producers and
// consumers. Enqueue is wait-free (one exchange of the tail). A dequeue hands
// back a different node than the one enqueued, carrying that node's payload:
// the dequeued element's own node becomes the queue's new dummy. Nodes are
// recycled, never given back to the system while the queue is in use.
class LockFreeQueue
{
public:
    explicit LockFreeQueue(LockFreeQueueNode* dummy);
    LockFreeQueueNode* GetDummy() const { return static_cast<LockFreeQueueNode*>(m_Head.ReadPointer()); }

    void Enqueue(LockFreeQueueNode* node);
    void EnqueueChain(LockFreeQueueNode* first, LockFreeQueueNode* last);
    LockFreeQueueNode* Dequeue();
    bool IsEmpty() const;

private:
    VersionedHead m_Head;
    std::atomic<LockFreeQueueNode*> m_Tail;
};

// Made and freed under label 10 "Thread", with the dummy node.
LockFreeQueue* CreateLockFreeQueue();
// A node of label 10 with every word cleared. Its memory may have been a node
// whose link another thread still reads (a dequeuer that lost its race), so
// its words are written atomically, never by a plain initialization.
LockFreeQueueNode* NewLockFreeQueueNode();
void DestroyLockFreeQueue(LockFreeQueue* queue);
