// The engine's side of the Metal display surfaces: records of the surfaces
// over the stand-in's textures and the frame's command buffer. The engine has
// no Metal device in this build, so the records are the shell glue's own.
#include <cstring>

#include "platform-ios/TavroEngine.h"
#include "platform/metal/MetalDevice.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

struct RenderSurfaceMTL : RenderSurfaceBase
{
    MetalTexture* texture;
    MetalTexture* secondTexture;
    uint32_t pixelFormat;
};

namespace
{
MetalCommandBuffer* g_CommandBuffer = nullptr;
RenderSurfaceBase* g_CurrentColor = nullptr;
RenderSurfaceBase* g_CurrentDepth = nullptr;

RenderSurfaceMTL* Record(RenderSurfaceBase* existing, bool color, const TavroSurfaceDesc& desc)
{
    RenderSurfaceMTL* surface = static_cast<RenderSurfaceMTL*>(existing);
    if (surface == nullptr)
    {
        surface = static_cast<RenderSurfaceMTL*>(TAVRO_MALLOC(kMemGfxDevice, sizeof(RenderSurfaceMTL)));
        std::memset(static_cast<void*>(surface), 0, sizeof(RenderSurfaceMTL));
    }
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    surface->samples = desc.samples < 1 ? 1 : desc.samples;
    surface->dim = kTexDim2D;
    surface->colorSurface = color;
    surface->backBuffer = true;
    return surface;
}

RenderSurfaceBase* Fill(RenderSurfaceBase* existing, bool color, MetalTexture* texture, MetalTexture* second,
                        const TavroSurfaceDesc& desc)
{
    RenderSurfaceMTL* surface = Record(existing, color, desc);
    surface->texture = texture;
    surface->secondTexture = second;
    surface->pixelFormat = texture != nullptr ? MetalTextureGetDescriptor(texture).pixelFormat : 0;
    return surface;
}
} // namespace

RenderSurfaceBase* TavroCreateSurfaceTextureMTL(RenderSurfaceBase* existing, bool color,
                                                MetalTexture* texture, const TavroSurfaceDesc& desc)
{
    return Fill(existing, color, texture, nullptr, desc);
}

RenderSurfaceBase* TavroCreateSurfaceColorBufferMTL(RenderSurfaceBase* existing, MetalTexture* color,
                                                    MetalTexture* resolve, const TavroSurfaceDesc& desc)
{
    return Fill(existing, true, color, resolve, desc);
}

RenderSurfaceBase* TavroCreateSurfaceDepthBufferMTL(RenderSurfaceBase* existing, MetalTexture* depth,
                                                    MetalTexture* stencil, const TavroSurfaceDesc& desc)
{
    return Fill(existing, false, depth, stencil, desc);
}

MetalTexture* TavroSurfaceTextureMTL(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const RenderSurfaceMTL*>(surface)->texture : nullptr;
}

MetalTexture* TavroSurfaceSecondTextureMTL(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const RenderSurfaceMTL*>(surface)->secondTexture : nullptr;
}

RenderSurfaceBase* TavroCreateMetalPlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                                      const TavroSurfaceDesc& desc)
{
    return Fill(existing, color, nullptr, nullptr, desc);
}

void TavroDestroyMetalSurface(RenderSurfaceBase* surface)
{
    if (surface == g_CurrentColor)
        g_CurrentColor = nullptr;
    if (surface == g_CurrentDepth)
        g_CurrentDepth = nullptr;
    TAVRO_FREE(kMemGfxDevice, surface);
}

MetalCommandBuffer* TavroCurrentMetalCommandBuffer(MetalCommandQueue* queue)
{
    if (g_CommandBuffer == nullptr)
        g_CommandBuffer = MetalCommandQueueCommandBuffer(queue);
    return g_CommandBuffer;
}

void TavroCommitMetalCommandBuffer()
{
    MetalCommandBufferCommit(g_CommandBuffer);
    g_CommandBuffer = nullptr;
}

void TavroPreparePresentMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    g_CurrentColor = color;
    g_CurrentDepth = depth;
}
