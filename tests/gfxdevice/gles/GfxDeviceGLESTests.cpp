/*
 * Drives GfxDeviceGLES against a GLRecorder that stands in for the driver and the shell, then
 * checks which calls came out and what the device's caches hold. RecordedDevice supplies a device
 * together with its recorder; two tests build both by hand because they delete the device
 * themselves. Where a single step matters, the recorder is cleared before it, so that the counts
 * leave out creation and setup. Graphics capabilities are reached through a free function rather
 * than the device, so the hand-built tests reset them first and call ResetGfxDeviceSetup last.
 */
#include <gtest/gtest.h>

#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/ReportCapture.h"

// The device over the recorded driver: creation, render states, targets.

TEST(GfxDeviceGLES, CreationPicksTheLevelFromTheRendererAndTheShellsApi)
{
    // One creation: the renderer asked for, the API number the shell reports, then the level,
    // renderer and console line expected. The second row shows that the level and the logged
    // version are separate: API 4 gives level 3, yet the line still names OpenGL ES 3.2.
    struct Case
    {
        GfxDeviceRenderer renderer;
        int selectedApi;
        int level;
        GfxDeviceRenderer result;
        const char* message;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 3, 2, kGfxRendererOpenGLES3x,
         "OPENGL LOG: Creating OpenGL ES 3.2 graphics device\n"},
        {kGfxRendererOpenGLES3x, 4, 3, kGfxRendererOpenGLES3x,
         "OPENGL LOG: Creating OpenGL ES 3.2 graphics device\n"},
        {kGfxRendererOpenGLES20, 2, 1, kGfxRendererOpenGLES20,
         "OPENGL LOG: Creating OpenGL ES 2.0 graphics device\n"},
    };
    for (const Case& c : cases)
    {
        ReportCapture capture;
        GLRecorder::Driver driver =
            c.renderer == kGfxRendererOpenGLES20 ? GLRecorder::ES2Driver() : GLRecorder::ES3Driver();
        driver.selectedApi = c.selectedApi;
        RecordedDevice recorded(driver, c.renderer);
        ASSERT_NE(recorded.device, nullptr);
        EXPECT_EQ(recorded.device->GetApiLevel(), c.level);
        EXPECT_EQ(recorded.device->GetRenderer(), c.result);
        EXPECT_TRUE(capture.ConsoleContains(c.message)) << capture.Console();
    }
    RecordedDevice desktop(GLRecorder::DesktopDriver(4, 5), kGfxRendererOpenGLCore);
    EXPECT_EQ(desktop.device->GetApiLevel(), 13);
    EXPECT_EQ(desktop.device->GetRenderer(), kGfxRendererOpenGLCore);
}

TEST(GfxDeviceGLES, CreationAsksTheShellForTheContextAndRaisesTheEvent)
{
    GLRecorder recorder(GLRecorder::ES3Driver());
    GetGraphicsCapabilities() = GraphicsCapabilities();
    GfxDevice* device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(recorder.ShellCalls().empty());
    EXPECT_EQ(recorder.ShellCalls()[0], "TavroInitGLESContext(3)");
    recorder.Clear();
    device->AcquireThreadOwnership();
    device->ReleaseThreadOwnership();
    device->PresentFrame();
    EXPECT_TRUE(device->HandleInvalidState());
    // The whole list is compared in order, so an extra, missing or swapped shell call among the
    // four device calls fails the test. The clear above keeps the context creation out of it.
    std::vector<std::string> expected = {"TavroMakeMainContextCurrent", "TavroClearCurrentContext",
                                         "TavroReportFrameStats", "TavroGLESFrameQuery"};
    EXPECT_EQ(recorder.ShellCalls(), expected);
    EXPECT_EQ(recorder.Count("glFlush"), 1u);
    TavroDelete(device, kMemGfxDevice);
    ResetGfxDeviceSetup();
}

TEST(GfxDeviceGLES, StateObjectsAreMadeOncePerDescription)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    BlendStateDesc additive;
    additive.srcColorFactor = 1;
    additive.dstColorFactor = 1;
    // Equal descriptions give the same pointer, so states can be compared by address. The
    // different description in the next check guards against a device that hands out one object
    // for everything.
    EXPECT_EQ(device.CreateBlendState(additive), device.CreateBlendState(additive));
    EXPECT_NE(device.CreateBlendState(additive), device.CreateBlendState(BlendStateDesc()));
    RasterStateDesc raster;
    EXPECT_EQ(device.CreateRasterState(raster), device.CreateRasterState(raster));
}

