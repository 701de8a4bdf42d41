/*
 * Carves event-list nodes out of one fixed-size pool, which is allocated on first access and
 * returns all its blocks when the manager is destroyed.
 */
#include "runtime/foundation/object/EventManager.h"

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
EventManager* g_EventManager = nullptr;
} // namespace

EventManager::EventManager()
    : m_Pool("EventManager", uint32_t(sizeof(ObjectEventNode)), kBlockSize, kMemPoolAlloc, 16)
{
}

ObjectEventNode* EventManager::NewNode(ObjectEventCallback callback, void* userData, ObjectEventNode* next)
{
    void* memory = m_Pool.Allocate();
    if (memory == nullptr)
        return nullptr;
    return new (memory) ObjectEventNode{userData, next, callback};
}

void EventManager::DeleteNode(ObjectEventNode* node)
{
    // No destructor runs here; the node's memory just goes back to the pool.
    m_Pool.Deallocate(node);
}

void EventManager::DeleteList(ObjectEventNode* head)
{
    while (head != nullptr)
    {
        // The link is read first, because the node's memory belongs to the pool once it is
        // deleted.
        ObjectEventNode* next = head->next;
        DeleteNode(head);
        head = next;
    }
}

EventManager& GetEventManager()
{
    if (g_EventManager == nullptr)
        g_EventManager = TavroNew<EventManager>(kMemManager);
    return *g_EventManager;
}

void DestroyEventManager()
{
    TavroDelete(g_EventManager, kMemManager);
    g_EventManager = nullptr;
}
