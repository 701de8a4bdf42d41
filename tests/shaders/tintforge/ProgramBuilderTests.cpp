/*
 * Parses small shader texts and checks the vertex programs that the conversion builds from them,
 * then round-trips a compiled sub-program record through bytes. The text tests share one fixture
 * helper that wraps program blocks in a one-pass shader, parses it and remembers the shader, so a
 * test can read either the resulting program or the logged errors. Registered platform names live
 * outside the fixture and steer which sub-programs are kept, so they are cleared around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/shaders/tintforge/ParseTree.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/Program.h"
#include "runtime/shaders/tintforge/ProgramBuilder.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"
#include "tests/shaders/tintforge/MapShaderLookup.h"
#include "tests/support/ReportCapture.h"
#include "tools/shaderblobs/CompiledProgramWriter.h"

using namespace Tintforge;
using namespace tintforge_test;

namespace
{
// Turns a property name into its registered integer, the form in which the parsed parameters store
// names.
int32_t ID(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}

class ProgramBuilder : public ::testing::Test
{
protected:
    // A name left registered by another test would change which sub-programs the platform filter
    // keeps.
    ProgramBuilder() { ClearShaderPlatformNames(); }
    ~ProgramBuilder() override { ClearShaderPlatformNames(); }

    // The vertex program of the first pass of a shader whose pass holds `programs`.
    Program* VertexProgram(const std::string& programs, int renderer = 17)
    {
        // Remembered in the fixture so that a test can still read the errors after a null result;
        // it refers to the shader of the latest call.
        shader = &lookup.Add("P", "");
        ParsedShader* form =
            shader->Parse("Shader \"P\" { SubShader { Pass { " + programs + " } } Fallback Off }", renderer);
        if (form == nullptr || form->subShaders.empty())
            return nullptr;
        return form->subShaders[0]->passes[0]->state.programs[kShaderStageVertex];
    }

    ReportCapture quiet;
    TintforgeDevice device;
    MapShaderLookup lookup;
    TestShader* shader = nullptr;
};

// Appended to the "vp" block under test so that the fragment stage is filled too and the vertex
// block is what varies.
const char* const kFragment = " Program \"fp\" { SubProgram { \"f\" } }";
} // namespace

TEST_F(ProgramBuilder, TextSubProgramDeclaresItsParameters)
{
    // Position decides where a vector goes: `_Own` stands before the ConstBuffer line and lands
    // among the loose values, while `_Color` follows it and lands inside "Block". BindCB then ties
    // the block to index 3 by name.
    Program* program = VertexProgram("Program \"vp\" { SubProgram { SetTexture [_A] 2D SetTexture [_B] 2D "
                                     "Vector 1 [_Own] ConstBuffer \"Block\" 20 Vector 0 [_Color] "
                                     "BindCB \"Block\" 3 \"code\" } }" +
                                     std::string(kFragment));
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->subPrograms.size(), 1u);
    SubProgram& sub = *program->subPrograms[0];
    const GpuProgramParameters& parameters = *sub.parameters;
    ASSERT_EQ(parameters.GetTextures().size(), 2u);
    EXPECT_EQ(parameters.GetTextures()[0].name, ID("_A"));
    EXPECT_EQ(parameters.GetTextures()[0].index, 0);
    EXPECT_EQ(parameters.GetTextures()[1].index, 1);
    EXPECT_EQ(parameters.GetTextures()[1].samplerIndex, 1);
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
    // The declared 20 bytes are stored as 32, the next multiple of 16.
    EXPECT_EQ(parameters.GetConstantBuffers()[0].size, 32);
    EXPECT_EQ(parameters.GetConstantBuffers()[0].bindIndex, 3);
    ASSERT_EQ(parameters.GetConstantBuffers()[0].values.size(), 1u);
    EXPECT_EQ(parameters.GetConstantBuffers()[0].values[0].name, ID("_Color"));
    ASSERT_EQ(parameters.GetValues().size(), 1u);
    EXPECT_EQ(parameters.GetValues()[0].name, ID("_Own"));
    // Without any Bind, vertex feeds vertex.
    EXPECT_EQ(sub.channels.GetSourceChannel(0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sub.code.data()), size_t(sub.code.size())), "code");
}

TEST_F(ProgramBuilder, PlatformFilterAndNativeShadowVariants)
{
    struct Case
    {
        int renderer;
        const char* platform;
        int expected; // sub-programs of "vp": "gles3 ", "gles ", none
    };
    // With "gles " registered, its own entry and the unnamed one remain, hence 2. With nothing
    // registered all three stay. With "glcore " neither named entry matches and the unnamed one is
    // left, hence 1.
    const Case cases[] = {{8, "gles ", 2}, {11, "gles3 ", 2}, {16, "", 3}, {17, "glcore ", 1}};
    for (const Case& c : cases)
    {
        // Names would otherwise pile up over the rounds, and the round for renderer 16 needs none
        // registered.
        ClearShaderPlatformNames();
        if (*c.platform != 0)
            RegisterShaderPlatformName(c.platform);
        Program* program =
            VertexProgram("Program \"vp\" { SubProgram \"gles3 \" { \"a\" } SubProgram \"gles \" "
                          "{ \"b\" } SubProgram { \"c\" } }" +
                              std::string(kFragment),
                          c.renderer);
        ASSERT_NE(program, nullptr) << c.renderer;
        EXPECT_EQ(int(program->subPrograms.size()), c.expected) << c.renderer;
    }
    // "glcore " is still registered from the last round, but neither sub-program names a platform,
    // so the device capability alone decides between 1 and 2.
    const std::string shadows = "Program \"vp\" { SubProgram { Keywords { \"SHADOWS_NATIVE\" } \"a\" } "
                                "SubProgram { \"b\" } }" +
                                std::string(kFragment);
    device.Caps().hasNativeShadowMaps = false;
    EXPECT_EQ(VertexProgram(shadows)->subPrograms.size(), 1u);
    device.Caps().hasNativeShadowMaps = true;
    EXPECT_EQ(VertexProgram(shadows)->subPrograms.size(), 2u);
}

TEST_F(ProgramBuilder, RecordBindingPastTheLastSlotIsRefused)
{
    CompiledSubProgram record;
    record.programType = 6;
    record.code = "x";
    // The pair is source first, slot second: {1, 2} must read back as source[2] == 1.
    record.bindings.push_back({1, 2});
    std::vector<uint8_t> good = WriteCompiledSubProgram(record);
    ParserSubProgram* read = ReadCompiledSubProgram(good.data(), good.data() + good.size());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->channels.source[2], 1);
    EXPECT_EQ(read->programType, 6);
    // The reader hands over a heap object that the caller has to delete.
    DeleteShaderObject(read);
    EXPECT_EQ(ReadCompiledSubProgramType(good.data(), good.data() + good.size()), 6);

    // One binding to slot 28 rejects the whole record, although the {1, 2} binding before it is
    // still valid.
    record.bindings.push_back({0, 28});
    std::vector<uint8_t> bad = WriteCompiledSubProgram(record);
    EXPECT_EQ(ReadCompiledSubProgram(bad.data(), bad.data() + bad.size()), nullptr);
}

TEST_F(ProgramBuilder, ProgramBlockErrors)
{
    // Block names are case sensitive: "VP" does not count as "vp", and the whole shader is lost.
    EXPECT_EQ(VertexProgram("Program \"VP\" { SubProgram { \"a\" } }" + std::string(kFragment)), nullptr);
    EXPECT_TRUE(shader->errors.HasErrors());
    EXPECT_EQ(shader->errors.GetEntries().begin()->message, "Shader program had errors");
    // A second "vp" block is an error; it is neither merged with the first nor put in its place.
    EXPECT_EQ(VertexProgram("Program \"vp\" { SubProgram { \"a\" } } Program \"vp\" { SubProgram { \"b\" } "
                            "SubProgram { \"c\" } }" +
                            std::string(kFragment)),
              nullptr);
    EXPECT_EQ(shader->errors.GetEntries().begin()->message, "Shader program of type 'vp' already exists");
}
