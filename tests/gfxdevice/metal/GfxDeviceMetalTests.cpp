/*
 * Drives the Metal device against a recording Metal layer and checks the pass descriptors, call
 * counts, draw log and console text it leaves behind. Most tests create a MetalTestDevice, start a
 * frame, bind a Target or use the back buffer, and end the frame. Render passes open late, at a
 * clear or an explicit request, so the tests read the current encoder only after one of these.
 * Settings of the recording layer are global and must be made before the device or pipeline they
 * affect.
 */
#include <gtest/gtest.h>
#include <optional>

#include <memory>

#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "tests/gfxdevice/metal/MetalTestDevice.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/TestDevicePlatform.h"

namespace
{
// The pass descriptor of the last render encoder the device opened.
const MetalRenderPassDescriptor& LastPass(GfxDeviceMetal&)
{
    // Static because the function returns a reference. With no encoder open, callers read this
    // default descriptor instead of following a null pointer.
    static MetalRenderPassDescriptor none;
    MetalRenderCommandEncoder* encoder = CurrentMetalEncoder();
    return encoder != nullptr ? encoder->pass : none;
}

// A render texture of the device: colour and depth surfaces with their own
// textures, destroyed at the end.
struct Target
{
    Target(GfxDeviceMetal& d, int width, int height, int samples = 1, uint32_t flags = 0,
           TextureDimension dimension = kTexDim2D, DepthBufferFormat depthFormat = kDepthFormat24)
        : device(d)
    {
        // The colour surface gets a texture ID of its own, while the depth surface passes 0. The
        // setup built from them leaves the load and store actions at their defaults, which tests
        // change in copies.
        color = device.CreateRenderColorSurface(device.CreateTextureID(), width, height, samples, 1,
                                                dimension, kRTFormatColor, flags);
        depth = device.CreateRenderDepthSurface(0, width, height, samples, dimension, depthFormat, 0);
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
    }
    ~Target()
    {
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
    }
    RenderSurfaceMetal& Color() const { return *static_cast<RenderSurfaceMetal*>(color); }

    GfxDeviceMetal& device;
    RenderSurface* color = nullptr;
    RenderSurface* depth = nullptr;
    RenderTargetSetup setup;
};

const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
} // namespace

TEST(GfxDeviceMetalTest, CreationPrintsTheScreenAndFillsTheCapabilities)
{
    ReportCapture capture;
    // Held in an optional so that it can end right after the device is created. The checks below
    // then read what creation stored.
    std::optional<TestDevicePlatform> platform(std::in_place, 0, 1000);
    MetalTestDevice t;
    platform.reset();
    ASSERT_NE(t.device, nullptr);
    EXPECT_TRUE(capture.ConsoleContains("Init: screen size 160x200\n"));
    EXPECT_TRUE(capture.ConsoleContains("Initializing Metal device caps: Recording GPU\n"));
    EXPECT_EQ(t.device->GetRenderer(), kGfxRendererMetal);
    EXPECT_TRUE(t.device->IsThreadable());
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    EXPECT_EQ(std::string(caps.rendererString.c_str()), "Recording GPU");
    EXPECT_EQ(std::string(caps.vendorString.c_str()), "Apple");
    EXPECT_EQ(std::string(caps.apiName.c_str()), "Metal");
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.requiredVertexChannels, 134u);
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 256.0f); // 1024 / 4
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.maxRenderTextureSize, 4096);
    EXPECT_EQ(caps.maxMRTs, 4);
    EXPECT_EQ(caps.maxAnisoLevel, 16);
    EXPECT_TRUE(caps.hasRenderTargetStencil);
    EXPECT_FALSE(caps.hasClearWithoutQuad);
    EXPECT_FALSE(caps.isGLES2);
    EXPECT_EQ(caps.npotSupport, 2);
    EXPECT_EQ(caps.supportsTextureFormat[kTexFormatBGRA32], 1);
    EXPECT_EQ(caps.supportsTextureFormat[kTexFormatPVRTC_RGBA4], 1);
    EXPECT_EQ(caps.supportsTextureFormat[kTexFormatDXT5], 0);
    EXPECT_EQ(caps.supportsRenderTextureFormat[kRTFormatFloat4], 1);
    // The stand-in supports 2, 4 and 8 samples.
    EXPECT_EQ(caps.renderTextureFormatInfo[0], (1 << 2) | (1 << 4) | (1 << 8));
    EXPECT_EQ(caps.renderTextureFormatInfo[46], caps.renderTextureFormatInfo[0]);
}

