/*
 * Gives the shadowed lights of a forward pass their maps in two rounds that share the
 * ForwardShadowedLight records. The first round finds a cached map or makes a job for each light;
 * the second fills the fade values, draws the jobs one after another and adds the results to the
 * cache. A job lives from the first round until its map is drawn, and ReleaseForwardShadows drops
 * those that were never drawn. Drawing also changes the device's built-in parameters and the
 * keywords of the global pass context.
 */
#include "runtime/graphics/shadows/ForwardShadows.h"

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/renderloop/ShadowMapCache.h"
#include "runtime/graphics/shadows/ScreenSpaceShadows.h"
#include "runtime/graphics/shadows/ShadowCasterRendering.h"
#include "runtime/graphics/shadows/ShadowMaps.h"
#include "runtime/graphics/shadows/ShadowShaderParams.h"
#include "runtime/shaders/PassApplyContext.h"

namespace
{
// Added on each side of the receiver box, so that a flat one keeps some volume: a floor with y
// from 0 to 0 becomes -0.01 to 0.01.
constexpr float kReceiverMargin = 0.01f;

bool ScreenSpaceShadowsSetting()
{
    const GraphicsSettings* settings = GraphicsSettingsExists();
    return settings != nullptr && settings->UseScreenSpaceShadows();
}

int32_t LightInstanceID(const ForwardShadowedLight& record)
{
    return record.light != nullptr && record.light->light != nullptr ? record.light->light->instanceID : 0;
}

// The cached map, else the job that will render it; false when the light
// gets no map this render.
bool PrepareLight(RenderLoop& loop, ForwardShadowedLight& record)
{
    if (record.light == nullptr)
        return false;
    if (loop.shadowMapCache != nullptr)
    {
        if (const ShadowMapCache::Entry* cached = loop.shadowMapCache->Find(LightInstanceID(record)))
        {
            // A set cacheEntry tells RenderLight that the map is already drawn, so that it
            // computes the fade and stops.
            record.cacheEntry = const_cast<ShadowMapCache::Entry*>(cached);
            record.shadowMap = cached->texture;
            record.shadowMatrix = cached->shadowMatrix;
            record.screenSpace = cached->screenSpace;
            return true;
        }
    }
    MinMaxAABB bounds = record.receiverBounds;
    const Vector3f margin(kReceiverMargin, kReceiverMargin, kReceiverMargin);
    bounds.m_Min = bounds.m_Min - margin;
    bounds.m_Max = bounds.m_Max + margin;
    // cullResults is not tested here; RenderForwardShadowMaps has returned before this point when
    // it is null.
    record.jobData = PrepareShadowMap(*loop.cullResults, *record.light, bounds);
    return record.jobData != nullptr;
}

void RenderLight(RenderLoop& loop, const Camera& camera, ForwardShadowedLight& record, float fadeDistance,
                 float fadeRadius)
{
    // Comes before the early return because a cached light needs its fade too: the cache entry
    // stores the texture and matrix but no fade values.
    ComputeShadowFadeParams(camera, record.fadeParams, record.light->light->shadowStrength, fadeDistance,
                            fadeRadius);
    // An additional light that got neither a cached map nor a job also ends here, since its record
    // keeps its light pointer.
    if (record.cacheEntry != nullptr || record.jobData == nullptr)
        return;
    auto* header = static_cast<ShadowMapJobHeader*>(record.jobData);
    PassApplyContext& context = GetPassApplyContext();
    RenderTexture* map = RenderShadowMap(*header, context);
    if (map != nullptr)
    {
        record.shadowMap = map;
        record.shadowMatrix = header->worldToShadow[0];
        if (header->lightType == kLightDirectional)
        {
            BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
            SetupShadowShaderParams(builtins, header->worldToShadow, header->cascadeCount,
                                    header->splitDistances, header->splitSpheres, context.keywords);
            if (ScreenSpaceShadowsSetting())
            {
                int worldToShadow = -1;
                // Written here for the collection's draw; on the other paths this function hands
                // the matrix on through the record alone.
                if (FindBuiltinMatrix("_World2Shadow", &worldToShadow))
                    builtins.GetMatrix(worldToShadow) = header->worldToShadow[0];
                if (RenderTexture* screen =
                        CollectScreenSpaceShadows(camera, map, header->shadowType, context.keywords))
                {
                    // The collection has already returned the cascaded map to the pool, so the
                    // record must stop naming it before the cache entry is made from it.
                    record.shadowMap = screen;
                    record.screenSpace = true;
                }
            }
        }
        // Comes after the collection so that the cache holds the final texture: its Clear returns
        // exactly what was added, and adding the cascaded map earlier would return that one twice.
        if (loop.shadowMapCache != nullptr)
        {
            ShadowMapCache::Entry entry;
            entry.lightInstanceID = LightInstanceID(record);
            entry.texture = record.shadowMap;
            entry.shadowMatrix = record.shadowMatrix;
            entry.screenSpace = record.screenSpace;
            loop.shadowMapCache->Add(entry);
        }
    }
    else
        SetShadowsOffKeywords(context.keywords);
    // Drawn: the rest of the render reads the map, not the casters.
    ReleaseShadowMapJobHeader(header);
    // Cleared so that ReleaseForwardShadows does not free the same header again.
    record.jobData = nullptr;
}
} // namespace

bool RenderForwardShadowMaps(RenderLoop& loop, ForwardShadowReceivers& receivers)
{
    if (loop.cullResults == nullptr || loop.cullResults->shadowCullData == nullptr ||
        loop.cullResults->shadowCullData->camera == nullptr)
        return false;
    const Camera& camera = *loop.cullResults->shadowCullData->camera;

    // A main light without a map is reset as a whole, and its null light pointer then keeps it out
    // of the drawing round.
    if (!PrepareLight(loop, receivers.main))
        receivers.main = ForwardShadowedLight();
    bool any = receivers.main.light != nullptr;
    // The call stands left of the || so that it runs for each light; with "any" first, the lights
    // after the first success would never be prepared.
    for (ForwardShadowedLight& record : receivers.additional)
        any = PrepareLight(loop, record) || any;
    // Returns before any device value is touched, so a pass without shadowed lights leaves the
    // fade parameters as they were.
    if (!any)
        return false;

    Vector4f fadeCenter;
    float distance = 0.0f, radius = 0.0f;
    GetShadowFadeCenterAndType(camera, fadeCenter, distance, radius);
    int fadeIndex = -1;
    // The fade centre depends on the camera and not on the light, so it is loaded once for the
    // whole pass.
    if (FindBuiltinVector("tavro_ShadowFadeCenterAndType", &fadeIndex))
        GetGfxDevice().GetBuiltinParamValues().GetVector(fadeIndex) = fadeCenter;

    if (receivers.main.light != nullptr)
        RenderLight(loop, camera, receivers.main, distance, radius);
    for (ForwardShadowedLight& record : receivers.additional)
        if (record.light != nullptr)
            RenderLight(loop, camera, record, distance, radius);
    return true;
}

// Frees jobs alone; textures are left to their pool. After a completed RenderForwardShadowMaps the
// pointers are already null, and calling this twice is harmless because null jobs are ignored.
void ReleaseForwardShadows(ForwardShadowReceivers& receivers)
{
    ReleaseShadowMapJobHeader(static_cast<ShadowMapJobHeader*>(receivers.main.jobData));
    receivers.main.jobData = nullptr;
    for (ForwardShadowedLight& record : receivers.additional)
    {
        ReleaseShadowMapJobHeader(static_cast<ShadowMapJobHeader*>(record.jobData));
        record.jobData = nullptr;
    }
}
