/*
 * Access goes through one pointer that is never null: removing an implementation puts the
 * do-nothing default object back in place.
 */
#include "runtime/gfxdevice/GfxDeviceTextures.h"

namespace
{
constinit IGfxDeviceTextures g_NoGfxDeviceTextures;
constinit IGfxDeviceTextures* g_GfxDeviceTextures = &g_NoGfxDeviceTextures;
} // namespace

IGfxDeviceTextures& GetGfxDeviceTextures()
{
    return *g_GfxDeviceTextures;
}

void SetGfxDeviceTextures(IGfxDeviceTextures* textures)
{
    g_GfxDeviceTextures = textures != nullptr ? textures : &g_NoGfxDeviceTextures;
}
