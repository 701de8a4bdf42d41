/*
 * Implements the display surface operations on Metal and hands them out as one table of function
 * pointers. The create functions build layer settings, textures and engine buffers, and each
 * begins by dropping or reusing what the surface already holds. Engine buffers wrap the textures,
 * so they are made after the target and depth textures. Each frame then takes a drawable, attaches
 * its texture to the engine buffer that needs it, prepares the image, presents it and lets the
 * drawable go. The surface struct carries the state shared by these steps.
 */
#include "Classes/tavro/MetalHelper.h"

#include "Classes/TavroAppController.h"
#include "Classes/tavro/DisplayManager.h"
#include "platform-ios/TavroEngine.h"
#include "platform/metal/MetalDevice.h"
#include "platform/uikit/UIKitAssert.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
const char* const kMetalFrameworkPath = "/System/Library/Frameworks/Metal.framework";

// The cast is unchecked: a surface passed to this back end must have been made by CreateSurface
// below.
TavroDisplaySurfaceMTL& AsMTL(TavroDisplaySurfaceBase* surface)
{
    return *static_cast<TavroDisplaySurfaceMTL*>(surface);
}

// The layer, the target and the multisample texture take their format from here, so they agree as
// long as they are created under the same sRGB setting.
uint32_t ColorFormat(const TavroDisplaySurfaceMTL& s)
{
    return s.srgbEnabled != 0 ? kMTLPixelFormatBGRA8Unorm_sRGB : kMTLPixelFormatBGRA8Unorm;
}

// Sizes come from the target, not from the system size of the screen. The caller owns the result
// and gives it back with MetalTextureRelease.
MetalTexture* NewTexture(const TavroDisplaySurfaceMTL& s, uint32_t format, bool multisampled,
                         const char* label)
{
    MetalTextureDescriptor descriptor;
    descriptor.textureType = multisampled ? kMTLTextureType2DMultisample : kMTLTextureType2D;
    descriptor.pixelFormat = format;
    descriptor.width = s.targetWidth;
    descriptor.height = s.targetHeight;
    // With sampleCount 4, a multisampled texture gets 4 samples and a plain one still gets 1.
    descriptor.sampleCount = multisampled ? uint32_t(s.sampleCount) : 1;
    MetalTexture* texture = MetalDeviceNewTexture(s.device, descriptor);
    if (label != nullptr)
        MetalTextureSetLabel(texture, label);
    return texture;
}

void DestroySystemBuffers(TavroDisplaySurfaceBase* surface)
{
    AsMTL(surface).systemColorTexture = nullptr; // the drawable's; it goes with the drawable
}

// Allocates no texture: the system colour texture belongs to a drawable and arrives in StartFrame.
// What is set here is how the layer makes those drawables.
void CreateSystemBuffers(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    DestroySystemBuffers(surface);
    MetalLayerSetPresentsWithTransaction(s.layer, false);
    MetalLayerSetDrawsAsynchronously(s.layer, true);
    MetalLayerSetBackgroundColor(s.layer, 0.0f, 0.0f, 0.0f, 1.0f);
    MetalLayerSetDevice(s.layer, s.device);
    MetalLayerSetPixelFormat(s.layer, ColorFormat(s));
    // A framebuffer-only texture can serve just as a render target; with the flag off, the
    // drawable's texture can also be read or copied.
    MetalLayerSetFramebufferOnly(s.layer, false);
    s.colorPixelFormat = ColorFormat(s);
}

// Has to run before the texture cache fields are cleared, because textureCacheTexture tells
// whether targetColorRT is owned by the surface or by the cache.
void DestroyTarget(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    // A target from the texture cache goes with its cache texture.
    if (s.textureCacheTexture == nullptr)
        MetalTextureRelease(s.targetColorRT);
    MetalTextureRelease(s.targetAAColorRT);
    s.targetColorRT = s.targetAAColorRT = nullptr;
    // The cache texture goes first, then the pixel buffer behind it, and the cache they were made
    // with last.
    ReleaseCacheRenderTarget(s.textureCacheTexture);
    ReleaseCachePixelBuffer(s.pixelBuffer);
    ReleaseTextureCache(s.textureCache);
    s.textureCacheTexture = s.pixelBuffer = s.textureCache = nullptr;
}

