/*
 * Keeps one process-wide hook table, replaced whole on install and read by reference.
 */
#include "runtime/gfxdevice/GfxDeviceHooks.h"

namespace
{
GfxDeviceHooks g_DeviceHooks;
} // namespace

void SetGfxDeviceHooks(const GfxDeviceHooks& hooks)
{
    g_DeviceHooks = hooks;
}

const GfxDeviceHooks& GetGfxDeviceHooks()
{
    return g_DeviceHooks;
}
