#include "runtime/foundation/object/EventManager.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
constexpr uint32_t kNodeSize = sizeof(ObjectEventNode) < 16 ? 16 : uint32_t(sizeof(ObjectEventNode));
// The first slot of each block links the blocks together.
constexpr uint32_t kFirstNodeOffset = kNodeSize;

EventManager* g_EventManager = nullptr;
} // namespace

EventManager::EventManager() = default;

EventManager::~EventManager()
{
    void* block = m_Blocks;
    while (block != nullptr)
    {
        void* previous = *static_cast<void**>(block);
        TAVRO_FREE(kMemPoolAlloc, block);
        block = previous;
    }
}

bool EventManager::AddBlock()
{
    char* block = static_cast<char*>(
        LabelledAlloc(kBlockSize, 16, kMemPoolAlloc, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (block == nullptr)
    {
        ReportMessage("out of memory!", 0, "", __LINE__, kLogModeError, 0);
        return false;
    }
    *reinterpret_cast<void**>(block) = m_Blocks;
    m_Blocks = reinterpret_cast<void**>(block);
    ++m_BlockCount;
    // Link the block's nodes in address order in front of the free list.
    FreeNode* head = m_FreeList;
    for (uint32_t offset = kBlockSize - kNodeSize; offset >= kFirstNodeOffset; offset -= kNodeSize)
    {
        FreeNode* node = reinterpret_cast<FreeNode*>(block + offset);
        node->next = head;
        head = node;
    }
    m_FreeList = head;
    return true;
}

ObjectEventNode* EventManager::NewNode(ObjectEventCallback callback, void* userData, ObjectEventNode* next)
{
    if (m_FreeList == nullptr && !AddBlock())
        return nullptr;
    FreeNode* free = m_FreeList;
    m_FreeList = free->next;
    ObjectEventNode* node = reinterpret_cast<ObjectEventNode*>(free);
    node->userData = userData;
    node->next = next;
    node->callback = callback;
    return node;
}

void EventManager::DeleteNode(ObjectEventNode* node)
{
    if (node == nullptr)
        return;
    FreeNode* free = reinterpret_cast<FreeNode*>(node);
    free->next = m_FreeList;
    m_FreeList = free;
}

void EventManager::DeleteList(ObjectEventNode* head)
{
    while (head != nullptr)
    {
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
