// The stage window on a stepped clock: its show (preview scale, dimmer,
// gems, the slides and their busy time), the mode rules (mode 0 alone, a
// mode not allowed switched back off, the colour of the count), the reveal
// of newly unlocked modes, and the rank poll against a leaderboard that is
// signed out, still fetching, without the player's entry, or answering.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "game/audio/GameSound.h"
#include "game/data/DataRepository.h"
#include "game/data/StageInfo.h"
#include "game/flow/GameGlobals.h"
#include "game/player/LeaderboardManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/screens/MenuLinks.h"
#include "game/screens/StageFieldPreview.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/windows/StageWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/player/ScriptedServices.h"
#include "tests/game/screens/MenuScene.h"

namespace StageWindowTests
{
namespace
{
using game::px2dUIToggleButton;
using game::StageWindow;
using TavroEngine::Color;
using TavroEngine::Vector3;

// The index is the mode number, and MakeWindow names each toggle "Mode_" plus the entry here. The
// window tells modes apart by that object name, so order and spelling both matter: renaming toggle
// 4 to "Mode_Nothing" leaves it matching no mode.
const char* const kModeNames[StageWindow::kModeCount] = {
    "Casual",         "Swarm",        "Hardy",      "Swift",        "Elite",   "Lean",   "Fury",
    "LimitedLoadout", "Regeneration", "SlowSpells", "HalfUpgrades", "Endless", "Ironman"};
// Every height check is an offset from this: the open panel settles at 3.4 - 3.4 = 0, and the
// overshoot on the way down reaches 3.4 - 3.5 = -0.1.
constexpr float kRestY = 3.4f; // the panel waits above the screen

class StageWindowScene : public MenuScene
{
protected:
    void SetUp() override
    {
        MenuScene::SetUp();
        SetTextTable(R"({"English": {"$stage.rank": "Rank {0}", "$stage.rank_percent": "Top {0:0.#}%"}})");
        Publish();
        game::GameGlobals::EnsureConstructed();
        game::GameGlobals::progressionLocks = true;
        game::DataRepository::get_Instance();
        game::UserDataManager::get_Instance();
        m_Progress = game::UserDataManager::get_Progress();
        m_Unlocks = game::UserDataManager::get_Unlocks();
        game::LeaderboardManager::ResetForNewRun();
        // The script and the sign-in flag are static, so they are reset before Install. Tests that
        // need a signed-in player set the flag again before they show the window, because the
        // first rank request comes with Show.
        GameTests::ScriptedServices::ResetScript();
        GameTests::ScriptedServices::s_SignedIn = false;
        m_Services = GameTests::ScriptedServices::Install();
        m_Stage = game::DataRepository::GetStageInfo(Str("crypt-2"));
        ASSERT_NE(m_Stage, nullptr);
        game::UserDataManager::set_CurrentStage(m_Stage);
        // Every mode's level reached and the first stage cleared: all open.
        m_Progress->TotalExp = game::DataRepository::GetTotalExpForLevel(10);
        // Same argument order as in Clear below: one gem and no runes. With every mode then marked
        // as seen, Show plays no reveal unless a test takes a mode out of SeenModes again.
        m_Progress->RecordStageResult(Str("crypt-1"), 1, 100, 0, false);
        for (int32_t v = 0; v < StageWindow::kModeCount; ++v)
            m_Progress->MarkModeSeen(v);
    }
    void TearDown() override
    {
        // The leaderboard state and the locks flag are static and outlive the fixture, so both are
        // put back here; a fetch still pending in one test would otherwise carry over into the
        // next.
        GameTests::ScriptedServices::Uninstall();
        game::LeaderboardManager::ResetForNewRun();
        game::GameGlobals::progressionLocks = true;
        MenuScene::TearDown();
    }

    game::px2dSprite* Sprite(const char* name, TavroEngine::GameObject* parent)
    {
        game::px2dSprite* made = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(
            Drawn(name, parent), MakeCollection({"a"}), 0);
        return made;
    }
    game::px2dTextMesh* Text(const char* name, TavroEngine::GameObject* parent)
    {
        // Made on first use and shared by all texts of a test. gtest builds a new fixture for each
        // test, so the pointer starts at null each time.
        if (m_Font == nullptr)
            m_Font = MakeFont(0.01f, 0.01f);
        return MakeText<game::px2dTextMesh>(name, parent, m_Font);
    }

    StageWindow* MakeWindow()
    {
        TavroEngine::GameObject* holder = MakeGameObject("StageWindow");
        // The holder stays inactive while the component's fields are filled in. Show is what
        // activates it, which the first test checks.
        holder->SetActive(false);
        StageWindow* window = holder->AddComponent<StageWindow>();
        TavroEngine::GameObject* body = MakeGameObject("Panel", holder);
        body->get_transform()->set_localPosition(Vector3(0.0f, kRestY, 0.0f));
        window->panel = body->get_transform();
        window->titleText = Text("Title", body);
        window->multiplierText = Text("Multiplier", body);
        window->progressText = Text("Progress", body);
        window->dimmer = Sprite("Dimmer", nullptr);
        // Starts fully transparent, so the 0.6 alpha seen after Show and the 0 after Close both
        // come from the window's own fades.
        window->dimmer->SetColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
        window->flashSprite = Sprite("Flash", body);
        window->levelPreview = MakeGameObject("Preview", body)->AddComponent<game::StageFieldPreview>();
        window->gemIcons = pravik::Array<TavroEngine::GameObject*>::New(3);
        for (int i = 0; i < 3; ++i)
            (*window->gemIcons)[i] = MakeGameObject("Gem", body);
        // Toggles and locks are parallel arrays indexed by mode number: a locked mode shows its
        // lock and hides its toggle, an open one the reverse.
        window->modeToggles = pravik::Array<px2dUIToggleButton*>::New(StageWindow::kModeCount);
        window->modeLocks = pravik::Array<TavroEngine::GameObject*>::New(StageWindow::kModeCount);
        for (int32_t v = 0; v < StageWindow::kModeCount; ++v)
        {
            TavroEngine::GameObject* toggle =
                MakeGameObject(("Mode_" + std::string(kModeNames[v])).c_str(), body);
            (*window->modeToggles)[v] = toggle->AddComponent<px2dUIToggleButton>();
            (*window->modeLocks)[v] = MakeGameObject("Lock", body);
        }
        // Mode 12 keeps the state its toggle has in the scene: off here.
        (*window->modeToggles)[StageWindow::kFreeMode]->isOn = false;
        TavroEngine::GameObject* special = (*window->modeToggles)[StageWindow::kFreeMode]->get_gameObject();
        // The two sprites hang under mode 12's toggle by the child names the window defines. Its
        // tint on them shows whether there are enough runes.
        m_Lit = Sprite(StageWindow::kLitChildName, special);
        m_Dim = Sprite(StageWindow::kDimChildName, special);
        return window;
    }
    // The window shown and slid in.
    StageWindow* ShownWindow()
    {
        StageWindow* window = MakeWindow();
        window->Show(m_Stage);
        // Longer than the slide, 0.38 s down plus 0.08 s back = 0.46 s, so the window is no longer
        // busy and accepts Close.
        RunFor(0.6);
        return window;
    }
    // The player's toggle of a mode, as the toggle's message delivers it.
    void Press(StageWindow* window, int32_t mode)
    {
        px2dUIToggleButton* toggle = (*window->modeToggles)[mode];
        // The flip comes first because the handler is given only the toggle. The window may then
        // switch it back off, which is how a refused mode ends with IsOn false.
        toggle->ToggleByUser();
        window->OnModeToggled(toggle);
    }
    std::vector<int32_t> Selected()
    {
        // Reads the player's unlocks, not the toggles, and lists modes in ascending order, so
        // expected lists must be ascending whatever the order of the presses.
        std::vector<int32_t> on;
        for (int32_t v = 0; v < StageWindow::kModeCount; ++v)
            if (m_Unlocks->IsModeActive(game::ModeType(v)))
                on.push_back(v);
        return on;
    }
    void Clear(const char* stage, int32_t gems, int32_t runes)
    {
        m_Progress->RecordStageResult(Str(stage), gems, 100, runes, false);
    }
    std::string Progress(StageWindow* window) { return Utf8(window->progressText->GetText()); }

    game::UserProgress* m_Progress = nullptr;
    game::UserUnlocks* m_Unlocks = nullptr;
    game::StageInfo* m_Stage = nullptr;
    GameTests::ScriptedServices* m_Services = nullptr;
    game::px2dFontData* m_Font = nullptr;
    // Both sprites belong to the window made last; another call to MakeWindow points them at the
    // new one.
    game::px2dSprite* m_Lit = nullptr;
    game::px2dSprite* m_Dim = nullptr;
};

TEST_F(StageWindowScene, ShowScalesThePreviewDimsTheMapShowsTheGemsAndSlidesIn)
{
    Clear("crypt-2", 2, 0);
    StageWindow* window = MakeWindow();
    // The divisors below are twice the cells plus 4: 2 x 14 + 4 = 32 and 2 x 7 + 4 = 18. 136 / 32
    // = 4.25 is less than 87 / 18 = 4.83, so the width decides.
    window->levelPreview->columnCount = 14;
    window->levelPreview->rowCount = 7;
    window->Show(m_Stage);
    EXPECT_TRUE(window->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(window->IsBusy());
    // min(136 / 32, 87 / 18)
    EXPECT_FLOAT_EQ(window->levelPreview->get_transform()->get_localScale().x, 4.25f);
    EXPECT_EQ(Utf8(window->titleText->GetText()), Utf8(m_Stage->name));
    EXPECT_TRUE((*window->gemIcons)[1]->get_activeSelf());
    EXPECT_FALSE((*window->gemIcons)[2]->get_activeSelf());
    EXPECT_EQ(Utf8(game::GameSound::lastSfx), StageWindow::kOpenSound);
    // At 0.3 s the dimmer has finished but the 0.38 s slide down has not, so the Close that
    // follows still meets a busy window.
    RunFor(0.3);
    EXPECT_NEAR(window->dimmer->GetColor().a, 0.6f, 1e-6f) << "the dimmer ends exactly at its target";
    // Down 3.5 in 0.38 s, back up to 3.4 below the rest in 0.08 s.
    window->Close();
    EXPECT_TRUE(window->get_gameObject()->get_activeSelf()) << "a close while sliding is ignored";
    // The lowest point is sampled frame by frame, so the check within 1e-5 also needs the slide to
    // land exactly on its end before it turns back, even when a frame oversteps it.
    float lowest = window->panel->get_localPosition().y;
    while (window->IsBusy())
    {
        Frame();
        lowest = std::min(lowest, window->panel->get_localPosition().y);
    }
    EXPECT_NEAR(lowest, kRestY - 3.5f, 1e-5f);
    EXPECT_NEAR(window->panel->get_localPosition().y, kRestY - 3.4f, 1e-5f);
    // Shown again while open: only the preview is scaled anew.
    window->levelPreview->columnCount = 30;
    window->Show(m_Stage);
    EXPECT_FALSE(window->IsBusy());
    // 2 x 30 + 4 = 64 columns' worth gives 2.125, still below the 4.83 of the unchanged rows.
    EXPECT_FLOAT_EQ(window->levelPreview->get_transform()->get_localScale().x, 136.0f / 64.0f);

    window->Close();
    EXPECT_TRUE(window->IsBusy());
    RunFor(0.4);
    EXPECT_FALSE(window->get_gameObject()->get_activeSelf());
    // The panel is back at its waiting height once hidden, so the next Show slides from the same
    // place.
    EXPECT_NEAR(window->panel->get_localPosition().y, kRestY, 1e-5f);
    EXPECT_NEAR(window->dimmer->GetColor().a, 0.0f, 1e-6f);
}

TEST_F(StageWindowScene, Mode0OnClearsEveryModeBut12AndAnyOtherModeClearsMode0)
{
    Clear("crypt-2", 1, 4);
    StageWindow* window = ShownWindow();
    Press(window, 1);
    Press(window, 2);
    Press(window, 12);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 2, 12}));
    Press(window, 0);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 12}));
    // A selection lives in two places, the unlocks and the toggles; clearing a mode has to reach
    // both.
    EXPECT_FALSE((*window->modeToggles)[1]->IsOn());
    EXPECT_TRUE((*window->modeToggles)[12]->IsOn());
    Press(window, 3);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3, 12}));
    EXPECT_FALSE((*window->modeToggles)[0]->IsOn());
    // The shown product: 1.25 x 1.7.
    EXPECT_EQ(Utf8(window->multiplierText->GetText()), "x2.13");
}

