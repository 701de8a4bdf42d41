/*
 * Runs draws and transform-feedback skinning on a device whose GL calls are recorded, and compares
 * the calls, counters and generated shader texts with exact expectations. The draw tests share one
 * pattern: make a first draw to settle the state, clear the recorder, then draw again and look
 * only at what the second one sent. ColouredDraws supplies a complete program for this by
 * answering the driver's uniform queries itself. The skinning tests cover how the bone count and
 * the capabilities select a way to pass the bones, how program keys are packed, and the text
 * generated for each way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/gfxdevice/gles/ConstantBufferSetGLES.h"
#include "runtime/gfxdevice/gles/TransformFeedbackSkinningGLES.h"
#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/gfx/MapPropertySheet.h"

// The draw side and GPU skinning of the OpenGL ES device over the recorded
// driver.

TEST(DrawBuffersGLES, StatisticsCountOneCallAndEveryRange)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t count;
        // Expected for one range. A strip of 5 vertices gives 5 - 2 = 3 triangles, 8 quad vertices
        // give 2 quads or 4 triangles, and 4 line-strip vertices give 3 lines. The last two cases
        // are too short for a primitive and must count 0, not a negative number or a wrapped one.
        int primitives;
    } cases[] = {
        {kPrimitiveTriangles, 9, 3},     {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveQuads, 8, 4},
        {kPrimitiveLines, 6, 3},         {kPrimitiveLineStrip, 4, 3},     {kPrimitivePoints, 7, 7},
        {kPrimitiveTriangleStrip, 1, 0}, {kPrimitiveLineStrip, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Three ranges in one call, so that a counter stepped per call cannot be mistaken for one
        // stepped per range.
        DrawRange ranges[3];
        for (DrawRange& range : ranges)
        {
            range.topology = c.topology;
            range.vertexCount = c.count;
            range.instanceCount = 1;
        }
        // The counters add up over draws, so each case starts from zero.
        device.ResetFrameStats();
        device.DrawBuffers(nullptr, nullptr, 0, ranges, 3, declaration, 1);
        const GfxDeviceStats::DrawCounters& counters = device.GetFrameStats().GetCounters();
        EXPECT_EQ(counters.drawCalls, 1) << c.topology;
        EXPECT_EQ(counters.drawRanges, 3) << c.topology;
        EXPECT_EQ(counters.primitives, 3 * c.primitives) << c.topology << " " << c.count;
        EXPECT_EQ(counters.primitivesAgain, 3 * c.primitives);
        EXPECT_EQ(counters.vertices, int(3 * c.count));
    }
    device.ResetFrameStats();
    // With no ranges the draw counts nothing, and the null declaration does no harm.
    device.DrawBuffers(nullptr, nullptr, 0, nullptr, 0, nullptr, 1);
    EXPECT_EQ(device.GetFrameStats().GetCounters().drawCalls, 0);
}

TEST(DrawBuffersGLES, UniformBlocksAreKeyedByNameAndSizeAndUploadOnlyChanges)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    device.RegisterConstantBuffer(5, 128);
    device.RegisterConstantBuffer(5, 128);
    EXPECT_EQ(device.GetConstantBufferSet().GetCount(), 1u);
    // Same name with another size is a block of its own. Both new values need more than 16 bits: a
    // key keeping only the low 16 would turn size 65536 into 0 and name 0x10005 into 5.
    device.RegisterConstantBuffer(5, 65536);
    device.RegisterConstantBuffer(0x10005, 128);
    EXPECT_EQ(device.GetConstantBufferSet().GetCount(), 3u);

    // The first draw uploads each of the three blocks, although nothing has been written to them
    // yet.
    device.BeforeDrawCall();
    int uploads = device.GetConstantBufferSet().GetUploadCount();
    EXPECT_EQ(uploads, 3);
    const float matrix[16] = {1, 2, 3, 4};
    // 64 bytes at offset 64 end exactly at 128, the last position that fits. The second, identical
    // write changes nothing, and the two together cost one upload.
    device.WriteUniformBlock(MakeConstantBufferKey(5, 128), 2, 64, matrix, 64);
    device.WriteUniformBlock(MakeConstantBufferKey(5, 128), 2, 64, matrix, 64);
    // Outside the block: ignored.
    device.WriteUniformBlock(MakeConstantBufferKey(5, 128), 2, 100, matrix, 64);
    // Cleared after the writes, so the bind counted below belongs to the next draw: one changed
    // block, one bind, while the other two blocks stay as they are.
    recorded.recorder.Clear();
    device.BeforeDrawCall();
    EXPECT_EQ(device.GetConstantBufferSet().GetUploadCount(), uploads + 1);
    EXPECT_EQ(recorded.recorder.Count("glBindBufferBase"), 1u);
    // Nothing was written since the last draw, so the upload count must not move.
    device.BeforeDrawCall();
    EXPECT_EQ(device.GetConstantBufferSet().GetUploadCount(), uploads + 1);
}

TEST(DrawBuffersGLES, ProgramSwitchSendsEveryBuiltinMatrixAgain)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    device.BeforeDrawCall();
    // After a draw bit 4 is still set. The program switch adds bits 1 and 2, giving 4 + 2 + 1 = 7.
    // The 7 passed to UseProgramGLES is the program and has nothing to do with this mask.
    EXPECT_EQ(device.GetMatrixDirtyBits(), 4u);
    device.UseProgramGLES(7, false, 0);
    EXPECT_EQ(device.GetMatrixDirtyBits(), 7u);
    EXPECT_EQ(recorded.recorder.Count("glUseProgram"), 1u);
    // Naming the current program again is filtered out before it reaches the driver.
    device.UseProgramGLES(7, false, 0);
    EXPECT_EQ(recorded.recorder.Count("glUseProgram"), 1u);
}

// A draw again keeps the attributes of the draw before it only while nothing
// has changed one: after any change it binds as every draw does, so that an
// attribute left on by a blit or lost with the state is put right.
TEST(DrawBuffersGLES, ADrawAgainBindsWhateverChangedTheAttributesSinceTheLastDraw)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they work
        // on the device they are given.
        void (*between)(GfxDeviceGLES& device);
        size_t disables; // of the attributes above 0 the draw does not use
    };
    const Case cases[] = {
        {"nothing", [](GfxDeviceGLES&) {}, 0},
        {"an attribute enabled",
         [](GfxDeviceGLES& device)
         { device.GetCallLayer().EnableVertexAttribute(3, 9, 0, 4, kChannelFormatFloat, 16, 0); },
         1},
        {"two attributes enabled, the state reset between them",
         [](GfxDeviceGLES& device)
         {
             // Enabled before the reset, attribute 3 is not among those the next draw turns off.
             // Only 5 and 7, enabled after it, are counted, hence 2 and not 3. Whatever the reset
             // itself sends is cleared from the recorder before the count.
             device.GetCallLayer().EnableVertexAttribute(3, 9, 0, 4, kChannelFormatFloat, 16, 0);
             device.InvalidateState();
             device.GetCallLayer().EnableVertexAttribute(5, 9, 0, 4, kChannelFormatFloat, 16, 0);
             device.GetCallLayer().EnableVertexAttribute(7, 9, 0, 4, kChannelFormatFloat, 16, 0);
         },
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordedDevice recorded;
        GfxDeviceGLES& device = *recorded.device;
        // Only a device that binds a draw's attributes once, for all its
        // ranges, can leave them for the next draw.
        GetGraphicsCapabilities().gles.hasDrawBaseVertex = true;
        VertexChannelsLayout layout = {};
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
        DrawRange range;
        range.vertexCount = 3;
        range.instanceCount = 1;
        // Leaves the position attribute bound, which is what DrawBuffersAgain may build on.
        device.DrawBuffers(nullptr, nullptr, 0, &range, 1, declaration, 1);
        c.between(device);
        // Cleared after the change, so that only the calls of the second draw are counted.
        recorded.recorder.Clear();
        device.DrawBuffersAgain(nullptr, nullptr, 0, &range, 1, declaration, 1);
        EXPECT_EQ(recorded.recorder.Count("glDisableVertexAttribArray"), c.disables);
        // Either entry point will do for a single instance; the sum only demands that exactly one
        // draw is sent.
        EXPECT_EQ(recorded.recorder.Count("glDrawArrays") + recorded.recorder.Count("glDrawArraysInstanced"),
                  1u);
        // Clearing the recorder does not touch the frame statistics, so both draws are in here.
        EXPECT_EQ(device.GetFrameStats().GetCounters().drawCalls, 2);
    }
}

namespace
{
// A program with a fragment colour and the per-object matrix, as a scene's
// plain unlit draws have, drawn the way pass application draws: the colour
// through the device's value buffer, the matrix from the world matrix.
class ColouredDraws
{
public:
    // The locations the fake driver hands out. They differ so that a test can tell from the
    // location alone which uniform a call has set.
    static constexpr GLint kColorLocation = 4;
    static constexpr GLint kMatrixLocation = 9;

    // The handlers go in before CreateGpuProgram, which is when the link result and the uniforms
    // are asked for. The object keeps a reference to the device and frees its buffer and program
    // through it, so it must be destroyed before the RecordedDevice.
    explicit ColouredDraws(RecordedDevice& recorded) : m_Device(*recorded.device)
    {
        SetRealGfxDevice(&m_Device);
        GLRecorder& recorder = recorded.recorder;
        recorder.SetHandler("glGetProgramiv",
                            [](const GLRecorder::Call& call) -> int64_t
                            {
                                // Recorded arguments are integers, so output pointers are cast
                                // back before writing. The answers are 2 active uniforms, 1 for
                                // the link status, and 0 for every other query.
                                GLint* out = reinterpret_cast<GLint*>(call.Int(2));
                                *out = call.Int(1) == GL_ACTIVE_UNIFORMS ? 2 : call.Int(1) == GL_LINK_STATUS;
                                return 0;
                            });
        recorder.SetHandler(
            "glGetActiveUniform",
            [](const GLRecorder::Call& call) -> int64_t
            {
                // Uniform 0 is the colour and uniform 1 the matrix. Names and types must agree
                // with the shader text below, since these answers do not come from parsing it.
                const bool colour = call.Int(1) == 0;
                const std::string name = colour ? "_Color" : "glstate_matrix_mvp";
                // Copies the terminating zero as well, while the length reported next leaves it
                // out, as GL does.
                std::memcpy(reinterpret_cast<char*>(call.Int(6)), name.c_str(), name.size() + 1);
                *reinterpret_cast<GLsizei*>(call.Int(3)) = GLsizei(name.size());
                *reinterpret_cast<GLint*>(call.Int(4)) = 1;
                *reinterpret_cast<GLenum*>(call.Int(5)) = colour ? GL_FLOAT_VEC4 : GL_FLOAT_MAT4;
                return 0;
            });
        recorder.SetHandler("glGetUniformLocation",
                            [](const GLRecorder::Call& call) -> int64_t
                            {
                                return std::strcmp(reinterpret_cast<const char*>(call.Int(1)), "_Color") == 0
                                           ? kColorLocation
                                           : kMatrixLocation;
                            });
        // Points into this object, so it has to be set before the program is created and
        // m_UsedNames has to live as long as m_Output is used.
        m_Output.usedPropertyNames = &m_UsedNames;
        m_Output.shaderName = "ColouredDraws";
        // One text serves both stages; the VERTEX and FRAGMENT sections are picked by which macro
        // is defined.
        const std::string text = "#version 300 es\n"
                                 "uniform highp vec4 _Color;\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "#ifdef VERTEX\n"
                                 "in highp vec4 _glesVertex;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "out mediump vec4 fragColor;\n"
                                 "void main() { fragColor = _Color; }\n"
                                 "#endif\n";
        m_Program = m_Device.CreateGpuProgram(
            kGpuProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()), text.size(), m_Output);
        const float positions[] = {-1, -1, 0, -1, 2, 0, 2, -1, 0};
        m_Buffer = m_Device.CreateVertexBuffer();
        m_Device.UpdateBuffer(m_Buffer, 0, 0, sizeof(positions), positions);
        VertexChannelsLayout layout = {};
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        m_Declaration = m_Device.GetVertexDeclaration(layout);
    }
    ~ColouredDraws()
    {
        m_Device.DeleteBuffer(m_Buffer);
        m_Device.DestroyGpuProgram(m_Program);
    }
    // A copy would delete the same buffer and program a second time, and its m_Output would still
    // point at the names of the first object.
    ColouredDraws(const ColouredDraws&) = delete;
    ColouredDraws& operator=(const ColouredDraws&) = delete;

    // Draw dereferences the parameters without a check, so a test asserts this first.
    bool Ready() const { return m_Program != nullptr && m_Output.parameters != nullptr; }

    // Runs one whole draw: world matrix, values packed from the property sheet, shaders, then the
    // buffers. Calling it twice with equal arguments repeats every device call, so anything
    // missing from the second recording was filtered by the device.
    void Draw(float offset, const Vector4f& colour)
    {
        Matrix4x4f world = Matrix4x4f::identity;
        // Writes element (0, 3) of the identity through the returned reference. An offset of 0
        // leaves the identity, so only a nonzero one changes the world matrix.
        world.Get(0, 3) = offset;
        m_Device.SetWorldMatrix(world);
        MapPropertySheet sheet;
        sheet.SetVector("_Color", colour);
        dynamic_array<uint8_t>& values = m_Device.GetParamValueBuffer();
        // The buffer belongs to the device and is shared by successive draws, so the last draw's
        // values are dropped first.
        values.clear();
        m_Output.parameters->PrepareValues(&sheet, nullptr, m_Device.GetBuiltinParamValues(), values, 0,
                                           nullptr, nullptr);
        // All stages start as null and only the vertex slot is filled: the one program holds both
        // stages, and the fragment colour travels with the vertex slot's values.
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        programs[kShaderStageVertex] = m_Program;
        parameters[kShaderStageVertex] = m_Output.parameters;
        // Taken only after PrepareValues, which may grow the array and move its storage.
        buffers[kShaderStageVertex] = values.data();
        m_Device.SetShaders(programs, parameters, buffers);
        // A stride of 12 bytes is three floats, matching the one position channel of the
        // declaration.
        VertexStream stream{m_Buffer, 12};
        DrawRange range;
        range.vertexCount = 3;
        range.instanceCount = 1;
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, 1u << kVertexChannelPosition);
    }

private:
    GfxDeviceGLES& m_Device;
    GpuProgramCreateOutput m_Output;
    dynamic_array<int32_t> m_UsedNames = dynamic_array<int32_t>(kMemDynamicArray);
    GpuProgram* m_Program = nullptr;
    VertexBuffer* m_Buffer = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};
} // namespace

// A draw after another of the same program, buffer and layout sends the driver
// only the values that changed, the model-view-projection product (sent every
// draw once a projection is set) and the draw itself: every other state call or
// value sent again makes the driver revalidate, and a fragment value sent again
// can make it store its whole rasterization state anew.
TEST(DrawBuffersGLES, ADrawAfterAnotherSendsOnlyTheChangedValuesAndTheDraw)
{
    struct Case
    {
        const char* name;
        float offset;
        Vector4f colour;
        // The complete list of calls expected from the second draw, in order.
        std::vector<std::string> calls;
    };
    const Vector4f red(1, 0, 0, 1);
    const Case cases[] = {
        {"nothing changed", 0.0f, red, {"glUniformMatrix4fv", "glDrawArrays"}},
        {"the colour", 0.0f, Vector4f(0, 1, 0, 1), {"glUniform4fv", "glUniformMatrix4fv", "glDrawArrays"}},
        {"the world matrix", 0.5f, red, {"glUniformMatrix4fv", "glDrawArrays"}},
        {"both", 0.5f, Vector4f(0, 0, 1, 1), {"glUniform4fv", "glUniformMatrix4fv", "glDrawArrays"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordedDevice recorded;
        ColouredDraws draws(recorded);
        ASSERT_TRUE(draws.Ready());
        // Pays for everything a first draw must set, such as the program, the attributes and both
        // values. The clear after it leaves the second draw alone in the recording.
        draws.Draw(0.0f, red);
        recorded.recorder.Clear();
        draws.Draw(c.offset, c.colour);
        std::vector<std::string> names;
        for (const GLRecorder::Call& call : recorded.recorder.Calls())
        {
            names.push_back(call.name);
            if (call.name == "glUniform4fv")
            {
                // The names alone would not show that the vector sent is the colour, so the
                // location is checked too.
                EXPECT_EQ(call.Int(0), ColouredDraws::kColorLocation);
            }
            else if (call.name == "glUniformMatrix4fv")
            {
                EXPECT_EQ(call.Int(0), ColouredDraws::kMatrixLocation);
            }
        }
        // Comparing whole lists makes any extra call fail the case, for instance a repeated
        // glUseProgram or glBindBuffer, as well as a missing one.
        EXPECT_EQ(names, c.calls);
    }
}

TEST(GpuSkinningGLES, BoneCountsPadAndChooseTheirMethod)
{
    // Counts round up to a multiple of 8: 1 becomes 8, 8 stays, 9 becomes 16. Zero stays zero.
    EXPECT_EQ(PadSkinBoneCount(1), 8);
    EXPECT_EQ(PadSkinBoneCount(8), 8);
    EXPECT_EQ(PadSkinBoneCount(9), 16);
    EXPECT_EQ(PadSkinBoneCount(0), 0);

    RecordedDevice recorded;
    GraphicsCapsGLES& caps = GetGraphicsCapabilities().gles;
    caps.maxVertexUniformComponents = 1024;
    caps.usesUniformBuffers = true;
    caps.maxUniformBlockSize = 16384;
    // A bone takes three vec4 uniforms, and 1024 components make 256 vectors. 80 bones need 240
    // and fit; 88 need 264 and do not. With padding to 8 there is no count in between.
    EXPECT_TRUE(UniformTFMethodCanHold(80));
    EXPECT_FALSE(UniformTFMethodCanHold(88));

    TransformFeedbackSkinPoseBuffer pose(*recorded.device);
    std::vector<Matrix4x4f> bones(400, Matrix4x4f::identity);
    pose.Update(bones.data(), 8);
    EXPECT_EQ(pose.GetBoneCount(), 8);
    EXPECT_EQ(pose.GetMethod()->GetKind(), TFMethod::kUniformArray);
    // 200 bones need 600 vectors, too many for the plain array. As a uniform block they take 200 *
    // 48 = 9600 bytes, within the 16384 allowed.
    pose.Update(bones.data(), 200);
    EXPECT_EQ(pose.GetMethod()->GetKind(), TFMethod::kUniformBuffer);
    // Going back to 8 bones does not go back to the array: the pose buffer keeps a method that can
    // still hold the count.
    pose.Update(bones.data(), 8);
    EXPECT_EQ(pose.GetMethod()->GetKind(), TFMethod::kUniformBuffer);
    caps.usesUniformBuffers = false;
    GetGraphicsCapabilities().maxTextureSize = 4096;
    // With uniform buffers off and 400 bones far beyond the array, the texture is what remains.
    // The generated text reads one row per bone, and 400 rows fit in 4096.
    pose.Update(bones.data(), 400);
    EXPECT_EQ(pose.GetMethod()->GetKind(), TFMethod::kTexture);

    // 136 is 8 + 128, and 128 << 25 is 2^32. In 32-bit arithmetic that part would be lost and both
    // counts would share one program.
    EXPECT_NE(TFSkinProgramKey(4, 1, 0, 8), TFSkinProgramKey(4, 1, 0, 136));
    // The fields must not overlap: 0x83 stays below bit 16, 4 << 16 is bit 18, the next field
    // starts at bit 19 and the bone count at bit 25. The sum is 0x100C0083.
    EXPECT_EQ(TFSkinProgramKey(4, 0x83, 1, 8), (4ull << 16) + 0x83 + (1ull << 19) + (8ull << 25));
}

TEST(GpuSkinningGLES, ProgramTextsAreGeneratedExactly)
{
    // Compared to the last space and newline. Level 2 gives an ES text, which needs a default
    // float precision in the fragment stage; level 6 gives a desktop text without that line.
    EXPECT_EQ(std::string(GenerateTFSkinFragmentText(2).c_str()),
              "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
              "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n");
    EXPECT_EQ(std::string(GenerateTFSkinFragmentText(6).c_str()),
              "#version 150\n\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n");
    // Two bones per vertex with mask 0x3, position and normal. Input locations are fixed per
    // attribute, so the bone indices stay at 4 although no tangent takes 3. The three vectors of a
    // bone are matrix rows passed to a constructor that expects columns, which is why the vertex
    // stands to the left of the matrix in the products.
    const char* expected =
        "#version 300 es\n\n"
        "const int max_bone_count = 8;\n"
        "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
        "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
        "layout(location=0) in vec3 in_vertex;\n"
        "layout(location=2) in vec3 in_normal;\n"
        "layout(location=4) in ivec2 in_boneIndices;\n"
        "layout(location=5) in vec2  in_boneWeights;\n"
        "out vec3 out_pos;\n"
        "out vec3 out_normal;\n"
        "\n"
        "uniform vec4 bones[max_bone_count*3];\n"
        "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2], "
        "vec4(0.0, 0.0, 0.0, 1.0))\n\n"
        "void main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
        " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
        "\tif(in_boneWeights[1] > 0.0)\n"
        "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n "
        "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
        "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n"
        "}\n";
    EXPECT_EQ(std::string(GenerateTFSkinVertexText(2, 2, 0x3, TFMethod::kUniformArray, 8).c_str()), expected);

    // Mask 0x81 selects position and tangent. With a single bone the index is a plain int and the
    // matrix is used without a weight.
    std::string desktop = GenerateTFSkinVertexText(6, 1, 0x81, TFMethod::kUniformBuffer, 16).c_str();
    // rfind with start position 0 can match only at the very beginning, so this tests the prefix.
    // Version 150 has no explicit locations for vertex inputs of its own, hence the extension
    // line.
    EXPECT_EQ(desktop.rfind("#version 150\n\n#extension GL_ARB_explicit_attrib_location : enable\n"
                            "const int max_bone_count = 16;\nconst float max_bone_count_inv",
                            0),
              0u);
    EXPECT_NE(
        desktop.find("layout(location=3) in vec4 in_tangent;\nlayout(location=4) in int in_boneIndices;\n"),
        std::string::npos);
    EXPECT_NE(desktop.find("uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"),
              std::string::npos);
    EXPECT_NE(desktop.find(" mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"), std::string::npos);
    // Bones run down the texture, one row each; half_texel moves the lookup to the middle of a
    // row, and 0.166 is about 1/6, the middle of the first of three texels across.
    std::string texture = GenerateTFSkinVertexText(2, 4, 1, TFMethod::kTexture, 8).c_str();
    EXPECT_NE(
        texture.find(
            "uniform highp sampler2D bones;\n#define GET_MATRIX(idx) mat4(textureLod(bones, vec2(0.166, "
            "(float(idx) * max_bone_count_inv) + half_texel), 0.0), "),
        std::string::npos);
    // The fourth and last influence: component w goes with weight index 3.
    EXPECT_NE(texture.find("\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n "),
              std::string::npos);
}

TEST(GpuSkinningGLES, WithoutTheCapabilityThereIsNoPoseBuffer)
{
    RecordedDevice recorded;
    // The capability is read when the pose buffer is requested, so switching it on the same device
    // changes the next answer.
    GetGraphicsCapabilities().hasGPUSkinning = false;
    EXPECT_EQ(recorded.device->CreateGPUSkinPoseBuffer(), nullptr);
    GetGraphicsCapabilities().hasGPUSkinning = true;
    GPUSkinPoseBuffer* pose = recorded.device->CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    // A new pose buffer has no bones until its first Update.
    EXPECT_EQ(pose->GetBoneCount(), 0);
    recorded.device->DeleteGPUSkinPoseBuffer(pose);
}
