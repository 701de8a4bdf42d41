/*
 * Checks which preset and frame rate the capture controller picks, whether permission lets it
 * build a session, and how delivered frames reach a WebCamTextureRecord as cache textures.
 * InitCapture builds the session, input and output, and frames flow only between Start and Pause
 * or Stop. The capture device is shared by the whole process, so the fixture resets it around each
 * test. The last test works on the texture cache alone.
 */
#include <gtest/gtest.h>

#include "Classes/tavro/CameraCaptureController.h"
#include "runtime/audio/VideoTextureRegistry.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
class CameraCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override { UIKitResetCaptureDevice(); }
    void TearDown() override { UIKitResetCaptureDevice(); }
};
} // namespace

// The requested height is 0, so width decides. For 1000 the distances are 280 to 1280 and 360 to
// 640, so 1280 wins; without it, 640 beats 1920, which is 920 away. 496 lies 144 from both 352 and
// 640. With nothing usable, the high preset is the fallback.
TEST_F(CameraCaptureTest, ThePresetIsTheStrictlyClosestUsableWidth)
{
    struct Case
    {
        int width;
        std::set<std::string> usable;
        const char* preset;
    };
    const std::set<std::string> all = {kUIKitCapturePreset352x288, kUIKitCapturePreset640x480,
                                       kUIKitCapturePreset1280x720, kUIKitCapturePreset1920x1080};
    const Case cases[] = {
        {1000, all, kUIKitCapturePreset1280x720},
        {1000,
         {kUIKitCapturePreset352x288, kUIKitCapturePreset640x480, kUIKitCapturePreset1920x1080},
         kUIKitCapturePreset640x480},
        {496, all, kUIKitCapturePreset352x288}, // a tie keeps the first
        {4000, all, kUIKitCapturePreset1920x1080},
        {0, all, kUIKitCapturePreset352x288},
        {640, {}, kUIKitCapturePresetHigh},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        UIKitSetUsableCapturePresets(c.usable);
        CameraCaptureController controller;
        ASSERT_TRUE(controller.InitCapture(UIKitDefaultCaptureDevice(), c.width, 0, 30.0f));
        EXPECT_EQ(controller.CaptureSession()->SessionPreset(), c.preset);
    }
}

TEST_F(CameraCaptureTest, TheFrameRateRangeIsTheFirstNearestOne)
{
    UIKitCaptureDevice* device = UIKitDefaultCaptureDevice();
    device->frameRateRanges = {UIKitCaptureDevice::Range(2, 30), UIKitCaptureDevice::Range(3, 60)};
    CameraCaptureController controller;
    ASSERT_TRUE(controller.InitCapture(device, 640, 480, 60.0f));
    // A frame duration is the inverse of a rate, so the longest one carries the chosen range's
    // minimum rate, 3, and the shortest one 60.
    EXPECT_EQ(device->activeMinFrameDuration.timescale, 60);
    EXPECT_EQ(device->activeMaxFrameDuration.timescale, 3);
    for (float fps : {60.0f, 120.0f})
    {
        const UIKitFrameRateRange* range = controller.PickFrameRateRange(fps);
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->maxFrameRate, 60.0) << fps;
    }
    // Both ranges contain 20, and the first one listed is kept; 1 is below both and nearer to the
    // first range's minimum of 2. The returned pointer leads into the device's own vector, so it
    // does not survive the clear below.
    EXPECT_EQ(controller.PickFrameRateRange(20.0f), &device->frameRateRanges[0]);
    EXPECT_EQ(controller.PickFrameRateRange(1.0f), &device->frameRateRanges[0]);

    // Without a range the output's own minimum frame duration takes the rate.
    device->frameRateRanges.clear();
    CameraCaptureController noRange;
    ASSERT_TRUE(noRange.InitCapture(device, 640, 480, 24.0f));
    EXPECT_EQ(noRange.CaptureOutput()->minFrameDuration.value, 1);
    EXPECT_EQ(noRange.CaptureOutput()->minFrameDuration.timescale, 24);
    device->hasActiveFormat = false;
    EXPECT_EQ(noRange.PickFrameRateRange(24.0f), nullptr);
}

