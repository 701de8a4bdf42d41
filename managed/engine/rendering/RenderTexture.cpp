/*
 * Exposes the engine's pooled render textures, their size and format, and the choice of the active
 * target. A texture obtained from GetTemporary is handed back through ReleaseTemporary, while
 * set_active selects a target for the engine as a whole and not for one object. The virtual size
 * getters in the header route through the static Internal_GetWidth and Internal_GetHeight defined
 * here. No texture state is cached on this side.
 */
#include "managed/engine/rendering/RenderTexture.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// Names the six-argument form, the only one with a binding. The four-argument overload reaches it
// by adding the Default read/write mode and an antiAliasing of 1.
Binding<RenderTexture*(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite, int32_t)>
    s_GetTemporary("TavroEngine.RenderTexture::GetTemporary(System.Int32,System.Int32,System.Int32,"
                   "TavroEngine.RenderTextureFormat,TavroEngine.RenderTextureReadWrite,System.Int32)");
Binding<void(RenderTexture*)>
    s_ReleaseTemporary("TavroEngine.RenderTexture::ReleaseTemporary(TavroEngine.RenderTexture)");
Binding<int32_t(RenderTexture*)>
    s_GetWidth("TavroEngine.RenderTexture::Internal_GetWidth(TavroEngine.RenderTexture)");
Binding<int32_t(RenderTexture*)>
    s_GetHeight("TavroEngine.RenderTexture::Internal_GetHeight(TavroEngine.RenderTexture)");
Binding<RenderTextureFormat(RenderTexture*)> s_GetFormat("TavroEngine.RenderTexture::get_format()");
// A static setter: the single parameter is the new target, not a receiver, which is why it shows
// up in the signature string.
Binding<void(RenderTexture*)> s_SetActive("TavroEngine.RenderTexture::set_active(TavroEngine.RenderTexture)");

// Names and numbers must agree with the enumerators in the header. The numbers are not contiguous,
// Default being 7 right after ARGBHalf at 2, so an entry's position in the table is not its value.
const pravik::EnumValue kRenderTextureFormatNames[] = {
    {"ARGB32", 0}, {"Depth", 1}, {"ARGBHalf", 2}, {"Default", 7}};
const pravik::EnumValue kRenderTextureReadWriteNames[] = {{"Default", 0}, {"Linear", 1}, {"sRGB", 2}};

// Each GetTemporary overload needs a cast to pick its address, and both are listed under the same
// name, told apart by their parameters. The size getters carry the virtual flag because they
// override those of Texture.
pravik::MethodInfo kRenderTextureMethods[] = {
    PRAVIK_METHOD_AS(
        "GetTemporary",
        static_cast<RenderTexture* (*)(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite,
                                       int32_t)>(&RenderTexture::GetTemporary),
        kStaticMethod),
    PRAVIK_METHOD_AS("GetTemporary",
                     static_cast<RenderTexture* (*)(int32_t, int32_t, int32_t, RenderTextureFormat)>(
                         &RenderTexture::GetTemporary),
                     kStaticMethod),
    PRAVIK_METHOD(RenderTexture, ReleaseTemporary, kStaticMethod),
    PRAVIK_METHOD(RenderTexture, get_width, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(RenderTexture, get_height, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(RenderTexture, get_format, kAccessorMethod),
    PRAVIK_METHOD(RenderTexture, set_active, kStaticAccessor),
    PRAVIK_METHOD(RenderTexture, Internal_GetWidth, kPrivateStatic),
    PRAVIK_METHOD(RenderTexture, Internal_GetHeight, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_ENUM(RenderTextureFormat, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "RenderTextureFormat",
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kRenderTextureFormatNames});
PRAVIK_DEFINE_ENUM(RenderTextureReadWrite, {.image = kEngineImage,
                                            .nameSpace = "TavroEngine",
                                            .name = "RenderTextureReadWrite",
                                            .enumBase = &pravik::ClassOf<int32_t>,
                                            .enumValues = kRenderTextureReadWriteNames});
PRAVIK_DEFINE_CLASS(RenderTexture, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "RenderTexture",
                                    .methods = kRenderTextureMethods});

// The arguments go on unchanged and in this order. Width, height, depthBuffer and antiAliasing are
// all int32_t, so a swapped pair would still compile.
RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                           int32_t antiAliasing)
{
    return s_GetTemporary(width, height, depthBuffer, format, readWrite, antiAliasing);
}

void RenderTexture::ReleaseTemporary(RenderTexture* temporary)
{
    s_ReleaseTemporary(temporary);
}

RenderTextureFormat RenderTexture::get_format()
{
    return s_GetFormat(this);
}

// Null is a valid argument and is passed on as it is, since it selects the back buffer.
void RenderTexture::set_active(RenderTexture* value)
{
    s_SetActive(value);
}

// Static with an explicit texture, matching the engine signature; get_width supplies this.
int32_t RenderTexture::Internal_GetWidth(RenderTexture* texture)
{
    return s_GetWidth(texture);
}

int32_t RenderTexture::Internal_GetHeight(RenderTexture* texture)
{
    return s_GetHeight(texture);
}

} // namespace TavroEngine
