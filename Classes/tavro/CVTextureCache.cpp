/*
 * Keeps copies of BGRA images as records owned by the cache. Releasing a texture only marks its
 * record; the memory goes at the next flush or with the whole cache.
 */
#include "Classes/tavro/CVTextureCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
struct CacheTextureRecord
{
    CVCacheTexture texture;
    std::vector<uint8_t> pixels;
    bool released = false;
};
} // namespace

struct CVTextureCacheRef
{
    // Held by pointer, so the texture addresses handed out as handles stay valid while the vector
    // grows.
    std::vector<CacheTextureRecord*> textures;
};

CVTextureCacheRef* MakeVideoTextureCache()
{
    return new CVTextureCacheRef;
}

void ReleaseVideoTextureCache(CVTextureCacheRef* cache)
{
    if (cache == nullptr)
        return;
    for (CacheTextureRecord* record : cache->textures)
        delete record;
    delete cache;
}

CVCacheTexture* MakeCacheTexture(CVTextureCacheRef* cache, const uint8_t* bgra, int width, int height)
{
    if (cache == nullptr || bgra == nullptr || width <= 0 || height <= 0)
        return nullptr;
    auto* record = new CacheTextureRecord;
    // Widened before multiplying, so the byte count is not computed in int.
    record->pixels.assign(bgra, bgra + size_t(width) * size_t(height) * 4);
    record->texture.width = width;
    record->texture.height = height;
    record->texture.pixels = record->pixels.data();
    cache->textures.push_back(record);
    return &record->texture;
}

void ReleaseCacheTexture(CVTextureCacheRef* cache, CVCacheTexture* texture)
{
    if (cache == nullptr || texture == nullptr)
        return;
    // Matched by address; a texture of another cache is ignored.
    for (CacheTextureRecord* record : cache->textures)
        if (&record->texture == texture)
            record->released = true;
}

void FlushTextureCache(CVTextureCacheRef* cache)
{
    if (cache == nullptr)
        return;
    // The predicate deletes a record as it reports it. remove_if tests each element once, and the
    // erase then drops the leftover slots without reading the freed records.
    auto released = [](CacheTextureRecord* record)
    {
        if (!record->released)
            return false;
        delete record;
        return true;
    };
    cache->textures.erase(std::remove_if(cache->textures.begin(), cache->textures.end(), released),
                          cache->textures.end());
}

intptr_t CacheTextureHandle(const CVCacheTexture* texture)
{
    return reinterpret_cast<intptr_t>(texture);
}

size_t CacheTextureCount(const CVTextureCacheRef* cache)
{
    return cache != nullptr ? cache->textures.size() : 0;
}
