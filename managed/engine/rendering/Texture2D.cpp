#include "managed/engine/rendering/Texture2D.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
using ByteArray = pravik::Array<uint8_t>;

Binding<void(Texture2D*, int32_t, int32_t, TextureFormat, bool, bool, pravik::IntPtr)> s_Texture2DCreate(
    "TavroEngine.Texture2D::Internal_Create(TavroEngine.Texture2D,System.Int32,System.Int32,"
    "TavroEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)");
Binding<void(Texture2D*, int32_t, int32_t, TextureFormat, bool, bool, pravik::Array<Color32>*)>
    s_Texture2DCreateWithPixels32(
        "TavroEngine.Texture2D::Internal_CreateWithPixels32(TavroEngine.Texture2D,System.Int32,System.Int32,"
        "TavroEngine.TextureFormat,System.Boolean,System.Boolean,TavroEngine.Color32[])");
Binding<TextureFormat(Texture2D*)> s_Texture2DGetFormat("TavroEngine.Texture2D::get_format()");
Binding<Texture2D*()> s_GetWhiteTexture("TavroEngine.Texture2D::get_whiteTexture()");
Binding<Texture2D*()> s_GetBlackTexture("TavroEngine.Texture2D::get_blackTexture()");
Binding<void(Texture2D*, float, float, Color&)> s_GetPixelBilinear(
    "TavroEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(TavroEngine.Texture2D,System.Single,System.Single,"
    "TavroEngine.Color&)");
Binding<void(Texture2D*, int32_t, int32_t, int32_t, int32_t, pravik::Array<Color>*, int32_t)>
    s_SetPixels("TavroEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
                "TavroEngine.Color[],"
                "System.Int32)");
Binding<void(Texture2D*, pravik::Array<Color32>*, int32_t)>
    s_SetAllPixels32("TavroEngine.Texture2D::SetAllPixels32(TavroEngine.Color32[],System.Int32)");
Binding<pravik::Array<Color32>*(Texture2D*, int32_t)>
    s_GetPixels32("TavroEngine.Texture2D::GetPixels32(System.Int32)");
Binding<bool(Texture2D*, ByteArray*, bool)>
    s_LoadImage("TavroEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)");
Binding<void(Texture2D*, bool, bool)> s_Apply("TavroEngine.Texture2D::Apply(System.Boolean,System.Boolean)");
Binding<void(Texture2D*, Rect&, int32_t, int32_t, bool)> s_ReadPixels(
    "TavroEngine.Texture2D::INTERNAL_CALL_ReadPixels(TavroEngine.Texture2D,TavroEngine.Rect&,System.Int32,"
    "System.Int32,System.Boolean)");
Binding<ByteArray*(Texture2D*)> s_EncodeToPNG("TavroEngine.Texture2D::EncodeToPNG()");
Binding<ByteArray*(Texture2D*, int32_t)> s_EncodeToJPG("TavroEngine.Texture2D::EncodeToJPG(System.Int32)");

constexpr uint16_t kTexture2DConstructor =
    kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName;

const pravik::EnumValue kTextureFormatNames[] = {{"Alpha8", 1}, {"RGB24", 3}, {"RGBA32", 4}, {"ARGB32", 5}};

pravik::MethodInfo kTexture2DMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Texture2D::*)(int32_t, int32_t)>(&Texture2D::Ctor),
                     kTexture2DConstructor),
    PRAVIK_METHOD_AS(
        ".ctor", static_cast<void (Texture2D::*)(int32_t, int32_t, TextureFormat, bool)>(&Texture2D::Ctor),
        kTexture2DConstructor),
    PRAVIK_METHOD(Texture2D, get_format, kAccessorMethod),
    PRAVIK_METHOD(Texture2D, get_whiteTexture, kStaticAccessor),
    PRAVIK_METHOD(Texture2D, get_blackTexture, kStaticAccessor),
    PRAVIK_METHOD(Texture2D, GetPixelBilinear, kPublicMethod),
    PRAVIK_METHOD_AS(
        "SetPixels",
        static_cast<void (Texture2D::*)(int32_t, int32_t, int32_t, int32_t, pravik::Array<Color>*, int32_t)>(
            &Texture2D::SetPixels),
        kPublicMethod),
    PRAVIK_METHOD_AS("SetPixels",
                     static_cast<void (Texture2D::*)(pravik::Array<Color>*, int32_t)>(&Texture2D::SetPixels),
                     kPublicMethod),
    PRAVIK_METHOD_AS(
        "SetPixels32",
        static_cast<void (Texture2D::*)(pravik::Array<Color32>*, int32_t)>(&Texture2D::SetPixels32),
        kPublicMethod),
    PRAVIK_METHOD_AS("GetPixels32",
                     static_cast<pravik::Array<Color32>* (Texture2D::*)(int32_t)>(&Texture2D::GetPixels32),
                     kPublicMethod),
    PRAVIK_METHOD_AS("LoadImage", static_cast<bool (Texture2D::*)(ByteArray*, bool)>(&Texture2D::LoadImage),
                     kPublicMethod),
    PRAVIK_METHOD_AS("Apply", static_cast<void (Texture2D::*)(bool, bool)>(&Texture2D::Apply), kPublicMethod),
    PRAVIK_METHOD(Texture2D, ReadPixels, kPublicMethod),
    PRAVIK_METHOD(Texture2D, EncodeToPNG, kPublicMethod),
    PRAVIK_METHOD_AS("EncodeToJPG", static_cast<ByteArray* (Texture2D::*)(int32_t)>(&Texture2D::EncodeToJPG),
                     kPublicMethod),
    PRAVIK_METHOD(Texture2D, Internal_Create, kPrivateStatic),
    PRAVIK_METHOD(Texture2D, INTERNAL_CALL_GetPixelBilinear, kPrivateStatic),
    PRAVIK_METHOD(Texture2D, INTERNAL_CALL_ReadPixels, kPrivateStatic),
};

