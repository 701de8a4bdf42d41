/*
 * Draws one triangle with a parsed shader pass on a live headless device and compares the target
 * it reads back with a known colour. DrawConvertedPass opens the device for one context,
 * LiveLitShader parses the shader and repeats the steps of pass application by hand, and
 * CountWrongPixels judges the result. Device states are bound first, then the variants with their
 * parameter values, then the draw, all from the same material and keywords. The shader helper
 * lives in an inner scope, so it is gone before the device it refers to.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/Program.h"
#include "tests/shaders/tintforge/ConversionFixtures.h"
#include "tests/shaders/tintforge/MapShaderLookup.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/LiveDevice.h"

namespace TintforgeLiveTests
{

// A converted Tintforge pass on real OpenGL ES (Mesa llvmpipe through headless
// EGL), in the ES 3 and the desktop-core context: its state set and variants
// chosen by keywords, bound as pass application binds them, draw a triangle
// whose colour is read back.
namespace
{
using namespace Tintforge;
using namespace tintforge_test;

constexpr int kSize = 32;

int32_t ID(const char* name)
{
    int32_t id = -1;
    FastPropertyName::Init(id, name);
    return id;
}

struct LiveLitShader
{
    explicit LiveLitShader(GfxDevice& gfx) : device(gfx)
    {
        int renderer = device.GetRenderer();
        lookup.Add("Tests/Base", kBaseShaderText, renderer);
        lit = &lookup.Add("Tests/Lit", "", renderer);
        lit->blob = LitShaderBlob();
        // The blob is in place before the form is parsed, and the text comes in here because Add
        // was given none. The test checks form for null before it draws.
        form = lit->Parse(kLitShaderText, renderer);
    }

    // Binds the main pass for the keywords and the material, as pass
    // application does, and draws one triangle over the target.
    void DrawMainPass(const ShaderKeywordSet& keywords, const ShaderPropertySheet& material)
    {
        Pass& pass = *form->subShaders[0]->passes[0];
        PassApplyContext context;
        context.keywords = keywords;
        const ShaderPropertySheet* global = &context.globalProperties;
        // The key is computed from the material and the global sheet together. Creating and
        // finding must use the same key, or the set bound below would not be the one made for this
        // material.
        int32_t key = pass.state.ComputeStateKey(&material, global);
        pass.state.CreateDeviceStates(key, &material, global);
        const DeviceStateSet* set = pass.state.FindDeviceStates(key);
        device.SetBlendState(set->blendState);
        device.SetDepthState(set->depthState);
        device.SetRasterState(set->rasterState);
        // The stencil reference is no part of the state set: it is resolved here and handed over
        // beside it as an integer.
        device.SetStencilState(set->stencilState,
                               int(PassState::ResolveValue(pass.state.stencilRef, &material, global)));

        SubProgram* chosen[kShaderStageCount] = {};
        pass.state.SelectSubPrograms(lit, context, chosen);
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* values[kShaderStageCount] = {};
        // One buffer per stage, declared outside the loop because values points into them until
        // SetShaders has run.
        std::vector<dynamic_array<uint8_t>> buffers(kShaderStageCount,
                                                    dynamic_array<uint8_t>(kMemDynamicArray));
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            // A stage without a chosen variant keeps its null entries in all three arrays.
            if (chosen[stage] == nullptr)
                continue;
            programs[stage] = chosen[stage]->gpuProgram;
            parameters[stage] = chosen[stage]->parameters;
            chosen[stage]->parameters->PrepareValues(&material, global, device.GetBuiltinParamValues(),
                                                     buffers[size_t(stage)], 0, nullptr, nullptr);
            values[stage] = buffers[size_t(stage)].data();
        }
        static_cast<GfxThreadableDevice&>(device).SetShaders(programs, parameters, values);

        // With identity matrices these are clip coordinates. The long edge runs from (-1, 3) to
        // (3, -1) and passes through the corner (1, 1), so this single triangle covers the whole
        // target.
        const float positions[] = {-1, -1, 0, -1, 3, 0, 3, -1, 0};
        VertexBuffer* buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(buffer, 0, 0, sizeof(positions), positions);
        VertexChannelsLayout layout = {};
        layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        // The stride is 12 bytes: three floats of position and nothing else.
        VertexStream stream{buffer, 12};
        DrawRange range;
        range.vertexCount = 3;
        range.instanceCount = 1;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout),
                           1u << kVertexChannelPosition);
        device.DeleteBuffer(buffer);
    }

    GfxDevice& device;
    ReportCapture quiet; // the base shader's text programs carry no program type
    MapShaderLookup lookup;
    TestShader* lit = nullptr;
    ParsedShader* form = nullptr;
};

// Counts channel bytes, not whole pixels: one pixel wrong in all four channels adds 4, and the 32
// x 32 target gives at most 4096. A difference of 1 is accepted, because 0.5 * 255 = 127.5 may
// come back as 127 or 128.
int CountWrongPixels(GfxDevice& device, const uint8_t (&expected)[4])
{
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        wrong += std::abs(int(pixels[i]) - int(expected[i % 4])) > 1 ? 1 : 0;
    return wrong;
}

void DrawConvertedPass(int api)
{
    HeadlessGLES::Options options;
    options.api = api;
    options.width = kSize;
    options.height = kSize;
    LiveDevice live(options, true);
    ASSERT_LIVE(live);
    GfxDevice& device = *live.device;
    {
        LiveLitShader shader(device);
        // The next line dereferences the form. ASSERT_NE leaves only this function, which must
        // therefore return void.
        ASSERT_NE(shader.form, nullptr);
        Pass& pass = *shader.form->subShaders[0]->passes[0];
        // One record of each stage survives the platform filter per context,
        // two vertex variants on the desktop core.
        ASSERT_NE(pass.state.programs[kShaderStageVertex], nullptr);
        EXPECT_EQ(pass.state.programs[kShaderStageVertex]->subPrograms.size(), api == 17 ? 2u : 1u);
        EXPECT_EQ(pass.state.programs[kShaderStageFragment]->subPrograms.size(), 1u);

        device.SetViewport(RectInt{0, 0, kSize, kSize});
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        const float black[4] = {0, 0, 0, 0};
        // The clear leaves alpha 0 while both expected colours have alpha 255, so a pixel the
        // triangle missed is counted as wrong.
        device.Clear(kGfxClearAll, black, 1.0f, 0);

        ShaderPropertySheet material(kMemShader);
        material.SetVector(ID("_Color"), Vector4f(1.0f, 0.0f, 0.5f, 1.0f), false);
        material.SetFloat(ID("_ZTest"), false, 4.0f);
        // Zeroed after the clear, so the count of 1 below belongs to the triangle alone.
        device.ResetFrameStats();
        shader.DrawMainPass(ShaderKeywordSet(), material);
        EXPECT_EQ(device.GetFrameStats().GetCounters().drawCalls, 1);
        const uint8_t magenta[4] = {255, 0, 128, 255};
        EXPECT_EQ(CountWrongPixels(device, magenta), 0);

        if (api == 17)
        {
            // The material stays the same, so green can only come from the other vertex variant
            // that the keyword selects. The target is cleared again to judge this draw by itself.
            ShaderKeywordSet tinted;
            tinted.Enable(ShaderKeywordMap::Create("TINT_ON"));
            device.Clear(kGfxClearAll, black, 1.0f, 0);
            shader.DrawMainPass(tinted, material);
            const uint8_t green[4] = {0, 255, 0, 255};
            EXPECT_EQ(CountWrongPixels(device, green), 0);
        }
        EXPECT_TRUE(shader.lookup.switched.empty());
        EXPECT_TRUE(shader.lookup.revalidated.empty());
    }
}
} // namespace

TEST(TintforgeLive, ConvertedPassDrawsOnES3)
{
    DrawConvertedPass(3);
}

TEST(TintforgeLive, ConvertedPassDrawsOnDesktopCore)
{
    DrawConvertedPass(17);
}

} // namespace TintforgeLiveTests
