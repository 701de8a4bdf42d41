// The stage map: which stages its start draws (the locks, the results, the
// tutorial step, the revealed mark), the path segments between a stage and
// its prerequisite, the reveal of newly opened stages one at a time, the
// experience run into the level bar with a level-up window from level 2 on,
// the pick of a stage, the achievements of a map whose released stages are
// all cleared, and the stage buttons' marks and label fades.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/data/DataRepository.h"
#include "game/data/PlayerLevelInfo.h"
#include "game/data/StageInfo.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/player/CloudSaveManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/plugins/GameMetadata.h"
#include "game/screens/ExpBar.h"
#include "game/screens/MapPanZoom.h"
#include "game/screens/MenuLinks.h"
#include "game/screens/StageButton.h"
#include "game/screens/StageMapPanel.h"
#include "game/screens/StageSelectScreen.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dFontData.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/StageWindow.h"
#include "game/windows/TooltipWindow.h"
#include "game/windows/UIPanel.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Quaternion.h"
#include "runtime/settings/InputManager.h"
#include "tests/game/player/MemoryCloudStore.h"
#include "tests/game/screens/MenuScene.h"

namespace GameTests
{
// The effects hub of the unlock test: the particles asked for, in order.
class LockDebrisDecorator final : public game::DungeonDecorator
{
    PRAVIK_OBJECT(LockDebrisDecorator, game::DungeonDecorator)
public:
    // Listed in kLockDebrisMethods below, which goes into the class definition; a change of this
    // signature has to be matched there.
    void Ctor() { game::DungeonDecorator::Ctor(); }

