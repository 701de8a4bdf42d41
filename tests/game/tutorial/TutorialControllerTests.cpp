// The tutorial's step machine: steps taken strictly in order, checkpoints
// saved, the automatic successors, the set-up of each step, the focus hole,
// the windows of steps 18-20 and of the kinds, the skip flow and the game
// speed it holds and gives back; and a new player scripted through the first
// battle to its checkpoint.
#include <gtest/gtest.h>

#include "game/hud/ScreenEdgeAnchor.h"
#include "game/player/UserDataManager.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/tutorial/TutorialScene.h"

namespace TutorialControllerTests
{
namespace
{
using game::TrapType;
using game::TutorialController;
using game::TutorialKind;
using game::TutorialWindow;
using TavroEngine::Vector3;

class TutorialTest : public TutorialScene
{
protected:
    TavroEngine::Transform* Layer() { return m_HudChild->get_transform(); }
    // Stands the tutorial on `step` as if it had been reached.
    void StandOn(int32_t step) { TutorialController::currentStep = step; }
    TutorialWindow* OpenWindow()
    {
        for (TutorialWindow* window : *TavroEngine::Object::FindObjectsOfType<TutorialWindow>())
            if (window->IsShown())
                return window;
        return nullptr;
    }
    std::string WindowPage(TutorialWindow* window)
    {
        if (!TavroEngine::Object::op_Implicit(window->body))
            return "none";
        std::string name = window->body->get_name()->ToUtf8();
        return name.substr(0, name.find('('));
    }
    std::string Text()
    {
        game::TutorialTextBox* box = TutorialController::textBox;
        return TavroEngine::Object::op_Implicit(box) ? box->label->GetText()->ToUtf8() : "";
    }
};

TEST_F(TutorialTest, ANewPlayerStartsOnTheMapAndOnlyTheNextStepCanStart)
{
    EXPECT_EQ(TutorialController::currentStep, TutorialController::kUnread);
    // A completion before the step is read matches nothing.
    EXPECT_FALSE(TutorialController::CompleteStep(0));
    TutorialController::StartStep(2, Layer());
    EXPECT_EQ(TutorialController::GetCurrentStep(), 0) << "read from the saved progress";
    EXPECT_FALSE(TutorialController::IsActive());

    TutorialController::StartStep(1);
    EXPECT_TRUE(TutorialController::IsActive());
    EXPECT_EQ(TutorialController::GetCurrentStep(), 1);
    EXPECT_EQ(Spotlight(), nullptr) << "the map step shows nothing of its own";
    EXPECT_FALSE(TutorialController::CompleteStep(2));
    EXPECT_TRUE(TutorialController::CompleteStep(1));
    EXPECT_FALSE(TutorialController::IsActive());
    EXPECT_EQ(SavedStep(), 1);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 1) << "no successor";
    // The step stays current until the next starts: its completion still
    // matches.
    EXPECT_TRUE(TutorialController::CompleteStep(1));

