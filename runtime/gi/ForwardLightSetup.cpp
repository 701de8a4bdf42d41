/*
 * Sorts the lights that culling listed for one renderer into a main light, additional pixel
 * lights, up to four vertex lights and spherical harmonics for the rest. Pixel and vertex lights
 * are appended to a list shared between objects, and the block records where its run starts and
 * how long each part is. Fades computed from neighbouring importances soften the change when a
 * light crosses a budget. Vertex-lit objects take a shorter path that only lists their first eight
 * lights.
 */
#include "runtime/gi/ForwardLightSetup.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/math/SphericalHarmonicsL2.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/ReflectionProbes.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr int kMaxVertexLights = 4;
constexpr int kMaxVertexLitLights = 8;
constexpr float kImportanceGapLimit = 1000.0f;

// The fade of the light at a budget boundary from its neighbours'
// importances; false (fade 1) where the boundary is not between two lights or
// the gap is too wide to fade across.
bool Fade(const LightListEntry* entries, int32_t count, int32_t at, float& fade)
{
    // Expects entries in falling importance. Importances 8, 5, 4 around the boundary give (5 - 4)
    // / 4.001, about 0.25. The fade nears 0 as the light's importance nears that of the next one,
    // so the two can swap places without a visible jump.
    fade = 1.0f;
    if (at < 1 || at >= count - 1)
        return false;
    const float gap = entries[at - 1].importance - entries[at + 1].importance;
    // Written as a negated less-than so that a NaN gap is refused too.
    if (!(gap < kImportanceGapLimit))
        return false;
    // The small addend keeps the division defined when all three importances are equal; the fade
    // is then 0.
    fade = std::clamp((entries[at].importance - entries[at + 1].importance) / (gap + 0.001f), 0.0f, 1.0f);
    return true;
}

} // namespace

// Adds the light as if it were directional, seen from the centre of the bounds, so the whole
// object gets one direction and one attenuation.
void AddLightToObjectSH(const AABB& bounds, const LightRecord& light, SphericalHarmonicsL2& lighting,
                        float weight)
{
    ColorRGBAf color = light.shColor;
    Vector3f direction;
    if (light.type == kLightDirectional)
    {
        direction = -light.direction;
    }
    else
    {
        const Vector3f toLight = light.position - bounds.m_Center;
        const float distance = Magnitude(toLight);
        // With the light practically at the centre there is no usable direction, and normalising
        // would divide by almost zero.
        direction = distance > 1e-5f ? toLight / distance : Vector3f(0, 0, 0);
        const float extent2 = SqrMagnitude(bounds.m_Extent);
        const float range2 = light.range * light.range;
        // Distance counts as at least the size of the bounds, so a light inside a large object is
        // not taken at full strength. Range 10 at distance 5 from a small object gives 1 / (1 + 25
        // * 25 / 100), about 0.14.
        float attenuation = 1.0f / (1.0f + 25.0f * std::max(distance * distance, extent2) / range2);
        if (extent2 > range2)
            attenuation *= range2 / extent2;
        weight *= attenuation;
    }
    lighting.AddDirectionalLight(direction, color.r * weight, color.g * weight, color.b * weight);
}

