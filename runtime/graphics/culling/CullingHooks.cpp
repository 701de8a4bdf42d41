#include "runtime/graphics/culling/CullingHooks.h"

namespace
{
ILightCulling g_NoLightCulling;
ILightCulling* g_LightCulling = &g_NoLightCulling;
ShadowCasterCullingFunctions g_ShadowFunctions;
} // namespace

void ILightCulling::CullDirectionalLights(const SceneCullingParameters&, const ShadowCullData*,
                                          LightCullingOutput& output)
{
    output.Clear();
}

void ILightCulling::ScheduleLocalLightCulling(const SceneCullingParameters&, const ShadowCullData*,
                                              LightCullingOutput&, JobHandle& fence)
{
    fence = JobHandle{};
}

ILightCulling& GetLightCulling()
{
    return *g_LightCulling;
}

void SetLightCulling(ILightCulling* culling)
{
    g_LightCulling = culling != nullptr ? culling : &g_NoLightCulling;
}

const ShadowCasterCullingFunctions& GetShadowCasterCullingFunctions()
{
    return g_ShadowFunctions;
}

void SetShadowCasterCullingFunctions(const ShadowCasterCullingFunctions& functions)
{
    g_ShadowFunctions = functions;
}
