#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runtime/foundation/math/Quaternionf.h"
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

namespace
{
Matrix4x4f Transposed(Matrix4x4f m)
{
    m.Transpose();
    return m;
}

Matrix4x4f AffineInverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    InvertMatrixAffine(m, out);
    return out;
}

Matrix4x4f DrawnMatrix(int index)
{
    Matrix4x4f m;
    std::memcpy(m.GetPtr(), DrawnVertexConstants() + 64 * index, 64);
    return m;
}
} // namespace

TEST(MetalProgramsTest, TheSixMatricesFollowTheDeviceProjectionAndAMovingObject)
{
    // Through the stage walk, and through planned stages (every stage's
    // parameters prepared) that write all six in order.
    for (const bool planned : {false, true})
    {
        MetalTestDevice t;
        t.StartFrame();
        MetalTestDraw draw(*t.device);
        if (planned)
            draw.fragmentParameters.PrepareForUse();
        GpuProgramParameters& p = draw.vertexParameters;
        const char* const names[6] = {"glstate_matrix_mvp",
                                      "glstate_matrix_modelview0",
                                      "_Object2World",
                                      "_World2Object",
                                      "glstate_matrix_transpose_modelview0",
                                      "glstate_matrix_invtrans_modelview0"};
        p.GetConstantBuffers()[0].size = 384;
        for (int i = 0; i < 6; ++i)
            p.AddMatrixParameter(names[i], 64 * i, 4, 4, 0, nullptr);
        p.PrepareForUse();
        p.GetConstantBuffers()[0].size = 384;

        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
        Matrix4x4f view, world;
        view.SetTRS(Vector3f(1, -2, 5), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(1, 1, -1));
        t.device->SetProjectionMatrix(projection);
        t.device->SetViewMatrix(view);
        // The projection the draws see is the device's: depth in Metal's range.
        Matrix4x4f deviceProjection = projection;
        t.device->CalculateDeviceProjection(deviceProjection, false, false);
        ASSERT_FALSE(CompareApproximately(deviceProjection, projection));
        EXPECT_TRUE(CompareApproximately(t.device->GetDeviceProjectionMatrix(), deviceProjection));
        EXPECT_TRUE(CompareApproximately(t.device->GetProjectionMatrix(), projection));
        for (int step = 0; step < 3; ++step)
        {
            world.SetTRS(Vector3f(float(step), 2, -3), Quaternionf(0.5f, -0.5f, 0.5f, 0.5f),
                         Vector3f(2, 0.5f, 1.5f + float(step)));
            t.device->SetWorldMatrix(world);
            if (step == 2)
            {
                // Only the projection changes the first matrix.
                projection.SetPerspective(40.0f, 1.5f, 0.3f, 100.0f);
                t.device->SetProjectionMatrix(projection);
                deviceProjection = projection;
                t.device->CalculateDeviceProjection(deviceProjection, false, false);
            }
            draw.SetShaders();
            draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
            const Matrix4x4f worldView = view * world;
            const Matrix4x4f expected[6] = {deviceProjection * worldView,
                                            worldView,
                                            world,
                                            AffineInverse(world),
                                            Transposed(worldView),
                                            Transposed(AffineInverse(worldView))};
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(CompareApproximately(DrawnMatrix(i), expected[i], 1e-4f))
                    << names[i] << " step " << step;
        }
        // An inverted projection flips the device projection's y for the next draw.
        t.device->SetInvertProjection(true);
        draw.SetShaders();
        draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
        Matrix4x4f inverted = deviceProjection;
        inverted[5] = -inverted[5];
        inverted[13] = -inverted[13];
        EXPECT_TRUE(CompareApproximately(DrawnMatrix(0), inverted * (view * world), 1e-4f));
        t.device->SetInvertProjection(false);
        // So does a flip between the draws of an object that only moves.
        draw.SetShaders();
        draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
        t.device->SetInvertProjection(true);
        Matrix4x4f moved = world;
        moved[12] += 1.0f;
        t.device->SetWorldMatrix(moved);
        draw.SetShaders();
        draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
        EXPECT_TRUE(CompareApproximately(DrawnMatrix(0), inverted * (view * moved), 1e-4f));
        t.device->SetInvertProjection(false);
        // And it moves on: each of the six follows it.
        for (int step = 0; step < 2; ++step)
        {
            moved[13] -= 2.5f;
            t.device->SetWorldMatrix(moved);
            draw.SetShaders();
            draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
            const Matrix4x4f movedView = view * moved;
            const Matrix4x4f expected[6] = {deviceProjection * movedView,
                                            movedView,
                                            moved,
                                            AffineInverse(moved),
                                            Transposed(movedView),
                                            Transposed(AffineInverse(movedView))};
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(CompareApproximately(DrawnMatrix(i), expected[i], 1e-4f))
                    << names[i] << " moving step " << step << (planned ? ", planned" : "");
        }

        // A new view (which resets the world) and then a singular one: the
        // inverses follow the view, not the one before.
        for (const Vector3f scale : {Vector3f(0.5f, 2, 1), Vector3f(1, 0, 1)})
        {
            view.SetTRS(Vector3f(-3, 1, 2), Quaternionf(-0.1f, 0.7f, 0.1f, 0.7f), scale);
            t.device->SetViewMatrix(view);
            t.device->SetWorldMatrix(world);
            draw.SetShaders();
            draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
            EXPECT_TRUE(CompareApproximately(DrawnMatrix(1), view * world, 1e-4f));
            EXPECT_TRUE(CompareApproximately(DrawnMatrix(3), AffineInverse(world), 1e-4f));
            EXPECT_TRUE(CompareApproximately(DrawnMatrix(5), Transposed(AffineInverse(view * world)), 1e-4f));
        }
        EXPECT_TRUE(CompareApproximately(DrawnMatrix(5), Matrix4x4f::zero));
        t.EndFrame();
    }
}