    TutorialController::StartStep(2, Layer());
    EXPECT_EQ(TutorialController::GetCurrentStep(), 2);
    ASSERT_NE(Spotlight(), nullptr);
    EXPECT_EQ(HolesOf(Spotlight()), "");
    EXPECT_NE(Text(), "");
}

TEST_F(TutorialTest, CompletionsAdvanceThroughTheBattleStepsButNotPastTen)
{
    StandOn(2);
    TutorialController::StartStep(3, Layer());
    // Completing 3 starts 4 at once, which a second completion in the same
    // frame for a lower step leaves alone.
    EXPECT_TRUE(TutorialController::CompleteStep(3, Layer()));
    EXPECT_EQ(TutorialController::GetCurrentStep(), 4);
    EXPECT_TRUE(TutorialController::IsActive());
    EXPECT_FALSE(TutorialController::CompleteStep(3, Layer()));

    StandOn(9);
    TutorialController::StartStep(10, Layer());
    EXPECT_TRUE(TutorialController::CompleteStep(10, Layer()));
    EXPECT_EQ(TutorialController::GetCurrentStep(), 10);
    EXPECT_FALSE(TutorialController::IsActive());
    EXPECT_EQ(Spotlight(), nullptr);
    // The load-out window starts 11 when it has closed.
    TutorialController::StartStep(11, Layer());
    EXPECT_EQ(TutorialController::GetCurrentStep(), 11);
    // Not a checkpoint: the saved step has not moved.
    EXPECT_EQ(SavedStep(), 0);
}

TEST_F(TutorialTest, EachStepSetsUpItsOverlayTextAndPermissions)
{
    struct Case
    {
        int32_t step;
        const char* holes;
        bool restricted;
        TrapType allowed;
        bool text;
        float textX;
        float textY;
        float textWidth;
    };
    const Case cases[] = {
        {2, "", false, TrapType::None, true, 0, 0, 540},
        {3, "", false, TrapType::None, true, 0, 0, 540},
        {4, "(313 34 72 72)", false, TrapType::None, true, -0.1f, 0.3f, 390},
        {5, "(49 179 48 48)", false, TrapType::None, true, 0, -0.4f, 420},
        {6, "(382 256 29 14)", false, TrapType::None, true, 0.1f, 0.4f, 450},
        {7, "(154 240 172 27)", false, TrapType::None, true, 0, 0, 540},
        {8, "", false, TrapType::None, false, 0, 0, 0},
        {9, "(116 157 42 42)(116 199 42 42)", false, TrapType::None, true, 0.6f, -0.35f, 300},
        {10, "(304 10 46 46)", false, TrapType::None, true, 0, 0, 540},
        {11, "(217 129 24 24)", true, TrapType::Crossbow, true, 0, -0.3f, 540},
        {12, "", false, TrapType::None, false, 0, 0, 0},
        {14, "(217 155 24 24)", true, TrapType::Spikes, true, 0, -0.3f, 540},
        {15, "", false, TrapType::None, false, 0, 0, 0},
        {17, "(175 36 130 20)", false, TrapType::None, true, 0, 0, 540},
    };
    for (const Case& c : cases)
    {
        StandOn(c.step - 1);
        TutorialController::StartStep(c.step, Layer());
        ASSERT_NE(Spotlight(), nullptr) << c.step;
        EXPECT_EQ(HolesOf(Spotlight()), c.holes) << c.step;
        EXPECT_EQ(TutorialController::IsTrapSelectionRestricted(), c.restricted) << c.step;
        if (c.restricted)
        {
            EXPECT_EQ(TutorialController::GetAllowedTrap(), c.allowed) << c.step;
        }
        EXPECT_FALSE(TutorialController::AreSpellsAllowed());
        EXPECT_FALSE(TutorialController::IsCameraMoveAllowed());
        game::TutorialTextBox* box = TutorialController::textBox;
        EXPECT_EQ(TavroEngine::Object::op_Implicit(box), c.text) << c.step;
        if (c.text && TavroEngine::Object::op_Implicit(box))
        {
            const Vector3 at = box->get_transform()->get_localPosition();
            EXPECT_FLOAT_EQ(at.x, c.textX) << c.step;
            EXPECT_FLOAT_EQ(at.y, c.textY) << c.step;
            EXPECT_FLOAT_EQ(box->background->GetDimensions().x, c.textWidth) << c.step;
            EXPECT_EQ(box->get_transform()->get_parent(), Layer());
        }
        TutorialController::CompleteStep(c.step, nullptr);
        Frame();
    }
    // Steps with a pointer draw it; steps 11, 13, 14 and 16 read their
    // texts from the localisation table (keys where it has none).
    StandOn(10);
    TutorialController::StartStep(11, Layer());
    EXPECT_EQ(Text(), "tutorial.step11");
}

TEST_F(TutorialTest, TheEdgeStepsFollowTheScreenEdgesOfAWiderOrTallerDevice)
{
    SetScreen(2436, 1125);
    StandOn(5);
    TutorialController::StartStep(6, Layer());
    EXPECT_EQ(HolesOf(Spotlight()), "(435 256 29 14)");
    Frame();
    EXPECT_NEAR(Spotlight()->pointerTo.x, (384 + 53 + 60) * 0.01f - 3.0f, 1e-5f);
    TutorialController::CompleteStep(6, Layer());
    EXPECT_EQ(HolesOf(Spotlight()), "(154 240 172 27)") << "a wider screen moves no top edge";

    SetScreen(1136, 640);
    StandOn(5);
    TutorialController::StartStep(6, Layer());
    EXPECT_EQ(HolesOf(Spotlight()), "(382 257 29 14)");
    TutorialController::CompleteStep(6, Layer());
    EXPECT_EQ(HolesOf(Spotlight()), "(154 241 172 27)");
}

TEST_F(TutorialTest, TheBuildStepsFrameTheMenuCardAndSkipToTheBattleWithoutOne)
{
    EXPECT_EQ(TutorialController::FocusHole(Vector3(0, 0, 0)), TavroEngine::Rect(219, 114, 42, 42));
    TavroEngine::Transform* crossbow = MakeCard(8, Vector3(0, 0, -1));
    TutorialController::focusTarget = crossbow;
    StandOn(12);
    TutorialController::StartStep(13, Layer());
    EXPECT_EQ(HolesOf(Spotlight()), "(219 114 42 42)");
    EXPECT_TRUE(TutorialController::IsTrapSelectionRestricted());
    EXPECT_EQ(TutorialController::GetAllowedTrap(), TrapType::Crossbow);
    TutorialController::focusTarget = MakeCard(0, Vector3(0.5f, -0.25f, 0));
    StandOn(15);
    TutorialController::StartStep(16, Layer());
    EXPECT_EQ(HolesOf(Spotlight()), "(269 89 42 42)");
    EXPECT_EQ(TutorialController::GetAllowedTrap(), TrapType::Spikes);

    // Without a card of the kind no touch would get through: the battle
    // tutorial ends at its checkpoint, with a warning. A card of another
    // kind, a plain object and a destroyed card are no card of the kind.
    TavroEngine::Transform* plain = MakeGameObject("Plain")->get_transform();
    TavroEngine::Transform* gone = MakeCard(8);
    TavroEngine::Object::DestroyImmediate(gone->get_gameObject());
    for (TavroEngine::Transform* focus : {TutorialController::focusTarget, plain, gone})
    {
        LogCatcher log;
        TutorialController::focusTarget = focus;
        StandOn(12);
        TutorialController::StartStep(13, Layer());
        EXPECT_EQ(log.Count("no build card"), 1);
        EXPECT_EQ(TutorialController::GetCurrentStep(), 17);
        EXPECT_FALSE(TutorialController::IsActive());
        EXPECT_FALSE(TutorialController::IsTrapSelectionRestricted());
        EXPECT_EQ(SavedStep(), 17);
        Frame();
        EXPECT_EQ(Spotlight(), nullptr);
    }
}

TEST_F(TutorialTest, TheSkipDialogAsksFirstAndSkipsOrCarriesOn)
{
    StandOn(2);
    TutorialController::StartStep(3, Layer());
    Frame();
    PressEscape();
    EXPECT_TRUE(TutorialController::IsSkipDialogOpen());
    game::PopupSpawner* popup = game::PopupSpawner::currentPopup;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->messageText->GetText()->ToUtf8(), TutorialController::kSkipTitle);
    EXPECT_EQ((*popup->buttonLabels)[1]->GetText()->ToUtf8(), TutorialController::kSkipConfirm);
    EXPECT_EQ((*popup->buttonLabels)[2]->GetText()->ToUtf8(), TutorialController::kSkipCancel);
    // Carry on: the dialog closes and taps count again.
    popup->OnThirdButton();
    EXPECT_FALSE(TutorialController::IsSkipDialogOpen());
    EXPECT_EQ(TutorialController::GetCurrentStep(), 3);
    TapAt(30, 40);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 4);
    // Skip: to the end of the guided battle.
    Spotlight()->OnSkipButton();
    Frame();
    game::PopupSpawner::currentPopup->OnSecondButton();
    EXPECT_FALSE(TutorialController::IsSkipDialogOpen());
    EXPECT_EQ(TutorialController::GetCurrentStep(), 17);
    EXPECT_EQ(SavedStep(), 17);
    EXPECT_FALSE(TutorialController::IsActive());
}

