/*
 * Provides base answers for the render loop's services and the process-wide switch between them
 * and an installed implementation. The two deferred paths go straight back to the loop's own
 * static functions, while the lighting answers amount to ambient light only. Callers fetch the
 * services through the getter, which picks the installed object or the base on each call.
 */
#include "runtime/graphics/renderloop/RenderLoopServices.h"

#include <cstring>

#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderloop/RenderLoop.h"

namespace
{
RenderLoopServices g_BaseServices;
// Null means nothing is installed; the getter then falls back to the base object. The pointer is
// not owned, so an installed object must outlive its use or be replaced with null first.
RenderLoopServices* g_Services = nullptr;
} // namespace

RenderLoopServices::~RenderLoopServices() = default;

bool RenderLoopServices::RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                               dynamic_array<RenderObject>& leftovers,
                                               RenderLoopDepthTextures& out)
{
    // The result is passed on unchanged, because false tells the caller to draw the objects
    // forward instead.
    return RenderLoop::RenderDeferredShading(loop, objects, leftovers, out);
}

bool RenderLoopServices::RenderPrePassLighting(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                               dynamic_array<RenderObject>& leftovers,
                                               RenderLoopDepthTextures& out)
{
    return RenderLoop::RenderPrePassLighting(loop, objects, leftovers, out);
}

void RenderLoopServices::AddForwardObjectsToDepthTextures(RenderLoop&, const dynamic_array<RenderObject>&,
                                                          const RenderLoopDepthTextures&, bool, bool)
{
}

uint32_t RenderLoopServices::GetLayersExcludedByLights(const CullResults& results)
{
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    for (const VisibleLight& light : results.lights.lights)
        masks.push_back(light.cullingMask);
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes culling results.
    return ::GetLayersExcludedByLights(masks.data(), int(masks.size()));
}

void RenderLoopServices::ComputeDeferredObjectSH(const VisibleRendererRecord&, const float ambientSH[27],
                                                 float out[27])
{
    // memcpy requires that out and ambientSH do not overlap.
    std::memcpy(out, ambientSH, sizeof(float) * 27);
}

void RenderLoopServices::GetAmbientSH(float sh[27])
{
    std::memset(sh, 0, sizeof(float) * 27);
}

void RenderLoopServices::ComputeForwardLightBlock(const CullResults&, const VisibleRendererRecord&, uint8_t,
                                                  int32_t, const float ambientSH[27],
                                                  ForwardLightBlock& block,
                                                  dynamic_array<const VisibleLight*>& lights)
{
    // Resetting the whole block first keeps values of a previously computed object from surviving
    // in a reused one.
    block = ForwardLightBlock();
    std::memcpy(block.sh, ambientSH, sizeof(block.sh));
    block.lightsOffset = uint32_t(lights.size());
}

void RenderLoopServices::ComputeReflectionProbeBlend(const VisibleRendererRecord&, ReflectionProbeBlend& out)
{
    GetDefaultReflectionProbes(out);
}

void RenderLoopServices::SetShadowsOffKeywords(ShaderKeywordSet& keywords)
{
    ::SetShadowsOffKeywords(keywords);
}

RenderLoopServices& GetRenderLoopServices()
{
    return g_Services != nullptr ? *g_Services : g_BaseServices;
}

void SetRenderLoopServices(RenderLoopServices* services)
{
    g_Services = services;
}