TEST_F(CameraCaptureTest, PermissionGatesTheSession)
{
    struct Case
    {
        int status;
        int permission;
    };
    // Status 3 alone maps to 1, while 1 and 2 both collapse into 2, the answer that makes
    // InitCapture fail further down.
    for (const Case& c : {Case{0, 0}, Case{3, 1}, Case{2, 2}, Case{1, 2}})
    {
        UIKitSetCaptureAuthorizationStatus(kUIKitMediaVideo, c.status);
        EXPECT_EQ(CameraPermissionStatus(kUIKitMediaVideo), c.permission) << c.status;
    }
    EXPECT_EQ(CameraPermissionStatus(7), 2);
    UIKitSetHasCaptureAuthorizationQuery(false);
    // The loop left status 1, which would map to 2, so this 1 comes from the missing query itself.
    EXPECT_EQ(CameraPermissionStatus(kUIKitMediaVideo), 1);
    UIKitSetHasCaptureAuthorizationQuery(true);

    UIKitSetCaptureAuthorizationStatus(kUIKitMediaVideo, 2);
    CameraCaptureController denied;
    EXPECT_FALSE(denied.InitCapture(UIKitDefaultCaptureDevice(), 640, 480, 30.0f));
    EXPECT_EQ(denied.CaptureSession(), nullptr);
    EXPECT_EQ(denied.CaptureInput(), nullptr);
    EXPECT_EQ(denied.CaptureOutput(), nullptr);
}

TEST_F(CameraCaptureTest, FramesReachTheWebCamRecordAsCacheTextures)
{
    RecordingGfxDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    {
        // The inner block makes the controller die while the recording device is still current;
        // the previous device comes back afterwards.
        CameraCaptureController controller;
        WebCamTextureRecord record{0, 7, false};
        controller.SetUserData(&record);
        ASSERT_TRUE(controller.InitCapture(UIKitDefaultCaptureDevice(), 640, 480, 30.0f));
        EXPECT_TRUE(controller.CaptureOutput()->alwaysDiscardsLateVideoFrames);
        EXPECT_EQ(controller.CaptureOutput()->pixelFormat, kUIKitPixelFormatBGRA);
        // The size comes from the first delivered frame, not from the request, so it is still zero
        // here.
        EXPECT_EQ(controller.Width(), 0u);
        EXPECT_EQ(controller.Height(), 0u);
        EXPECT_FALSE(controller.CaptureSession()->DeliverFrame()); // not started

        controller.Start();
        ASSERT_TRUE(controller.CaptureSession()->DeliverFrame());
        EXPECT_EQ(controller.Width(), 640u);
        EXPECT_EQ(controller.Height(), 480u);
        EXPECT_TRUE(record.newFrame);
        ASSERT_NE(record.nativeTexture, 0);
        // nativeTexture is an integer that holds the address of a CVCacheTexture. At four bytes a
        // pixel, byte 3 is the alpha of the first one.
        const auto* texture = reinterpret_cast<const CVCacheTexture*>(record.nativeTexture);
        EXPECT_EQ(texture->width, 640);
        EXPECT_EQ(texture->pixels[3], 255);

        // The next frame replaces the texture; the old one is flushed.
        record.newFrame = false;
        ASSERT_TRUE(controller.CaptureSession()->DeliverFrame());
        EXPECT_TRUE(record.newFrame);
        // Pause stops delivery but keeps the session; Stop gives the session up, so a pointer to
        // it must not be kept across that call.
        controller.Pause();
        EXPECT_FALSE(controller.CaptureSession()->DeliverFrame());
        controller.Stop();
        EXPECT_EQ(controller.CaptureSession(), nullptr);
    }
    SetCurrentGfxDevice(previous);
}

TEST(CVTextureCacheTest, ReleasedTexturesLiveUntilTheFlush)
{
    CVTextureCacheRef* cache = MakeVideoTextureCache();
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two pixels of four bytes fill the 8-byte buffer. A width of 0 gives null and adds nothing to
    // the cache, hence the count of 1 after both calls.
    CVCacheTexture* a = MakeCacheTexture(cache, pixels, 2, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(MakeCacheTexture(cache, pixels, 0, 1), nullptr);
    EXPECT_EQ(CacheTextureCount(cache), 1u);
    ReleaseCacheTexture(cache, a);
    EXPECT_EQ(CacheTextureCount(cache), 1u);
    FlushTextureCache(cache);
    EXPECT_EQ(CacheTextureCount(cache), 0u);
    EXPECT_EQ(CacheTextureHandle(nullptr), 0);
    ReleaseVideoTextureCache(cache);
}
