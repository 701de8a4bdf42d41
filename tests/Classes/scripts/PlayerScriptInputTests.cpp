// The sample booted headless with an input file and a script of the test's
// own added to the running scene, the way a game's behaviour meets the
// engine: what it reads of touches, the emulated mouse and the clocks in its
// frames through the bridge's real natives, and the preference it stores,
// read back once the store has been reopened from disk.
#include <cmath>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/imgui/Input.h"
#include "platform-ios/PlayerPrefs.h"
#include "platform-ios/TavroEngine.h"
#include "platform/pravik/Exception.h"
#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UserDefaults.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace ScriptInputTests
{

// What the probe saw in each of its frames (from 1).
struct Seen
{
    int32_t touchCount = -1;
    int32_t fingerId = -1;
    int32_t phase = -1;
    bool mouseDown = false;
    std::string pastTheLastTouch;
    float deltaTime = -1.0f;
    float unscaledDeltaTime = -1.0f;
};
Seen g_Seen[4];
int g_Updates = 0;

// Reads the frame's input in its first frame, stores a preference and stops
// game time; the frames after show what the scale of 0 does.
class InputProbe final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(InputProbe, TavroEngine::PravikBehaviour)
public:
    void Update();
};

void InputProbe::Update()
{
    using namespace TavroEngine;
    if (++g_Updates > 3)
        return;
    Seen& seen = g_Seen[g_Updates];
    seen.touchCount = Input::get_touchCount();
    if (seen.touchCount > 0)
    {
        Touch touch = Input::GetTouch(0);
        seen.fingerId = touch.get_fingerId();
        seen.phase = static_cast<int32_t>(touch.get_phase());
    }
    seen.mouseDown = Input::GetMouseButtonDown(0);
    try
    {
        Input::GetTouch(seen.touchCount);
    }
    catch (const pravik::ManagedException& e)
    {
        seen.pastTheLastTouch =
            std::string(e.Get()->GetClass()->decl.name) + ": " + e.Get()->get_Message()->ToUtf8();
    }
    seen.deltaTime = Time::get_deltaTime();
    seen.unscaledDeltaTime = Time::get_unscaledDeltaTime();
    if (g_Updates == 1)
    {
        TavroEngine::PlayerPrefs::SetInt(System::String::New("a@b"), 5);
        TavroEngine::PlayerPrefs::Save();
        Time::set_timeScale(0.0f);
    }
}

namespace
{
pravik::MethodInfo kProbeMethods[] = {PRAVIK_METHOD(InputProbe, Update, pravik::kMethodPrivate)};
}
PRAVIK_DEFINE_CLASS(InputProbe, {.image = "Tests.dll",
                                 .nameSpace = "ScriptInputTests",
                                 .name = "InputProbe",
                                 .methods = kProbeMethods});

namespace
{
// Game time follows frames of 50 ms, stepped at the start of each frame.
double g_GameClock = 500.0;
double GameClock()
{
    return g_GameClock;
}
class GameClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return GameClock(); }
};
GameClockTime g_GameClockTime;

TEST(PlayerScriptInput, ABehaviourReadsTheScriptedTouchInItsFirstFrameAndAScaleOfZeroStopsGameTime)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleWithBuilder(TAVRO_DATA_BUILDER_PATH, folder));
    TemporaryFolder config;
    UIKitUserDefaults::CloseStandard();
    UIKitSetFolderOverride(kUIKitFolderConfig, config.Path().c_str());
    SetTimeManagerClock(&g_GameClockTime);

    // Frames 1 and 2 run at start-up; the probe joins before frame 3.
    {
        std::ofstream file(folder / "input.txt");
        file << "3 touch 1 began 100 200\n"
                "4 touch 1 moved 120 200\n"
                "5 touch 1 ended 120 200\n";
    }
    UIKitInputScript parsed;
    std::string error;
    ASSERT_TRUE(LoadInputScript(folder / "input.txt", parsed, error)) << error;
    InputScriptDriver driver(std::move(parsed));

    ManualShellClock clock;
    PrepareShellLaunch("player_script_input_tests", folder);
    ReportCapture log;
    TavroAppController controller;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            g_GameClock += 0.05;
            driver.DeliverFrame(frame);
        });
    UIKitSetApplicationDelegate(&controller);
    ASSERT_TRUE(controller.DidFinishLaunching(UIKitLaunchOptions()));
    UIKitApplicationBecomeActive();
    ASSERT_TRUE(UIKitRunLoop::Main().RunOnce(clock.now));
    ASSERT_TRUE(TavroAppController::EngineReady()) << log.Console();
    ASSERT_EQ(controller.FramesRun(), 2u);

    // The sample has no scripts of its own: the script manager the test's
    // scripts need joins as a loaded one would.
    auto* scripts = static_cast<PravikManager*>(CreateObjectOfClass(PravikManager::kClassID));
    scripts->GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
    scripts->GetAssemblyNames().push_back(EngineString("Tests.dll"));
    SetManagerPtrInTable(kManagerPravikManager, scripts);
    scripts->OnLoaded(0);

    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New("probe"));
    ASSERT_NE(holder->AddComponent(pravik::Typeof<InputProbe>()), nullptr) << log.Console();
    while (controller.FramesRun() < 5)
        UIKitRunLoop::Main().RunOnce(clock.now + 10.0);

    // Its first frame: touch 0 has just begun and the emulated mouse went down.
    ASSERT_GE(g_Updates, 3) << log.Console();
    EXPECT_EQ(g_Seen[1].touchCount, 1);
    EXPECT_EQ(g_Seen[1].fingerId, 0);
    EXPECT_EQ(g_Seen[1].phase, static_cast<int32_t>(TavroEngine::TouchPhase::Began));
    EXPECT_TRUE(g_Seen[1].mouseDown);
    EXPECT_EQ(g_Seen[1].pastTheLastTouch, "ArgumentException: Index out of bounds.");
    EXPECT_NEAR(g_Seen[1].deltaTime, 0.05f, 1e-4f);
    // The next frames: the touch moves, the mouse is only held, game time stands.
    EXPECT_EQ(g_Seen[2].phase, static_cast<int32_t>(TavroEngine::TouchPhase::Moved));
    EXPECT_FALSE(g_Seen[2].mouseDown);
    for (int frame : {2, 3})
    {
        EXPECT_EQ(g_Seen[frame].deltaTime, 0.0f) << frame;
        EXPECT_NEAR(g_Seen[frame].unscaledDeltaTime, 0.05f, 1e-4f) << frame;
    }
    EXPECT_EQ(g_Seen[3].pastTheLastTouch, "ArgumentException: Index out of bounds.");

    // The preference, once the store is read again from its file.
    UIKitUserDefaults::CloseStandard();
    EXPECT_EQ(TavroEngine::PlayerPrefs::GetInt(System::String::New("a_b")), 5);
    EXPECT_EQ(TavroEngine::PlayerPrefs::GetFloat(System::String::New("a_b")), 0.0f);
    EXPECT_TRUE(TavroEngine::PlayerPrefs::HasKey(System::String::New("a@b")));

    controller.WillTerminate();
    EXPECT_FALSE(IsRuntimeInitialized());
    UIKitUserDefaults::CloseStandard(); // the shutdown wrote the store
    EXPECT_EQ(::PlayerPrefs::GetInt("a_b", 0), 5);
    UIKitRunLoop::Main().Reset();
    TavroResetRenderingSelection();
    SetTimeManagerClock(nullptr);
    UIKitUserDefaults::CloseStandard();
    UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
}

} // namespace
} // namespace ScriptInputTests
