// The stage's HUD and touch input in the booted game (one launch: the
// program holds a single test), driven by an input file on the 480 x 270
// screen the HUD is laid out for: stage 1 with its tutorial behind it and a
// load-out of five slots. A tap on open floor opens the build menu, whose
// card builds its trap while the gold counter rolls down; a trap's tier 3 is
// refused below upgrade level 15 and bought at 15; a still finger casts the
// spell, and held again in the cooldown it brings the red line and no tap;
// the cell that would cut the route is offered no barricade. The stage
// loaded again with rune 7 has three cards.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/BuildCard.h"
#include "game/hud/BuildMenu.h"
#include "game/hud/HudController.h"
#include "game/hud/HudMessageLabel.h"
#include "game/hud/TouchInput.h"
#include "game/player/UserDataManager.h"
#include "game/spells/SpellState.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform-ios/ShellClock.h"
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
using game::TrapType;

// The frames of hud-stage.txt's touches (beside this file) and of the
// test's own steps between them.
constexpr uint64_t kLoadFrame = 3;
constexpr uint64_t kPriceFrame = 80;      // the fixture's price and gold
constexpr uint64_t kMenuShownFrame = 110; // the menu around (3, 8) has eased in
constexpr uint64_t kCardTapFrame = 122;   // its card of kind 0 released
constexpr uint64_t kTierTwoFrame = 150;   // the trap at tier 2, level 14, 1000 gold
// Frame 202: tier 3 pressed at level 14.
constexpr uint64_t kLevelFifteenFrame = 230;
// Frame 302: tier 3 pressed at level 15.
constexpr uint64_t kHoldFrame = 330;       // the finger comes down on (3, 10)
constexpr uint64_t kCooldownFrame = 380;   // the cooldown starts
constexpr uint64_t kSecondHoldFrame = 390; // and the finger comes down again
constexpr uint64_t kSecondReleaseFrame = 430;
constexpr uint64_t kCutMenuFrame = 500; // the menu around (5, 4) has eased in
constexpr uint64_t kReloadFrame = 520;  // the stage again, rune 7 on
constexpr uint64_t kReloadedFrame = 600;
constexpr uint64_t kLastFrame = 601;

struct Bar
{
    int32_t cards = 0, fillers = 0;
    std::vector<int32_t> kinds;
};

struct HudSeen
{
    Bar fiveSlots, runeSeven;
    bool menuOpen = false;
    int32_t menuRow = -1, menuColumn = -1;
    std::vector<int32_t> offered;
    bool trapBeforeCard = false;
    // From the card's release to the upgrade: the HUD's gold and its
    // counter's text, a frame each.
    std::vector<int32_t> gold;
    std::vector<std::string> counter;
    int32_t trapKind = -1;
    int32_t tierAfterLocked = -1, goldAfterLocked = -1, lineAfterLocked = 0;
    int32_t tierPrice = -1, tierAfterBuy = -1, goldAfterBuy = -1;
    int64_t indicatorFrame = -1, castFrame = -1;
    float castTime = -1.0f, castTimeAfterSecond = -1.0f;
    std::string lineBeforeSecond, lineAfterSecond;
    TavroEngine::Color lineColour;
    bool menuAfterSecond = true;
    bool cutMenuOpen = false;
    int32_t cutRow = -1, cutColumn = -1;
    std::vector<int32_t> cutOffered;
    bool cutTrap = true;
    int32_t freeBefore = -1, freeAfter = -1;
};

std::string Text(game::px2dTextMesh* text)
{
    return System::String::ToUtf8(text->GetText());
}

game::px2dTextMesh* LineOne(game::HudController* hud)
{
    return (*(*hud->messageLabels)[1]->texts)[0];
}

game::TouchInput* Touch()
{
    TavroEngine::GameObject* object = TavroEngine::GameObject::Find(System::String::New("Touch Input"));
    return object != nullptr ? object->GetComponent<game::TouchInput>() : nullptr;
}

game::Trap* TrapAt(int32_t row, int32_t column)
{
    return game::FieldManager::Instance->GetTile(row, column)->trap;
}

Bar ReadBar(game::HudController* hud)
{
    Bar bar;
    TavroEngine::Transform* row = hud->cardRow->get_transform();
    for (int32_t i = 0; i < row->get_childCount(); ++i)
    {
        const std::string name = System::String::ToUtf8(row->GetChild(i)->get_name());
        bar.cards += name.rfind("Card_", 0) == 0 ? 1 : 0;
        bar.fillers += name.rfind("Empty_", 0) == 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < hud->trapCards->get_Count(); ++i)
        bar.kinds.push_back(hud->trapCards->get_Item(i)->get_TrapIndex());
    return bar;
}