TEST(GfxDeviceMetalTest, SampleBitsAre20WhenTheDeviceCannotBeAsked)
{
    struct Case
    {
        bool responds;
        uint32_t counts;
        int32_t bits;
    };
    // A device that cannot be asked reports 20, which is 4 + 16, the bits for 2 and 4 samples. One
    // that answers with 2 samples only reports just 4.
    for (const Case& c : {Case{false, 0, 20}, Case{true, 1u << 2, 1 << 2}})
    {
        // Set before the device exists, because the capabilities are filled in when it is created.
        // The inner scope destroys the device before the setting goes back to 2, 4 and 8 samples,
        // as other tests expect.
        MetalSetSampleCountSupport(c.responds, c.counts);
        {
            MetalTestDevice t;
            EXPECT_EQ(GetGraphicsCapabilities().renderTextureFormatInfo[3], c.bits);
        }
        MetalSetSampleCountSupport(true, (1u << 2) | (1u << 4) | (1u << 8));
    }
}

TEST(GfxDeviceMetalTest, NoMetalDeviceMakesNoGfxDevice)
{
    SetMetalShell(nullptr);
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
}

TEST(GfxDeviceMetalTest, FramesCountAndCompletionsCatchUp)
{
    MetalTestDevice t;
    // The frame counter is global and keeps its value between tests, so only the step from here is
    // checked.
    const uint32_t before = MetalFrameCounter.load();
    t.StartFrame();
    EXPECT_EQ(MetalFrameCounter.load(), before + 1);
    ASSERT_NE(TavroGetCurrentMetalCommandBuffer(), nullptr);
    EXPECT_TRUE(t.device->IsInsideFrame());
    t.EndFrame();
    EXPECT_EQ(TavroGetCurrentMetalCommandBuffer(), nullptr);
    // Ending the frame commits its command buffer, and by then the completed frame has caught up
    // with the frame counter.
    EXPECT_EQ(MetalCompletedFrame.load(), before + 1);
    EXPECT_EQ(MetalCountCalls("commit"), 1);
}

TEST(GfxDeviceMetalTest, AClearAfterBindingIsALoadActionAndASecondOneIsAQuad)
{
    MetalTestDevice t;
    t.StartFrame();
    Target target(*t.device, 64, 32);
    t.device->SetRenderTargets(target.setup);
    // Binding only records the targets. Because no pass is open yet, the clear that follows can
    // become the load action of the pass it opens.
    EXPECT_FALSE(t.device->IsRenderPassOpen());
    t.device->Clear(kGfxClearColor | kGfxClearDepth, kBlue, 0.5f, 0);
    ASSERT_TRUE(t.device->IsRenderPassOpen());
    const MetalRenderPassDescriptor& pass = LastPass(*t.device);
    EXPECT_EQ(pass.colorAttachments[0].loadAction, uint32_t(kMTLLoadActionClear));
    EXPECT_EQ(pass.colorAttachments[0].clearColor.blue, 1.0);
    EXPECT_EQ(pass.depthAttachment.loadAction, uint32_t(kMTLLoadActionClear));
    EXPECT_EQ(pass.depthAttachment.clearDepth, 0.5);
    // The stencil was not among the clear flags, so its content is loaded even though depth is
    // cleared in the same pass.
    EXPECT_EQ(pass.stencilAttachment.loadAction, uint32_t(kMTLLoadActionLoad));
    const int encoders = MetalCountCalls("render encoder");
    // Load actions are fixed once an encoder is open, so this clear has to be drawn. An unchanged
    // encoder count shows that no new pass was started for it.
    t.device->Clear(kGfxClearColor, kBlue, 1.0f, 0);
    EXPECT_EQ(MetalCountCalls("render encoder"), encoders); // drawn in the open pass
    t.EndFrame();
}

