#pragma once

#include <cstdint>

struct EAGLContext;
struct MetalCommandQueue;
struct MetalDevice;
struct RenderSurfaceBase;
struct TavroFrameStats;
class UIKitView;
class UIKitViewController;

// What the engine's side of the shell asks of the application shell above it
// (the controller, its rendering half, its display manager and its input
// support). The application installs its one implementation at launch; until
// then the interface's own answers hold: one display, no API, no contexts,
// surfaces or views, nothing done.
class ITavroShell
{
public:
    virtual ~ITavroShell() = default;
    // The game asked to quit and the engine is down.
    virtual void RequestQuit() {}
    // The rendering API chosen at launch (0 none, 2 ES 2, 3 ES 3, 4 Metal).
    virtual int SelectedRenderingAPI() { return 0; }
    // The context made at API selection, and the main display surface's own.
    virtual EAGLContext* GetEAGLContext() { return nullptr; }
    virtual EAGLContext* GetMainDisplayContextGLES() { return nullptr; }
    // The main display builds its surface record.
    virtual void InitMainScreenRendering() {}
    virtual void NotifyGfxInited() {}
    virtual void NotifyPresent(const TavroFrameStats&) {}
    // Every display with a surface starts its frame.
    virtual void StartFrameRendering() {}
    // Connected screens with a display connection (the main one when the
    // shell gives no count), and the rendering size of the screen at an index
    // (its surface is built first); false for none.
    virtual int DisplayCount() { return 1; }
    virtual bool DisplayRenderingSize(int, int32_t*, int32_t*) { return false; }
    // Every display surface lets go of its GL objects and engine surfaces
    // (before the device goes).
    virtual void ReleaseDisplaySurfaces() {}
    // The controller that platform views (Game Center's) are presented from.
    virtual UIKitViewController* GetRootViewController() { return nullptr; }
    // The allowed orientations changed: the interface rotation is evaluated again.
    virtual void AttemptRotationToDeviceOrientation() {}
    // Metal: the device chosen at launch, the main display's command queue
    // and its engine colour and depth surfaces.
    virtual MetalDevice* GetMetalDevice() { return nullptr; }
    virtual MetalCommandQueue* GetMetalCommandQueue() { return nullptr; }
    virtual RenderSurfaceBase* GetMainDisplayColorBuffer() { return nullptr; }
    virtual RenderSurfaceBase* GetMainDisplayDepthBuffer() { return nullptr; }
    // The game view (targets of the re-targeted overlays; its multiple-touch
    // setting).
    virtual UIKitView* GetGameView() { return nullptr; }
    // The per-frame game-controller poll.
    virtual void UpdateGameControllers() {}
    // The motion sensors: started with the engine's graphics, read once per
    // frame before the touches.
    virtual void StartMotionSensors() {}
    virtual void ReadMotionSensors() {}
};

// The installed shell (the interface's own when none is); null restores the
// interface's own. The caller keeps ownership.
ITavroShell& TavroGetShell();
void TavroSetShell(ITavroShell* shell);
