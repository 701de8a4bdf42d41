// The upgrade window: its cells four to a row in the fixed orders, the
// detail buttons, single and Shift steps of upgrade and refund with a save
// per step, the maximum, the reset to the earned gems, the gem count, the
// hold repetition, the tabs, and the slide in and out on real time (it
// works over a stopped game).
#include <gtest/gtest.h>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"
#include "game/data/UpgradeLines.h"
#include "game/hud/BuildCard.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUpgrades.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/UpgradeRow.h"
#include "game/windows/UpgradeWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/settings/InputManager.h"
#include "tests/game/hud/BuildUiScene.h"

namespace UpgradeWindowTests
{
namespace
{
using game::TrapType;
using game::UpgradeRow;
using game::UpgradeWindow;
using System::String;
using TavroEngine::Vector3;

// Each test gets a fresh window, assembled by hand and left inactive without cells, so a test
// calls BuildRows, Open or SetActive as it needs. m_Upgrades and m_Progress point at the same
// stored data that the window changes, which lets a test set gems or levels and read the result.
class UpgradeWindowTest : public BuildUiScene
{
protected:
    void SetUp() override
    {
        BuildUiScene::SetUp();
        m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
        m_Input->Reset();
        // The window's Shift check goes through the engine's input manager, so this one takes the
        // table slot and Shift() sets the key on it.
        SetManagerPtrInTable(kManagerInputManager, m_Input);
        // These counters are static and outlive a test, so they start from zero for the exact
        // counts below.
        game::AchievementTracker::s_UpgradeReports = 0;
        game::AchievementTracker::s_LastUpgradeLevel = 0;
        for (auto entry : *game::DataRepository::GetTrapTable())
            entry.get_Value()->icon = String::New("a");
        m_Upgrades = game::UserDataManager::get_Upgrades();
        m_Progress = game::UserDataManager::get_Progress();
        // The upgrade-level tutorial's window needs the tutorial's prefabs;
        // here it counts as shown.
        m_Progress->MarkTutorialShown(int32_t(game::TutorialKind::UpgradeLevel));
        MakeWindow();
    }
    void TearDown() override
    {
        game::TutorialController::ResetState();
        game::AchievementTracker::s_UpgradeReports = 0;
        // The slot is emptied before the manager is destroyed, so a lookup in between finds null
        // and not a dead object.
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DestroyObjectWithChecks(m_Input, true);
        BuildUiScene::TearDown();
    }
    void MakeWindow()
    {
        TavroEngine::GameObject* root = MakeGameObject("Upgrades");
        m_Window = root->AddComponent<UpgradeWindow>();
        m_Window->panel = MakeGameObject("Panel", root)->get_transform();
        // 3.4 is the height of the closed panel: Open brings it to 0 and Close back to 3.4.
        m_Window->panel->set_localPosition(Vector3(0.0f, 3.4f, 0.0f));
        m_Window->rowParents = pravik::Array<TavroEngine::Transform*>::New(3);
        for (int i = 0; i < 3; ++i)
        {
            TavroEngine::GameObject* tab = MakeGameObject(("Tab" + std::to_string(i)).c_str(), root);
            m_Window->rowParents->Data()[i] = MakeGameObject("Rows", tab)->get_transform();
        }
        m_Window->gemText = Text("Gems", root);
        m_Window->dimmer = Sprite("Dimmer", root);
        m_Window->detailIcon = Sprite("DetailIcon", root);
        m_Window->detailName = Text("DetailName", root);
        m_Window->detailText = Text("DetailText", root);
        m_Window->upgradeButton = MakeGameObject("Upgrade", root);
        m_Window->refundButton = MakeGameObject("Refund", root);

        TavroEngine::GameObject* library = m_Library->get_gameObject();
        TavroEngine::GameObject* row = MakeGameObject("Row", library);
        auto* cell = row->AddComponent<UpgradeRow>();
        cell->levelText = Text("Level", row);
        cell->marker = Sprite("Marker", row);
        cell->lockOverlay = MakeGameObject("Lock", row);
        cell->lockOverlay->SetActive(false);
        m_Window->rowPrefab = row;
        TavroEngine::GameObject* card = MakeGameObject("menu_1", library);
        auto* shown = card->AddComponent<game::MenuBuildCard>();
        shown->primaryIcon = Sprite("Icon", card);
        shown->secondaryIcon = Sprite("Shadow", card);
        shown->flashSprite = Sprite("Flash", card);
        shown->priceText = Text("Price", card);
        shown->secondPriceText = Text("PriceShadow", card);
        shown->emptyTrapSpriteName = String::New("a");
        shown->levelLabels = pravik::Array<game::px2dTextMesh*>::New({Text("CardLevel", card)});
        m_Window->cardPrefab = card;
        // Inactive is the closed state: Open switches the root on, and after the slide of Close it
        // is off again.
        root->SetActive(false);
    }
    // The key stays down until it is released, so one Shift(true) can cover several Upgrade or
    // Refund calls.
    void Shift(bool held) { m_Input->SetKeyState(UpgradeWindow::kLeftShift, held); }
    // Looks a cell up by trap kind, not by its place in the grid: TrapCell(5) is the third cell.
    UpgradeRow* TrapCell(int32_t kind) { return m_Window->trapCells->get_Item(kind); }
    int32_t Level(int32_t kind) { return m_Upgrades->GetStoredTrapLevel(TrapType(kind)); }
    std::string Shown(game::px2dTextMesh* text) { return String::ToUtf8(text->GetText()); }

