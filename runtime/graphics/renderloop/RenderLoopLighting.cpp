/*
 * Supplies the lighting answers of a scene with no lighting library and holds the one process-wide
 * pointer through which the loops reach lighting. The pointer starts at the built-in object and
 * returns to it on null, so the getter can dereference it unchecked.
 */
#include "runtime/graphics/renderloop/RenderLoopLighting.h"

#include <cstring>

#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderloop/RenderLoop.h"

namespace
{
IRenderLoopLighting g_NoLighting;
IRenderLoopLighting* g_Lighting = &g_NoLighting;
} // namespace

uint32_t IRenderLoopLighting::GetLayersExcludedByLights(const CullResults& results)
{
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    for (const VisibleLight& light : results.lights.lights)
        masks.push_back(light.cullingMask);
    return ::GetLayersExcludedByLights(masks.data(), int(masks.size()));
}

void IRenderLoopLighting::ComputeDeferredObjectSH(const VisibleRendererRecord&, const float ambientSH[27],
                                                  float out[27])
{
    // The size is spelled out because array parameters are pointers, so sizeof(out) would give a
    // pointer's size.
    std::memcpy(out, ambientSH, sizeof(float) * 27);
}

void IRenderLoopLighting::GetAmbientSH(float sh[27])
{
    std::memset(sh, 0, sizeof(float) * 27);
}

void IRenderLoopLighting::ComputeForwardLightBlock(const CullResults&, const VisibleRendererRecord&, uint8_t,
                                                   int32_t, const float ambientSH[27],
                                                   ForwardLightBlock& block,
                                                   dynamic_array<const VisibleLight*>& lights)
{
    block = ForwardLightBlock();
    std::memcpy(block.sh, ambientSH, sizeof(block.sh));
    // The list is shared between objects: with 5 pointers already in it, this block starts at 5
    // and adds none.
    block.lightsOffset = uint32_t(lights.size());
}

void IRenderLoopLighting::ComputeReflectionProbeBlend(const VisibleRendererRecord&, ReflectionProbeBlend& out)
{
    // Virtual call: overriding only the default probes changes this blend too.
    GetDefaultReflectionProbes(out);
}

IRenderLoopLighting& GetRenderLoopLighting()
{
    return *g_Lighting;
}

void SetRenderLoopLighting(IRenderLoopLighting* lighting)
{
    g_Lighting = lighting != nullptr ? lighting : &g_NoLighting;
}
