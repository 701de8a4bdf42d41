#include <cstdlib>
#include <map>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "platform-ios/NativeTouchScreenKeyboard.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitHostWindow.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/player/FrameModules.h"
#include "runtime/settings/InputManager.h"
#include "tests/Classes/support/FrameInput.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/TemporaryFolder.h"

// The sample booted with a host window (SDL's frame-buffer-only driver stands
// in for a display): the mouse pressed, dragged and let go over the window is
// one finger on the game view, and typed text reaches the on-screen keyboard.
// What SDL hands the window during one frame reaches the engine before the
// next frame's tick, as a scripted event of that frame would.
namespace
{
std::map<uint64_t, std::string> g_Frames;
uint64_t g_Frame = 0;

void ObserveFrame()
{
    InputManager& input = *GetInputManagerPtr();
    std::string seen = FrameTouches() + "; mouse 0 " + FrameKeyState(input, "mouse 0");
    seen += " at " + std::to_string(int(input.GetMouseX())) + "," + std::to_string(int(input.GetMouseY()));
    g_Frames[g_Frame] = seen;
}

void Push(SDL_Event event)
{
    SDL_PushEvent(&event);
}

} // namespace

namespace
{
// The GUI's place in the loop, observed.
class ObservingGUI : public IGUIFrame
{
public:
    void ProcessEvents() override { ObserveFrame(); }
    void RepaintDisplay(int) override {}
};
} // namespace

TEST(PlayerWindowInput, TheMouseIsOneFingerAndTypingReachesTheKeyboard)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleWithBuilder(TAVRO_DATA_BUILDER_PATH, folder));
    ManualShellClock clock;
    PrepareShellLaunch("player_window_input_tests", folder);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(UIKitHostWindowOpen(320, 480, "Tavro player")); // one pixel per point

    ReportCapture log;
    TavroAppController controller;
    NativeTouchScreenKeyboard* keyboard = nullptr;
    std::string typed;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            g_Frame = frame;
            // Taken by the window now, seen by the next frame.
            if (frame == 2)
                Push(sdltest::Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
            if (frame == 3)
                Push(sdltest::Mouse(SDL_MOUSEMOTION, 120, 200));
            if (frame == 4)
                Push(sdltest::Mouse(SDL_MOUSEBUTTONUP, 120, 200));
            if (frame == 6)
                keyboard =
                    TavroNew<NativeTouchScreenKeyboard>(kMemInput, 0, true, false, false, false, "", "");
            if (frame == 7)
            {
                Push(sdltest::Text("typed"));
                Push(sdltest::Key(SDLK_RETURN));
            }
            if (frame == 9 && keyboard != nullptr)
                typed = std::string(keyboard->GetText().c_str()) + (keyboard->IsDone() ? " done" : " open");
            UIKitHostWindowPump();
        });
    ObservingGUI observer;
    IGUIFrame& gui = GetGUIFrame();
    SetGUIFrame(&observer);
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, 9, log));

    // The press at (100, 200) in the window is (100, 280) in the 320 x 480
    // screen's pixels from the bottom-left.
    const std::map<uint64_t, std::string> expected = {
        {2, "touches; mouse 0 - at 0,0"},
        {3, "touches Began; mouse 0 down at 100,280"},
        {4, "touches Moved; mouse 0 held at 120,280"},
        {5, "touches Ended; mouse 0 up at 120,280"},
        {6, "touches; mouse 0 - at 120,280"},
    };
    for (const auto& [frame, seen] : expected)
        EXPECT_EQ(g_Frames[frame], seen) << "frame " << frame;
    EXPECT_EQ(typed, "typed done");

    SetGUIFrame(&gui);
    TavroDelete(keyboard, kMemInput);
    EndLaunchedApplication(controller);
    EXPECT_FALSE(IsRuntimeInitialized());
    UIKitHostWindowClose();
    unsetenv("SDL_VIDEODRIVER");
}