TEST(MetalProgramsTest, ADrawWithoutNewProgramsStartsFromThePreviousDrawsConstants)
{
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    draw.vertexParameters.AddValueParameter("_Tint", 32, kShaderParamFloat, 4, 0, nullptr);
    draw.vertexParameters.PrepareForUse();
    draw.vertexParameters.GetConstantBuffers()[0].size = 256;
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const std::vector<uint8_t> values = OneValue(tint, 4);
    std::memcpy(draw.vertexValues, values.data(), values.size());
    draw.SetShaders();
    draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
    draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
    // The second draw has a block of its own holding the first one's values.
    ASSERT_EQ(MetalGetDrawLog().size(), 2u);
    const MetalDrawRecord& first = MetalGetDrawLog()[0];
    const MetalDrawRecord& second = MetalGetDrawLog()[1];
    EXPECT_NE(first.vertexOffsets[0], second.vertexOffsets[0]);
    EXPECT_NE(first.fragmentOffsets[0], second.fragmentOffsets[0]);
    EXPECT_EQ(std::memcmp(second.vertexBuffers[0]->bytes.data() + second.vertexOffsets[0] + 32, tint, 16), 0);
    // New programs after it take another block again: every draw's block
    // stays as it was encoded.
    const float other[4] = {9, 9, 9, 9};
    const std::vector<uint8_t> otherValues = OneValue(other, 4);
    std::memcpy(draw.vertexValues, otherValues.data(), otherValues.size());
    draw.SetShaders();
    draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
    ASSERT_EQ(MetalGetDrawLog().size(), 3u);
    const MetalDrawRecord& third = MetalGetDrawLog()[2];
    EXPECT_NE(third.vertexOffsets[0], second.vertexOffsets[0]);
    EXPECT_NE(third.vertexOffsets[0], first.vertexOffsets[0]);
    EXPECT_EQ(std::memcmp(first.vertexBuffers[0]->bytes.data() + first.vertexOffsets[0] + 32, tint, 16), 0);
    EXPECT_EQ(std::memcmp(second.vertexBuffers[0]->bytes.data() + second.vertexOffsets[0] + 32, tint, 16), 0);
    EXPECT_EQ(std::memcmp(third.vertexBuffers[0]->bytes.data() + third.vertexOffsets[0] + 32, other, 16), 0);
    t.EndFrame();
}

namespace
{
// A prepared stream of float4 values of the first constant buffer, listed by
// index in the given order; value i is (10 + i) in every component.
std::vector<uint8_t> Float4Stream(const std::vector<uint32_t>& indices)
{
    std::vector<uint8_t> out;
    auto word = [&](uint32_t w)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&w);
        out.insert(out.end(), bytes, bytes + 4);
    };
    word(kValueBufferTerminator);
    for (uint32_t index : indices)
    {
        word(index);
        const float v = 10.0f + float(index);
        const float value[4] = {v, v, v, v};
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(value);
        out.insert(out.end(), bytes, bytes + sizeof(value));
    }
    word(kValueBufferTerminator);
    word(0);
    word(kValueBufferTerminator);
    return out;
}

float DrawnVertexFloat(int32_t offset)
{
    float v;
    std::memcpy(&v, DrawnVertexConstants() + offset, sizeof(v));
    return v;
}
} // namespace

