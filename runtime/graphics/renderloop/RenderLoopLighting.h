#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/graphics/renderloop/RenderObject.h"
#include "runtime/graphics/renderloop/ShadowMapCache.h"

class DrawBatcher;
class RenderTexture;
class Texture;
struct CullResults;
struct PassApplyContext;
struct RenderLoop;
struct ShaderKeywordSet;
struct VisibleLight;
struct VisibleRendererRecord;

// The depth and depth-normals textures a deferred path leaves for the
// forward-rendered objects to be added to (both null for the forward paths).
struct RenderLoopDepthTextures
{
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
};

// What the render loops ask of the lighting library above them: the scene's
// ambient, lights, shadows, probes, lightmaps and fog, for the forward and
// the deferred paths. The lighting library installs its implementation at
// start-up; tests script one. The interface's own answers are a scene
// without render settings, lights, shadow maps, probes or fog.
class IRenderLoopLighting
{
public:
    virtual ~IRenderLoopLighting() = default;

    // ---- what the deferred paths read of lighting, shadows and probes
    // The render settings' ambient colour (black without them).
    virtual ColorRGBAf GetAmbientColor() { return ColorRGBAf(0, 0, 0, 0); }
    // The layers some light of the scene does not light. The base reads the
    // culled lights.
    virtual uint32_t GetLayersExcludedByLights(const CullResults& results);
    virtual Texture* GetSpotCookie() { return nullptr; }
    // "tavro_ShadowFadeCenterAndType" and the camera's shadow fade vector.
    virtual void GetShadowFade(RenderLoop&, Vector4f& centerAndType, Vector4f& fade)
    {
        centerAndType = Vector4f(0, 0, 0, 0);
        fade = Vector4f(0, 0, 0, 0);
    }
    // The job that will render the light's shadow map (null: no map).
    virtual void* PrepareDeferredShadowMap(RenderLoop&, const VisibleLight&, const MinMaxAABB&)
    {
        return nullptr;
    }
    // Renders the job's map and loads its receiver values; a directional
    // light's map is collected into screen space (the cascaded map goes back
    // to the pool and the record keeps only the screen-space texture). False
    // (record.texture null) when no map could be made.
    virtual bool RenderDeferredShadowMap(RenderLoop&, void* job, const VisibleLight&,
                                         ShadowMapCache::Entry& record)
    {
        (void)job;
        record.texture = nullptr;
        return false;
    }
    virtual void ReleaseDeferredShadowJob(void*) {}
    // An object's spherical harmonics in the deferred paths (its lights are
    // drawn apart): its light probes' when it uses them, else the ambient.
    virtual void ComputeDeferredObjectSH(const VisibleRendererRecord&, const float ambientSH[27],
                                         float out[27]);
    // The default reflection (the sky) and the reflection probes of the scene.
    virtual void GetDeferredReflectionProbes(DeferredReflectionProbe& sky,
                                             dynamic_array<DeferredReflectionProbe>&)
    {
        sky = DeferredReflectionProbe();
    }

    // ---- the scene's fog (the render settings)
    virtual bool GetFog() { return false; }
    virtual void SetFog(bool) {}

    // ---- forward lighting (the lighting service)
    // The scene's ambient as 27 SH floats (black without render settings).
    virtual void GetAmbientSH(float sh[27]);
    // The lightmap settings' two lighting-data flags, as object flag bits 3 and 4.
    virtual uint8_t GetLightmapSettingsFlags() { return 0; }
    // One object's lights; light pointers are appended to lights from
    // block.lightsOffset on. The base gives the ambient and no lights.
    virtual void ComputeForwardLightBlock(const CullResults& results, const VisibleRendererRecord& visible,
                                          uint8_t objectFlags, int32_t pixelLightCount,
                                          const float ambientSH[27], ForwardLightBlock& block,
                                          dynamic_array<const VisibleLight*>& lights);
    virtual void GetDefaultReflectionProbes(ReflectionProbeBlend& out) { out = ReflectionProbeBlend(); }
    virtual void ComputeReflectionProbeBlend(const VisibleRendererRecord& visible, ReflectionProbeBlend& out);
    virtual void SetupLightmapGlobals(PassApplyContext&) {}
    virtual void SetupObjectLightmaps(DrawBatcher&, PassApplyContext&, const RenderObject&) {}
    virtual void SetupVertexLitLights(DrawBatcher&, const ForwardLightBlock&, const VisibleLight* const*) {}
    virtual void SetupForwardBaseLights(DrawBatcher&, PassApplyContext&, const ForwardLightBlock&,
                                        const VisibleLight* const*)
    {
    }
    virtual void SetVertexLights(DrawBatcher&, const VisibleLight* const*, int32_t) {}
    virtual void SetupForwardAddLight(DrawBatcher&, PassApplyContext&, const VisibleLight&, float) {}
    // Restricts drawing to the light's screen rectangle; true when it did.
    virtual bool SetLightScissorRect(RenderLoop&, const VisibleLight&) { return false; }

    // ---- shadows (the shadow packages)
    // Renders or reuses the shadow maps of the lights the forward call found
    // falling on its receivers (caching them in the camera's shadow-map
    // cache, dropping those it cannot shadow); true when any shadowed light
    // is left, after which the loop sets the camera up again. Called only
    // with shadowed lights. The base has no shadow maps.
    virtual bool RenderForwardShadowMaps(RenderLoop&, ForwardShadowReceivers&) { return false; }
    // At the end of the forward call: what RenderForwardShadowMaps kept for
    // its draws (the maps stay in the camera's cache).
    virtual void ReleaseForwardShadows(ForwardShadowReceivers&) {}
};

// The installed implementation (the interface's own when none is).
IRenderLoopLighting& GetRenderLoopLighting();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetRenderLoopLighting(IRenderLoopLighting* lighting);
