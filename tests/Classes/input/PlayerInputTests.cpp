#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitGameController.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/player/FrameModules.h"
#include "runtime/player/GUIEventDelivery.h"
#include "runtime/settings/InputManager.h"
#include "tests/Classes/support/FrameInput.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

// The sample booted headless with a scripted input file, the way the player
// program runs it: what the frame sees of the touch, the emulated mouse, a
// key and a controller is recorded where the immediate-mode GUI takes its
// events, once per frame.
namespace
{
// Takes every event but the mouse moves, as a GUI with one control under the
// whole screen would, and notes them.
class RecordingGUI : public GUIEventDispatcher
{
public:
    void SetCurrentEvent(int32_t, const InputEvent&) override {}
    void DispatchEvent(InputEvent& event) override
    {
        taken += " " + std::to_string(event.type);
        event.type = InputEvent::kUsed;
    }
    std::string taken;
};

std::map<uint64_t, std::string> g_Frames;
uint64_t g_Frame = 0;

// The frame seen from the GUI's place in the loop.
void ObserveFrame()
{
    InputManager& input = *GetInputManagerPtr();
    std::string seen = FrameTouches();
    seen += "; mouse 0 " + FrameKeyState(input, "mouse 0");
    seen += " at " + std::to_string(int(input.GetMouseX())) + "," + std::to_string(int(input.GetMouseY()));
    seen += std::string("; Fire1 ") + (input.GetButtonDown("Fire1") ? "down" : "-");
    seen += "; space " + FrameKeyState(input, "space");
    seen += "; pad 1 A " + FrameKeyState(input, "joystick 1 button 14");
    seen += ", any A " + FrameKeyState(input, "joystick button 14");
    seen += "; events";
    for (int32_t i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
        seen += " " + std::to_string(GetGUIEventManager().GetEventAt(i).type);
    RecordingGUI gui;
    DeliverQueuedEventsToGUI(GetGUIEventManager(), gui);
    seen += "; GUI took" + gui.taken;
    g_Frames[g_Frame] = seen;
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

TEST(PlayerInput, AScriptedTouchKeyAndControllerReachTheFramesInOrder)
{
    // The builder program writes the data: in this process the engine starts only with the application.
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleWithBuilder(TAVRO_DATA_BUILDER_PATH, folder));
    const std::string script = "# frames 1 and 2 run at start-up\n"
                               "1 pad 1 connect\n"
                               "3 touch 1 began 100 200\n"
                               "3 key \"space\" down\n"
                               "3 pad 1 a 1\n"
                               "4 touch 1 moved 120 200\n"
                               "4 pad 1 a 0\n"
                               "5 touch 1 ended 120 200\n"
                               "5 key \"space\" up\n";
    UIKitInputScript parsed;
    std::string error;
    ASSERT_TRUE(UIKitParseInputScript("input.txt", script, nullptr, parsed, error)) << error;
    InputScriptDriver driver(std::move(parsed));

    ManualShellClock clock;
    PrepareShellLaunch("player_input_tests", folder);

    ReportCapture log;
    TavroAppController controller;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            g_Frame = frame;
            driver.DeliverFrame(frame);
        });
    ObservingGUI observer;
    IGUIFrame& gui = GetGUIFrame();
    SetGUIFrame(&observer);
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, 6, log));

    // The touch at (100, 200) in view points is (100, 280) in the 320 x 480
    // screen's pixels from the bottom-left; the move takes it to (120, 280).
    const std::map<uint64_t, std::string> expected = {
        {2, "touches; mouse 0 - at 0,0; Fire1 -; space -; pad 1 A -, any A -; events; GUI took"},
        {3, "touches Began; mouse 0 down at 100,280; Fire1 down; space down; pad 1 A down, any A down; "
            "events 2 0; GUI took 0"},
        {4, "touches Moved; mouse 0 held at 120,280; Fire1 -; space held; pad 1 A up, any A up; events 3; "
            "GUI took 3"},
        {5, "touches Ended; mouse 0 up at 120,280; Fire1 -; space up; pad 1 A -, any A -; events 1 1; "
            "GUI took 1 1"},
        {6, "touches; mouse 0 - at 120,280; Fire1 -; space -; pad 1 A -, any A -; events; GUI took"},
    };
    for (const auto& [frame, seen] : expected)
        EXPECT_EQ(g_Frames[frame], seen) << "frame " << frame;
    EXPECT_EQ(driver.Delivered(), 8u);
    EXPECT_EQ(log.CountContaining("touch"), 0) << log.Console();

    SetGUIFrame(&gui);
    EndLaunchedApplication(controller);
    EXPECT_FALSE(IsRuntimeInitialized());
    UIKitResetGameControllers();
}