// Streams list every value in order when the device prepares them, but any
// order or a part of the values is a stream too: each value lands where its
// own parameter says, also after the parameters are prepared anew or their
// buffer shrinks.
TEST(MetalProgramsTest, ValuesLandByTheirOwnIndicesWhateverTheStreamLists)
{
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    GpuProgramParameters& p = draw.vertexParameters;
    p.AddValueParameter("_PlanA", 0, kShaderParamFloat, 4, 0, nullptr);
    p.AddValueParameter("_PlanB", 16, kShaderParamFloat, 4, 0, nullptr);
    p.AddValueParameter("_PlanC", 32, kShaderParamFloat, 4, 0, nullptr);
    p.PrepareForUse();
    struct Case
    {
        std::vector<uint32_t> indices;
        bool addValue; // another value at 48 and the parameters prepared again first
        int32_t size;  // of the constant buffer
    };
    const Case cases[] = {
        {{0, 1, 2}, false, 256},   {{2, 0}, false, 256},    {{1}, false, 256},
        {{0, 1, 2}, false, 256},   {{2, 1, 0}, false, 256}, {{0, 1, 2, 3}, true, 256},
        {{0, 1, 2, 3}, false, 32}, {{3, 1}, false, 256},
    };
    for (const Case& c : cases)
    {
        if (c.addValue)
        {
            p.AddValueParameter("_PlanD", 48, kShaderParamFloat, 4, 0, nullptr);
            p.PrepareForUse();
        }
        p.GetConstantBuffers()[0].size = c.size;
        const std::vector<uint8_t> stream = Float4Stream(c.indices);
        ASSERT_LE(stream.size(), sizeof(draw.vertexValues));
        std::memcpy(draw.vertexValues, stream.data(), stream.size());
        draw.SetShaders();
        draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
        const dynamic_array<ValueParameter>& list = p.GetConstantBuffers()[0].values;
        for (uint32_t index = 0; index < list.size(); ++index)
        {
            const int32_t location = list[index].location;
            const bool listed = std::find(c.indices.begin(), c.indices.end(), index) != c.indices.end();
            const float value = 10.0f + float(index);
            // What the stream does not list keeps what the block held; what
            // falls outside the buffer is not written.
            if (!listed)
                continue;
            if (location + 16 <= c.size)
                EXPECT_EQ(DrawnVertexFloat(location), value)
                    << "index " << index << " of " << c.indices.size();
            else
                EXPECT_NE(DrawnVertexFloat(location), value)
                    << "index " << index << " of " << c.indices.size();
        }
    }
    t.EndFrame();
}

// Parameters made again in the same place (a shader reloaded) are new ones to
// the program, however alike their lists look.
TEST(MetalProgramsTest, ParametersMadeAgainInTheSamePlaceAreReadAfresh)
{
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    std::optional<GpuProgramParameters> parameters;
    for (const int32_t location : {0, 64, 128})
    {
        parameters.emplace();
        parameters->AddConstantBuffer("Values", 256, 0);
        parameters->AddValueParameter("_Moved", location, kShaderParamFloat, 4, 0, nullptr);
        parameters->PrepareForUse();
        const std::vector<uint8_t> stream = Float4Stream({0});
        GpuProgram* programs[kShaderStageCount] = {nullptr, draw.vertex};
        const GpuProgramParameters* params[kShaderStageCount] = {nullptr, &*parameters};
        const uint8_t* streams[kShaderStageCount] = {nullptr, stream.data()};
        t.device->SetShaders(programs, params, streams);
        draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
        EXPECT_EQ(DrawnVertexFloat(location), 10.0f) << "at " << location;
    }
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

// A world that only moves (its first three columns the same) has the
// matrices that follow its translation worked out again in part: every
// draw's six matrices are still bit for bit those of a full computation,
// which a view set anew forces.
TEST(MetalProgramsTest, AMovingWorldGivesTheBitsOfAFullComputation)
{
    // Through the stage walk, and through planned stages (every stage's
    // parameters prepared) that write all six in order.
    for (const bool planned : {false, true})
    {
        MetalTestDevice t;
        t.StartFrame();
        MetalTestDraw draw(*t.device);
        if (planned)
            draw.fragmentParameters.PrepareForUse();
        GpuProgramParameters& p = draw.vertexParameters;
        const char* const names[6] = {"glstate_matrix_mvp",
                                      "glstate_matrix_modelview0",
                                      "_Object2World",
                                      "_World2Object",
                                      "glstate_matrix_transpose_modelview0",
                                      "glstate_matrix_invtrans_modelview0"};
        for (int i = 0; i < 6; ++i)
            p.AddMatrixParameter(names[i], 64 * i, 4, 4, 0, nullptr);
        p.PrepareForUse();
        p.GetConstantBuffers()[0].size = 384;
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
        t.device->SetProjectionMatrix(projection);

        struct Case
        {
            const char* name;
            Vector3f viewScale;
            Vector3f worldScale;
        };
        const Case cases[] = {
            {"rotated and scaled", Vector3f(1, 1, -1), Vector3f(2, 0.5f, 1.5f)},
            {"singular world", Vector3f(1, 1, -1), Vector3f(1, 0, 1)},
            {"singular view", Vector3f(1, 0, 1), Vector3f(2, 0.5f, 1.5f)},
            {"both singular", Vector3f(0, 1, 1), Vector3f(1, 1, 0)},
            // Too small a world to invert alone, but not with the view.
            {"world singular alone", Vector3f(1000, 1000, -1000), Vector3f(1e-5f, 1e-5f, 1e-5f)},
        };
        for (const Case& c : cases)
        {
            Matrix4x4f view;
            view.SetTRS(Vector3f(1, -2, 5), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), c.viewScale);
            t.device->SetViewMatrix(view);
            for (int step = 0; step < 4; ++step)
            {
                Matrix4x4f world;
                world.SetTRS(Vector3f(0.7f * float(step), -3.1f * float(step), 2),
                             Quaternionf(0.5f, -0.5f, 0.5f, 0.5f), c.worldScale);
                if (step == 2)
                {
                    projection.SetPerspective(45.0f, 1.5f, 0.3f, 100.0f);
                    t.device->SetProjectionMatrix(projection);
                }
                t.device->SetWorldMatrix(world);
                draw.SetShaders();
                draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
                uint8_t moved[384];
                std::memcpy(moved, DrawnVertexConstants(), sizeof(moved));
                t.device->SetViewMatrix(view);
                t.device->SetWorldMatrix(world);
                draw.SetShaders();
                draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
                for (int i = 0; i < 6; ++i)
                    EXPECT_EQ(std::memcmp(moved + 64 * i, DrawnVertexConstants() + 64 * i, 64), 0)
                        << names[i] << ", " << c.name << ", step " << step << (planned ? ", planned" : "");
            }
        }
        t.EndFrame();
    }
}

