#pragma once

#include "runtime/gfxdevice/metal/GfxDeviceMetal.h"

// The module state the device's sources share (one Metal device per
// process).
MetalRenderCommandEncoder* CurrentMetalEncoder();
MetalCommandBuffer* CurrentMetalCommandBufferForDevice();
MetalDevice* CurrentMetalDevice();
RenderSurfaceMetal& MetalBackBufferColor();
// Ends and drops the open encoder; the pass counts as closed.
void CloseMetalEncoderForRead();
// Releases every registered texture and empties the registry.
void ReleaseAllTexturesMetal();

inline RenderSurfaceMetal* AsMetalSurface(RenderSurface* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}
