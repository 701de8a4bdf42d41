// The depth and depth-normals textures a camera renders before its render
// loop, for shaders that read the scene's depth (soft particles, screen-space
// shadows, image effects).
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DepthPass.h"
#include "runtime/graphics/renderloop/ShadowShaderState.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderKeywords.h"

namespace
{
// The camera events around the two textures.
constexpr int kCameraEventBeforeDepthTexture = 0;
constexpr int kCameraEventAfterDepthTexture = 1;
constexpr int kCameraEventBeforeDepthNormalsTexture = 2;
constexpr int kCameraEventAfterDepthNormalsTexture = 3;

// Bits of the depth texture mode: 1 asks for depth, 2 for depth-normals, 3 for both.
constexpr uint32_t kDepthTextureBit = 1;
constexpr uint32_t kDepthNormalsTextureBit = 2;
constexpr int kDepth16 = 1;
constexpr int kDepth24 = 2;
constexpr int kReadWriteLinear = 1;
// Given to the pool as both width and height in place of a pixel size.
constexpr int kCameraSize = -1;
constexpr int kFilterPoint = 0;
constexpr uint32_t kClearAll = 7;
constexpr int kLightTypeDirectional = 1;
// No device of this system hands a deferred camera its depth texture: a
// deferred camera renders its own.
constexpr bool kDeferredProvidesDepthTexture = false;

int SoftParticlesKeyword()
{
    // A function-local static, so the keyword is created on the first call and not during program
    // start-up; later calls reuse the number.
    static const int keyword = ShaderKeywordMap::Create("SOFTPARTICLES_ON");
    return keyword;
}

// Property ids for the two names one texture is published under; -1 until Init has run.
struct DepthTextureNames
{
    int32_t current = -1;
    int32_t last = -1;
};

DepthTextureNames Names(const char* current, const char* last)
{
    DepthTextureNames names;
    FastPropertyName::Init(names.current, current);
    FastPropertyName::Init(names.last, last);
    return names;
}

const DepthTextureNames& DepthNames()
{
    static const DepthTextureNames names = Names("_CameraDepthTexture", "_LastCameraDepthTexture");
    return names;
}

const DepthTextureNames& DepthNormalsNames()
{
    static const DepthTextureNames names =
        Names("_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture");
    return names;
}

bool IsDeferred(int32_t path)
{
    return path == Camera::kRenderPathLegacyDeferred || path == Camera::kRenderPathDeferred;
}

// Row 2 produces clip-space z. In an ordinary perspective or orthographic projection z does not
// depend on view x or y, so both entries are exactly 0; a tilted near plane makes at least one of
// them non-zero.
bool HasObliqueNearPlane(const Matrix4x4f& projection)
{
    return projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
}

// Returns null when there is no pool or the pool has no texture to give, and both callers then
// skip their pass. The texture stays the pool's and must go back through ReleaseDepthTextures.
RenderTexture* TakeDepthTarget(int depthFormat, int format, const char* name)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture =
        pool->GetTemporary(kCameraSize, kCameraSize, depthFormat, format, 0, kReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    // Depths must not be blended between texels: averaging 0.2 and 0.8 would give 0.5, where there
    // may be no surface at all.
    texture->SetFilterMode(kFilterPoint);
    return texture;
}

// Both names get the same texture, so a later camera's publish replaces both.
void Publish(PassApplyContext& context, const DepthTextureNames& names, RenderTexture* texture)
{
    context.globalProperties.SetTexture(names.current, texture);
    context.globalProperties.SetTexture(names.last, texture);
}
} // namespace

// Needs results from a finished cull, since it reads the replacement shader, the lights and the
// visible renderers. It collects the wanted textures as bits in mode, then renders depth before
// depth-normals.
void Camera::SetupRenderTarget(CullResults& results)
{
    PassApplyContext& context = GetPassApplyContext();
    // The keyword lives in the shared context, so it is switched off first; otherwise the state
    // set for an earlier camera would carry over.
    context.keywords.Disable(SoftParticlesKeyword());
    const QualitySetting* quality = GetCurrentQualityLevel();
    const bool softParticles = !GetOrthographic() && quality != nullptr && quality->softParticles;
    const int32_t path = GetRenderingPath();
    const bool deferred = IsDeferred(path);

    // Works on a local copy, so bits added for this frame do not stick to the camera's own
    // setting.
    uint32_t mode = m_DepthTextureMode;
    if (softParticles && deferred)
        context.keywords.Enable(SoftParticlesKeyword());
    // A deferred camera gets the depth bit whatever its own mode says: a mode of 2 becomes 3.
    if (deferred && !kDeferredProvidesDepthTexture)
        mode |= kDepthTextureBit;
    // Screen-space shadows need the scene's depth, so a forward camera gets the bit if some
    // directional light casts shadows. A replacement shader or an oblique near plane rules this
    // out.
    if (!deferred && results.replacementShader == nullptr)
    {
        const GraphicsSettings* settings = GraphicsSettingsExists();
        if (settings != nullptr && settings->UseScreenSpaceShadows() &&
            results.lights.anyShadowCastingDirectional && ShadowsEnabledForLightType(kLightTypeDirectional) &&
            !HasObliqueNearPlane(GetProjectionMatrix()))
            mode |= kDepthTextureBit;
    }
    if (deferred && kDeferredProvidesDepthTexture)
        mode &= ~(kDepthTextureBit | kDepthNormalsTextureBit);

    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // A forward camera leaving here keeps soft particles off, because no depth texture will be
    // there to read.
    if (mode == 0 || !caps.hasRenderToTexture || !caps.hasNativeDepthTexture || !IsValidToRender())
        return;
    // Soft particles do not ask for the texture themselves; outside deferred they are enabled only
    // when something else has set the depth bit.
    if ((mode & kDepthTextureBit) != 0 && softParticles)
        context.keywords.Enable(SoftParticlesKeyword());

    GfxDevice& device = GetGfxDevice();
    // Each texture pass makes its own texture the active target. On these three renderers the
    // camera's target is made active again after each pass.
    const bool rebind = device.GetRenderer() == kGfxRendererOpenGLES20 ||
                        device.GetRenderer() == kGfxRendererOpenGLES3x ||
                        device.GetRenderer() == kGfxRendererOpenGLCore;
    if ((mode & kDepthTextureBit) != 0)
    {
        RenderDepthTexture(results, context);
        if (rebind)
            RenderTexture::SetActive(GetCurrentTargetTexture());
    }
    if ((mode & kDepthNormalsTextureBit) != 0)
    {
        RenderDepthNormalsTexture(results, context);
        if (rebind)
            RenderTexture::SetActive(GetCurrentTargetTexture());
    }
}

