/*
 * Builds the pass entries that the forward sort orders, and uploads spherical-harmonics lighting
 * constants. BuildForwardPassEntries waits for the light lists, then hands each object with a
 * parsed shader to AppendForwardObjectPasses. That step settles the subshader first, because the
 * choice may switch the object to vertex-lit, and the pass filter reads that flag. The harmonics
 * setters are separate from the build and share one packing routine, so a property sheet and a
 * batcher receive the same seven vectors.
 */
#include "runtime/graphics/renderloop/ForwardRendering.h"

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/ParsedShader.h"

namespace
{
// Counting can stop at two, since an entry only records whether its object has one usable pass or
// several.
constexpr int kMaxCountedPasses = 2;

uint16_t SubShaderWord(int subShader, uint16_t previous)
{
    // Only the low 15 bits are replaced; the mirrored bit comes from the previous word, so
    // choosing a subshader does not lose it.
    return uint16_t((uint16_t(subShader) & 0x7FFF) | (previous & kSubShaderMirrored));
}

uint32_t PassRequiredOptions(const Tintforge::Pass& pass)
{
    return pass.requiresSoftVegetation != 0 ? kForwardOptionSoftVegetation : 0;
}
} // namespace

const Tintforge::ParsedShader* ForwardLightLists::GetShaderForm(const RenderObject& object) const
{
    return object.shader != nullptr ? object.shader->GetParsedForm() : nullptr;
}

bool IsForwardPassUsable(uint32_t availableOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                         bool rgbmUsable, bool vertexLit, bool hasAdditionalPixelLights)
{
    // Every required bit must be available: required 1 against available 0 leaves 1 and rejects
    // the pass, while required 0 gets through with any options.
    if ((requiredOptions & ~availableOptions) != 0)
        return false;
    if (vertexLit)
    {
        // The three vertex modes exclude each other. A lightmapped object with RGBM usable takes
        // VERTEXLMRGBM but neither VERTEX nor VERTEXLM, so it is not lit twice.
        switch (lightMode)
        {
        case Tintforge::kLightModeAlways:
            return true;
        case Tintforge::kLightModeVertex:
            return !lightmapped;
        case Tintforge::kLightModeVertexLM:
            return lightmapped && !rgbmUsable;
        case Tintforge::kLightModeVertexLMRGBM:
            return lightmapped && rgbmUsable;
        default:
            return false;
        }
    }
    switch (lightMode)
    {
    case Tintforge::kLightModeAlways:
    case Tintforge::kLightModeForwardBase:
        return true;
    case Tintforge::kLightModeForwardAdd:
        return hasAdditionalPixelLights;
    default:
        return false;
    }
}

int ChooseForwardSubShader(const Tintforge::ParsedShader& shader, bool vertexLitForced, uint8_t& objectFlags)
{
    const int forward = shader.pathSubShader[Tintforge::kRenderPathForward];
    // A negative index means the shader has no subshader for that path.
    if (!vertexLitForced && forward >= 0)
        return forward;
    // The flag goes back through the caller's byte even when the returned index is -1. The
    // lightmapped bit must already be set in that byte, because it picks between the two vertex
    // paths.
    objectFlags |= kForwardVertexLit;
    const bool lightmapped = (objectFlags & kForwardLightmapped) != 0;
    return shader
        .pathSubShader[lightmapped ? Tintforge::kRenderPathVertexLightmapped : Tintforge::kRenderPathVertex];
}

void AppendForwardObjectPasses(int objectIndex, RenderObject& object, const Tintforge::ParsedShader& form,
                               const ForwardBuildSettings& settings, bool hasAdditionalPixelLights,
                               dynamic_array<ForwardPassEntry>& entries)
{
    // Only the low 16 bits count here: 0 is a valid lightmap index, while 0xFFFE and 0xFFFF mean
    // no lightmap.
    uint8_t flags = (object.lightmapIndices & 0xFFFF) < 0xFFFE ? kForwardLightmapped : 0;
    int subShader = object.subShader & 0x7FFF;
    if (subShader == kSubShaderChosenLater)
        subShader = ChooseForwardSubShader(form, settings.vertexLitForced, flags);
    // This catches the -1 of a failed choice as well as an index past the end. Returning before
    // the write-back leaves the object's word as it was and adds no entry.
    if (subShader < 0 || uint64_t(subShader) >= form.subShaders.size())
        return;
    object.subShader = SubShaderWord(subShader, object.subShader);

    const Tintforge::SubShader& chosen = *form.subShaders[uint64_t(subShader)];
    const bool lightmapped = (flags & kForwardLightmapped) != 0;
    const bool vertexLit = (flags & kForwardVertexLit) != 0;
    auto usable = [&](const Tintforge::Pass& pass)
    {
        return IsForwardPassUsable(settings.availableOptions, PassRequiredOptions(pass), pass.state.lightMode,
                                   lightmapped, settings.rgbmUsable, vertexLit, hasAdditionalPixelLights);
    };
    // The count comes before any push because the first entry already has to carry the
    // several-passes bit.
    int usableCount = 0;
    for (uint64_t p = 0; p < chosen.passes.size() && usableCount < kMaxCountedPasses; ++p)
        usableCount += usable(*chosen.passes[p]) ? 1 : 0;
    bool first = true;
    for (uint64_t p = 0; p < chosen.passes.size(); ++p)
    {
        Tintforge::Pass& pass = *chosen.passes[p];
        if (!usable(pass))
            continue;
        // The index is the position in the whole subshader, not among the usable passes: if passes
        // 0 and 2 are usable, the entries hold 0 and 2. Pass 2 with light mode 5 packs to 0x0502
        // before the two flag bits.
        uint32_t entryFlags = uint32_t(p & 0xFF) | (uint32_t(pass.state.lightMode & 0xFF) << 8);
        entryFlags |= first ? ForwardPassEntry::kFirstPass : 0;
        entryFlags |= usableCount >= kMaxCountedPasses ? ForwardPassEntry::kSeveralPasses : 0;
        entries.push_back(ForwardPassEntry{&pass, objectIndex, entryFlags});
        first = false;
    }
}

