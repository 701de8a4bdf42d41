#include "runtime/graphics/culling/CullingHooks.h"

namespace
{
LightCullingHooks g_BaseHooks;
LightCullingHooks* g_Hooks = &g_BaseHooks;
ShadowCasterCullingFunctions g_ShadowFunctions;
} // namespace

LightCullingHooks::~LightCullingHooks() = default;

void LightCullingHooks::CullDirectionalLights(const SceneCullingParameters&, const ShadowCullData*,
                                              LightCullingOutput& output)
{
    output.Clear();
}

void LightCullingHooks::ScheduleLocalLightCulling(const SceneCullingParameters&, const ShadowCullData*,
                                                  LightCullingOutput&, JobHandle& fence)
{
    fence = JobHandle{};
}

LightCullingHooks& GetLightCullingHooks()
{
    return *g_Hooks;
}

void SetLightCullingHooks(LightCullingHooks* hooks)
{
    g_Hooks = hooks != nullptr ? hooks : &g_BaseHooks;
}

const ShadowCasterCullingFunctions& GetShadowCasterCullingFunctions()
{
    return g_ShadowFunctions;
}

void SetShadowCasterCullingFunctions(const ShadowCasterCullingFunctions& functions)
{
    g_ShadowFunctions = functions;
}
