// The engine's side of the Metal display surfaces: records of the surfaces
// over the stand-in's textures, the frame's command buffer, and the Metal
// device's shell interface over the shell hooks.
#include <cstring>

#include "platform-ios/LowerResBlitTexture.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TavroShell.h"
#include "platform/metal/MetalDevice.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxDeviceStats.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetal.h"
#include "runtime/gfxdevice/metal/MetalShell.h"

namespace
{
// The fallback buffer, used when the engine's device has no frame buffer of its own. It lives from
// the first request until TavroCommitMetalCommandBuffer releases it.
MetalCommandBuffer* g_CommandBuffer = nullptr;
// Kept between frames and reused by each present; TavroReleaseMetalFinalBlit has to release it
// before its device is deleted.
MetalFinalBlit g_FinalBlit;

// The engine's Metal device, when it is the current one.
GfxDeviceMetal* CurrentDeviceMetal()
{
    GfxDevice* device = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal
               ? static_cast<GfxDeviceMetal*>(device)
               : nullptr;
}
RenderSurfaceBase* g_CurrentColor = nullptr;
RenderSurfaceBase* g_CurrentDepth = nullptr;

// Allocates a record, or refills the existing one at the same address so that pointers to it stay
// valid. The memory comes straight from the allocator and not from the device, so records can be
// made before a Metal device exists.
RenderSurfaceMetal* Record(RenderSurfaceBase* existing, bool color, const TavroSurfaceDesc& desc)
{
    RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(existing);
    if (surface == nullptr)
    {
        surface = static_cast<RenderSurfaceMetal*>(TAVRO_MALLOC(kMemGfxDevice, sizeof(RenderSurfaceMetal)));
        // The zeroed bytes provide the starting state: null textures and a textureID of 0, which
        // TavroDestroyMetalSurface reads as "nothing to delete".
        std::memset(static_cast<void*>(surface), 0, sizeof(RenderSurfaceMetal));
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

// Shared by the four creation functions below. Both texture pointers are replaced on each call, so
// a reused record cannot keep a texture from its earlier use.
RenderSurfaceBase* Fill(RenderSurfaceBase* existing, bool color, MetalTexture* texture, MetalTexture* second,
                        const TavroSurfaceDesc& desc)
{
    RenderSurfaceMetal* surface = Record(existing, color, desc);
    // The record holds no references of its own: the display's textures
    // live as long as the display surface.
    surface->texture = texture;
    // The meaning depends on the kind of surface: the resolve texture for color, the stencil
    // texture for depth.
    surface->secondTexture = second;
    // The engine samples a display colour texture (the final blit) through
    // a texture identifier of the device.
    if (color && texture != nullptr && CurrentDeviceMetal() != nullptr)
        RegisterSurfaceTextureMetal(surface, texture);
    return surface;
}
} // namespace

// Has no second texture, so a present from this surface samples the main texture.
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
    return surface != nullptr ? static_cast<const RenderSurfaceMetal*>(surface)->texture : nullptr;
}

MetalTexture* TavroSurfaceSecondTextureMTL(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const RenderSurfaceMetal*>(surface)->secondTexture : nullptr;
}

// Both textures are null, so nothing is registered with the device; the record carries just the
// size and flags.
RenderSurfaceBase* TavroCreateMetalPlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                                      const TavroSurfaceDesc& desc)
{
    return Fill(existing, color, nullptr, nullptr, desc);
}

// Clears the globals that point at the record, deletes its texture ID and frees it last. The Metal
// textures are left alone, as the record does not own them. The surface must not be null, which
// TavroDestroySurfaceRenderBuffers checks first.
void TavroDestroyMetalSurface(RenderSurfaceBase* surface)
{
    if (surface == g_CurrentColor)
        g_CurrentColor = nullptr;
    if (surface == g_CurrentDepth)
        g_CurrentDepth = nullptr;
    // The ID belongs to the device, so without a Metal device there is nothing to delete it from,
    // and the record alone is freed.
    if (GfxDeviceMetal* device = CurrentDeviceMetal(); device != nullptr && surface->textureID != 0)
        device->DeleteTexture(surface->textureID);
    TAVRO_FREE(kMemGfxDevice, surface);
}

