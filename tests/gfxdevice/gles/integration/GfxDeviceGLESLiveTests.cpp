/*
 * Runs the whole device on a live GL context and compares its results with pixels, GL queries and
 * mapped memory read back afterwards. The helpers capture part of the current target and compare
 * it with one colour. Several tests finish with glGetError, which would still hold an error raised
 * by an earlier call. Others switch contexts, end frames or destroy active surfaces to check that
 * the device's own records follow GL.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/eagl/EAGLContext.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/LiveDevice.h"

// The device on Mesa's llvmpipe: ES 3.2 and desktop core 4.5.

namespace
{
HeadlessGLES::Options CoreOptions()
{
    HeadlessGLES::Options options;
    options.api = 17;
    return options;
}

std::vector<uint8_t> Capture(GfxDeviceGLES& device, int width, int height)
{
    // Pre-filled with a value none of the expected colours use, so pixels that were never written
    // cannot pass.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x5A);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, width, height, pixels.data()));
    return pixels;
}

void ExpectAllPixels(const std::vector<uint8_t>& pixels, std::array<uint8_t, 4> rgba)
{
    // Walks the bytes in RGBA groups of four. A failed ASSERT here leaves only this helper, at the
    // first wrong channel, and the calling test carries on.
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        for (size_t c = 0; c < 4; ++c)
            ASSERT_EQ(pixels[i + c], rgba[c]) << "pixel " << i / 4 << " channel " << c;
    }
}
} // namespace

TEST(GfxDeviceGLESLive, ES3ContextMakesRenderer11AtLevel2)
{
    // The capture must exist before the device, because the checked log line is written while the
    // device is being created.
    ReportCapture capture;
    LiveDevice live;
    ASSERT_LIVE(live);
    EXPECT_EQ(live.device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(live.device->GetApiLevel(), 2);
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    EXPECT_EQ(caps.gles.glesVersionFromString, 3);
    EXPECT_TRUE(capture.ConsoleContains("OPENGL LOG: Creating OpenGL ES 3.2 graphics device\n"))
        << capture.Console();
    EXPECT_NE(caps.rendererString.find("llvmpipe"), EngineString::npos) << caps.rendererString.c_str();
    EXPECT_TRUE(caps.gles.isPowerVR);
    EXPECT_EQ(caps.supportsRenderTextureFormat[kRTFormatColor565], 1);
}

TEST(GfxDeviceGLESLive, DesktopCoreContextRunsAtLevel13)
{
    LiveDevice live(CoreOptions());
    ASSERT_LIVE(live);
    EXPECT_EQ(live.device->GetRenderer(), kGfxRendererOpenGLCore);
    EXPECT_EQ(live.device->GetApiLevel(), 13);
    EXPECT_EQ(GetGraphicsCapabilities().shaderLevel, 50);
    EXPECT_TRUE(GetGraphicsCapabilities().gles.hasPolygonMode);
}

TEST(GfxDeviceGLESLive, ClearedBackBufferReadsBackBlue)
{
    for (int api : {3, 17})
    {
        HeadlessGLES::Options options;
        options.api = api;
        LiveDevice live(options);
        ASSERT_LIVE(live);
        live.device->BeginFrame();
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        live.device->Clear(kGfxClearColor, blue, 1.0f, 0);
        ExpectAllPixels(Capture(*live.device, 2, 2), {0, 0, 255, 255});
        live.device->EndFrame();
    }
}

TEST(GfxDeviceGLESLive, SurfacelessContextDrawsIntoTheFramebufferItIsGiven)
{
    HeadlessGLES::Options options;
    // A zero size gives a context without a surface. There is no window framebuffer 0 to draw to,
    // so the default framebuffer has to be an object with a non-zero name.
    options.width = options.height = 0;
    LiveDevice live(options);
    ASSERT_LIVE(live);
    EXPECT_NE(live.device->Framebuffers().GetDefaultFramebuffer(), 0u);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    live.device->Clear(kGfxClearColor | kGfxClearDepth, green, 1.0f, 0);
    ExpectAllPixels(Capture(*live.device, 4, 4), {0, 255, 0, 255});
    // The clear and the capture must leave the device's default framebuffer bound for drawing.
    EXPECT_EQ(uint32_t(live.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING)),
              live.device->Framebuffers().GetDefaultFramebuffer());
}

TEST(GfxDeviceGLESLive, TheCacheMatchesWhatGLReportsAfterTheWrappers)
{
    for (int api : {3, 17})
    {
        HeadlessGLES::Options options;
        options.api = api;
        LiveDevice live(options);
        ASSERT_LIVE(live);
        // The wrappers change GL and the cache together. A wrong cache entry would make a later
        // wrapper skip a call that is needed, so both sides are compared after a mix of state
        // changes.
        CallLayerGLES& layer = live.device->GetCallLayer();
        layer.Enable(kCapBlend);
        // One call covers two pieces of GL state: culling is switched on and the culled face
        // becomes GL_FRONT, both checked below.
        layer.SetCullMode(1);
        layer.Disable(kCapDepthTest);
        layer.BindTextureToUnit(3, layer.GenTexture(), kTexDim2D);
        uint32_t buffer = layer.CreateBuffer(kBufferTargetArray, 64, nullptr, GL_STATIC_DRAW);
        // Three floats make the stride of 12.
        layer.EnableVertexAttribute(0, buffer, 0, 3, kChannelFormatFloat, 12, 0);
        // The raw entry points go round the cache, so the answers come from GL itself.
        const EntryPointsGLES& gl = layer.GL();
        EXPECT_EQ(gl.glIsEnabled(GL_BLEND), GL_TRUE);
        EXPECT_EQ(gl.glIsEnabled(GL_CULL_FACE), GL_TRUE);
        EXPECT_EQ(gl.glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
        EXPECT_EQ(live.GetInteger(GL_CULL_FACE_MODE), GL_FRONT);
        // Binding to unit 3 also leaves that unit active, which the GL_TEXTURE_BINDING_2D query
        // below relies on, since it reports the active unit.
        EXPECT_EQ(uint32_t(live.GetInteger(GL_ACTIVE_TEXTURE)), GL_TEXTURE0 + 3);
        EXPECT_EQ(uint32_t(live.GetInteger(GL_TEXTURE_BINDING_2D)), layer.Cache().texture[3]);
        EXPECT_EQ(uint32_t(live.GetInteger(GL_ARRAY_BUFFER_BINDING)),
                  layer.Cache().buffer[kBufferTargetArray]);
        EXPECT_EQ(uint32_t(live.GetInteger(GL_COPY_WRITE_BUFFER_BINDING)),
                  layer.Cache().buffer[kBufferTargetCopyWrite]);
        EXPECT_EQ(uint32_t(live.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING)), layer.GetFramebufferBinding(0));
        EXPECT_EQ(uint32_t(live.GetInteger(GL_VERTEX_ARRAY_BINDING)), layer.Cache().vertexArray);
        GLint enabled = 0;
        gl.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 1);
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR)) << api;
        layer.DeleteBuffer(buffer);
    }
}

TEST(GfxDeviceGLESLive, RenderTexturesTakeTheClearAndDestroyingTheActiveOneFallsBack)
{
    LiveDevice live;
    ASSERT_LIVE(live);
    GfxDeviceGLES& device = *live.device;
    TextureID texture = device.CreateTextureID();
    RenderSurface* color = device.CreateRenderColorSurface(texture, 8, 8, 1, 1, kTexDim2D, kRTFormatColor, 0);
    RenderSurface* depth = device.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    ASSERT_EQ(color->flags & kSurfaceCreateFailed, 0);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    // Setting the same targets twice must leave them just as usable, which the clear and capture
    // below confirm.
    device.SetRenderTargets(setup);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    device.Clear(kGfxClearAll, red, 1.0f, 0);
    // A render texture needs a framebuffer object of its own, so the name must not be 0, the back
    // buffer's name in this context.
    uint32_t framebuffer = device.Framebuffers().GetCurrentFramebuffer();
    ASSERT_NE(framebuffer, 0u);
    EXPECT_EQ(device.GetCallLayer().GL().glCheckFramebufferStatus(GL_FRAMEBUFFER),
              GLenum(GL_FRAMEBUFFER_COMPLETE));
    ExpectAllPixels(Capture(device, 8, 8), {255, 0, 0, 255});
    EXPECT_EQ(device.GetCallLayer().GL().glGetError(), GLenum(GL_NO_ERROR));

    // Capturing starts only now, so the warning comes from destroying the surface while it is
    // still the target.
    ReportCapture capture;
    device.DestroyRenderSurface(color);
    EXPECT_TRUE(capture.Contains("RenderTexture warning: Destroying active render texture."));
    // The device has fallen back to framebuffer 0, and the blue clear that follows shows that
    // drawing really lands there.
    EXPECT_EQ(live.GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearColor, blue, 1.0f, 0);
    ExpectAllPixels(Capture(device, 2, 2), {0, 0, 255, 255});
    device.DestroyRenderSurface(depth);
    EXPECT_EQ(device.GetCallLayer().GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GfxDeviceGLESLive, BufferWritesReachTheGPU)
{
    LiveDevice live;
    ASSERT_LIVE(live);
    GfxDeviceGLES& device = *live.device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    std::vector<uint8_t> bytes(256);
    // Fills the buffer with a ramp 0 to 255, so its first 16 bytes differ from the 0xEE written
    // over them next.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    device.UpdateBuffer(buffer, 1, 0, bytes.size(), bytes.data());
    uint8_t* mapped = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 0, 16));
    ASSERT_NE(mapped, nullptr);
    std::memset(mapped, 0xEE, 16);
    // The write has to end before the range is mapped again below, as GL does not allow a buffer
    // to be mapped twice at once.
    device.EndBufferWrite(buffer, 16);

    CallLayerGLES& layer = device.GetCallLayer();
    // The GL name sits in the backend's own buffer type, hence the cast from the general
    // VertexBuffer.
    uint32_t name = static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer()->GetName();
    const uint8_t* read =
        static_cast<const uint8_t*>(layer.MapBufferRange(name, kBufferTargetArray, 0, 16, GL_MAP_READ_BIT));
    // This mapping is made directly through GL, so the bytes are what the buffer object holds and
    // not a copy kept by the device.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[0], 0xEE);
    EXPECT_EQ(read[15], 0xEE);
    layer.UnmapBuffer(name, kBufferTargetArray);
    device.DeleteBuffer(buffer);
    EXPECT_EQ(layer.GL().glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GfxDeviceGLESLive, PoolFencesSignalOnTheRealGPU)
{
    LiveDevice live;
    ASSERT_LIVE(live);
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    DataBufferGLES* buffer = pool.Acquire(1024, 1, false);
    buffer->EnsureStorage(1024);
    // Marking the buffer as used before releasing it makes the pool hold it as in flight until a
    // fence shows the GPU is done with it.
    buffer->MarkUsed();
    buffer->Release();
    live.device->FinishRendering();
    // Two frame ends: the first fences the frame, the second finds it signalled.
    for (int frame = 0; frame < 3 && pool.GetInFlightCount() != 0; ++frame)
    {
        // The limit of three frames ends the loop even if no fence ever signals, and the count
        // check after it then fails instead of hanging.
        live.device->EndFrame();
        live.device->FinishRendering();
    }
    EXPECT_EQ(pool.GetInFlightCount(), 0u);
    // A request for 1000 bytes is served by the idle 1024-byte buffer, so the pool reuses one that
    // is large enough rather than needing an exact size.
    EXPECT_EQ(pool.Acquire(1000, 1, false), buffer);
    buffer->Release();
}

TEST(GfxDeviceGLESLive, SharedSecondContextHasFramebuffersOfItsOwn)
{
    LiveDevice live;
    ASSERT_LIVE(live);
    GfxDeviceGLES& device = *live.device;
    // Contexts that share objects share textures and buffers, but framebuffer objects belong to
    // one context. The device therefore has to keep a set of framebuffers for each.
    EAGLContext* second = live.harness.CreateSharedContext();
    ASSERT_NE(second, nullptr) << live.harness.Error();
    RenderSurface* color =
        device.CreateRenderColorSurface(device.CreateTextureID(), 4, 4, 1, 1, kTexDim2D, kRTFormatColor, 0);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    const float white[4] = {1, 1, 1, 1};
    device.Clear(kGfxClearColor, white, 1.0f, 0);
    size_t mainFramebuffers = device.Framebuffers().GetFramebufferCount();

    // The GL context is switched first and the device told afterwards. It then holds two context
    // records, and the framebuffer made for the colour surface in the main context is not among
    // the new one's.
    ASSERT_TRUE(EAGLSetCurrentContext(second));
    device.SetBackBufferSize(reinterpret_cast<intptr_t>(second));
    EXPECT_EQ(device.Contexts().records.size(), 2u);
    EXPECT_EQ(device.Framebuffers().GetFramebufferCount(), 1u) << "only its back buffer";
    // The surface is shared, so the same setup works here, but a new framebuffer has to be built
    // around it in this context.
    device.SetRenderTargets(setup);
    device.Clear(kGfxClearColor, white, 1.0f, 0);
    ExpectAllPixels(Capture(device, 4, 4), {255, 255, 255, 255});
    EXPECT_EQ(device.GetCallLayer().Cache().context, static_cast<void*>(second));

    // Destroyed while the second context is current: the main context's
    // framebuffer goes when it is current again.
    device.DestroyRenderSurface(color);
    ASSERT_TRUE(EAGLSetCurrentContext(live.harness.Context()));
    device.SetBackBufferSize(1);
    // The count was taken with the surface's framebuffer in it, so a smaller one shows that the
    // postponed deletion has happened.
    EXPECT_LT(device.Framebuffers().GetFramebufferCount(), mainFramebuffers);
    EXPECT_EQ(device.GetCallLayer().GL().glGetError(), GLenum(GL_NO_ERROR));
    // The main context is current again by now, so the second one is not destroyed while in use.
    HeadlessGLES::DestroyContext(second);
}

TEST(GfxDeviceGLESLive, RGB565BackBufferIsTheDefaultFormat)
{
    HeadlessGLES::Options options;
    options.rgb565 = true;
    LiveDevice live(options);
    ASSERT_LIVE(live);
    EXPECT_EQ(GetGraphicsCapabilities().gles.backBufferFormat, 4);
    EXPECT_EQ(live.device->GetDefaultRenderTextureFormat(), kRTFormatColor565);
}

TEST(GfxDeviceGLESLive, TextureUploadsSampleBackThroughAFramebuffer)
{
    LiveDevice live;
    ASSERT_LIVE(live);
    GfxDeviceGLES& device = *live.device;
    TextureID texture = device.CreateTextureID();
    // Four RGBA pixels that all differ, so swapped rows, columns or channels would fail the
    // comparison.
    const uint8_t pixels[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    device.UploadTexture2D(texture, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0,
                           ColorSpace::kGamma);
    device.SetTextureParams(texture, kTexDim2D, TextureFilterMode(0), TextureWrapMode(1), 0, 0.0f, false,
                            ColorSpace::kGamma);
    // The surface record is filled in by hand around the uploaded texture. Everything else stays
    // zero, including the renderbuffer, so the framebuffer has the texture to attach.
    RenderSurfaceGLES surface = {};
    surface.textureID = texture;
    surface.width = surface.height = 2;
    surface.samples = 1;
    surface.dim = kTexDim2D;
    surface.format = 3;
    surface.colorSurface = true;
    uint32_t framebuffer = device.Framebuffers().FramebufferForColorSurface(&surface);
    CallLayerGLES& layer = device.GetCallLayer();
    // glReadPixels reads from the read framebuffer binding, so the texture's framebuffer must be
    // bound before it.
    layer.BindFramebuffer(1, framebuffer);
    uint8_t read[16] = {};
    // A row is 2 * 4 = 8 bytes, a multiple of every pack alignment GL allows, so no padding is
    // added and the 16 bytes can be compared directly.
    layer.GL().glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(std::memcmp(read, pixels, 16), 0);
    layer.BindFramebuffer(1, 0);
    EXPECT_EQ(layer.GL().glGetError(), GLenum(GL_NO_ERROR));
}