// Each draw's values come from the stream it binds, whatever the stream held
// at the draw before (the same buffer, changed in place), whatever was written
// into the block meanwhile, and in a new frame.
TEST(MetalProgramsTest, EachDrawTakesItsValuesFromTheStreamItBinds)
{
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    draw.vertexParameters.AddValueParameter("_Tint", 32, kShaderParamFloat, 4, 0, nullptr);
    draw.vertexParameters.PrepareForUse();
    draw.fragmentParameters.AddValueParameter("_Color", 0, kShaderParamFloat, 4, 0, nullptr);
    draw.fragmentParameters.PrepareForUse();
    const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 10, 11, 12};
    auto setStream = [](uint8_t* to, const float* value)
    {
        const std::vector<uint8_t> stream = OneValue(value, 4);
        std::memcpy(to, stream.data(), stream.size());
    };
    auto drawn = [](bool vertex, const float* value)
    {
        const MetalDrawRecord& record = MetalGetDrawLog().back();
        const uint8_t* at = vertex ? record.vertexBuffers[0]->bytes.data() + record.vertexOffsets[0] + 32
                                   : record.fragmentBuffers[0]->bytes.data() + record.fragmentOffsets[0];
        return std::memcmp(at, value, 16) == 0;
    };
    auto drawAgain = [&]
    {
        draw.SetShaders();
        draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
    };
    setStream(draw.vertexValues, a);
    setStream(draw.fragmentValues, b);
    drawAgain();
    drawAgain();
    EXPECT_TRUE(drawn(true, a));
    EXPECT_TRUE(drawn(false, b));
    // The same streams changed in place: each stage reads its own anew.
    setStream(draw.fragmentValues, c);
    drawAgain();
    EXPECT_TRUE(drawn(true, a));
    EXPECT_TRUE(drawn(false, c));
    setStream(draw.vertexValues, b);
    drawAgain();
    EXPECT_TRUE(drawn(true, b));
    EXPECT_TRUE(drawn(false, c));
    // Values written past the stream (a bounded stream of their own) are
    // replaced by the stream's at the next draw.
    draw.SetShaders();
    const std::vector<uint8_t> other = OneValue(a, 4);
    draw.vertex->ApplyValues(draw.vertexParameters, other.data(), other.data() + other.size());
    draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
    EXPECT_TRUE(drawn(true, a));
    drawAgain();
    EXPECT_TRUE(drawn(true, b));
    // A new frame's block is no copy: the streams are read again.
    t.EndFrame();
    t.StartFrame();
    drawAgain();
    EXPECT_TRUE(drawn(true, b));
    EXPECT_TRUE(drawn(false, c));
    t.EndFrame();
}

// What a draw keeps of the bound stages' parameters and plans is let go as
// soon as they change: matrices placed again after SetShaders land at their
// new place in the next draw, and a program that made a plan for other
// parameters meanwhile reads the bound ones' streams by their own plan.
TEST(MetalProgramsTest, BoundParametersChangedBetweenDrawsAreReadAfresh)
{
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    GpuProgramParameters& p = draw.vertexParameters;
    p.AddValueParameter("_Tint", 32, kShaderParamFloat, 4, 0, nullptr);
    p.AddMatrixParameter("_Object2World", 64, 4, 4, 0, nullptr);
    p.PrepareForUse();
    draw.fragmentParameters.PrepareForUse();
    const float tint[4] = {1, 2, 3, 4};
    const std::vector<uint8_t> stream = OneValue(tint, 4);
    std::memcpy(draw.vertexValues, stream.data(), stream.size());
    const DrawRange range{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1};
    t.device->SetWorldMatrix(Translation(5, 6, 7));
    draw.SetShaders();
    draw.Draw({range});
    draw.SetShaders();
    draw.Draw({range});
    EXPECT_EQ(DrawnMatrix(1), Translation(5, 6, 7));

    // Placed again after SetShaders: the draw writes the matrix at 128.
    p.AddMatrixParameter("_Object2World", 128, 4, 4, 0, nullptr);
    p.PrepareForUse();
    t.device->SetWorldMatrix(Translation(8, 9, 10));
    draw.Draw({range});
    EXPECT_EQ(DrawnMatrix(2), Translation(8, 9, 10));

    // The vertex program makes a plan for parameters with a value at 0; the
    // bound ones still put their value at 32.
    GpuProgramParameters other;
    other.AddConstantBuffer("Other", 256, 0);
    other.AddValueParameter("_Other", 0, kShaderParamFloat, 4, 0, nullptr);
    other.PrepareForUse();
    draw.SetShaders();
    draw.Draw({range});
    const float otherValue[4] = {9, 9, 9, 9};
    const std::vector<uint8_t> otherStream = OneValue(otherValue, 4);
    draw.vertex->ApplyValues(other, otherStream.data(), nullptr);
    const float newTint[4] = {5, 6, 7, 8};
    const std::vector<uint8_t> newStream = OneValue(newTint, 4);
    std::memcpy(draw.vertexValues, newStream.data(), newStream.size());
    draw.SetShaders();
    draw.Draw({range});
    EXPECT_EQ(std::memcmp(DrawnVertexConstants() + 32, newTint, 16), 0);
    EXPECT_NE(std::memcmp(DrawnVertexConstants(), otherValue, 16), 0);
    t.EndFrame();
}