// Decides whether the frame is drawn into a texture of its own or straight into the drawable. A
// 1280x720 target on a 1920x1080 system size gets a targetColorRT; equal sizes without the texture
// cache leave it null, and later steps test that null to pick the direct path.
void CreateTarget(TavroDisplaySurfaceBase* surface)
{
    DestroyTarget(surface);
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    if (s.targetWidth != s.systemWidth || s.targetHeight != s.systemHeight || s.useTextureCache != 0)
    {
        if (s.useTextureCache != 0)
            s.textureCache = MakeTextureCache();
        if (s.textureCache != nullptr)
            s.textureCacheTexture = MakeCacheRenderTarget(s.textureCache, int(s.targetWidth),
                                                          int(s.targetHeight), &s.pixelBuffer);
        // If the cache or its texture could not be made, an ordinary texture takes its place and
        // the surface still has a target.
        s.targetColorRT = s.textureCacheTexture != nullptr
                              ? GetMetalTextureFromCVTextureCache(s.textureCacheTexture)
                              : NewTexture(s, ColorFormat(s), false, "targetColorRT");
    }
    // Independent of the choice above: a multisampled surface may have no targetColorRT, and then
    // resolves into the drawable's texture.
    if (s.sampleCount > 1)
        s.targetAAColorRT = NewTexture(s, ColorFormat(s), true, "targetAAColorRT");
}

void DestroyDepth(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    MetalTextureRelease(s.depthTexture);
    MetalTextureRelease(s.stencilTexture);
    s.depthTexture = s.stencilTexture = nullptr;
}

// Always made: the depth setting is not consulted with Metal.
void CreateDepth(TavroDisplaySurfaceBase* surface)
{
    DestroyDepth(surface);
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    // Depth and stencil follow the multisampling of the colour texture, since Metal requires the
    // attachments of a render pass to have equal sample counts.
    s.depthTexture = NewTexture(s, kMTLPixelFormatDepth32Float, s.sampleCount > 1, nullptr);
    s.stencilTexture = NewTexture(s, kMTLPixelFormatStencil8, s.sampleCount > 1, nullptr);
}

void DestroyEngineBuffers(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    // The loop runs over the addresses of the fields, so the null is written to the surface itself
    // and not to a copy.
    for (RenderSurfaceBase** buffer :
         {&s.engineColorBuffer, &s.systemColorBuffer, &s.engineDepthBuffer, &s.systemDepthBuffer})
    {
        TavroDestroySurfaceRenderBuffers(*buffer);
        *buffer = nullptr;
    }
}

// Picks the engine's colour buffer by what CreateTarget made. A multisample texture is drawn into
// and resolved to targetColorRT, which may still be null here; a lone targetColorRT is drawn into
// directly; with neither, a buffer without a texture of ours is made, and StartFrame attaches the
// drawable's. Existing buffers are passed in and the result stored back.
void CreateEngineBuffers(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    const TavroSurfaceDesc target = TargetDescOf(s);
    if (s.targetAAColorRT != nullptr)
        s.engineColorBuffer =
            TavroCreateSurfaceColorBufferMTL(s.engineColorBuffer, s.targetAAColorRT, s.targetColorRT, target);
    else if (s.targetColorRT != nullptr)
        s.engineColorBuffer =
            TavroCreateSurfaceColorBufferMTL(s.engineColorBuffer, s.targetColorRT, nullptr, target);
    else
        s.engineColorBuffer = TavroCreateSurfaceRenderBuffers(s.engineColorBuffer, true, SystemDescOf(s));
    s.engineDepthBuffer =
        TavroCreateSurfaceDepthBufferMTL(s.engineDepthBuffer, s.depthTexture, s.stencilTexture, target);
    // Separate system buffers are needed just when the image must be carried from its own target
    // to the screen. Otherwise the engine's buffer already ends in the drawable, and old system
    // buffers are dropped.
    if (s.targetColorRT != nullptr)
    {
        s.systemColorBuffer = TavroCreateSurfaceRenderBuffers(s.systemColorBuffer, true, SystemDescOf(s));
        s.systemDepthBuffer = TavroCreateSurfaceRenderBuffers(s.systemDepthBuffer, false, SystemDescOf(s));
    }
    else
    {
        TavroDestroySurfaceRenderBuffers(s.systemColorBuffer);
        TavroDestroySurfaceRenderBuffers(s.systemDepthBuffer);
        s.systemColorBuffer = s.systemDepthBuffer = nullptr;
    }
}

