// The engine's side of the shell interface for rendering: the graphics
// device and its OpenGL ES callbacks, the render surfaces wrapped around the
// display surfaces' GL objects, the present copy and the displays.

#include <algorithm>
#include <cstring>

#include "platform-ios/DeferredEvents.h"
#include "platform-ios/LowerResBlitTexture.h"
#include "platform-ios/PresentBlitProgram.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/SystemInfo.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TavroShell.h"
#include "platform/eagl/EAGLContext.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDevicePlatform.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/gles/BlitProgramGLES.h"
#include "runtime/gfxdevice/gles/GLESShell.h"
#include "runtime/gfxdevice/gles/GLHeadersGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/Screenshot.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingManager.h"

// The Metal records (TavroRenderingMTL.cpp).
RenderSurfaceBase* TavroCreateMetalPlaceholderSurface(RenderSurfaceBase* existing, bool color,
                                                      const TavroSurfaceDesc& desc);
void TavroDestroyMetalSurface(RenderSurfaceBase* surface);
void TavroCommitMetalCommandBuffer();

namespace
{
// Format-table entries of the device for the surfaces' storage.
constexpr uint32_t kFormatIndexRGBA8 = 3;
constexpr uint32_t kFormatIndexDepth = 30;
// Bounds a table that is searched linearly; a slot counts as free while its color is null.
constexpr int kMaxRegisteredPairs = 16;

// A colour/depth pair and the framebuffer object it is drawn through.
struct SurfacePair
{
    // Both surface pointers are borrowed. The table must drop them before a surface is
    // deallocated.
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    uint32_t framebuffer;
};

// State shared by the functions below. TavroDestroyGraphicsDevice resets it as a whole, so a later
// device starts with no contexts and no pairs.
struct GLESState
{
    // Filled by TavroInitGLESContext from the shell's launch context, and the fallback for
    // mainContext.
    EAGLContext* deviceHandle = nullptr;
    EAGLContext* mainContext = nullptr;
    SurfacePair pairs[kMaxRegisteredPairs] = {};
    // Backing storage for the pointers that TavroGetDisplayRenderingInfo hands out, which is why
    // that function limits its index to 0 through 7.
    TavroDisplayRenderingInfo displays[8];
};

GLESState g_GLES;

// Gives null both when there is no device and when the device is not an OpenGL one, so callers can
// use the result as their test for "GLES is running". The renderer is checked before the cast
// because GetGfxDevice may return a Metal device.
GfxDeviceGLES* DeviceGLES()
{
    if (!GfxDeviceExists())
        return nullptr;
    switch (GetGfxDevice().GetRenderer())
    {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
        return static_cast<GfxDeviceGLES*>(&GetGfxDevice());
    default:
        return nullptr;
    }
}

// A null color finds nothing. Without that test it would match the first free slot, whose color is
// null too.
const SurfacePair* FindPair(const RenderSurfaceBase* color)
{
    for (const SurfacePair& pair : g_GLES.pairs)
        if (pair.color == color && color != nullptr)
            return &pair;
    return nullptr;
}

// Clears a slot when either half matches. A slot left behind would hold a dangling pointer, and a
// new surface allocated at the same address would inherit the old framebuffer.
void ForgetPairsWith(const RenderSurfaceBase* surface)
{
    for (SurfacePair& pair : g_GLES.pairs)
        if (pair.color == surface || pair.depth == surface)
            pair = SurfacePair{};
}

RenderTargetSetup SetupOf(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    return setup;
}

// The pair becomes the device's back buffer, drawn through its framebuffer.
void MakeDefaultFramebuffer(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // A color surface with no recorded pair falls back to framebuffer 0, so
    // TavroRecreateSurfaceRenderBuffersGLES has to record the pair before this runs.
    const SurfacePair* pair = FindPair(color);
    const uint32_t framebuffer = pair != nullptr ? pair->framebuffer : 0;
    device.Framebuffers().SetDefaultSurfaces(static_cast<RenderSurfaceGLES*>(color),
                                             static_cast<RenderSurfaceGLES*>(depth), framebuffer);
    // Setting the default surfaces does not bind them here; this separate step binds the setup
    // just made the default.
    device.Framebuffers().BindPendingSetup(device.Framebuffers().GetDefaultSetup());
}

// An ID of 0 means the surface has no texture. Zeroing it at the end makes a second call do
// nothing and lets a reused surface ask for a new ID. The native texture is unregistered while the
// ID is still allocated.
void ReleaseSurfaceTexture(GfxDevice& device, RenderSurfaceBase* surface)
{
    if (surface->textureID == 0)
        return;
    device.UnregisterNativeTexture(surface->textureID);
    device.FreeTextureID(surface->textureID);
    surface->textureID = 0;
}

void FillSurface(RenderSurfaceBase* surface, bool color, const TavroSurfaceDesc& desc)
{
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    // A sample count of 0 or less is stored as 1, while 4 stays 4.
    surface->samples = desc.samples < 1 ? 1 : desc.samples;
    surface->dim = kTexDim2D;
    surface->colorSurface = color;
    // The shell owns the GL objects: the engine never destroys these.
    surface->backBuffer = true;
}

// Copies the device's counters into the shell's own structure. Note the two renamed fields:
// batches comes from batchedDrawCalls and triangles from primitives.
void ReportFrameStats(const GfxDeviceStats& stats)
{
    TavroFrameStats frame;
    frame.drawCalls = stats.GetCounters().drawCalls;
    frame.batches = stats.GetCounters().batchedDrawCalls;
    frame.triangles = stats.GetCounters().primitives;
    frame.vertices = stats.GetCounters().vertices;
    TavroGetShell().NotifyPresent(frame);
}

int SelectedRenderingAPI()
{
    return TavroGetShell().SelectedRenderingAPI();
}

// What the device asks of the platform: the API chosen at launch and the memory.
class DevicePlatform final : public IGfxDevicePlatform
{
public:
    int SelectedRenderingApi() override { return TavroGetShell().SelectedRenderingAPI(); }
    int PhysicalMemoryMB() override { return GetPhysicalMemoryMB(); }
};

DevicePlatform g_DevicePlatform;

// What the OpenGL ES device asks of the shell: its contexts, its GL
// functions, its present.
class DeviceGLESShell final : public IGLESShell
{
public:
    bool InitGLESContext(int api) override { return TavroInitGLESContext(api); }
    bool MakeMainContextCurrent() override { return TavroMakeMainContextCurrent(); }
    void ClearCurrentContext() override { TavroClearCurrentContext(); }
    void* GetCurrentContext() override { return TavroGetCurrentContextEAGL(); }
    bool QueryFrame(bool* recreate) override { return TavroGLESFrameQuery(recreate); }
    // The leading colons choose the free function above. Without them the name would resolve to
    // this class's own member.
    void ReportFrameStats(const GfxDeviceStats& stats) override { ::ReportFrameStats(stats); }
    void* GetGLProcAddress(const char* name) override { return EAGLGetProcAddress(name); }
    int SelectedRenderingAPI() override { return ::SelectedRenderingAPI(); }
    void DestroyPresentBlitProgram() override { TavroDestroyPresentBlitProgram(); }
};

DeviceGLESShell g_DeviceGLESShell;

// Installs both the GLES and the Metal shell whichever API was chosen, together with the platform
// object that reports the choice. The installed objects are globals, so the pointers stay valid
// between devices.
void InstallDeviceShell()
{
    SetGLESShell(&g_DeviceGLESShell);
    TavroInstallMetalShell();
    SetGfxDevicePlatform(&g_DevicePlatform);
}
// The screen manager's blit texture, or null (no screen manager yet).
LowerResBlitTexture* BlitTextureOfScreen()
{
    ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? static_cast<LowerResBlitTexture*>(screen->GetLowerResBlitTexture()) : nullptr;
}
} // namespace

