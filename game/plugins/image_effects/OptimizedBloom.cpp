/*
 * Draws the bloom over the camera image and registers the component's type, fields, methods and
 * inspector ranges for reflection. A frame enters at OnRenderImage, which runs CheckResources
 * first because that refreshes isSupported and bloomMaterial. The source is then shrunk into a
 * temporary texture, blurred to and fro between two temporaries, and combined with the full-size
 * source into the destination. The passes share bloomMaterial, so its parameter vector has to be
 * set before the blit that reads it. OnDisable destroys that material.
 */
#include "game/plugins/image_effects/OptimizedBloom.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/rendering/Graphics.h"
#include "managed/engine/rendering/Texture.h"
#include "platform/pravik/Reflection.h"

namespace game
{

namespace
{
using TavroEngine::FilterMode;
using TavroEngine::Graphics;
using TavroEngine::RenderTexture;
using TavroEngine::Vector4;

const pravik::EnumValue kResolutionNames[] = {{"Low", 0}, {"High", 1}};
const pravik::EnumValue kBlurKindNames[] = {{"Standard", 0}, {"Alternate", 1}};

const pravik::AttributeDecl kThresholdRange[] = {
    PRAVIK_ATTRIBUTE(TavroEngine::InspectorRangeAttribute, 0.0f, 1.5f)};
const pravik::AttributeDecl kIntensityRange[] = {
    PRAVIK_ATTRIBUTE(TavroEngine::InspectorRangeAttribute, 0.0f, 2.5f)};
const pravik::AttributeDecl kBlurSizeRange[] = {
    PRAVIK_ATTRIBUTE(TavroEngine::InspectorRangeAttribute, 0.25f, 5.5f)};
const pravik::AttributeDecl kIterationsRange[] = {
    PRAVIK_ATTRIBUTE(TavroEngine::InspectorRangeAttribute, 1.0f, 4.0f)};

// The flags are independent of C++ access: bloomMaterial is a public member of the class but is
// registered as private and not serialized, since CheckResources can rebuild it from bloomShader.
pravik::FieldInfo kBloomFields[] = {
    PRAVIK_FIELD_ATTR(OptimizedBloom, threshold, pravik::kFieldPublic, kThresholdRange),
    PRAVIK_FIELD_ATTR(OptimizedBloom, intensity, pravik::kFieldPublic, kIntensityRange),
    PRAVIK_FIELD_ATTR(OptimizedBloom, blurSize, pravik::kFieldPublic, kBlurSizeRange),
    PRAVIK_FIELD(OptimizedBloom, resolution, pravik::kFieldPublic),
    PRAVIK_FIELD_ATTR(OptimizedBloom, blurIterations, pravik::kFieldPublic, kIterationsRange),
    PRAVIK_FIELD(OptimizedBloom, blurKind, pravik::kFieldPublic),
    PRAVIK_FIELD(OptimizedBloom, bloomShader, pravik::kFieldPublic),
    PRAVIK_FIELD(OptimizedBloom, bloomMaterial, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kBloomMethods[] = {
    PRAVIK_CTOR(OptimizedBloom, kPublicMethod),
    PRAVIK_METHOD(OptimizedBloom, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(OptimizedBloom, OnRenderImage, kPrivateMethod),
};
const pravik::AttributeDecl kBloomAttributes[] = {
    PRAVIK_ATTRIBUTE(TavroEngine::ComponentMenuPath,
                     System::String::New("Image Effects/Bloom and Glow/Bloom (Optimized)")),
};

// The caller has to pass the result to ReleaseTemporary. The texture has no depth buffer (the 0).
// The filter is set on each request, so a caller need not rely on the state a temporary arrives
// in.
RenderTexture* Temporary(int32_t width, int32_t height, TavroEngine::RenderTextureFormat format)
{
    RenderTexture* texture = RenderTexture::GetTemporary(width, height, 0, format);
    pravik::NotNull(texture)->set_filterMode(FilterMode::Bilinear);
    return texture;
}
} // namespace

PRAVIK_DEFINE_ENUM(BloomResolution, {.image = kGameImage,
                                     .name = "BloomResolution",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kResolutionNames});
PRAVIK_DEFINE_ENUM(BloomBlurKind, {.image = kGameImage,
                                   .name = "BloomBlurKind",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kBlurKindNames});
PRAVIK_DEFINE_CLASS(OptimizedBloom, {.image = kGameImage,
                                     .name = "OptimizedBloom",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .fields = kBloomFields,
                                     .methods = kBloomMethods,
                                     .attributes = kBloomAttributes});

void OptimizedBloom::Ctor()
{
    PostEffectBase::Ctor();
    threshold = 0.25f;
    intensity = 0.75f;
    blurSize = 1.0f;
    resolution = BloomResolution::Low;
    blurIterations = 1;
    blurKind = BloomBlurKind::Standard;
}

// The result of CheckSupport is ignored because it is also left in isSupported. The order matters:
// CheckSupport sets the flag to true at its start, so running it second would erase a failure
// found by the shader check.
bool OptimizedBloom::CheckResources()
{
    CheckSupport(false);
    bloomMaterial = CheckShaderAndCreateMaterial(bloomShader, bloomMaterial);
    if (!isSupported)
        ReportAutoDisable();
    return isSupported;
}

// The pointer is not cleared here. A later CheckResources tests it with op_Implicit before reusing
// it.
void OptimizedBloom::OnDisable()
{
    if (TavroEngine::Object::op_Implicit(bloomMaterial))
        TavroEngine::Object::DestroyImmediate(bloomMaterial);
}

void OptimizedBloom::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A missing shader switches the effect off but leaves it "supported":
    // without a material the image passes through rather than failing.
    if (!CheckResources() || !TavroEngine::Object::op_Implicit(bloomMaterial))
    {
        Graphics::Blit(source, destination);
        return;
    }
    const bool low = resolution == BloomResolution::Low;
    // The spread is halved at Low because a texel there covers twice the source distance: 0.5 * 4
    // equals 1.0 * 2, so a spread counted in texels of the small texture spans the same part of
    // the source at either resolution.
    const float widthMod = low ? 0.5f : 1.0f;
    const int32_t divider = low ? 4 : 2;
    System::String* parameter = System::String::New(kParameterProperty);
    bloomMaterial->SetVector(parameter, Vector4(blurSize * widthMod, 0.0f, threshold, intensity));
    pravik::NotNull(source)->set_filterMode(FilterMode::Bilinear);

    // A 1920x1080 source gives 480x270 at Low and 960x540 at High; the integer division drops any
    // remainder.
    const int32_t width = source->get_width() / divider;
    const int32_t height = source->get_height() / divider;
    const TavroEngine::RenderTextureFormat format = source->get_format();
    RenderTexture* rt = Temporary(width, height, format);
    Graphics::Blit(source, rt, bloomMaterial, kDownsamplePass);

    // Standard uses passes 2 and 3, Alternate 2 + 2 = 4 and 3 + 2 = 5.
    const int32_t passOffset = blurKind == BloomBlurKind::Standard ? 0 : 2;
    // With zero iterations the loop is skipped and the downsampled image is combined without a
    // blur.
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        // The spread widens by one per iteration: blurSize 1 at Low gives 0.5, 1.5, 2.5. The whole
        // vector is set again, so threshold and intensity must be repeated.
        bloomMaterial->SetVector(
            parameter, Vector4(blurSize * widthMod + static_cast<float>(i), 0.0f, threshold, intensity));
        RenderTexture* rt2 = Temporary(width, height, format);
        Graphics::Blit(rt, rt2, bloomMaterial, kFirstBlurPass + passOffset);
        // rt has been read by now and can go back before the next request, which keeps the number
        // held at two. After the second blit rt again holds the newest result, as the next
        // iteration and the combine expect.
        RenderTexture::ReleaseTemporary(rt);
        rt = Temporary(width, height, format);
        Graphics::Blit(rt2, rt, bloomMaterial, kFirstBlurPass + 1 + passOffset);
        RenderTexture::ReleaseTemporary(rt2);
    }
    bloomMaterial->SetTexture(System::String::New(kBloomProperty), rt);
    Graphics::Blit(source, destination, bloomMaterial, kCombinePass);
    // Released only after the combine, which still samples rt through the bloom property.
    RenderTexture::ReleaseTemporary(rt);
}

} // namespace game
