#include <gtest/gtest.h>

#include <string>

#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "tests/gfxdevice/metal/MetalTestDevice.h"

namespace
{
// Frames recorded while the stand-in's "GPU" thread completes command
// buffers behind them (held until the test lets it go).
class MetalFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MetalSetGpuThread(true);
        MetalGpuHold(true);
    }
    void TearDown() override
    {
        MetalGpuFinish();
        MetalGpuHold(false);
        MetalSetGpuThread(false);
    }
};
} // namespace

TEST_F(MetalFramesTest, CompletionsOnTheGpuThreadAdvanceTheCompletedFrame)
{
    MetalTestDevice t;
    for (int frame = 0; frame < 3; ++frame)
    {
        t.StartFrame();
        t.EndFrame();
    }
    const uint32_t last = MetalFrameCounter.load();
    EXPECT_LT(MetalCompletedFrame.load(), last); // all three still in flight
    MetalGpuFinish();
    EXPECT_EQ(MetalCompletedFrame.load(), last);
}

TEST_F(MetalFramesTest, AConstantBufferStillInFlightIsReplacedNotWaitedFor)
{
    MetalTestDevice t;
    std::string labels[9];
    uint32_t frames[9] = {};
    for (int frame = 0; frame < 9; ++frame)
    {
        if (frame == 4)
            MetalGpuFinish(); // frames 0-3 complete; 4-7 stay in flight
        t.StartFrame();
        frames[frame] = MetalFrameCounter.load();
        labels[frame] = t.device->ConstantRing().GetCurrentBuffer()->label;
        t.EndFrame();
    }
    // Frame 4 takes the ring slot of frame 0, which completed: reused.
    EXPECT_EQ(labels[4], labels[0]);
    // Frame 8 takes frame 4's slot while frame 4 is still in flight.
    EXPECT_EQ(labels[8], "ConstBuffer_" + std::to_string(frames[8]));
}
