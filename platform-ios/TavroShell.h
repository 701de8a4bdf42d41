#pragma once

#include <cstdint>

struct EAGLContext;
struct MetalCommandQueue;
struct MetalDevice;
struct RenderSurfaceBase;
struct TavroFrameStats;
class UIKitViewController;

// What the engine's side of the shell interface asks of the application
// shell above it (the controller, its rendering half and the display
// manager). The shell installs them at launch; a missing function answers
// neutrally (0, null, nothing done).
struct TavroShellHooks
{
    // The game asked to quit and the engine is down.
    void (*requestQuit)() = nullptr;
    // The rendering API chosen at launch (0 none, 2 ES 2, 3 ES 3, 4 Metal).
    int (*selectedRenderingAPI)() = nullptr;
    // The context made at API selection, and the main display surface's own.
    EAGLContext* (*eaglContext)() = nullptr;
    EAGLContext* (*mainDisplayContextGLES)() = nullptr;
    // The main display builds its surface record.
    void (*initMainScreenRendering)() = nullptr;
    void (*notifyGfxInited)() = nullptr;
    void (*notifyPresent)(const TavroFrameStats& stats) = nullptr;
    void (*notifyFramerateChange)(int rate) = nullptr;
    // Every display with a surface starts its frame.
    void (*startFrameRendering)() = nullptr;
    // Connected screens with a display connection, and the rendering size of
    // the screen at an index (its surface is built first); false for none.
    int (*displayCount)() = nullptr;
    bool (*displayRenderingSize)(int index, int32_t* width, int32_t* height) = nullptr;
    // Every display surface lets go of its GL objects and engine surfaces
    // (before the device goes).
    void (*releaseDisplaySurfaces)() = nullptr;
    // The shell's present blit program goes with the device.
    void (*destroyPresentBlitProgram)() = nullptr;
    // The controller that platform views (Game Center's) are presented from.
    UIKitViewController* (*rootViewController)() = nullptr;
    // The allowed orientations changed: the interface rotation is evaluated again.
    void (*attemptRotationToDeviceOrientation)() = nullptr;
    // Metal: the device chosen at launch, the main display's command queue
    // and its engine colour and depth surfaces.
    MetalDevice* (*metalDevice)() = nullptr;
    MetalCommandQueue* (*metalCommandQueue)() = nullptr;
    RenderSurfaceBase* (*mainDisplayColorBuffer)() = nullptr;
    RenderSurfaceBase* (*mainDisplayDepthBuffer)() = nullptr;
};

void TavroSetShellHooks(const TavroShellHooks& hooks);
const TavroShellHooks& TavroGetShellHooks();