    // One call of ShowParticle. ShowParticle fills it by position, so the fields have to stay in
    // the order of that call's arguments.
    struct Piece
    {
        int32_t kind;
        // A borrowed pointer, used for nothing but an identity check against the button's root.
        TavroEngine::Transform* parent;
        TavroEngine::Vector2 point;
        float height;
        TavroEngine::Vector2 velocity;
    };
    // Static, so it outlives the decorator and the test that filled it. Clear it before the action
    // under test, as the unlock test does, or the count will include earlier pieces.
    static inline std::vector<Piece> s_Pieces;

protected:
    void ShowParticle(int32_t kind, TavroEngine::Transform* parent, TavroEngine::Vector2 point, float height,
                      TavroEngine::Vector2 velocity) override
    {
        // The base version is not called, so asking for a particle leaves a record here and does
        // nothing else.
        s_Pieces.push_back({kind, parent, point, height, velocity});
    }
};

namespace
{
pravik::MethodInfo kLockDebrisMethods[] = {PRAVIK_CTOR(LockDebrisDecorator, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(LockDebrisDecorator, {.image = game::kGameImage,
                                          .nameSpace = "GameTests",
                                          .name = "LockDebrisDecorator",
                                          .methods = kLockDebrisMethods});
} // namespace GameTests

namespace StageSelectTests
{
namespace
{
using game::MenuLinks;
using game::StageButton;
using game::StageInfo;
using game::StageSelectScreen;
using System::String;
using TavroEngine::Vector3;

// Much of what the map reads is static or belongs to the shared repository: the locks flag, the
// reveal flag, the saved zoom, the tutorial step and each stage's wasShown. SetUp therefore puts
// all of these to known values, and a test that changes one of them does not shape the next.
class StageMapScene : public MenuScene
{
protected:
    void SetUp() override
    {
        MenuScene::SetUp();
        Publish();
        game::GameGlobals::EnsureConstructed();
        // The prerequisite and requirement rules are what most tests here check, so the locks are
        // on from the start. TearDown sets the flag again in case a test turned it off.
        game::GameGlobals::progressionLocks = true;
        StageSelectScreen::revealAll = false;
        // The class is constructed before its static is written, so that a construction run later,
        // on first use, cannot overwrite the zero set on the next line.
        pravik::EnsureClassConstructed(pravik::ClassOf<game::MapPanZoom>());
        game::MapPanZoom::savedZoom = 0.0f;
        game::DataRepository::get_Instance();
        game::UserDataManager::get_Instance();
        // Held as a plain pointer for the whole test. The restore test asks UserDataManager for
        // the progress again after its restore instead of reading through this one.
        m_Progress = game::UserDataManager::get_Progress();
        ASSERT_NE(m_Progress, nullptr);
        game::TutorialController::ResetState();
        // Step 2 is past both special steps: at 0 the first stage is not drawn, and at 1 a pick of
        // it loads a scene straight away.
        game::TutorialController::currentStep = 2;
        ASSERT_NE(game::DataRepository::GetStageList(), nullptr);
        // wasShown sits on the repository's StageInfo, not on the screen, so a reveal in one test
        // would otherwise let a later test draw the stage at once.
        for (StageInfo* stage : *game::DataRepository::GetStageList())
            stage->wasShown = false;
    }
    void TearDown() override
    {
        game::TutorialController::ResetState();
        StageSelectScreen::revealAll = false;
        game::GameGlobals::progressionLocks = true;
        MenuScene::TearDown();
    }

    void Clear(const char* stage, int32_t gems, int32_t runes = 0)
    {
        // The 100 and the false are the same for every clear made through this helper; callers
        // vary the gems and the runes alone.
        m_Progress->RecordStageResult(Str(stage), gems, 100, runes, false);
    }

    // A screen with a button prefab, a path prefab, parents and the map's
    // pan and zoom; not started.
    StageSelectScreen* MakeScreen()
    {
        // The prefabs hang under an inactive object, so they are not active in the scene
        // themselves while they wait to be copied by the screen.
        TavroEngine::GameObject* library = MakeGameObject("Library");
        library->SetActive(false);
        TavroEngine::GameObject* button = MakeGameObject("StageButton", library);
        button->AddComponent<StageButton>();
        TavroEngine::GameObject* path = Drawn("Path", library);
        game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(path, MakeCollection({"path"}), 0);

        TavroEngine::GameObject* map = MakeGameObject("Map");
        // The stage window, menu panels, level bar, tooltip and info text stay unset. A test that
        // needs one assigns it before its first Frame(), which is when the screen starts, so the
        // start also has to cope with those that are missing.
        StageSelectScreen* screen = MakeGameObject("Screen")->AddComponent<StageSelectScreen>();
        screen->stageButtonPrefab = button;
        screen->pathPrefab = path;
        screen->pathParent = MakeGameObject("Paths", map)->get_transform();
        screen->buttonParent = MakeGameObject("Buttons", map)->get_transform();
        TavroEngine::GameObject* panner = MakeGameObject("Panner");
        screen->mapPanZoom = panner->AddComponent<game::MapPanZoom>();
        screen->mapPanZoom->mapRoot = map->get_transform();
        // The screen and the pan and zoom point at each other; both links are needed, since
        // SelectStage reads the moved flag through the first one.
        screen->mapPanZoom->stageScreen = screen;
        return screen;
    }

    // The ids follow the order of stageButtons, so a comparison with a list checks the order of
    // drawing as well as the set. A list that does not exist yet counts as nothing shown.
    static std::vector<std::string> Shown(StageSelectScreen* screen)
    {
        std::vector<std::string> ids;
        if (screen->stageButtons != nullptr)
            for (StageButton* button : *screen->stageButtons)
                ids.push_back(Utf8(button->stage->uniqueID));
        return ids;
    }

    // A hidden panel with its body.
    game::UIPanel* MakePanel(const char* name)
    {
        auto* made = MakeGameObject(name)->AddComponent<game::UIPanel>();
        // The body is a child of the panel's object, which is hidden last; IsShown() is what tests
        // read afterwards to tell whether Show() took effect.
        made->body = MakeGameObject("Body", made->get_gameObject());
        made->get_gameObject()->SetActive(false);
        return made;
    }

    // A stage window with only its sliding panel.
    game::StageWindow* MakeStageWindow()
    {
        TavroEngine::GameObject* holder = MakeGameObject("StageWindow");
        // Switched off before the component is added, the reverse of MakePanel, so the window
        // already has its panel transform when it first becomes active.
        holder->SetActive(false);
        auto* window = holder->AddComponent<game::StageWindow>();
        window->panel = MakeGameObject("Panel", holder)->get_transform();
        return window;
    }

    game::UserProgress* m_Progress = nullptr;
};

TEST_F(StageMapScene, APathFrom0_0ToAPrerequisiteAt3_4Is504HighAndTurnedToward)
{
    StageSelectScreen* screen = MakeScreen();
    auto* from = pravik::New<StageInfo>();
    from->iconPosition = pravik::Array<float>::New({0.0f, 0.0f});
    auto* to = pravik::New<StageInfo>();
    // A 3-4-5 triangle: the distance is exactly 5, so the expected height carries no rounding from
    // a square root.
    to->iconPosition = pravik::Array<float>::New({3.0f, 4.0f});
    game::px2dTiledSprite* path = screen->DrawPath(from, to);
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->GetDimensions().y, 504.0f);
    const Vector3 at = path->get_transform()->get_localPosition();
    EXPECT_NEAR(at.x, 1.5f, 1e-5f);
    // The path is centred on the midpoint of the two stages, (1.5, 2), and then lowered by 0.08,
    // which gives y = 1.92.
    EXPECT_NEAR(at.y, 2.0f - 0.08f, 1e-5f);
    const float angle = path->get_transform()->get_localEulerAngles().z;
    // The sprite's length runs along its own y axis, hence the 90 degrees taken off the direction.
    // atan2(4, 3) is 53.13 degrees, less 90 is -36.87, and 360 is added because the Euler angle is
    // read back as a positive turn: 323.13.
    const float want = std::atan2(4.0f, 3.0f) * 57.29578f - 90.0f + 360.0f;
    EXPECT_NEAR(angle, want, 1e-2f);
}

TEST_F(StageMapScene, TheStartDrawsWhatTheLocksResultsTutorialAndRevealedMarkAllow)
{
    StageSelectScreen* screen = MakeScreen();
    StageSelectScreen::revealAll = true; // past the revealed mark
    // Passed empty throughout; the results in m_Progress and the fields of the stages are what
    // change from one check to the next.
    auto* index = pravik::New<StageSelectScreen::StageIndex>();
    StageInfo* first = game::DataRepository::GetStageInfo(Str("crypt-1"));
    StageInfo* second = game::DataRepository::GetStageInfo(Str("crypt-2"));
    StageInfo* third = game::DataRepository::GetStageInfo(Str("crypt-3"));
    // The first stage waits for the tutorial's first step.
    game::TutorialController::currentStep = 0;
    EXPECT_FALSE(screen->IsShownAtStart(first, index));
    game::TutorialController::currentStep = 2;
    // crypt-1 has no result yet, so the tutorial step alone makes the difference between this
    // check and the one before it.
    EXPECT_TRUE(screen->IsShownAtStart(first, index));
    // Open when the prerequisite is cleared, or when cleared itself.
    EXPECT_FALSE(screen->IsShownAtStart(second, index));
    Clear("crypt-1", 1);
    EXPECT_TRUE(screen->IsShownAtStart(second, index));
    // crypt-2 still has no result here, so crypt-3 cannot be open through its prerequisite; its
    // own result is what opens it.
    Clear("crypt-3", 2);
    EXPECT_TRUE(screen->IsShownAtStart(third, index));
    // Never unreleased, whatever the results; a special requirement needs
    // its alternate result.
    third->released = false;
    EXPECT_FALSE(screen->IsShownAtStart(third, index));
    // Put back because the StageInfo belongs to the repository and later tests look up the same
    // stage.
    third->released = true;
    second->specialRequirement = Str("crypt-1");
    // crypt-1 already has an ordinary result, which was enough to open crypt-2 a moment ago.
    // Staying closed shows that the special requirement does not accept that kind of result.
    EXPECT_FALSE(screen->IsShownAtStart(second, index));
    m_Progress->RecordAltStageResult(Str("crypt-1"), 1, 10, 0, false);
    EXPECT_TRUE(screen->IsShownAtStart(second, index));
    // An empty key stands for no requirement, the state in which crypt-2 passed the earlier check.
    second->specialRequirement = String::Empty();
    // Without the revealed mark a stage waits for the reveal.
    StageSelectScreen::revealAll = false;
    // crypt-2 meets every other condition at this point, so wasShown alone decides this check and
    // the next pair of lines.
    EXPECT_FALSE(screen->IsShownAtStart(second, index));
    second->wasShown = true;
    EXPECT_TRUE(screen->IsShownAtStart(second, index));
}

TEST_F(StageMapScene, TwoNewlyOpenStagesAreRevealedInOrderEach1Point5SecondsAfterTheLast)
{
    // With crypt-1 marked as shown the start draws it at once, which leaves exactly crypt-2 and
    // crypt-3 for the timed reveal.
    game::DataRepository::GetStageInfo(Str("crypt-1"))->wasShown = true;
    Clear("crypt-1", 1);
    Clear("crypt-2", 1);
    // The clears may have raised the total. With equal totals there is no experience run whose
    // duration could mix with the times measured below.
    m_Progress->PreviousTotalExp = m_Progress->TotalExp; // no gain to show
    StageSelectScreen* screen = MakeScreen();
    std::vector<double> when;
    double now = 0.0;
    // This frame is not added to now, so the times in when are counted from the end of the start.
    Frame(); // the start
    EXPECT_EQ(Shown(screen), std::vector<std::string>{"crypt-1"});
    size_t seen = Shown(screen).size();
    for (int i = 0; i < 600; ++i)
    {
        Frame();
        now += kFrame;
        // Only a change in the number of buttons is recorded, so each entry is the time of one
        // reveal; two buttons appearing in the same frame would give a single entry and fail the
        // size check.
        if (Shown(screen).size() != seen)
        {
            seen = Shown(screen).size();
            when.push_back(now);
        }
    }
    EXPECT_EQ(Shown(screen), (std::vector<std::string>{"crypt-1", "crypt-2", "crypt-3"}));
    ASSERT_EQ(when.size(), 2u);
    // After the first second; the next once the path has faded in (0.5 s)
    // and 1.5 s more have passed.
    EXPECT_NEAR(when[0], 1.0, 0.05);
    // Counted from the start, the second reveal falls at about 1.0 + 0.5 + 1.5 = 3.0 seconds. The
    // tolerance leaves room for rounding to whole frames.
    EXPECT_NEAR(when[1] - when[0], 0.5 + 1.5, 0.05);
    // The reveal itself sets the mark on the shared stage. That is why the second screen below,
    // although it is a new object, has all three buttons after a single frame.
    EXPECT_TRUE(game::DataRepository::GetStageInfo(Str("crypt-3"))->wasShown);
    // A later visit draws them at once.
    StageSelectScreen* again = MakeScreen();
    Frame();
    EXPECT_EQ(Shown(again).size(), 3u);
}

// A later run (nothing revealed yet) past the tutorial: the stages the save
// opens come back, the first one too, with or without a clear, and the
// tutorial's pointer stays away. The retry layout goes; the load-outs stay.
TEST_F(StageMapScene, ALaterRunPastTheTutorialRevealsEveryOpenStageTheFirstOneToo)
{
    game::TutorialController::currentStep = 17;
    auto* unlocks = game::UserDataManager::get_Unlocks();
    // Set once, before the loop, so the first round is the one that proves the layout is removed;
    // the second finds it already gone and checks that it stays so.
    unlocks->set_RetryLayout(pravik::New<System::Collections::Generic::List<game::LayoutEntry*>>());
    // The uncleared round has to come first, because the result recorded for the second round
    // stays in the progress.
    for (const bool cleared : {false, true})
    {
        SCOPED_TRACE(cleared);
        // The first round's reveal marked crypt-1 as shown. Without this reset the second round
        // would draw it at the start instead of revealing it.
        for (StageInfo* stage : *game::DataRepository::GetStageList())
            stage->wasShown = false;
        if (cleared)
            Clear("crypt-1", 1);
        StageSelectScreen* screen = MakeScreen();
        screen->tutorialPointer = MakeGameObject("Pointer");
        screen->tutorialPointer->SetActive(false);
        // Long enough for two reveals in a row, which the test above times at about 1 and 3
        // seconds.
        RunFor(6.0);
        const std::vector<std::string> open =
            cleared ? std::vector<std::string>{"crypt-1", "crypt-2"} : std::vector<std::string>{"crypt-1"};
        EXPECT_EQ(Shown(screen), open);
        EXPECT_FALSE(screen->tutorialPointer->get_activeSelf());
        EXPECT_EQ(unlocks->get_RetryLayout(), nullptr);
        EXPECT_NE(unlocks->get_LimitedLoadout(), nullptr);
        EXPECT_NE(unlocks->get_Loadout(), nullptr);
    }
}

TEST_F(StageMapScene, GainingTwoLevelsOpensALevelUpWindowForEach)
{
    game::DataRepository::GetStageInfo(Str("crypt-1"))->wasShown = true;
    // Ten points past the threshold of level 3. The way up from 0 crosses the thresholds of levels
    // 2 and 3, hence two windows; level 1 is where the player begins and has none.
    const int32_t total = game::DataRepository::GetTotalExpForLevel(3) + 10;
    m_Progress->TotalExp = total;
    m_Progress->PreviousTotalExp = 0; // level 1 to level 3
    // Guards the data the test rests on: if ten points were enough for level 4, the expected
    // number of windows would be wrong.
    ASSERT_EQ(game::DataRepository::GetPlayerLevelForExp(total), 3);
    StageSelectScreen* screen = MakeScreen();
    RunFor(8.0);
    EXPECT_EQ(MenuLinks::levelUpRequests, 2);
    // The shown total has caught up with the real one, so the next start of the map has no gain
    // left to run.
    EXPECT_EQ(m_Progress->PreviousTotalExp, total);
    EXPECT_FALSE(screen->waitingForLevelUp);
}

TEST_F(StageMapScene, ClearingEveryReleasedStageUnlocksAchievement26AndRunesOver5Achievement32)
{
    // Six runes on each stage, the lowest count over 5, so the runes are already sufficient and
    // the missing stages are what hold achievement 26 back.
    Clear("crypt-1", 1, 6);
    Clear("crypt-2", 2, 6);
    // Each stage of this test makes a new screen and gives it one frame, so that a start runs with
    // the results recorded just before it.
    MakeScreen();
    Frame();
    // An achievement with no entry and one with an entry that is not unlocked both count as
    // locked, so the check does not depend on when the entry is created.
    EXPECT_FALSE(m_Progress->GetAchievement(26) != nullptr && m_Progress->GetAchievement(26)->isUnlocked);
    // The side stages are released too: the main ones alone are not enough.
    Clear("crypt-3", 1, 6);
    MakeScreen();
    Frame();
    EXPECT_FALSE(m_Progress->GetAchievement(26) != nullptr && m_Progress->GetAchievement(26)->isUnlocked);
    // The keys come from the tracker's own list, so a side stage added there is cleared here
    // without a change to this test.
    for (const char* key : game::AchievementTracker::kChallengeStageKeys)
        Clear(key, 1, 6);
    MakeScreen();
    Frame();
    ASSERT_NE(m_Progress->GetAchievement(26), nullptr);
    EXPECT_TRUE(m_Progress->GetAchievement(26)->isUnlocked);
    ASSERT_NE(m_Progress->GetAchievement(32), nullptr);
    EXPECT_TRUE(m_Progress->GetAchievement(32)->isUnlocked);
}

TEST_F(StageMapScene, APickIsIgnoredWhileTheMapIsBusyAndTheFirstStageGoesByCurtainAtStep1)
{
    StageSelectScreen* screen = MakeScreen();
    Frame();
    StageInfo* first = game::DataRepository::GetStageInfo(Str("crypt-1"));
    // While moved is set the pick must leave no trace, so the current stage is still null
    // afterwards.
    screen->mapPanZoom->moved = true;
    screen->SelectStage(first);
    EXPECT_EQ(game::UserDataManager::get_CurrentStage(), nullptr);
    screen->mapPanZoom->moved = false;
    game::TutorialController::currentStep = 1;
    screen->SelectStage(first);
    // A pick that is accepted makes the stage current and also stores its key in the progress,
    // before any scene is entered.
    EXPECT_EQ(game::UserDataManager::get_CurrentStage(), first);
    EXPECT_EQ(Utf8(m_Progress->LastStageKey), "crypt-1");
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
    EXPECT_EQ(Utf8(MenuLinks::lastScene), StageSelectScreen::kFirstStageScene);
    // Past the tutorial a pick opens the stage panel instead.
    screen->SelectStage(game::DataRepository::GetStageInfo(Str("crypt-2")));
    // No stage window is assigned to this screen, so the pick has nothing to open; what can be
    // checked is that no second scene was asked for. The window itself is covered by
    // APickShowsTheStageWindowAndMenuButton7TheStageMapPanel.
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
}

TEST(StageButtonRules, RuneTiersFollowTheClearRuneCount)
{
    // Two counts share a tier, which is n / 2 + 1 in whole numbers over this range: 0 and 1 give
    // 1, 7 gives 4, 9 gives 5.
    const int32_t want[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (int32_t n = 0; n < 10; ++n)
        EXPECT_EQ(StageButton::RuneTier(n), want[n]) << n;
}

TEST_F(StageMapScene, AButtonStandsAtItsStageAndFadesItsLabelsFromWhereTheyAre)
{
    StageSelectScreen* screen = MakeScreen();
    StageButton* button = MakeGameObject("Button")->AddComponent<StageButton>();
    // The name is the one label this button is given; the fades have to pass over labels that are
    // not set.
    button->nameText = MakeText<game::px2dTextMesh>("Name", button->get_gameObject(), MakeFont(0.01f, 0.01f));
    StageInfo* stage = game::DataRepository::GetStageInfo(Str("crypt-2"));
    button->Setup(stage, screen);
    const Vector3 at = button->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(at.x, stage->iconPosition->Data()[0]);
    EXPECT_FLOAT_EQ(at.y, stage->iconPosition->Data()[1]);
    // The stage supplies x and y only; the depth is the button's own and is the same whatever the
    // stage.
    EXPECT_FLOAT_EQ(at.z, -0.1f);
    EXPECT_FLOAT_EQ(button->nameText->get_transform()->get_localScale().x, 0.6f);

    // A local copy of the colour: changing its alpha has no effect on the text until SetColor
    // writes it back.
    TavroEngine::Color colour = button->nameText->GetColor();
    colour.a = 0.0f;
    button->nameText->SetColor(colour);
    button->FadeLabelsIn();
    RunFor(0.5);
    const float midway = button->nameText->GetColor().a;
    // Past half but not finished. Both bounds matter, because the check after FadeLabelsOut needs
    // a value that is neither 1 nor near 0.
    EXPECT_GT(midway, 0.5f);
    EXPECT_LT(midway, 1.0f);
    button->FadeLabelsOut(); // stops the fade in, from where it is
    Frame();
    // One frame into the fade out. A fade that began again from full alpha would land above
    // midway, a jump to nothing would fail the lower bound, and a fade in still running would push
    // the value up.
    EXPECT_LE(button->nameText->GetColor().a, midway);
    EXPECT_GT(button->nameText->GetColor().a, 0.5f);
    RunFor(1.2);
    EXPECT_FLOAT_EQ(button->nameText->GetColor().a, 0.0f);
}

TEST_F(StageMapScene, TheBackKeyClosesTheStagePanelThenTheMenusThenAsksToQuit)
{
    StageSelectScreen* screen = MakeScreen();
    screen->stagePanel = MakeStageWindow();
    screen->menuPanel1 = MakePanel("Menu1");
    screen->menuPanel3 = MakePanel("Menu3");
    Frame();
    // The stage window is opened before the two menus and still has to close first, so the order
    // of the back key is a fixed one and not that of opening.
    screen->SelectStage(game::DataRepository::GetStageInfo(Str("crypt-2")));
    screen->menuPanel1->Show(false);
    screen->menuPanel3->Show(false);
    // Lets the opening slides finish, so the first press of the back key meets settled panels.
    RunFor(2.0);
    ASSERT_TRUE(screen->stagePanel->get_gameObject()->get_activeSelf());
    // One press: the key is down for a single frame and is released before the second that
    // follows, so each call closes one thing at most.
    auto back = [this]
    {
        m_Input->SetKeyState(StageSelectScreen::kBackKey, true);
        Frame();
        m_Input->SetKeyState(StageSelectScreen::kBackKey, false);
        RunFor(1.0);
    };
    back();
    RunFor(1.0); // the window slides out
    EXPECT_FALSE(screen->stagePanel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(screen->menuPanel3->IsShown());
    back(); // menu 3 comes before menu 1
    EXPECT_FALSE(screen->menuPanel3->IsShown());
    EXPECT_TRUE(screen->menuPanel1->IsShown());
    back();
    EXPECT_FALSE(screen->menuPanel1->IsShown());
    // Three presses have closed three things without a question. The pop-up may come only when
    // nothing is left to close.
    EXPECT_EQ(MenuLinks::popupRequests, 0);
    back(); // nothing open: the quit question
    EXPECT_EQ(MenuLinks::popupRequests, 1);
}

TEST_F(StageMapScene, TheLevelTooltipShowsTheLevelAndGoesWithAnyNewTouch)
{
    StageSelectScreen* screen = MakeScreen();
    screen->infoText = MakeText<game::px2dTextMesh>("Info", nullptr, MakeFont(0.01f, 0.01f));
    TavroEngine::GameObject* holder = MakeGameObject("Tooltip");
    game::TooltipWindow* tooltip = holder->AddComponent<game::TooltipWindow>();
    game::px2dFontData* font = MakeFont(0.01f, 0.01f);
    tooltip->frame = game::px2dBaseSprite::AttachSprite<game::px2dSlicedSprite>(Drawn("Frame", holder),
                                                                                MakeCollection({"frame"}), 0);
    tooltip->titleText = MakeText<game::px2dTextMesh>("Title", holder, font);
    tooltip->priceText = MakeText<game::px2dTextMesh>("Price", holder, font);
    tooltip->bodyText = MakeText<game::px2dTextMesh>("Body", holder, font);
    screen->tooltip = tooltip;
    Frame();
    screen->OnLevelBarPress();
    EXPECT_TRUE(holder->get_activeSelf());
    // A ticket of 0 or more means the level tooltip is up; -1, checked at the end, means there is
    // none.
    EXPECT_GE(screen->levelTooltipTicket, 0);
    EXPECT_FALSE(Utf8(screen->infoText->GetText()).empty());
    Touch(0, 0, 100.0f, 100.0f); // a touch begins anywhere
    Frame();
    screen->LateUpdate(); // the late frame message
    // The touch has to last through both Frame() and LateUpdate(), since the late message is what
    // looks for a new touch; clearing it earlier would leave the tooltip open.
    ClearTouches();
    EXPECT_FALSE(holder->get_activeSelf());
    EXPECT_EQ(screen->levelTooltipTicket, -1);
    // The tooltip and the info line are set together by the press, so they also have to go
    // together.
    EXPECT_TRUE(Utf8(screen->infoText->GetText()).empty());
}

TEST_F(StageMapScene, TheUnlockAnimationGrowsTheChainTo40In1Point5SecondsAndEndsWithTheLockShown)
{
    StageSelectScreen* screen = MakeScreen();
    StageButton* button = MakeGameObject("Button")->AddComponent<StageButton>();
    game::px2dSpriteCollectionData* art = MakeCollection({"chain", "flash"});
    TavroEngine::GameObject* chain = Drawn("Chain", button->get_gameObject());
    button->chain = game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(chain, art, 0);
    TavroEngine::GameObject* flash = Drawn("Flash", button->get_gameObject());
    button->flash = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(flash, art, 1);
    button->lockCover = MakeGameObject("Lock", button->get_gameObject());
    button->root = button->get_transform();
    // Setup comes after the chain, flash, cover and root are assigned, so the button has all its
    // parts when it is set up.
    button->Setup(game::DataRepository::GetStageInfo(Str("crypt-1")), screen);
    auto* debris = MakeGameObject("Effects")->AddComponent<GameTests::LockDebrisDecorator>();
    debris->Initialize();
    // Emptied after Initialize and directly before PlayUnlock, so the 16 pieces counted below
    // belong to the unlock alone.
    GameTests::LockDebrisDecorator::s_Pieces.clear();
    button->PlayUnlock();
    // Taken away as soon as PlayUnlock returns, which means the pieces must be thrown within the
    // call and not in a later frame. It also keeps the static from pointing at this test's
    // decorator afterwards.
    game::DungeonDecorator::Instance = nullptr;
    // The breaking lock throws 16 pieces of kind 1 from just under the
    // button's root.
    ASSERT_EQ(GameTests::LockDebrisDecorator::s_Pieces.size(), 16u);
    for (const GameTests::LockDebrisDecorator::Piece& piece : GameTests::LockDebrisDecorator::s_Pieces)
    {
        EXPECT_EQ(piece.kind, 1);
        EXPECT_EQ(piece.parent, button->root);
        // The y of the start point is fixed. The x, the height and the velocity vary from piece to
        // piece, so they are checked against their ranges: x within 0.08 of the middle, height
        // from 0.5 to 1, each velocity component within 1.
        EXPECT_FLOAT_EQ(piece.point.y, -0.14f);
        EXPECT_LE(std::fabs(piece.point.x), 0.08f);
        EXPECT_GE(piece.height, 0.5f);
        EXPECT_LE(piece.height, 1.0f);
        EXPECT_LE(std::fabs(piece.velocity.x), 1.0f);
        EXPECT_LE(std::fabs(piece.velocity.y), 1.0f);
    }
    // Less than half of the 1.5 seconds of growth. The bounds ask only that the chain has begun
    // and has not arrived, so they do not tie the test to the shape of the curve.
    RunFor(0.7);
    EXPECT_FALSE(button->lockCover->get_activeSelf());
    EXPECT_TRUE(chain->get_activeSelf());
    const float midway = button->chain->GetDimensions().y;
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 40.0f);
    // The chain grows in height alone; its width is already at the final value.
    EXPECT_FLOAT_EQ(button->chain->GetDimensions().x, 30.0f);
    // Brings the time to 0.7 + 0.85 = 1.55 seconds, just past the end of the growth, before the
    // chain is put away.
    RunFor(0.85);
    EXPECT_NEAR(button->chain->GetDimensions().y, 40.0f, 0.01f);
    RunFor(2.0);
    // The cover, hidden during the animation, is back at the end, while the chain and the flash
    // are both off.
    EXPECT_TRUE(button->lockCover->get_activeSelf());
    EXPECT_FALSE(chain->get_activeSelf());
    EXPECT_FALSE(flash->get_activeSelf());
}

} // namespace

namespace
{
using game::CloudSaveManager;
using GameTests::MemoryCloudStore;

TEST_F(StageMapScene, TheGainHoldsTheBarForAMomentThenFillsItAndCountsWithinTheNewLevel)
{
    game::DataRepository::GetStageInfo(Str("crypt-1"))->wasShown = true;
    const int32_t start = game::DataRepository::GetTotalExpForLevel(2);
    const int32_t step = game::DataRepository::GetPlayerLevelInfo(2)->get_ExpStep();
    // Both totals lie inside level 2, so no threshold is crossed. With a step of 100 the bar goes
    // from 20 to 60, that is from 0.2 to 0.6. Below, 3 is multiplied in before the division so
    // that whole-number rounding comes last.
    m_Progress->PreviousTotalExp = start + step / 5;
    m_Progress->TotalExp = start + step * 3 / 5;
    StageSelectScreen* screen = MakeScreen();
    TavroEngine::GameObject* holder = MakeGameObject("LevelBar");
    screen->levelBar = holder->AddComponent<game::ExpBar>();
    screen->levelBar->marker = MakeGameObject("Marker", holder)->get_transform();
    screen->levelBar->texts = pravik::Array<game::px2dTextMesh*>::New(
        {MakeText<game::px2dTextMesh>("Count", holder, MakeFont(0.01f, 0.01f))});
    const float from = game::DataRepository::GetPlayerLevelProgress(m_Progress->PreviousTotalExp);
    const float to = game::DataRepository::GetPlayerLevelProgress(m_Progress->TotalExp);
    RunFor(1.2); // the bar holds what was shown before the stage
    EXPECT_FLOAT_EQ(screen->levelBar->progress, from);
    // The bar counts against the step of the level and not against the whole total.
    EXPECT_EQ(screen->levelBar->total, step);
    RunFor(0.5);
    EXPECT_TRUE(screen->levelBar->IsFilling());
    // The time to fill is in proportion to the distance: from 0.2 to 0.6 takes 0.4 of
    // kSecondsPerBar. The fill is already under way here, so the full time plus 0.2 seconds is
    // sure to reach its end.
    RunFor((to - from) * game::ExpBar::kSecondsPerBar + 0.2);
    EXPECT_FALSE(screen->levelBar->IsFilling());
    EXPECT_NEAR(screen->levelBar->progress, to, 1e-5f);
    // The text counts from the beginning of the level. With a step of 100 it reads "60 / 100",
    // whatever the total is.
    const int32_t within = m_Progress->TotalExp - start;
    EXPECT_EQ(Utf8(screen->levelBar->texts->Data()[0]->GetText()),
              std::to_string(within) + " / " + std::to_string(step));
    EXPECT_EQ(MenuLinks::levelUpRequests, 0); // no level passed
}

TEST_F(StageMapScene, APickShowsTheStageWindowAndMenuButton7TheStageMapPanel)
{
    StageSelectScreen* screen = MakeScreen();
    screen->stagePanel = MakeStageWindow();
    TavroEngine::GameObject* holder = MakeGameObject("MapPanel");
    // Hidden before the component is added, so the panel has its transform when OnMenuButton7
    // first makes it active.
    holder->SetActive(false);
    screen->extraPanel = holder->AddComponent<game::StageMapPanel>();
    screen->extraPanel->panelTransform = MakeGameObject("Body", holder)->get_transform();
    Frame();
    screen->SelectStage(game::DataRepository::GetStageInfo(Str("crypt-2")));
    // No frame passes between the pick and this check: the window has to be active by the time
    // SelectStage returns.
    EXPECT_TRUE(screen->stagePanel->get_gameObject()->get_activeSelf());
    screen->OnMenuButton7();
    EXPECT_TRUE(holder->get_activeSelf());
    EXPECT_TRUE(screen->extraPanel->opened);
}

TEST_F(StageMapScene, ACaptionButtonShowsItsCaptionUntilItIsPressedAgain)
{
    StageSelectScreen* screen = MakeScreen();
    screen->infoText = MakeText<game::px2dTextMesh>("Info", nullptr, MakeFont(0.01f, 0.01f));
    Frame();
    // The captions are numbered from 1 and the buttons from 0, so button 0 shows caption 1 and
    // button 2 shows caption 3.
    const std::string first = Utf8(game::TextLocalizer::Get(Str("$map.caption1")));
    const std::string third = Utf8(game::TextLocalizer::Get(Str("$map.caption3")));
    ASSERT_FALSE(first.empty());
    // The two texts have to differ, or the table could not tell which button's caption is on the
    // line.
    ASSERT_NE(first, third);
    // The rows are pressed in order on one screen and each builds on the state left by those
    // before it. Each button keeps its own on or off state, apart from the line: after the fifth
    // row button 0 is still on although the line is empty. The last row shows that the two presses
    // out of range left button 2 off, since one press turns it on.
    const struct
    {
        int32_t button;
        std::string shown;
    } presses[] = {
        {0, first}, // on
        {2, third}, // another on: its caption
        {0, ""},    // the first off clears the line
        {0, first}, // and on again
        {2, ""},    // the third was still on: off
        {-1, ""},   // no such buttons: nothing changes
        {9, ""},    {2, third},
    };
    for (const auto& press : presses)
    {
        screen->OnCaptionButton(press.button);
        EXPECT_EQ(Utf8(screen->infoText->GetText()), press.shown) << "button " << press.button;
    }
}

// A map whose pop-ups are real: their buttons can be pressed.
class StageMapPopups : public StageMapScene
{
protected:
    void SetUp() override
    {
        StageMapScene::SetUp();
        // Both are static and could still refer to pop-ups of an earlier test; a pop-up taken for
        // a live one could hold back the next. TearDown clears them for the same reason.
        game::PopupSpawner::currentPopup = nullptr;
        game::PopupSpawner::waitingPopups = nullptr;
        AddPrefab(game::PopupSpawner::kPopupPrefabPath,
                  game::WindowPrefabs::MakePopup(false, MakeCollection({"frame"})));
    }
    void TearDown() override
    {
        game::PopupSpawner::currentPopup = nullptr;
        game::PopupSpawner::waitingPopups = nullptr;
        StageMapScene::TearDown();
    }
    // Files a prefab under the path by which the game loads it. It is inactive so that it takes no
    // part in the scene itself, and it is kept across scene loads so that the resource entry does
    // not point at a destroyed object.
    void AddPrefab(const char* path, TavroEngine::GameObject* prefab)
    {
        prefab->SetActive(false);
        TavroEngine::Object::DontDestroyOnLoad(prefab);
        m_Resources.Add(path, prefab);
    }
    // Where a pop-up's button (1..3) sits in it.
    static Vector3 ButtonAt(game::PopupSpawner* popup, int32_t button)
    {
        // Buttons are numbered from 1, as in PressPopupButton, while the list counts from 0:
        // button 2 is entry 1. A number below 1 or above the list's size is not caught here.
        return (*popup->buttons)[button - 1]->get_transform()->get_localPosition();
    }
    // The call log holds other entries as well. Searching backwards from position 0 matches the
    // prefix at the very beginning only, and the five characters of "open " are then cut off,
    // which leaves the page.
    std::vector<std::string> PagesOpened()
    {
        std::vector<std::string> pages;
        for (const std::string& call : m_Resources.calls)
            if (call.rfind("open ", 0) == 0)
                pages.push_back(call.substr(5));
        return pages;
    }
};

// The tolerance allows for float rounding. A failure is reported at the lines in here, so the
// message names the component but not the calling line.
void ExpectAt(const Vector3& at, float x, float y, float z)
{
    EXPECT_NEAR(at.x, x, 1e-5f);
    EXPECT_NEAR(at.y, y, 1e-5f);
    EXPECT_NEAR(at.z, z, 1e-5f);
}

TEST_F(StageMapPopups, EachMilestoneNoticeComesOnceAfterItsStageHasAResult)
{
    using TavroEngine::PlayerPrefs;
    // The marks that a notice has been given live in the stored preferences, which outlast a
    // screen and a test run, so they are removed to begin with both notices still to come.
    for (const char* key : {StageSelectScreen::kMilestoneOneKey, StageSelectScreen::kMilestoneTwoKey})
        PlayerPrefs::DeleteKey(Str(key));
    StageSelectScreen* screen = nullptr;
    // One visit to the map: the last screen goes, and a new one with new menu panels starts. Since
    // screen is captured by reference, the checks after each call look at the newest one.
    auto start = [&]
    {
        if (screen != nullptr)
            TavroEngine::Object::Destroy(screen->get_gameObject());
        screen = MakeScreen();
        screen->menuPanel1 = MakePanel("Menu1");
        screen->menuPanel4 = MakePanel("Menu4");
        Frame();
    };
    start();
    EXPECT_EQ(MenuLinks::popupRequests, 0) << "no milestone stage has a result";

    Clear(StageSelectScreen::kMilestoneOneStage, 1);
    start();
    ASSERT_EQ(MenuLinks::popupRequests, 1);
    // The mark is already there before a button is pressed, so a notice that is left unanswered
    // does not come again either.
    EXPECT_TRUE(PlayerPrefs::HasKey(Str(StageSelectScreen::kMilestoneOneKey)));
    game::PopupSpawner* notice = game::PopupSpawner::currentPopup;
    ASSERT_TRUE(MenuLinks::IsPopupLive(notice));
    ExpectAt(ButtonAt(notice, 1), 0.0f, -0.8f, -5.12f);
    // The notice has a single button, which leads to the first menu panel.
    MenuLinks::PressPopupButton(notice, 1);
    RunFor(1.0);
    EXPECT_TRUE(screen->menuPanel1->IsShown());
    start();
    EXPECT_EQ(MenuLinks::popupRequests, 1) << "the first notice came once";

    Clear(StageSelectScreen::kMilestoneTwoStage, 1);
    start();
    // The first milestone still has its result, but its stored mark keeps it quiet, so the running
    // count goes up by exactly one.
    ASSERT_EQ(MenuLinks::popupRequests, 2);
    game::PopupSpawner* choice = game::PopupSpawner::currentPopup;
    ASSERT_TRUE(MenuLinks::IsPopupLive(choice));
    MenuLinks::PressPopupButton(choice, 2);
    RunFor(1.0);
    EXPECT_TRUE(screen->menuPanel4->IsShown());
    // The panels are new since the last start(), so the panel opened by the first notice cannot
    // disturb this check.
    EXPECT_FALSE(screen->menuPanel1->IsShown());
    start();
    EXPECT_EQ(MenuLinks::popupRequests, 2) << "the second notice came once";
}

TEST_F(StageMapPopups, AWebLinkOpensItsPageOnlyWhenItsQuestionIsConfirmed)
{
    StageSelectScreen* screen = MakeScreen();
    Frame();
    const struct
    {
        // A pointer to member, so both links go through the same steps on the same screen.
        void (StageSelectScreen::*link)();
        const char* page;
    } links[] = {
        {&StageSelectScreen::OnWebLink1, StageSelectScreen::kWebPageOne},
        {&StageSelectScreen::OnWebLink2, StageSelectScreen::kWebPageTwo},
    };
    for (const auto& link : links)
    {
        SCOPED_TRACE(link.page);
        m_Resources.calls.clear();
        // The refusal comes first on purpose. In the second pass the check that no page is open
        // yet, made before the press, then also proves that answering no opened nothing.
        for (int32_t button : {3, 2}) // no, then yes
        {
            (screen->*link.link)();
            game::PopupSpawner* question = game::PopupSpawner::currentPopup;
            ASSERT_TRUE(MenuLinks::IsPopupLive(question));
            EXPECT_TRUE(PagesOpened().empty());
            MenuLinks::PressPopupButton(question, button);
        }
        // The whole list is compared, so the page has to be opened once and nothing else with it.
        EXPECT_EQ(PagesOpened(), std::vector<std::string>{link.page});
    }
    // The second link's taller question sets its two buttons apart.
    screen->OnWebLink2();
    game::PopupSpawner* question = game::PopupSpawner::currentPopup;
    ASSERT_TRUE(MenuLinks::IsPopupLive(question));
    // Buttons 2 and 3 mirror each other about the middle, at -0.6 and 0.6, and share the same
    // height and depth.
    ExpectAt(ButtonAt(question, 2), -0.6f, -0.5f, -5.12f);
    ExpectAt(ButtonAt(question, 3), 0.6f, -0.5f, -5.12f);
}

class StageMapCloud : public StageMapPopups
{
protected:
    void SetUp() override
    {
        StageMapPopups::SetUp();
        MemoryCloudStore::Install();
        // The manager is reset after the store is installed, so it holds no state from before.
        // TearDown resets it again before the store is taken away.
        CloudSaveManager::Reset();
        TavroEngine::PlayerPrefs::DeleteKey(Str(CloudSaveManager::kBackupKey));
        game::DataRepository::GetStageInfo(Str("crypt-1"))->wasShown = true;
        // The local total that the cloud copies are compared with. Both values are equal so that
        // the start has no gain to run.
        m_Progress->PreviousTotalExp = m_Progress->TotalExp = 500;
    }
    void TearDown() override
    {
        CloudSaveManager::Reset();
        MemoryCloudStore::Uninstall();
        TavroEngine::PlayerPrefs::DeleteKey(Str(CloudSaveManager::kBackupKey));
        StageMapPopups::TearDown();
    }
    // A slot's copy of the local data at this total.
    static void CloudAt(const char* key, int32_t exp)
    {
        // The record is made from the local data and then given another total, so the total is
        // what sets the copy apart. It is put straight into the store's values, without an upload
        // through the manager.
        game::CloudSaveRecord* record = CloudSaveManager::MakeRecord();
        record->totalExp = exp;
        MemoryCloudStore::s_Values[key] = record->ToJson()->ToUtf8();
    }
    static int32_t SlotExp(int32_t slot)
    {
        game::CloudSaveRecord* record = CloudSaveManager::LoadRecord(slot);
        // -1 stands for no copy. It cannot be mistaken for a total used here, and the table of the
        // next test uses it in the same sense.
        return record != nullptr ? record->totalExp : -1;
    }
};

TEST_F(StageMapCloud, TheStartBacksUpOnlyAfterARefreshAndOnlyWhenTheCloudCopyIsBehind)
{
    const struct
    {
        const char* what;
        int32_t cloud; // -1: no copy
        bool available;
        // The total expected in the automatic slot after the start, or -1 if the slot is to stay
        // empty.
        int32_t after;
    } cases[] = {
        {"no copy", -1, true, 500},           {"a copy behind", 499, true, 500},
        {"a copy as far on", 500, true, 500}, {"a copy ahead", 900, true, 900},
        {"no cloud", -1, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Repeated in each round, although SetUp has done it, so that no round begins with the
        // previous one's copy. The last case depends on it: it expects an empty slot right after a
        // round that left 900. The sync count below is likewise read from zero.
        MemoryCloudStore::Install();
        CloudSaveManager::Reset();
        if (c.cloud >= 0)
            CloudAt(CloudSaveManager::kAutomaticKey, c.cloud);
        MemoryCloudStore::s_Available = c.available;
        // Writes are counted as a difference, so the check does not depend on where the counter
        // stood before the start.
        const int writes = MemoryCloudStore::s_Writes;
        MakeScreen();
        Frame();
        EXPECT_EQ(MemoryCloudStore::s_Syncs, c.available ? 1 : 0);
        // The cloud is made reachable again after the start has run, so that the slot can be read
        // back in the case that had no cloud.
        MemoryCloudStore::s_Available = true;
        CloudSaveManager::ready = true;
        EXPECT_EQ(SlotExp(CloudSaveManager::kAutomaticSlot), c.after);
        // One write is due when the slot ends at the local 500 without having held it before. So
        // no copy and 499 give one write; 500 gives none, as there is nothing to add; 900 gives
        // none, as the cloud is ahead; and without a cloud nothing is written.
        EXPECT_EQ(MemoryCloudStore::s_Writes - writes, c.after == 500 && c.cloud != 500 ? 1 : 0);
    }
}

TEST_F(StageMapCloud, TheCloudButtonOpensTheImportWindowOnlyWhenASlotHoldsACopy)
{
    StageSelectScreen* screen = MakeScreen();
    auto* window = MakeGameObject("CloudPanel")->AddComponent<game::UIPanel>();
    window->body = MakeGameObject("Body", window->get_gameObject());
    window->get_gameObject()->SetActive(false);
    screen->cloudPanel = window;
    Frame();
    MemoryCloudStore::s_Available = false;
    screen->OnCloudButton();
    EXPECT_EQ(MenuLinks::popupRequests, 1); // the unavailable notice
    MemoryCloudStore::s_Available = true;
    // The start has already filled the automatic slot, as there was no copy when it ran. Without
    // this the button would find something to import.
    MemoryCloudStore::s_Values.clear();
    screen->OnCloudButton();
    EXPECT_EQ(MenuLinks::popupRequests, 2); // nothing to import
    EXPECT_FALSE(window->IsShown());
    // The copy's 200 is below the local 500. The window opens all the same: the existence of a
    // copy counts here, not how far on it is.
    CloudAt(CloudSaveManager::kManualKey, 200);
    screen->OnCloudButton();
    RunFor(1.0);
    // The count has not moved since the two notices, so the window opened without a pop-up.
    EXPECT_EQ(MenuLinks::popupRequests, 2);
    EXPECT_TRUE(window->IsShown());
}

TEST_F(StageMapCloud, SavingToTheCloudAsksBeforeReplacingTheManualCopy)
{
    StageSelectScreen* screen = MakeScreen();
    Frame();
    screen->OnSaveToCloudButton(); // an empty slot: uploaded at once
    EXPECT_EQ(SlotExp(CloudSaveManager::kManualSlot), 500);
    // Replaces the copy just uploaded with one that differs from the local total set next, so the
    // slot shows whether the second press has written anything.
    CloudAt(CloudSaveManager::kManualKey, 800);
    m_Progress->TotalExp = 600;
    // Taken after the first upload, so that any pop-up it may have raised is left out of the
    // difference.
    const int requests = MenuLinks::popupRequests;
    screen->OnSaveToCloudButton();
    EXPECT_EQ(MenuLinks::popupRequests, requests + 1); // the question
    EXPECT_EQ(SlotExp(CloudSaveManager::kManualSlot), 800);
    // Called directly in place of pressing the question's button. The lower 600 then replaces the
    // 800: once confirmed, the manual slot takes the local data even if the copy was further on,
    // unlike the automatic backup.
    screen->UploadToManualSlot(); // its confirm
    EXPECT_EQ(SlotExp(CloudSaveManager::kManualSlot), 600);
}

TEST_F(StageMapCloud, ARestoreNeedsABackupAndReloadsTheMapWithIt)
{
    StageSelectScreen* screen = MakeScreen();
    Frame();
    // SetUp has deleted the backup key, so there is nothing to restore. The press has to end in a
    // notice, with no scene asked for.
    screen->OnRestoreButton();
    EXPECT_EQ(MenuLinks::popupRequests, 1); // no backup
    EXPECT_EQ(MenuLinks::sceneRequests, 0);
    m_Progress->TotalExp = 300;
    CloudSaveManager::SaveLocalBackup();
    // Moves the progress on after the backup, so a total of 300 can come only from the backup and
    // not from data left untouched.
    m_Progress->TotalExp = 700;
    screen->RestoreBackup();
    // Fetched from the manager again, not read through m_Progress, because a restore may put
    // another progress object in place.
    EXPECT_EQ(game::UserDataManager::get_Progress()->TotalExp, 300);
    EXPECT_EQ(MenuLinks::sceneRequests, 1);
    // The map is loaded again so that its buttons and level bar are built from the restored data.
    EXPECT_EQ(Utf8(MenuLinks::lastScene), StageSelectScreen::kMapScene);
}
} // namespace
} // namespace StageSelectTests