// The hooks go in first so that they are already in place while the device is being created.
bool TavroCreateGraphicsDevice()
{
    InstallDeviceShell();
    return CreateGfxDevice(0) != nullptr;
}

// Tears down in a fixed order: display surfaces, current device, device setup, GLES shell, then
// the shared state. It may be called without a device, in which case the surface and delete steps
// are skipped.
void TavroDestroyGraphicsDevice()
{
    if (GfxDeviceExists())
    {
        // Must come before the device is deleted: TavroDestroySurfaceRenderBuffers returns early
        // on the GLES path when no device exists, so the surfaces and their texture IDs would not
        // be given back.
        TavroGetShell().ReleaseDisplaySurfaces();
        // The surfaces' contexts are gone: the device ends on the one chosen
        // at launch, which shares their objects.
        g_GLES.mainContext = g_GLES.deviceHandle;
    }
    if (GfxDevice* device = CurrentGfxDeviceUnchecked())
    {
        // The final blit was prepared with this device, so it is released while the device is
        // still alive.
        if (device->GetRenderer() == kGfxRendererMetal)
            TavroReleaseMetalFinalBlit();
        SetCurrentGfxDevice(nullptr);
        TavroDelete(device, kMemGfxDevice);
    }
    ResetGfxDeviceSetup();
    // Removed after the delete, so the context callbacks remain available during the device's
    // destruction.
    SetGLESShell(nullptr);
    g_GLES = GLESState();
}

