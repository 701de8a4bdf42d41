#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

// What the in-process application tests share: a hand-stepped clock for the
// run loop and display link, the sample written by the builder program (in
// these processes the engine starts only with the application), and the
// launch steps the player program's main takes before the application runs.

// Installed while it lives; waiting moves it on to the time waited for.
class ManualShellClock
{
public:
    ManualShellClock() { UIKitSetClock(&m_Hooks); }
    ~ManualShellClock() { UIKitSetClock(nullptr); }
    ManualShellClock(const ManualShellClock&) = delete;
    ManualShellClock& operator=(const ManualShellClock&) = delete;

    double now = 1000.0;

private:
    static double Now(void* user) { return static_cast<ManualShellClock*>(user)->now; }
    static void WaitUntil(void* user, double time)
    {
        ManualShellClock* clock = static_cast<ManualShellClock*>(user);
        clock->now = std::max(clock->now, time);
    }

    UIKitClock m_Hooks{&Now, &WaitUntil, this};
};

// Runs the data builder program into folder/Data; true when it succeeded.
inline bool WriteSampleWithBuilder(const char* builderPath, const TemporaryFolder& folder)
{
    return std::system(
               (std::string(builderPath) + " -fixture cube " + (folder / "Data") + " > /dev/null").c_str()) ==
           0;
}

// The seed of the scripts' random draws in every launch test, as the player
// program's -seed gives it: seeded from the calendar, a test's outcome would
// follow the second it started in.
constexpr uint32_t kShellLaunchSeed = 7;

// The program's own launch steps: version flags, the command line (the
// program name only), the random seed and the application folder.
inline void PrepareShellLaunch(const char* programName, const TemporaryFolder& bundle)
{
    static std::string program;
    static char* argv[2] = {};
    program = programName;
    argv[0] = program.data();
    UIKitComputeSystemVersionFlags();
    TavroParseCommandLine(1, argv);
    SeedRandomState(GetGlobalRandomState(), kShellLaunchSeed);
    UIKitSetBundlePath(bundle.Path().c_str());
}

// Launches the controller as the application is launched (did finish
// launching, the first activation, the pass that starts the engine), then
// runs the run loop until that many frames have run.
inline ::testing::AssertionResult LaunchAndRunFrames(TavroAppController& controller,
                                                     const ManualShellClock& clock, uint64_t frames,
                                                     const ReportCapture& log)
{
    UIKitSetApplicationDelegate(&controller);
    if (!controller.DidFinishLaunching(UIKitLaunchOptions()))
        return ::testing::AssertionFailure() << "the launch was refused";
    UIKitApplicationBecomeActive();
    if (!UIKitRunLoop::Main().RunOnce(clock.now) || !TavroAppController::EngineReady())
        return ::testing::AssertionFailure() << "the engine did not start: " << log.Console();
    while (controller.FramesRun() < frames)
        UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    return ::testing::AssertionSuccess();
}

// Ends the launched application; the run loop and the rendering selection are
// then as a new process has them.
inline void EndLaunchedApplication(TavroAppController& controller)
{
    controller.WillTerminate();
    UIKitRunLoop::Main().Reset();
    TavroResetRenderingSelection();
}