TEST(GfxDeviceMetalTest, RebindingTheSameTargetsWithOtherActionsChangesNothing)
{
    MetalTestDevice t;
    t.StartFrame();
    Target target(*t.device, 64, 32);
    t.device->SetRenderTargets(target.setup);
    const int changes = t.device->GetFrameStats().GetCounters().renderTargetChanges;
    // The copy keeps the same surfaces and differs only in two actions. The bind is treated as no
    // change, so the current setup still holds the first load action, 0.
    RenderTargetSetup again = target.setup;
    again.colorLoadAction[0] = 2;
    again.depthStoreAction = 1;
    t.device->SetRenderTargets(again);
    EXPECT_EQ(t.device->GetFrameStats().GetCounters().renderTargetChanges, changes);
    EXPECT_EQ(t.device->GetCurrentSetup().colorLoadAction[0], 0);
    t.EndFrame();
}

TEST(GfxDeviceMetalTest, LoadAndStoreActionsFollowTheSetup)
{
    MetalTestDevice t;
    t.StartFrame();
    Target target(*t.device, 16, 16);
    struct Case
    {
        // The first four fields go into the setup, and the last four are the Metal actions
        // expected in the pass descriptor.
        uint8_t colorLoad, colorStore, depthLoad, depthStore;
        uint32_t colorLoadAction, colorStoreAction, depthLoadAction, depthStoreAction;
    };
    const Case cases[] = {
        // A colour load action of 1 loads: only the clear flag clears colour.
        {1, 0, 1, 0, kMTLLoadActionLoad, kMTLStoreActionStore, kMTLLoadActionClear, kMTLStoreActionStore},
        {2, 1, 2, 1, kMTLLoadActionDontCare, kMTLStoreActionDontCare, kMTLLoadActionDontCare,
         kMTLStoreActionDontCare},
        {0, 0, 0, 0, kMTLLoadActionLoad, kMTLStoreActionStore, kMTLLoadActionLoad, kMTLStoreActionStore},
    };
    for (const Case& c : cases)
    {
        RenderTargetSetup setup = target.setup;
        setup.colorLoadAction[0] = c.colorLoad;
        setup.colorStoreAction[0] = c.colorStore;
        setup.depthLoadAction = c.depthLoad;
        setup.depthStoreAction = c.depthStore;
        // Applies the setup directly. SetRenderTargets would ignore it, as the surfaces are the
        // same in each case and only the actions differ.
        t.device->SetRenderTargetSetupMetal(setup);
        t.device->EnsureRenderPassMetal();
        const MetalRenderPassDescriptor& pass = LastPass(*t.device);
        EXPECT_EQ(pass.colorAttachments[0].loadAction, c.colorLoadAction);
        EXPECT_EQ(pass.colorAttachments[0].storeAction, c.colorStoreAction);
        EXPECT_EQ(pass.depthAttachment.loadAction, c.depthLoadAction);
        EXPECT_EQ(pass.depthAttachment.storeAction, c.depthStoreAction);
        // Closes the pass so that the next case opens a new encoder, whose descriptor is built
        // from the new actions.
        t.device->EndRenderPassMetal();
    }
    t.EndFrame();
}

TEST(GfxDeviceMetalTest, CubeFacesClampToSlices)
{
    MetalTestDevice t;
    t.StartFrame();
    Target target(*t.device, 16, 16, 1, 0, kTexDimCube, kDepthFormatNone);
    // Faces outside 0 to 5 are clamped to the nearest one: 7 becomes slice 5 and -1 becomes slice
    // 0, while 3 stays as it is.
    for (const auto& [face, slice] : {std::pair{7, 5u}, std::pair{-1, 0u}, std::pair{3, 3u}})
    {
        RenderTargetSetup setup = target.setup;
        setup.cubemapFace = face;
        t.device->SetRenderTargetSetupMetal(setup);
        t.device->EnsureRenderPassMetal();
        EXPECT_EQ(LastPass(*t.device).colorAttachments[0].slice, slice) << face;
        t.device->EndRenderPassMetal();
    }
    t.EndFrame();
    EXPECT_EQ(MetalCountCalls("render encoder refused"), 0);
}

