/*
 * Moves known pixels through upload, blit, grab and readback on a live GL device and compares them
 * at the end. LiveTarget supplies the render textures, and its Bind chooses the target that the
 * next clear, blit or readback works on, so a grabbed texture must be bound before it is read. The
 * tests cover channel order, clipping against the destination image, and resolving a multisampled
 * source.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/graphics/image/Image.h"
#include "tests/support/gfx/LiveDevice.h"

// Pixels through the device on llvmpipe: an ARGB32 texture is uploaded, drawn
// by the blit program into a render texture, a part of that is grabbed into
// another render texture, and read back into RGBA32 and ARGB32 images.

namespace
{
// Owns one colour surface and destroys it through the device, so it must be declared after the
// live device and go out of scope before it.
struct LiveTarget
{
    LiveTarget(GfxDeviceGLES& owner, int width, int height) : device(owner)
    {
        color = device.CreateRenderColorSurface(device.CreateTextureID(), width, height, 1, 1, kTexDim2D,
                                                kRTFormatColor, 0);
        setup.color[0] = color;
        setup.colorCount = 1;
    }
    ~LiveTarget() { device.DestroyRenderSurface(color); }
    void Bind()
    {
        device.SetRenderTargets(setup);
        device.SetViewport(RectInt{0, 0, color->width, color->height});
        // Called here because the tests may go straight from Bind to a clear or a readback, with
        // no draw of their own in between.
        device.BeforeDrawCall();
    }

    GfxDeviceGLES& device;
    RenderSurface* color = nullptr;
    RenderTargetSetup setup;
};

// Pixel (x, y) of the source picture, as R, G, B, A.
std::vector<uint8_t> SourceColor(int x, int y)
{
    // For coordinates 0 to 7 red runs from 5 to 215, green from 7 to 217 and blue from 60 to 200,
    // so nothing wraps in eight bits. Red depends on x alone and green on y alone, which exposes
    // swapped axes, flipped rows and exchanged channels.
    return {uint8_t(30 * x + 5), uint8_t(30 * y + 7), uint8_t(200 - 10 * x - 10 * y), uint8_t(255)};
}
} // namespace

TEST(PixelTrafficLive, ARGB32TextureDrawnGrabbedAndReadBackKeepsItsColours)
{
    for (int api : {3, 17})
    {
        HeadlessGLES::Options options;
        options.api = api;
        LiveDevice live(options);
        ASSERT_LIVE(live);
        GfxDeviceGLES& device = *live.device;
        constexpr int kSize = 8;
        Image source(kSize, kSize, kTexFormatARGB32);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const std::vector<uint8_t> c = SourceColor(x, y);
                uint8_t* p = source.GetRowPtr(y) + x * 4;
                // ARGB32 stores alpha in the first byte, then red, green and blue, while
                // SourceColor returns alpha last.
                p[0] = c[3];
                p[1] = c[0];
                p[2] = c[1];
                p[3] = c[2];
            }
        const TextureID texture = device.CreateTextureID();
        device.UploadTexture2D(texture, kTexDim2D, source.GetImageData(),
                               int(CalculateImageSize(kSize, kSize, kTexFormatARGB32)), kSize, kSize,
                               kTexFormatARGB32, 1, 0, 0, ColorSpace::kGamma);

        LiveTarget drawn(device, kSize, kSize);
        drawn.Bind();
        device.Framebuffers().GetBlitProgram().DrawFull(device, texture);

        // The part (2, 3, 4, 4) of the drawn target, grabbed into its own texture.
        LiveTarget grabbed(device, 4, 4);
        device.GrabIntoRenderTexture(grabbed.color, nullptr, 2, 3, 4, 4);
        grabbed.Bind();
        Image rgba(4, 4, kTexFormatRGBA32);
        Image argb(4, 4, kTexFormatARGB32);
        ASSERT_TRUE(device.ReadbackImage(rgba, 0, 0, 4, 4, 0, 0)) << api;
        ASSERT_TRUE(device.ReadbackImage(argb, 0, 0, 4, 4, 0, 0)) << api;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // The grab began at (2, 3), so pixel (0, 0) must be SourceColor(2, 3), which is
                // 65, 97, 150, 255.
                const std::vector<uint8_t> expected = SourceColor(x + 2, y + 3);
                const uint8_t* p = rgba.GetRowPtr(y) + x * 4;
                ASSERT_EQ((std::vector<uint8_t>(p, p + 4)), expected)
                    << "api " << api << " RGBA32 " << x << "," << y;
                const uint8_t* q = argb.GetRowPtr(y) + x * 4;
                // Puts the bytes back into R, G, B, A order, so both images are compared with the
                // same expected colour.
                ASSERT_EQ((std::vector<uint8_t>{q[1], q[2], q[3], q[0]}), expected)
                    << "api " << api << " ARGB32 " << x << "," << y;
            }
        device.DeleteTexture(texture);
    }
}

TEST(PixelTrafficLive, ReadbackIntoAPartOfAnImageClipsAndKeepsTheRest)
{
    LiveDevice live;
    ASSERT_LIVE(live);
    GfxDeviceGLES& device = *live.device;
    LiveTarget target(device, 8, 8);
    target.Bind();
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device.Clear(kGfxClearColor, green, 1.0f, 0);
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatRGBAFloat, kTexFormatRGB24})
    {
        Image image(5, 3, format);
        // Zeroed so that pixels the readback leaves alone can be told from green ones. The size
        // uses the row bytes because they depend on the format.
        std::memset(image.GetImageData(), 0, size_t(image.GetRowBytes()) * 3);
        // An 8 by 8 area placed at (3, 1) in a 5 by 3 image overlaps it in x 3 to 4 and y 1 to 2.
        // Four pixels are written and eleven must keep their zeros.
        ASSERT_TRUE(device.ReadbackImage(image, 0, 0, 8, 8, 3, 1)) << format;
        // Converting to RGBA32 lets one check of the green byte serve float and three-channel
        // images too.
        Image check(5, 3, kTexFormatRGBA32);
        check.BlitImage(image);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const uint8_t* p = check.GetRowPtr(y) + x * 4;
                const bool inside = x >= 3 && y >= 1;
                EXPECT_EQ(p[1], inside ? 255 : 0) << "format " << format << " at " << x << "," << y;
            }
    }
}

// A 4-sample target grabbed whole is resolved straight into the render
// texture; a part of it goes through a resolved temporary and the blit
// program. Both return the cleared colour.
TEST(PixelTrafficLive, MultisampledTargetsGrabWholeAndInPart)
{
    LiveDevice live;
    ASSERT_LIVE(live);
    GfxDeviceGLES& device = *live.device;
    ASSERT_TRUE(GetGraphicsCapabilities().hasMultiSample);
    RenderSurface* samples = device.CreateRenderColorSurface(0, 16, 16, 4, 1, kTexDim2D, kRTFormatColor, 0);
    ASSERT_EQ(samples->samples, 4);
    RenderTargetSetup setup;
    setup.color[0] = samples;
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt{0, 0, 16, 16});
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    device.Clear(kGfxClearColor, orange, 1.0f, 0);
    for (int size : {16, 8})
    {
        LiveTarget grabbed(device, size, size);
        // The previous round left its own grab texture bound, so the multisampled target has to be
        // bound again as the source of the grab.
        device.SetRenderTargets(setup);
        device.BeforeDrawCall();
        // The whole grab starts at x = 0, and the partial one at x = 8, in the right half of the
        // target.
        device.GrabIntoRenderTexture(grabbed.color, nullptr, 16 - size, 0, size, size);
        grabbed.Bind();
        Image image(size, size, kTexFormatRGBA32);
        ASSERT_TRUE(device.ReadbackImage(image, 0, 0, size, size, 0, 0));
        for (int i = 0; i < size * size; ++i)
        {
            const uint8_t* p = image.GetImageData() + i * 4;
            ASSERT_EQ((std::vector<uint8_t>{p[0], p[2], p[3]}), (std::vector<uint8_t>{255, 0, 255}))
                << "size " << size << " pixel " << i;
            // Green was cleared to 0.5, or 127.5 of 255, so it gets a tolerance of 1 while the
            // other channels must match exactly.
            ASSERT_NEAR(p[1], 128, 1) << "size " << size << " pixel " << i;
        }
    }
    device.DestroyRenderSurface(samples);
}