// Takes the next drawable and puts its texture where the frame's image ends up: in the system
// buffer if there is a separate target, as the resolve texture if there is just a multisample one,
// or else as the engine's colour buffer itself.
void StartFrame(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    // Lets go of a drawable still held from a frame that did not reach EndFrame.
    MetalDrawableRelease(s.drawable);
    s.drawable = MetalLayerNextDrawable(s.layer);
    if (s.drawable == nullptr)
        return; // the frame renders with the surfaces of the last one
    s.systemColorTexture = MetalDrawableGetTexture(s.drawable);
    if (s.systemColorTexture == nullptr)
    {
        TavroDestroySystemSurface(s.engineColorBuffer, s.engineDepthBuffer);
        return;
    }
    if (s.targetColorRT != nullptr)
        s.systemColorBuffer = TavroCreateSurfaceColorBufferMTL(s.systemColorBuffer, s.systemColorTexture,
                                                               nullptr, SystemDescOf(s));
    else if (s.targetAAColorRT != nullptr)
        s.engineColorBuffer = TavroCreateSurfaceColorBufferMTL(s.engineColorBuffer, s.targetAAColorRT,
                                                               s.systemColorTexture, TargetDescOf(s));
    else
        s.engineColorBuffer = TavroCreateSurfaceColorBufferMTL(s.engineColorBuffer, s.systemColorTexture,
                                                               nullptr, TargetDescOf(s));
}

// Must follow Present, which does nothing once the drawable is null.
void EndFrame(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    s.systemColorTexture = nullptr;
    MetalDrawableRelease(s.drawable);
    s.drawable = nullptr;
}

