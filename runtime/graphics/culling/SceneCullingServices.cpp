/*
 * Holds the process-wide culling services and shadow-caster functions, and the base answers for a
 * scene without content. The services pointer is never null, so callers can use the getter's
 * result directly.
 */
#include "runtime/graphics/culling/SceneCullingServices.h"

namespace
{
SceneCullingServices g_BaseServices;
SceneCullingServices* g_Services = &g_BaseServices;
ShadowCasterCullingFunctions g_ShadowFunctions;
} // namespace

SceneCullingServices::~SceneCullingServices() = default;

void SceneCullingServices::GetRendererSets(RendererSet sets[kRendererSetCount])
{
    for (int s = 0; s < kRendererSetCount; ++s)
        sets[s] = RendererSet();
}

void SceneCullingServices::CullDirectionalLights(const SceneCullingParameters&, const ShadowCullData*,
                                                 LightCullingOutput& output)
{
    output.Clear();
}

void SceneCullingServices::ScheduleLocalLightCulling(const SceneCullingParameters&, const ShadowCullData*,
                                                     LightCullingOutput&, JobHandle& fence)
{
    // An empty fence tells the caller that no job is pending.
    fence = JobHandle{};
}

SceneCullingServices& GetSceneCullingServices()
{
    return *g_Services;
}

void SetSceneCullingServices(SceneCullingServices* services)
{
    // Only the pointer is kept, so an installed object must outlive its use here; install null
    // before destroying it.
    g_Services = services != nullptr ? services : &g_BaseServices;
}

const ShadowCasterCullingFunctions& GetShadowCasterCullingFunctions()
{
    return g_ShadowFunctions;
}

void SetShadowCasterCullingFunctions(const ShadowCasterCullingFunctions& functions)
{
    g_ShadowFunctions = functions;
}
