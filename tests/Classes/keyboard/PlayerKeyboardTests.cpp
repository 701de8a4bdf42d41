/*
 * Runs the whole application for twelve frames with a scripted input file and follows one keyboard
 * object, then a second, through typing, finishing and a scene load. The frame-start observer does
 * the work: it records the current keyboard's status, creates or deletes objects on chosen frames,
 * and then delivers the script's events for that frame. A status therefore shows the effects of
 * earlier frames, and the expected table is compared once the run is over.
 */
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "Classes/ui/KeyboardDelegate.h"
#include "platform-ios/NativeTouchScreenKeyboard.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

// The sample booted headless with a scripted input file: a keyboard opened
// the way the bindings open one is shown by the next frame's UI step, takes
// the script's typing (refusing the emoji) and its Done, and a later
// single-scene load closes a second keyboard.
namespace
{
// The last flag is the system keyboard's own visibility and does not come from the object passed
// in.
std::string Status(const NativeTouchScreenKeyboard& keyboard)
{
    return "\"" + std::string(keyboard.GetText().c_str()) + "\" active " + (keyboard.IsActive() ? "1" : "0") +
           " done " + (keyboard.IsDone() ? "1" : "0") + " canceled " + (keyboard.WasCanceled() ? "1" : "0") +
           " shown " + (UIKitKeyboardIsVisible() ? "1" : "0");
}
} // namespace

TEST(PlayerKeyboard, AScriptedTextAndDoneReachTheKeyboardAndASceneLoadClosesIt)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleWithBuilder(TAVRO_DATA_BUILDER_PATH, folder));
    // Each line starts with the frame that delivers it. Text sent in frame 4 first appears in the
    // status of frame 5.
    const std::string script = "4 text \" there\"\n"
                               "4 text \"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\"\n" // thumbs up, medium skin tone
                               "5 text \"!\"\n"
                               "6 keyboard done\n";
    UIKitInputScript parsed;
    std::string error;
    ASSERT_TRUE(UIKitParseInputScript("input.txt", script, nullptr, parsed, error)) << error;
    InputScriptDriver driver(std::move(parsed));

    ManualShellClock clock;
    PrepareShellLaunch("player_keyboard_tests", folder);

    ReportCapture log;
    TavroAppController controller;
    NativeTouchScreenKeyboard* keyboard = nullptr;
    std::map<uint64_t, std::string> seen;
    LoadSceneOperation* load = nullptr;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            // Read before anything else in the frame; the first entry is frame 4's, as the object
            // is made during frame 3.
            if (keyboard != nullptr)
                seen[frame] = Status(*keyboard);
            if (frame == 3)
                keyboard =
                    TavroNew<NativeTouchScreenKeyboard>(kMemInput, 0, true, false, false, false, "Hi", "");
            if (frame == 8)
            {
                // The finished keyboard is deleted before its successor is made, and the pointer
                // is reused, so entries from frame 9 on describe the multi-line one.
                TavroDelete(keyboard, kMemInput);
                keyboard =
                    TavroNew<NativeTouchScreenKeyboard>(kMemInput, 0, true, true, false, false, "box", "");
            }
            if (frame == 9)
                load = RequestSceneLoad(nullptr, 0, kLoadSceneSingle, true);
            driver.DeliverFrame(frame);
        });
    ASSERT_EQ(KeyboardDelegate::Existing(), nullptr);
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, 12, log));
    ASSERT_NE(KeyboardDelegate::Existing(), nullptr); // made at launch

    // Each line is what the frame's start sees, after the UI step before it.
    const std::map<uint64_t, std::string> expected = {
        {4, "\"Hi\" active 1 done 0 canceled 0 shown 1"},
        {5, "\"Hi there\" active 1 done 0 canceled 0 shown 1"},
        {6, "\"Hi there!\" active 1 done 0 canceled 0 shown 1"},
        {7, "\"Hi there!\" active 0 done 1 canceled 0 shown 0"},
        {9, "\"box\" active 1 done 0 canceled 0 shown 1"},
        {12, "\"box\" active 0 done 1 canceled 0 shown 0"},
    };
    // A frame that was not recorded yields an empty string here and fails the comparison.
    for (const auto& [frame, status] : expected)
        EXPECT_EQ(seen[frame], status) << "frame " << frame;
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->IsDone());
    load->Release();
    // The refused emoji counts as delivered too: three texts and one Done make four.
    EXPECT_EQ(driver.Delivered(), 4u);

    // Freed under the label it was allocated with, and before the application ends and takes the
    // runtime down.
    TavroDelete(keyboard, kMemInput);
    EndLaunchedApplication(controller);
    EXPECT_FALSE(IsRuntimeInitialized());
}