// visible must be an element of results.visibleRenderers itself, not a copy, because its position
// there selects its lights. The pointers appended to lights refer into results, which must outlive
// their use.
void BuildForwardLightBlock(const CullResults& results, const VisibleRendererRecord& visible, uint8_t flags,
                            int32_t pixelLightLimit, const float ambientSH[27], ForwardLightBlock& block,
                            dynamic_array<const VisibleLight*>& lights)
{
    block = ForwardLightBlock();
    // Taken before anything is appended, so it marks the start of this object's run.
    block.lightsOffset = uint32_t(lights.size());
    const BaseRenderer* renderer = visible.renderer;
    const bool useProbes =
        renderer != nullptr && RendererUsesLightProbes(*renderer, (flags & kForwardProbesHaveCells) != 0,
                                                       (flags & kForwardProbesHavePositions) != 0);
    const bool vertexLit = (flags & kForwardObjectVertexLit) != 0;
    const bool lightmapped = (flags & kForwardObjectLightmapped) != 0;
    const bool hasAddPass = (flags & kForwardShaderHasNoAddPass) == 0;
    const VisibleLight* cameraLights = results.lights.lights.data();

    // The object's entries: its run of the cull results' light lists.
    const LightListEntry* entries = nullptr;
    int32_t count = 0;
    const int64_t index = &visible - results.visibleRenderers.data();
    // Each run ends where the next begins: offsets 0, 3, 5 give object 1 the entries 3 and 4. An
    // index or run out of bounds leaves the object with no lights.
    if (index >= 0 && uint64_t(index) + 1 < results.lightOffsets.size())
    {
        const int32_t first = results.lightOffsets[uint64_t(index)];
        const int32_t end = results.lightOffsets[uint64_t(index) + 1];
        if (first >= 0 && first <= end && uint64_t(end) <= results.lightEntries.size())
        {
            entries = results.lightEntries.data() + first;
            count = end - first;
        }
    }
    // Declared at function scope because entries may point into it until the end.
    dynamic_array<LightListEntry> kept(kMemTempAlloc);
    if (!vertexLit && visible.litByGroup4Or5 != 0 && count > 0)
    {
        for (int32_t i = 0; i < count; ++i)
            if (cameraLights[entries[i].lightIndex].offScreen == 0)
                kept.push_back(entries[i]);
        entries = kept.data();
        count = int32_t(kept.size());
    }

    // Returns before main light, harmonics and fades are worked out; those fields keep their reset
    // values.
    if (vertexLit)
    {
        const int32_t n = std::min(count, kMaxVertexLitLights);
        for (int32_t i = 0; i < n; ++i)
            lights.push_back(&cameraLights[entries[i].lightIndex]);
        block.vertexLightCount = n;
        return;
    }

    const int layerBit = renderer != nullptr ? 1 << renderer->GetLayer() : 1;
    if (results.lights.hasMainLight && !results.lights.lights.empty())
    {
        const VisibleLight& main = cameraLights[0];
        if ((main.cullingMask & uint32_t(layerBit)) != 0 && main.hasCookie == 0 &&
            !(useProbes && main.bakeMode == 1))
            block.mainLight = &main;
    }

    // Probe lighting is added at the end and replaces the ambient term, so objects using probes
    // start from zero.
    SphericalHarmonicsL2 lighting;
    if (useProbes)
        lighting.SetZero();
    else
        std::memcpy(lighting.sh, ambientSH, sizeof(lighting.sh));

    dynamic_array<const VisibleLight*> pixel(kMemTempAlloc);
    dynamic_array<const VisibleLight*> vertex(kMemTempAlloc);
    // Entry index of the automatic light that filled the pixel budget, or -1 when none did; Fade
    // refuses -1.
    int32_t lastAutoPixel = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const VisibleLight& light = cameraLights[entries[i].lightIndex];
        const int32_t mode = light.renderMode;
        const bool realtimeOnLightmapped = lightmapped && light.bakeMode == 0;
        // The main light lights the base pass already; only it is passed over
        // (another directional light, one with a cookie, still counts).
        if (!realtimeOnLightmapped && block.mainLight == &light)
            continue;
        if (block.mainLight == nullptr && mode != kLightRenderNotImportant &&
            light.lightType == kLightDirectional && !realtimeOnLightmapped && light.hasCookie == 0)
        {
            block.mainLight = &light;
            continue;
        }
        // Important lights ignore the limit but still count towards it. With a limit of 2, the
        // order important, automatic, important yields three pixel lights, and the automatic one
        // is the boundary.
        if ((mode == kLightRenderImportant && hasAddPass) ||
            (mode == kLightRenderAuto && int32_t(pixel.size()) < pixelLightLimit && hasAddPass))
        {
            pixel.push_back(&light);
            if (int32_t(pixel.size()) == pixelLightLimit && mode != kLightRenderImportant)
                lastAutoPixel = i;
            continue;
        }
        // On a lightmapped object, lights that did not become pixel lights are dropped.
        if (lightmapped)
            continue;
        // Directional lights, and local ones beyond the fourth, go into the harmonics.
        if (light.lightType != kLightDirectional && int32_t(vertex.size()) < kMaxVertexLights)
            vertex.push_back(&light);
        else
            AddLightToObjectSH(visible.transform.worldAABB, *light.light, lighting, 1.0f);
    }

    bool insertionMetFullSet = false;
    // Fade runs before the lightmap test, so boundaryFade is set for lightmapped objects as well;
    // only the complementary share below is left out for them.
    if (Fade(entries, count, lastAutoPixel, block.boundaryFade) && !lightmapped)
    {
        const VisibleLight& boundary = cameraLights[entries[lastAutoPixel].lightIndex];
        if (boundary.lightType == kLightDirectional)
        {
            AddLightToObjectSH(visible.transform.worldAABB, *boundary.light, lighting,
                               1.0f - block.boundaryFade);
        }
        else
        {
            // A full set gives up its last light to make room. The boundary light goes in front,
            // as the first slot is the one SetupBaseLightConstants weights by 1 - boundaryFade,
            // and it is then listed both as a pixel and as a vertex light.
            insertionMetFullSet = int32_t(vertex.size()) == kMaxVertexLights;
            if (insertionMetFullSet)
                vertex.resize_uninitialized(kMaxVertexLights - 1);
            vertex.insert(vertex.begin(), &boundary);
        }
    }
    if (!vertex.empty())
    {
        int32_t q = int32_t(pixel.size() + vertex.size()) - 1;
        if (insertionMetFullSet)
            --q;
        Fade(entries, count, q, block.secondFade);
    }

    if (useProbes)
    {
        SphericalHarmonicsL2 probe;
        if (GetRendererProbeSH(*visible.renderer, visible.transform.worldAABB, probe))
            lighting.Add(probe);
    }
    std::memcpy(block.sh, lighting.sh, sizeof(block.sh));
    // Pixel lights must be appended before vertex lights, since readers find vertex light i at
    // additionalPixelLightCount + i.
    block.additionalPixelLightCount = int32_t(pixel.size());
    block.vertexLightCount = int32_t(vertex.size());
    for (const VisibleLight* light : pixel)
        lights.push_back(light);
    for (const VisibleLight* light : vertex)
        lights.push_back(light);
}