// Streams of runs of every length a program has, bound again and again: each
// value lands at its place, also when the stream lists two of them the other
// way round.
TEST(MetalProgramsTest, RunsOfAnyLengthLandWhereTheirParametersSay)
{
    for (const uint32_t count : {1u, 3u, 4u, 5u, 8u, 11u, 12u, 16u})
        // In order, the first and last swapped, or the last two (in the last
        // four words checked) swapped.
        for (const int swapped : {0, 1, 2})
        {
            MetalTestDevice t;
            t.StartFrame();
            MetalTestDraw draw(*t.device);
            GpuProgramParameters& p = draw.vertexParameters;
            // Names sort as the locations go, so the list is in place order.
            for (uint32_t i = 0; i < count; ++i)
            {
                const std::string name = "_Run" + std::string(1, char('A' + i));
                p.AddValueParameter(name.c_str(), int(16 * i), kShaderParamFloat, 4, 0, nullptr);
            }
            p.PrepareForUse();
            draw.fragmentParameters.PrepareForUse();
            std::vector<uint32_t> indices(count);
            for (uint32_t i = 0; i < count; ++i)
                indices[i] = i;
            if (swapped == 1 && count > 1)
                std::swap(indices[0], indices[count - 1]);
            if (swapped == 2 && count > 1)
                std::swap(indices[count - 2], indices[count - 1]);
            const std::vector<uint8_t> stream = Float4Stream(indices);
            GpuProgram* programs[kShaderStageCount] = {nullptr, draw.vertex, draw.fragment};
            const GpuProgramParameters* params[kShaderStageCount] = {nullptr, &p, &draw.fragmentParameters};
            const uint8_t* streams[kShaderStageCount] = {nullptr, stream.data(), draw.fragmentValues};
            for (int pass = 0; pass < 3; ++pass)
            {
                t.device->SetShaders(programs, params, streams);
                draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
                for (uint32_t i = 0; i < count; ++i)
                    EXPECT_EQ(DrawnVertexFloat(int32_t(16 * i)), 10.0f + float(i))
                        << count << " values, "
                        << (swapped == 0   ? "in order"
                            : swapped == 1 ? "ends swapped"
                                           : "last two swapped")
                        << ", value " << i << ", pass " << pass;
            }
            t.EndFrame();
        }
}

// Both stages of a moving object's draws read the model-view's inverse: the
// second stage's, worked out apart from the first's, has the same bits.
TEST(MetalProgramsTest, BothStagesOfAMovingObjectGetTheSameInverse)
{
    MetalTestDevice t;
    t.StartFrame();
    MetalTestDraw draw(*t.device);
    for (GpuProgramParameters* p : {&draw.vertexParameters, &draw.fragmentParameters})
    {
        p->AddMatrixParameter("glstate_matrix_invtrans_modelview0", 0, 4, 4, 0, nullptr);
        p->AddMatrixParameter("_World2Object", 64, 4, 4, 0, nullptr);
        p->PrepareForUse();
    }
    Matrix4x4f view;
    view.SetTRS(Vector3f(1, -2, 5), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(1, 1, -1));
    t.device->SetViewMatrix(view);
    for (int step = 0; step < 4; ++step)
    {
        Matrix4x4f world;
        world.SetTRS(Vector3f(0.7f * float(step), -3.1f * float(step), 2),
                     Quaternionf(0.5f, -0.5f, 0.5f, 0.5f), Vector3f(2, 0.5f, 1.5f));
        t.device->SetWorldMatrix(world);
        draw.SetShaders();
        draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
        const MetalDrawRecord& record = MetalGetDrawLog().back();
        const uint8_t* fragment = record.fragmentBuffers[0]->bytes.data() + record.fragmentOffsets[0];
        EXPECT_EQ(std::memcmp(DrawnVertexConstants(), fragment, 128), 0) << "step " << step;
    }
    t.EndFrame();
}

