/*
 * Keeps an intrusive doubly linked list headed by g_Head; the nodes belong to the callers, so
 * linking and unlinking allocate nothing and do nothing when repeated.
 */
#include "runtime/shaders/MaterialCacheList.h"

namespace
{
MaterialCacheNode* g_Head = nullptr;
} // namespace

void LinkMaterialCacheNode(MaterialCacheNode& node)
{
    if (node.linked)
        return;
    node.previous = nullptr;
    node.next = g_Head;
    if (g_Head != nullptr)
        g_Head->previous = &node;
    g_Head = &node;
    node.linked = true;
}

void UnlinkMaterialCacheNode(MaterialCacheNode& node)
{
    if (!node.linked)
        return;
    if (node.previous != nullptr)
        node.previous->next = node.next;
    else
        g_Head = node.next;
    if (node.next != nullptr)
        node.next->previous = node.previous;
    node.previous = node.next = nullptr;
    node.linked = false;
}

void ClearAllMaterialPassCaches()
{
    while (g_Head != nullptr)
    {
        MaterialCacheNode& node = *g_Head;
        // Unlinked before the callback, so the loop moves on even when clear is null, and the
        // callback may destroy its owner and node.
        UnlinkMaterialCacheNode(node);
        if (node.clear != nullptr)
            node.clear(node.owner);
    }
}

bool MaterialCacheListIsEmpty()
{
    return g_Head == nullptr;
}
