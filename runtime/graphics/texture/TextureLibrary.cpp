#include "runtime/graphics/texture/TextureLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDeviceHooks.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/Texture3D.h"
#include "runtime/graphics/texture/TextureStreaming.h"

namespace
{
void ReloadTexturesForDevice(bool unload, bool upload)
{
    Texture::ReloadAllTextures(unload, upload, false);
}

void InstallDeviceHooks()
{
    GfxDeviceHooks hooks = GetGfxDeviceHooks();
    hooks.reloadAllTextures = &ReloadTexturesForDevice;
    SetGfxDeviceHooks(hooks);
    InstallTextureStreaming();
}
} // namespace

void RegisterTextureClasses()
{
    RegisterClassImplementations<Texture, Texture2D, Cubemap, Texture3D>();
}

EngineLibraryStartUp TextureStartUp()
{
    return EngineLibraryStartUp{&RegisterTextureClasses, &InstallDeviceHooks};
}