TEST_F(StageWindowScene, TheCountOfSelectedModesWarnsInYellowOrangeAndRedWithTheWarningSound)
{
    Clear("crypt-2", 1, 4);
    StageWindow* window = ShownWindow();
    const Color white(1, 1, 1, 1), yellow(1, 0.92156863f, 0.015686275f, 1), orange(1, 0.5f, 0, 1),
        red(1, 0, 0, 1);
    // Indexed by the number of counted modes: up to 3 white, 4 and 5 yellow, 6 and 7 orange, 8 and
    // 9 red. The loop starts at 1, so entry 0 only keeps index and count equal.
    const Color want[] = {white, white, white, white, yellow, yellow, orange, orange, red, red};
    // Mode 12 stays on through the whole loop. Were it counted, yellow would already appear at the
    // third press.
    Press(window, 12); // never counted
    EXPECT_EQ(window->multiplierText->GetColor(), white);
    for (int32_t count = 1; count <= 9; ++count)
    {
        Press(window, count);
        EXPECT_EQ(window->multiplierText->GetColor(), want[count]) << count;
        // Comparing the two truths checks both sides: the warning sounds at 8 and 9, and is not
        // the last sound at any lower count.
        EXPECT_EQ(Utf8(game::GameSound::lastSfx) == StageWindow::kWarningSound, count >= 8) << count;
    }
}

