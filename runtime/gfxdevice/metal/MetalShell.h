#pragma once

#include <cstdint>

struct MetalDevice;
struct MetalCommandQueue;
struct RenderSurfaceBase;
class GfxDeviceStats;

// What the Metal device asks of the platform shell above it: the device and
// command queue chosen at API selection, the main screen's surfaces, and the
// present. The shell (or a test harness) installs its implementation at
// start-up; the interface's own answers are neutral (null, false, nothing
// done), and without an installed shell the device keeps the queue it has.
class IMetalShell
{
public:
    virtual ~IMetalShell() = default;

    virtual MetalDevice* GetMetalDevice() { return nullptr; }
    // The main display's command queue.
    virtual MetalCommandQueue* GetMetalCommandQueue() { return nullptr; }
    // The main display builds its surfaces; then its size is asked for.
    virtual void InitMainScreenRendering() {}
    virtual bool MainScreenSize(uint32_t*, uint32_t*) { return false; }
    // Every display starts its frame (takes its drawable).
    virtual void StartFrameRendering() {}
    // The main display's engine colour and depth surfaces (device records).
    virtual RenderSurfaceBase* MainDisplayColorBuffer() { return nullptr; }
    virtual RenderSurfaceBase* MainDisplayDepthBuffer() { return nullptr; }
    // Present: the frame's statistics go to the shell, whose present callback
    // runs the final blit and presents the drawable.
    virtual void NotifyPresent(const GfxDeviceStats&) {}
    // Whether the operating system is older than 8.1 (stencil faces swap
    // under an inverted projection there).
    virtual bool OSOlderThan81() { return false; }
};

// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetMetalShell(IMetalShell* shell);
IMetalShell& GetMetalShell();
