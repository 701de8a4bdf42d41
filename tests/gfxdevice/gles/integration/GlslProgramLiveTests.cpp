/*
 * Builds small GLSL programs and GPU skinning passes on a headless GL device, then checks the
 * pixels and vertices that come back. The colour tests share one path: a program is made from
 * text, its values are prepared from a property sheet and bound, a triangle covering the 32 by 32
 * target is drawn, and the target is read back. Other tests stop at reflection or at whether a
 * truncated text is supported. The skinning tests change the global capabilities to steer the
 * device to each method, compare its output with the CPU kernel, and then restore the
 * capabilities. The live device must outlive the helpers, whose destructors call it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"
#include "runtime/gfxdevice/gles/TransformFeedbackSkinningGLES.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/MapPropertySheet.h"

namespace
{
// The 32 by 32 size is repeated as a literal in the viewports and in ExpectEveryPixel, so a new
// size must be changed in all of these places.
HeadlessGLES::Options LiveOptions(int api)
{
    HeadlessGLES::Options options;
    options.api = api;
    options.width = 32;
    options.height = 32;
    return options;
}

// One program text for every stage: common declarations, then the blocks.
std::string ColorProgramText(const char* version, bool colorInBlock)
{
    // GLSL requires the version directive to come before any other code, so it is written ahead of
    // the declarations shared by both stages.
    std::string text = std::string("#version ") + version + "\n";
    // Both forms declare the same two uniforms, so the fragment and vertex code below does not
    // depend on the choice. What changes is how the values reach the program: through a std140
    // block, or as loose uniforms with a location each.
    if (colorInBlock)
        text += "layout(std140) uniform PerMaterial { highp vec4 _Color; highp mat4 glstate_matrix_mvp; };\n";
    else
        text += "uniform highp vec4 _Color;\nuniform highp mat4 glstate_matrix_mvp;\n";
    text += "#ifdef VERTEX\n"
            "in highp vec4 _glesVertex;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
            "#endif\n"
            "#ifdef FRAGMENT\n"
            "out mediump vec4 fragColor;\n"
            "void main() { fragColor = _Color; }\n"
            "#endif\n";
    return text;
}

// A program made through the device, its output record kept for its parameters.
struct LiveProgram
{
    // The output record keeps a pointer to usedNames, a member of the same object. The pointer is
    // set before the program is created, and a copied or moved LiveProgram would still point into
    // the old object.
    LiveProgram(GfxDevice& device, int32_t type, const std::string& text) : device(device)
    {
        output.usedPropertyNames = &usedNames;
        output.shaderName = "LiveTest";
        program =
            device.CreateGpuProgram(type, reinterpret_cast<const uint8_t*>(text.data()), text.size(), output);
    }
    ~LiveProgram() { device.DestroyGpuProgram(program); }

    // Prepares the values from the sheet and binds the program with them.
    void Bind(const ShaderPropertyLookup& sheet)
    {
        // Emptied first so that a second Bind on the same program starts from no bytes rather than
        // adding to those of the last one.
        values.resize_uninitialized(0);
        output.parameters->PrepareValues(&sheet, nullptr, device.GetBuiltinParamValues(), values, 0, nullptr,
                                         nullptr);
        // One program carries both the vertex and the fragment block of the text, so it goes into
        // the vertex slot alone and the other stages stay null.
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* buffers[kShaderStageCount] = {};
        programs[kShaderStageVertex] = program;
        parameters[kShaderStageVertex] = output.parameters;
        // The address is taken after PrepareValues has run, because filling the array may move its
        // storage. It points into this object, so the values must not be resized while the pointer
        // is in use.
        buffers[kShaderStageVertex] = values.data();
        static_cast<GfxThreadableDevice&>(device).SetShaders(programs, parameters, buffers);
    }

    GfxDevice& device;
    GpuProgramCreateOutput output;
    dynamic_array<int32_t> usedNames = dynamic_array<int32_t>(kMemDynamicArray);
    dynamic_array<uint8_t> values = dynamic_array<uint8_t>(kMemDynamicArray);
    GpuProgram* program = nullptr;
};

// One triangle over the whole target, from a device vertex buffer.
struct CoveringTriangle
{
    explicit CoveringTriangle(GfxDevice& device) : device(device)
    {
        // The corners are (-1, -1), (-1, 3) and (3, -1). The long edge is the line x + y = 2,
        // which passes through (1, 1), so the whole clip square lies inside the triangle and no
        // pixel depends on a seam between two triangles.
        const float positions[] = {-1, -1, 0, -1, 3, 0, 3, -1, 0};
        buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(buffer, 0, 0, sizeof(positions), positions);
        VertexChannelsLayout layout = {};
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = device.GetVertexDeclaration(layout);
    }
    ~CoveringTriangle() { device.DeleteBuffer(buffer); }

    void Draw()
    {
        // The stride of 12 bytes is three floats, matching the three-component position declared
        // at offset 0.
        VertexStream stream{buffer, 12};
        DrawRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 3;
        range.instanceCount = 1;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1u << kVertexChannelPosition);
    }

    GfxDevice& device;
    VertexBuffer* buffer = nullptr;
    VertexDeclaration* declaration = nullptr;
};

// Compares each channel with a tolerance of 1, since a value such as 0.5 becomes 127.5 in eight
// bits and may round either way. A failed capture ends only this helper, and the calling test goes
// on.
void ExpectEveryPixel(GfxDevice& device, const uint8_t (&expected)[4])
{
    std::vector<uint8_t> pixels(32 * 32 * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, 32, 32, pixels.data()));
    // Counts channel bytes, not pixels: one wholly wrong pixel can add 4, and the target holds
    // 4096 bytes. A single check on the sum avoids thousands of failure messages.
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        wrong += std::abs(int(pixels[i]) - int(expected[i % 4])) > 1 ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "first pixel " << int(pixels[0]) << " " << int(pixels[1]) << " " << int(pixels[2])
                        << " " << int(pixels[3]);
}

void DrawColorProgram(int api, int32_t type, const char* version)
{
    // Declared before the program and the triangle, so it is destroyed after them. Their
    // destructors still need the device.
    LiveDevice live(LiveOptions(api));
    ASSERT_LIVE(live);
    SetRealGfxDevice(live.device);
    GfxDeviceGLES& device = *live.device;
    LiveProgram program(device, type, ColorProgramText(version, false));
    ASSERT_NE(program.program, nullptr);
    ASSERT_TRUE(program.program->IsSupported());
    ASSERT_NE(program.output.parameters, nullptr);
    // A loose matrix uniform is found by its location, where 0 is valid. In the uniform block test
    // the same matrix is checked by its key instead.
    EXPECT_GE(program.output.parameters->GetBuiltinMatrices()[0].location, 0);

    device.SetViewport(RectInt{0, 0, 32, 32});
    // With three identity matrices the combined matrix is identity too, so the triangle's
    // positions reach clip space unchanged. They are set before Bind, which hands the device's
    // builtin values to PrepareValues.
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // The clear colour differs from the expected one in red, blue and alpha, so a pixel that the
    // draw misses is counted as wrong.
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    MapPropertySheet sheet;
    sheet.SetVector("_Color", Vector4f(1.0f, 0.0f, 0.5f, 1.0f));
    program.Bind(sheet);
    // Reset right before the draw, so that the counters below describe this one triangle and not
    // the setup before it.
    device.ResetFrameStats();
    CoveringTriangle triangle(device);
    triangle.Draw();

    const GfxDeviceStats::DrawCounters& counters = device.GetFrameStats().GetCounters();
    EXPECT_EQ(counters.drawCalls, 1);
    EXPECT_EQ(counters.drawRanges, 1);
    EXPECT_EQ(counters.primitives, 1);
    // The 0.5 in the blue channel is 127.5 of 255. It is written here as 128, and the tolerance of
    // the comparison also accepts 127.
    const uint8_t expected[4] = {255, 0, 128, 255};
    ExpectEveryPixel(device, expected);
}
} // namespace

TEST(GlslProgramLive, ColorPropertyFillsTheTargetOnES3)
{
    DrawColorProgram(3, kGpuProgramTypeGLES3, "300 es");
}

TEST(GlslProgramLive, ColorPropertyFillsTheTargetOnDesktopCore)
{
    // Desktop GLSL 150 accepts the precision qualifiers in the shared text but gives them no
    // effect, so the ES program body can be used unchanged.
    DrawColorProgram(17, kGpuProgramTypeGLCore32, "150");
}

TEST(GlslProgramLive, UniformBlockIsUploadedOncePerChangedValue)
{
    LiveDevice live(LiveOptions(3));
    ASSERT_LIVE(live);
    SetRealGfxDevice(live.device);
    GfxDeviceGLES& device = *live.device;
    LiveProgram program(device, kGpuProgramTypeGLES3, ColorProgramText("300 es", true));
    ASSERT_NE(program.program, nullptr);
    ASSERT_TRUE(program.program->IsSupported());
    const GpuProgramParameters& parameters = *program.output.parameters;
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
    // The block has two members but lists one value: the matrix is reflected as a builtin, and the
    // next check finds it there with a nonzero key.
    EXPECT_EQ(parameters.GetConstantBuffers()[0].values.size(), 1u);
    EXPECT_NE(parameters.GetBuiltinMatrices()[0].key, 0u);
    EXPECT_EQ(device.GetConstantBufferSet().GetCount(), 1u)
        << FastPropertyName::GetName(parameters.GetConstantBuffers()[0].name) << " "
        << parameters.GetConstantBuffers()[0].size;

    device.SetViewport(RectInt{0, 0, 32, 32});
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    CoveringTriangle triangle(device);
    MapPropertySheet sheet;
    sheet.SetVector("_Color", Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    program.Bind(sheet);
    triangle.Draw();
    // Kept as the base for the later checks, which then test how the count changes.
    int uploads = device.GetConstantBufferSet().GetUploadCount();
    EXPECT_EQ(uploads, 1);
    const uint8_t green[4] = {0, 255, 0, 255};
    ExpectEveryPixel(device, green);

    // The same value again, bound and drawn twice: nothing to upload.
    program.Bind(sheet);
    triangle.Draw();
    triangle.Draw();
    EXPECT_EQ(device.GetConstantBufferSet().GetUploadCount(), uploads);

    // Only the colour changes here. It shares its block with the matrix, and one change costs one
    // upload of that block.
    sheet.SetVector("_Color", Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    program.Bind(sheet);
    triangle.Draw();
    EXPECT_EQ(device.GetConstantBufferSet().GetUploadCount(), uploads + 1);
    const uint8_t blue[4] = {0, 0, 255, 255};
    ExpectEveryPixel(device, blue);
}

TEST(GlslProgramLive, ReflectionNamesArraysSamplersAndBuiltins)
{
    LiveDevice live(LiveOptions(3));
    ASSERT_LIVE(live);
    SetRealGfxDevice(live.device);
    // The vertex stage adds up all three elements of V, and the fragment stage samples each
    // texture. A uniform that is never used may be dropped by the GLSL compiler and would then be
    // missing from the reflection.
    const std::string text = "#version 300 es\n"
                             "uniform highp vec4 V[3];\n"
                             "#ifdef VERTEX\n"
                             "in highp vec4 _glesVertex;\n"
                             "void main() { gl_Position = _glesVertex + V[0] + V[1] + V[2]; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform sampler2D _First;\n"
                             "uniform samplerCube _Second;\n"
                             "uniform mediump sampler2DShadow hlslcc_zcmp_ShadowMap;\n"
                             "out mediump vec4 c;\n"
                             "void main() { c = texture(_First, vec2(0.5)) + texture(_Second, vec3(1.0)) + "
                             "vec4(texture(hlslcc_zcmp_ShadowMap, vec3(0.5))); }\n"
                             "#endif\n";
    LiveProgram program(*live.device, kGpuProgramTypeGLES3, text);
    ASSERT_NE(program.program, nullptr);
    ASSERT_TRUE(program.program->IsSupported());
    const GpuProgramParameters& parameters = *program.output.parameters;

    std::vector<std::string> names;
    for (const ValueParameter& value : parameters.GetValues())
        names.push_back(FastPropertyName::GetName(value.name));
    // An array is listed under its own name and once per element, with the index appended: V[2]
    // becomes V2.
    for (const char* expected : {"V", "V0", "V1", "V2"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    const ValueParameter* whole = parameters.FindValue(FastPropertyName("V").index);
    ASSERT_NE(whole, nullptr);
    // The entry for the whole array is marked by 0 columns, while an element such as V2 has the 4
    // columns of its vec4.
    EXPECT_EQ(whole->columns, 0);
    EXPECT_EQ(parameters.FindValue(FastPropertyName("V2").index)->columns, 4);

    ASSERT_EQ(parameters.GetTextures().size(), 3u);
    std::vector<std::string> textureNames;
    // Texture units follow the order of the list: entry 0 uses unit 0, entry 1 unit 1 and entry 2
    // unit 2.
    for (uint64_t i = 0; i < parameters.GetTextures().size(); ++i)
    {
        EXPECT_EQ(parameters.GetTextures()[i].index, int(i));
        textureNames.push_back(FastPropertyName::GetName(parameters.GetTextures()[i].name));
    }
    // The sampler is declared with the prefix hlslcc_zcmp_, which the reflection strips, so a
    // property sheet finds it as _ShadowMap.
    EXPECT_NE(std::find(textureNames.begin(), textureNames.end(), "_ShadowMap"), textureNames.end());
    EXPECT_NE(std::find(textureNames.begin(), textureNames.end(), "_First"), textureNames.end());
}

TEST(GlslProgramLive, BlobsCutAtEveryLineCompileOrStayUnsupported)
{
    LiveDevice live(LiveOptions(3));
    ASSERT_LIVE(live);
    SetRealGfxDevice(live.device);
    const std::string text = ColorProgramText("300 es", false);
    int unsupported = 0;
    ReportCapture capture;
    // Each cut keeps the text up to and including one newline. The text has 11 lines, so 11
    // programs are tried, from the version line alone up to the full text, where the search for
    // another newline ends the loop.
    for (size_t cut = text.find('\n'); cut != std::string::npos; cut = text.find('\n', cut + 1))
    {
        LiveProgram program(*live.device, kGpuProgramTypeGLES3, text.substr(0, cut + 1));
        // Text that does not compile still yields a program object. The failure shows in
        // IsSupported, so callers cannot rely on a null check to detect it.
        ASSERT_NE(program.program, nullptr);
        if (!program.program->IsSupported())
            ++unsupported;
    }
    // Asks for at least one unsupported cut without fixing which ones. The version line alone has
    // no main function, for instance.
    EXPECT_GT(unsupported, 0);
    EXPECT_EQ(capture.Console().find("Note: Creation of internal variant of shader 'LiveTest' failed.\n") !=
                  std::string::npos,
              true);
}

namespace
{
// A mesh of 8 bones at 4 per vertex skinned on the GPU against the CPU kernel.
void SkinAndCompare(GfxDeviceGLES& device, bool normals, int expectedMethod, double tolerance)
{
    constexpr int kVertices = 64;
    constexpr int kBones = 8;
    // The fixed seed repeats the same mesh on each run of a build, so a difference near the
    // tolerance can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // A vertex is 12 bytes of position, or 24 with the normal behind it. The array below therefore
    // holds 192 or 384 floats for the 64 vertices.
    const int stride = normals ? 24 : 12;
    std::vector<float> vertices(size_t(kVertices) * stride / 4);
    for (float& value : vertices)
        value = unit(random);
    std::vector<BoneInfluence4> influences(kVertices);
    for (int v = 0; v < kVertices; ++v)
    {
        // The 0.1 added to the first weight keeps the sum above zero, so the division that makes
        // the weights add up to 1 is defined.
        float weights[4] = {std::fabs(unit(random)) + 0.1f, std::fabs(unit(random)), std::fabs(unit(random)),
                            std::fabs(unit(random))};
        float sum = weights[0] + weights[1] + weights[2] + weights[3];
        for (int i = 0; i < 4; ++i)
        {
            influences[v].weight[i] = weights[i] / sum;
            // Steps of 3 modulo 8 give four different bones per vertex: vertex 0 uses 0, 3, 6 and
            // 1, and vertex 7 uses 7, 2, 5 and 0.
            influences[v].boneIndex[i] = (v + i * 3) % kBones;
        }
    }
    Matrix4x4f bones[kBones];
    for (int b = 0; b < kBones; ++b)
    {
        // Matrices are stored by column: elements 0, 1, 4 and 5 turn about the z axis by 0.3
        // radians per bone index, and 12 to 14 are the translation. Bone 0 only moves by 0.2 in z.
        bones[b] = Matrix4x4f::identity;
        float angle = 0.3f * float(b);
        bones[b][0] = std::cos(angle);
        bones[b][1] = std::sin(angle);
        bones[b][4] = -std::sin(angle);
        bones[b][5] = std::cos(angle);
        bones[b][12] = 0.1f * float(b);
        bones[b][13] = -0.05f * float(b);
        bones[b][14] = 0.2f;
    }

    VertexBuffer* skin = device.CreateVertexBuffer();
    device.UpdateBuffer(skin, 0, 0, influences.size() * sizeof(BoneInfluence4), influences.data());
    // Takes as many bytes as the source, because the skinned vertices keep the source's stride and
    // offsets. The comparison below relies on this when it indexes both arrays alike.
    VertexBuffer* destination = device.CreateVertexBuffer();
    // Usage 3: written by GPU skinning.
    device.UpdateBuffer(destination, 3, 0, vertices.size() * 4, nullptr);
    VertexStreamSource source;
    source.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    if (normals)
        source.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    source.streams[0].stride = uint8_t(stride);
    source.data = reinterpret_cast<const uint8_t*>(vertices.data());
    source.dataSize = uint32_t(vertices.size() * 4);
    source.vertexCount = kVertices;
    ChannelMask mask = 1u << kVertexChannelPosition;
    if (normals)
        mask |= 1u << kVertexChannelNormal;

    GPUSkinPoseBuffer* pose = device.CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    device.UpdateSkinPoseBuffer(pose, bones, kBones);
    ASSERT_NE(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethod(), nullptr);
    // Checks that the changed capabilities really led to the intended method. Otherwise the
    // comparison could pass while testing another path.
    EXPECT_EQ(static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethod()->GetKind(), expectedMethod);
    device.SkinOnGPU(source, skin, pose, destination, kVertices, 4, mask, true);

    // The reference comes from the same vertices, influences and bones, run through the CPU kernel
    // for 4 bones per vertex.
    std::vector<float> expected(vertices.size());
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(vertices.data());
    SkinVerticesFunc kernel = GetSkinVerticesKernel(4, normals ? kSkinPositionNormal : kSkinPosition);
    kernel(bones, begin, begin + vertices.size() * 4, influences.data(),
           reinterpret_cast<uint8_t*>(expected.data()));

    DataBufferGLES* captured = static_cast<VertexBufferGLES*>(destination)->GetDataBuffer();
    ASSERT_NE(captured, nullptr);
    CallLayerGLES& layer = device.GetCallLayer();
    // Mapping for reading makes GL finish the pending writes to the buffer first, so the skinned
    // result is complete. The pointer is valid only until the unmap after the loop.
    const float* gpu = static_cast<const float*>(layer.MapBufferRange(
        captured->GetName(), captured->GetBindTarget(), 0, vertices.size() * 4, GL_MAP_READ_BIT));
    ASSERT_NE(gpu, nullptr);
    double worst = 0.0;
    for (int v = 0; v < kVertices; ++v)
    {
        // Turns a byte stride into a float index: vertex 2 at a stride of 24 starts at float 12.
        const float* want = expected.data() + size_t(v) * stride / 4;
        const float* got = gpu + size_t(v) * stride / 4;
        for (int i = 0; i < 3; ++i)
            worst = std::max(worst, double(std::fabs(got[i] - want[i])));
        if (normals)
        {
            // The GPU program normalises normals; the CPU kernel does not.
            float length = std::sqrt(want[3] * want[3] + want[4] * want[4] + want[5] * want[5]);
            for (int i = 3; i < 6; ++i)
                worst = std::max(worst, double(std::fabs(got[i] - want[i] / length)));
        }
    }
    layer.UnmapBuffer(captured->GetName(), captured->GetBindTarget());
    EXPECT_LT(worst, tolerance);

    device.DeleteGPUSkinPoseBuffer(pose);
    device.DeleteBuffer(skin);
    device.DeleteBuffer(destination);
}

void SkinWithEveryMethod(int api)
{
    LiveDevice live(LiveOptions(api));
    ASSERT_LIVE(live);
    SetRealGfxDevice(live.device);
    GraphicsCapsGLES& caps = GetGraphicsCapabilities().gles;
    // A full copy, since caps is a reference to the global capabilities and the loop writes
    // through it. The copy also supplies the device's real limits for the first method.
    const GraphicsCapsGLES saved = caps;
    // Each row gives the two capabilities that decide the method, and the kind that must follow.
    // With 64 components, eight bones do not fit as uniforms even at 12 floats each, which takes
    // 96. The uniform buffer flag then decides between a buffer and a texture.
    struct Method
    {
        const char* name;
        int vertexUniformComponents;
        bool uniformBuffers;
        int kind;
    } methods[] = {
        {"uniform array", saved.maxVertexUniformComponents, saved.usesUniformBuffers,
         TFMethod::kUniformArray},
        {"uniform buffer", 64, true, TFMethod::kUniformBuffer},
        {"texture", 64, false, TFMethod::kTexture},
    };
    // The count is shared by the whole process, so the check at the end uses the difference.
    size_t programsBefore = GetTFSkinProgramCount();
    for (const Method& method : methods)
    {
        SCOPED_TRACE(method.name);
        caps.maxVertexUniformComponents = method.vertexUniformComponents;
        caps.usesUniformBuffers = method.uniformBuffers;
        // Every path, the ES bone texture's highp sampler included, holds the
        // same precision.
        SkinAndCompare(*live.device, false, method.kind, 1e-5);
        SkinAndCompare(*live.device, true, method.kind, 1e-5);
    }
    caps = saved;
    // Three methods with two vertex layouts each make 6 programs.
    EXPECT_EQ(GetTFSkinProgramCount() - programsBefore, 6u);
}
} // namespace

TEST(GpuSkinningLive, EveryMethodMatchesTheCpuKernelOnES3)
{
    SkinWithEveryMethod(3);
}

TEST(GpuSkinningLive, EveryMethodMatchesTheCpuKernelOnDesktopCore)
{
    SkinWithEveryMethod(17);
}
