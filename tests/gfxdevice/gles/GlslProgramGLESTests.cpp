/*
 * Checks how a GLSL program text becomes a GL program: the text is cut into stages, its directive
 * header is found, precision and define lines are inserted, and attribute names are given
 * locations. These steps are tested on short strings, mostly through tables of cases. Program
 * creation and the uniform cache run on a RealRecordedDevice, where handlers set on the recorder
 * can play the driver's part and answer queries or read arguments during the call. Failed creation
 * is checked through the returned program, which is unsupported but not null and is still
 * destroyed by the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"
#include "runtime/gfxdevice/gles/GlslSourceGLES.h"
#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/ReportCapture.h"

// GLSL programs over the recorded driver: the text routines, the source fixes,
// the attribute locations, the uniform cache and the failure paths.

namespace
{
std::string Str(const GlslText& text)
{
    return std::string(text.data(), text.size());
}

// The recorded device made the real device, for the program factory.
struct RealRecordedDevice : RecordedDevice
{
    explicit RealRecordedDevice(const GLRecorder::Driver& driver = GLRecorder::ES3Driver())
        : RecordedDevice(driver)
    {
        SetRealGfxDevice(device);
    }
};

const char kSimpleProgram[] =
    "#version 300 es\n"
    "uniform highp vec4 _Color;\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nout mediump vec4 c;\nvoid main() { c = _Color; }\n#endif\n";
} // namespace

TEST(GlslSourceGLES, StageBlocksNestAndKeepAnUnterminatedBlockCommon)
{
    struct Case
    {
        const char* text;
        const char* blocks;
        const char* rest;
    } cases[] = {
        {"a\n#ifdef VERTEX\nv\n#endif\nb", "\nv\n", "a\nb"},
        {"#ifdef VERTEXLIGHT_ON\nx\n#endif\n", "", "#ifdef VERTEXLIGHT_ON\nx\n#endif\n"},
        {"#ifdef VERTEX\n#ifdef A\na\n#endif\nv\n#endif\nrest", "\n#ifdef A\na\n#endif\nv\n", "rest"},
        {"#ifdef VERTEX\n1\n#endif\nmid\n#ifdef VERTEX\t2\n#endif\n", "\n1\n\t2\n", "mid\n"},
        {"c\n#ifdef VERTEX\nnever closed\n", "", "c\n#ifdef VERTEX\nnever closed\n"},
        {"#ifdef VERTEX", "", "#ifdef VERTEX"},
        {"#ifdef VERTEX\nv\n#endif", "\nv\n", ""},
        {"", "", ""},
    };
    // The rows fix the rules of the cut. The macro name must match as a whole, so VERTEXLIGHT_ON
    // isn't a VERTEX block, and an inner #endif closes only its own #ifdef. Several blocks are
    // joined in order with the character after the name kept: newline, 1, newline, then tab, 2,
    // newline. The line break after a closing #endif goes with it, which turns the first text into
    // a, newline, b. A block that never closes stays in the rest untouched.
    for (const Case& c : cases)
    {
        StageBlocksGLES blocks = ExtractShaderStageBlocks("VERTEX", c.text);
        EXPECT_EQ(Str(blocks.blocks), c.blocks) << c.text;
        EXPECT_EQ(Str(blocks.rest), c.rest) << c.text;
    }
}

TEST(GlslSourceGLES, ProgramTextSplitsIntoTrimmedStages)
{
    GlslStageSourcesGLES sources =
        SplitGlslProgramText("common;\n#ifdef FRAGMENT\nfrag;\n#endif\n#ifdef HULL\n\n#endif\n"
                             "#ifdef DOMAIN\ndom;\n#endif\n#ifdef FRAGMENT\nunclosed");
    // No VERTEX block: the vertex stage is the common text, which keeps the
    // unterminated FRAGMENT block.
    EXPECT_EQ(Str(sources.vertex), "common;\n#ifdef FRAGMENT\nunclosed");
    EXPECT_EQ(Str(sources.fragment), "common;\n#ifdef FRAGMENT\nunclosed\nfrag;");
    // The HULL block holds only a newline and trims to nothing, so the stage is empty and doesn't
    // fall back to the common text as the vertex stage does. GEOMETRY, with no block, is empty
    // too.
    EXPECT_EQ(Str(sources.hull), "");
    EXPECT_EQ(Str(sources.geometry), "");
    EXPECT_EQ(Str(sources.domain), "common;\n#ifdef FRAGMENT\nunclosed\ndom;");
}

TEST(GlslSourceGLES, DirectiveHeaderEndsAtTheFirstOtherCharacter)
{
    struct Case
    {
        const char* source;
        const char* header;
    } cases[] = {
        {"#version 300 es\n#define A 1\nuniform vec4 x;", "#version 300 es\n#define A 1\n"},
        {"\n// comment\nvoid main(){}", "\n"},
        {"#version 100\n#define B", "#version 100\n#define B"},
        {"", ""},
        {"  \r\n#extension X : enable\r\nbody", "  \r\n#extension X : enable\r\n"},
    };
    // Directive lines, blank lines and white space belong to the header, and a comment already
    // ends it, so the second row gives just the first newline. A directive without a line break at
    // the end of the text is taken whole and leaves the body empty.
    for (const Case& c : cases)
    {
        DirectiveSplitGLES split = SplitDirectiveHeader(c.source);
        EXPECT_EQ(std::string(split.header), c.header) << c.source;
        EXPECT_EQ(std::string(split.header) + std::string(split.body), c.source);
    }
}

TEST(GlslSourceGLES, FragmentFixesAddPrecisionOnESAndTheAdrenoDefine)
{
    GraphicsCapsGLES caps;
    caps.glesLevel = 2;
    caps.hasFragmentHighPrecision = true;
    const char* source = "#version 300 es\n#define X 1\nuniform vec4 c;";
    // The precision line goes after the header, because GLSL wants #version ahead of other code,
    // and before the first declaration that could need a default precision.
    EXPECT_EQ(Str(FixFragmentSource(caps, source)),
              "#version 300 es\n#define X 1\nprecision highp float;\nuniform vec4 c;");
    caps.hasFragmentHighPrecision = false;
    caps.isAdreno = true;
    EXPECT_EQ(Str(FixFragmentSource(caps, source)), "#version 300 es\n#define X 1\n#define TAVRO_ADRENO_ES3 "
                                                    "1\nprecision mediump float;\nuniform vec4 c;");
    caps.isAdreno = false;
    // A precision statement counts even inside a comment, so this source is left alone.
    EXPECT_EQ(Str(FixFragmentSource(caps, "// precision highp float\nvoid main(){}")),
              "// precision highp float\nvoid main(){}");
    EXPECT_EQ(Str(FixFragmentSource(caps, "\n// c\nvoid main(){}")),
              "\nprecision mediump float;\n// c\nvoid main(){}");
    // At level 6 the fragment source comes back unchanged, though isAdreno is set, while the
    // vertex source still gets the define.
    caps.glesLevel = 6;
    caps.isAdreno = true;
    EXPECT_EQ(Str(FixFragmentSource(caps, source)), source);
    EXPECT_EQ(Str(FixVertexSource(caps, source)),
              "#version 300 es\n#define X 1\n#define TAVRO_ADRENO_ES3 1\nuniform vec4 c;");
}

TEST(GlslSourceGLES, AttributeLocationsFollowBothNamingSchemes)
{
    RecordedLayer recorded(GLRecorder::ES3Driver(), 2);
    // Eight attributes allow locations 0 to 7. in_TEXCOORD4 takes 7 and fits; in_TEXCOORD5 would
    // need 8, so binding fails with a report and no glBindAttribLocation call.
    GetGraphicsCapabilities().gles.maxVertexAttributes = 8;
    // Locations are the expected GL binds in call order, slots the channels looked up afterwards.
    // The two numbers can differ: the tangent bound at location 5 is found in slot 6. An empty
    // slot list checks nothing.
    struct Case
    {
        const char* source;
        bool result;
        std::vector<std::pair<int, std::string>> locations;
        std::vector<std::pair<int, int>> slots; // slot, channel
    } cases[] = {
        {"in_POSITION0 _glesVertex",
         true,
         {{0, "_glesVertex"}, {0, "in_POSITION0"}},
         {{0, kVertexChannelPosition}}},
        {"in_TEXCOORD4", true, {{7, "in_TEXCOORD4"}}, {}},
        {"in_TEXCOORD5", false, {}, {}},
        {"in_TANGENT0 TANGENT", true, {{5, "in_TANGENT0"}}, {{6, kVertexChannelTangent}}},
        {"_glesMultiTexCoord2 _glesTANGENT _glesTANGENT",
         true,
         {{5, "_glesMultiTexCoord2"}, {6, "_glesTANGENT"}},
         {{6, kVertexChannelTexCoord2}, {7, kVertexChannelTangent}}},
        {"TANGENT once", true, {}, {}},
        {"in_INTERNALTESSPOS0 INTERNALTESSPOS",
         true,
         {{0, "in_INTERNALTESSPOS0"}},
         {{0, kVertexChannelPosition}}},
    };
    for (const Case& c : cases)
    {
        recorded.recorder.Clear();
        VertexChannelBindings bindings;
        ReportCapture capture;
        EXPECT_EQ(BindVertexAttributeLocations(recorded.layer, c.source, bindings, 5), c.result) << c.source;
        EXPECT_EQ(capture.Contains("Shader uses too many vertex attributes for this platform"), !c.result);
        std::vector<GLRecorder::Call> calls = recorded.recorder.Calls("glBindAttribLocation");
        ASSERT_EQ(calls.size(), c.locations.size()) << c.source;
        for (size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ(calls[i].Int(1), c.locations[i].first) << c.source;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(calls[i].Int(2))), c.locations[i].second);
        }
        for (const auto& [slot, channel] : c.slots)
            EXPECT_EQ(bindings.GetSourceChannel(slot), channel) << c.source << " slot " << slot;
    }
}

TEST(GlslGpuProgramGLES, UniformCacheComparesBitsAndTruncatesIntegers)
{
    RealRecordedDevice recorded;
    GpuProgramParameters parameters;
    parameters.AddValueParameter("_CacheFloat", 0, kShaderParamFloat, 1, -1, nullptr);
    parameters.AddValueParameter("_CacheInt", 1, kShaderParamInt, 2, -1, nullptr);
    UniformValueCacheGLES cache;
    cache.Build(parameters);
    EXPECT_EQ(cache.GetCount(), 2);
    CallLayerGLES& layer = recorded.device->GetCallLayer();
    const float one[4] = {1.0f};
    const float zero[4] = {0.0f};
    const float negativeZero[4] = {-0.0f};
    // Four sets give three GL calls: 1.0 goes out, its repeat is dropped, 0.0 goes out, and -0.0
    // goes out as well. The last compares equal to 0.0 as a float but differs in the sign bit, so
    // the cache must compare bits.
    cache.Set(layer, 0, kShaderParamFloat, 1, one);
    cache.Set(layer, 0, kShaderParamFloat, 1, one);
    cache.Set(layer, 0, kShaderParamFloat, 1, zero);
    cache.Set(layer, 0, kShaderParamFloat, 1, negativeZero);
    EXPECT_EQ(recorded.recorder.Count("glUniform1fv"), 3u);

    GLint received[2] = {};
    // The values are copied while the call runs, because the pointer may refer to a temporary
    // buffer that is gone afterwards.
    recorded.recorder.SetHandler("glUniform2iv",
                                 [&](const GLRecorder::Call& call) -> int64_t
                                 {
                                     std::memcpy(received, reinterpret_cast<const GLint*>(call.Int(2)),
                                                 sizeof(received));
                                     return 0;
                                 });
    // Integer uniforms arrive as floats and are cut toward zero: 2.9 gives 2 and -2.9 gives -2,
    // where rounding down would give -3.
    const float fractions[4] = {2.9f, -2.9f};
    cache.Set(layer, 1, kShaderParamInt, 2, fractions);
    EXPECT_EQ(received[0], 2);
    EXPECT_EQ(received[1], -2);
}

TEST(GlslGpuProgramGLES, EmptyBlobIsSupportedWithoutGLObjects)
{
    RealRecordedDevice recorded;
    GpuProgramCreateOutput output;
    // No data at all isn't a failure: the program counts as linked and supported, and no GL
    // program is made for it.
    GpuProgram* program = recorded.device->CreateGpuProgram(kGpuProgramTypeGLES3, nullptr, 0, output);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetStage(), GpuProgram::kStageLinked);
    EXPECT_EQ(recorded.recorder.Count("glCreateProgram"), 0u);
    recorded.device->DestroyGpuProgram(program);
}

TEST(GlslGpuProgramGLES, FailuresLeaveAnUnsupportedProgramWithTheirTexts)
{
    struct Case
    {
        const char* name;
        int compileStatus;
        int linkStatus;
        bool vertexTextures;
        const char* program;
        const char* report;
    } cases[] = {
        {"compile", 0, 1, true, kSimpleProgram, "GLSL compilation failed"},
        {"link", 1, 0, true, kSimpleProgram, "-------- GLSL link error: driver log"},
        {"vertex textures", 1, 1, false,
         "#ifdef VERTEX\nuniform sampler2D t; void main(){ gl_Position = texture2D(t, vec2(0)); }\n#endif\n",
         "GLES20: vprog textures are used, but not supported.\n"},
    };
    for (const Case& c : cases)
    {
        GLRecorder::Driver driver = GLRecorder::ES3Driver();
        driver.compileStatus = c.compileStatus;
        driver.linkStatus = c.linkStatus;
        // The length lets the link case carry its log: "driver log" has 10 characters. The name is
        // compared through std::string because == on two char pointers would compare addresses.
        driver.infoLogLength = c.name == std::string("link") ? 10 : 0;
        RealRecordedDevice recorded(driver);
        GetGraphicsCapabilities().gles.hasVertexTextureFetch = c.vertexTextures;
        ReportCapture capture;
        GpuProgramCreateOutput output;
        output.shaderName = "Broken";
        std::string text = c.program;
        GpuProgram* program = recorded.device->CreateGpuProgram(
            kGpuProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()), text.size(), output);
        ASSERT_NE(program, nullptr) << c.name;
        EXPECT_FALSE(program->IsSupported()) << c.name;
        EXPECT_TRUE(
            capture.ConsoleContains("Note: Creation of internal variant of shader 'Broken' failed.\n"))
            << c.name << capture.Console();
        EXPECT_TRUE(capture.Contains(c.report) || capture.ConsoleContains(c.report))
            << c.name << capture.Console();
        recorded.device->DestroyGpuProgram(program);
    }
}

TEST(GlslGpuProgramGLES, MoreTexturesThanUnitsIsUnsupported)
{
    RealRecordedDevice recorded;
    GetGraphicsCapabilities().maxTextureUnits = 8;
    // Nine active uniforms against a limit of 8 units. Queries other than the uniform count and
    // link status get 0, so the program shows no attributes or other resources.
    recorded.recorder.SetHandler(
        "glGetProgramiv",
        [](const GLRecorder::Call& call) -> int64_t
        {
            GLint* out = reinterpret_cast<GLint*>(call.Int(2));
            *out = call.Int(1) == GL_ACTIVE_UNIFORMS ? 9 : call.Int(1) == GL_LINK_STATUS ? 1 : 0;
            return 0;
        });
    // Fills the output arguments as glGetActiveUniform would: 3 is the name length, 4 the array
    // size, 5 the type and 6 the name. Index 0 to 8 gives _Unit0 to _Unit8.
    recorded.recorder.SetHandler("glGetActiveUniform",
                                 [](const GLRecorder::Call& call) -> int64_t
                                 {
                                     std::string name = "_Unit" + std::to_string(call.Int(1));
                                     char* buffer = reinterpret_cast<char*>(call.Int(6));
                                     std::memcpy(buffer, name.c_str(), name.size() + 1);
                                     *reinterpret_cast<GLsizei*>(call.Int(3)) = GLsizei(name.size());
                                     *reinterpret_cast<GLint*>(call.Int(4)) = 1;
                                     *reinterpret_cast<GLenum*>(call.Int(5)) = GL_SAMPLER_2D;
                                     return 0;
                                 });
    recorded.recorder.SetHandler("glGetUniformLocation",
                                 [](const GLRecorder::Call&) -> int64_t { return 3; });
    ReportCapture capture;
    GpuProgramCreateOutput output;
    output.shaderName = "Wide";
    std::string text = kSimpleProgram;
    GpuProgram* program = recorded.device->CreateGpuProgram(
        kGpuProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()), text.size(), output);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    ASSERT_NE(output.parameters, nullptr);
    // The ninth texture is still listed, at index 8, though units run from 0 to 7: the limit marks
    // the program unsupported but cuts nothing from the parameters.
    EXPECT_EQ(output.parameters->GetTextures().size(), 9u);
    EXPECT_EQ(output.parameters->GetTextures()[8].index, 8);
    EXPECT_TRUE(capture.ConsoleContains(
        "Warning: Shader 'Wide' exceeds the number of texture image units, marking as unsupported.\n"));
    // Units are assigned in order, with the program in use.
    std::vector<GLRecorder::Call> units = recorded.recorder.Calls("glUniform1i");
    ASSERT_EQ(units.size(), 9u);
    EXPECT_EQ(units[4].Int(1), 4);
    recorded.device->DestroyGpuProgram(program);
}

TEST(GlslReflectionGLES, BuiltinAndArrayNames)
{
    EXPECT_EQ(MapBuiltinUniformName("_glesLightSource[2].position"), "tavro_LightPosition2");
    EXPECT_EQ(MapBuiltinUniformName("_glesLightModel.ambient"), "glstate_lightmodel_ambient");
    EXPECT_EQ(MapBuiltinUniformName("hlslcc_zcmp_ShadowMapTexture"), "_ShadowMapTexture");
    EXPECT_EQ(MapBuiltinUniformName("_MainTex"), "");
    bool zeroIndex = false;
    EXPECT_TRUE(IsArrayUniformName("V[0]", 1, &zeroIndex));
    EXPECT_TRUE(zeroIndex);
    // A size above 1 makes an array even without [0]. The flag is still true from the check above,
    // so this also shows that it's written as false.
    EXPECT_TRUE(IsArrayUniformName("V", 3, &zeroIndex));
    EXPECT_FALSE(zeroIndex);
    EXPECT_FALSE(IsArrayUniformName("[0]", 1, &zeroIndex));
    EXPECT_FALSE(IsArrayUniformName("V", 1, nullptr));
}