    InputManager* m_Input = nullptr;
    UpgradeWindow* m_Window = nullptr;
    game::UserUpgrades* m_Upgrades = nullptr;
    game::UserProgress* m_Progress = nullptr;
};

TEST_F(UpgradeWindowTest, TheCellsFollowTheFixedOrderFourToARow)
{
    // Kinds with an upgrade line, in the window's order: 0, 2, 5, 7.
    m_Window->BuildRows();
    ASSERT_EQ(m_Window->trapCells->get_Count(), 4);
    const int32_t order[] = {0, 2, 5, 7};
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 at = TrapCell(order[i])->get_transform()->get_localPosition();
        // The columns lie 0.39 apart from about 0.02, so kind 5 at i = 2 stands at x = 0.80. With
        // four cells i / 4 is 0 throughout, and y stays at -0.26.
        EXPECT_NEAR(at.x, float(i % 4) * 0.39f + 0.019999996f, 1e-6f) << i;
        EXPECT_NEAR(at.y, -0.26f - float(i / 4) * 0.54f, 1e-6f) << i;
        EXPECT_EQ(TrapCell(order[i])->get_transform()->get_parent(), m_Window->rowParents->Data()[0]);
    }
    EXPECT_EQ(Shown(TrapCell(5)->levelText), "3");
    EXPECT_EQ(TrapCell(5)->card->get_TrapIndex(), 5);
    EXPECT_FLOAT_EQ(TrapCell(5)->card->get_transform()->get_localScale().x, 2.0f);
    EXPECT_EQ(m_Window->selectedTrap, 0) << "the first kept kind is shown";
    EXPECT_EQ(m_Window->bonusCells->get_Count(), 2);
    // The three lengths fit 0.10 plus 0.56 per started row: 4 cells make one row and 0.66, 5 make
    // two and 1.22, 11 make three and 1.78.
    EXPECT_FLOAT_EQ(UpgradeWindow::ContentLength(11), 1.78f);
    EXPECT_FLOAT_EQ(UpgradeWindow::ContentLength(4), 0.66f);
    EXPECT_FLOAT_EQ(UpgradeWindow::ContentLength(5), 1.22f);
}

TEST_F(UpgradeWindowTest, AStepCostsTheLevelItStartsFromAndIsSavedAtOnce)
{
    m_Window->BuildRows();
    // Trap 5 starts at level 3, so its next step costs 3 gems. With 2 the button is hidden, and
    // Upgrade called directly changes nothing either.
    m_Progress->Gems = 2;
    m_Window->ShowTrap(5);
    EXPECT_FALSE(m_Window->upgradeButton->get_activeSelf());
    EXPECT_TRUE(m_Window->refundButton->get_activeSelf());
    m_Window->Upgrade();
    EXPECT_EQ(Level(5), 3);
    EXPECT_EQ(m_Progress->Gems, 2);

    m_Progress->Gems = 3;
    m_Window->Upgrade();
    EXPECT_EQ(Level(5), 4);
    EXPECT_EQ(m_Progress->Gems, 0);
    EXPECT_EQ(Shown(TrapCell(5)->levelText), "4");
    EXPECT_EQ(game::AchievementTracker::s_UpgradeReports, 1);
    EXPECT_EQ(game::AchievementTracker::s_LastUpgradeLevel, 4);

    // What was saved reads back.
    game::UserDataManager::Instance = nullptr;
    // With Instance cleared, get_Instance has to supply a new manager, so level 4 comes from what
    // was saved. m_Upgrades still points at the old object and would prove nothing.
    EXPECT_EQ(game::UserDataManager::get_Instance()->upgrades->GetStoredTrapLevel(TrapType(5)), 4);
}

TEST_F(UpgradeWindowTest, ShiftBuysUpToFiveStepsWhileTheGemsLast)
{
    m_Window->BuildRows();
    // Ten gems pay for four steps from level 1: 1 + 2 + 3 + 4. The fifth step that Shift allows
    // would cost 5 with nothing left, so the run ends at level 5 with four reports.
    m_Progress->Gems = 10;
    m_Window->ShowTrap(0);
    Shift(true);
    m_Window->Upgrade();
    Shift(false);
    EXPECT_EQ(Level(0), 5);
    EXPECT_EQ(m_Progress->Gems, 0);
    EXPECT_EQ(game::AchievementTracker::s_UpgradeReports, 4);
    EXPECT_EQ(game::AchievementTracker::s_LastUpgradeLevel, 5);
}

TEST_F(UpgradeWindowTest, ATrapAtItsMaximumStaysThere)
{
    m_Window->BuildRows();
    m_Upgrades->SetTrapLevel(TrapType(0), 10); // the sample line stops at 10
    // Far more gems than a step costs, so the level limit alone can stop it.
    m_Progress->Gems = 1000;
    m_Window->ShowTrap(0);
    m_Window->Upgrade();
    EXPECT_EQ(Level(0), 10);
    EXPECT_EQ(m_Progress->Gems, 1000);
    EXPECT_EQ(game::AchievementTracker::s_UpgradeReports, 0);
}

TEST_F(UpgradeWindowTest, AShiftRefundFromThreeReturnsBothStepsForTrapsSpellsAndBonuses)
{
    m_Window->BuildRows();
    m_Progress->Gems = 0;
    // Shift stays held to the end of the test. Going from level 3 to 1 gives back what the steps
    // cost: 2 for leaving level 3 and 1 for leaving level 2.
    Shift(true);
    m_Window->ShowTrap(5);
    m_Window->Refund();
    EXPECT_EQ(Level(5), 1);
    EXPECT_EQ(m_Progress->Gems, 3);
    EXPECT_FALSE(m_Window->refundButton->get_activeSelf());
    m_Window->Refund();
    EXPECT_EQ(m_Progress->Gems, 3) << "level 1 refunds nothing";

    m_Upgrades->SetBonusLevel(1, 3);
    m_Window->ShowBonus(1);
    m_Window->Refund();
    EXPECT_EQ(m_Upgrades->GetStoredBonusLevel(1), 1);
    EXPECT_EQ(m_Progress->Gems, 6);
    // Three steps use up all 6 gems, so the run stops short of the five that Shift allows.
    m_Window->Upgrade();
    EXPECT_EQ(m_Upgrades->GetStoredBonusLevel(1), 4) << "a bonus has no maximum: 1 + 2 + 3 gems";
    EXPECT_EQ(m_Progress->Gems, 0);
    Shift(false);
}

TEST_F(UpgradeWindowTest, ResetPutsEveryLevelBackToOneAndTheGemsToWhatWasEarned)
{
    m_Window->BuildRows();
    m_Upgrades->SetTrapLevel(TrapType(0), 4);
    m_Upgrades->SetBonusLevel(0, 3);
    m_Progress->Gems = 15;
    m_Window->ResetAllUpgrades();
    EXPECT_EQ(Level(0), 1);
    EXPECT_EQ(Level(5), 1);
    EXPECT_EQ(m_Upgrades->GetStoredBonusLevel(0), 1);
    // The balance becomes what GetEarnedGems returns, whatever the 15 gems held before and the
    // prices of the undone levels would add up to.
    EXPECT_EQ(m_Progress->Gems, m_Progress->GetEarnedGems());
    EXPECT_EQ(Shown(TrapCell(0)->levelText), "1");
}

TEST_F(UpgradeWindowTest, TheGemTextStepsByOneAtOnceAndCountsLargerChangesOnRealTime)
{
    m_Window->get_gameObject()->SetActive(true);
    // Stands for a display already at 10: 11 differs by one and appears at once, while the drop
    // from 11 to 6 below is counted.
    m_Window->gemTarget = 10;
    m_Window->countTimer = 1.0f;
    m_Window->ShowGems(11);
    EXPECT_EQ(Shown(m_Window->gemText), "11");
    SetTimeScale(0.0f);
    m_Window->ShowGems(6);
    // After 0.1 s the text is strictly between 11 and 6; after 0.22 s in all it has reached 6.
    for (int i = 0; i < 10; ++i)
    {
        Frame(0.01);
        m_Window->Update();
    }
    const int shown = std::stoi(Shown(m_Window->gemText));
    EXPECT_LT(shown, 11);
    EXPECT_GT(shown, 6);
    for (int i = 0; i < 12; ++i)
    {
        Frame(0.01);
        m_Window->Update();
    }
    EXPECT_EQ(Shown(m_Window->gemText), "6");
    SetTimeScale(1.0f);
}

TEST_F(UpgradeWindowTest, HoldingRepeatsFromHalfASecondAndThenEverFaster)
{
    m_Window->BuildRows();
    m_Progress->Gems = 100000;
    m_Window->ShowTrap(5);
    SetTimeScale(0.0f);
    m_Window->OnUpgradePressed();
    auto holdFor = [&](double seconds)
    {
        // Adding 0.5 rounds to the nearest frame, since a division such as 0.45 / 0.01 may land
        // just below 45 and would lose one.
        for (int i = 0; i < int(seconds / 0.01 + 0.5); ++i)
        {
            Frame(0.01);
            m_Window->Update();
        }
    };
    // The times add up over the calls: at 0.45 s there is no step yet, not even from the press
    // itself; at 0.55 s there is one, at 0.70 s still one, at 0.80 s a second.
    holdFor(0.45);
    EXPECT_EQ(Level(5), 3);
    holdFor(0.1);
    EXPECT_EQ(Level(5), 4) << "the first repeat after 0.5 s";
    holdFor(0.15);
    EXPECT_EQ(Level(5), 4);
    holdFor(0.1);
    EXPECT_EQ(Level(5), 5) << "the next 0.24 s later";
    m_Window->OnUpgradeReleased();
    // Release puts the interval back to 0.25 after the hold has shortened it, so the next hold
    // begins at the slow pace again.
    EXPECT_FLOAT_EQ(m_Window->repeatInterval, 0.25f);
    holdFor(1.0);
    EXPECT_EQ(Level(5), 5);
    SetTimeScale(1.0f);
}

TEST_F(UpgradeWindowTest, TheWindowSlidesInAndOutOverAStoppedGame)
{
    SetTimeScale(0.0f);
    m_Window->Open();
    EXPECT_TRUE(m_Window->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Window->animating);
    Advance(0.6);
    EXPECT_FALSE(m_Window->animating);
    EXPECT_NEAR(m_Window->panel->get_localPosition().y, 0.0f, 1e-5f);
    EXPECT_NEAR(m_Window->dimmer->GetColor().a, 0.6f, 1e-5f);
    m_Window->Open(); // already open: nothing
    EXPECT_FALSE(m_Window->animating);

    // By the end of this half second the slide out is over: the root is off and the panel is back
    // at its starting height for the next Open.
    m_Window->Close();
    Advance(0.5);
    EXPECT_FALSE(m_Window->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(m_Window->panel->get_localPosition().y, 3.4f, 1e-5f);
    SetTimeScale(1.0f);
}

TEST_F(UpgradeWindowTest, ATabShowsOnlyItsOwnArea)
{
    m_Window->BuildRows();
    m_Window->scrollAreas = pravik::Array<game::px2dUIScrollableArea*>::New(3);
    // Starts on the last tab, so that the move to 1 and the fallback to 0 both show as changes.
    m_Window->currentTab = 2;
    // A tab is recognised by the name of its object; the unknown name further down selects tab 0.
    TavroEngine::GameObject* spells = MakeGameObject(UpgradeWindow::kTabNames[1]);
    m_Window->OnTabClicked(spells->get_transform());
    EXPECT_EQ(m_Window->currentTab, 1);
    m_Window->OnTabClicked(MakeGameObject("Other")->get_transform());
    EXPECT_EQ(m_Window->currentTab, 0);
    // A null transform is accepted too and leaves tab 0 chosen.
    m_Window->OnTabClicked(nullptr);
    EXPECT_EQ(m_Window->currentTab, 0);
}

} // namespace
} // namespace UpgradeWindowTests