TEST(GfxDeviceMetalTest, BackBufferViewportsFlipToTopDownRows)
{
    MetalTestDevice t;
    t.StartFrame();
    struct Case
    {
        RectInt in, out;
    };
    // The back buffer is 200 high, so a rect's new y is 200 - y - height: 200 - 0 - 50 = 150. The
    // second gives -30, which is cut to 0 and leaves 20 of its 50 rows. The third has a negative
    // height and covers the same rows as the first.
    const Case cases[] = {
        {{0, 0, 100, 50}, {0, 150, 100, 50}},
        {{0, 180, 100, 50}, {0, 0, 100, 20}}, // reaches past the top
        {{0, 50, 100, -50}, {0, 150, 100, 50}},
    };
    for (const Case& c : cases)
    {
        t.device->SetViewport(c.in);
        EXPECT_EQ(t.device->GetAppliedViewport(), c.out);
        // The getter returns the rect as the caller gave it. Only the applied rect is flipped and
        // clipped.
        EXPECT_EQ(t.device->GetViewport(), c.in);
        t.device->SetScissorRect(c.in);
        EXPECT_EQ(t.device->GetAppliedScissor(), c.out);
    }
    // A render texture keeps bottom-up rows.
    Target target(*t.device, 64, 64);
    t.device->SetRenderTargets(target.setup);
    t.device->SetViewport(RectInt{0, 0, 10, 20});
    EXPECT_EQ(t.device->GetAppliedViewport(), (RectInt{0, 0, 10, 20}));
    EXPECT_FALSE(t.device->IsScissorEnabled());
    t.EndFrame();
}

TEST(GfxDeviceMetalTest, MultisampledColourResolvesIntoItsSecondTexture)
{
    MetalTestDevice t;
    t.StartFrame();
    Target target(*t.device, 16, 16, 4);
    // With 4 samples the surface has two textures: the first is the multisampled one that is drawn
    // to, and the second receives the resolved result.
    ASSERT_NE(target.Color().secondTexture, nullptr);
    EXPECT_EQ(target.Color().texture->descriptor.textureType, uint32_t(kMTLTextureType2DMultisample));
    RenderTargetSetup setup = target.setup;
    setup.colorStoreAction[0] = 1; // even a don't-care store resolves
    t.device->SetRenderTargets(setup);
    t.device->EnsureRenderPassMetal();
    const MetalRenderPassDescriptor& pass = LastPass(*t.device);
    EXPECT_EQ(pass.colorAttachments[0].storeAction, uint32_t(kMTLStoreActionMultisampleResolve));
    EXPECT_EQ(pass.colorAttachments[0].resolveTexture, target.Color().secondTexture);
    t.EndFrame();
}

TEST(GfxDeviceMetalTest, EndingAPassRegeneratesMipsWhenAsked)
{
    MetalTestDevice t;
    t.StartFrame();
    Target plain(*t.device, 16, 16, 1, kSurfaceHasMipMaps);
    Target regenerated(*t.device, 16, 16, 1, kSurfaceHasMipMaps | kSurfaceGenerateMips);
    // A 16 by 16 texture has levels of 16, 8, 4, 2 and 1, which makes 5.
    EXPECT_EQ(regenerated.Color().texture->descriptor.mipmapLevelCount, 5u);
    for (Target* target : {&plain, &regenerated})
    {
        t.device->SetRenderTargets(target->setup);
        t.device->Clear(kGfxClearColor, kBlue, 1.0f, 0);
        t.device->EndRenderPassMetal();
    }
    // Both targets have mip levels and both passes end, but only the one with kSurfaceGenerateMips
    // regenerates them, hence one call.
    EXPECT_EQ(MetalCountCalls("generateMipmaps 5 levels"), 1);
    // The pass's end returns to the back buffer.
    EXPECT_EQ(t.device->GetActiveRenderColorSurface(0), t.device->GetBackBufferColorSurface());
    t.EndFrame();
}

