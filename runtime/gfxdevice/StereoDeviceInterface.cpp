#include "runtime/gfxdevice/StereoDeviceInterface.h"

#include <atomic>

namespace
{
// Read on the render thread as well as on the main thread.
std::atomic<IStereoDeviceInterface*> g_Stereo{nullptr};
std::atomic<IGfxProfilerHooks*> g_Profiler{nullptr};
} // namespace

IStereoDeviceInterface* GetStereoDeviceInterface()
{
    return g_Stereo.load(std::memory_order_acquire);
}

void SetStereoDeviceInterface(IStereoDeviceInterface* stereo)
{
    g_Stereo.store(stereo, std::memory_order_release);
}

IGfxProfilerHooks* GetGfxProfilerHooks()
{
    return g_Profiler.load(std::memory_order_acquire);
}

void SetGfxProfilerHooks(IGfxProfilerHooks* hooks)
{
    g_Profiler.store(hooks, std::memory_order_release);
}
