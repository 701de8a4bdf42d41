#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/AABB.h"

class Renderer;
class Transform;

// What a renderer asks of the lighting library above it: the light probes'
// anchor lookup and the realtime GI manager's emission update. The lighting
// library installs them at start-up; a null entry answers as a build without
// that part: no probe found, no emission taken.
struct RendererLightingHooks
{
    // False when nothing is found.
    bool (*lookUpProbeAnchor)(const Transform* anchor, const AABB& worldBounds, uint64_t& probeData,
                              int32_t& probeIndex) = nullptr;
    // False without the manager or when the renderer is not in its scene mapping.
    bool (*setRendererEmission)(Renderer& renderer, const ColorRGBAf& emission) = nullptr;
};

const RendererLightingHooks& GetRendererLightingHooks();
void SetRendererLightingHooks(const RendererLightingHooks& hooks);