TEST(GfxDeviceGLES, BlendStatesIssueOnlyTheirDifferences)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    BlendStateDesc alpha;
    alpha.srcColorFactor = 5;
    alpha.dstColorFactor = 10;
    BlendStateDesc coverage = alpha;
    coverage.alphaToCoverage = 1;
    device.SetBlendState(device.CreateBlendState(alpha));
    EXPECT_EQ(recorded.recorder.Count("glBlendFuncSeparate"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glBlendEquationSeparate"), 1u);
    recorded.recorder.Clear();
    device.SetBlendState(device.CreateBlendState(coverage));
    ASSERT_EQ(recorded.recorder.TotalCount(), 1u) << "only alpha to coverage differs";
    EXPECT_EQ(recorded.recorder.Calls()[0].name, "glEnable");
    EXPECT_EQ(recorded.recorder.Calls()[0].Int(0), GL_SAMPLE_ALPHA_TO_COVERAGE);
    recorded.recorder.Clear();
    device.SetBlendState(device.CreateBlendState(coverage));
    EXPECT_EQ(recorded.recorder.TotalCount(), 0u);

    // A description that writes no colour doesn't keep its own blend factors: source factor 5 goes
    // in and 1 reads back, because the device puts a prepared state in its place.
    BlendStateDesc noColor;
    noColor.colorWriteMask = 0;
    noColor.srcColorFactor = 5;
    device.SetBlendState(device.CreateBlendState(noColor));
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.colorWriteMask, 0u);
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.srcColorFactor, 1) << "the prepared no-colour state";
}

TEST(GfxDeviceGLES, DepthBiasIsTruncatedIntoTheRasterState)
{
    struct Case
    {
        int bias;
        float userBias;
        int expected;
        bool offsetOn;
    };
    // The user bias is added to the state's own bias and the sum is cut toward zero: 1 + 0.5 = 1.5
    // gives 1, 2 - 0.5 = 1.5 gives 1, and -1 + 0.5 = -0.5 gives 0. The middle row tells truncation
    // from rounding down, which would give -1, and a result of 0 leaves polygon offset off.
    const Case cases[] = {{1, 0.5f, 1, true}, {-1, 0.5f, 0, false}, {2, -0.5f, 1, true}};
    for (const Case& c : cases)
    {
        RecordedDevice recorded;
        GfxDeviceGLES& device = *recorded.device;
        device.SetDepthBias(c.userBias, 0.0f);
        RasterStateDesc desc;
        desc.depthBias = c.bias;
        device.SetRasterState(device.CreateRasterState(desc));
        EXPECT_EQ(device.GetCurrentRasterState()->sourceState.depthBias, c.expected) << c.bias;
        EXPECT_EQ(device.GetCallLayer().IsCapEnabledInCache(kCapPolygonOffsetFill), c.offsetOn) << c.bias;
    }
}

TEST(GfxDeviceGLES, ScissorAndFrontFaceReachGLOnlyOnChange)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    // The second rectangle differs, yet scissoring is already on, so glEnable is expected once for
    // both calls. The repeated DisableScissor is dropped in the same way.
    device.SetScissorRect(RectInt{0, 0, 4, 4});
    device.SetScissorRect(RectInt{1, 1, 4, 4});
    device.DisableScissor();
    device.DisableScissor();
    EXPECT_EQ(recorded.recorder.Count("glEnable"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glDisable"), 1u);
    // Both settings reverse the winding: the first alone gives GL_CCW, and with both on they
    // cancel out to GL_CW.
    device.SetUserFrontFaceFlip(true);
    device.SetNegativeScaleWinding(true);
    std::vector<GLRecorder::Call> faces = recorded.recorder.Calls("glFrontFace");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].Int(0), GL_CCW);
    EXPECT_EQ(faces[1].Int(0), GL_CW);
}