void Camera::RenderDepthTexture(CullResults& results, PassApplyContext& context)
{
    // The old texture goes back before a new one is requested, so the pool can reuse it. This also
    // nulls the member, so a failed request below leaves no stale pointer.
    ReleaseDepthTextures(true, false);
    RenderTexture* texture = TakeDepthTarget(kDepth24, kRTFormatDepth, "Camera DepthTexture");
    if (texture == nullptr)
        return;
    m_DepthTexture = texture;
    RenderTexture::SetActive(texture);
    const float white[4] = {1, 1, 1, 1};
    GetGfxDevice().Clear(kClearAll, white, 1.0f, 0);
    SetupRender(context, MakeRenderingParams(), 0);
    // Runs once the target is active, cleared and set up, so commands attached to this event draw
    // into the new texture.
    ExecuteCommandBuffers(kCameraEventBeforeDepthTexture);
    // Uses the cull's replacement shader and tag, so the depth matches the geometry the camera
    // will draw with them.
    DepthPass::RenderFromVisibleList(results.visibleRenderers, results.replacementShader,
                                     results.replacementTag, false, GetWorldToCameraMatrix(), context);
    GetGfxDevice().SetNegativeScaleWinding(false);
    // Published before the after-event, so command buffers attached there can read the texture by
    // name.
    Publish(context, DepthNames(), texture);
    ExecuteCommandBuffers(kCameraEventAfterDepthTexture);
}

void Camera::RenderDepthNormalsTexture(CullResults& results, PassApplyContext& context)
{
    // Checked before anything is released: without the shader, the method leaves the current
    // texture and the published names as they were.
    Shader* shader = FindDepthNormalsShader();
    if (shader == nullptr)
        return;
    ReleaseDepthTextures(false, true);
    RenderTexture* texture = TakeDepthTarget(kDepth16, kRTFormatColor, "Camera DepthNormalsTexture");
    if (texture == nullptr)
        return;
    m_DepthNormalsTexture = texture;
    RenderTexture::SetActive(texture);
    const float flat[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    ClearRenderTarget(kClearAll, flat, 1.0f, 0, context);
    SetupRender(context, MakeRenderingParams(), 0);
    ExecuteCommandBuffers(kCameraEventBeforeDepthNormalsTexture);
    // The depth-normals shader takes the place of any replacement shader in results, and is paired
    // with the RenderType tag instead of results.replacementTag.
    ReplacementPass::RenderFromVisibleList(results.visibleRenderers, shader, "RenderType",
                                           GetWorldToCameraMatrix(), context);
    // Resets the winding so that nothing left over from this pass affects what is drawn next.
    GetGfxDevice().SetNegativeScaleWinding(false);
    Publish(context, DepthNormalsNames(), texture);
    ExecuteCommandBuffers(kCameraEventAfterDepthNormalsTexture);
}

// The flags work independently, so one texture can be renewed while the other stays. Repeated
// calls do nothing more, since each released member is set to null.
void Camera::ReleaseDepthTextures(bool depth, bool depthNormals)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (depth && m_DepthTexture != nullptr)
    {
        // The member is cleared even when the pool no longer exists, so the camera does not hold
        // on to a texture it cannot return.
        if (pool != nullptr)
            pool->ReleaseTemporary(m_DepthTexture);
        m_DepthTexture = nullptr;
    }
    if (depthNormals && m_DepthNormalsTexture != nullptr)
    {
        if (pool != nullptr)
            pool->ReleaseTemporary(m_DepthNormalsTexture);
        m_DepthNormalsTexture = nullptr;
    }
}
