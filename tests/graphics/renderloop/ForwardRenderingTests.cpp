/*
 * Checks how objects and their shader passes become sorted-list entries, and how light probe data
 * reaches shader parameters. TestShader builds small parsed shaders by light mode, and the tests
 * point render paths at their subshaders. From there AppendForwardObjectPasses or
 * BuildForwardPassEntries picks the subshader and appends an entry for each usable pass, with
 * JobFilledLights supplying light counts from a job. The last two tests feed numbered coefficients
 * and probe values through a property sheet and a batcher, then read the vectors back by name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"
#include "runtime/graphics/renderloop/ForwardRendering.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
using namespace Tintforge;

// A parsed shader whose subshaders hold passes of the given light modes, with
// the render paths pointing at them.
struct TestShader
{
    ParsedShader form;

    // Returns the index of the new subshader, which is the form that pathSubShader stores.
    int AddSubShader(std::vector<int> lightModes)
    {
        SubShader* subShader = TavroNew<SubShader>(kMemShader);
        for (int mode : lightModes)
        {
            Pass* pass = TavroNew<Pass>(kMemShader, kPassNormal);
            pass->state.lightMode = mode;
            subShader->AddPass(pass);
        }
        form.subShaders.push_back(subShader);
        return int(form.subShaders.size()) - 1;
    }
};

// Light lists a job fills; the build must not read them before the job's fence.
class JobFilledLights : public ForwardLightLists
{
public:
    explicit JobFilledLights(int count) : m_Counts(size_t(count), -1) {}
    // The job reads m_Fill through the pointer to this object, so the value is stored before the
    // job is submitted, and the object must live until the fence has been waited for.
    void Start(int lightsPerObject)
    {
        m_Fill = lightsPerObject;
        SubmitJob(m_Fence, &Fill, this);
    }
    JobHandle GetFence() const override { return m_Fence; }
    int GetAdditionalPixelLightCount(int objectIndex) const override { return m_Counts[size_t(objectIndex)]; }
    const ParsedShader* GetShaderForm(const RenderObject&) const override { return form; }

    const ParsedShader* form = nullptr;

private:
    static void Fill(void* data)
    {
        auto* self = static_cast<JobFilledLights*>(data);
        for (int& count : self->m_Counts)
            count = self->m_Fill;
    }
    std::vector<int> m_Counts;
    int m_Fill = 0;
    JobHandle m_Fence;
};

// Gathers the flags in a standard vector, so that one comparison checks their number, order and
// bits.
std::vector<uint32_t> Flags(const dynamic_array<ForwardPassEntry>& entries)
{
    std::vector<uint32_t> out;
    for (const ForwardPassEntry& entry : entries)
        out.push_back(entry.flags);
    return out;
}
} // namespace

TEST(ForwardRendering, PassUsabilityByLightMode)
{
    struct Case
    {
        const char* name;
        uint32_t available, required;
        int lightMode;
        bool lightmapped, rgbm, vertexLit, additional, usable;
    };
    // The vertex-lit path takes VERTEX without lightmaps, VERTEXLM for lightmaps without RGBM and
    // VERTEXLMRGBM with it, so the three do not overlap in these rows. The forward path takes the
    // base pass, and the add pass if there are additional lights. A required option that is not
    // available rules out even an ALWAYS pass.
    const Case cases[] = {
        {"always, vertex-lit", 0, 0, kLightModeAlways, false, false, true, false, true},
        {"vertex, unlit by lightmaps", 0, 0, kLightModeVertex, false, false, true, false, true},
        {"vertex, lightmapped", 0, 0, kLightModeVertex, true, false, true, false, false},
        {"vertexlm, lightmapped without rgbm", 0, 0, kLightModeVertexLM, true, false, true, false, true},
        {"vertexlm, lightmapped with rgbm", 0, 0, kLightModeVertexLM, true, true, true, false, false},
        {"vertexlmrgbm, lightmapped with rgbm", 0, 0, kLightModeVertexLMRGBM, true, true, true, false, true},
        {"forwardbase in the vertex-lit path", 0, 0, kLightModeForwardBase, false, false, true, false, false},
        {"forwardbase", 0, 0, kLightModeForwardBase, false, false, false, false, true},
        {"forwardadd without additional lights", 0, 0, kLightModeForwardAdd, false, false, false, false,
         false},
        {"forwardadd with additional lights", 0, 0, kLightModeForwardAdd, false, false, false, true, true},
        {"vertex in the forward path", 0, 0, kLightModeVertex, false, false, false, false, false},
        {"shadow caster", 0, 0, kLightModeShadowCaster, false, false, false, true, false},
        {"soft vegetation required, not available", 0, kForwardOptionSoftVegetation, kLightModeAlways, false,
         false, false, false, false},
        {"soft vegetation required and available", kForwardOptionSoftVegetation, kForwardOptionSoftVegetation,
         kLightModeAlways, false, false, false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForwardPassUsable(c.available, c.required, c.lightMode, c.lightmapped, c.rgbm,
                                      c.vertexLit, c.additional),
                  c.usable)
            << c.name;
}

TEST(ForwardRendering, EntriesMarkTheFirstPassAndSeveralPasses)
{
    TestShader shader;
    shader.form.pathSubShader[kRenderPathForward] =
        shader.AddSubShader({kLightModeShadowCaster, kLightModeForwardBase, kLightModeForwardAdd});
    ForwardBuildSettings settings;
    // The pass index sits in the low bits and the light mode starts at bit 8. The skipped shadow
    // caster still counts as pass 0, so the base pass is 1 and the add pass 2.
    const uint32_t base = 1 | (kLightModeForwardBase << 8);
    const uint32_t add = 2 | (kLightModeForwardAdd << 8);

    RenderObject object;
    dynamic_array<ForwardPassEntry> entries(kMemTempAlloc);
    // Without additional lights the add pass drops out. One usable pass remains, so it is marked
    // as the first but not as one of several.
    AppendForwardObjectPasses(0, object, shader.form, settings, false, entries);
    EXPECT_EQ(Flags(entries), (std::vector<uint32_t>{base | ForwardPassEntry::kFirstPass}));
    EXPECT_EQ(object.subShader, 0);

    entries.clear();
    // The object arrives with marker bits and no settled subshader. Choosing subshader 0 clears
    // the chosen-later mark and must leave the mirrored one alone.
    object.subShader = kSubShaderChosenLater | kSubShaderMirrored;
    AppendForwardObjectPasses(3, object, shader.form, settings, true, entries);
    const uint32_t both = ForwardPassEntry::kSeveralPasses;
    EXPECT_EQ(Flags(entries),
              (std::vector<uint32_t>{base | ForwardPassEntry::kFirstPass | both, add | both}));
    EXPECT_EQ(entries[1].objectIndex, 3);
    EXPECT_EQ(object.subShader, kSubShaderMirrored); // subshader 0, the mirrored bit kept
}

TEST(ForwardRendering, VertexLitSubshadersAndShadersWithoutAny)
{
    TestShader shader;
    shader.AddSubShader({kLightModeForwardBase});
    int vertexLit = shader.AddSubShader({kLightModeVertex, kLightModeVertexLM});
    // Both vertex paths lead to the same subshader, index 1, so the result does not depend on
    // which of them an object takes.
    shader.form.pathSubShader[kRenderPathForward] = 0;
    shader.form.pathSubShader[kRenderPathVertex] = vertexLit;
    shader.form.pathSubShader[kRenderPathVertexLightmapped] = vertexLit;
    ForwardBuildSettings vertexPath;
    vertexPath.vertexLitForced = true;
    vertexPath.rgbmUsable = true;

    // Lightmapped with RGBM usable: neither VERTEX nor VERTEXLM draws.
    RenderObject lightmapped;
    lightmapped.lightmapIndices = 0xFFFF0003u;
    dynamic_array<ForwardPassEntry> entries(kMemTempAlloc);
    AppendForwardObjectPasses(0, lightmapped, shader.form, vertexPath, false, entries);
    EXPECT_TRUE(entries.empty());
    // The chosen subshader is recorded even when none of its passes can draw, so an object may
    // have a subshader and no entries.
    EXPECT_EQ(lightmapped.subShader, vertexLit);

    RenderObject unlit;
    AppendForwardObjectPasses(0, unlit, shader.form, vertexPath, false, entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].GetLightMode(), kLightModeVertex);

    // This shader has a subshader, but no render path was pointed at it, so nothing is appended
    // even with additional lights allowed.
    TestShader none;
    none.AddSubShader({kLightModeForwardBase});
    entries.clear();
    RenderObject object;
    AppendForwardObjectPasses(0, object, none.form, ForwardBuildSettings(), true, entries);
    EXPECT_TRUE(entries.empty());
}

// The light lists come from a job: the build waits for its fence before it
// reads a count (the counts are -1 until the job ran).
TEST(ForwardRendering, TheBuildWaitsForTheLightListsFence)
{
    TestShader shader;
    shader.form.pathSubShader[kRenderPathForward] =
        shader.AddSubShader({kLightModeForwardBase, kLightModeForwardAdd});
    const int count = 200;
    std::vector<RenderObject> objects(static_cast<size_t>(count));
    JobFilledLights lights(count);
    lights.form = &shader.form;
    lights.Start(1);
    dynamic_array<ForwardPassEntry> entries(kMemTempAlloc);
    // One additional light per object makes both the base and the add pass usable, so 200 objects
    // give 400 entries.
    BuildForwardPassEntries(objects.data(), count, ForwardBuildSettings(), lights, entries);
    EXPECT_EQ(entries.size(), size_t(2 * count));
}

// The input holds nine coefficients per channel, starting at 0, 9 and 18, and c[i] = i lets each
// result show where it came from. tavro_SHAr is c[3], c[1], c[2] and c[0] - c[6]. For blue,
// tavro_SHBb starts at 18 + 4 = 22 and triples c[24], so coefficient 6 of a channel is used in two
// vectors. tavro_SHC collects the last coefficient of each channel: 8, 17 and 26.
TEST(ForwardRendering, SphericalHarmonicsBecomeSevenVectors)
{
    float c[27];
    for (int i = 0; i < 27; ++i)
        c[i] = float(i);
    ShaderPropertySheet sheet(kMemTempAlloc);
    SetSHParameters(sheet, c);
    auto vector = [&](const char* name)
    {
        FastPropertyName id(name);
        return sheet.GetVector(sheet.FindPosition(ShaderPropertySheet::kTypeVector, id.index));
    };
    EXPECT_EQ(vector("tavro_SHAr"), Vector4f(3, 1, 2, 0 - 6));
    EXPECT_EQ(vector("tavro_SHAg"), Vector4f(12, 10, 11, 9 - 15));
    EXPECT_EQ(vector("tavro_SHBb"), Vector4f(22, 23, 3 * 24, 25));
    EXPECT_EQ(vector("tavro_SHC"), Vector4f(8, 17, 26, 1));
}

// Programs read built-in names from the device's built-in block only: what
// the loop sets on its batcher must land there too.
TEST(ForwardRendering, HarmonicsAndProbesSetOnABatcherReachTheBuiltInValues)
{
    RecordingGfxDevice device;
    ScopedCurrentGfxDevice current(&device);
    DrawBatcher batcher(device);
    float c[27];
    for (int i = 0; i < 27; ++i)
        c[i] = float(i);
    SetSHParameters(batcher, c);
    ReflectionProbeBlend blend;
    blend.probes[1].cube = TextureID(42);
    blend.probes[1].hdrDecode = Vector4f(2, 0.5f, 0, 0);
    blend.probes[0].boxCenter = Vector3f(1, 2, 3);
    blend.probes[0].boxExtents = Vector3f(1, 1, 1);
    blend.blend = 0.25f;
    SetReflectionProbeParameters(batcher, blend);

    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    auto vector = [&](const char* name)
    {
        FastPropertyName id(name);
        // BuiltinIndex has a meaning for built-in names, so the kind of the name is checked before
        // the value is read.
        EXPECT_TRUE(FastPropertyName::IsBuiltinVector(id.index)) << name;
        return values.GetVector(FastPropertyName::BuiltinIndex(id.index));
    };
    EXPECT_EQ(vector("tavro_SHAr"), Vector4f(3, 1, 2, 0 - 6));
    EXPECT_EQ(vector("tavro_SHC"), Vector4f(8, 17, 26, 1));
    EXPECT_EQ(vector("tavro_SpecCube1_HDR"), Vector4f(2, 0.5f, 0, 0));
    // The center (1, 2, 3) with extents of 1 gives the corners (0, 1, 2) and (2, 3, 4). The fourth
    // component of the lower corner carries the blend weight, 0.25.
    EXPECT_EQ(vector("tavro_SpecCube0_BoxMin"), Vector4f(0, 1, 2, 0.25f));
    EXPECT_EQ(vector("tavro_SpecCube0_BoxMax"), Vector4f(2, 3, 4, 1));
    FastPropertyName cube("tavro_SpecCube1");
    // Ends the test on failure, because the next step uses the index directly on the texture
    // array.
    ASSERT_TRUE(FastPropertyName::IsBuiltinTexture(cube.index));
    const BuiltinTextureParam& texture = values.textures[FastPropertyName::BuiltinIndex(cube.index)];
    EXPECT_EQ(texture.texture, TextureID(42));
    EXPECT_EQ(texture.dimension, kTexDimCube);
}
