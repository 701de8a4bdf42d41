/*
 * Makes the textures that realtime GI results are kept in, flat or cube. Both creators hide the
 * new object, allocate RGBA32 storage, apply usage, colour space and filter, and zero the pixels
 * before uploading them. Null comes back only when the object itself could not be made; when
 * InitTexture fails, the caller still receives the object, but unnamed and never uploaded.
 */
#include "runtime/gi/realtime/GITextures.h"

#include <cstring>

#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/TextureSettings.h"
#include "runtime/shaders/BuiltinTextures.h"

namespace
{
constexpr int kGIHideFlags = 61;
constexpr int kUsageRGBM = 2;

struct GITextureType
{
    int usageMode;
    int colorSpace; // 1 sRGB, 0 linear
    bool point;
};

// Types 2 and 3 differ only in the filter; a type without its own case, negative ones included,
// takes the default.
GITextureType TypeSettings(int32_t type)
{
    switch (type)
    {
    case 0:
    case 1:
    case 7:
        return {0, 1, true};
    case 2:
        return {kUsageRGBM, 0, true};
    case 3:
        return {kUsageRGBM, 0, false};
    default:
        return {0, 1, false};
    }
}

void ZeroImages(Texture2D& texture, int images)
{
    // Unsharing comes first so that the memset below writes to this texture's own pixels.
    texture.UnshareTextureData();
    SharedTextureData* data = texture.GetTextureData();
    if (!data)
        return;
    for (int image = 0; image < images; ++image)
    {
        ImageReference reference;
        // Each mip is cleared by its row bytes times its height: 64 rows of 256 bytes make 16384
        // bytes. A mip without a writable reference is skipped.
        for (int mip = 0; mip < texture.CountDataMipmaps(); ++mip)
            if (texture.GetWritableImageReference(reference, image, mip))
                std::memset(reference.GetImageData(), 0,
                            size_t(reference.GetRowBytes()) * size_t(reference.GetHeight()));
    }
}
} // namespace

Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t type, const char* name)
{
    Texture2D* texture = NewTexture2D(kAwakeFromLoadCreatedByCode, kMemBaseObject);
    if (!texture)
        return nullptr;
    texture->SetHideFlags(kGIHideFlags);
    if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0))
        return texture;
    texture->SetName(name);
    const GITextureType settings = TypeSettings(type);
    texture->SetUsageMode(settings.usageMode);
    texture->SetStoredColorSpaceNoApply(settings.colorSpace);
    ZeroImages(*texture, 1);
    texture->UploadKeepingMips();
    if (settings.point)
        texture->SetFilterMode(kTexFilterNearest);
    return texture;
}

Cubemap* CreateGICubemap(int32_t side, bool mipMaps)
{
    Cubemap* cube = NewCubemap(kAwakeFromLoadCreatedByCode, kMemBaseObject);
    if (!cube)
        return nullptr;
    cube->SetHideFlags(kGIHideFlags);
    if (!cube->InitTexture(side, side, kTexFormatRGBA32, mipMaps ? kTextureCreateMipMaps : 0u, 6, -1, 0))
        return cube;
    cube->SetFilterMode(kTexFilterTrilinear);
    cube->SetName("Tavro GI cubemap");
    cube->SetUsageMode(kUsageRGBM);
    cube->SetStoredColorSpaceNoApply(0);
    ZeroImages(*cube, 6);
    cube->UploadKeepingMips();
    return cube;
}
