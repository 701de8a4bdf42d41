#include "runtime/graphics/renderloop/ForwardLighting.h"

#include <cmath>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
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

bool ForwardLightBlocksEqual(const ForwardLightBlock& a, const VisibleLight* const* aLights,
                             const ForwardLightBlock& b, const VisibleLight* const* bLights)
{
    if (a.mainLight != b.mainLight || a.additionalPixelLightCount != b.additionalPixelLightCount ||
        a.vertexLightCount != b.vertexLightCount)
        return false;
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
    SetReflectionProbeParameters(static_cast<ShaderPropertySheet&>(batcher), blend);
}

void SetReflectionProbeParameters(ShaderPropertySheet& sheet, const ReflectionProbeBlend& blend)
{
    for (int probe = 0; probe < 2; ++probe)
    {
        const ReflectionProbeSample& sample = blend.probes[probe];
        const ProbeNames& names = GetProbeNames(probe);
        sheet.SetTextureByID(names.cube.index, sample.cube, kTexDimCube);
        sheet.SetVector(names.hdr.index, sample.hdrDecode, false);
        const Vector3f boxMin = sample.boxCenter - sample.boxExtents;
        const Vector3f boxMax = sample.boxCenter + sample.boxExtents;
        sheet.SetVector(names.boxMin.index, Vector4f(boxMin, probe == 0 ? blend.blend : 1.0f), false);
        sheet.SetVector(names.boxMax.index, Vector4f(boxMax, 1.0f), false);
        sheet.SetVector(names.position.index, sample.position, false);
    }
}

void SetShadowsOffKeywords(ShaderKeywordSet& keywords)
{
    for (int index = kKeywordShadowsOff; index <= kKeywordShadowsSingleCascade; ++index)
        keywords.Disable(index);
    keywords.Enable(kKeywordShadowsOff);
}
