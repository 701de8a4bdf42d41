#pragma once

#include <cstdint>

#include "Classes/tavro/CVTextureCache.h"

struct UIKitPixelBuffer;

// Decoded frames to textures through the texture cache: the state of one
// video or camera stream's current texture.
struct CMVideoSampling
{
    CVTextureCacheRef* cvTextureCache = nullptr;
    CVCacheTexture* cvTextureCacheTexture = nullptr;
    const UIKitPixelBuffer* cvImageBuffer = nullptr; // the frame held, a copy owned here
};

void InitVideoSampling(CMVideoSampling* sampling);
// Releases the image buffer, the cache texture and the cache, in that order.
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The frame's texture handle (0 when none could be made), with its size.
intptr_t SampleVideoBuffer(CMVideoSampling* sampling, const UIKitPixelBuffer& buffer, int* width,
                           int* height);
intptr_t GetSampledTexture(const CMVideoSampling* sampling);