int32_t MipSize(int32_t size, int32_t miplevel)
{
    int32_t shifted = size >> (miplevel & 31);
    return shifted < 1 ? 1 : shifted;
}
} // namespace

PRAVIK_DEFINE_ENUM(TextureFormat, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine",
                                   .name = "TextureFormat",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kTextureFormatNames});
PRAVIK_DEFINE_CLASS(Texture2D, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Texture2D",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                .methods = kTexture2DMethods});

void Texture2D::Ctor(int32_t width, int32_t height)
{
    Texture::Ctor();
    Internal_Create(this, width, height, TextureFormat::ARGB32, true, false, pravik::IntPtr{nullptr});
}

void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Texture::Ctor();
    Internal_Create(this, width, height, format, mipmap, false, pravik::IntPtr{nullptr});
}

void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap,
                     pravik::Array<Color32>* colors)
{
    Texture::Ctor();
    Internal_CreateWithPixels32(this, width, height, format, mipmap, false, colors);
}

TextureFormat Texture2D::get_format()
{
    return s_Texture2DGetFormat(this);
}

Texture2D* Texture2D::get_whiteTexture()
{
    return s_GetWhiteTexture();
}

Texture2D* Texture2D::get_blackTexture()
{
    return s_GetBlackTexture();
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    Color result{};
    INTERNAL_CALL_GetPixelBilinear(this, u, v, result);
    return result;
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          pravik::Array<Color>* colors, int32_t miplevel)
{
    s_SetPixels(this, x, y, blockWidth, blockHeight, colors, miplevel);
}

void Texture2D::SetPixels(pravik::Array<Color>* colors, int32_t miplevel)
{
    int32_t width = MipSize(get_width(), miplevel);
    int32_t height = MipSize(get_height(), miplevel);
    SetPixels(0, 0, width, height, colors, miplevel);
}

void Texture2D::SetPixels32(pravik::Array<Color32>* colors, int32_t miplevel)
{
    s_SetAllPixels32(this, colors, miplevel);
}

pravik::Array<Color32>* Texture2D::GetPixels32(int32_t miplevel)
{
    return s_GetPixels32(this, miplevel);
}

bool Texture2D::LoadImage(ByteArray* data, bool markNonReadable)
{
    return s_LoadImage(this, data, markNonReadable);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    s_Apply(this, updateMipmaps, makeNoLongerReadable);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    INTERNAL_CALL_ReadPixels(this, source, destX, destY, true);
}

ByteArray* Texture2D::EncodeToPNG()
{
    return s_EncodeToPNG(this);
}

ByteArray* Texture2D::EncodeToJPG(int32_t quality)
{
    return s_EncodeToJPG(this, quality);
}

void Texture2D::Internal_Create(Texture2D* self, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, pravik::IntPtr nativeTexture)
{
    s_Texture2DCreate(self, width, height, format, mipmap, linear, nativeTexture);
}

void Texture2D::Internal_CreateWithPixels32(Texture2D* self, int32_t width, int32_t height,
                                            TextureFormat format, bool mipmap, bool linear,
                                            pravik::Array<Color32>* colors)
{
    s_Texture2DCreateWithPixels32(self, width, height, format, mipmap, linear, colors);
}

void Texture2D::INTERNAL_CALL_GetPixelBilinear(Texture2D* self, float u, float v, Color& result)
{
    s_GetPixelBilinear(self, u, v, result);
}

void Texture2D::INTERNAL_CALL_ReadPixels(Texture2D* self, Rect& source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps)
{
    s_ReadPixels(self, source, destX, destY, recalculateMipMaps);
}

} // namespace TavroEngine