// Runs between the frame's drawing and Present. The screenshot is taken from the engine's buffers
// before the image moves on to the system buffers, and the delegate hears of the frame last.
void PreparePresent(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    if (s.screenshotSource != 0 && TavroCaptureScreenshotBeforePresent())
    {
        TavroPreparePresentMTL(s.engineColorBuffer, s.engineDepthBuffer);
        TavroFinishScreenshotCapture();
    }
    // Without a separate target there is nothing to carry over, as the frame was drawn or resolved
    // into the drawable.
    if (s.targetColorRT != nullptr)
    {
        if (s.systemColorBuffer == nullptr || s.systemDepthBuffer == nullptr)
        {
            UIKitAssertionFailure("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
            // Leaving here also skips OnFrameResolved, as no image was carried over.
            return;
        }
        TavroPreparePresent(s.engineColorBuffer, s.systemColorBuffer, s.systemDepthBuffer);
    }
    TavroAppController* controller = GetAppController();
    if (controller != nullptr && controller->GetRenderDelegate() != nullptr)
        controller->GetRenderDelegate()->OnFrameResolved();
}

// The present is recorded in the queue's current command buffer. A frame that got no drawable
// presents nothing.
void Present(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL& s = AsMTL(surface);
    if (s.drawable != nullptr)
        MetalCommandBufferPresentDrawable(TavroCurrentMetalCommandBuffer(s.commandQueue), s.drawable);
}

bool HasSystemBuffer(const TavroDisplaySurfaceBase* surface)
{
    return static_cast<const TavroDisplaySurfaceMTL*>(surface)->layer != nullptr;
}

// The layer stays the view's and the device stays the engine's; the command queue is the surface's
// own and is released with it.
TavroDisplaySurfaceBase* CreateSurface(void* viewLayer)
{
    TavroDisplaySurfaceMTL* surface = TavroNew<TavroDisplaySurfaceMTL>(kMemGfxDevice);
    surface->layer = static_cast<MetalLayer*>(viewLayer);
    surface->device = TavroGetMetalDevice();
    surface->commandQueue = MetalDeviceNewCommandQueue(surface->device);
    return surface;
}

// Frees just the drawable, the queue and the struct. Textures and engine buffers go through the
// destroy functions, which need the surface and so must run earlier.
void ReleaseSurface(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceMTL* s = static_cast<TavroDisplaySurfaceMTL*>(surface);
    MetalDrawableRelease(s->drawable);
    MetalCommandQueueRelease(s->commandQueue);
    TavroDelete(s, kMemGfxDevice);
}

DisplaySurfaceBackend MakeBackend()
{
    DisplaySurfaceBackend backend;
    backend.createSystemBuffers = &CreateSystemBuffers;
    backend.destroySystemBuffers = &DestroySystemBuffers;
    backend.createTarget = &CreateTarget;
    backend.destroyTarget = &DestroyTarget;
    backend.createDepth = &CreateDepth;
    backend.destroyDepth = &DestroyDepth;
    backend.createEngineBuffers = &CreateEngineBuffers;
    backend.destroyEngineBuffers = &DestroyEngineBuffers;
    backend.startFrame = &StartFrame;
    backend.endFrame = &EndFrame;
    backend.preparePresent = &PreparePresent;
    backend.present = &Present;
    backend.hasSystemBuffer = &HasSystemBuffer;
    backend.createSurface = &CreateSurface;
    backend.releaseSurface = &ReleaseSurface;
    return backend;
}
} // namespace

MetalDevice* LoadMetalAndCreateDevice()
{
    // Without the framework there is no device to ask for, so the caller sees the same null as on
    // a system without one.
    if (!MetalBundleLoad(kMetalFrameworkPath))
        return nullptr;
    MetalDevice* device = MetalCreateSystemDefaultDevice();
    if (device == nullptr)
        MetalBundleUnload();
    return device;
}

void ReleaseMetalDevice(MetalDevice* device)
{
    MetalDeviceRelease(device);
}

void InitMetalSurfaceSupport()
{
    g_MsaaSupported = true;
}

void* CreateMetalLayerForView()
{
    return MetalLayerCreate();
}

void DestroyMetalLayerForView(void* layer)
{
    MetalLayerDestroy(static_cast<MetalLayer*>(layer));
}

void SetMetalLayerFramebufferOnly(void* layer, bool framebufferOnly)
{
    if (layer != nullptr)
        MetalLayerSetFramebufferOnly(static_cast<MetalLayer*>(layer), framebufferOnly);
}

void SetMetalLayerDrawableSize(void* layer, uint32_t width, uint32_t height)
{
    if (layer != nullptr)
        MetalLayerSetDrawableSize(static_cast<MetalLayer*>(layer), width, height);
}

MetalCommandQueue* TavroGetMetalCommandQueue()
{
    TavroAppController* controller = GetAppController();
    DisplayConnection* main = controller != nullptr ? controller->MainDisplay() : nullptr;
    // The api test comes before the cast, because the main surface may belong to another back end.
    if (main == nullptr || main->Surface() == nullptr || main->Surface()->api != kApiMetal)
        return nullptr;
    return static_cast<TavroDisplaySurfaceMTL*>(main->Surface())->commandQueue;
}

const DisplaySurfaceBackend& GetMetalDisplaySurfaceBackend()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const DisplaySurfaceBackend backend = MakeBackend();
    return backend;
}
