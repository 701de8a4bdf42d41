#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/foundation/object/Object.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/shaders/BuiltinTextures.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/ShaderRuntime.h"
#include "tests/shaders/ShaderTestSupport.h"
#include "tests/support/gfx/LiveDevice.h"

// Shader values on real OpenGL ES (Mesa llvmpipe through headless EGL): a
// program reads a material sheet, the global sheet, the built-in textures and
// the built-in time values, and the drawn pixels show each one.
namespace
{
// A 32 x 32 back buffer; the device current and real, as the shader code
// expects it; the built-in textures gone before the device.
struct LiveGLES : LiveDevice
{
    LiveGLES() : LiveDevice(Options(), true) {}
    ~LiveGLES() { ResetBuiltinTexturesForTests(); }
    static HeadlessGLES::Options Options()
    {
        HeadlessGLES::Options options;
        options.api = 3;
        options.width = 32;
        options.height = 32;
        return options;
    }
};

// Every channel shows one source: red the colour-flagged tint, green a texel
// chosen by the texture's scale and offset, blue the unassigned normal map's
// built-in default, alpha the built-in time.
const char* const kProgramText = "#version 300 es\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "uniform highp vec4 _Tint;\n"
                                 "uniform highp vec4 _MainTex_ST;\n"
                                 "uniform highp vec4 _Time;\n"
                                 "uniform sampler2D _MainTex;\n"
                                 "uniform sampler2D _BumpMap;\n"
                                 "#ifdef VERTEX\n"
                                 "in highp vec4 _glesVertex;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "out mediump vec4 fragColor;\n"
                                 "void main() {\n"
                                 "    highp vec2 uv = vec2(0.25, 0.5) * _MainTex_ST.xy + _MainTex_ST.zw;\n"
                                 "    fragColor = vec4(_Tint.r, texture(_MainTex, uv).g,\n"
                                 "                     texture(_BumpMap, vec2(0.5)).b, _Time.x);\n"
                                 "}\n"
                                 "#endif\n";

TEST(ShaderValuesLive, ProgramReadsSheetsBuiltinTexturesAndTime)
{
    LiveGLES live;
    ASSERT_LIVE(live);
    ScopedColorSpace linear(1);
    GfxDeviceGLES& device = *live.device;
    InitializeBuiltinTextures();
    ASSERT_NE(GetBuiltinWhiteTexture(), nullptr);

    // A 2 x 1 texture: green 0 on the left texel, 200 on the right one.
    Texture2D* texture = NewTexture2D(0, kMemTexture);
    ASSERT_TRUE(texture->InitTexture(2, 1, kTexFormatRGBA32, 0, 1, -1, 0));
    texture->SetStoredColorSpaceNoApply(0);
    ImageReference image;
    ASSERT_TRUE(texture->GetWritableImageReference(image, 0, 0));
    const uint8_t texels[8] = {0, 0, 0, 255, 0, 200, 0, 255};
    std::memcpy(image.GetImageData(), texels, sizeof(texels));
    texture->UploadKeepingMips();
    texture->GetSettings().m_FilterMode = 0;
    texture->ApplySettings();

    std::string text(kProgramText);
    GpuProgramCreateOutput output;
    dynamic_array<int32_t> usedNames(kMemDynamicArray);
    output.usedPropertyNames = &usedNames;
    output.shaderName = "ShaderValuesLive";
    GpuProgram* program = device.CreateGpuProgram(
        kGpuProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()), text.size(), output);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    ASSERT_NE(output.parameters, nullptr);

    // The material: the tint (stored linear) and the main texture with its
    // scale and offset (u = 0.25 * 0.5 + 0.5 samples the right texel); the
    // normal map declared with default "bump" and left unassigned.
    ShaderPropertySheet material(kMemMaterial);
    material.SetVector(PropertyID("_Tint"), Vector4f(0.5f, 0.5f, 0.5f, 1.0f), true);
    material.SetTextureWithScaleOffset(PropertyID("_MainTex"), texture, 0.5f, 1.0f, 0.5f, 0.0f);
    ShaderTextureDeclaration bump;
    bump.dimension = kTexDim2D;
    bump.defaultTextureName = "bump";
    material.AddTextureProperty(PropertyID("_BumpMap"), &bump);
    SetShaderTimeValues(8.0f);

    device.SetViewport(RectInt{0, 0, 32, 32});
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, black, 1.0f, 0);

    dynamic_array<uint8_t> values(kMemDynamicArray);
    output.parameters->PrepareValues(GetPropertySheetLookup(material),
                                     GetPropertySheetLookup(GetPassApplyContext().globalProperties),
                                     device.GetBuiltinParamValues(), values, 0, nullptr, nullptr);
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* buffers[kShaderStageCount] = {};
    programs[kShaderStageVertex] = program;
    parameters[kShaderStageVertex] = output.parameters;
    buffers[kShaderStageVertex] = values.data();
    device.SetShaders(programs, parameters, buffers);

    const float positions[] = {-1, -1, 0, -1, 3, 0, 3, -1, 0};
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateBuffer(buffer, 0, 0, sizeof(positions), positions);
    VertexChannelsLayout layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    VertexStream stream{buffer, 12};
    DrawRange range;
    range.topology = kPrimitiveTriangles;
    range.vertexCount = 3;
    range.instanceCount = 1;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1u << kVertexChannelPosition);

    // Red 0.214 (linear 0.5) = 55, green 200, blue the normal map's 255 (the 2-D default has 128),
    // alpha 0.4 = 102.
    std::vector<uint8_t> pixels(32 * 32 * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, 32, 32, pixels.data()));
    const uint8_t expected[4] = {55, 200, 255, 102};
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        wrong += std::abs(int(pixels[i]) - int(expected[i % 4])) > 1 ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "first pixel " << int(pixels[0]) << " " << int(pixels[1]) << " " << int(pixels[2])
                        << " " << int(pixels[3]);

    device.DeleteBuffer(buffer);
    device.DestroyGpuProgram(program);
    DeleteObjectLocked(texture);
}
} // namespace
