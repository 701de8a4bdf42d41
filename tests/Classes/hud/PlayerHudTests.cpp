// The stage's HUD and touch input in the booted game (one launch: the
// program holds a single test), driven by an input file on the 480 x 270
// screen the HUD is laid out for: stage 1 with its tutorial behind it and a
// load-out of five slots, a tap on open floor opens the build menu, the
// menu's first card builds its trap and the gold counter rolls down to what
// is left within a quarter of a second.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Tavro/InputSupport.h"
#include "Classes/TavroAppController.h"
#include "game/battle/board/Tile.h"
#include "game/battle/hud/BuildCard.h"
#include "game/battle/hud/BuildMenu.h"
#include "game/battle/player/UserDataManager.h"
#include "game/battle/traps/Trap.h"
#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/data/board/FieldManager.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/HudController.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Transform.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitScreen.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// The frames of content/game/replays/hud-stage.txt's touches.
constexpr uint64_t kLoadFrame = 3;
constexpr uint64_t kPriceFrame = 80;      // the fixture's price and gold
constexpr uint64_t kFloorTapFrame = 92;   // tile (3, 8) released
constexpr uint64_t kMenuShownFrame = 110; // the menu has eased in
constexpr uint64_t kCardTapFrame = 122;   // the menu's card of kind 0 released
constexpr uint64_t kLastFrame = 150;

struct HudSeen
{
    bool menuOpen = false;
    int32_t menuRow = -1, menuColumn = -1;
    std::vector<int32_t> offered;
    int32_t cards = 0, fillers = 0;
    std::vector<int32_t> barKinds;
    bool trapBeforeCard = false;
    // From the card's release on: the HUD's gold and its counter's text.
    std::vector<int32_t> gold;
    std::vector<std::string> counter;
    int32_t trapKind = -1;
};

std::string Text(game::px2dTextMesh* text)
{
    return System::String::ToUtf8(text->GetText());
}
} // namespace

TEST(PlayerHud, ATapOnFloorOpensTheBuildMenuWhoseCardBuildsAndTheGoldRollsDown)
{
    TemporaryFolder folder;
    ASSERT_EQ(std::system(
                  (std::string(TAVRO_DATA_BUILDER_PATH) + " " + (folder / "Data") + " > /dev/null").c_str()),
              0);
    // The saves go to the test's own folder.
    setenv("HOME", folder.Path().c_str(), 1);
    UIKitSetMainScreen(480, 270, UIKitMainScreen()->scale);
    UIKitInputScript script;
    std::string error;
    ASSERT_TRUE(LoadInputScript(std::string(TAVRO_GAME_REPLAY_DIR) + "/hud-stage.txt", script, error))
        << error;
    InputScriptDriver driver(std::move(script));

    ManualShellClock clock;
    SetTimeManagerClock(&UIKitNow);
    PrepareShellLaunch("player_hud_tests", folder);
    ReportCapture log;
    TavroAppController controller;
    LoadSceneOperation* load = nullptr;
    HudSeen seen;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            using namespace game;
            if (frame == kLoadFrame)
            {
                // Stage 1 after its tutorial, five slots holding three kinds.
                DataRepository::get_Instance();
                UserDataManager* data = UserDataManager::get_Instance();
                data->progress->TutorialStep = 17;
                data->unlocks->SlotCount = 5;
                auto* loadout = pravik::New<UserUnlocks::Loadout>();
                for (TrapType kind : {TrapType::Spikes, TrapType::Crossbow, TrapType::Barricade})
                    loadout->Add(kind);
                data->unlocks->SetLoadout(loadout);
                UserDataManager::set_CurrentStage(
                    DataRepository::GetStageInfo(System::String::New("crypt-1")));
                load = RequestSceneLoad("Stage", -1, kLoadSceneSingle, true);
            }
            HudController* hud = HudController::Instance;
            if (frame == kPriceFrame && hud != nullptr)
            {
                DataRepository::GetTrapInfo(TrapType::Spikes)->price = 50;
                GameFlowManager::s_Instance->SetGold(200);
                TavroEngine::Transform* row = hud->cardRow->get_transform();
                for (int32_t i = 0; i < row->get_childCount(); ++i)
                {
                    const std::string name = System::String::ToUtf8(row->GetChild(i)->get_name());
                    seen.cards += name.rfind("Card_", 0) == 0 ? 1 : 0;
                    seen.fillers += name.rfind("Empty_", 0) == 0 ? 1 : 0;
                }
                for (int32_t i = 0; i < hud->trapCards->get_Count(); ++i)
                    seen.barKinds.push_back(hud->trapCards->get_Item(i)->get_TrapIndex());
            }
            if (frame == kMenuShownFrame && hud != nullptr)
            {
                seen.menuOpen = hud->IsBuildMenuOpen();
                if (Tile* tile = hud->get_BuildMenuTile())
                {
                    seen.menuRow = tile->row;
                    seen.menuColumn = tile->col;
                }
                if (seen.menuOpen)
                    for (int32_t i = 0; i < hud->buildMenu->cards->get_Count(); ++i)
                        seen.offered.push_back(hud->buildMenu->cards->get_Item(i)->get_TrapIndex());
                seen.trapBeforeCard = FieldManager::Instance->GetTile(3, 8)->trap != nullptr;
            }
            if (frame >= kCardTapFrame && hud != nullptr)
            {
                seen.gold.push_back(hud->gold);
                seen.counter.push_back(Text(hud->goldText));
                if (Trap* trap = FieldManager::Instance->GetTile(3, 8)->trap)
                    seen.trapKind = int32_t(trap->kind);
            }
            driver.DeliverFrame(frame);
        });
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, kLastFrame, log));
    ASSERT_NE(load, nullptr);
    load->Release();

    // Five cards from the load-out's five slots (two of them empty), four
    // fillers to the bar's nine places.
    EXPECT_EQ(seen.cards, 5) << log.Console();
    EXPECT_EQ(seen.fillers, 4);
    EXPECT_EQ(seen.barKinds, (std::vector<int32_t>{0, 8, 2, 24, 24}));

    // The tap on the empty floor tile opened the build menu there, with the
    // floor kinds of the bar.
    EXPECT_TRUE(seen.menuOpen);
    EXPECT_EQ(seen.menuRow, 3);
    EXPECT_EQ(seen.menuColumn, 8);
    EXPECT_EQ(seen.offered, (std::vector<int32_t>{0, 2}));
    EXPECT_FALSE(seen.trapBeforeCard);

    // The card of kind 0 (50 gold) at 200 gold: the trap stands, 150 is
    // left, and the counter rolls from 200 to 150 in 15 frames (0.25 s),
    // through values between.
    EXPECT_EQ(seen.trapKind, 0);
    ASSERT_FALSE(seen.gold.empty());
    EXPECT_EQ(seen.gold.back(), 150);
    size_t changed = 0, settled = 0;
    for (size_t i = 0; i < seen.gold.size(); ++i)
    {
        if (changed == 0 && seen.gold[i] == 150)
            changed = i;
        if (settled == 0 && seen.counter[i] == "150")
            settled = i;
    }
    ASSERT_GT(changed, 0u);
    EXPECT_EQ(seen.counter[changed], "200");
    EXPECT_EQ(settled - changed, 15u);
    const int32_t between = std::stoi(seen.counter[changed + 8]);
    EXPECT_LT(between, 200);
    EXPECT_GT(between, 150);

    EndLaunchedApplication(controller);
    SetTimeManagerClock(nullptr);
}
