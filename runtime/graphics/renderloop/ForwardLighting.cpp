/*
 * Compares objects' light sets, gathers the receivers of shadowed lights and sends reflection
 * probe and shadow values to the shaders. ForwardShadowReceivers keeps one record per light, found
 * by pointer, whose bounds grow with each receiver; SetupShadowReceiver later turns such a record
 * into shader values. The setters that take a batcher flush it before anything else, because
 * built-in values are written straight into the device's block and would otherwise change draws
 * already queued. Names that are not built-in travel through the batcher's property sheet instead.
 */
#include "runtime/graphics/renderloop/ForwardLighting.h"

#include <cmath>

#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/shaders/ShaderKeywords.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr float kFadeTolerance = 1e-6f;

struct ProbeNames
{
    FastPropertyName cube, hdr, boxMin, boxMax, position;
};

const ProbeNames& GetProbeNames(int probe)
{
    // Only two entries exist, so probe must be 0 or 1.
    static const ProbeNames names[2] = {
        {FastPropertyName("tavro_SpecCube0"), FastPropertyName("tavro_SpecCube0_HDR"),
         FastPropertyName("tavro_SpecCube0_BoxMin"), FastPropertyName("tavro_SpecCube0_BoxMax"),
         FastPropertyName("tavro_SpecCube0_ProbePosition")},
        {FastPropertyName("tavro_SpecCube1"), FastPropertyName("tavro_SpecCube1_HDR"),
         FastPropertyName("tavro_SpecCube1_BoxMin"), FastPropertyName("tavro_SpecCube1_BoxMax"),
         FastPropertyName("tavro_SpecCube1_ProbePosition")},
    };
    return names[probe];
}
} // namespace

// Lights are compared by address and in order, so the same lights listed differently do not match.
// Both lists are read from index 0, so the pointers must already stand at each block's first
// light. The sh coefficients and lightsOffset take no part in the result.
bool ForwardLightBlocksEqual(const ForwardLightBlock& a, const VisibleLight* const* aLights,
                             const ForwardLightBlock& b, const VisibleLight* const* bLights)
{
    if (a.mainLight != b.mainLight || a.additionalPixelLightCount != b.additionalPixelLightCount ||
        a.vertexLightCount != b.vertexLightCount)
        return false;
    // The counts were found equal above, so the length of a's list bounds both.
    for (int32_t i = 0; i < a.GetLightCount(); ++i)
    {
        if (aLights[i] != bLights[i])
            return false;
    }
    return std::fabs(a.boundaryFade - b.boundaryFade) <= kFadeTolerance &&
           std::fabs(a.secondFade - b.secondFade) <= kFadeTolerance;
}

void SetReflectionProbeParameters(DrawBatcher& batcher, const ReflectionProbeBlend& blend)
{
    batcher.Flush();
    // The cast selects the property sheet overload; without it this call would resolve to the
    // batcher overload and recurse without end.
    SetReflectionProbeParameters(static_cast<ShaderPropertySheet&>(batcher), blend);
    // The names are built-in values, which programs read from the device's
    // built-in block rather than from property sheets.
    BuiltinShaderParamValues& builtins = batcher.GetBuiltinParams();
    // Names that are not built-in are skipped here, as the sheet call above has already stored
    // them.
    auto setVector = [&](int32_t name, const Vector4f& value)
    {
        if (FastPropertyName::IsBuiltinVector(name))
            builtins.GetVector(FastPropertyName::BuiltinIndex(name)) = value;
    };
    for (int probe = 0; probe < 2; ++probe)
    {
        const ReflectionProbeSample& sample = blend.probes[probe];
        const ProbeNames& names = GetProbeNames(probe);
        if (FastPropertyName::IsBuiltinTexture(names.cube.index))
        {
            BuiltinTextureParam& texture =
                builtins.textures[FastPropertyName::BuiltinIndex(names.cube.index)];
            texture.texture = sample.cube;
            texture.dimension = kTexDimCube;
        }
        setVector(names.hdr.index, sample.hdrDecode);
        const Vector3f boxMin = sample.boxCenter - sample.boxExtents;
        const Vector3f boxMax = sample.boxCenter + sample.boxExtents;
        // Only probe 0 carries the weight: a blend of 0.75 puts 0.75 in its w, while probe 1 gets
        // 1. The sheet overload packs the vectors the same way, and the two must stay in step.
        setVector(names.boxMin.index, Vector4f(boxMin, probe == 0 ? blend.blend : 1.0f));
        setVector(names.boxMax.index, Vector4f(boxMax, 1.0f));
        setVector(names.position.index, sample.position);
    }
}

void SetReflectionProbeParameters(ShaderPropertySheet& sheet, const ReflectionProbeBlend& blend)
{
    for (int probe = 0; probe < 2; ++probe)
    {
        const ReflectionProbeSample& sample = blend.probes[probe];
        const ProbeNames& names = GetProbeNames(probe);
        sheet.SetTextureByID(names.cube.index, sample.cube, kTexDimCube);
        sheet.SetVector(names.hdr.index, sample.hdrDecode, false);
        // The box is stored as centre and half size: centre (0, 2, 0) with extents (5, 2, 5) spans
        // (-5, 0, -5) to (5, 4, 5).
        const Vector3f boxMin = sample.boxCenter - sample.boxExtents;
        const Vector3f boxMax = sample.boxCenter + sample.boxExtents;
        sheet.SetVector(names.boxMin.index, Vector4f(boxMin, probe == 0 ? blend.blend : 1.0f), false);
        sheet.SetVector(names.boxMax.index, Vector4f(boxMax, 1.0f), false);
        sheet.SetVector(names.position.index, sample.position, false);
    }
}