TEST(GfxDeviceGLES, EndPluginEventMakesEverySetterReachGLAgain)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    DepthStateDesc lessEqual;
    const DeviceDepthState* depth = device.CreateDepthState(lessEqual);
    StencilStateDesc stencilDesc;
    stencilDesc.enabled = 1;
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);
    device.SetDepthState(depth);
    device.SetStencilState(stencil, 1);
    // Plugin code may change GL behind the device, so the cached state can't be relied on after
    // the event. The same two state pointers are set again below and must be issued in full, where
    // without this call they would count as unchanged.
    device.EndPluginEvent();
    // Cleared after the event, so GL calls it makes by itself aren't counted as the setters' work.
    recorded.recorder.Clear();
    device.SetDepthState(depth);
    device.SetStencilState(stencil, 1);
    EXPECT_EQ(recorded.recorder.Count("glDepthFunc"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glStencilFuncSeparate"), 2u);
}

TEST(GfxDeviceGLES, TwoSetRenderTargetsOnOneSurfaceSetMakeOneFramebufferBoundOnlyAtTheClear)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    RenderTarget target(device, 16, 8);
    const RenderTargetSetup& setup = target.setup;
    recorded.recorder.Clear();
    device.SetRenderTargets(setup);
    device.SetRenderTargets(setup);
    EXPECT_EQ(recorded.recorder.Count("glGenFramebuffers"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glViewport"), 0u) << "nothing bound before something draws";
    EXPECT_EQ(device.GetFrameStats().GetCounters().renderTargetChanges, 1);
    // Counted as a difference, because setting up the framebuffer may have bound it already. What
    // matters is the one bind that Clear adds.
    size_t bindsBefore = recorded.recorder.Count("glBindFramebuffer");
    const float blue[4] = {0, 0, 1, 1};
    device.Clear(kGfxClearColor, blue, 1.0f, 0);
    EXPECT_EQ(recorded.recorder.Count("glBindFramebuffer"), bindsBefore + 1);
    std::vector<GLRecorder::Call> viewports = recorded.recorder.Calls("glViewport");
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0].Int(2), 16);
    EXPECT_EQ(viewports[0].Int(3), 8);
    EXPECT_EQ(recorded.recorder.Calls("glClear").back().Int(0), GL_COLOR_BUFFER_BIT);
    // glClear obeys the colour write mask, so a colour clear needs a blend state that writes all
    // four channels: 15 is binary 1111.
    EXPECT_EQ(device.GetCurrentBlendState()->sourceState.colorWriteMask, 15u);
}

TEST(GfxDeviceGLES, DestroyingTheActiveTargetFallsBackToTheBackBuffer)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    RenderSurface* color =
        device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, kTexDim2D, kRTFormatColor, 0);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearColor, black, 1.0f, 0);
    ReportCapture capture;
    device.DestroyRenderSurface(color);
    EXPECT_TRUE(capture.Contains(
        "RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    // Name 0 is GL's default framebuffer. If the destroyed target's name stayed in the cache, a
    // later bind could be skipped wrongly.
    EXPECT_EQ(device.GetCallLayer().GetFramebufferBinding(0), 0u);
    EXPECT_EQ(device.Framebuffers().GetFramebufferCount(), 1u) << "only the back buffer's remains";
}

TEST(GfxDeviceGLES, RenderTextureFormatsOutOfRangeGiveFailedSurfaces)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    ReportCapture capture;
    // Values on both sides of the range, the last one negative, so a check of the upper end alone
    // would let -3 through.
    for (int format : {21, 22, 400, -3})
    {
        RenderSurface* surface = device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1,
                                                                 kTexDim2D, RenderTextureFormat(format), 0);
        // Failure comes back as a flag on a surface object rather than as null, so the caller
        // still has a surface to destroy.
        EXPECT_NE(surface->flags & kSurfaceCreateFailed, 0) << format;
        device.DestroyRenderSurface(surface);
    }
    EXPECT_EQ(capture.CountContaining("has no OpenGL ES format"), 4);
}

