#pragma once

#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetal.h"

// The module state the device's sources share (one Metal device per
// process).
MetalRenderCommandEncoder* CurrentMetalEncoder();
// Whether a render pass is open (IsRenderPassOpen), read in line by the
// calls every draw makes.
extern bool g_MetalPassOpen;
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

// No parameters changed since the bound stages were planned: what their
// plans said (kept with each stage, whatever the program's plan became
// since) still holds.
inline bool GfxDeviceMetal::PlannedStagesHold() const
{
    return GpuProgramParameters::GetEditCount() == m_PlannedEdits;
}

inline void GfxDeviceMetal::EnsureRenderPassMetal()
{
    if (!g_MetalPassOpen)
        BeginDefaultRenderPassMetal();
}