void BuildForwardPassEntries(RenderObject* objects, int count, const ForwardBuildSettings& settings,
                             ForwardLightLists& lights, dynamic_array<ForwardPassEntry>& entries)
{
    // The light lists are written by a job: nothing reads them before it is done.
    JobHandle fence = lights.GetFence();
    if (!fence.IsEmpty())
        WaitForJob(fence);
    for (int k = 0; k < count; ++k)
    {
        const Tintforge::ParsedShader* form = lights.GetShaderForm(objects[k]);
        // A skipped object still uses up its index, so an entry's objectIndex stays valid in the
        // full object list.
        if (form != nullptr)
            AppendForwardObjectPasses(k, objects[k], *form, settings,
                                      lights.GetAdditionalPixelLightCount(k) > 0, entries);
    }
}

namespace
{
const FastPropertyName* SHNames()
{
    // The names are created on the first call and then shared. Their order must match the vectors
    // SHVectors writes, since both setters pair them by index.
    static const FastPropertyName names[7] = {
        FastPropertyName("tavro_SHAr"), FastPropertyName("tavro_SHAg"), FastPropertyName("tavro_SHAb"),
        FastPropertyName("tavro_SHBr"), FastPropertyName("tavro_SHBg"), FastPropertyName("tavro_SHBb"),
        FastPropertyName("tavro_SHC"),
    };
    return names;
}

// The seven constants in the order of SHNames.
void SHVectors(const float coefficients[27], Vector4f out[7])
{
    for (int channel = 0; channel < 3; ++channel)
    {
        const float* c = coefficients + channel * 9;
        // The term c[6] * (3 * z * z - 1) is split in two: its constant part joins c[0] here, and
        // its z-squared part becomes 3 * c[6] in the next vector. With c[0] = 1 and c[6] = 0.25,
        // both come out as 0.75.
        out[channel] = Vector4f(c[3], c[1], c[2], c[0] - c[6]);
        out[3 + channel] = Vector4f(c[4], c[5], 3.0f * c[6], c[7]);
    }
    // The ninth coefficient of each channel, at 8, 17 and 26, shares one vector as red, green and
    // blue.
    out[6] = Vector4f(coefficients[8], coefficients[17], coefficients[26], 1.0f);
}
} // namespace

void SetSHParameters(DrawBatcher& batcher, const float coefficients[27])
{
    // Draws already queued belong to the old lighting, so they must go out before the constants
    // change.
    batcher.Flush();
    // The cast selects the property-sheet overload; without it this function would call itself.
    SetSHParameters(static_cast<ShaderPropertySheet&>(batcher), coefficients);
    // The names are built-in vectors, which programs read from the device's
    // built-in values rather than from property sheets.
    Vector4f vectors[7];
    SHVectors(coefficients, vectors);
    BuiltinShaderParamValues& builtins = batcher.GetBuiltinParams();
    const FastPropertyName* names = SHNames();
    for (int i = 0; i < 7; ++i)
        if (FastPropertyName::IsBuiltinVector(names[i].index))
            builtins.GetVector(FastPropertyName::BuiltinIndex(names[i].index)) = vectors[i];
}

void SetSHParameters(ShaderPropertySheet& sheet, const float coefficients[27])
{
    Vector4f vectors[7];
    SHVectors(coefficients, vectors);
    const FastPropertyName* names = SHNames();
    for (int i = 0; i < 7; ++i)
        sheet.SetVector(names[i].index, vectors[i], false);
}
