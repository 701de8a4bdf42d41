#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

struct EAGLContext;
struct MetalCommandQueue;
struct MetalCommandBuffer;
struct MetalTexture;
struct RenderSurfaceBase;

// The engine's flat interface towards the application shell: start-up and
// shutdown, the frame functions, focus and pause, the rendering API and the
// player settings the shell reads, the render surfaces of the display
// surfaces and the present, and the callbacks of the OpenGL ES device. Each is
// a fixed sequence over engine services. Main thread only.

// Rendering API values shared with the shell.
enum TavroRenderingAPI : int32_t
{
    kApiNone = 0,
    kApiOpenGLES2 = 2,
    kApiOpenGLES3 = 3,
    kApiMetal = 4,
};

// Passed with every present; the shell does not read it.
struct TavroFrameStats
{
    int32_t drawCalls = 0;
    int32_t batches = 0;
    int32_t triangles = 0;
    int32_t vertices = 0;
    double frameTime = 0.0;
};

// The size of a surface handed to the engine: width, height, depth 1, the
// sample count and a flag 1.
struct TavroSurfaceDesc
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    int32_t flags = 1;
};

// Start-up and shutdown.
void TavroParseCommandLine(int argc, char** argv);
// Both stages end the process with status 1 after printing why.
void TavroStartEngineWithoutGraphics(const char* bundlePath);
void TavroStartEngineGraphics();
void TavroLoadFirstScene();
void TavroShutdownEngine();
bool TavroEngineInitHook();

// Per frame, in this order.
void TavroDeliverUIEvents();
void TavroProcessFrameInput();
void TavroStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void TavroRunPlayerLoop();
void TavroEndFrame();

// Focus and pause.
void TavroSetPlayerFocus(bool focus);
bool TavroIsPlayerPaused();
void TavroSetPlayerPaused(int paused);
void TavroNotifyWillPause();
void TavroNotifyWillResume();

// Rendering API and capabilities.
int TavroGetPreferredRenderingAPIs(int maximum, int* apis);
bool TavroHasGLExtension(const char* name);
void TavroFinishRendering();
void TavroBindFramebufferGLES(int target, uint32_t framebuffer);

// Surfaces.
RenderSurfaceBase* TavroCreateSurfaceFramebufferGLES(RenderSurfaceBase* existing, bool color,
                                                     uint32_t texture, uint32_t renderbuffer,
                                                     uint32_t glInternalFormat, const TavroSurfaceDesc& desc);
RenderSurfaceBase* TavroCreateSurfaceRenderBuffers(RenderSurfaceBase* existing, bool color,
                                                   const TavroSurfaceDesc& desc);
void TavroDestroySurfaceRenderBuffers(RenderSurfaceBase* surface);
void TavroRecreateSurfaceRenderBuffersGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                           uint32_t framebuffer);
void TavroOnGLESSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void TavroDestroySystemSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Metal surfaces: the engine's record keeps the texture and a second one
// (the resolve target of a colour surface, the stencil of a depth surface).
RenderSurfaceBase* TavroCreateSurfaceTextureMTL(RenderSurfaceBase* existing, bool color,
                                                MetalTexture* texture, const TavroSurfaceDesc& desc);
RenderSurfaceBase* TavroCreateSurfaceColorBufferMTL(RenderSurfaceBase* existing, MetalTexture* color,
                                                    MetalTexture* resolve, const TavroSurfaceDesc& desc);
RenderSurfaceBase* TavroCreateSurfaceDepthBufferMTL(RenderSurfaceBase* existing, MetalTexture* depth,
                                                    MetalTexture* stencil, const TavroSurfaceDesc& desc);
MetalTexture* TavroSurfaceTextureMTL(const RenderSurfaceBase* surface);
MetalTexture* TavroSurfaceSecondTextureMTL(const RenderSurfaceBase* surface);
// The frame's command buffer of a queue, made on first use; TavroEndFrame
// commits it.
MetalCommandBuffer* TavroCurrentMetalCommandBuffer(MetalCommandQueue* queue);
// The Metal device's shell interface over the shell hooks.
void TavroInstallMetalShell();
void TavroPreparePresentMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The engine's Metal device's frame: started before the player loop,
// committed by TavroEndFrame; the final blit of the engine's colour into the
// display's, and its release.
void TavroStartFrameMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void TavroPreparePresentMetal(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                              RenderSurfaceBase* systemDepth);
void TavroReleaseMetalFinalBlit();
// After the main display's surface was rebuilt on Metal: the screen takes the
// colour surface's size and the pair becomes the device's render targets.
void TavroOnMetalSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Present.
void TavroPreparePresent(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                         RenderSurfaceBase* systemDepth);
bool TavroCaptureScreenshotBeforePresent();
void TavroFinishScreenshotCapture();

// Screen, orientation and displays.
void TavroGetRenderingResolution(int32_t* width, int32_t* height);
bool TavroShouldAutorotate(int orientation);
int TavroGetRequestedOrientation();
bool TavroIsAutorotating();
int TavroSetSurfaceSize(uint32_t width, uint32_t height, int contentOrientation);
// Tells the engine about the screens with a display connection, given by
// their handles in the system's screen order: the frame renders the main one
// from then on, the managed display list is rebuilt now and its listeners
// hear of it in the next frame.
void TavroUpdateDisplayList(void* const* screens, int screenCount);
bool TavroIsMainDisplayIndex(int index);
struct TavroDisplayRenderingInfo
{
    int32_t width = 0;
    int32_t height = 0;
};
const TavroDisplayRenderingInfo* TavroGetDisplayRenderingInfo(int index);

// Player settings.
bool TavroGetDisableDepthAndStencil();
bool TavroGetUseAnimatedAutorotation();
int TavroGetAccelerometerFrequency();
int TavroGetBehaviourInBackground();
int TavroGetMSAASampleCount(int defaultCount);
bool TavroUsesLinearColorSpace();
int TavroGetTargetFrameRate();
// 30 below 1, 60 above 60: the clamp every frame-rate change goes through.
int TavroClampTargetFrameRate(int rate);

// Other entries. The log handler sees every console message first; true lets
// the engine write it to its own stream as well.
using TavroLogHandler = bool (*)(int logType, const char* format, va_list arguments);
void TavroSetLogHandler(TavroLogHandler handler);
// Opening a URL is only recorded (nothing leaves the machine).
void TavroOpenURL(const char* url);
bool TavroComputeMD5(const void* bytes, size_t size, uint8_t digest[16]);

// OpenGL ES device callbacks (installed as the device's shell interface by
// TavroStartEngineGraphics).
bool TavroInitGLESContext(int api);
EAGLContext* TavroGetRenderingDeviceHandle();
bool TavroMakeMainContextCurrent();
void TavroClearCurrentContext();
void* TavroGetCurrentContextEAGL();
bool TavroGLESContextReady();
bool TavroGLESFrameQuery(bool* recreate);