TEST(GfxDeviceMetalTest, AClearedBackBufferReadsBackAsTheClearColour)
{
    MetalTestDevice t;
    t.StartFrame();
    t.device->Clear(kGfxClearColor, kBlue, 1.0f, 0);
    uint8_t pixels[2 * 2 * 4] = {};
    // Reading back in the middle of a frame commits the work so far, which is why the frame ends
    // with two commits instead of one.
    ASSERT_TRUE(t.device->CaptureScreenshot(0, 0, 2, 2, pixels));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pixels[4 * i + 0], 0);
        EXPECT_EQ(pixels[4 * i + 1], 0);
        EXPECT_EQ(pixels[4 * i + 2], 255);
        EXPECT_EQ(pixels[4 * i + 3], 255);
    }
    // The frame goes on in a second command buffer.
    EXPECT_NE(TavroGetCurrentMetalCommandBuffer(), nullptr);
    t.EndFrame();
    EXPECT_EQ(MetalCountCalls("commit"), 2);
}

TEST(GfxDeviceMetalTest, TheFinalBlitKeepsItsPipelineWhileTheDisplayFormatStays)
{
    EXPECT_EQ(kMetalFinalBlitSourceLength, 658u);
    MetalTestDevice t;
    t.StartFrame();
    MetalFinalBlit blit;
    MetalFinalBlit::Prepare(blit, *t.device, t.color);
    ASSERT_NE(blit.pipeline, nullptr);
    EXPECT_EQ(blit.pipeline->descriptor.label, "Final Blit");
    EXPECT_EQ(blit.pipeline->descriptor.vertexFunction->info.name, "vprog");
    EXPECT_EQ(blit.pipeline->descriptor.fragmentFunction->info.name, "fshader");
    EXPECT_EQ(blit.vertexDescriptor.attributes[0].format, uint32_t(kMTLVertexFormatFloat4));
    // Kept to compare addresses: a second Prepare for the same display must return this very
    // pipeline, and the count of new pipelines stays at 1.
    const MetalRenderPipelineState* first = blit.pipeline;
    MetalFinalBlit::Prepare(blit, *t.device, t.color);
    EXPECT_EQ(blit.pipeline, first);
    EXPECT_EQ(MetalCountCalls("new pipeline"), 1);

    MetalFinalBlit::Draw(blit, *t.device, 0);
    ASSERT_EQ(MetalGetDrawLog().size(), 1u);
    EXPECT_TRUE(MetalGetDrawLog()[0].indexed);
    // Six indices draw two triangles, which form the quad of the blit.
    EXPECT_EQ(MetalGetDrawLog()[0].count, 6u);
    EXPECT_EQ(MetalGetDrawLog()[0].cullMode, uint32_t(kMTLCullModeNone));
    MetalFinalBlit::Release(blit);
    t.EndFrame();
}

TEST(GfxDeviceMetalTest, AFinalBlitPipelineMetalRefusesIsReportedAndDrawsNothing)
{
    ReportCapture capture;
    MetalTestDevice t;
    t.StartFrame();
    // Injected before Prepare, which is where the pipeline is created. The next line announces the
    // one refusal this causes to the test device.
    MetalInjectPipelineError("Invalid pipeline", "injected failure");
    t.expectedRefusals = 1;
    MetalFinalBlit blit;
    MetalFinalBlit::Prepare(blit, *t.device, t.color);
    EXPECT_EQ(blit.pipeline, nullptr);
    EXPECT_TRUE(capture.ConsoleContains(
        "Metal: Error creating pipeline state: Invalid pipeline\ninjected failure\n"));
    // Draw may be called after a failed Prepare: with a null pipeline it records no draw, and
    // Release is still called as usual.
    MetalFinalBlit::Draw(blit, *t.device, 0);
    EXPECT_TRUE(MetalGetDrawLog().empty());
    MetalFinalBlit::Release(blit);
    t.EndFrame();
}
