#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "tests/gfxdevice/metal/MetalTestDevice.h"
#include "tests/support/ReportCapture.h"

namespace
{
GpuProgram* Compile(const char* source, int32_t type = kGpuProgramTypeMetalVertex)
{
    GpuProgramCreateOutput output;
    return GpuProgramMetal::Create(type, reinterpret_cast<const uint8_t*>(source), std::strlen(source),
                                   output);
}

// A prepared value stream for one constant-buffer parameter (index 0).
std::vector<uint8_t> OneValue(const float* values, size_t count)
{
    std::vector<uint8_t> out;
    auto word = [&](uint32_t w)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&w);
        out.insert(out.end(), bytes, bytes + 4);
    };
    word(kValueBufferTerminator);
    word(0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    out.insert(out.end(), bytes, bytes + count * sizeof(float));
    word(kValueBufferTerminator);
    word(0);
    word(kValueBufferTerminator);
    return out;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// The vertex stage's constants of the last recorded draw.
const uint8_t* DrawnVertexConstants()
{
    const MetalDrawRecord& record = MetalGetDrawLog().back();
    return record.vertexBuffers[0]->bytes.data() + record.vertexOffsets[0];
}
} // namespace

TEST(MetalProgramsTest, ASourceWithoutTheEntryPointIsNotSupported)
{
    ReportCapture capture;
    MetalTestDevice t;
    GpuProgram* program = Compile("vertex float4 other_main() { return float4(0); }\n");
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(capture.ConsoleContains("Metal: Failed to get shader entry point 'xlatMtlMain'\n"));
    t.device->DestroyGpuProgram(program);
    GpuProgram* good = Compile(MetalTestDraw::kVertexSource);
    EXPECT_TRUE(good->IsSupported());
    EXPECT_EQ(good->GetStage(), kShaderStageVertex);
    t.device->DestroyGpuProgram(good);
}

TEST(MetalProgramsTest, ACompileErrorIsPrintedWithTheSource)
{
    ReportCapture capture;
    MetalTestDevice t;
    t.expectedRefusals = 1;
    GpuProgram* program =
        Compile("fragment half4 xlatMtlMain() { return half4(1); ]\n", kGpuProgramTypeMetalFragment);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(program->GetStage(), kShaderStageFragment);
    EXPECT_TRUE(capture.ConsoleContains("Compilation failed\nunbalanced brackets\n\n"));
    EXPECT_TRUE(capture.ConsoleContains("fragment half4 xlatMtlMain() { return half4(1); ]"));
    t.device->DestroyGpuProgram(program);
}

TEST(MetalProgramsTest, ValuesAreConvertedByTheirParameterType)
{
    struct Case
    {
        int type;
        bool matrix;
        int columns;
        std::vector<float> values;
        std::vector<uint8_t> expected;
    };
    std::vector<float> matrix(16, 0.0f);
    matrix[0] = -3.0f;
    matrix[1] = 70000.0f;
    const uint16_t minus3 = uint16_t(-3);
    const float two = 2.0f;
    uint32_t twoBits;
    std::memcpy(&twoBits, &two, 4);
    const Case cases[] = {
        {kShaderParamBool, false, 4, {1.5f, 0.0f, -2.0f, 0.0f}, {1, 0, 1, 0}},
        {4, false, 2, {-3.0f, 7.9f, 0, 0}, {uint8_t(minus3), uint8_t(minus3 >> 8), 7, 0}},
        // Matrices convert through unsigned 32 bits: -3 becomes 0, 70000 keeps its low 16 bits.
        {4, true, 4, matrix, {0, 0, uint8_t(70000 & 0xFF), uint8_t((70000 >> 8) & 0xFF)}},
        {3, false, 1, {1.0f, 0, 0, 0}, {0x00, 0x3C}},
        {kShaderParamInt, false, 2, {-2.7f, 3.9f, 0, 0}, {0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}},
        {kShaderParamFloat,
         false,
         1,
         {2.0f, 9, 9, 9},
         {uint8_t(twoBits), uint8_t(twoBits >> 8), uint8_t(twoBits >> 16), uint8_t(twoBits >> 24)}},
    };
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    for (const Case& c : cases)
    {
        GpuProgramParameters parameters;
        parameters.AddConstantBuffer("Values", 256, 0);
        if (c.matrix)
            parameters.AddMatrixParameter("m", 16, 4, 4, 0, nullptr);
        else
            parameters.AddValueParameter("v", 16, kShaderParamFloat, c.columns, 0, nullptr);
        parameters.GetConstantBuffers()[0].values[0].type = c.type;
        parameters.PrepareForUse();
        const std::vector<uint8_t> values = OneValue(c.values.data(), c.values.size() < 16 ? 4 : 16);
        GpuProgram* programs[kShaderStageCount] = {nullptr, draw.vertex};
        const GpuProgramParameters* params[kShaderStageCount] = {nullptr, &parameters};
        const uint8_t* streams[kShaderStageCount] = {nullptr, values.data()};
        t.device->SetShaders(programs, params, streams);
        const uint8_t* written = t.device->ConstantRing().StageConstants(kShaderStageVertex) + 16;
        EXPECT_EQ(std::vector<uint8_t>(written, written + c.expected.size()), c.expected)
            << "type " << c.type;
    }
    t.EndFrame();
}

