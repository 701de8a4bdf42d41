#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

class RenderTexture;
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

// One light whose shadows fall on objects of a forward call: the bounds of
// the receivers it shades (empty until one is added) and what the shadow
// packages fill in for it.
struct ForwardShadowedLight
{
    const VisibleLight* light = nullptr;
    RenderTexture* shadowMap = nullptr; // or the screen-space texture that replaces it
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    MinMaxAABB receiverBounds = MinMaxAABB(Vector3f(1e30f, 1e30f, 1e30f), Vector3f(-1e30f, -1e30f, -1e30f));
    void* cacheEntry = nullptr;
    void* jobData = nullptr;
    bool releaseAfterPass = false;
    // "tavro_LightmapFade" and "_LightShadowData" of the light's strength.
    Vector4f fadeParams = Vector4f(0, 0, 0, 1);
    // The map in shadowMap holds the collected screen-space shadows.
    bool screenSpace = false;
};

// The shadowed lights one forward call gathers from its receivers.
struct ForwardShadowReceivers
{
    ForwardShadowedLight main;
    dynamic_array<ForwardShadowedLight> additional = dynamic_array<ForwardShadowedLight>(kMemTempAlloc);

    bool IsEmpty() const { return main.light == nullptr && additional.empty(); }
    // Grows the light's record by the bounds, making one unless the light is
    // local and its whole sphere lies beyond the shadow distance (viewDepth:
    // of the light's position).
    void AddReceiverBounds(const AABB& bounds, const VisibleLight& light, float viewDepth,
                           float shadowDistance);
    const ForwardShadowedLight* Find(const VisibleLight* light) const;
};

// Whether a light throws shadows on forward receivers.
bool ForwardLightCastsShadows(const VisibleLight& light);

// The receiver values of one shadowed light: its matrix and map, a point
// light's position and range, the fade and the four half-texel offsets the
// filtered lookups use.
void SetupShadowReceiver(DrawBatcher& batcher, const ForwardShadowedLight& light);