bool TavroHasGLExtension(const char* name)
{
    GfxDeviceGLES* device = DeviceGLES();
    return device != nullptr && device->GetCallLayer().HasExtension(name);
}

void TavroFinishRendering()
{
    if (GfxDeviceExists())
        GetGfxDevice().FinishRendering();
}

// Compares with the binding the call layer reports and skips the bind when the framebuffer is
// already bound to that target. Without a GLES device nothing happens.
void TavroBindFramebufferGLES(int target, uint32_t framebuffer)
{
    GfxDeviceGLES* device = DeviceGLES();
    if (device == nullptr)
        return;
    CallLayerGLES& layer = device->GetCallLayer();
    if (layer.GetFramebufferBinding(target) != framebuffer)
        layer.BindFramebuffer(target, framebuffer);
}

void TavroStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The Metal device asks for the frame's display surfaces when it begins
    // its frame.
    if (TavroGetShell().SelectedRenderingAPI() == kApiMetal && GfxDeviceExists() &&
        GetGfxDevice().GetRenderer() == kGfxRendererMetal)
    {
        TavroStartFrameMTL(color, depth);
        return;
    }
    // A null color leaves the previous default framebuffer in place. The default is set before the
    // shell starts the displays' frame.
    if (GfxDeviceGLES* device = DeviceGLES(); device != nullptr && color != nullptr)
        MakeDefaultFramebuffer(*device, color, depth);
    TavroGetShell().StartFrameRendering();
}

// Wraps GL objects the shell made in an engine surface. An existing surface is refilled in place,
// so pointers to it stay valid across a resize; without a GLES device it is returned untouched,
// which is null on a first call.
RenderSurfaceBase* TavroCreateSurfaceFramebufferGLES(RenderSurfaceBase* existing, bool color,
                                                     uint32_t texture, uint32_t renderbuffer,
                                                     uint32_t glInternalFormat, const TavroSurfaceDesc& desc)
{
    GfxDeviceGLES* device = DeviceGLES();
    if (device == nullptr)
        return existing;
    RenderSurfaceBase* surface = existing != nullptr ? existing : device->AllocRenderSurface(color);
    FillSurface(surface, color, desc);
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    // A surface is backed by a texture or by a renderbuffer. When it has no texture, an ID left
    // from an earlier texture backing is released.
    if (texture != 0)
    {
        // A reused surface keeps its ID and only the GL texture registered under it changes, so
        // holders of the ID follow the new texture.
        if (surface->textureID == 0)
            surface->textureID = device->CreateTextureID();
        device->RegisterNativeTexture(surface->textureID, intptr_t(texture), kTexDim2D);
    }
    else
        ReleaseSurfaceTexture(*device, surface);
    gles->renderbuffer = renderbuffer;
    gles->stencilRenderbuffer = 0;
    // A color surface gets the RGBA8 entry for every GL format. For example, color with GL_RGB565
    // gives index 3, and a depth surface with a depth format gives 30.
    gles->format = glInternalFormat == GL_RGBA8 || glInternalFormat == GL_RGBA ? kFormatIndexRGBA8
                   : color                                                     ? kFormatIndexRGBA8
                                                                               : kFormatIndexDepth;
    return surface;
}

