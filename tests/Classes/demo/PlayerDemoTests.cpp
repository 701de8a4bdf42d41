// The demo dungeon as the data builder writes it, in the booted game (one
// launch: the program holds a single test): the scene loads by its name,
// builds the demo level, places traps of the kinds the game's data has,
// streams invaders along the routes, and leaves for the title on the first
// press; and the stage's marker prefab among the resources.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "game/board/FieldManager.h"
#include "game/data/DataRepository.h"
#include "game/hud/MarkerManager.h"
#include "game/hud/MarkerView.h"
#include "game/screens/TrapSpawnTable.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "platform-ios/ShellClock.h"
#include "platform-ios/TavroEngine.h"
#include "platform/pravik/Cast.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// Every draw of the engine's generator takes this word: a cell is used
// (40 is not below 40) and no trap raised (40 is not below 30).
uint32_t Forty(void*)
{
    return 40u;
}

std::string ActiveSceneName()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    SceneRecord* active = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    return active != nullptr ? std::string(active->GetName().c_str()) : std::string();
}

template <class T> int32_t LiveCount()
{
    auto* found = TavroEngine::Object::FindObjectsOfType<T>();
    return found != nullptr ? int32_t(found->Length()) : 0;
}
} // namespace

TEST(PlayerDemo, TheBuiltDemoPlacesTrapsStreamsInvadersAndLeavesForTheTitleOnThePress)
{
    TemporaryFolder folder;
    ASSERT_EQ(std::system(
                  (std::string(TAVRO_DATA_BUILDER_PATH) + " " + (folder / "Data") + " > /dev/null").c_str()),
              0);
    constexpr uint64_t kLoadFrame = 3;
    constexpr uint64_t kPressFrame = 300; // 5 s at 60 frames a second
    UIKitInputScript script;
    std::string error;
    const std::string input = std::to_string(kPressFrame) + " touch 1 began 240 135\n" +
                              std::to_string(kPressFrame + 2) + " touch 1 ended 240 135\n";
    ASSERT_TRUE(UIKitParseInputScript("input.txt", input, nullptr, script, error)) << error;
    InputScriptDriver driver(std::move(script));

    // Game time follows the run loop's clock, one frame interval a frame, as
    // the headless player's does.
    ManualShellClock clock;
    SetTimeManagerClock(&RunLoopClockTime());
    PrepareShellLaunch("player_demo_tests", folder);
    ReportCapture log;
    TavroAppController controller;
    LoadSceneOperation* load = nullptr;
    int32_t traps = -1, unitsBeforePress = -1, kindsWithoutRecord = -1;
    std::string sceneBeforePress;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            if (frame == kLoadFrame)
            {
                SetGlobalRandomWordSource(&Forty, nullptr);
                load = RequestSceneLoad("Demo", -1, kLoadSceneSingle, true);
            }
            if (frame == kPressFrame)
            {
                sceneBeforePress = ActiveSceneName();
                traps = LiveCount<game::Trap>();
                kindsWithoutRecord = 0;
                for (game::Trap* trap : *TavroEngine::Object::FindObjectsOfType<game::Trap>())
                    kindsWithoutRecord +=
                        game::DataRepository::Instance->traps->ContainsKey(trap->kind) ? 0 : 1;
                unitsBeforePress = LiveCount<game::Unit>();
            }
            driver.DeliverFrame(frame);
        });
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, kPressFrame + 120, log));
    SetGlobalRandomWordSource(nullptr, nullptr);
    ASSERT_NE(load, nullptr) << "the build settings name the demo";
    load->Release();

    EXPECT_EQ(sceneBeforePress, "Demo");
    // Every placed trap is of a kind the game's data has; a cell whose drawn
    // kind it lacks stays empty.
    EXPECT_GT(traps, 0) << log.Console();
    EXPECT_EQ(kindsWithoutRecord, 0);
    // The barricades show their durability by clips their prefab has.
    EXPECT_EQ(log.Console().find("has no clip named"), std::string::npos) << log.Console();
    // One every 0.3 s from the start, some 16 before the press, less those
    // that have left or fallen by then.
    EXPECT_GE(unitsBeforePress, 5) << log.Console();
    // The press: the fade and the title, whose own start has no demo left.
    EXPECT_EQ(ActiveSceneName(), "Title") << log.Console();
    EXPECT_EQ(LiveCount<game::TrapSpawnTable>(), 0);
    EXPECT_EQ(driver.Delivered(), 2u);

    // The stage's marker manager finds its marker in the resources: a view
    // that waits inactive until a marker shows it.
    auto* marker = pravik::As<TavroEngine::GameObject>(
        TavroEngine::Resources::Load(System::String::New(game::MarkerManager::kPrefabPath)));
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->get_activeSelf());
    game::MarkerView* view = marker->GetComponent<game::MarkerView>();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->sprite, nullptr);

    EndLaunchedApplication(controller);
    SetTimeManagerClock(nullptr);
}
