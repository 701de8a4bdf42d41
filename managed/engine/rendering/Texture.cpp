#include "managed/engine/rendering/Texture.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
Binding<int32_t(Texture*)> s_TextureGetWidth("TavroEngine.Texture::Internal_GetWidth(TavroEngine.Texture)");
Binding<int32_t(Texture*)> s_TextureGetHeight("TavroEngine.Texture::Internal_GetHeight(TavroEngine.Texture)");
Binding<FilterMode(Texture*)> s_GetFilterMode("TavroEngine.Texture::get_filterMode()");
Binding<void(Texture*, FilterMode)>
    s_SetFilterMode("TavroEngine.Texture::set_filterMode(TavroEngine.FilterMode)");
Binding<int32_t(Texture*)> s_GetAnisoLevel("TavroEngine.Texture::get_anisoLevel()");
Binding<void(Texture*, int32_t)> s_SetAnisoLevel("TavroEngine.Texture::set_anisoLevel(System.Int32)");
Binding<TextureWrapMode(Texture*)> s_GetWrapMode("TavroEngine.Texture::get_wrapMode()");
Binding<void(Texture*, TextureWrapMode)>
    s_SetWrapMode("TavroEngine.Texture::set_wrapMode(TavroEngine.TextureWrapMode)");
Binding<float(Texture*)> s_GetMipMapBias("TavroEngine.Texture::get_mipMapBias()");
Binding<void(Texture*, float)> s_SetMipMapBias("TavroEngine.Texture::set_mipMapBias(System.Single)");

const pravik::EnumValue kFilterModeNames[] = {{"Point", 0}, {"Bilinear", 1}, {"Trilinear", 2}};
const pravik::EnumValue kTextureWrapModeNames[] = {{"Repeat", 0}, {"Clamp", 1}};

pravik::MethodInfo kTextureMethods[] = {
    PRAVIK_CTOR(Texture, kPublicMethod),
    PRAVIK_METHOD(Texture, get_width, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Texture, get_height, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Texture, get_filterMode, kAccessorMethod),
    PRAVIK_METHOD(Texture, set_filterMode, kAccessorMethod),
    PRAVIK_METHOD(Texture, get_anisoLevel, kAccessorMethod),
    PRAVIK_METHOD(Texture, set_anisoLevel, kAccessorMethod),
    PRAVIK_METHOD(Texture, get_wrapMode, kAccessorMethod),
    PRAVIK_METHOD(Texture, set_wrapMode, kAccessorMethod),
    PRAVIK_METHOD(Texture, get_mipMapBias, kAccessorMethod),
    PRAVIK_METHOD(Texture, set_mipMapBias, kAccessorMethod),
    PRAVIK_METHOD(Texture, Internal_GetWidth, kPrivateStatic),
    PRAVIK_METHOD(Texture, Internal_GetHeight, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_ENUM(FilterMode, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "FilterMode",
                                .enumBase = &pravik::ClassOf<int32_t>,
                                .enumValues = kFilterModeNames});
PRAVIK_DEFINE_ENUM(TextureWrapMode, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "TextureWrapMode",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kTextureWrapModeNames});
PRAVIK_DEFINE_CLASS(Texture, {.image = kEngineImage,
                              .nameSpace = "TavroEngine",
                              .name = "Texture",
                              .methods = kTextureMethods});

FilterMode Texture::get_filterMode()
{
    return s_GetFilterMode(this);
}

void Texture::set_filterMode(FilterMode value)
{
    s_SetFilterMode(this, value);
}

int32_t Texture::get_anisoLevel()
{
    return s_GetAnisoLevel(this);
}

void Texture::set_anisoLevel(int32_t value)
{
    s_SetAnisoLevel(this, value);
}

TextureWrapMode Texture::get_wrapMode()
{
    return s_GetWrapMode(this);
}

void Texture::set_wrapMode(TextureWrapMode value)
{
    s_SetWrapMode(this, value);
}

float Texture::get_mipMapBias()
{
    return s_GetMipMapBias(this);
}

void Texture::set_mipMapBias(float value)
{
    s_SetMipMapBias(this, value);
}

int32_t Texture::Internal_GetWidth(Texture* texture)
{
    return s_TextureGetWidth(texture);
}

int32_t Texture::Internal_GetHeight(Texture* texture)
{
    return s_TextureGetHeight(texture);
}

} // namespace TavroEngine