std::vector<int32_t> Offered(game::HudController* hud)
{
    std::vector<int32_t> kinds;
    if (hud->IsBuildMenuOpen())
        for (int32_t i = 0; i < hud->buildMenu->offeredKinds->get_Count(); ++i)
            kinds.push_back(hud->buildMenu->offeredKinds->get_Item(i));
    return kinds;
}

void LoadStageOne(LoadSceneOperation*& load)
{
    using namespace game;
    UserDataManager::set_CurrentStage(DataRepository::GetStageInfo(System::String::New("crypt-1")));
    if (load != nullptr)
        load->Release();
    load = RequestSceneLoad("Stage", -1, kLoadSceneSingle, true);
}
} // namespace

TEST(PlayerHud, TheStagesTouchesBuildUpgradeCastAndRefuseAsTheHudShows)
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
    ASSERT_TRUE(LoadInputScript(std::string(TAVRO_TEST_INPUT_DIR) + "/hud-stage.txt", script, error))
        << error;
    InputScriptDriver driver(std::move(script));

    ManualShellClock clock;
    SetTimeManagerClock(&RunLoopClockTime());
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
                // Stage 1 after its tutorial, five slots holding three kinds,
                // and the spell that casts anywhere (its unlock set aside).
                DataRepository::get_Instance();
                UserDataManager* data = UserDataManager::get_Instance();
                data->progress->TutorialStep = 17;
                data->unlocks->SlotCount = 5;
                auto* loadout = pravik::New<UserUnlocks::Loadout>();
                for (TrapType kind : {TrapType::Spikes, TrapType::Crossbow, TrapType::Barricade})
                    loadout->Add(kind);
                data->unlocks->SetLoadout(loadout);
                data->unlocks->SelectedSpell = int32_t(SpellType::Quake);
                DataRepository::GetSpellInfo(SpellType::Quake)->unlockCondition = nullptr;
                LoadStageOne(load);
            }
            HudController* hud = HudController::Instance;
            GameFlowManager* flow = GameFlowManager::Instance;
            if (hud == nullptr || flow == nullptr || frame <= kLoadFrame)
            {
                driver.DeliverFrame(frame);
                return;
            }
            if (frame == kPriceFrame)
            {
                DataRepository::GetTrapInfo(TrapType::Spikes)->price = 50;
                flow->SetGold(200);
                seen.fiveSlots = ReadBar(hud);
                seen.freeBefore = flow->get_FreeBarricadeCount();
            }
            if (frame == kMenuShownFrame)
            {
                seen.menuOpen = hud->IsBuildMenuOpen();
                if (Tile* tile = hud->get_BuildMenuTile())
                {
                    seen.menuRow = tile->row;
                    seen.menuColumn = tile->col;
                }
                seen.offered = Offered(hud);
                seen.trapBeforeCard = TrapAt(3, 8) != nullptr;
            }
            if (frame >= kCardTapFrame && frame < kTierTwoFrame)
            {
                seen.gold.push_back(hud->gold);
                seen.counter.push_back(Text(hud->goldText));
                if (Trap* trap = TrapAt(3, 8))
                    seen.trapKind = int32_t(trap->kind);
            }
            if (frame == kTierTwoFrame && TrapAt(3, 8) != nullptr)
            {
                TrapAt(3, 8)->SetTier(2);
                UserDataManager::get_Upgrades()->SetTrapLevel(TrapType::Spikes, 14);
                flow->SetGold(1000);
            }
            if (frame == kLevelFifteenFrame && TrapAt(3, 8) != nullptr)
            {
                seen.tierAfterLocked = TrapAt(3, 8)->get_Tier();
                seen.goldAfterLocked = hud->gold;
                seen.lineAfterLocked = int32_t(Text(LineOne(hud)).size());
                UserDataManager::get_Upgrades()->SetTrapLevel(TrapType::Spikes, 15);
                seen.tierPrice = DataRepository::GetTrapTierPrice(TrapType::Spikes, 3);
            }
            if (frame == kHoldFrame && TrapAt(3, 8) != nullptr)
            {
                seen.tierAfterBuy = TrapAt(3, 8)->get_Tier();
                seen.goldAfterBuy = hud->gold;
            }
            if (frame > kHoldFrame && frame < kCooldownFrame)
            {
                TouchInput* touch = Touch();
                if (seen.indicatorFrame < 0 && touch != nullptr && touch->holding)
                    seen.indicatorFrame = int64_t(frame - kHoldFrame);
                if (seen.castFrame < 0 && Trap::lastActivationTime > 0.0f)
                {
                    seen.castFrame = int64_t(frame - kHoldFrame);
                    seen.castTime = Trap::lastActivationTime;
                }
            }
            if (frame == kCooldownFrame && flow->get_SpellCooldown() != nullptr)
                flow->get_SpellCooldown()->StartCooldown();
            if (frame == kSecondHoldFrame)
                seen.lineBeforeSecond = Text(LineOne(hud));
            if (frame == kSecondReleaseFrame + 10)
            {
                seen.lineAfterSecond = Text(LineOne(hud));
                seen.lineColour = LineOne(hud)->GetColor();
                seen.menuAfterSecond = hud->IsBuildMenuOpen();
                seen.castTimeAfterSecond = Trap::lastActivationTime;
            }
            if (frame == kCutMenuFrame)
            {
                seen.cutMenuOpen = hud->IsBuildMenuOpen();
                if (Tile* tile = hud->get_BuildMenuTile())
                {
                    seen.cutRow = tile->row;
                    seen.cutColumn = tile->col;
                }
                seen.cutOffered = Offered(hud);
                seen.cutTrap = TrapAt(5, 4) != nullptr;
                seen.freeAfter = flow->get_FreeBarricadeCount();
            }
            if (frame == kReloadFrame)
            {
                UserDataManager::get_Unlocks()->SetModeActive(ModeType::LimitedLoadout, true);
                LoadStageOne(load);
            }
            if (frame == kReloadedFrame)
                seen.runeSeven = ReadBar(hud);
            driver.DeliverFrame(frame);
        });
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, kLastFrame, log));
    ASSERT_NE(load, nullptr);
    load->Release();
    EXPECT_EQ(driver.Delivered(), 22u);

    // Five cards from the load-out's five slots (two of them empty), four
    // fillers to the bar's nine places.
    EXPECT_EQ(seen.fiveSlots.cards, 5) << log.Console();
    EXPECT_EQ(seen.fiveSlots.fillers, 4);
    EXPECT_EQ(seen.fiveSlots.kinds, (std::vector<int32_t>{0, 8, 2, 24, 24}));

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
    ASSERT_LT(changed + 8, seen.counter.size());
    EXPECT_EQ(seen.counter[changed], "200");
    EXPECT_EQ(settled - changed, 15u);
    const int32_t between = std::stoi(seen.counter[changed + 8]);
    EXPECT_LT(between, 200);
    EXPECT_GT(between, 150);

    // Upgrade level 14: tier 3 is refused, nothing paid; 15: it is bought.
    EXPECT_EQ(seen.tierAfterLocked, 2);
    EXPECT_EQ(seen.goldAfterLocked, 1000);
    EXPECT_EQ(seen.tierAfterBuy, 3);
    EXPECT_GT(seen.tierPrice, 0);
    EXPECT_EQ(seen.goldAfterBuy, 1000 - seen.tierPrice);

    // The still finger: the indicator at 0.2 s (12 frames), the spell at
    // 0.5 s (30 frames, the indicator's 0.3 s fill and its last frame).
    EXPECT_EQ(seen.indicatorFrame, 12);
    EXPECT_NEAR(double(seen.castFrame), 30.0, 1.0);
    EXPECT_GT(seen.castTime, 0.0f);

    // Held in the cooldown: line 1 in red says the spell is not ready; no
    // second cast, and the release was no tap (no build menu).
    EXPECT_EQ(seen.lineBeforeSecond, "");
    EXPECT_NE(seen.lineAfterSecond, "");
    EXPECT_EQ(seen.lineColour.r, 1.0f);
    EXPECT_EQ(seen.lineColour.g, 0.0f);
    EXPECT_EQ(seen.lineColour.b, 0.0f);
    EXPECT_EQ(seen.castTimeAfterSecond, seen.castTime);
    EXPECT_FALSE(seen.menuAfterSecond);

    // The cell whose barricade would cut the route: its menu offers the
    // spikes but no barricade; nothing is built, no free barricade used.
    EXPECT_TRUE(seen.cutMenuOpen);
    EXPECT_EQ(seen.cutRow, 5);
    EXPECT_EQ(seen.cutColumn, 4);
    EXPECT_EQ(seen.cutOffered, (std::vector<int32_t>{0}));
    EXPECT_FALSE(seen.cutTrap);
    EXPECT_GT(seen.freeBefore, 0);
    EXPECT_EQ(seen.freeAfter, seen.freeBefore);

    // Rune 7: three cards, six fillers.
    EXPECT_EQ(seen.runeSeven.cards, 3) << log.Console();
    EXPECT_EQ(seen.runeSeven.fillers, 6);

    EndLaunchedApplication(controller);
    SetTimeManagerClock(nullptr);
}
