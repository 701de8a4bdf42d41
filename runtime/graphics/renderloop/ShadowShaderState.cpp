/*
 * Combines build settings, device capabilities and the current quality level into yes-or-no
 * answers about shadows, and turns one light's shadow choice into shader keywords. The queries
 * keep no state and read the settings anew on each call, so a changed quality level takes effect
 * at the next one. SetShadowKeywords writes into the set it is given and leaves nothing of an
 * earlier light's choice there, so it may run repeatedly on one set, as the screen-space
 * collection does before and after its draw.
 */
#include "runtime/graphics/renderloop/ShadowShaderState.h"

#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/persistence/blobs/ShaderKeywordMap.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/ShaderKeywords.h"

namespace
{
constexpr int kLightTypeDirectional = 1;
constexpr int kLightTypePoint = 2;
constexpr int kShadowTypeNone = 0;
constexpr int kShadowTypeSoft = 2;
constexpr int kStableFit = 1;

bool BuildHasShadows(bool soft)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    // Missing build settings rule nothing out; the device and quality checks of the callers still
    // apply.
    if (build == nullptr)
        return true;
    return build->hasShadows && (!soft || build->hasSoftShadows);
}
} // namespace

bool UseScreenSpaceShadows()
{
    const GraphicsSettings* settings = GraphicsSettingsExists();
    return settings != nullptr && settings->UseScreenSpaceShadows();
}

bool DeviceSupportsShadows()
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    return caps.hasRenderToTexture && caps.hasRenderToCubemap && caps.hasNativeDepthTexture &&
           caps.npotRenderTextureSupport > 0;
}

bool ShadowsEnabledForLightType(int lightType)
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    if (!BuildHasShadows(false) || !DeviceSupportsShadows() || quality == nullptr || quality->shadows == 0)
        return false;
    // The distance gates directional lights alone: with shadowDistance 0 a point light (type 2)
    // still passes here.
    return lightType != kLightTypeDirectional || quality->shadowDistance > 0.0f;
}

bool SoftShadowsEnabled()
{
    const QualitySetting* quality = GetCurrentQualityLevel();
    return BuildHasShadows(true) && !GetGraphicsCapabilities().buggyShadows && quality != nullptr &&
           quality->shadows >= 2 && quality->shadowDistance > 0.0f;
}

void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace,
                       bool softAllowed)
{
    // The set may carry the previous light's keywords, so these go first; the native one comes
    // back only through the branches at the end.
    keywords.Disable(kKeywordShadowsOff);
    keywords.Disable(kKeywordShadowsSoft);
    keywords.Disable(kKeywordShadowsNative);
    if (shadowType == kShadowTypeSoft && softAllowed)
        keywords.Enable(kKeywordShadowsSoft);

    const QualitySetting* quality = GetCurrentQualityLevel();
    const bool stableFit = quality != nullptr && quality->shadowProjection == kStableFit;
    if (stableFit && shadowType != kShadowTypeNone && lightType == kLightTypeDirectional)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        keywords.Disable(kKeywordShadowsSplitSpheres);

    keywords.Disable(kKeywordShadowsDepth);
    keywords.Disable(kKeywordShadowsScreen);
    keywords.Disable(kKeywordShadowsCube);
    const bool native = GetGraphicsCapabilities().hasNativeShadowMaps;
    if (screenSpace)
    {
        keywords.Enable(kKeywordShadowsScreen);
        // With screenSpace set and the graphics setting on, the screen keyword stands without the
        // native one; with the setting off, a device with native maps gets both.
        if (native && !UseScreenSpaceShadows())
            keywords.Enable(kKeywordShadowsNative);
    }
    else if (lightType == kLightTypePoint)
        keywords.Enable(kKeywordShadowsCube);
    else
    {
        keywords.Enable(kKeywordShadowsDepth);
        if (native)
            keywords.Enable(kKeywordShadowsNative);
    }
}
