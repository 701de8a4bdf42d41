#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

class ShaderPropertySheet;
class DrawBatcher;
struct ShaderKeywordSet;
struct VisibleLight;

// One object's lights as the lighting service hands them to the forward loop.
// The light list (additional pixel lights first, then the vertex lights)
// lives in the loop's light array from lightsOffset on.
struct ForwardLightBlock
{
    // L2 spherical harmonics, 9 coefficients per channel, red first: the
    // ambient plus the lights folded into it.
    float sh[27] = {};
    const VisibleLight* mainLight = nullptr; // may be null
    int32_t additionalPixelLightCount = 0;
    int32_t vertexLightCount = 0;
    // The fade of the light at the pixel/vertex boundary, and a second one.
    float boundaryFade = 1.0f;
    float secondFade = 1.0f;
    uint32_t lightsOffset = 0;

    int32_t GetLightCount() const { return additionalPixelLightCount + vertexLightCount; }
};

// Whether two blocks light alike: the same main light, counts and lights
// (lists compared entry by entry), fades within 1e-6.
bool ForwardLightBlocksEqual(const ForwardLightBlock& a, const VisibleLight* const* aLights,
                             const ForwardLightBlock& b, const VisibleLight* const* bLights);

// What one reflection probe gives an object.
struct ReflectionProbeSample
{
    TextureID cube = 0;
    Vector4f hdrDecode = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    Vector3f boxCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boxExtents = Vector3f(0.0f, 0.0f, 0.0f);
    Vector4f position = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
};

// The two probes an object blends and the first one's weight (124 bytes,
// compared byte by byte to skip re-sending equal values).
struct ReflectionProbeBlend
{
    ReflectionProbeSample probes[2];
    float blend = 1.0f;
};
static_assert(sizeof(ReflectionProbeBlend) == 124, "a reflection-probe blend is 124 bytes");

// The probes' built-in values: cubes, decode values, boxes (probe 0's box
// minimum carries the blend weight in w) and positions.
void SetReflectionProbeParameters(ShaderPropertySheet& sheet, const ReflectionProbeBlend& blend);
// The same on a batcher, whose queued draws are flushed first.
void SetReflectionProbeParameters(DrawBatcher& batcher, const ReflectionProbeBlend& blend);

// Turns every shadow keyword off and "SHADOWS_OFF" on: what receivers see
// while no shadow map is bound.
void SetShadowsOffKeywords(ShaderKeywordSet& keywords);
