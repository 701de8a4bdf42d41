// Natives of the managed TavroEngine.Texture, TavroEngine.Texture2D and
// TavroEngine.RenderTexture. Pixel access (LoadImage aside) needs a readable
// texture; reading the screen needs the process-wide permission.
#include <algorithm>
#include <cstdio>

#include "runtime/bindings/rendering/RenderingBindingSupport.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/graphics/texture/ImageLoading.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ByteArrayResult.h"
#include "runtime/shaders/BuiltinTextures.h"

namespace
{
// One flag for the whole process, not per texture. It starts out true, ForbidScreenRead clears it,
// and ReadPixels tests it before touching the screen.
bool g_ScreenReadAllowed = true;

// Resolves the receiver as the base Texture, so the natives of this group use just what the
// texture kinds have in common.
Texture& TextureSelf(ScriptingObjectPtr self)
{
    return GetBindingReceiver<Texture>(self);
}

// The receiver, after the readability rule: a texture scripts may not read
// raises the engine exception naming it.
Texture2D& ReadableSelf(ScriptingObjectPtr self)
{
    Texture2D& texture = GetBindingReceiver<Texture2D>(self);
    // Asked again on each call and not remembered: Apply and LoadImage can be told to give up
    // readability, so a texture that was readable a moment ago may be refused now.
    if (!texture.IsReadable())
        ScriptingRaiseEngineException(
            "Texture '%s' is not readable, the texture memory can not be accessed from "
            "scripts. You can make the texture readable in the Texture Import Settings.",
            texture.GetName());
    return texture;
}

// ---- Texture

int32_t Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    // Reports the data size, the same figure GetPixels32 shifts down to find the size of a mip
    // level.
    return TextureSelf(texture).GetDataWidth();
}
int32_t Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return TextureSelf(texture).GetDataHeight();
}
int32_t Texture_get_filterMode(ScriptingObjectPtr self)
{
    // The sampling getters read the settings structure directly, while the setters go through
    // methods of the texture and do not write the fields themselves.
    return TextureSelf(self).GetSettings().m_FilterMode;
}
void Texture_set_filterMode(ScriptingObjectPtr self, int32_t mode)
{
    TextureSelf(self).SetFilterMode(mode);
}
int32_t Texture_get_anisoLevel(ScriptingObjectPtr self)
{
    return TextureSelf(self).GetSettings().m_Aniso;
}
void Texture_set_anisoLevel(ScriptingObjectPtr self, int32_t level)
{
    TextureSelf(self).SetAnisoLevel(level);
}
int32_t Texture_get_wrapMode(ScriptingObjectPtr self)
{
    return TextureSelf(self).GetSettings().m_WrapMode;
}
void Texture_set_wrapMode(ScriptingObjectPtr self, int32_t mode)
{
    TextureSelf(self).SetWrapMode(mode);
}
float Texture_get_mipMapBias(ScriptingObjectPtr self)
{
    return TextureSelf(self).GetSettings().m_MipBias;
}
void Texture_set_mipMapBias(ScriptingObjectPtr self, float bias)
{
    TextureSelf(self).SetMipMapBias(bias);
}

// ---- Texture2D

namespace
{
// A texture the storage refused is destroyed before the script hears of it,
// so that no wrapper is ever tied to an object without pixels.
void TieCreatedTexture(ScriptingObjectPtr self, Texture2D* texture, bool created, int32_t linear)
{
    if (!created)
    {
        // The texture has to be destroyed before the raise, since the code below counts on the
        // raise leaving this function: past this block the texture is used as a live object.
        DestroyObjectWithChecks(texture, true);
        ScriptingRaiseEngineException("Failed to create texture because of invalid parameters.");
    }
    // The stored value is the inverse of the script's flag: linear 1 stores 0, linear 0 stores 1.
    texture->SetStoredColorSpace(linear != 0 ? 0 : 1);
    // The managed object already exists, as its constructor is what called in, so it is tied to
    // the texture instead of a new wrapper being made. This happens after the colour space is set
    // and before the texture is told that it is loaded.
    ScriptingTieWrapper(self, texture);
    texture->OnLoaded(4);
}
} // namespace

