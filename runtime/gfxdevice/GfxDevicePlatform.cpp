/*
 * Keeps one pointer that is never null, falling back to a built-in default object, so callers use
 * the reference unchecked.
 */
#include "runtime/gfxdevice/GfxDevicePlatform.h"

namespace
{
constinit IGfxDevicePlatform g_NoGfxDevicePlatform;
constinit IGfxDevicePlatform* g_GfxDevicePlatform = &g_NoGfxDevicePlatform;
} // namespace

IGfxDevicePlatform& GetGfxDevicePlatform()
{
    return *g_GfxDevicePlatform;
}

void SetGfxDevicePlatform(IGfxDevicePlatform* platform)
{
    g_GfxDevicePlatform = platform != nullptr ? platform : &g_NoGfxDevicePlatform;
}
