/*
 * Turns each video or camera frame into a cache texture and returns its handle, keeping one
 * current frame and one current texture per CMVideoSampling. InitVideoSampling must run first, as
 * it makes the cache the other calls use.
 */
#include "Classes/tavro/CMVideoSampling.h"

#include "platform/uikit/UIKitCapture.h"

void InitVideoSampling(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling{};
    sampling->cvTextureCache = MakeVideoTextureCache();
}

// Each field is nulled after its release, so a second call finds nothing to free.
void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    delete sampling->cvImageBuffer;
    sampling->cvImageBuffer = nullptr;
    if (sampling->cvTextureCacheTexture != nullptr)
        ReleaseCacheTexture(sampling->cvTextureCache, sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    ReleaseVideoTextureCache(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
}

intptr_t SampleVideoBuffer(CMVideoSampling* sampling, const UIKitPixelBuffer& buffer, int* width, int* height)
{
    delete sampling->cvImageBuffer;
    sampling->cvImageBuffer = new UIKitPixelBuffer(buffer);
    const int w = buffer.width, h = buffer.height;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    // A release only marks the old texture; the flush frees it. The previous frame's handle is
    // therefore dead after this point.
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCacheTexture(sampling->cvTextureCache, sampling->cvTextureCacheTexture);
        FlushTextureCache(sampling->cvTextureCache);
    }
    // Guards the copy against reading past a short buffer: 2 x 2 pixels need 16 bytes.
    const bool whole = buffer.bytes.size() >= size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * 4;
    sampling->cvTextureCacheTexture =
        whole ? MakeCacheTexture(sampling->cvTextureCache, buffer.bytes.data(), w, h) : nullptr;
    // The CPU cache's textures are no GL textures, so there are no filters or
    // wrap modes to set on them here.
    return CacheTextureHandle(sampling->cvTextureCacheTexture);
}

intptr_t GetSampledTexture(const CMVideoSampling* sampling)
{
    return CacheTextureHandle(sampling->cvTextureCacheTexture);
}