void SetShadowsOffKeywords(ShaderKeywordSet& keywords)
{
    // Relies on the shadow keywords being numbered consecutively from kKeywordShadowsOff to
    // kKeywordShadowsSingleCascade. The loop clears the first one too, so it is enabled again
    // afterwards.
    for (int index = kKeywordShadowsOff; index <= kKeywordShadowsSingleCascade; ++index)
        keywords.Disable(index);
    keywords.Enable(kKeywordShadowsOff);
}

bool ForwardLightCastsShadows(const VisibleLight& light)
{
    return light.light != nullptr && light.light->shadowType != kShadowsNone && light.shadowsPossible != 0;
}

const ForwardShadowedLight* ForwardShadowReceivers::Find(const VisibleLight* light) const
{
    // An unset main record also holds a null light, so without this test a null argument would
    // match it.
    if (light == nullptr)
        return nullptr;
    if (main.light == light)
        return &main;
    // The returned pointer refers into this array and may dangle once another record is added.
    for (const ForwardShadowedLight& record : additional)
    {
        if (record.light == light)
            return &record;
    }
    return nullptr;
}

// Main is never assigned here: its light has to be set beforehand, or that light gets a record in
// the additional list. The distance test applies only when a record would be created, so an
// existing one grows regardless.
void ForwardShadowReceivers::AddReceiverBounds(const AABB& bounds, const VisibleLight& light, float viewDepth,
                                               float shadowDistance)
{
    const MinMaxAABB box(bounds);
    if (ForwardShadowedLight* record = const_cast<ForwardShadowedLight*>(Find(&light)))
    {
        // Adding both corners covers the entire box. Main's bounds start inverted, at 1e30 and
        // -1e30, so its first receiver replaces them outright.
        record->receiverBounds.Encapsulate(box.m_Min);
        record->receiverBounds.Encapsulate(box.m_Max);
        return;
    }
    // Takes the nearest depth the light's sphere reaches. With a range of 10 and a shadow distance
    // of 40, a depth of 60 gives 50 and is dropped, while 45 gives 35 and is kept. Directional
    // lights skip the test.
    if (light.lightType != kLightDirectional && viewDepth - light.light->range > shadowDistance)
        return;
    ForwardShadowedLight& added = additional.emplace_back();
    added.light = &light;
    added.receiverBounds = box;
}

void SetupShadowReceiver(DrawBatcher& batcher, const ForwardShadowedLight& light)
{
    struct Names
    {
        FastPropertyName worldToShadow{"_World2Shadow"};
        FastPropertyName shadowMap{"_ShadowMapTexture"};
        FastPropertyName positionRange{"_LightPositionRange"};
        FastPropertyName lightmapFade{"tavro_LightmapFade"};
        FastPropertyName shadowData{"_LightShadowData"};
        FastPropertyName offsets[4] = {
            FastPropertyName("_ShadowOffsets0"), FastPropertyName("_ShadowOffsets1"),
            FastPropertyName("_ShadowOffsets2"), FastPropertyName("_ShadowOffsets3")};
    };
    static const Names names;
    batcher.Flush();
    BuiltinShaderParamValues& builtins = batcher.GetBuiltinParams();
    // Built-in vectors take effect at once; others wait in the batcher's sheet for the next draw.
    auto setVector = [&](const FastPropertyName& name, const Vector4f& value)
    {
        if (FastPropertyName::IsBuiltinVector(name.index))
            builtins.GetVector(FastPropertyName::BuiltinIndex(name.index)) = value;
        else
            batcher.SetVector(name.index, value, false);
    };
    if (FastPropertyName::IsBuiltinMatrix(names.worldToShadow.index))
        builtins.GetMatrix(FastPropertyName::BuiltinIndex(names.worldToShadow.index)) = light.shadowMatrix;
    batcher.SetTexture(names.shadowMap.index, light.shadowMap);
    // For other light types the position and range vector keeps whatever it held before.
    if (light.light != nullptr && light.light->lightType == kLightPoint && light.light->light != nullptr)
    {
        const LightRecord& record = *light.light->light;
        // The w component is the reciprocal range, 0.125 for a range of 8.
        setVector(names.positionRange, Vector4f(record.position, 1.0f / record.range));
    }
    setVector(names.lightmapFade, light.fadeParams);
    setVector(names.shadowData, light.fadeParams);
    // Half a texel in texture coordinates: a 2048 by 1024 map gives about 0.000244 across and
    // 0.000488 down. Without a map both are 0 and the four offsets collapse to the centre.
    const float e = light.shadowMap != nullptr ? 0.5f / float(light.shadowMap->GetWidth()) : 0.0f;
    const float g = light.shadowMap != nullptr ? 0.5f / float(light.shadowMap->GetHeight()) : 0.0f;
    // The four sign combinations place the samples at the corners of a one-texel square around the
    // lookup point.
    setVector(names.offsets[0], Vector4f(-e, -g, 0, 0));
    setVector(names.offsets[1], Vector4f(e, -g, 0, 0));
    setVector(names.offsets[2], Vector4f(-e, g, 0, 0));
    setVector(names.offsets[3], Vector4f(e, g, 0, 0));
}