// Sizes of 0 or less are refused here as well as the storage's own limits: a
// texture without pixels is of no use to a script and its pixel calls would
// divide by its size.
void Texture2D_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format,
                               int32_t mipmap, int32_t linear, void* nativeTexture)
{
    // The receiver has no engine object behind it yet, so the usual receiver lookup does not fit
    // and null is tested by hand.
    if (self == nullptr)
        ScriptingRaiseNullExceptionObject(self);
    Texture2D* texture = static_cast<Texture2D*>(
        CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The size tests come first and short-circuit: with a width of 0, InitTexture is not called
    // and the result is simply false. TieCreatedTexture then destroys the object and raises.
    bool created =
        width > 0 && height > 0 &&
        texture->InitTexture(width, height, TextureFormat(format), mipmap != 0 ? kTextureCreateMipMaps : 0u,
                             1, -1, reinterpret_cast<intptr_t>(nativeTexture));
    TieCreatedTexture(self, texture, created, linear);
}
void Texture2D_Internal_CreateWithPixels32(ScriptingObjectPtr self, int32_t width, int32_t height,
                                           int32_t format, int32_t mipmap, int32_t linear,
                                           ScriptingArrayPtr colors)
{
    if (self == nullptr)
        ScriptingRaiseNullExceptionObject(self);
    Texture2D* texture = static_cast<Texture2D*>(
        CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Null and empty colour arrays are treated alike: the count is 0 and the pointer null, and the
    // texture is still created if its other parameters are accepted.
    const uint32_t count = colors != nullptr ? ScriptingArrayLength(colors) : 0;
    // Element 0 exists only in a non-empty array, so its address is not asked for otherwise. The 4
    // is the size of one element in bytes.
    const auto* data =
        count > 0 ? static_cast<const ColorRGBA*>(ScriptingArrayElementPtr(colors, 0, 4)) : nullptr;
    bool created =
        width > 0 && height > 0 &&
        texture->InitTextureWithPixels32(width, height, TextureFormat(format),
                                         mipmap != 0 ? kTextureCreateMipMaps : 0u, data, int(count));
    TieCreatedTexture(self, texture, created, linear);
}
int32_t Texture2D_get_format(ScriptingObjectPtr self)
{
    return int32_t(GetBindingReceiver<Texture2D>(self).GetTextureFormat());
}
ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    // The built-in texture belongs to the engine and is shared, so scripts asking for it get a
    // wrapper of the same object, not a copy.
    return BindingWrapperOf(GetBuiltinWhiteTexture());
}
ScriptingObjectPtr Texture2D_get_blackTexture()
{
    return BindingWrapperOf(GetBuiltinBlackTexture());
}
void Texture2D_INTERNAL_CALL_GetPixelBilinear(ScriptingObjectPtr self, float u, float v, ColorRGBAf* out)
{
    *out = ReadableSelf(self).GetPixelBilinear(0, u, v);
}
void Texture2D_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width, int32_t height,
                         ScriptingArrayPtr colors, int32_t mip)
{
    Texture2D& texture = ReadableSelf(self);
    uint32_t count = ScriptingArrayLength(colors);
    // These colours are four floats, 16 bytes an element, against the 4 bytes of the Color32
    // natives. An empty array passes a null pointer with count 0.
    const auto* data =
        count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayElementPtr(colors, 0, 16)) : nullptr;
    texture.SetPixels(x, y, width, height, int(count), data, mip, 0);
}

// Whether the level exists; else the error with `operation`'s text.
bool ValidMipLevel(Texture2D& texture, int32_t mip, const char* operation)
{
    // Levels count from 0, so the last valid one is one less than the count: of 7 levels, 6 passes
    // and 7 does not. Negative levels fail as well.
    int mipCount = texture.CountMipmaps();
    if (mip >= 0 && mip < mipCount)
        return true;
    char message[256];
    std::snprintf(message, sizeof(message), "%s failed: invalid miplevel, must be between 0 and %d",
                  operation, mipCount);
    // The error is reported against the texture's instance ID and not raised, so the script
    // carries on: SetAllPixels32 then changes nothing and GetPixels32 returns null.
    ErrorStringObject(message, texture.GetInstanceID());
    return false;
}

