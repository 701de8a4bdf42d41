/*
 * Takes one deferred light's shadow from job to finished map. The job is an opaque pointer to a
 * ShadowMapJobHeader: preparing makes it, rendering draws it and fills the record, and releasing
 * drops it. Rendering never frees the job, whether it succeeds or not, so the caller must release
 * it in both cases. Besides the record, rendering changes shared state: the device's built-in
 * parameters and the keywords of the global pass context. The camera is taken from the shadow cull
 * data, so without that data there is no fade and no map.
 */
#include "runtime/graphics/shadows/DeferredShadows.h"

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/shadows/ScreenSpaceShadows.h"
#include "runtime/graphics/shadows/ShadowCasterRendering.h"
#include "runtime/graphics/shadows/ShadowMaps.h"
#include "runtime/graphics/shadows/ShadowShaderParams.h"
#include "runtime/shaders/PassApplyContext.h"

namespace
{
const Camera* CameraOf(const RenderLoop& loop)
{
    if (loop.cullResults == nullptr || loop.cullResults->shadowCullData == nullptr)
        return nullptr;
    return loop.cullResults->shadowCullData->camera;
}
} // namespace

void GetDeferredShadowFade(RenderLoop& loop, Vector4f& centerAndType, Vector4f& fade)
{
    centerAndType = Vector4f(0, 0, 0, 0);
    fade = Vector4f(0, 0, 0, 0);
    const Camera* camera = CameraOf(loop);
    if (camera == nullptr)
        return;
    float distance = 0.0f, radius = 0.0f;
    GetShadowFadeCenterAndType(*camera, centerAndType, distance, radius);
    // The strength is a fixed 1 because this fade belongs to the camera; the forward path passes
    // each light's own shadowStrength instead.
    ComputeShadowFadeParams(*camera, fade, 1.0f, distance, radius);
}

void* PrepareDeferredShadowMap(RenderLoop& loop, const VisibleLight& light, const MinMaxAABB& bounds)
{
    if (loop.cullResults == nullptr)
        return nullptr;
    return PrepareShadowMap(*loop.cullResults, light, bounds);
}

bool RenderDeferredShadowMap(RenderLoop& loop, void* job, const VisibleLight& light,
                             ShadowMapCache::Entry& record)
{
    // Reset ahead of the early returns, so that a false result cannot leave a previous light's
    // texture in the record.
    record = ShadowMapCache::Entry();
    auto* header = static_cast<ShadowMapJobHeader*>(job);
    const Camera* camera = CameraOf(loop);
    if (header == nullptr || camera == nullptr)
        return false;
    PassApplyContext& context = GetPassApplyContext();
    RenderTexture* map = RenderShadowMap(*header, context);
    if (map == nullptr)
        return false;
    record.texture = map;
    // The record has room for one matrix, so it takes the first; the whole array goes to
    // SetupShadowShaderParams for directional lights.
    record.shadowMatrix = header->worldToShadow[0];
    BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    int worldToShadow = -1;
    if (FindBuiltinMatrix("_World2Shadow", &worldToShadow))
        builtins.GetMatrix(worldToShadow) = header->worldToShadow[0];
    if (light.lightType == kLightDirectional)
    {
        // Loaded before the collection below, whose draw samples this same cascaded map.
        SetupShadowShaderParams(builtins, header->worldToShadow, header->cascadeCount, header->splitDistances,
                                header->splitSpheres, context.keywords);
        // Without graphics settings, or when the collection returns null, the record keeps the
        // cascaded map and screenSpace stays false.
        const GraphicsSettings* settings = GraphicsSettingsExists();
        if (settings != nullptr && settings->UseScreenSpaceShadows())
        {
            // The collection returns the cascaded map to the pool: only the
            // screen-space texture may be kept or released after this.
            if (RenderTexture* screen =
                    CollectScreenSpaceShadows(*camera, map, header->shadowType, context.keywords))
            {
                record.texture = screen;
                record.screenSpace = true;
            }
        }
    }
    return true;
}

void ReleaseDeferredShadowJob(void* job)
{
    ReleaseShadowMapJobHeader(static_cast<ShadowMapJobHeader*>(job));
}