// Both stages with a run of eight values, planned: a stream of either stage
// that lists its values the other way round still lands where its
// parameters say, and so does the other stage's.
TEST(MetalProgramsTest, EitherStagesStreamOutOfOrderLandsWhereItsParametersSay)
{
    for (const int swappedStage : {0, int(kShaderStageVertex), int(kShaderStageFragment)})
    {
        MetalTestDevice t;
        t.StartFrame();
        MetalTestDraw draw(*t.device);
        for (GpuProgramParameters* p : {&draw.vertexParameters, &draw.fragmentParameters})
        {
            for (uint32_t i = 0; i < 8; ++i)
            {
                const std::string name = "_Run" + std::string(1, char('A' + i));
                p->AddValueParameter(name.c_str(), int(16 * i), kShaderParamFloat, 4, 0, nullptr);
            }
            p->PrepareForUse();
        }
        std::vector<uint32_t> inOrder(8), swapped(8);
        for (uint32_t i = 0; i < 8; ++i)
            inOrder[i] = swapped[i] = i;
        std::swap(swapped[6], swapped[7]);
        const std::vector<uint8_t> vertexStream =
            Float4Stream(swappedStage == kShaderStageVertex ? swapped : inOrder);
        const std::vector<uint8_t> fragmentStream =
            Float4Stream(swappedStage == kShaderStageFragment ? swapped : inOrder);
        GpuProgram* programs[kShaderStageCount] = {nullptr, draw.vertex, draw.fragment};
        const GpuProgramParameters* params[kShaderStageCount] = {nullptr, &draw.vertexParameters,
                                                                 &draw.fragmentParameters};
        const uint8_t* streams[kShaderStageCount] = {nullptr, vertexStream.data(), fragmentStream.data()};
        for (int pass = 0; pass < 3; ++pass)
        {
            t.device->SetShaders(programs, params, streams);
            draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
            const MetalDrawRecord& record = MetalGetDrawLog().back();
            const uint8_t* fragmentConstants =
                record.fragmentBuffers[0]->bytes.data() + record.fragmentOffsets[0];
            for (uint32_t i = 0; i < 8; ++i)
            {
                float fragmentValue;
                std::memcpy(&fragmentValue, fragmentConstants + 16 * i, sizeof(fragmentValue));
                EXPECT_EQ(DrawnVertexFloat(int32_t(16 * i)), 10.0f + float(i))
                    << "vertex value " << i << ", swapped stage " << swappedStage << ", pass " << pass;
                EXPECT_EQ(fragmentValue, 10.0f + float(i))
                    << "fragment value " << i << ", swapped stage " << swappedStage << ", pass " << pass;
            }
        }
        t.EndFrame();
    }
}

// Both stages with runs of whole groups of four, planned, the vertex stage's
// after all six built-in matrices in order (as most programs have them),
// drawn draw after draw of a moving object with new values each time: every
// block, up to the end of the ring's buffer and past it in the next one,
// holds the values and the world of its own draw.
TEST(MetalProgramsTest, PlannedPairsOfRunsLandInEveryBlockUpToAndPastTheBufferEnd)
{
    struct Case
    {
        uint32_t vertexCount, fragmentCount;
    };
    const char* const builtins[6] = {
        "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
        "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0"};
    constexpr int kMatrixBytes = 6 * 64;
    for (const Case c : {Case{4, 16}, Case{8, 8}, Case{12, 4}, Case{16, 12}})
    {
        MetalTestDevice t;
        t.StartFrame();
        MetalTestDraw draw(*t.device);
        std::vector<uint8_t> streams[2];
        for (int s = 0; s < 2; ++s)
        {
            GpuProgramParameters& p = s == 0 ? draw.vertexParameters : draw.fragmentParameters;
            const uint32_t count = s == 0 ? c.vertexCount : c.fragmentCount;
            const int first = s == 0 ? kMatrixBytes : 0;
            std::vector<uint32_t> indices(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                const std::string name = "_Run" + std::string(1, char('A' + i));
                p.AddValueParameter(name.c_str(), first + int(16 * i), kShaderParamFloat, 4, 0, nullptr);
                indices[i] = i;
            }
            if (s == 0)
                for (int m = 0; m < 6; ++m)
                    p.AddMatrixParameter(builtins[m], 64 * m, 4, 4, 0, nullptr);
            p.PrepareForUse();
            p.GetConstantBuffers()[0].size = first + int(16 * count);
            streams[s] = Float4Stream(indices);
        }
        GpuProgram* programs[kShaderStageCount] = {nullptr, draw.vertex, draw.fragment};
        const GpuProgramParameters* params[kShaderStageCount] = {nullptr, &draw.vertexParameters,
                                                                 &draw.fragmentParameters};
        const uint8_t* values[kShaderStageCount] = {nullptr, streams[0].data(), streams[1].data()};
        // Blocks of 512 bytes a draw at least: this many cross the end.
        const int draws = int(MetalConstantBufferRing::kBufferSize / 512) + 8;
        const MetalBuffer* firstBuffer = nullptr;
        bool crossed = false;
        for (int d = 0; d < draws; ++d)
        {
            // The last few in the next frame, with its pass open before they
            // bind their programs again, as the frame's first block is laid
            // out anew.
            if (d == draws - 4)
            {
                t.EndFrame();
                t.StartFrame();
                t.device->EnsureRenderPassMetal();
            }
            // The first float of each value is the draw's and the value's,
            // and so is the world's translation.
            for (int s = 0; s < 2; ++s)
                for (uint32_t i = 0, n = s == 0 ? c.vertexCount : c.fragmentCount; i < n; ++i)
                {
                    const float v = float(d * 100 + int(i));
                    std::memcpy(streams[s].data() + 4 + 20 * i + 4, &v, sizeof(v));
                }
            t.device->SetWorldMatrix(Translation(float(d), 1, 2));
            t.device->SetShaders(programs, params, values);
            draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
            const MetalDrawRecord& record = MetalGetDrawLog().back();
            if (firstBuffer == nullptr)
                firstBuffer = record.vertexBuffers[0];
            crossed = crossed || record.vertexBuffers[0] != firstBuffer;
            const uint8_t* constants[2] = {record.vertexBuffers[0]->bytes.data() + record.vertexOffsets[0],
                                           record.fragmentBuffers[0]->bytes.data() +
                                               record.fragmentOffsets[0]};
            float world[16];
            std::memcpy(world, constants[0] + 128, sizeof(world));
            ASSERT_EQ(world[12], float(d))
                << c.vertexCount << " and " << c.fragmentCount << " values, draw " << d;
            ASSERT_EQ(world[13], 1.0f);
            for (int s = 0; s < 2; ++s)
                for (uint32_t i = 0, n = s == 0 ? c.vertexCount : c.fragmentCount; i < n; ++i)
                {
                    float drawn[2];
                    std::memcpy(drawn, constants[s] + (s == 0 ? kMatrixBytes : 0) + 16 * i, sizeof(drawn));
                    ASSERT_EQ(drawn[0], float(d * 100 + int(i)))
                        << c.vertexCount << " and " << c.fragmentCount << " values, draw " << d << ", stage "
                        << s << ", value " << i;
                    ASSERT_EQ(drawn[1], 10.0f + float(i));
                }
        }
        EXPECT_TRUE(crossed) << c.vertexCount << " and " << c.fragmentCount << " values";
        t.EndFrame();
    }
}