// Work added by the shell goes into the same buffer as the engine's frame when there is one. The
// queue is used only when a fallback buffer has to be created.
MetalCommandBuffer* TavroCurrentMetalCommandBuffer(MetalCommandQueue* queue)
{
    // The engine's device records the frame into a command buffer of its own.
    if (MetalCommandBuffer* frame =
            CurrentDeviceMetal() != nullptr ? TavroGetCurrentMetalCommandBuffer() : nullptr)
        return frame;
    // Later requests before the commit receive this same buffer, which keeps their work together
    // in one submission.
    if (g_CommandBuffer == nullptr)
        g_CommandBuffer = MetalCommandQueueCommandBuffer(queue);
    return g_CommandBuffer;
}

void TavroStartFrameMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (CurrentDeviceMetal() != nullptr)
        StartFrameMetal(color, depth);
}

// Submits the engine's frame first and then the fallback buffer, if either exists. Both can be
// present, for example when the fallback was requested before the device had begun a frame.
void TavroCommitMetalCommandBuffer()
{
    if (CurrentDeviceMetal() != nullptr)
        if (MetalCommandBuffer* frame = EndFrameMetal())
        {
            // EndFrameMetal hands the buffer over, so it is released here once committed.
            MetalCommandBufferCommit(frame);
            MetalRelease(frame);
        }
    if (g_CommandBuffer == nullptr)
        return;
    MetalCommandBufferCommit(g_CommandBuffer);
    MetalRelease(g_CommandBuffer);
    // A committed Metal command buffer accepts no more work, so the next request has to create a
    // new one.
    g_CommandBuffer = nullptr;
}

namespace
{
MetalDevice* ShellMetalDevice()
{
    return TavroGetShell().GetMetalDevice();
}

MetalCommandQueue* ShellMetalCommandQueue()
{
    return TavroGetShell().GetMetalCommandQueue();
}

void InitMainScreenRendering()
{
    TavroGetShell().InitMainScreenRendering();
}

// The shell reports signed sizes, so they pass through signed locals. When it returns false, the
// caller's variables stay unchanged.
bool MainScreenSize(uint32_t* width, uint32_t* height)
{
    int32_t w = 0, h = 0;
    if (!TavroGetShell().DisplayRenderingSize(0, &w, &h))
        return false;
    *width = uint32_t(w);
    *height = uint32_t(h);
    return true;
}

void StartFrameRendering()
{
    TavroGetShell().StartFrameRendering();
}

RenderSurfaceBase* MainDisplayColorBuffer()
{
    return TavroGetShell().GetMainDisplayColorBuffer();
}

RenderSurfaceBase* MainDisplayDepthBuffer()
{
    return TavroGetShell().GetMainDisplayDepthBuffer();
}

void NotifyPresent(const GfxDeviceStats& stats)
{
    TavroFrameStats frame;
    frame.drawCalls = stats.GetCounters().drawCalls;
    frame.batches = stats.GetCounters().batchedDrawCalls;
    frame.triangles = stats.GetCounters().primitives;
    frame.vertices = stats.GetCounters().vertices;
    TavroGetShell().NotifyPresent(frame);
}

bool OSOlderThan81()
{
    // The comparison is strict, so a system version equal to 8.1 counts as not older.
    return UIKitCompareVersions(UIKitDeviceSystemVersion(), "8.1") < 0;
}
} // namespace