void Texture2D_SetAllPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int32_t mip)
{
    Texture2D& texture = ReadableSelf(self);
    // Readability is settled first and raises; a bad level after it only reports and returns.
    if (!ValidMipLevel(texture, mip, "SetPixels32"))
        return;
    uint32_t count = ScriptingArrayLength(colors);
    const auto* data =
        count > 0 ? static_cast<const ColorRGBA*>(ScriptingArrayElementPtr(colors, 0, 4)) : nullptr;
    texture.SetPixels32(mip, data, int(count));
}
int32_t Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t makeNonReadable)
{
    // Taken without the readability test, so an image can be loaded into a texture whose pixels
    // scripts may not read.
    Texture2D& texture = GetBindingReceiver<Texture2D>(self);
    uint32_t size = ScriptingArrayLength(data);
    const auto* bytes =
        size > 0 ? static_cast<const uint8_t*>(ScriptingArrayElementPtr(data, 0, 1)) : nullptr;
    // The format is read before loading, because it decides what is asked for: a texture that is
    // DXT1, DXT3 or DXT5 now requests a compressed result, other formats do not.
    TextureFormat format = texture.GetTextureFormat();
    bool compressed = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return LoadImageFromMemory(texture, bytes, size, compressed, makeNonReadable != 0) ? 1 : 0;
}
ScriptingArrayPtr Texture2D_GetPixels32(ScriptingObjectPtr self, int32_t mip)
{
    Texture2D& texture = ReadableSelf(self);
    if (!ValidMipLevel(texture, mip, "GetPixels32"))
        return nullptr;
    // Each side is halved once per level but kept at or above the format's minimum. With a minimum
    // of 4, level 3 of a 64x16 texture is 8 by 4: 64 >> 3 is 8, while 16 >> 3 is 2 and is raised
    // to 4, giving 32 pixels.
    int minimum = GetMinimumTextureDimension(texture.GetTextureFormat());
    int width = std::max(texture.GetDataWidth() >> mip, minimum);
    int height = std::max(texture.GetDataHeight() >> mip, minimum);
    uint32_t count = uint32_t(width) * uint32_t(height);
    // Color32 is found through the receiver's own class. The pixels are then written straight into
    // the managed array, so its length and the count given to GetPixels32 must agree.
    ScriptingArrayPtr array = NewEngineValueArray(self, "Color32", 4, count);
    if (count > 0)
        texture.GetPixels32(mip, static_cast<ColorRGBA*>(ScriptingArrayElementPtr(array, 0, 4)), int(count));
    return array;
}
void Texture2D_Apply(ScriptingObjectPtr self, int32_t updateMipmaps, int32_t makeNoLongerReadable)
{
    ReadableSelf(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}
void Texture2D_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf* source, int32_t destX,
                                        int32_t destY, int32_t recalculateMipMaps)
{
    Texture2D& texture = ReadableSelf(self);
    // The permission is tested on each read, after readability, so it also stops textures created
    // before the flag was cleared.
    if (!g_ScreenReadAllowed)
        ScriptingRaiseSecurityException(
            "Reading from the screen is not allowed when you have used a downloaded "
            "texture without proper crossdomain.xml authorization");
    // OpenGL reads rows bottom up, the order texture rows are stored in, so
    // the read rectangle is never flipped here.
    uint32_t flags = recalculateMipMaps != 0 ? 0x100u : 0u;
    // The rectangle comes in floats and is cut toward zero: an x of 10.9 reads from 10.
    texture.ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destX,
                       destY, flags);
}
// Shared by both encoders: kind 0 is PNG and 1 is JPG. An encoding that fails gives the script
// null, not an exception or an empty array.
ScriptingArrayPtr Encode(ScriptingObjectPtr self, int kind, int quality)
{
    Texture2D& texture = ReadableSelf(self);
    // The encoded bytes live in temporary memory that ends with this call, so the script receives
    // a managed array of its own.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!texture.EncodeTo(bytes, kind, quality))
        return nullptr;
    return NewManagedByteArray(bytes.data(), bytes.size());
}
ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObjectPtr self)
{
    // PNG takes no quality from the script; the 0 just fills the argument.
    return Encode(self, 0, 0);
}
ScriptingArrayPtr Texture2D_EncodeToJPG(ScriptingObjectPtr self, int32_t quality)
{
    // Out-of-range quality is clamped, not refused: 150 becomes 100 and -5 becomes 0.
    return Encode(self, 1, std::clamp(quality, 0, 100));
}

// ---- RenderTexture

int DepthFormatOfBits(int32_t depthBits)
{
    // Requested bits are sorted into three classes: 0 or less gives 0, 1 to 16 gives 1, and more
    // gives 2, so 24 and 32 end up the same.
    if (depthBits <= 0)
        return 0;
    return depthBits <= 16 ? 1 : 2;
}