// With the stand-in's log off, a draw like the last one binds, commits and
// counts itself without a call and writes its matrices after: each draw's
// constants, offsets and counts are those of the same draws with the log on,
// through the end of a buffer, a moved base vertex, an indexed draw and a new
// frame, and nothing is recorded.
TEST(MetalProgramsTest, DrawsWithTheLogOffLandAsLoggedOnes)
{
    struct Drawn
    {
        std::vector<uint8_t> vertex, fragment;
        size_t vertexOffset = 0, fragmentOffset = 0;
        int encoderDraws = 0;
        GfxDeviceStats::DrawCounters counters;
    };
    const char* const builtins[6] = {
        "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
        "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0"};
    constexpr int kMatrixBytes = 6 * 64;
    constexpr uint32_t kVertexValues = 8, kFragmentValues = 4;
    // Blocks of 768 bytes: this many cross the end of the first buffer.
    const int draws = int(MetalConstantBufferRing::kBufferSize / 768) + 8;
    auto run = [&](bool logging)
    {
        std::vector<Drawn> out;
        MetalTestDevice t;
        t.StartFrame();
        MetalTestDraw draw(*t.device);
        std::vector<uint8_t> streams[2];
        for (int s = 0; s < 2; ++s)
        {
            GpuProgramParameters& p = s == 0 ? draw.vertexParameters : draw.fragmentParameters;
            const uint32_t count = s == 0 ? kVertexValues : kFragmentValues;
            const int first = s == 0 ? kMatrixBytes : 0;
            std::vector<uint32_t> indices(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                const std::string name = "_Quiet" + std::string(1, char('A' + i));
                p.AddValueParameter(name.c_str(), first + int(16 * i), kShaderParamFloat, 4, 0, nullptr);
                indices[i] = i;
            }
            if (s == 0)
                for (int m = 0; m < 6; ++m)
                    p.AddMatrixParameter(builtins[m], 64 * m, 4, 4, 0, nullptr);
            p.PrepareForUse();
            p.GetConstantBuffers()[0].size = first + int(16 * count);
            streams[s] = Float4Stream(indices);
        }
        const uint16_t indices[3] = {0, 1, 2};
        IndexBuffer* indexBuffer = t.device->CreateIndexBuffer();
        t.device->UpdateBuffer(indexBuffer, 0, 0, sizeof(indices), indices);
        GpuProgram* programs[kShaderStageCount] = {nullptr, draw.vertex, draw.fragment};
        const GpuProgramParameters* params[kShaderStageCount] = {nullptr, &draw.vertexParameters,
                                                                 &draw.fragmentParameters};
        const uint8_t* values[kShaderStageCount] = {nullptr, streams[0].data(), streams[1].data()};
        MetalSetLogging(logging);
        for (int d = 0; d < draws; ++d)
        {
            if (d == draws - 4)
            {
                t.EndFrame();
                t.StartFrame();
            }
            for (int s = 0; s < 2; ++s)
                for (uint32_t i = 0, n = s == 0 ? kVertexValues : kFragmentValues; i < n; ++i)
                {
                    const float v = float(d * 100 + int(i));
                    std::memcpy(streams[s].data() + 4 + 20 * i + 4, &v, sizeof(v));
                }
            t.device->SetShaders(programs, params, values);
            // A moved base vertex binds the stream anew, and back; one draw
            // is indexed; one object is drawn again, moved, without binding
            // its programs again.
            for (int again = 0; again < (d == 9 ? 2 : 1); ++again)
            {
                t.device->SetWorldMatrix(Translation(float(d), 1 + float(again), 2));
                const DrawRange range{kPrimitiveTriangles, 0, 3, d == 7 ? 1u : 0u, 0, 3, 1};
                VertexStream stream{draw.vertices, 12};
                t.device->DrawBuffers(d == 11 ? indexBuffer : nullptr, &stream, 1, &range, 1,
                                      draw.declaration, 1);
                const MetalRenderCommandEncoder* encoder = CurrentMetalEncoder();
                Drawn drawn;
                drawn.vertexOffset = encoder->state.vertexOffsets[0];
                drawn.fragmentOffset = encoder->state.fragmentOffsets[0];
                const uint8_t* vertex = encoder->state.vertexBuffers[0]->bytes.data() + drawn.vertexOffset;
                const uint8_t* fragment =
                    encoder->state.fragmentBuffers[0]->bytes.data() + drawn.fragmentOffset;
                drawn.vertex.assign(vertex, vertex + kMatrixBytes + 16 * kVertexValues);
                drawn.fragment.assign(fragment, fragment + 16 * kFragmentValues);
                drawn.encoderDraws = encoder->draws;
                drawn.counters = t.device->GetFrameStats().GetCounters();
                out.push_back(std::move(drawn));
            }
        }
        MetalSetLogging(true);
        EXPECT_EQ(MetalGetDrawLog().empty(), !logging);
        t.device->DeleteBuffer(indexBuffer);
        t.EndFrame();
        return out;
    };
    const std::vector<Drawn> logged = run(true), quiet = run(false);
    ASSERT_EQ(quiet.size(), logged.size());
    for (size_t d = 0; d < logged.size(); ++d)
    {
        ASSERT_EQ(quiet[d].vertexOffset, logged[d].vertexOffset) << "draw " << d;
        ASSERT_EQ(quiet[d].fragmentOffset, logged[d].fragmentOffset) << "draw " << d;
        ASSERT_EQ(quiet[d].vertex, logged[d].vertex) << "draw " << d;
        ASSERT_EQ(quiet[d].fragment, logged[d].fragment) << "draw " << d;
        ASSERT_EQ(quiet[d].encoderDraws, logged[d].encoderDraws) << "draw " << d;
        ASSERT_EQ(std::memcmp(&quiet[d].counters, &logged[d].counters, sizeof(logged[d].counters)), 0)
            << "draw " << d;
    }
    float world[16];
    std::memcpy(world, quiet.back().vertex.data() + 128, sizeof(world));
    EXPECT_EQ(world[12], float(draws - 1));
}