TEST_F(TutorialTest, SkippingJumpsToTheNextCheckpointAndSavesIt)
{
    struct Case
    {
        int32_t at;
        int32_t becomes;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{5, 17}, Case{17, 17}, Case{19, 19}})
    {
        StandOn(c.at);
        TutorialController::skipDialogOpen = true;
        TutorialController::SkipTutorial();
        EXPECT_EQ(TutorialController::GetCurrentStep(), c.becomes) << c.at;
        EXPECT_EQ(SavedStep(), c.becomes) << c.at;
        EXPECT_FALSE(TutorialController::IsActive());
        EXPECT_FALSE(TutorialController::IsSkipDialogOpen());
    }
    // Skipped at step 5 (with its overlays): the first stage no longer
    // starts the battle tutorial.
    StandOn(4);
    TutorialController::StartStep(5, Layer());
    ASSERT_NE(Spotlight(), nullptr);
    game::TutorialSpotlight* shown = Spotlight();
    TutorialController::SkipTutorial();
    Frame();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(shown));
    EXPECT_EQ(TutorialController::textBox, nullptr);
    Restart();
    TutorialController::StartStep(2, Layer());
    EXPECT_EQ(TutorialController::GetCurrentStep(), 17);
    EXPECT_FALSE(TutorialController::IsActive());
}