ScriptingObjectPtr RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBits,
                                              int32_t format, int32_t readWrite, int32_t antiAliasing)
{
    // The pool may be absent; a request then gives null and a release does nothing.
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture =
        pool->GetTemporary(width, height, DepthFormatOfBits(depthBits), format,
                           RenderTextureTempPool::kCreateOnFirstUse, readWrite, antiAliasing);
    // The texture stays under the pool's management, so a script hands it back through
    // ReleaseTemporary.
    return BindingWrapperOf(texture);
}
void RenderTexture_ReleaseTemporary(ScriptingObjectPtr texture)
{
    // With a pool present, a null or destroyed texture is still passed on, as null.
    if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
        pool->ReleaseTemporary(OptionalBindingObject<RenderTexture>(texture));
}
int32_t RenderTexture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return GetBindingReceiver<RenderTexture>(texture).GetWidth();
}
int32_t RenderTexture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return GetBindingReceiver<RenderTexture>(texture).GetHeight();
}
int32_t RenderTexture_get_format(ScriptingObjectPtr self)
{
    return GetBindingReceiver<RenderTexture>(self).GetColorFormat();
}
void RenderTexture_set_active(ScriptingObjectPtr texture)
{
    // The texture is an optional argument and not a receiver, so null from a script is passed to
    // SetActive instead of being resolved as an object.
    RenderTexture::SetActive(OptionalBindingObject<RenderTexture>(texture), 0, -1, RenderTargetFlags::kNone);
}

const ScriptingBindingEntry kTextureBindings[] = {
    TAVRO_BINDING(Texture, Internal_GetWidth), TAVRO_BINDING(Texture, Internal_GetHeight),
    TAVRO_BINDING(Texture, get_filterMode),    TAVRO_BINDING(Texture, set_filterMode),
    TAVRO_BINDING(Texture, get_anisoLevel),    TAVRO_BINDING(Texture, set_anisoLevel),
    TAVRO_BINDING(Texture, get_wrapMode),      TAVRO_BINDING(Texture, set_wrapMode),
    TAVRO_BINDING(Texture, get_mipMapBias),    TAVRO_BINDING(Texture, set_mipMapBias),
};

// The white and black texture rows are natives without a receiver; their signatures take no self,
// unlike the other rows.
const ScriptingBindingEntry kTexture2DBindings[] = {
    TAVRO_BINDING(Texture2D, Internal_Create),
    TAVRO_BINDING(Texture2D, Internal_CreateWithPixels32),
    TAVRO_BINDING(Texture2D, get_format),
    TAVRO_BINDING(Texture2D, get_whiteTexture),
    TAVRO_BINDING(Texture2D, get_blackTexture),
    TAVRO_BINDING(Texture2D, INTERNAL_CALL_GetPixelBilinear),
    TAVRO_BINDING(Texture2D, SetPixels),
    TAVRO_BINDING(Texture2D, SetAllPixels32),
    TAVRO_BINDING(Texture2D, LoadImage),
    TAVRO_BINDING(Texture2D, GetPixels32),
    TAVRO_BINDING(Texture2D, Apply),
    TAVRO_BINDING(Texture2D, INTERNAL_CALL_ReadPixels),
    TAVRO_BINDING(Texture2D, EncodeToPNG),
    TAVRO_BINDING(Texture2D, EncodeToJPG),
};

const ScriptingBindingEntry kRenderTextureBindings[] = {
    TAVRO_BINDING(RenderTexture, GetTemporary),      TAVRO_BINDING(RenderTexture, ReleaseTemporary),
    TAVRO_BINDING(RenderTexture, Internal_GetWidth), TAVRO_BINDING(RenderTexture, Internal_GetHeight),
    TAVRO_BINDING(RenderTexture, get_format),        TAVRO_BINDING(RenderTexture, set_active),
};
} // namespace

bool IsScreenReadAllowed()
{
    return g_ScreenReadAllowed;
}

// Works in one direction: no function here sets the flag back to true, so the ban lasts as long as
// the process. Calling it again changes nothing.
void ForbidScreenRead()
{
    g_ScreenReadAllowed = false;
}

ScriptingBindingTable GetTextureBindings()
{
    return {kTextureBindings, int(sizeof(kTextureBindings) / sizeof(kTextureBindings[0]))};
}

ScriptingBindingTable GetTexture2DBindings()
{
    return {kTexture2DBindings, int(sizeof(kTexture2DBindings) / sizeof(kTexture2DBindings[0]))};
}

// Like the two getters above, returns a view of a static array with its length computed from the
// array, so new rows are picked up without further edits.
ScriptingBindingTable GetRenderTextureBindings()
{
    return {kRenderTextureBindings, int(sizeof(kRenderTextureBindings) / sizeof(kRenderTextureBindings[0]))};
}