namespace
{
// What the Metal device asks of the shell: its device and queue, the main
// display's surfaces, the present.
class DeviceMetalShell final : public IMetalShell
{
public:
    MetalDevice* GetMetalDevice() override { return ShellMetalDevice(); }
    MetalCommandQueue* GetMetalCommandQueue() override { return ShellMetalCommandQueue(); }
    // As in the methods below, the leading colons reach the free function; the bare name would
    // make the method call itself.
    void InitMainScreenRendering() override { ::InitMainScreenRendering(); }
    bool MainScreenSize(uint32_t* width, uint32_t* height) override
    {
        return ::MainScreenSize(width, height);
    }
    void StartFrameRendering() override { ::StartFrameRendering(); }
    RenderSurfaceBase* MainDisplayColorBuffer() override { return ::MainDisplayColorBuffer(); }
    RenderSurfaceBase* MainDisplayDepthBuffer() override { return ::MainDisplayDepthBuffer(); }
    void NotifyPresent(const GfxDeviceStats& stats) override { ::NotifyPresent(stats); }
    bool OSOlderThan81() override { return ::OSOlderThan81(); }
};

DeviceMetalShell g_DeviceMetalShell;
} // namespace

// Registers a global object, so the pointer outlives each Metal device. InstallDeviceShell calls
// this before creating a device.
void TavroInstallMetalShell()
{
    SetMetalShell(&g_DeviceMetalShell);
}

void TavroPreparePresentMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    g_CurrentColor = color;
    g_CurrentDepth = depth;
}

// Draws the rendered image onto the display surface. It picks the texture to sample, makes the
// display the render target, then prepares and draws the final blit. Without a Metal device, a
// source or a system color it does nothing.
void TavroPreparePresentMetal(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                              RenderSurfaceBase* systemDepth)
{
    GfxDeviceMetal* device = CurrentDeviceMetal();
    if (device == nullptr || source == nullptr || systemColor == nullptr)
        return;
    RenderTargetSetup setup;
    setup.color[0] = systemColor;
    setup.colorCount = 1;
    setup.depth = systemDepth;
    // The screen's blit texture takes the source's size (read upside down)
    // and names the source's resolve texture when it has one, else its own.
    TextureID drawn = source->textureID;
    ScreenManager* screen = GetScreenManager();
    if (auto* blit =
            screen != nullptr ? static_cast<LowerResBlitTexture*>(screen->GetLowerResBlitTexture()) : nullptr)
    {
        blit->SetSourceSize(source->width, source->height, -1.0f);
        const auto* metal = static_cast<const RenderSurfaceMetal*>(source);
        // A multisampled source holds its finished single-sample image in the resolve texture, so
        // that one takes precedence.
        MetalTexture* texture = metal->secondTexture != nullptr ? metal->secondTexture : metal->texture;
        // A placeholder source has neither texture. The blit texture is then left as it was, and
        // the draw uses the source's own ID.
        if (texture != nullptr)
        {
            device->RegisterNativeTexture(blit->GetTextureID(), reinterpret_cast<intptr_t>(texture),
                                          kTexDim2D);
            drawn = blit->GetTextureID();
        }
    }
    // The target is set before the blit is prepared and drawn, so that the draw goes to the
    // display.
    SetRenderTargetSetupMetal(setup);
    MetalFinalBlit::Prepare(g_FinalBlit, *device, systemColor);
    MetalFinalBlit::Draw(g_FinalBlit, *device, drawn);
}

// The Metal half of TavroOnGLESSurfaceRecreated. A null color is rejected because the new
// resolution is read from it.
void TavroOnMetalSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceMetal* device = CurrentDeviceMetal();
    if (device == nullptr || color == nullptr)
        return;
    // Metal has no framebuffer to register: passes take the surfaces'
    // textures. The screen must learn the new size, or the shell finds the
    // surface at the wrong size every frame and rebuilds it again, running a
    // frame whose present it holds back.
    ScreenManagerIPhone::SetCurrentResolution(color->width, color->height);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    device->SetRenderTargets(setup);
}

// TavroDestroyGraphicsDevice calls this for a Metal device just before deleting it.
void TavroReleaseMetalFinalBlit()
{
    MetalFinalBlit::Release(g_FinalBlit);
}
