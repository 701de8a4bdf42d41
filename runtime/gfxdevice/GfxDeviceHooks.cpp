#include "runtime/gfxdevice/GfxDeviceHooks.h"

namespace
{
GfxDeviceHooks g_Hooks;
} // namespace

void SetGfxDeviceHooks(const GfxDeviceHooks& hooks)
{
    g_Hooks = hooks;
}

const GfxDeviceHooks& GetGfxDeviceHooks()
{
    return g_Hooks;
}