TEST_F(StageWindowScene, ThreeRunesLeaveMode12DarkAndRefuseMode11AndFourAcceptIt)
{
    const struct
    {
        int32_t runes;
        bool accepted;
    } kCases[] = {{3, false}, {4, true}};
    for (const auto& c : kCases)
    {
        // The second pass records four runes on the stage that already has three, and the better
        // result must count.
        Clear("crypt-2", 1, c.runes);
        StageWindow* window = ShownWindow();
        EXPECT_EQ(m_Lit->GetColor(), c.accepted ? Color(1, 1, 1, 1) : Color(0.15f, 0.15f, 0.15f, 1))
            << c.runes;
        EXPECT_EQ(m_Dim->GetColor(), c.accepted ? Color(0.5f, 0.5f, 0.5f, 1) : Color(0.15f, 0.15f, 0.15f, 1));
        Press(window, 11);
        EXPECT_EQ((*window->modeToggles)[11]->IsOn(), c.accepted) << c.runes;
        EXPECT_EQ(m_Unlocks->IsModeActive(game::ModeType::Endless), c.accepted) << c.runes;
        // Closed and slid out before the next pass, so the two windows are not open together.
        window->Close();
        RunFor(0.4);
    }
}

TEST_F(StageWindowScene, ALockedModeIsSwitchedBackOffAndAnUnknownToggleCountsForNothing)
{
    m_Progress->TotalExp = 0; // level 1: only the modes without a condition
    StageWindow* window = ShownWindow();
    EXPECT_TRUE((*window->modeLocks)[3]->get_activeSelf());
    EXPECT_FALSE((*window->modeToggles)[3]->get_gameObject()->get_activeSelf());
    // Press calls the handler directly, so it reaches a toggle that is hidden behind its lock. The
    // refusal therefore rests on the handler's own check and not on the hiding.
    Press(window, 3);
    EXPECT_FALSE((*window->modeToggles)[3]->IsOn());
    EXPECT_TRUE(Selected().empty());
    (*window->modeToggles)[4]->get_gameObject()->set_name(Str("Mode_Nothing"));
    Press(window, 4);
    EXPECT_FALSE((*window->modeToggles)[4]->IsOn());
    EXPECT_TRUE(Selected().empty());
}

