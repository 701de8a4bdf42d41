#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "platform/uikit/UIKitHostWindow.h"
#include "tests/platform/uikit/UIKitReportCapture.h"

namespace
{
// SDL's frame-buffer-only driver stands in for a display, so the window path
// runs on machines without one; a driver name SDL does not know is a machine
// without a display.
class HostWindowTest : public ::testing::Test
{
protected:
    void UseVideoDriver(const char* name) { setenv("SDL_VIDEODRIVER", name, 1); }
    void TearDown() override
    {
        UIKitHostWindowClose();
        unsetenv("SDL_VIDEODRIVER");
    }
};

// Rows bottom first, as a render buffer reads: the bottom half red, the top half blue.
std::vector<uint8_t> HalvesFrame(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgba[(size_t(row) * size_t(width) + size_t(x)) * 4];
            const bool bottom = row < height / 2;
            p[0] = bottom ? 255 : 0;
            p[1] = 0;
            p[2] = bottom ? 0 : 255;
            p[3] = 255;
        }
    return rgba;
}

TEST_F(HostWindowTest, NoDisplayLeavesThePlayerHeadless)
{
    UseVideoDriver("no-such-display");
    UIKitReportCapture reports;
    EXPECT_FALSE(UIKitHostWindowOpen(64, 32, "Tavro"));
    EXPECT_TRUE(reports.Contains("Host window: no display"));
    EXPECT_FALSE(UIKitHostWindowIsOpen());
    // Showing and pumping without a window do nothing and never fail the loop.
    std::vector<uint8_t> frame = HalvesFrame(4, 4);
    UIKitHostWindowShow(frame.data(), 4, 4);
    EXPECT_TRUE(UIKitHostWindowPump());
    uint32_t pixel = 0;
    EXPECT_FALSE(UIKitHostWindowPixel(0, 0, &pixel));
}

TEST_F(HostWindowTest, RefusesAnEmptyWindow)
{
    UseVideoDriver("dummy");
    UIKitReportCapture reports;
    EXPECT_FALSE(UIKitHostWindowOpen(0, 480, "Tavro"));
    EXPECT_TRUE(reports.Contains("no window of 0 x 480 pixels"));
}

TEST_F(HostWindowTest, ShowsFramesTopRowFirstAndStretched)
{
    UseVideoDriver("dummy");
    ASSERT_TRUE(UIKitHostWindowOpen(64, 32, "Tavro"));
    EXPECT_TRUE(UIKitHostWindowOpen(64, 32, "Tavro")); // already open
    struct Case
    {
        int width, height;
    } cases[] = {{64, 32}, {16, 8}}; // same size, then stretched 4x
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        std::vector<uint8_t> frame = HalvesFrame(c.width, c.height);
        UIKitHostWindowShow(frame.data(), c.width, c.height);
        uint32_t top = 0, bottom = 0;
        ASSERT_TRUE(UIKitHostWindowPixel(10, 2, &top));
        ASSERT_TRUE(UIKitHostWindowPixel(50, 29, &bottom));
        EXPECT_EQ(top, 0x0000FFFFu);
        EXPECT_EQ(bottom, 0xFF0000FFu);
    }
    uint32_t outside = 0;
    EXPECT_FALSE(UIKitHostWindowPixel(64, 0, &outside));
    EXPECT_TRUE(UIKitHostWindowPump());
}

TEST_F(HostWindowTest, ClosingTheWindowEndsThePump)
{
    UseVideoDriver("dummy");
    ASSERT_TRUE(UIKitHostWindowOpen(8, 8, "Tavro"));
    ASSERT_TRUE(UIKitHostWindowPump());
    // The desktop's close request arrives as an event; every later pump answers it.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(UIKitHostWindowPump());
    EXPECT_FALSE(UIKitHostWindowPump());
    // A window opened afterwards starts afresh.
    UIKitHostWindowClose();
    ASSERT_TRUE(UIKitHostWindowOpen(8, 8, "Tavro"));
    EXPECT_TRUE(UIKitHostWindowPump());
}
} // namespace
