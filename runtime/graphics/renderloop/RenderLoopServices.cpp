#include "runtime/graphics/renderloop/RenderLoopServices.h"

namespace
{
RenderLoopServices g_BaseServices;
RenderLoopServices* g_Services = nullptr;
} // namespace

RenderLoopServices::~RenderLoopServices() = default;

bool RenderLoopServices::RenderDeferredShading(RenderLoop&, dynamic_array<RenderObject>&,
                                               dynamic_array<RenderObject>&, RenderLoopDepthTextures&)
{
    return false;
}

bool RenderLoopServices::RenderPrePassLighting(RenderLoop&, dynamic_array<RenderObject>&,
                                               dynamic_array<RenderObject>&, RenderLoopDepthTextures&)
{
    return false;
}

void RenderLoopServices::RenderImageEffects(RenderLoop&, int32_t, bool) {}

void RenderLoopServices::AddForwardObjectsToDepthTextures(RenderLoop&, const dynamic_array<RenderObject>&,
                                                          const RenderLoopDepthTextures&, bool, bool)
{
}

RenderLoopServices& GetRenderLoopServices()
{
    return g_Services != nullptr ? *g_Services : g_BaseServices;
}

void SetRenderLoopServices(RenderLoopServices* services)
{
    g_Services = services;
}