// The planned vertex and fragment stages bound again draw after draw, then
// with a program at one of the other stages as well, then without it: the
// other stage is bound and let go as asked, and the values still land.
TEST(MetalProgramsTest, AProgramAtAnotherStageBetweenPlannedDrawsIsBoundAndLetGo)
{
    for (const int other : {3, 4, 5})
    {
        MetalTestDevice t;
        t.StartFrame();
        MetalTestDraw draw(*t.device);
        std::vector<uint8_t> streams[2];
        std::vector<uint32_t> indices(8);
        for (uint32_t i = 0; i < 8; ++i)
            indices[i] = i;
        for (int s = 0; s < 2; ++s)
        {
            GpuProgramParameters& p = s == 0 ? draw.vertexParameters : draw.fragmentParameters;
            for (uint32_t i = 0; i < 8; ++i)
            {
                const std::string name = "_Run" + std::string(1, char('A' + i));
                p.AddValueParameter(name.c_str(), int(16 * i), kShaderParamFloat, 4, 0, nullptr);
            }
            p.PrepareForUse();
            streams[s] = Float4Stream(indices);
        }
        GpuProgram* programs[kShaderStageCount] = {nullptr, draw.vertex, draw.fragment};
        const GpuProgramParameters* params[kShaderStageCount] = {nullptr, &draw.vertexParameters,
                                                                 &draw.fragmentParameters};
        const uint8_t* values[kShaderStageCount] = {nullptr, streams[0].data(), streams[1].data()};
        auto drawWith = [&](GpuProgram* atOther)
        {
            programs[other] = atOther;
            t.device->SetShaders(programs, params, values);
            draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
            for (uint32_t i = 0; i < 8; ++i)
                ASSERT_EQ(DrawnVertexFloat(int32_t(16 * i)), 10.0f + float(i)) << "stage " << other;
        };
        drawWith(nullptr);
        drawWith(nullptr);
        EXPECT_FALSE(t.device->IsShaderStageActive(ShaderStage(other)));
        drawWith(draw.vertex);
        EXPECT_TRUE(t.device->IsShaderStageActive(ShaderStage(other))) << "stage " << other;
        drawWith(nullptr);
        EXPECT_FALSE(t.device->IsShaderStageActive(ShaderStage(other))) << "stage " << other;
        t.EndFrame();
    }
}
