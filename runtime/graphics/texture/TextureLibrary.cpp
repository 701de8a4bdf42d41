/*
 * Ties the texture classes to engine start-up and to the device front-end. TextureStartUp hands
 * over two callbacks: one registers the classes, and the other, meant for after their
 * initialization, installs the device's callback object and texture streaming. From then on the
 * device reaches textures and render textures through that object, which forwards to their static
 * functions.
 */
#include "runtime/graphics/texture/TextureLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/Texture3D.h"
#include "runtime/graphics/texture/TextureStreaming.h"

namespace
{
// What the device asks of the textures and render textures.
class DeviceTextures final : public IGfxDeviceTextures
{
public:
    void SetBackBufferActive() override
    {
        RenderTexture::SetActive(nullptr, 0, -1, RenderTargetFlags::kNone);
    }
    void ReloadAllTextures(bool unload, bool upload) override
    {
        Texture::ReloadAllTextures(unload, upload, false);
    }
    // Surfaces are created again on their next use.
    void RecreateAllRenderTextures() override { RenderTexture::ReleaseAll(); }
    // Its depth texture's ID answers the same render texture.
    int RenderTextureFormatOfTexture(int32_t texture) override
    {
        Texture* found = FindTextureByID(texture);
        // An unknown ID and a texture of another class both answer -1. The class check has to come
        // before the static_cast, which verifies nothing itself.
        if (found == nullptr || !IsDerivedFrom(found->GetClassID(), RenderTexture::kClassID))
            return -1;
        return static_cast<RenderTexture*>(found)->GetColorFormat();
    }
};

DeviceTextures g_DeviceTextures;

void TextureClassesInitialized()
{
    // The object has static storage, so the pointer handed over stays valid after this function
    // returns.
    SetGfxDeviceTextures(&g_DeviceTextures);
    InstallTextureStreaming();
}
} // namespace

void RegisterTextureClasses()
{
    RegisterClassImplementations<Texture, Texture2D, Cubemap, Texture3D, RenderTexture>();
}

EngineLibraryStartUp TextureStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kTexture, &RegisterTextureClasses, &TextureClassesInitialized};
}
