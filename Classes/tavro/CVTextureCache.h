#pragma once

#include <cstddef>
#include <cstdint>

// The texture cache that turns decoded video and camera frames into textures.
// Here it is a CPU cache: a cache texture holds a copy of the frame's BGRA
// pixels, and its handle (what the engine is given as the native texture) is
// the texture record's address. Flushing frees the textures released since the
// last flush. Main thread only.
struct CVTextureCacheRef;
struct CVCacheTexture
{
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr; // width x height BGRA, owned by the cache
};

// Null when the cache cannot be made.
CVTextureCacheRef* MakeVideoTextureCache();
void ReleaseVideoTextureCache(CVTextureCacheRef* cache);
// A texture of the pixels (a copy); null for an empty or missing image.
CVCacheTexture* MakeCacheTexture(CVTextureCacheRef* cache, const uint8_t* bgra, int width, int height);
void ReleaseCacheTexture(CVTextureCacheRef* cache, CVCacheTexture* texture);
void FlushTextureCache(CVTextureCacheRef* cache);
// The handle of a texture; 0 for null.
intptr_t CacheTextureHandle(const CVCacheTexture* texture);
// The textures alive in the cache (released but not flushed ones included).
size_t CacheTextureCount(const CVTextureCacheRef* cache);
