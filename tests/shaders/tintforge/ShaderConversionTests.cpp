/*
 * Converts one lit shader text and its binary program records into the runtime form, then checks
 * the result from several sides. The fixture parses the text once per test, with the base shader
 * already in the lookup, because both the UsePass pass and the fallback subshader come from there.
 * Tests then read the subshaders and pass state, ask the state for device state sets and program
 * variants, or hash the pass parameters. The last test damages the records and parses again to see
 * the failure reported.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/Program.h"
#include "runtime/shaders/tintforge/ShaderConversion.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"
#include "tests/shaders/tintforge/ConversionFixtures.h"
#include "tests/shaders/tintforge/MapShaderLookup.h"
#include "tests/support/ReportCapture.h"

namespace ShaderConversionTests
{
using namespace Tintforge;
using namespace tintforge_test;

namespace
{
// Init fills in the id passed to it. The tests compare these ids because the converted state
// stores property ids, not names.
int32_t ID(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}

// The lit shader and its base on a null device, for the desktop-core renderer.
class LitShader : public ::testing::Test
{
protected:
    // The order matters. The platform name list must hold just "glcore " before parsing, as it
    // decides which program records stay. The base shader must be in the lookup before the lit one
    // refers to it. The lit shader is added with empty text so that its blob is in place when
    // Parse looks for the records.
    void SetUp() override
    {
        ClearShaderPlatformNames();
        RegisterShaderPlatformName("glcore ");
        lookup.Add("Tests/Base", kBaseShaderText);
        lit = &lookup.Add("Tests/Lit", "");
        lit->blob = LitShaderBlob();
        form = lit->Parse(kLitShaderText);
    }
    // The registered names live outside the fixture object, so without this they would still be
    // there for whatever test runs next.
    void TearDown() override { ClearShaderPlatformNames(); }

    // Dereferences form unchecked, so each test that calls it first asserts that form is not null.
    Pass& MainPass() { return *form->subShaders[0]->passes[0]; }

    // Text programs without a program type are refused by the device's
    // program maker, with a warning each.
    ReportCapture quiet;
    // Members are built in declaration order and destroyed in reverse: the capture is listening
    // before the device exists, and the lookup with its shaders goes before the device does.
    TintforgeDevice device;
    MapShaderLookup lookup;
    TestShader* lit = nullptr;
    ParsedShader* form = nullptr;
};
} // namespace

TEST_F(LitShader, ConvertsToSubShadersPassesAndDefaults)
{
    // The empty check keeps begin() from being dereferenced when the parse failed without
    // recording an error.
    ASSERT_NE(form, nullptr) << (lit->errors.IsEmpty() ? ""
                                                       : lit->errors.GetEntries().begin()->message.c_str());
    EXPECT_EQ(form->name, "Tests/Lit");
    EXPECT_EQ(form->fallbackName, "Tests/Base");
    // Its own subshader, then the fallback's.
    ASSERT_EQ(form->subShaders.size(), 2u);
    SubShader& own = *form->subShaders[0];
    ASSERT_EQ(own.passes.size(), 2u);
    EXPECT_EQ(own.validPassCount, 2);
    EXPECT_EQ(own.passes[0]->name, "MAIN");
    // The UsePass pass is the base shader's own object, shared by the fallback copy too.
    Pass* shared = lookup.shaders["Tests/Base"]->form->subShaders[0]->passes[0];
    EXPECT_EQ(own.passes[1], shared);
    EXPECT_EQ(form->subShaders[1]->passes[0], shared);
    // Three holders: the base shader's own subshader, the UsePass slot in the lit subshader, and
    // the fallback copy.
    EXPECT_EQ(shared->refCount, 3);

    EXPECT_EQ(form->queue, 3000);
    EXPECT_EQ(form->activeSubShader, 0);
    EXPECT_EQ(own.renderPathMask, 1 << kRenderPathForward);
    // Index 1 is the pass brought in by UsePass, so a shared pass counts as a shadow caster just
    // like an own one.
    EXPECT_EQ(own.shadowCasterPass, 1);
    EXPECT_EQ(form->pathSubShader[kRenderPathForward], 0);

    const ShaderPropertySheet& defaults = *form->defaultProperties;
    // FindPosition gives a negative number when the property is absent, so the ASSERT has to come
    // before the position is used to read the value and flags.
    int color = defaults.FindPosition(ShaderPropertySheet::kTypeVector, ID("_Color"));
    ASSERT_GE(color, 0);
    EXPECT_EQ(defaults.GetVector(color).z, 0.5f);
    EXPECT_TRUE((defaults.GetFlags(color) & ShaderPropertySheet::kFlagColor) != 0);
    int gloss = defaults.FindPosition(ShaderPropertySheet::kTypeFloat, ID("_Gloss"));
    ASSERT_GE(gloss, 0);
    EXPECT_EQ(defaults.GetFloat(gloss), 0.75f); // the later declaration wins
    EXPECT_GE(defaults.FindTextureIndex(ID("_MainTex")), 0);
    // The texture property also brings a vector of the same name with _ST appended.
    EXPECT_GE(defaults.FindVectorIndex(ID("_MainTex_ST")), 0);
}

TEST_F(LitShader, PassStateKeepsInheritedValuesAndPropertyReferences)
{
    ASSERT_NE(form, nullptr);
    PassState& state = MainPass().state;
    EXPECT_EQ(state.depth[kDepthWrite].value, 0.0f); // from the subshader
    EXPECT_EQ(state.depth[kDepthCompare].propertyID, ID("_ZTest"));
    EXPECT_EQ(state.stencilRef.propertyID, ID("_Ref"));
    EXPECT_EQ(state.raster[kRasterCull].value, 0.0f);
    EXPECT_EQ(state.blend[kBlendSrc].value, 5.0f);
    EXPECT_EQ(state.blend[kBlendDstAlpha].value, 10.0f);
    EXPECT_EQ(state.stencilOps[kStencilSetGeneral].pass.value, 2.0f);
    EXPECT_EQ(state.lightMode, kLightModeForwardBase);
    // The state key follows the referenced ZTest; the stencil reference is
    // read at apply time and only joins the used properties.
    ASSERT_EQ(state.referencedProperties.size(), 1u);
    EXPECT_EQ(state.referencedProperties[0], ID("_ZTest"));
    EXPECT_FALSE(state.needsKeyPerApply);
    // Besides looking for _Ref, the loop demands strictly ascending ids, which also rules out
    // duplicates. The i > 0 test keeps the unsigned i - 1 from wrapping around.
    bool hasRef = false;
    for (size_t i = 0; i < MainPass().usedProperties.size(); ++i)
    {
        hasRef = hasRef || MainPass().usedProperties[i] == ID("_Ref");
        if (i > 0)
        {
            EXPECT_LT(MainPass().usedProperties[i - 1], MainPass().usedProperties[i]);
        }
    }
    EXPECT_TRUE(hasRef);
    // The shadow caster's "Offset 1, 1" converts to no bias.
    Pass& caster = *form->subShaders[0]->passes[1];
    EXPECT_EQ(caster.state.raster[kRasterBias].value, 0.0f);
    EXPECT_EQ(caster.state.raster[kRasterSlopeBias].value, 0.0f);
}

// The two sheets differ in _ZTest alone, so different keys can come from nothing but the property
// the state refers to.
TEST_F(LitShader, StateSetsFollowTheMaterialsZTest)
{
    ASSERT_NE(form, nullptr);
    PassState& state = MainPass().state;
    ShaderPropertySheet a(kMemShader);
    ShaderPropertySheet b(kMemShader);
    a.SetFloat(ID("_ZTest"), false, 4.0f);
    b.SetFloat(ID("_ZTest"), false, 8.0f);
    int32_t keyA = state.ComputeStateKey(&a, nullptr);
    int32_t keyB = state.ComputeStateKey(&b, nullptr);
    EXPECT_NE(keyA, keyB);
    state.CreateDeviceStates(keyA, &a, nullptr);
    state.CreateDeviceStates(keyB, &b, nullptr);
    // Repeating keyA must find the existing set: one set from parsing plus one each for keyA and
    // keyB makes 3, where a careless append would give 4.
    state.CreateDeviceStates(keyA, &a, nullptr);
    EXPECT_EQ(state.deviceStates.size(), 3u); // key 0 at parse time, then one per value
    EXPECT_EQ(state.FindDeviceStates(keyA)->depthState->sourceState.depthFunc, 4);
    EXPECT_EQ(state.FindDeviceStates(keyB)->depthState->sourceState.depthFunc, 8);
    // A key that was never created falls back to the first set instead of returning null.
    EXPECT_EQ(state.FindDeviceStates(12345), &state.deviceStates[0]);
    // The reference is taken after the last CreateDeviceStates call, so deviceStates cannot grow
    // while it is held.
    const DeviceStateSet& set = *state.FindDeviceStates(keyA);
    EXPECT_EQ(set.depthState->sourceState.depthWrite, 0);
    EXPECT_EQ(set.blendState->sourceState.srcColorFactor, 5);
    EXPECT_EQ(set.blendState->sourceState.dstColorFactor, 10);
    EXPECT_EQ(set.rasterState->sourceState.cullMode, 0);
    // Cull off: the general op set serves both faces.
    EXPECT_EQ(set.stencilState->sourceState.enabled, 1);
    EXPECT_EQ(set.stencilState->sourceState.front.passOp, 2);
    EXPECT_EQ(set.stencilState->sourceState.back.passOp, 2);
}

// The vertex program has two variants and the fragment program one, so turning on TINT_ON must
// move the vertex choice from index 0 to index 1 and leave the fragment choice alone.
TEST_F(LitShader, VariantsAreChosenByKeywords)
{
    ASSERT_NE(form, nullptr);
    PassState& state = MainPass().state;
    Program* vertex = state.programs[kShaderStageVertex];
    Program* fragment = state.programs[kShaderStageFragment];
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    // Only the desktop-core records stay on this renderer.
    ASSERT_EQ(vertex->subPrograms.size(), 2u);
    EXPECT_EQ(fragment->subPrograms.size(), 1u);
    EXPECT_EQ(vertex->subPrograms[0]->programType, kRecordTypeCore);
    // The record's constant buffer is rounded to 16 bytes and bound by name.
    const ConstantBufferParameter& buffer = vertex->subPrograms[0]->parameters->GetConstantBuffers()[0];
    EXPECT_EQ(buffer.size, 32);
    EXPECT_EQ(buffer.bindIndex, 2);

    PassApplyContext context;
    // Indexed by shader stage, and starts out all null.
    SubProgram* chosen[6] = {};
    state.SelectSubPrograms(lit, context, chosen);
    EXPECT_EQ(chosen[kShaderStageVertex], vertex->subPrograms[0]);
    EXPECT_EQ(chosen[kShaderStageFragment], fragment->subPrograms[0]);
    context.keywords.Enable(ShaderKeywordMap::Create("TINT_ON"));
    state.SelectSubPrograms(lit, context, chosen);
    EXPECT_EQ(chosen[kShaderStageVertex], vertex->subPrograms[1]);
    EXPECT_TRUE(chosen[kShaderStageVertex]->keywords.IsEnabled(ShaderKeywordMap::Create("TINT_ON")));
    EXPECT_EQ(chosen[kShaderStageFragment], fragment->subPrograms[0]);
    EXPECT_TRUE(lookup.switched.empty());
    EXPECT_TRUE(lookup.revalidated.empty());
}

// The first hash is the baseline: the same inputs must repeat it, while a changed keyword set or a
// changed colour must each give another one. Only one input differs from the baseline in each
// comparison.
TEST_F(LitShader, ParameterHashFollowsKeywordsAndValues)
{
    ASSERT_NE(form, nullptr);
    ShaderPropertySheet material(kMemShader);
    material.SetVector(ID("_Color"), Vector4f(1, 0, 0, 1), false);
    ShaderKeywordSet none;
    ShaderKeywordSet tinted;
    tinted.Enable(ShaderKeywordMap::Create("TINT_ON"));
    int32_t first = MainPass().ComputeParameterHash(none, &material, nullptr);
    EXPECT_EQ(MainPass().ComputeParameterHash(none, &material, nullptr), first);
    EXPECT_NE(MainPass().ComputeParameterHash(tinted, &material, nullptr), first);
    material.SetVector(ID("_Color"), Vector4f(0, 1, 0, 1), false);
    EXPECT_NE(MainPass().ComputeParameterHash(none, &material, nullptr), first);
}

TEST_F(LitShader, MissingRecordIsReportedWithTheShadersName)
{
    ReportCapture reports;
    lit->blob.clear();
    form = lit->Parse(kLitShaderText);
    EXPECT_TRUE(reports.Contains("Failed to find expected binary shader data in 'Tests/Lit'."));
    lit->blob = LitShaderBlob();
    uint32_t offset = 0;
    // Skips the 4 leading bytes and the 8-byte table entry of record 0, so bytes 12 to 15 give the
    // offset of record 1. memcpy avoids an unaligned read.
    std::memcpy(&offset, lit->blob.data() + 4 + 8, 4);
    // XOR with 0xFF flips all eight bits, so the byte changes whatever it held.
    lit->blob[offset] ^= 0xFF; // record 1 loses its magic
    // Cleared so that the second check cannot be met by a message from the first parse.
    reports.Clear();
    form = lit->Parse(kLitShaderText);
    EXPECT_TRUE(reports.Contains("Failed to load GpuProgram from binary shader data in 'Tests/Lit'."));
}
} // namespace ShaderConversionTests