TEST_F(TutorialTest, APauseIsGivenBackAtTheEndOfAStepAndBeforeTheNextStarts)
{
    SetTimeScale(2.0f);
    StandOn(2);
    TutorialController::StartStep(3, Layer());
    TutorialController::PauseGame();
    EXPECT_FLOAT_EQ(TavroEngine::Time::get_timeScale(), 0.0f);
    TutorialController::CompleteStep(3, Layer());
    EXPECT_FLOAT_EQ(TavroEngine::Time::get_timeScale(), 2.0f);
    // A pause still held when the next step starts is given back too.
    TutorialController::PauseGame();
    StandOn(5);
    TutorialController::StartStep(6, Layer());
    EXPECT_FLOAT_EQ(TavroEngine::Time::get_timeScale(), 2.0f);
    EXPECT_FALSE(TutorialController::pausedByTutorial);
    // A resume without a pause changes nothing.
    SetTimeScale(0.5f);
    TutorialController::ResumeGame();
    EXPECT_FLOAT_EQ(TavroEngine::Time::get_timeScale(), 0.5f);
    // And before a window of a kind.
    TutorialController::PauseGame();
    TutorialController::Begin(TutorialKind::BattleView);
    EXPECT_FLOAT_EQ(TavroEngine::Time::get_timeScale(), 0.5f);
}

TEST_F(TutorialTest, TheWindowStepsShowTheirPagesAndCloseIntoTheirStep)
{
    struct Case
    {
        int32_t step;
        double delay;
        const char* page;
        bool checkpoint;
    };
    for (const Case c :
         {Case{18, 1.0, "Page2", false}, Case{19, 0.0, "Page0", true}, Case{20, 1.0, "Page1", true}})
    {
        StandOn(c.step - 1);
        TutorialController::StartStep(c.step);
        Frame();
        TutorialWindow* window = OpenWindow();
        ASSERT_NE(window, nullptr) << c.step;
        EXPECT_EQ(window->completionStep, c.step);
        EXPECT_EQ(WindowPage(window), c.page) << c.step;
        EXPECT_TRUE(window->dimBackground);
        EXPECT_EQ(window->body->get_transform()->get_parent(), window->get_transform());
        EXPECT_FLOAT_EQ(window->restY, 0.1f) << "the page's own height";
        // Delayed in game time, then slides in.
        RunFrames(c.delay + 0.5);
        EXPECT_FALSE(window->busy) << c.step;
        EXPECT_FLOAT_EQ(window->body->get_transform()->get_localPosition().y, 0.1f);
        window->Hide();
        RunFrames(0.5);
        EXPECT_FALSE(window->IsShown());
        EXPECT_EQ(TutorialController::GetCurrentStep(), c.step);
        EXPECT_FALSE(TutorialController::IsActive()) << c.step;
        EXPECT_EQ(SavedStep() == c.step, c.checkpoint) << c.step;
    }
    // Closing a step-19 window while the tutorial stands elsewhere completes
    // nothing.
    StandOn(18);
    TutorialController::StartStep(19);
    Frame();
    TutorialWindow* window = OpenWindow();
    StandOn(4);
    window->Hide();
    RunFrames(0.5);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 4);
}

TEST_F(TutorialTest, EachKindIsShownOnceAndRecordedWhenItsWindowCloses)
{
    struct Case
    {
        TutorialKind kind;
        const char* page;
        bool dim;
    };
    for (const Case c :
         {Case{TutorialKind::UpgradeWindow, "Page3", true}, Case{TutorialKind::UpgradeLevel, "Page5", true},
          Case{TutorialKind::BattleView, "Page4", false}})
    {
        TutorialController::Begin(c.kind);
        EXPECT_TRUE(TutorialController::IsActive());
        TutorialWindow* window = OpenWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(WindowPage(window), c.page);
        EXPECT_EQ(window->dimBackground, c.dim);
        EXPECT_EQ(window->completionStep, TutorialController::kUnread);
        RunFrames(0.5);
        window->Hide();
        RunFrames(0.5);
        EXPECT_FALSE(TutorialController::IsActive());
        EXPECT_FALSE(game::UserDataManager::get_Progress()->IsTutorialPending(int32_t(c.kind)));
        // Shown: a second begin opens nothing.
        TutorialController::Begin(c.kind);
        EXPECT_EQ(OpenWindow(), nullptr);
        EXPECT_FALSE(TutorialController::IsActive());
    }
    // Recorded in the saved progress.
    Restart();
    TutorialController::Begin(TutorialKind::UpgradeLevel);
    EXPECT_EQ(OpenWindow(), nullptr);
    // A finish for a kind that was not begun last is ignored.
    EXPECT_FALSE(TutorialController::FinishTutorial(TutorialKind::UpgradeWindow));
    // A window's page index for every step and kind.
    EXPECT_EQ(TutorialWindow::PageIndex(21, TutorialKind::None), -1);
    EXPECT_EQ(TutorialWindow::PageIndex(17, TutorialKind::UpgradeWindow), -1);
}

