/*
 * Carries work objects from posting threads to the thread that drains them, through two
 * independent queues of the same class. Post wraps the object in a node taken from a pool, and
 * Process executes the object, deletes it and returns the node. The queues exist only between the
 * static initialization and cleanup passes; a post outside that time deletes the object without
 * running it.
 */
#include "runtime/foundation/statics/MainThreadMessageQueue.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/RuntimeStatic.h"
#include "runtime/foundation/threads/LockFreeQueue.h"
#include "runtime/foundation/threads/LockFreeStack.h"

namespace
{
// The queue of message nodes and a pool of free nodes (first payload word:
// the message).
class MessageQueue
{
public:
    MessageQueue() : m_Queue(CreateLockFreeQueue()), m_Pool(CreateLockFreeStack())
    {
        // Eight ready nodes let the first posts go without an allocation.
        for (int i = 0; i < 8; ++i)
            m_Pool->Push(NewNode());
    }
    ~MessageQueue()
    {
        // Runs what is still queued, which also moves those nodes into the pool for the loop below
        // to free. RuntimeStatic has already cleared its pointer by then, so anything these
        // messages post to this queue is deleted unexecuted.
        Process();
        while (void* node = m_Pool->Pop())
            LabelledFree(kMemMessageLoop, node);
        DestroyLockFreeQueue(m_Queue);
        DestroyLockFreeStack(m_Pool);
    }

    void Post(MainThreadMessage* message)
    {
        // Nodes are recycled, so the pool grows to the largest number in use at once and shrinks
        // only on destruction.
        LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(m_Pool->Pop());
        if (node == nullptr)
            node = NewNode();
        SetQueuePayload(node, 0, message);
        m_Queue->Enqueue(node);
    }
    void Process()
    {
        // Runs until the queue is empty: a message posted to this queue by Execute is handled in
        // the same call.
        while (LockFreeQueueNode* node = m_Queue->Dequeue())
        {
            MainThreadMessage* message = static_cast<MainThreadMessage*>(GetQueuePayload(node, 0));
            message->Execute();
            TavroDelete(message, kMemMessageLoop);
            // The node goes back last, once its message has been read out and finished; from here
            // another thread may reuse it.
            m_Pool->Push(node);
        }
    }

private:
    static LockFreeQueueNode* NewNode()
    {
        LockFreeQueueNode* node = static_cast<LockFreeQueueNode*>(
            LabelledAlloc(kMemMessageLoop, sizeof(LockFreeQueueNode), kDefaultMemAlignment, 0, "", __LINE__));
        *node = LockFreeQueueNode{};
        return node;
    }

    LockFreeQueue* m_Queue;
    LockFreeStack* m_Pool;
};

RuntimeStatic<MessageQueue> g_MessageQueue("", "", kMemMessageLoop, kRuntimeStaticCreateOnInit);
RuntimeStatic<MessageQueue> g_CompletedBackgroundObjects("", "", kMemMessageLoop, kRuntimeStaticCreateOnInit);

void Post(RuntimeStatic<MessageQueue>& queue, MainThreadMessage* message)
{
    // Ownership passes to this function on both paths, so the caller must not touch the message
    // afterwards.
    if (MessageQueue* created = queue.Get())
        created->Post(message);
    else
        TavroDelete(message, kMemMessageLoop); // no queue before start-up or after shutdown
}

void Process(RuntimeStatic<MessageQueue>& queue)
{
    if (MessageQueue* created = queue.Get())
        created->Process();
}
} // namespace

void PostMainThreadMessage(MainThreadMessage* message)
{
    Post(g_MessageQueue, message);
}

void ProcessMainThreadMessages()
{
    Process(g_MessageQueue);
}

void PostCompletedBackgroundObject(MainThreadMessage* object)
{
    Post(g_CompletedBackgroundObjects, object);
}

void ProcessCompletedBackgroundObjects()
{
    Process(g_CompletedBackgroundObjects);
}
