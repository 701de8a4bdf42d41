#include "runtime/graphics/texture/TextureLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDeviceHooks.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/Texture3D.h"
#include "runtime/graphics/texture/TextureStreaming.h"

namespace
{
void ReloadTexturesForDevice(bool unload, bool upload)
{
    Texture::ReloadAllTextures(unload, upload, false);
}

void SetBackBufferActive()
{
    RenderTexture::SetActive(nullptr, 0, -1, 0);
}

// Surfaces are created again on their next use.
void RecreateAllRenderTextures()
{
    RenderTexture::ReleaseAll();
}

void InstallDeviceHooks()
{
    GfxDeviceHooks hooks = GetGfxDeviceHooks();
    hooks.reloadAllTextures = &ReloadTexturesForDevice;
    hooks.setBackBufferActive = &SetBackBufferActive;
    hooks.recreateAllRenderTextures = &RecreateAllRenderTextures;
    SetGfxDeviceHooks(hooks);
    InstallTextureStreaming();
}
} // namespace

void RegisterTextureClasses()
{
    RegisterClassImplementations<Texture, Texture2D, Cubemap, Texture3D, RenderTexture>();
}

EngineLibraryStartUp TextureStartUp()
{
    return EngineLibraryStartUp{&RegisterTextureClasses, &InstallDeviceHooks};
}
