#pragma once

// The process-wide list of materials whose pass caches must be cleared when a
// shader's runtime form changes. A material links its node when render code
// fills one of its caches; clearing unlinks every node. Main thread.
struct MaterialCacheNode
{
    MaterialCacheNode* previous = nullptr;
    MaterialCacheNode* next = nullptr;
    void* owner = nullptr;
    void (*clear)(void* owner) = nullptr;
    bool linked = false;
};

void LinkMaterialCacheNode(MaterialCacheNode& node);
void UnlinkMaterialCacheNode(MaterialCacheNode& node);
// Clears the caches of every linked material and empties the list.
void ClearAllMaterialPassCaches();
bool MaterialCacheListIsEmpty();
