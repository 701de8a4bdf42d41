#pragma once

#include <cstdint>

struct MetalDevice;
struct MetalCommandQueue;
struct RenderSurfaceBase;
class GfxDeviceStats;

// What the Metal device asks of the platform shell: the device and command
// queue chosen at API selection, the main screen's surfaces, and the present.
// The shell (or a test harness) installs them at start-up; a missing function
// answers neutrally (null, false, nothing done).
struct MetalShellInterface
{
    MetalDevice* (*TavroGetMetalDevice)() = nullptr;
    // The main display's command queue.
    MetalCommandQueue* (*TavroGetMetalCommandQueue)() = nullptr;
    // The main display builds its surfaces; then its size is asked for.
    void (*TavroInitMainScreenRendering)() = nullptr;
    bool (*TavroMainScreenSize)(uint32_t* width, uint32_t* height) = nullptr;
    // Every display starts its frame (takes its drawable).
    void (*TavroStartFrameRendering)() = nullptr;
    // The main display's engine colour and depth surfaces (device records).
    RenderSurfaceBase* (*TavroMainDisplayColorBuffer)() = nullptr;
    RenderSurfaceBase* (*TavroMainDisplayDepthBuffer)() = nullptr;
    // Present: the frame's statistics go to the shell, whose present callback
    // runs the final blit and presents the drawable.
    void (*TavroNotifyPresent)(const GfxDeviceStats& stats) = nullptr;
    // Whether the operating system is older than 8.1 (stencil faces swap
    // under an inverted projection there).
    bool (*TavroOSOlderThan81)() = nullptr;
};

// Installs the interface (copied).
void SetMetalShellInterface(const MetalShellInterface& shell);
const MetalShellInterface& GetMetalShellInterface();
