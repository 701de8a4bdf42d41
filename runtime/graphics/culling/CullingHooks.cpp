/*
 * Keeps the currently installed light culling and shadow caster culling behind two global
 * pointers. Both start at built-in default objects, so the getters have something to return before
 * any setter runs.
 */
#include "runtime/graphics/culling/CullingHooks.h"

namespace
{
ILightCulling g_NoLightCulling;
ILightCulling* g_LightCulling = &g_NoLightCulling;
IShadowCasterCulling g_NoShadowCasterCulling;
IShadowCasterCulling* g_ShadowCasterCulling = &g_NoShadowCasterCulling;
} // namespace

void ILightCulling::CullDirectionalLights(const SceneCullingParameters&, const ShadowCullData*,
                                          LightCullingOutput& output)
{
    output.Clear();
}

void ILightCulling::ScheduleLocalLightCulling(const SceneCullingParameters&, const ShadowCullData*,
                                              LightCullingOutput&, JobHandle& fence)
{
    // Replaces whatever handle the caller passed with a default one, as nothing is scheduled here.
    fence = JobHandle{};
}

ILightCulling& GetLightCulling()
{
    return *g_LightCulling;
}

void SetLightCulling(ILightCulling* culling)
{
    // Null restores the default. The pointer is not owned, so an installed object must outlive its
    // use.
    g_LightCulling = culling != nullptr ? culling : &g_NoLightCulling;
}

IShadowCasterCulling& GetShadowCasterCulling()
{
    return *g_ShadowCasterCulling;
}

void SetShadowCasterCulling(IShadowCasterCulling* culling)
{
    g_ShadowCasterCulling = culling != nullptr ? culling : &g_NoShadowCasterCulling;
}