TEST_F(StageWindowScene, ANewlyUnlockedModeIsShownLockedThenStampsInOnceAndNeverAgain)
{
    // An open mode missing from SeenModes is what the window treats as newly unlocked.
    m_Progress->SeenModes->Remove(3);
    StageWindow* window = MakeWindow();
    window->Show(m_Stage);
    px2dUIToggleButton* toggle = (*window->modeToggles)[3];
    EXPECT_FALSE(toggle->get_gameObject()->get_activeSelf());
    EXPECT_TRUE((*window->modeLocks)[3]->get_activeSelf());
    // Marked as seen by Show itself, before the stamp has played, so the reveal is used up from
    // this point.
    EXPECT_TRUE(m_Progress->IsModeSeen(3));
    RunFor(0.45);
    EXPECT_TRUE((*window->modeLocks)[3]->get_activeSelf());
    // Steps to the very frame on which the lock goes, as the stamp shrinks within 0.12 s. That
    // frame may already have shrunk it a little, hence the bound of 5 and not 8.
    while ((*window->modeLocks)[3]->get_activeSelf())
        Frame();
    EXPECT_TRUE(toggle->get_gameObject()->get_activeSelf());
    EXPECT_GT(toggle->get_transform()->get_localScale().x, 5.0f) << "the stamp starts 8 times the size";
    RunFor(0.12);
    EXPECT_NEAR(toggle->get_transform()->get_localScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(Utf8(game::GameSound::lastSfx), StageWindow::kStampSound);

    window->Close();
    RunFor(0.4);
    window->Show(m_Stage);
    EXPECT_TRUE(toggle->get_gameObject()->get_activeSelf()) << "no second reveal";
    EXPECT_FALSE((*window->modeLocks)[3]->get_activeSelf());
}

// Two modes newly open stamp in together, each shaking the panel: it ends
// where it rests, not where the first shake had thrown it.
TEST_F(StageWindowScene, TwoModesStampingTogetherLeaveThePanelAtItsRest)
{
    m_Progress->SeenModes->Remove(3);
    m_Progress->SeenModes->Remove(4);
    StageWindow* window = MakeWindow();
    window->Show(m_Stage);
    // Long enough for the wait, both stamps and both shakes to end.
    RunFor(1.5);
    EXPECT_TRUE((*window->modeToggles)[3]->get_gameObject()->get_activeSelf());
    EXPECT_TRUE((*window->modeToggles)[4]->get_gameObject()->get_activeSelf());
    const Vector3 rest = window->panel->get_localPosition();
    EXPECT_FLOAT_EQ(rest.x, 0.0f);
    EXPECT_NEAR(rest.y, kRestY - 3.4f, 1e-5f);
}

TEST_F(StageWindowScene, SignedOutTheProgressNeverShowsARank)
{
    Clear("crypt-2", 1, 0);
    GameTests::ScriptedServices::s_SignedIn = false;
    StageWindow* window = ShownWindow();
    RunFor(3.0, 0.1);
    // Looks for a second line break, so at most two lines pass. With no break at all, npos + 1
    // wraps to 0 and the outer search finds nothing either.
    EXPECT_EQ(Progress(window).find('\n', Progress(window).find('\n') + 1), std::string::npos)
        << Progress(window);
    EXPECT_EQ(m_Services->heldLoads->get_Count(), 0);
}

TEST_F(StageWindowScene, ARankBeingFetchedIsAskedForAtGrowingIntervalsAndACachedZeroEndsThePoll)
{
    Clear("crypt-2", 1, 0);
    GameTests::ScriptedServices::s_SignedIn = true;
    StageWindow* window = MakeWindow();
    window->Show(m_Stage);
    // The dots move each time the rank is asked for: at 0, 0.5, 1.5, 3.5,
    // 7.5 and 15.5 s in the first 20 s.
    std::vector<double> asked;
    std::string shown = Progress(window);
    EXPECT_NE(shown.find("o...."), std::string::npos) << shown;
    for (int i = 1; i <= 200; ++i)
    {
        Frame(0.1);
        if (Progress(window) != shown)
        {
            shown = Progress(window);
            asked.push_back(i * 0.1);
        }
    }
    // The request at 0 s is already in the first text, so five changes remain. The sixth would
    // come at 15.5 + 8 = 23.5 s, after the 20 s watched. It is an ASSERT because the lines below
    // index into the list.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_NEAR(asked[0], 0.5, 0.11);
    // Each wait doubles the last (a frame's lateness aside), up to 8 s.
    const double gaps[] = {1.0, 2.0, 4.0, 8.0};
    for (size_t i = 1; i < asked.size(); ++i)
        EXPECT_NEAR(asked[i] - asked[i - 1], gaps[i - 1], 0.15) << i;
    EXPECT_EQ(m_Services->heldLoads->get_Count(), 1) << "one load for the whole poll";

    // The board answers without the player's entry: the next ask ends the
    // poll and the dots go.
    m_Services->Answer(0, 40);
    // 9 s outlasts the longest wait of 8 s: the next request, due at 23.5 s, falls between 20 and
    // 29 s.
    RunFor(9.0, 0.1);
    shown = Progress(window);
    EXPECT_EQ(shown.find("..."), std::string::npos) << shown;
    RunFor(30.0, 0.5);
    EXPECT_EQ(Progress(window), shown);
}

TEST_F(StageWindowScene, AnAnsweredRankShowsItsShareOfTheBoard)
{
    Clear("crypt-2", 1, 0);
    GameTests::ScriptedServices::s_SignedIn = true;
    StageWindow* window = ShownWindow();
    // Rank 3 of 40 entries. ShownWindow has run 0.6 s, past the requests at 0 and 0.5 s; the next
    // at 1.5 s falls within the following second and picks up the answer.
    m_Services->Answer(3, 40);
    RunFor(1.0, 0.1);
    // (3 - 1) / 40 x 100 through the percent text.
    EXPECT_NE(Progress(window).find("5"), std::string::npos) << Progress(window);
    EXPECT_EQ(Progress(window).find("..."), std::string::npos) << Progress(window);
    // A share cannot be worked out from a total of 0, so the plain rank text is used.
    window->ShowRankText(m_Stage, 7, 0); // no total: the rank itself
    EXPECT_NE(Progress(window).find("7"), std::string::npos) << Progress(window);
}

TEST_F(StageWindowScene, SavingTheSelectionRemembersItForTheStageAndGoesToTheStage)
{
    Clear("crypt-2", 1, 0);
    StageWindow* window = ShownWindow();
    Press(window, 2);
    window->SaveModeSelection();
    EXPECT_EQ(Utf8(game::MenuLinks::lastScene), StageWindow::kStageScene);
    // Loading a stage with nothing saved empties the current selection. Without this step the
    // check on mode 2 could pass on what was left from the press and not on what was saved.
    m_Unlocks->LoadStageModes(Str("crypt-3"));
    EXPECT_TRUE(Selected().empty());
    m_Unlocks->LoadStageModes(m_Stage->uniqueID);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
}

} // namespace
} // namespace StageWindowTests