TEST(GfxDeviceGLES, TexturesBindThroughTheUnitCache)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    TextureID texture = device.CreateTextureID();
    const uint8_t pixels[16] = {};
    device.UploadTexture2D(texture, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0,
                           ColorSpace::kGamma);
    recorded.recorder.Clear();
    // The first number is the texture unit, and the second SetTextures with the same binding must
    // reach neither glActiveTexture nor glBindTexture.
    TextureBinding binding{5, 0, texture};
    device.SetTextures(kShaderStageFragment, 1, &binding);
    device.SetTextures(kShaderStageFragment, 1, &binding);
    EXPECT_EQ(recorded.recorder.Count("glActiveTexture"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glBindTexture"), 1u);
    // An id without a record still switches to unit 6 and binds 0 there, so the unit can't go on
    // showing a texture from an earlier binding.
    TextureBinding unknown{6, 0, 999999};
    device.SetTextures(kShaderStageFragment, 1, &unknown);
    EXPECT_EQ(device.GetCallLayer().Cache().texture[6], 0u) << "no record binds texture 0";
    EXPECT_EQ(device.GetCallLayer().Cache().activeTextureUnit, 6u);
    intptr_t name = device.GetNativeTexturePointer(texture);
    EXPECT_NE(name, 0);
    device.DeleteTexture(texture);
    EXPECT_EQ(device.GetNativeTexturePointer(texture), 0);
    EXPECT_EQ(recorded.recorder.Count("glDeleteTextures"), 1u);

    TextureID native = device.CreateTextureID();
    // 77 is a GL name that the device only registers. The delete count below stays at the 1 left
    // by DeleteTexture, so unregistering drops the record without deleting the GL texture.
    device.RegisterNativeTexture(native, 77, kTexDim2D);
    EXPECT_EQ(device.GetNativeTexturePointer(native), 77);
    device.UnregisterNativeTexture(native);
    EXPECT_EQ(device.GetNativeTexturePointer(native), 0);
    EXPECT_EQ(recorded.recorder.Count("glDeleteTextures"), 1u) << "the native texture is left alone";
}

// Textures whose owners never delete them before the device ends (a device
// lost at shutdown) leave their records in the map: they end with the device.
TEST(GfxDeviceGLES, TheTextureRecordsLeftInTheMapEndWithTheDevice)
{
    GLRecorder recorder(GLRecorder::ES3Driver());
    GetGraphicsCapabilities() = GraphicsCapabilities();
    CreateTextureIDMap();
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GfxDeviceGLES::Create(kGfxRendererOpenGLES3x));
    const uint8_t pixels[16] = {};
    for (int i = 0; i < 3; ++i)
        device->UploadTexture2D(device->CreateTextureID(), kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1,
                                0, 0, ColorSpace::kGamma);
    device->RegisterNativeTexture(device->CreateTextureID(), 77, kTexDim2D);
    EXPECT_EQ(TextureIDMapSize(), 4u);
    TavroDelete(device, kMemGfxDevice);
    EXPECT_EQ(TextureIDMapSize(), 0u) << "every record went with the device";
    ResetGfxDeviceSetup();
}

TEST(GfxDeviceGLES, VertexDeclarationsArePerLayout)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    VertexChannelsLayout a = {};
    a.channels[0] = ChannelInfo{0, 0, 0, 3};
    VertexChannelsLayout b = a;
    // One changed offset is enough to need another declaration, while asking twice for the same
    // layout returns the same pointer.
    b.channels[0].offset = 4;
    VertexDeclaration* declaration = device.GetVertexDeclaration(a);
    EXPECT_EQ(device.GetVertexDeclaration(a), declaration);
    EXPECT_NE(device.GetVertexDeclaration(b), declaration);
    EXPECT_EQ(static_cast<VertexDeclarationGLES*>(declaration)->layout, a);
}

// This system has no stereo-rendering device: a surface marked for one gets
// its storage here like any other.
TEST(GfxDeviceGLES, ASurfaceMarkedForAStereoDeviceGetsItsStorageHere)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    recorded.recorder.Clear();
    device.CreateRenderColorSurface(device.CreateTextureID(), 16, 8, 1, 1, kTexDim2D, kRTFormatColor,
                                    kSurfaceStereoTexture);
    device.CreateRenderColorSurface(device.CreateTextureID(), 16, 8, 1, 1, kTexDim2D, kRTFormatColor, 0);
    // Storage may come from either GL function, so the two counts are added. Two surfaces must
    // give 2; were the marked one skipped, the sum would be 1.
    EXPECT_EQ(recorded.recorder.Count("glTexImage2D") + recorded.recorder.Count("glTexStorage2D"), 2u);
}
