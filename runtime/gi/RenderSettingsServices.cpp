/*
 * Connects the render loop, cameras, skybox, flares and renderers to the current scene's lighting
 * through small adapter objects that InstallRenderSettingsServices registers. The adapters have no
 * data members: each call looks up the settings, light list, probe manager or lightmap settings it
 * needs, so a scene change needs no new installation. If one of these is absent, the call gives a
 * neutral answer, falls back to the base class or does nothing. Much of the loop adapter simply
 * forwards to free functions, adding the device or the global pass context.
 */
#include "runtime/gi/RenderSettingsServices.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gi/ForwardLightConstants.h"
#include "runtime/gi/ForwardLightSetup.h"
#include "runtime/gi/IEnlighten.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/LightmapBinding.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/ReflectionProbes.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/camera/CameraRendering.h"
#include "runtime/graphics/camera/Skybox.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/effects/FlareManager.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/RendererLighting.h"
#include "runtime/graphics/renderloop/RenderLoopLighting.h"
#include "runtime/graphics/renderloop/RenderObject.h"
#include "runtime/graphics/shadows/DeferredShadows.h"
#include "runtime/graphics/shadows/ForwardShadows.h"
#include "runtime/shaders/PassApplyContext.h"

namespace
{
// The render loop's view of the settings; the rest of its services keep the
// base's answers until their packages exist.
class RenderSettingsLoopServices : public IRenderLoopLighting
{
public:
    // No settings count as fog off.
    bool GetFog() override
    {
        const RenderSettings* settings = GetRenderSettings();
        return settings != nullptr && settings->GetFogEnabled();
    }
    // Goes through SetFogEnabled, so the vectors and keywords follow immediately; without settings
    // the request is dropped.
    void SetFog(bool enabled) override
    {
        if (RenderSettings* settings = GetRenderSettings())
            settings->SetFogEnabled(enabled);
    }
    // The forward loop asks once per camera render: the ambient vectors are
    // set up for that render here too.
    void GetAmbientSH(float sh[27]) override
    {
        const RenderSettings* settings = GetRenderSettings();
        // The base class answers here, and the ambient vectors keep whatever they held.
        if (settings == nullptr)
        {
            IRenderLoopLighting::GetAmbientSH(sh);
            return;
        }
        // This query also writes shader state, so dropping or caching the call would leave the
        // ambient vectors stale for that camera.
        settings->SetupAmbientShaderParams();
        // 27 floats are 9 coefficients for each of 3 colour channels. The probe is the one
        // UpdateAmbientProbe last derived, so edited ambient fields show up only after it has run
        // again.
        std::memcpy(sh, settings->GetEffectiveAmbientProbe().sh, sizeof(float) * 27);
    }
    // Packs two independent facts into bits, and ComputeDeferredObjectSH unpacks them again.
    // Without lightmap settings both bits are off, so no renderer is reported to have scene
    // probes.
    uint8_t GetLightmapSettingsFlags() override
    {
        const LightmapSettings* settings = GetLightmapSettingsIfPresent();
        if (settings == nullptr)
            return 0;
        return uint8_t((settings->HasLightProbeTetrahedra() ? kForwardProbesHaveCells : 0) |
                       (settings->HasLightProbePositions() ? kForwardProbesHavePositions : 0));
    }
    void ComputeForwardLightBlock(const CullResults& results, const VisibleRendererRecord& visible,
                                  uint8_t objectFlags, int32_t pixelLightCount, const float ambientSH[27],
                                  ForwardLightBlock& block,
                                  dynamic_array<const VisibleLight*>& lights) override
    {
        BuildForwardLightBlock(results, visible, objectFlags, pixelLightCount, ambientSH, block, lights);
    }
    void SetupForwardBaseLights(DrawBatcher&, PassApplyContext& context, const ForwardLightBlock& block,
                                const VisibleLight* const* lights) override
    {
        SetupBaseLightConstants(GetGfxDevice(), context, block, lights);
    }
    void SetupForwardAddLight(DrawBatcher&, PassApplyContext& context, const VisibleLight& light,
                              float fade) override
    {
        SetupAdditiveLightConstants(GetGfxDevice(), context, light, fade);
    }
    // The vertex-lit passes light with the loop's (global) pass context.
    void SetupVertexLitLights(DrawBatcher&, const ForwardLightBlock& block,
                              const VisibleLight* const* lights) override
    {
        ::SetupVertexLitLights(GetGfxDevice(), &GetPassApplyContext(), lights, block.vertexLightCount);
    }
    // Takes the count from the caller, whereas SetupVertexLitLights reads it from the light block;
    // both end in the same free function.
    void SetVertexLights(DrawBatcher&, const VisibleLight* const* lights, int32_t count) override
    {
        ::SetupVertexLitLights(GetGfxDevice(), &GetPassApplyContext(), lights, count);
    }
    // The base class fills the blend while no probe manager exists, so callers receive an answer
    // either way.
    void GetDefaultReflectionProbes(ReflectionProbeBlend& out) override
    {
        if (const ReflectionProbes* probes = GetReflectionProbes())
            probes->CopyDefaultReflectionData(out);
        else
            IRenderLoopLighting::GetDefaultReflectionProbes(out);
    }
    void ComputeReflectionProbeBlend(const VisibleRendererRecord& visible, ReflectionProbeBlend& out) override
    {
        // The defaults are fetched first because both paths need them: as the whole answer for an
        // object without a renderer, or as input to the renderer's own blend.
        ReflectionProbeBlend defaults;
        GetDefaultReflectionProbes(defaults);
        if (visible.renderer == nullptr)
            out = defaults;
        else
            GetRendererReflectionData(*visible.renderer, visible.transform.worldAABB, defaults, out);
    }
    // The loop puts the scissor back after the pass.
    bool SetLightScissorRect(RenderLoop&, const VisibleLight& light) override
    {
        GfxDevice& device = GetGfxDevice();
        ::SetLightScissorRect(device, light.screenRect, device.GetViewport(), false);
        return true;
    }
    bool RenderForwardShadowMaps(RenderLoop& loop, ForwardShadowReceivers& receivers) override
    {
        // The leading :: selects the free function. The member has the same name and parameters,
        // so without it the call would recurse without end. The other forwarding methods here are
        // written the same way.
        return ::RenderForwardShadowMaps(loop, receivers);
    }
    void ReleaseForwardShadows(ForwardShadowReceivers& receivers) override
    {
        ::ReleaseForwardShadows(receivers);
    }
    ColorRGBAf GetAmbientColor() override
    {
        const RenderSettings* settings = GetRenderSettings();
        // Black with zero alpha stands for no settings.
        return settings != nullptr ? settings->GetAmbientColor() : ColorRGBAf(0, 0, 0, 0);
    }
    uint32_t GetLayersExcludedByLights(const CullResults& results) override
    {
        // Works from the global light list, not from the cull results, so lights that are not
        // visible count as well. The results are used only when there is no list.
        const LightList* list = GetGlobalLightList();
        if (list == nullptr)
            return IRenderLoopLighting::GetLayersExcludedByLights(results);
        dynamic_array<uint32_t> masks(kMemTempAlloc);
        // A light without a record has no culling mask to offer and is passed over.
        for (const LightNode* light = list->First(); light != nullptr; light = list->Next(*light))
            if (light->record != nullptr)
                masks.push_back(light->record->cullingMask);
        return ::GetLayersExcludedByLights(masks.data(), int(masks.size()));
    }
    // Null without settings, or when the stored cookie does not resolve. The built-in cookie comes
    // back here only after Reset or Apply has put it into the settings.
    Texture* GetSpotCookie() override
    {
        const RenderSettings* settings = GetRenderSettings();
        return settings != nullptr ? settings->GetSpotCookie() : nullptr;
    }
    void GetShadowFade(RenderLoop& loop, Vector4f& centerAndType, Vector4f& fade) override
    {
        ::GetDeferredShadowFade(loop, centerAndType, fade);
    }
    // The returned pointer is opaque to this class: RenderDeferredShadowMap and
    // ReleaseDeferredShadowJob take such a job and pass it on unchanged.
    void* PrepareDeferredShadowMap(RenderLoop& loop, const VisibleLight& light,
                                   const MinMaxAABB& bounds) override
    {
        return ::PrepareDeferredShadowMap(loop, light, bounds);
    }
    bool RenderDeferredShadowMap(RenderLoop& loop, void* job, const VisibleLight& light,
                                 ShadowMapCache::Entry& record) override
    {
        return ::RenderDeferredShadowMap(loop, job, light, record);
    }
    void ReleaseDeferredShadowJob(void* job) override { ::ReleaseDeferredShadowJob(job); }
    void ComputeDeferredObjectSH(const VisibleRendererRecord& visible, const float ambientSH[27],
                                 float out[27]) override
    {
        // Picks the light for one object: its own probe if it uses light probes, the scene's
        // ambient otherwise. The bits are split up again because RendererUsesLightProbes takes
        // them as two bools.
        const uint8_t flags = GetLightmapSettingsFlags();
        BaseRenderer* renderer = visible.renderer;
        if (renderer == nullptr || !RendererUsesLightProbes(*renderer, (flags & kForwardProbesHaveCells) != 0,
                                                            (flags & kForwardProbesHavePositions) != 0))
        {
            std::memcpy(out, ambientSH, sizeof(float) * 27);
            return;
        }
        SphericalHarmonicsL2 probe;
        // Cleared first, so the probe starts from defined values before the renderer's light is
        // fetched.
        probe.SetZero();
        GetRendererProbeSH(*renderer, visible.transform.worldAABB, probe);
        std::memcpy(out, probe.sh, sizeof(float) * 27);
    }
    void GetDeferredReflectionProbes(DeferredReflectionProbe& sky,
                                     dynamic_array<DeferredReflectionProbe>& probes) override
    {
        // Reset before the early return, so without a probe manager the caller gets a default sky
        // and never leftovers.
        sky = DeferredReflectionProbe();
        const ReflectionProbes* registry = GetReflectionProbes();
        if (registry == nullptr)
            return;
        ReflectionProbeBlend defaults;
        registry->CopyDefaultReflectionData(defaults);
        // The sky is the first entry of the default reflection, the one RenderSettings::Apply sets
        // through SetDefaultReflection.
        sky.texture = defaults.probes[0].cube;
        sky.hdrDecode = defaults.probes[0].hdrDecode;
        const dynamic_array<AABB>& bounds = registry->GetCubeProbeBounds();
        const dynamic_array<CubeProbeData>& data = registry->GetCubeProbeData();
        // Entry i of both arrays describes the same probe. Stopping at the shorter one keeps the
        // index valid: with 3 data entries and 2 bounds, 2 probes are added. They are appended, so
        // whatever the caller's array already holds remains.
        for (size_t i = 0; i < data.size() && i < bounds.size(); ++i)
        {
            DeferredReflectionProbe probe;
            probe.importance = data[i].importance;
            probe.center = bounds[i].m_Center;
            // Absolute values turn a negative extent into a usable size: -2 becomes 2.
            probe.halfSize = Vector3f(std::fabs(bounds[i].m_Extent.x), std::fabs(bounds[i].m_Extent.y),
                                      std::fabs(bounds[i].m_Extent.z));
            // The flag is stored as a float, and any value other than zero switches box projection
            // on.
            probe.boxProjection = data[i].boxProjection != 0.0f;
            probe.texture = data[i].texture;
            probe.hdrDecode = data[i].hdrDecode;
            probe.position = data[i].position;
            probes.push_back(probe);
        }
    }
    void SetupLightmapGlobals(PassApplyContext& context) override
    {
        // Without lightmap settings the decode values already in the context stay untouched.
        if (const LightmapSettings* settings = GetLightmapSettingsIfPresent())
            SetLightmapDecodeGlobals(*settings, context.globalProperties);
    }
    void SetupObjectLightmaps(DrawBatcher&, PassApplyContext& context, const RenderObject& object) override
    {
        // One 32-bit value carries two 16-bit indices, passed low half first: 0x00020005 is split
        // into 5 and 2. Without lightmap settings nothing is bound and the keywords stay as they
        // were.
        if (const LightmapSettings* settings = GetLightmapSettingsIfPresent())
            BindRendererLightmaps(GetGfxDevice(), *settings, uint16_t(object.lightmapIndices & 0xFFFFu),
                                  uint16_t(object.lightmapIndices >> 16), context.keywords);
    }
};

// The skybox is lit by the scene's sun: towards it, in its shader colour.
bool SunOfTheScene(Vector3f& towardsSun, ColorRGBAf& color)
{
    const RenderSettings* settings = GetRenderSettings();
    const LightNode* sun = settings != nullptr ? settings->GetSun() : nullptr;
    // On false both outputs are left unwritten, so the caller must check the result before using
    // them. GetSun may return a light that has no record yet, which counts as no sun.
    if (sun == nullptr || sun->record == nullptr)
        return false;
    // The record holds the direction in which the light travels; the negated vector points back at
    // the sun. Light falling straight down, (0, -1, 0), gives (0, 1, 0).
    towardsSun = -sun->record->direction;
    color = sun->record->finalColor;
    return true;
}

int32_t SkyboxMaterialOfTheScene()
{
    const RenderSettings* settings = GetRenderSettings();
    // 0 is the instance ID for no material, so a scene without settings looks like one without a
    // skybox.
    return settings != nullptr ? settings->GetSkyboxMaterialID() : 0;
}

bool RenderingReflectionProbe()
{
    // The value is a depth, not a flag, so any level above zero counts as being inside a probe
    // render.
    return GetReflectionProbeRenderingDepth() > 0;
}

// An animated emission colour reaches the realtime GI manager, when there is one.
bool EmissionToRealtimeGI(Renderer& renderer, const ColorRGBAf& emission)
{
    IEnlighten* manager = GetEnlightenRuntimeManager();
    // False tells the caller that the colour reached no GI manager.
    if (manager == nullptr)
        return false;
    // The manager takes four plain floats in the order red, green, blue, alpha; the array lives
    // only for the duration of the call.
    const float colour[4] = {emission.r, emission.g, emission.b, emission.a};
    return manager->UpdateRendererEmission(&renderer, colour);
}

// Flares that ask for fog dim with the scene's fog.
float FogOfTheScene(float distance)
{
    const RenderSettings* settings = GetRenderSettings();
    // 0 means no fog, so flares keep their full strength in a scene without settings.
    return settings != nullptr ? settings->GetFogAmount(distance) : 0.0f;
}
} // namespace

