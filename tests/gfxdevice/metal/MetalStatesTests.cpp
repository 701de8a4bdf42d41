/*
 * Sets state on a Metal device that runs against a recording test layer, draws, and checks what
 * reached the encoder. The usual path is a device setter, then a draw, then a look at the last
 * draw record, because pipelines, samplers and depth-stencil states show up in that record and not
 * in the setter's result. Counts of pipelines and of logged calls show whether the device reused
 * an object or skipped a redundant call. A few tests ask the device or the format mapping
 * directly, where a draw would add nothing or could not reach the case.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "tests/gfxdevice/metal/MetalTestDevice.h"
#include "tests/support/ReportCapture.h"

namespace
{
// A frame on the back buffer with programs bound.
class MetalStatesTest : public ::testing::Test
{
protected:
    // The frame is open and shaders are bound before a test body starts, so a test can draw at
    // once with default state.
    void SetUp() override
    {
        t = std::make_unique<MetalTestDevice>();
        t->StartFrame();
        draw = std::make_unique<MetalTestDraw>(*t->device);
        draw->SetShaders();
    }
    // Undoes SetUp in reverse: the draw helper was built on the device, so it goes while the
    // device still exists, and the frame ends before the device is destroyed.
    void TearDown() override
    {
        draw.reset();
        t->EndFrame();
        t.reset();
    }
    GfxDeviceMetal& Device() { return *t->device; }
    // Needs at least one recorded draw, since back() on an empty log is undefined. A draw skipped
    // for a refused pipeline adds no record.
    const MetalRenderPipelineDescriptor& LastPipeline() const
    {
        return MetalGetDrawLog().back().pipeline->descriptor;
    }

    // Declared before the draw helper so that, even without TearDown, reverse member destruction
    // removes the helper first.
    std::unique_ptr<MetalTestDevice> t;
    std::unique_ptr<MetalTestDraw> draw;
};

// The same range goes into the draws below, so two records differ through device state and not
// through geometry.
const DrawRange kTriangle{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1};
} // namespace

// Compares the returned handles themselves. Depth-stencil keys hold such a handle, so equal
// descriptions with different handles would produce duplicate Metal objects.
TEST_F(MetalStatesTest, EqualDescriptionsGiveOneStateObject)
{
    BlendStateDesc blend;
    // This one changed factor is what must make the state differ from a default BlendStateDesc.
    blend.srcColorFactor = 5;
    EXPECT_EQ(Device().CreateBlendState(blend), Device().CreateBlendState(blend));
    EXPECT_NE(Device().CreateBlendState(blend), Device().CreateBlendState(BlendStateDesc()));
    RasterStateDesc raster;
    EXPECT_EQ(Device().CreateRasterState(raster), Device().CreateRasterState(raster));
    EXPECT_EQ(Device().CreateDepthState(DepthStateDesc()), Device().CreateDepthState(DepthStateDesc()));
    EXPECT_EQ(Device().CreateStencilState(StencilStateDesc()),
              Device().CreateStencilState(StencilStateDesc()));
}

TEST_F(MetalStatesTest, BlendingIsOnUnlessTheStateIsOpaqueWithEveryChannel)
{
    struct Case
    {
        BlendStateDesc desc;
        bool blending;
        uint32_t writeMask;
    };
    BlendStateDesc opaque;
    BlendStateDesc masked;
    // 7 clears one of the four bits in 15. That alone must turn blending on, although the factors
    // and operations keep their defaults.
    masked.colorWriteMask = 7;
    BlendStateDesc alpha;
    alpha.srcColorFactor = 5;  // SourceAlpha
    alpha.dstColorFactor = 10; // OneMinusSourceAlpha
    alpha.colorBlendOp = 4;    // Max
    alpha.alphaBlendOp = 20;   // no Metal equivalent: Add
    for (const Case& c : {Case{opaque, false, 15}, Case{masked, true, 7}, Case{alpha, true, 15}})
    {
        // The state must be set before the draw, as the draw is what selects the pipeline carrying
        // the blend settings.
        Device().SetBlendState(Device().CreateBlendState(c.desc));
        draw->Draw({kTriangle});
        const MetalRenderPipelineColorAttachmentDescriptor& a = LastPipeline().colorAttachments[0];
        EXPECT_EQ(a.blendingEnabled, c.blending);
        EXPECT_EQ(a.writeMask, c.writeMask);
        if (&c.desc != &opaque && c.desc.srcColorFactor == 5)
        {
            EXPECT_EQ(a.sourceRGBBlendFactor, uint32_t(kMTLBlendFactorSourceAlpha));
            EXPECT_EQ(a.destinationRGBBlendFactor, uint32_t(kMTLBlendFactorOneMinusSourceAlpha));
            EXPECT_EQ(a.rgbBlendOperation, uint32_t(kMTLBlendOperationMax));
            EXPECT_EQ(a.alphaBlendOperation, uint32_t(kMTLBlendOperationAdd));
        }
    }
    // Three different blend states over otherwise equal draws give three pipelines, so blend state
    // is part of what tells pipelines apart.
    EXPECT_EQ(Device().GetPipelineCount(), 3u);
}

TEST_F(MetalStatesTest, APipelineIsMadeOncePerKeyAndSetOnlyWhenItChanges)
{
    draw->Draw({kTriangle});
    draw->Draw({kTriangle});
    EXPECT_EQ(Device().GetPipelineCount(), 1u);
    EXPECT_EQ(MetalCountCalls("new pipeline"), 1);
    // The second draw finds its pipeline already set and sends no further call.
    EXPECT_EQ(MetalCountCalls("setRenderPipelineState"), 1);
    EXPECT_EQ(LastPipeline().vertexDescriptor.attributes[0].format, uint32_t(kMTLVertexFormatFloat3));
    // The attribute's buffer index and the layout's index must agree: both are 1 here. Three
    // 4-byte floats give the stride of 12.
    EXPECT_EQ(LastPipeline().vertexDescriptor.attributes[0].bufferIndex, 1u);
    EXPECT_EQ(LastPipeline().vertexDescriptor.layouts[1].stride, 12u);
    EXPECT_EQ(LastPipeline().colorAttachments[0].pixelFormat, uint32_t(kMTLPixelFormatBGRA8Unorm));
    EXPECT_EQ(LastPipeline().depthAttachmentPixelFormat, uint32_t(kMTLPixelFormatDepth32Float));
}

// Draws in a row keep their pipeline until something it is made of changes:
// the depth state's write flag, the bound targets, a surface made anew.
TEST_F(MetalStatesTest, EachDrawTakesThePipelineOfItsStateAndTargetsAsTheyAreNow)
{
    draw->Draw({kTriangle});
    const MetalRenderPipelineState* first = MetalGetDrawLog().back().pipeline;
    DepthStateDesc noWrite;
    noWrite.depthWrite = 0;
    // Copied from the other description so that the write flag is the only difference between the
    // two.
    DepthStateDesc write = noWrite;
    write.depthWrite = 1;
    Device().SetDepthState(Device().CreateDepthState(noWrite));
    draw->Draw({kTriangle});
    const MetalRenderPipelineState* withoutWrite = MetalGetDrawLog().back().pipeline;
    Device().SetDepthState(Device().CreateDepthState(write));
    draw->Draw({kTriangle});
    const MetalRenderPipelineState* withWrite = MetalGetDrawLog().back().pipeline;
    EXPECT_NE(withoutWrite, withWrite);
    // The first draw used the default depth state, whose flag equals one of the two values, so its
    // pipeline must be one of these two and not a third.
    EXPECT_TRUE(first == withoutWrite || first == withWrite);
    Device().SetDepthState(Device().CreateDepthState(noWrite));
    draw->Draw({kTriangle});
    // Returning to an earlier state must find the earlier pipeline again, not build an equal one.
    EXPECT_EQ(MetalGetDrawLog().back().pipeline, withoutWrite);

    // A half-float target without depth, then the same record made again
    // in another format while it stays bound.
    RenderSurface* half = Device().CreateRenderColorSurface(Device().CreateTextureID(), 16, 16, 1, 1,
                                                            kTexDim2D, kRTFormatHalfColor, 0);
    // No depth surface is put in the setup, which is why the depth format below is expected to be
    // Invalid.
    RenderTargetSetup setup;
    setup.color[0] = half;
    setup.colorCount = 1;
    Device().SetRenderTargets(setup);
    draw->Draw({kTriangle});
    EXPECT_EQ(LastPipeline().colorAttachments[0].pixelFormat, uint32_t(kMTLPixelFormatRGBA16Float));
    EXPECT_EQ(LastPipeline().depthAttachmentPixelFormat, uint32_t(kMTLPixelFormatInvalid));
    // Only the platform side is torn down and rebuilt; the record keeps its address. A device that
    // compared surface pointers alone would go on using the RGBA16Float pipeline.
    Device().DestroyRenderSurfacePlatform(half);
    Device().CreateColorSurfacePlatform(half, kRTFormatFloat4);
    Device().SetRenderTargets(setup);
    draw->Draw({kTriangle});
    EXPECT_EQ(LastPipeline().colorAttachments[0].pixelFormat, uint32_t(kMTLPixelFormatRGBA32Float));
    Device().DestroyRenderSurface(half);
}

TEST_F(MetalStatesTest, AnInputWithoutAMeshChannelReadsTheDefaultStream)
{
    // Channel 0 (positions) and channel 3 (colour, absent from the mesh).
    draw->Draw({kTriangle}, (1u << 0) | (1u << 3));
    // Attribute 3 is fed from buffer 5, whose stride of 16 is four floats. The constant step
    // function makes one such value serve all vertices.
    const MetalRenderPipelineDescriptor& d = LastPipeline();
    EXPECT_EQ(d.vertexDescriptor.attributes[3].format, uint32_t(kMTLVertexFormatFloat4));
    EXPECT_EQ(d.vertexDescriptor.attributes[3].bufferIndex, 5u);
    EXPECT_EQ(d.vertexDescriptor.layouts[5].stride, 16u);
    EXPECT_EQ(d.vertexDescriptor.layouts[5].stepFunction, uint32_t(kMTLVertexStepFunctionConstant));
    const MetalDrawRecord& record = MetalGetDrawLog().back();
    ASSERT_NE(record.vertexBuffers[5], nullptr);
    // Starts as zeros, so the check for ones can pass only on bytes really copied from the buffer.
    float ones[4] = {};
    std::memcpy(ones, record.vertexBuffers[5]->bytes.data(), sizeof(ones));
    for (float one : ones)
        EXPECT_EQ(one, 1.0f);
}

TEST_F(MetalStatesTest, ChannelFormatsMapToVertexFormats)
{
    struct Case
    {
        uint8_t format, dimension;
        uint32_t expected;
    };
    // Colour ignores the dimension: 1 and 4 both give the four-byte format. A single half or a
    // single byte has no mapping and must give Invalid, not a wider format.
    const Case cases[] = {
        {kChannelFormatFloat, 1, kMTLVertexFormatFloat},
        {kChannelFormatFloat, 4, kMTLVertexFormatFloat4},
        {kChannelFormatFloat16, 1, kMTLVertexFormatInvalid},
        {kChannelFormatFloat16, 2, kMTLVertexFormatHalf2},
        {kChannelFormatFloat16, 4, kMTLVertexFormatHalf4},
        {kChannelFormatColor, 1, kMTLVertexFormatUChar4Normalized},
        {kChannelFormatColor, 4, kMTLVertexFormatUChar4Normalized},
        // Signed normalised bytes stay signed and normalised.
        {kChannelFormatByte, 2, kMTLVertexFormatChar2Normalized},
        {kChannelFormatByte, 4, kMTLVertexFormatChar4Normalized},
        {kChannelFormatByte, 1, kMTLVertexFormatInvalid},
        {kChannelFormatInt32, 4, kMTLVertexFormatInvalid},
    };
    // The casts to int make a failure print numbers, as a uint8_t would be streamed as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(MetalVertexFormatFor(ChannelInfo{0, 0, c.format, c.dimension}), c.expected)
            << int(c.format) << "/" << int(c.dimension);
}

TEST_F(MetalStatesTest, ARefusedPipelineIsReportedOnceAndSkipsTheDraw)
{
    ReportCapture capture;
    t->expectedRefusals = 1;
    // Injected before the first draw, because that draw is what tries to create the pipeline.
    MetalInjectPipelineError("Invalid pipeline", "injected");
    draw->Draw({kTriangle});
    draw->Draw({kTriangle});
    EXPECT_TRUE(MetalGetDrawLog().empty());
    // Two draws but one attempt: the failure is remembered, so the second draw is skipped without
    // asking Metal again.
    EXPECT_EQ(MetalCountCalls("new pipeline refused"), 1);
    EXPECT_TRUE(
        capture.ConsoleContains("Metal: Error creating pipeline state: Invalid pipeline\ninjected\n"));
}

TEST_F(MetalStatesTest, DepthStencilStatesAreLabelledAndKeyedByTheAttachments)
{
    StencilStateDesc stencil;
    stencil.front = StencilFaceDesc{3, 2, 1, 0}; // equal, replace, zero, keep
    stencil.back.func = 0;                       // no back-face test
    Device().SetStencilState(Device().CreateStencilState(stencil), 7);
    DepthStateDesc depth;
    // Function 2 must come out as Less. The write flag keeps its default, which the check below
    // expects to be on.
    depth.depthFunc = 2;
    Device().SetDepthState(Device().CreateDepthState(depth));
    draw->Draw({kTriangle});
    const MetalDrawRecord& record = MetalGetDrawLog().back();
    ASSERT_NE(record.depthStencil, nullptr);
    const MetalDepthStencilDescriptor& d = record.depthStencil->descriptor;
    EXPECT_EQ(d.label, "DepthState_#0");
    EXPECT_EQ(d.depthCompareFunction, uint32_t(kMTLCompareFunctionLess));
    EXPECT_TRUE(d.depthWriteEnabled);
    // The back buffer has no stencil texture: no stencil descriptors.
    EXPECT_FALSE(d.hasFrontFaceStencil);
    // The reference value is encoder state, separate from the depth-stencil object, so it arrives
    // even though that object has no stencil part.
    EXPECT_EQ(record.stencilReference, 7u);
}

TEST_F(MetalStatesTest, StencilFacesSwapUnderAnInvertedProjectionOnOldSystems)
{
    for (bool old : {false, true})
    {
        MetalTestDevice::Shell().olderSystem = old;
        GfxDeviceMetal& device = Device();
        StencilStateDesc stencil;
        // Front function 3 maps to Equal and back function 6 to NotEqual. On the older system the
        // front descriptor must therefore hold NotEqual and the back one Equal.
        stencil.front = StencilFaceDesc{3, 2, 0, 0};
        stencil.back = StencilFaceDesc{6, 0, 0, 0};
        stencil.enabled = old ? 1 : 2; // another key each round
        device.SetStencilState(device.CreateStencilState(stencil), 1);
        device.SetInvertProjection(true);
        MetalDepthStencilKey key;
        // Clears the whole key, padding included, so fields not assigned below are zero.
        std::memset(static_cast<void*>(&key), 0, sizeof(key));
        key.stencil = device.CreateStencilState(stencil);
        key.invertProjection = 1;
        key.hasDepth = 1;
        // The key is filled by hand because the back buffer has no stencil, so a draw to it would
        // produce no face descriptors to compare.
        key.hasStencil = 1;
        const MetalDepthStencilDescriptor& d = device.GetDepthStencilStateMetal(key)->descriptor;
        EXPECT_EQ(d.frontFaceStencil.stencilCompareFunction,
                  uint32_t(old ? kMTLCompareFunctionNotEqual : kMTLCompareFunctionEqual));
        EXPECT_EQ(d.backFaceStencil.stencilCompareFunction,
                  uint32_t(old ? kMTLCompareFunctionEqual : kMTLCompareFunctionNotEqual));
        device.SetInvertProjection(false);
    }
}

TEST_F(MetalStatesTest, RasterStateAppliesCullWindingBiasAndFill)
{
    RasterStateDesc raster;
    raster.cullMode = 1;
    raster.depthBias = 2;
    Device().SetRasterState(Device().CreateRasterState(raster));
    // Adds to the raster state's own bias: 2 + 1.0 gives the 3 expected in the logged call, with
    // the slope of 0.5 passed along.
    Device().SetDepthBias(1.0f, 0.5f);
    Device().SetWireframe(true);
    draw->Draw({kTriangle});
    const MetalDrawRecord& record = MetalGetDrawLog().back();
    EXPECT_EQ(record.cullMode, uint32_t(kMTLCullModeFront));
    EXPECT_EQ(record.fillMode, uint32_t(kMTLTriangleFillModeLines));
    // Negative-scale winding (off) equals the user flip (off), and that
    // differs from the invert flag (off): clockwise.
    EXPECT_EQ(record.winding, uint32_t(kMTLWindingClockwise));
    EXPECT_EQ(MetalCountCalls("setDepthBias 3 slope 0.5 clamp 0"), 1);
    // The override wins over the raster state's cull mode of 1, which is still set, and takes
    // effect at the next draw.
    Device().SetCullModeOverride(0);
    draw->Draw({kTriangle});
    EXPECT_EQ(MetalGetDrawLog().back().cullMode, uint32_t(kMTLCullModeNone));
}

TEST_F(MetalStatesTest, SamplersComeFromTheTexturesParametersWhenBound)
{
    const TextureID texture = Device().CreateTextureID();
    const uint8_t pixels[16] = {};
    Device().UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0,
                             ColorSpace::kGamma);
    // The anisotropy of 32 is above Metal's limit and must be clamped to 16. Filter 1 gives linear
    // filtering and wrap 1 gives clamp to edge.
    Device().SetTextureParams(texture, kTexDim2D, TextureFilterMode(1), TextureWrapMode(1), 32, 0.0f, false,
                              ColorSpace::kGamma);
    const TextureBinding binding{0, 0, texture};
    Device().SetTextures(kShaderStageFragment, 1, &binding);
    draw->Draw({kTriangle});
    const MetalSamplerState* first = MetalGetDrawLog().back().fragmentSamplers[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->descriptor.label, "Sampler_flt1_wrap1");
    EXPECT_EQ(first->descriptor.maxAnisotropy, 16u);
    EXPECT_EQ(first->descriptor.sAddressMode, uint32_t(kMTLSamplerAddressModeClampToEdge));
    EXPECT_EQ(first->descriptor.minFilter, uint32_t(kMTLSamplerMinMagFilterLinear));

    // New parameters wait for the next binding of the texture.
    Device().SetTextureParams(texture, kTexDim2D, TextureFilterMode(0), TextureWrapMode(0), 0, 0.0f, false,
                              ColorSpace::kGamma);
    // Binding the same texture to the same slot is treated as no change, so the sampler chosen
    // earlier stays.
    Device().SetTextures(kShaderStageFragment, 1, &binding);
    draw->Draw({kTriangle});
    EXPECT_EQ(MetalGetDrawLog().back().fragmentSamplers[0], first);
    // Makes the device forget what it has bound, so the next draw looks the sampler up again and
    // gets the new parameters.
    Device().InvalidateState();
    draw->Draw({kTriangle});
    EXPECT_EQ(MetalGetDrawLog().back().fragmentSamplers[0]->descriptor.label, "Sampler_flt0_wrap0");
    Device().DeleteTexture(texture);
}

TEST_F(MetalStatesTest, ATextureWithoutAnEntryIsNotRememberedAndIsTriedAgain)
{
    const TextureID texture = Device().CreateTextureID();
    const TextureBinding binding{2, 2, texture};
    // The texture has an ID but no uploaded data yet. If this binding were remembered, the
    // identical call after the upload would be dropped as redundant and slot 2 would stay empty.
    Device().SetTextures(kShaderStageFragment, 1, &binding);
    const uint8_t pixels[4] = {};
    Device().UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 1, 1, kTexFormatRGBA32, 1, 0, 0,
                             ColorSpace::kGamma);
    Device().SetTextures(kShaderStageFragment, 1, &binding);
    draw->Draw({kTriangle});
    // Compares identity: the record must hold the very texture object the device reports for this
    // ID.
    EXPECT_EQ(MetalGetDrawLog().back().fragmentTextures[2],
              reinterpret_cast<const MetalTexture*>(Device().GetNativeTexturePointer(texture)));
    Device().DeleteTexture(texture);
}
