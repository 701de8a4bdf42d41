/*
 * A linked list behind a dummy node: producers exchange the tail and then link the old tail to
 * their chain, while consumers swing a versioned head to the next node and leave with the old
 * dummy. Only payload words move between nodes.
 */
#include "runtime/foundation/threads/LockFreeQueue.h"

#include "runtime/foundation/memory/MemoryManager.h"

LockFreeQueue::LockFreeQueue(LockFreeQueueNode* dummy) : m_Tail(dummy)
{
    StoreNextLink(dummy, nullptr);
    m_Head.Store(dummy, 0);
}

void LockFreeQueue::Enqueue(LockFreeQueueNode* node)
{
    EnqueueChain(node, node);
}

void LockFreeQueue::EnqueueChain(LockFreeQueueNode* first, LockFreeQueueNode* last)
{
    // Must come before the exchange: once last is the tail, another producer may link its chain
    // there, and a late null would cut that chain off.
    StoreNextLink(last, nullptr);
    LockFreeQueueNode* previous = m_Tail.exchange(last, std::memory_order_acq_rel);
    // Until this store the queue looks shorter to consumers.
    StoreNextLink(previous, first);
}

LockFreeQueueNode* LockFreeQueue::Dequeue()
{
    for (;;)
    {
        VersionedHead::Value old = m_Head.Read();
        LockFreeQueueNode* head = static_cast<LockFreeQueueNode*>(old.pointer);
        LockFreeQueueNode* next = static_cast<LockFreeQueueNode*>(LoadNextLink(head));
        if (next == nullptr)
            return nullptr;
        // Copied before the swap, because once the head has moved another consumer may take next
        // as its old dummy and overwrite these words.
        void* payload[3];
        for (int i = 0; i < 3; ++i)
            payload[i] = GetQueuePayload(next, i);
        if (!m_Head.CompareAndSwap(old, {next, old.version + 1}))
            continue;
        for (int i = 0; i < 3; ++i)
            SetQueuePayload(head, i, payload[i]);
        return head;
    }
}

bool LockFreeQueue::IsEmpty() const
{
    return LoadNextLink(m_Head.ReadPointer()) == nullptr;
}

LockFreeQueueNode* NewLockFreeQueueNode()
{
    auto* node = static_cast<LockFreeQueueNode*>(TAVRO_MALLOC(kMemThread, sizeof(LockFreeQueueNode)));
    StoreNextLink(node, nullptr);
    for (int i = 0; i < 3; ++i)
        SetQueuePayload(node, i, nullptr);
    return node;
}

LockFreeQueue* CreateLockFreeQueue()
{
    return TavroNew<LockFreeQueue>(kMemThread, NewLockFreeQueueNode());
}

void DestroyLockFreeQueue(LockFreeQueue* queue)
{
    if (queue == nullptr)
        return;
    TavroDelete(queue->GetDummy(), kMemThread);
    TavroDelete(queue, kMemThread);
}
