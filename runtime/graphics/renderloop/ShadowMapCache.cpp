/*
 * Keeps the shadow maps of one render in a flat list that is searched linearly by light, and gives
 * the textures back to the temporary pool when the list is emptied.
 */
#include "runtime/graphics/renderloop/ShadowMapCache.h"

#include "runtime/graphics/texture/RenderTextureTempPool.h"

const ShadowMapCache::Entry* ShadowMapCache::Find(int32_t lightInstanceID) const
{
    // Add does not look for duplicates, so the first entry of a light is the one found.
    for (const Entry& entry : m_Entries)
        if (entry.lightInstanceID == lightInstanceID)
            return &entry;
    return nullptr;
}

void ShadowMapCache::Add(const Entry& entry)
{
    m_Entries.push_back(entry);
}

void ShadowMapCache::Clear()
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool != nullptr)
        for (const Entry& entry : m_Entries)
            pool->ReleaseTemporary(entry.texture);
    m_Entries.clear();
}