// Makes a surface that carries size and flags but no GL objects. An existing surface is stripped
// of its texture and reused; on Metal the record comes from the Metal side instead.
RenderSurfaceBase* TavroCreateSurfaceRenderBuffers(RenderSurfaceBase* existing, bool color,
                                                   const TavroSurfaceDesc& desc)
{
    if (TavroGetShell().SelectedRenderingAPI() == kApiMetal)
        return TavroCreateMetalPlaceholderSurface(existing, color, desc);
    if (!GfxDeviceExists())
        return existing;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* surface = existing;
    if (surface == nullptr)
    {
        const int api = TavroGetShell().SelectedRenderingAPI();
        if (api != kApiOpenGLES2 && api != kApiOpenGLES3 && api != kApiMetal)
            return nullptr;
        surface = device.AllocRenderSurface(color);
    }
    else
        ReleaseSurfaceTexture(device, surface);
    FillSurface(surface, color, desc);
    // The GL fields exist only in the GLES surface type, hence the check before the cast. Clearing
    // them stops a reused surface from naming a renderbuffer it had before.
    if (DeviceGLES() != nullptr)
    {
        RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
        gles->renderbuffer = 0;
        gles->stencilRenderbuffer = 0;
        gles->format = 0;
    }
    return surface;
}

// Metal records are freed even without a device, since they were allocated directly and not by the
// device. On the GLES path a missing device or a null surface makes this a no-op.
void TavroDestroySurfaceRenderBuffers(RenderSurfaceBase* surface)
{
    if (surface != nullptr && TavroGetShell().SelectedRenderingAPI() == kApiMetal)
    {
        TavroDestroyMetalSurface(surface);
        return;
    }
    if (surface == nullptr || !GfxDeviceExists())
        return;
    // The pair goes first, while the pointer is still valid, and the texture ID is released before
    // the surface that stores it is deallocated.
    ForgetPairsWith(surface);
    GfxDevice& device = GetGfxDevice();
    ReleaseSurfaceTexture(device, surface);
    device.DeallocRenderSurface(surface);
}

// Records which framebuffer belongs to a pair and tells the device the same. If a color moves from
// framebuffer 3 to 5, its old slot is cleared, and the first free slot then holds 5, so FindPair
// cannot return the stale 3.
void TavroRecreateSurfaceRenderBuffersGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                           uint32_t framebuffer)
{
    ForgetPairsWith(color);
    for (SurfacePair& pair : g_GLES.pairs)
    {
        if (pair.color == nullptr)
        {
            pair = SurfacePair{color, depth, framebuffer};
            break;
        }
    }
    if (GfxDeviceGLES* device = DeviceGLES())
        device->Framebuffers().RegisterFramebuffer(SetupOf(color, depth), framebuffer);
}

// Expects the pair to be recorded already, because MakeDefaultFramebuffer looks its framebuffer
// up. It then publishes the new size to the screen manager and makes the pair the current render
// target.
void TavroOnGLESSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (TavroGetShell().SelectedRenderingAPI() == kApiMetal)
    {
        TavroOnMetalSurfaceRecreated(color, depth);
        return;
    }
    GfxDeviceGLES* device = DeviceGLES();
    if (device == nullptr || color == nullptr)
        return;
    MakeDefaultFramebuffer(*device, color, depth);
    ScreenManagerIPhone::SetCurrentResolution(color->width, color->height);
    device->SetRenderTargets(SetupOf(color, depth));
}

void TavroDestroySystemSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Waits for the GL commands already issued to complete, as they may still draw into the
    // surfaces about to go. This happens even when both surfaces are null.
    if (GfxDeviceGLES* device = DeviceGLES())
        device->GetCallLayer().GL().glFinish();
    // Cameras that draw into the display go back to the back buffer before
    // its surfaces go.
    if (color == nullptr && depth == nullptr)
        return;
    dynamic_array<Object*> cameras(kMemTempAlloc);
    FindObjectsOfType(Camera::kClassID, cameras, false);
    // The null test matters when only one surface is passed: a null depth would otherwise match
    // each camera that has no depth buffer.
    auto isDisplaySurface = [&](const RenderSurfaceBase* surface)
    { return surface != nullptr && (surface == color || surface == depth); };
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        bool drawsIntoDisplay = isDisplaySurface(camera->GetTargetDepthBuffer());
        // One matching buffer is enough, so a camera with several color targets is redirected when
        // just one of them is the display's.
        for (int i = 0; i < camera->GetTargetColorBufferCount(); ++i)
            drawsIntoDisplay = drawsIntoDisplay || isDisplaySurface(camera->GetTargetColorBuffer(i));
        if (drawsIntoDisplay)
            camera->SetTargetBuffersFromTexture(0);
    }
}

// Copies the rendered image onto the display surface in four steps: register the display's
// framebuffer, choose the texture to sample, bind the display as target, and draw. A null source
// or system color skips the copy.
void TavroPreparePresent(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                         RenderSurfaceBase* systemDepth)
{
    if (TavroGetShell().SelectedRenderingAPI() == kApiMetal)
    {
        TavroPreparePresentMetal(source, systemColor, systemDepth);
        return;
    }
    GfxDeviceGLES* device = DeviceGLES();
    if (device == nullptr || source == nullptr || systemColor == nullptr)
        return;
    const SurfacePair* pair = FindPair(systemColor);
    // Registered again before the bind below, so that the device resolves this setup to the
    // display's own framebuffer.
    if (pair != nullptr)
        device->Framebuffers().RegisterFramebuffer(SetupOf(systemColor, systemDepth), pair->framebuffer);
    // The screen's blit texture takes the source's size and names the
    // source's GL texture; the copy samples it.
    TextureID drawn = source->textureID;
    // Without a screen manager or blit texture, the source's own texture is sampled directly.
    if (auto* blit = BlitTextureOfScreen())
    {
        blit->SetSourceSize(source->width, source->height, 1.0f);
        device->RegisterNativeTexture(blit->GetTextureID(),
                                      device->GetNativeTexturePointer(source->textureID), kTexDim2D);
        drawn = blit->GetTextureID();
    }
    device->SetRenderTargets(SetupOf(systemColor, systemDepth));
    device->SetViewport(RectInt{0, 0, systemColor->width, systemColor->height});
    // A scissor rectangle left by the frame would cut off part of the full-surface copy.
    device->DisableScissor();
    if (BlitProgramGLES* program = TavroGetPresentBlitProgram())
        program->DrawFull(*device, drawn);
}

bool TavroCaptureScreenshotBeforePresent()
{
    return IsScreenshotPending();
}

void TavroFinishScreenshotCapture()
{
    CaptureScreenshot();
}