namespace
{
// The cameras' skybox is the render settings'.
class SceneSkybox final : public ICameraSkybox
{
public:
    int32_t SkyboxMaterial() override { return SkyboxMaterialOfTheScene(); }
};

// The skybox lit by the scene's sun, dark inside a reflection probe.
class SceneSkyboxLighting final : public ISkyboxLighting
{
public:
    bool GetSun(Vector3f& towardsSun, ColorRGBAf& color) override { return SunOfTheScene(towardsSun, color); }
    // The leading :: reaches the free function above; without it the method would call itself for
    // ever.
    bool RenderingReflectionProbe() override { return ::RenderingReflectionProbe(); }
};

// The flares dimmed by the scene's fog.
class SceneFlareFog final : public IFlareFog
{
public:
    float FogFactor(float distance) override { return FogOfTheScene(distance); }
};

// Animated emission handed to the realtime GI manager.
class RealtimeGIEmission final : public IRendererLighting
{
public:
    bool SetRendererEmission(Renderer& renderer, const ColorRGBAf& emission) override
    {
        // The result is passed through, so the caller learns whether a GI manager took the colour.
        return EmissionToRealtimeGI(renderer, emission);
    }
};
} // namespace

// Must run before the hooks are needed. The setters receive plain pointers, which stay valid
// because the objects are function-local statics: built on the first call and alive until the
// program exits. A second call registers the same objects again.
void InstallRenderSettingsServices()
{
    static RenderSettingsLoopServices s_Services;
    SetRenderLoopLighting(&s_Services);
    static SceneSkybox s_Skybox;
    SetCameraSkybox(&s_Skybox);
    static SceneSkyboxLighting s_SkyboxLighting;
    SetSkyboxLighting(&s_SkyboxLighting);
    static SceneFlareFog s_FlareFog;
    SetFlareFog(&s_FlareFog);
    static RealtimeGIEmission s_Emission;
    SetRendererLighting(&s_Emission);
}
