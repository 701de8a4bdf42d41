#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/DisplayManager.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/TavroEngine.h"
#include "platform/metal/MetalDevice.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetal.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/databuilder/SampleDataBuilder.h"

// The builder's first scene booted with Metal listed first, on the Metal
// stand-in (one launch: the program holds a single test): the engine's
// Metal device records each frame into a command buffer of its own, draws
// the cube through the unlit shader's Metal programs, presents the
// display's drawable and is committed at the frame's end.
namespace
{
bool WriteMetalSample(const TemporaryFolder& folder)
{
    return std::system((std::string(TAVRO_DATA_BUILDER_PATH) + " -fixture cube -graphics metal " +
                        (folder / "Data") + " > /dev/null")
                           .c_str()) == 0;
}

int CountLines(const std::string& prefix)
{
    return MetalCountCalls(prefix.c_str());
}
} // namespace

TEST(PlayerMetal, TheFirstSceneRunsFramesOnTheMetalDevice)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteMetalSample(folder));
    MetalSetSystemAvailability(true, true);
    ManualShellClock clock;
    PrepareShellLaunch("player_metal_tests", folder);

    ReportCapture log;
    TavroAppController controller;
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, 2, log));
    EXPECT_EQ(TavroSelectedRenderingAPI(), kApiMetal);
    ASSERT_TRUE(GfxDeviceExists());
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererMetal);
    EXPECT_TRUE(log.ConsoleContains("Initializing Metal device caps: Recording GPU\n")) << log.Console();

    // The frames after the launch's: each records into a command buffer of
    // its own, opens a pass on the frame's drawable, presents it and is
    // committed (the shell keeps the surface it made, so it holds back no
    // frame's present); each completed, and the completed frame caught up
    // with the counter.
    MetalClearCallLog();
    const uint64_t before = controller.FramesRun();
    while (controller.FramesRun() < before + 4)
        UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    EXPECT_EQ(CountLines("command buffer"), 4) << log.Console();
    EXPECT_EQ(CountLines("next drawable 320x480"), 4);
    EXPECT_EQ(CountLines("render encoder 320x480"), 4);
    EXPECT_EQ(CountLines("commit ("), 4);
    const int presents = CountLines("present drawable 320x480");
    EXPECT_EQ(presents, 4);
    EXPECT_EQ(CountLines("commit (1 presents)"), presents);
    EXPECT_EQ(GetIPhoneScreenRecord().currentWidth, 320);
    EXPECT_EQ(GetIPhoneScreenRecord().currentHeight, 480);
    EXPECT_EQ(MetalCompletedFrame.load(), MetalFrameCounter.load());
    // The pass clears; the cube is one indexed draw of 36 indices through the
    // unlit shader's pipeline, made once and set again each frame.
    EXPECT_EQ(CountLines("render encoder 320x480 color0 load 2"), 4);
    EXPECT_EQ(CountLines("drawIndexedPrimitives 3 count 36"), 4);
    EXPECT_EQ(CountLines("setRenderPipelineState 'Sample/Unlit Color'"), 4);
    EXPECT_EQ(CountLines("new pipeline"), 0);
    const std::vector<MetalDrawRecord>& draws = MetalGetDrawLog();
    ASSERT_EQ(draws.size(), 4u);
    for (const MetalDrawRecord& draw : draws)
    {
        EXPECT_TRUE(draw.indexed);
        EXPECT_EQ(draw.pipeline, draws[0].pipeline);
    }
    // The fragment stage's constants hold the cube's colour.
    ASSERT_NE(draws[0].fragmentBuffers[0], nullptr);
    float color[4];
    std::memcpy(color, draws[0].fragmentBuffers[0]->bytes.data() + draws[0].fragmentOffsets[0],
                sizeof(color));
    EXPECT_NEAR(color[0], kSampleCubeColor.r / 255.0f, 1e-4f);
    EXPECT_NEAR(color[1], kSampleCubeColor.g / 255.0f, 1e-4f);
    EXPECT_NEAR(color[2], kSampleCubeColor.b / 255.0f, 1e-4f);

    // A frame that clears the display blue reads it back blue.
    TavroDisplaySurfaceMTL* surface = controller.MainDisplay()->SurfaceMTL();
    ASSERT_NE(surface, nullptr);
    TavroStartFrame(surface->engineColorBuffer, surface->engineDepthBuffer);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device.Clear(kGfxClearColor, blue, 1.0f, 0);
    std::vector<uint8_t> pixels(2 * 2 * 4, 7);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, 2, 2, pixels.data()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 4 * i, pixels.begin() + 4 * i + 4),
                  (std::vector<uint8_t>{0, 0, 255, 255}))
            << "pixel " << i;
    device.EndFrame();
    device.PresentFrame();
    DisplayManager::Instance()->EndFrameRendering();
    TavroEndFrame();
    EXPECT_EQ(MetalCompletedFrame.load(), MetalFrameCounter.load());
    EXPECT_EQ(CountLines("commit (1 presents)"), presents + 1);
    EXPECT_EQ(CountLines("refused"), 0) << log.Console();

    EndLaunchedApplication(controller);
    MetalSetSystemAvailability(false, false);
}