// The API argument is ignored, as the shell has already made its context. The main display is
// initialized before its context is asked for, and success depends on the launch context alone.
bool TavroInitGLESContext(int)
{
    ITavroShell& shell = TavroGetShell();
    g_GLES.deviceHandle = shell.GetEAGLContext();
    shell.InitMainScreenRendering();
    g_GLES.mainContext = shell.GetMainDisplayContextGLES();
    // A display without a context of its own renders on the launch context.
    if (g_GLES.mainContext == nullptr)
        g_GLES.mainContext = g_GLES.deviceHandle;
    EAGLSetCurrentContext(g_GLES.mainContext);
    if (CameraRegistry* cameras = GetCameraRegistryPtr())
        cameras->UpdateImplicitAspects();
    return g_GLES.deviceHandle != nullptr;
}

// Before initialization this asks the shell each time and does not store the answer; afterwards it
// returns the stored context.
EAGLContext* TavroGetRenderingDeviceHandle()
{
    if (g_GLES.deviceHandle == nullptr)
        return TavroGetShell().GetEAGLContext();
    return g_GLES.deviceHandle;
}

// Fetches the display's context only while none is stored. After TavroDestroyGraphicsDevice has
// switched to the launch context, a call made during the device's destruction therefore stays on
// that one.
bool TavroMakeMainContextCurrent()
{
    if (g_GLES.mainContext == nullptr)
        g_GLES.mainContext = TavroGetShell().GetMainDisplayContextGLES();
    EAGLSetCurrentContext(g_GLES.mainContext);
    return true;
}

void TavroClearCurrentContext()
{
    EAGLSetCurrentContext(nullptr);
}

void* TavroGetCurrentContextEAGL()
{
    return EAGLGetCurrentContext();
}

bool TavroGLESContextReady()
{
    return true;
}

// Lets the frame go ahead and requests no rebuild. The pointer is written unconditionally, so it
// must not be null.
bool TavroGLESFrameQuery(bool* recreate)
{
    *recreate = false;
    return true;
}

// Limits rendering to the main display but passes the whole list to scripts. With 3 screens the
// rendered count is 1 and the script array has 3 handles; with 0 screens both are 0.
void TavroUpdateDisplayList(void* const* screens, int screenCount)
{
    // Of the connected displays the frame renders only the main one, index 0.
    SetRenderedDisplayCount(std::min(screenCount, 1));
    TavroPostDisplaysUpdated();
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return;
    // As for the display notice: before anything built the engine's class
    // table the one method is looked up by itself.
    ScriptingMethodHandle recreate =
        HasEngineScriptingClassTable()
            ? GetEngineScriptingClassTable().displayRecreateDisplayList
            : ScriptingFindMethodByNames("TavroEngine.dll", "TavroEngine", "Display", "RecreateDisplayList");
    ScriptingClassPtr intPtr = manager->GetCoreScriptingClasses().intPtr;
    if (!recreate || intPtr == nullptr)
        return;
    // A negative count becomes 0 before the conversion to unsigned, which would otherwise turn -1
    // into about four billion elements.
    const uint32_t count = screenCount > 0 ? uint32_t(screenCount) : 0u;
    // Elements are pointer-sized to match the IntPtr class, for example 8 bytes in a 64-bit
    // process.
    ScriptingArrayPtr handles = ScriptingNewArray(intPtr, int32_t(sizeof(void*)), count);
    for (uint32_t i = 0; i < count; ++i)
        ScriptingArraySetPointer(handles, i, screens[i]);
    ScriptingInvocation invocation(recreate);
    invocation.AddArray(handles);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

bool TavroIsMainDisplayIndex(int index)
{
    return index == 0;
}

// Returns a pointer into shared storage that the next call for the same index overwrites, so
// callers should not keep it as a snapshot. With 2 screens, index 1 is valid and index 2 gives
// null. If the shell has no size to report, the entry is still returned.
const TavroDisplayRenderingInfo* TavroGetDisplayRenderingInfo(int index)
{
    ITavroShell& shell = TavroGetShell();
    const int screens = shell.DisplayCount();
    if (index < 0 || index > 7 || index >= screens)
        return nullptr;
    TavroDisplayRenderingInfo& info = g_GLES.displays[index];
    shell.DisplayRenderingSize(index, &info.width, &info.height);
    return &info;
}
