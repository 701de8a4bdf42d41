/*
 * Checks what happens to a shader after its text is read: conversion into subshaders, passes and
 * device states, and the choice of a program variant for a set of keywords. Variant tests run on a
 * fixture whose device programs are fakes, so a test decides by the code string which ones the
 * device refuses. Conversion tests parse a short text, then look at the resulting form, the errors
 * kept on the shader and the console reports. Device capabilities are read during the parse, so a
 * test sets them first and parses again after changing one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/ParseTree.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/Program.h"
#include "runtime/shaders/tintforge/ShaderConversion.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"
#include "tests/shaders/tintforge/MapShaderLookup.h"
#include "tests/support/ReportCapture.h"

namespace RuntimeShaderTests
{
using namespace Tintforge;
using namespace tintforge_test;

namespace
{
// Gives the integer for a property name, so that a test can set material values under the key the
// shader's states look up.
int32_t ID(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}

// Builds a set by registering each name, so two calls with the same names give equal sets and can
// be compared directly.
ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set;
    for (const char* name : names)
        set.Enable(ShaderKeywordMap::Create(name));
    return set;
}

// A pass of the given tags and commands with text programs for both stages.
std::string PassText(const std::string& tags, const std::string& commands = "")
{
    // Both stages are present because a pass without a vertex program makes its whole subshader
    // unusable.
    return "Pass { Tags { " + tags + " } " + commands +
           " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } }\n";
}

std::string ShaderText(const std::string& name, const std::string& body)
{
    return "Shader \"" + name + "\" {\n" + body + "}\n";
}

// Device programs a test controls: code "bad" makes an unsupported one.
class FakeProgram : public GpuProgram
{
public:
    explicit FakeProgram(bool supported)
    {
        m_NotSupported = !supported;
        m_Stage = kStageLinked;
    }
    // Handing back the buffer position it was given means that the fake consumes no parameter
    // values.
    const uint8_t* ApplyValues(const GpuProgramParameters&, const uint8_t* buffer, const uint8_t*) override
    {
        return buffer;
    }
};
// Holds each fake that was made. The fixture deletes them, and the size also tells a test whether
// a request caused another program to be made.
std::vector<GpuProgram*> g_Made;
GpuProgram* MakeFake(int32_t, const uint8_t* code, size_t size, GpuProgramCreateOutput&)
{
    // The code is taken by its length, as nothing here promises a terminating zero; it must equal
    // "bad" exactly to give an unsupported program.
    g_Made.push_back(new FakeProgram(std::string(reinterpret_cast<const char*>(code), size) != "bad"));
    return g_Made.back();
}
class FakeMaker final : public IGpuProgramMaker
{
public:
    GpuProgram* MakeProgram(int32_t type, const uint8_t* blob, size_t blobSize,
                            GpuProgramCreateOutput& output) override
    {
        return MakeFake(type, blob, blobSize, output);
    }
};
FakeMaker g_FakeMaker;

// A desktop-core recording device whose programs come from MakeFake.
class FakeProgramDevice : public ::testing::Test
{
protected:
    FakeProgramDevice() : device(kGfxRendererOpenGLCore)
    {
        device.Caps().gles.glesLevel = 6;
        SetGlslGpuProgramMaker(&g_FakeMaker);
    }
    ~FakeProgramDevice() override
    {
        // The maker is uninstalled before the fakes go. By then the test body has released the
        // programs that refer to them, and emptying the list lets the next test count from zero.
        SetGlslGpuProgramMaker(nullptr);
        for (GpuProgram* program : g_Made)
            delete program;
        g_Made.clear();
    }
    // Makes a variant without parameters whose code string decides its fate: "bad" is refused by
    // the device, other text is accepted. The tests pass the result straight to AddSubProgram.
    static SubProgram* Variant(const char* code, const ShaderKeywordSet& keywords)
    {
        SubProgram* sub =
            TavroNew<SubProgram>(kMemShader, kGpuProgramTypeGLCore32, reinterpret_cast<const uint8_t*>(code),
                                 std::strlen(code), nullptr);
        sub->keywords = keywords;
        return sub;
    }

    ReportCapture quiet;
    TintforgeDevice device;
};
} // namespace

TEST(VariantScoring, BestVariantByScoreWithTiesToTheEarlier)
{
    struct Case
    {
        std::vector<ShaderKeywordSet> variants;
        ShaderKeywordSet requested;
        int expected;
    };
    ShaderKeywordSet none;
    // Requested keywords that a variant has speak for it, and keywords it has without being asked
    // speak against it. Asking for KB from {none, KA} gives 0, since neither has KB but KA brings
    // an unwanted keyword. Asking for KA, KB and KC gives 1, since two matches beat one. Equal
    // variants go to the lower index, and an empty list gives -1.
    const Case cases[] = {
        {{none, Keywords({"KA"})}, Keywords({"KA"}), 1},
        {{none, Keywords({"KA"})}, none, 0},
        {{none, Keywords({"KA"})}, Keywords({"KB"}), 0},
        {{Keywords({"KA"}), Keywords({"KA", "KB"})}, Keywords({"KA", "KB", "KC"}), 1},
        {{Keywords({"KA"}), Keywords({"KA"})}, Keywords({"KA"}), 0},
        {{Keywords({"KA"}), Keywords({"KB"})}, none, 0},
        {{}, none, -1},
    };
    dynamic_array<ShaderKeywordSet> excluded(kMemDynamicArray);
    for (const Case& c : cases)
        EXPECT_EQ(
            Program::FindBestSubProgram(c.requested, c.variants.data(), int(c.variants.size()), excluded),
            c.expected);
    // An excluded set is out of the running even when it matches exactly, so the request for KA
    // now falls to KB. Once both are excluded the answer is -1, as for an empty list.
    excluded.push_back(Keywords({"KA"}));
    ShaderKeywordSet both[] = {Keywords({"KA"}), Keywords({"KB"})};
    EXPECT_EQ(Program::FindBestSubProgram(Keywords({"KA"}), both, 2, excluded), 1);
    excluded.push_back(Keywords({"KB"}));
    EXPECT_EQ(Program::FindBestSubProgram(Keywords({"KA"}), both, 2, excluded), -1);
}

TEST(VariantCache, HashesTheLowWordGrowsAndResets)
{
    VariantCache cache;
    EXPECT_EQ(cache.BucketCount(), 32u);
    ShaderKeywordSet key;
    key.words[0] = 1;
    // The sums run in 64 bits. The first line gives 0x7ED56D17 for a low word of 1, and the shift
    // and add in the third carries the value past 32 bits, so a hash cut to 32 bits would not
    // match.
    uint64_t h = 1 + (uint64_t(1) << 12) + 0x7ED55D16u;
    h = h ^ (h >> 19) ^ 0xC761C23Cu;
    h = h + (h << 5) + 0x165667B1u;
    EXPECT_EQ(VariantCache::Hash(key), h);
    // Sets that differ just in the high word share a hash, so a lookup has to compare whole keys
    // to tell them apart.
    ShaderKeywordSet high = key;
    high.words[1] = 5;
    EXPECT_EQ(VariantCache::Hash(high), h);

    std::vector<SubProgram*> values;
    for (int i = 0; i < 40; ++i)
    {
        ShaderKeywordSet k;
        k.words[0] = uint64_t(i) * 977;
        k.words[1] = uint64_t(i & 3);
        // The values are small integers dressed as pointers, which the test compares but does not
        // dereference. Starting at 1 keeps the first one distinct from null.
        cache.Insert(k, reinterpret_cast<SubProgram*>(uintptr_t(i + 1)));
    }
    EXPECT_EQ(cache.Size(), 40u);
    // Forty entries have taken the table from 32 buckets to 128. The loop below shows that each
    // entry can still be found after the growth.
    EXPECT_EQ(cache.BucketCount(), 128u);
    for (int i = 0; i < 40; ++i)
    {
        ShaderKeywordSet k;
        k.words[0] = uint64_t(i) * 977;
        k.words[1] = uint64_t(i & 3);
        SubProgram* found = nullptr;
        ASSERT_TRUE(cache.Find(k, found));
        EXPECT_EQ(found, reinterpret_cast<SubProgram*>(uintptr_t(i + 1)));
    }
    // Clearing also gives up the grown table and goes back to the initial 32 buckets.
    cache.Clear();
    EXPECT_EQ(cache.BucketCount(), 32u);
    EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(FakeProgramDevice, RefusedVariantIsExcludedAndTheNextOneTaken)
{
    Program* program = TavroNew<Program>(kMemShader, 2, 1);
    program->AddSubProgram(Variant("bad", ShaderKeywordSet()));
    program->AddSubProgram(Variant("good", Keywords({"KA"})));
    ShaderKeywordSet used;
    int status = 0;
    // The empty request scores the variant without keywords highest, but the device refuses its
    // program. The call still returns that variant, notes its keyword set as excluded and reports
    // a retry, so the caller must ask again to get a usable one.
    SubProgram* first = program->GetSubProgram(ShaderKeywordSet(), used, status);
    EXPECT_EQ(first, program->subPrograms[0]);
    EXPECT_EQ(status, kSubProgramStatusRetry);
    EXPECT_TRUE(ContainsKeywordSet(program->excludedKeywordSets, ShaderKeywordSet()));
    SubProgram* second = program->GetSubProgram(ShaderKeywordSet(), used, status);
    EXPECT_EQ(status, kSubProgramStatusNormal);
    EXPECT_EQ(second, program->subPrograms[1]);
    // The set reported back is that of the variant taken, KA, and not the empty set that was asked
    // for.
    EXPECT_EQ(used, Keywords({"KA"}));
    size_t made = g_Made.size();
    // The same request again comes from the cache: nothing is scored or made.
    EXPECT_EQ(program->GetSubProgram(ShaderKeywordSet(), used, status), second);
    EXPECT_EQ(g_Made.size(), made);
    Program::Release(program);
}

TEST_F(FakeProgramDevice, UnusablePassFallsToTheErrorShaderAndAsksForRevalidation)
{
    MapShaderLookup lookup;
    ClearShaderPlatformNames();
    // Platform names are cleared first so that the error shader's sub-programs are not filtered by
    // names from another test.
    TestShader& error = lookup.Add("Error", ShaderText("Error", "SubShader { " + PassText("") + "}"), 17);
    lookup.errorShader = &error;
    ASSERT_NE(error.form, nullptr);

    Pass* pass = TavroNew<Pass>(kMemShader, kPassNormal);
    Program* vertex = TavroNew<Program>(kMemShader, 1, 1);
    vertex->AddSubProgram(Variant("bad", ShaderKeywordSet()));
    pass->state.SetProgram(kShaderStageVertex, vertex);
    // The pass keeps its own reference, so the test drops the one it got from creating the
    // program.
    Program::Release(vertex);
    TestShader owner("Broken", true, 55);
    SubProgram* chosen[6] = {};
    PassApplyContext context;
    // The sole vertex variant is refused, which leaves nothing to retry with. The pass is marked
    // invalid, and the sub-program of the error shader's first pass fills the vertex slot.
    pass->state.SelectSubPrograms(&owner, context, chosen);
    EXPECT_TRUE(pass->state.hasInvalidProgram);
    PassState& errorState = error.form->subShaders[0]->passes[0]->state;
    EXPECT_EQ(chosen[kShaderStageVertex], errorState.programs[kShaderStageVertex]->subPrograms[0]);
    // The request carries the owner's 55, so it is the broken shader that gets revalidated and not
    // the error shader.
    EXPECT_EQ(lookup.revalidated, std::vector<int32_t>{55});
    EXPECT_TRUE(lookup.switched.empty());
    pass->Release();
}

TEST(Variant, EmptyProgramWithoutIdentifierGivesNull)
{
    Program* program = TavroNew<Program>(kMemShader, 0, 1);
    ShaderKeywordSet used;
    // Starts at a value the call must overwrite, so that the 0 checked below is known to come from
    // it.
    int status = -1;
    EXPECT_EQ(program->GetSubProgram(ShaderKeywordSet(), used, status), nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(program->IsUsable());
    Program::Release(program);
}

namespace
{
// Parses texts against a recording device. Each parse replaces the remembered shader, so the error
// text belongs to the latest one.
class Conversion : public ::testing::Test
{
protected:
    Conversion() { ClearShaderPlatformNames(); }
    ParsedShader* Parse(const std::string& text, const std::string& name = "T")
    {
        shader = &lookup.Add(name, "");
        return shader->Parse(text);
    }
    std::string Errors() const
    {
        std::string out;
        for (const ShaderErrors::Entry& entry : shader->errors.GetEntries())
            out += std::string(entry.warning ? "W" : "E") + std::to_string(entry.line) + ": " +
                   entry.message.c_str() + "\n";
        return out;
    }

    ReportCapture reports;
    TintforgeDevice device;
    MapShaderLookup lookup;
    TestShader* shader = nullptr;
};
} // namespace

TEST_F(Conversion, RenderPathsLodQueueAndBatchingFromTheSubShaders)
{
    struct Case
    {
        std::string body;
        int maximumLOD;
        std::vector<int> paths;
        int active;
    };
    // Each path entry is a subshader index, or -1 for none. A forward subshader followed by a
    // vertex one serves path 2 with 0 and path 0 with 1. In the opposite order the vertex one
    // takes path 0, and path 2 stays at -1 although a forward subshader follows. With a limit of
    // 200 the LOD 300 subshader is passed over for the LOD 100 one; a limit of -1 lets the first
    // one win.
    const Case cases[] = {
        {"SubShader { " + PassText("\"LightMode\" = \"ForwardBase\"") + "} SubShader { " +
             PassText("\"LightMode\" = \"Vertex\"") + "}",
         -1,
         {1, -1, 0, -1, -1},
         0},
        {"SubShader { " + PassText("\"LightMode\" = \"Vertex\"") + "} SubShader { " +
             PassText("\"LightMode\" = \"ForwardBase\"") + "}",
         -1,
         {0, -1, -1, -1, -1},
         0},
        {"SubShader { LOD 300 " + PassText("") + "} SubShader { LOD 100 " + PassText("") + "}",
         200,
         {1, -1, 1, -1, -1},
         1},
        {"SubShader { LOD 300 " + PassText("") + "} SubShader { LOD 100 " + PassText("") + "}",
         -1,
         {0, -1, 0, -1, -1},
         0},
    };
    for (const Case& c : cases)
    {
        ParsedShader* form = Parse(ShaderText("T", c.body));
        ASSERT_NE(form, nullptr) << c.body;
        form->maximumLOD = c.maximumLOD;
        // The choice depends on maximumLOD, so it has to be made again after the limit changes.
        form->SelectSubShaders();
        EXPECT_EQ(std::vector<int>(form->pathSubShader, form->pathSubShader + 5), c.paths) << c.body;
        EXPECT_EQ(form->activeSubShader, c.active) << c.body;
    }

    ParsedShader* form = Parse(
        ShaderText("T", "SubShader { Tags { \"Queue\" = \"Geometry+1\" \"DisableBatching\" = \"LodFading\" "
                        "\"IgnoreProjector\" = \"TRUE\" } " +
                            PassText("\"LightMode\" = \"ForwardBase\"") +
                            PassText("\"LightMode\" = \"ShadowCaster\"") + "}"));
    ASSERT_NE(form, nullptr);
    // "Geometry" stands for 2000 and the suffix is added to it, giving 2001.
    EXPECT_EQ(form->queue, 2001);
    EXPECT_EQ(form->disableBatching, 2);
    // The tag is written "TRUE", so its value is read without regard to case.
    EXPECT_TRUE(form->ignoreProjector);
    // The mask has one bit per path: 4 is 1 << 2, the forward path of the table above. The shadow
    // caster pass adds no bit of its own.
    EXPECT_EQ(form->subShaders[0]->renderPathMask, 4);
    EXPECT_EQ(form->subShaders[0]->shadowCasterPass, 1);
    EXPECT_EQ(form->GetSubShaderQueue(0), 2001);
}

TEST_F(Conversion, PassWithoutVertexProgramMakesTheSubShaderUnusable)
{
    ParsedShader* form =
        Parse(ShaderText("T", "SubShader { Pass { Program \"fp\" { SubProgram { \"f\" } } } } SubShader { " +
                                  PassText("") + "}"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->subShaders.size(), 1u);
    EXPECT_TRUE(reports.ConsoleContains("WARNING: Shader Unsupported: 'T' - Pass '' has no vertex shader\n"));

    // Both texts end with no usable subshader and give null. Without a Fallback line that is
    // logged as a warning, while "Fallback Off" accepts it silently.
    form = Parse(ShaderText("T", "SubShader { Pass { } }"));
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Errors(),
              "W-1: Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)\n");
    form = Parse(ShaderText("T", "SubShader { Pass { } } Fallback Off"));
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Errors(), "");
}

TEST_F(Conversion, UnsupportedShadowCasterRemovesEveryPassOfItsPath)
{
    // The shadow caster has no programs and cannot be used. It takes the untagged pass down with
    // it, while the ForwardBase pass stays, so one of three passes is left and the caster index
    // falls back to -1.
    ParsedShader* form =
        Parse(ShaderText("T", "SubShader { " + PassText("\"LightMode\" = \"ForwardBase\"") + PassText("") +
                                  "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } }"));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->subShaders[0]->passes.size(), 1u);
    EXPECT_EQ(form->subShaders[0]->passes[0]->state.lightMode, kLightModeForwardBase);
    EXPECT_EQ(form->subShaders[0]->shadowCasterPass, -1);
}

TEST_F(Conversion, BlendTheDeviceCannotDoMakesThePassUnsupported)
{
    // The capability must be set before the parse, because the pass is judged while it is
    // converted. "Fallback Off" keeps the expected failure from logging a warning.
    device.Caps().hasBlendColorFactors = false;
    EXPECT_EQ(Parse(ShaderText("T", "SubShader { " + PassText("", "Blend SrcColor Zero") + "} Fallback Off")),
              nullptr);
    device.Caps().hasBlendColorFactors = true;
    EXPECT_NE(Parse(ShaderText("T", "SubShader { " + PassText("", "Blend SrcColor Zero") + "}")), nullptr);
    device.Caps().hasSeparateAlphaBlend = false;
    // The factors after the comma are for alpha and differ from the color ones, which needs
    // separate alpha blending.
    EXPECT_EQ(
        Parse(ShaderText("T", "SubShader { " + PassText("", "Blend One Zero, Zero One") + "} Fallback Off")),
        nullptr);
}

TEST_F(Conversion, ErrorsRejectWarningsDoNot)
{
    const std::string body = "SubShader { " + PassText("") + "}";
    const std::string plain = ShaderText("T", body);
    EXPECT_NE(Parse("\xEF\xBB\xBF" + plain), nullptr);
    // The warning stays readable in the error list although the shader is accepted. An #error line
    // rejects the shader even though the text after it is complete.
    EXPECT_NE(Parse("#warning \"careful\"\n" + plain), nullptr);
    EXPECT_NE(Errors().find("careful"), std::string::npos);
    EXPECT_EQ(Parse("#error \"broken\"\n" + plain), nullptr);
    EXPECT_EQ(Parse("\xEF\xBB\xBF"), nullptr);
}

TEST_F(Conversion, FallbackToItselfIsAWarningAndNoFallback)
{
    ParsedShader* form = Parse(ShaderText("T", "SubShader { " + PassText("") + "} Fallback \"T\""));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->fallbackName, "");
    EXPECT_EQ(Errors(), "W0: can't fallback to the same shader name 'T'\n");
    // Names are compared by case, so "t" is another shader and not "T" itself. It is kept as the
    // fallback name even though the lookup finds nothing, and the miss goes to the console instead
    // of the error list.
    form = Parse(ShaderText("T", "SubShader { " + PassText("") + "} Fallback \"t\""));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->fallbackName, "t");
    EXPECT_TRUE(reports.ConsoleContains("Shader 'T': fallback shader 't' not found\n"));
}

TEST_F(Conversion, UsePassThatFindsNothingDropsItsSubShader)
{
    const std::string second = "SubShader { " + PassText("") + "}";
    // A missing target costs just the subshader that asked for it, and nothing is logged on the
    // shader.
    ParsedShader* form = Parse(ShaderText("T", "SubShader { UsePass \"Missing/PASS\" } " + second));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->subShaders.size(), 1u);
    EXPECT_EQ(Errors(), "");
    // Found by the conversion, after the parse's errors were weighed: the
    // subshader goes, the shader stays.
    form = Parse(ShaderText("T", "SubShader { UsePass \"NoSlash\" } " + second));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->subShaders.size(), 1u);
    EXPECT_EQ(Errors(), "E-1: UsePass: unable to separate shader/passname part in 'NoSlash'\n");
}

TEST_F(Conversion, DeferredPassesNeedTheCapabilityAndLightingOnMeansVertex)
{
    const std::string text = ShaderText("T", "SubShader { " + PassText("\"LightMode\" = \"Deferred\"") +
                                                 PassText("", "Lighting On") + "}");
    // Without the capability the deferred pass is dropped, so index 0 below is the second pass.
    // That one has no LightMode tag; "Lighting On" gives it the Vertex tag and light mode.
    device.Caps().hasDeferredShading = false;
    ParsedShader* form = Parse(text);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->subShaders[0]->passes.size(), 1u);
    EXPECT_EQ(form->subShaders[0]->passes[0]->tags.at(kTagLightMode), kTagVertex);
    EXPECT_EQ(form->subShaders[0]->passes[0]->state.lightMode, kLightModeVertex);
    device.Caps().hasDeferredShading = true;
    form = Parse(text);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->subShaders[0]->passes.size(), 2u);
}

TEST_F(Conversion, StateValuesFromPropertiesAreClampedPerMaterial)
{
    ParsedShader* form = Parse(ShaderText(
        "T", "Properties { _Src (\"s\", Float) = 1 } SubShader { " +
                 PassText("", "Blend [_Src] [_Dst] Cull [_Cull] Stencil { CompBack Equal PassBack Invert }") +
                 "}"));
    ASSERT_NE(form, nullptr);
    PassState& state = form->subShaders[0]->passes[0]->state;
    EXPECT_TRUE(state.needsKeyPerApply); // _Dst and _Cull have no defaults
    struct Case
    {
        float src, dst, cull;
        int expectedSrc, expectedDst, expectedCull;
    };
    // Values are cut towards zero and then held in range, 0 to 10 for blend factors and 0 to 2 for
    // culling. So 12.7 becomes 10, -3 becomes 0, 3.9 becomes 3 and not 4, and a cull value of 7
    // becomes 2.
    const Case cases[] = {{5, 10, 2, 5, 10, 2}, {12.7f, -3, 1.9f, 10, 0, 1}, {-0.5f, 3.9f, 7, 0, 3, 2}};
    for (const Case& c : cases)
    {
        // A fresh sheet per round keeps one round's values from reaching the next.
        ShaderPropertySheet material(kMemShader);
        material.SetFloat(ID("_Src"), false, c.src);
        material.SetFloat(ID("_Dst"), false, c.dst);
        material.SetFloat(ID("_Cull"), false, c.cull);
        BlendStateDesc blend;
        DepthStateDesc depth;
        RasterStateDesc raster;
        StencilStateDesc stencil;
        state.BuildDescriptions(&material, nullptr, blend, depth, raster, stencil);
        EXPECT_EQ(blend.srcColorFactor, c.expectedSrc);
        // The Blend line names a single pair, so the destination value applies to alpha as well as
        // color.
        EXPECT_EQ(blend.dstAlphaFactor, c.expectedDst);
        EXPECT_EQ(raster.cullMode, c.expectedCull);
        // Only the back set is active: the front face keeps its defaults.
        EXPECT_EQ(stencil.enabled, 1);
        EXPECT_EQ(stencil.front.func, 8);
        EXPECT_EQ(stencil.front.passOp, 0);
        EXPECT_EQ(stencil.back.func, 3);
        EXPECT_EQ(stencil.back.passOp, 5);
    }
}

TEST_F(Conversion, PassWithoutCommandsConvertsToTheDefaults)
{
    ParsedShader* form = Parse(ShaderText("T", "SubShader { " + PassText("") + "}"));
    ASSERT_NE(form, nullptr);
    PassState& state = form->subShaders[0]->passes[0]->state;
    EXPECT_EQ(state.deviceStates.size(), 1u);
    // Key 0 stands for the state without property-driven values. Computing the key without any
    // material gives 0 again, so the one prepared device state fits and no key is needed per
    // apply.
    EXPECT_EQ(state.deviceStates[0].key, 0);
    EXPECT_EQ(state.ComputeStateKey(nullptr, nullptr), 0);
    EXPECT_FALSE(state.needsKeyPerApply);
    const BlendStateDesc& blend = state.deviceStates[0].blendState->sourceState;
    // One and Zero as source and destination factors mean that the output replaces the target, and
    // mask 15 has all four channel bits set.
    EXPECT_EQ(blend.srcColorFactor, 1);
    EXPECT_EQ(blend.dstColorFactor, 0);
    EXPECT_EQ(blend.colorWriteMask, 15u);
    EXPECT_EQ(state.deviceStates[0].depthState->sourceState.depthFunc, 4);
    EXPECT_EQ(state.deviceStates[0].depthState->sourceState.depthWrite, 1);
    EXPECT_EQ(state.deviceStates[0].rasterState->sourceState.cullMode, 2);
    const StencilStateDesc& stencil = state.deviceStates[0].stencilState->sourceState;
    EXPECT_EQ(stencil.enabled, 0);
    EXPECT_EQ(stencil.readMask, 255);
    EXPECT_EQ(state.stencilRef.value, 0.0f);
}
} // namespace RuntimeShaderTests