TEST(MetalProgramsTest, BuiltinMatricesAreWrittenForEachDraw)
{
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    GpuProgramParameters& p = draw.vertexParameters;
    p.AddMatrixParameter("glstate_matrix_mvp", 0, 4, 4, 0, nullptr);
    p.AddMatrixParameter("glstate_matrix_modelview0", 64, 4, 4, 0, nullptr);
    p.AddMatrixParameter("_Object2World", 128, 4, 4, 0, nullptr);
    p.AddMatrixParameter("_World2Object", 192, 4, 4, 0, nullptr);
    p.PrepareForUse();
    ASSERT_EQ(p.GetBuiltinMatrices()[2].location, 128);
    p.GetConstantBuffers()[0].size = 256;

    t.device->SetWorldMatrix(Translation(1, 2, 3));
    t.device->SetViewMatrix(Translation(0, 0, -5)); // resets the world matrix
    draw.SetShaders();
    draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
    Matrix4x4f object2World, modelView;
    std::memcpy(&object2World, DrawnVertexConstants() + 128, 64);
    std::memcpy(&modelView, DrawnVertexConstants() + 64, 64);
    EXPECT_TRUE(CompareApproximately(object2World, Matrix4x4f::identity));
    EXPECT_TRUE(CompareApproximately(modelView, Translation(0, 0, -5)));

    // A singular world matrix has no inverse: all zeros.
    Matrix4x4f flat = Matrix4x4f::identity;
    flat[5] = 0.0f;
    t.device->SetWorldMatrix(flat);
    draw.SetShaders();
    draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
    Matrix4x4f world2Object;
    std::memcpy(&world2Object, DrawnVertexConstants() + 192, 64);
    EXPECT_TRUE(CompareApproximately(world2Object, Matrix4x4f::zero));
    // Each draw has a block of its own.
    ASSERT_EQ(MetalGetDrawLog().size(), 2u);
    EXPECT_NE(MetalGetDrawLog()[0].vertexOffsets[0], MetalGetDrawLog()[1].vertexOffsets[0]);
    t.EndFrame();
}

TEST(MetalProgramsTest, DestroyingABoundProgramEmptiesItsStage)
{
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    draw.SetShaders();
    EXPECT_TRUE(t.device->IsShaderStageActive(kShaderStageFragment));
    t.device->DestroyGpuProgram(draw.fragment);
    draw.fragment = nullptr;
    EXPECT_FALSE(t.device->IsShaderStageActive(kShaderStageFragment));
    EXPECT_TRUE(t.device->IsShaderStageActive(kShaderStageVertex));
    t.EndFrame();
}

TEST(MetalProgramsTest, TheBaseFactoryMakesMetalPrograms)
{
    MetalTestDevice t;
    GpuProgramCreateOutput output;
    GpuProgram* program = t.device->CreateGpuProgram(
        kGpuProgramTypeMetalFragment, reinterpret_cast<const uint8_t*>(MetalTestDraw::kFragmentSource),
        std::strlen(MetalTestDraw::kFragmentSource), output);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    t.device->SetGpuProgramName(program, "Hidden/Blit");
    EXPECT_EQ(static_cast<GpuProgramMetal*>(program)->GetDebugName(), "Hidden/Blit");
    t.device->DestroyGpuProgram(program);
}