TEST_F(TutorialTest, AWindowWithoutAPageHasNoBodyAndNeverFinishesItsShow)
{
    auto* window = MakeGameObject("Bare")->AddComponent<TutorialWindow>();
    window->pages = pravik::Array<TavroEngine::GameObject*>::New(TutorialWindow::kPageCount);
    window->get_gameObject()->SetActive(false);
    window->ShowAnimated(true, 0.0f);
    RunFrames(0.5);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->body, nullptr);
}

TEST_F(TutorialTest, ATextBoxGrowsWithItsLinesAndKeepsTheCallersWidth)
{
    game::TutorialTextBox* one =
        game::TutorialTextBox::Create(System::String::New("one line"), nullptr, 0.2f);
    game::TutorialTextBox* three =
        game::TutorialTextBox::Create(System::String::New("one\ntwo\nthree"), Layer(), 0.5f, -0.5f, 300);
    const TavroEngine::Bounds bounds =
        three->label->GetEstimatedMeshBoundsForString(System::String::New("one\ntwo\nthree"));
    const float textHeight = bounds.get_max().y - bounds.get_min().y;
    EXPECT_NEAR(three->background->GetDimensions().y, (textHeight + 0.24f) * 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(three->background->GetDimensions().x, 300.0f);
    EXPECT_FLOAT_EQ(one->background->GetDimensions().x, 540.0f);
    EXPECT_NEAR(three->background->GetDimensions().y - one->background->GetDimensions().y, 2 * 0.1f * 100.0f,
                1e-3f)
        << "two lines more of 0.1 each";
    // At its place under the parent, at the prefab's depth.
    EXPECT_EQ(three->get_transform()->get_localPosition(), Vector3(0.5f, -0.5f, -2.0f));
    EXPECT_EQ(three->get_transform()->get_parent(), Layer());
    EXPECT_EQ(one->get_transform()->get_localPosition(), Vector3(0.0f, 0.2f, -2.0f));
    EXPECT_EQ(three->label->GetText()->ToUtf8(), "one\ntwo\nthree");
}

// The player's path through the first battle, each step ended by what the
// game reports: the map, four taps, the load-out, the build menu and two
// traps, the start of the battle.
TEST_F(TutorialTest, AScriptedNewPlayerPlaysTheFirstBattleToItsCheckpoint)
{
    TutorialController::StartStep(1);
    EXPECT_TRUE(TutorialController::CompleteStep(1)) << "a stage chosen on the map";
    EXPECT_EQ(SavedStep(), 1);
    Restart();
    TutorialController::StartStep(2, Layer());
    Frame();
    for (int32_t step = 2; step <= 6; ++step)
    {
        ASSERT_EQ(TutorialController::GetCurrentStep(), step);
        TapAt(240, 130);
    }
    ASSERT_EQ(TutorialController::GetCurrentStep(), 7);
    for (int32_t step : {7, 8, 9, 10})
        EXPECT_TRUE(TutorialController::CompleteStep(step, Layer())) << step;
    TutorialController::StartStep(11, Layer());
    for (int32_t step : {11, 12, 13, 14, 15, 16})
    {
        // The build menu's card of the taught kind, when it has opened.
        if (step == 12 || step == 15)
            TutorialController::focusTarget = MakeCard(step == 12 ? 8 : 0);
        Frame();
        EXPECT_TRUE(TutorialController::CompleteStep(step, Layer())) << step;
    }
    ASSERT_EQ(TutorialController::GetCurrentStep(), 17);
    EXPECT_EQ(SavedStep(), 1) << "no checkpoint in between";
    EXPECT_TRUE(TutorialController::CompleteStep(17, Layer())) << "the battle started";
    EXPECT_EQ(SavedStep(), 17);
    EXPECT_FALSE(TutorialController::IsActive());
    Frame();
    EXPECT_EQ(Spotlight(), nullptr);
}

} // namespace
} // namespace TutorialControllerTests
