// The client in front of the OpenGL ES device on real GL (Mesa's software
// rasterizer through headless EGL): the worker thread owns the context, and a
// frame drawn through the client must read back exactly as the same frame
// drawn on the device directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/gfx/LiveClient.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/ManyDrawFrame.h"

namespace
{
HeadlessGLES::Options FrameOptions()
{
    HeadlessGLES::Options options;
    options.api = 3;
    options.width = ManyDrawFrame::kSize;
    options.height = ManyDrawFrame::kSize;
    return options;
}

std::vector<uint8_t> DirectFrame(int draws)
{
    LiveDevice live(FrameOptions(), true);
    if (live.device == nullptr)
        return {};
    ManyDrawFrame frame(*live.device);
    if (!frame.Ready())
        return {};
    frame.Render(draws);
    return frame.ReadBack();
}

std::vector<uint8_t> ClientFrame(uint32_t flags, int draws)
{
    LiveClient live(FrameOptions(), flags);
    if (live.client == nullptr)
        return {};
    ManyDrawFrame frame(*live.client);
    if (!frame.Ready())
        return {};
    frame.Render(draws);
    return frame.ReadBack();
}

// Frames drawn back to back as the player draws them, of the given draw
// counts, read back once the last is presented and the driver has taken it.
std::vector<uint8_t> PresentedFrames(GfxDevice& device, const std::vector<int>& draws)
{
    ManyDrawFrame frame(device);
    if (!frame.Ready())
        return {};
    for (int count : draws)
        frame.DrawFrame(count);
    device.FinishRendering();
    return frame.ReadBack();
}

int DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return differing;
}
} // namespace

TEST(ThreadedLiveFrame, AThousandDrawsReadBackAsOnTheDeviceDirectly)
{
    {
        HeadlessGLES probe(FrameOptions());
        ASSERT_TRUE(probe.Started()) << probe.Error();
    }
    const std::vector<uint8_t> direct = DirectFrame(1000);
    ASSERT_EQ(direct.size(), size_t(ManyDrawFrame::kSize) * ManyDrawFrame::kSize * 4);
    // The draws reached the target: the last row's far end, past the last
    // draw, keeps the clear colour, and most of the frame does not.
    const size_t corner = direct.size() - 4;
    int cleared = 0;
    for (size_t i = 0; i < direct.size(); i += 4)
        cleared += std::memcmp(&direct[i], &direct[corner], 4) == 0 ? 1 : 0;
    EXPECT_LT(cleared, ManyDrawFrame::kSize * ManyDrawFrame::kSize / 2);

    const struct
    {
        const char* name;
        uint32_t flags;
    } clients[] = {
        {"on the render thread", kGfxClientThreaded},
        {"without a render thread", 0},
    };
    for (const auto& mode : clients)
    {
        SCOPED_TRACE(mode.name);
        const std::vector<uint8_t> through = ClientFrame(mode.flags, 1000);
        ASSERT_EQ(through.size(), direct.size());
        EXPECT_EQ(DifferingBytes(through, direct), 0);
    }
}

TEST(ThreadedLiveFrame, PresentedFramesReadBackAsOnTheDeviceDirectly)
{
    // The last frame draws fewer than the one before it, so that a frame
    // whose clear or draws the render thread skipped, or one not yet drawn
    // when the client reads back, shows in the pixels.
    const std::vector<int> draws = {1000, 1000, 1000, 600};
    std::vector<uint8_t> direct;
    {
        LiveDevice live(FrameOptions(), true);
        ASSERT_LIVE(live);
        direct = PresentedFrames(*live.device, draws);
    }
    ASSERT_EQ(direct.size(), size_t(ManyDrawFrame::kSize) * ManyDrawFrame::kSize * 4);
    EXPECT_GT(DifferingBytes(direct, DirectFrame(1000)), 0);
    EXPECT_EQ(DifferingBytes(direct, DirectFrame(600)), 0);

    LiveClient live(FrameOptions(), kGfxClientThreaded);
    ASSERT_NE(live.client, nullptr);
    const std::vector<uint8_t> through = PresentedFrames(*live.client, draws);
    ASSERT_EQ(through.size(), direct.size());
    EXPECT_EQ(DifferingBytes(through, direct), 0);
}
