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
    RenderTexture::SetActive(nullptr, 0, -1, RenderTargetFlags::kNone);
}

// The colour format of the render texture under a texture ID; its depth
// texture's ID answers the same render texture.
int RenderTextureFormatOfTexture(int32_t texture)
{
    Texture* found = FindTextureByID(texture);
    if (found == nullptr || !IsDerivedFrom(found->GetClassID(), RenderTexture::kClassID))
        return -1;
    return static_cast<RenderTexture*>(found)->GetColorFormat();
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
    hooks.renderTextureFormatOfTexture = &RenderTextureFormatOfTexture;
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
