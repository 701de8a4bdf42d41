/*
 * Keeps the process-wide stereo device and profiler in two atomic pointers; a setter's release
 * store pairs with a getter's acquire load, so the reading thread sees the object as it was set up
 * before the call.
 */
#include "runtime/gfxdevice/StereoDeviceInterface.h"

#include <atomic>

namespace
{
// Read on the render thread as well as on the main thread.
std::atomic<IStereoDeviceInterface*> g_Stereo{nullptr};
// Takes the place of null, so GetGfxProfiler can dereference without a check.
constinit IGfxProfiler g_NoProfiler;
std::atomic<IGfxProfiler*> g_Profiler{&g_NoProfiler};
} // namespace

IStereoDeviceInterface* GetStereoDeviceInterface()
{
    return g_Stereo.load(std::memory_order_acquire);
}

void SetStereoDeviceInterface(IStereoDeviceInterface* stereo)
{
    g_Stereo.store(stereo, std::memory_order_release);
}

IGfxProfiler& GetGfxProfiler()
{
    return *g_Profiler.load(std::memory_order_acquire);
}

void SetGfxProfiler(IGfxProfiler* profiler)
{
    g_Profiler.store(profiler != nullptr ? profiler : &g_NoProfiler, std::memory_order_release);
}
