// The result window, the pause menu, the pop-in window, the slide-out tray
// and the level-up window on real objects and stepped clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/audio/GameSound.h"
#include "game/data/DataRepository.h"
#include "game/data/PlayerLevelInfo.h"
#include "game/data/StageInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/HudController.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/screens/SceneTransition.h"
#include "game/screens/SlideOutTray.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/GameOverWindow.h"
#include "game/windows/LevelUpWindow.h"
#include "game/windows/PauseMenu.h"
#include "game/windows/PopInWindow.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/UIPanel.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/windows/WindowScene.h"

namespace WindowTests
{
namespace
{
using game::WindowPrefabs;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Vector3;

// Fixture for the window tests. Its helpers build each window field by field on bare objects, so a
// test knows every object the window can reach and can read any of them back. WindowPrefabs is
// used here for single sprites and children; the level-up window and the scene curtain are the two
// that come from whole prefabs.
class WindowsScene : public WindowScene
{
protected:
    // The base scene must be up first, since PublishAll adds the documents and prefabs to it. The
    // tests that read DataRepository or open a window from a prefab path depend on that.
    void SetUp() override
    {
        WindowScene::SetUp();
        PublishAll();
    }
    template <typename T> T* Sprite(GameObject* parent, const char* name)
    {
        return WindowPrefabs::AddSprite<T>(WindowPrefabs::MakeChild(parent, name), m_Sprites);
    }
    static game::px2dTextMesh* Text(GameObject* parent, const char* name)
    {
        return WindowPrefabs::MakeChild(parent, name)->AddComponent<game::px2dTextMesh>();
    }
    static std::string Shown(game::px2dTextMesh* text) { return Utf8(text->GetText()); }

    // Wires a whole result window by hand. The root goes inactive only once every field is set,
    // and it is handed back that way, so ShowResult is always called on a hidden window.
    game::GameOverWindow* MakeResultWindow()
    {
        GameObject* root = MakeGameObject("Result");
        auto* window = root->AddComponent<game::GameOverWindow>();
        GameObject* body = WindowPrefabs::MakeChild(root, "Body");
        GameObject* defeat = WindowPrefabs::MakeChild(root, "Defeat");
        window->panel = body->get_transform();
        window->defeatPanel = defeat->get_transform();
        window->titleSprite = Sprite<game::px2dSprite>(body, "Title");
        window->victoryExtras = WindowPrefabs::MakeChild(body, "Extras")->get_transform();
        window->expText = Text(body, "Exp");
        window->multiplierText = Text(body, "Multiplier");
        window->totalText = Text(body, "Total");
        window->bestText = Text(body, "Best");
        window->gainText = Text(body, "Gain");
        // Sprite and animator share an index and an object: entry i of both arrays sits on the
        // same star.
        window->starSprites = pravik::Array<game::px2dBaseSprite*>::New(3);
        window->starAnimators = pravik::Array<game::px2dSpriteAnimator*>::New(3);
        for (int i = 0; i < 3; ++i)
        {
            game::px2dSprite* star = Sprite<game::px2dSprite>(body, "Star");
            // The stars start inactive because the timing test takes the first frame a star is
            // active as the moment it came up. A star left active here would read as up on the
            // first frame.
            star->get_gameObject()->SetActive(false);
            (*window->starSprites)[i] = star;
            (*window->starAnimators)[i] = star->get_gameObject()->AddComponent<game::px2dSpriteAnimator>();
        }
        window->bonusRow = WindowPrefabs::MakeChild(body, "Bonuses")->get_transform();
        // Twelve places for icons and labels, which leaves room for the ten runes that one of the
        // tests switches on.
        window->bonusIcons = pravik::Array<game::px2dBaseSprite*>::New(12);
        window->bonusLabels = pravik::Array<game::px2dTextMesh*>::New(12);
        for (int i = 0; i < 12; ++i)
        {
            (*window->bonusIcons)[i] = Sprite<game::px2dSprite>(body, "Icon");
            (*window->bonusLabels)[i] = Text(body, "Label");
        }
        window->tipTexts = pravik::New<System::Collections::Generic::List<game::px2dTextMesh*>>();
        window->tipTexts->Add(Text(defeat, "Tip"));
        window->firstButton = WindowPrefabs::MakeChild(body, "Retry");
        window->secondButton = WindowPrefabs::MakeChild(body, "Leave");
        // Both buttons start inactive, so a test that finds one active knows the window itself
        // brought it up at the end of its sequence.
        window->firstButton->SetActive(false);
        window->secondButton->SetActive(false);
        root->SetActive(false);
        return window;
    }
};

// Steps the victory sequence in frames of 10 ms and notes when each star, the end of the stars and
// the end of the window are first seen. The intervals are then checked as differences between
// those times.
TEST_F(WindowsScene, StarsComeUpOnTheirIntervalsAfterTheDelay)
{
    struct Case
    {
        int32_t stars;
        // Seconds between one star and the next. It has a meaning from two stars on: 0.4 with two,
        // 0.19 with three.
        double interval;
    };
    for (const Case c : {Case{0, 0.0}, Case{1, 0.19}, Case{2, 0.4}, Case{3, 0.19}})
    {
        SCOPED_TRACE(c.stars);
        game::GameOverWindow* window = MakeResultWindow();
        SetTimeScale(0.0f); // the window runs on real time
        const double start = s_Now;
        window->ShowResult(true, c.stars, 100, 0, false);
        // Minus one stands for "not seen yet". A time is taken at the first frame that shows the
        // change, so it can be late by up to one frame of 0.01 s, which the tolerances of 0.03 and
        // 0.015 leave room for.
        std::vector<double> up(3, -1.0);
        double done = -1.0, finished = -1.0;
        // The limit of 12 seconds ends the loop for a window that never finishes; the assertion
        // after it then fails on the -1 still in finished.
        while (s_Now - start < 12.0 && finished < 0)
        {
            Frame(0.01);
            for (int i = 0; i < 3; ++i)
                if (up[i] < 0 && (*window->starSprites)[i]->get_gameObject()->get_activeSelf())
                    up[i] = s_Now - start;
            if (done < 0 && window->starsDone)
                done = s_Now - start;
            if (window->IsFinished())
                finished = s_Now - start;
        }
        ASSERT_GE(finished, 0.0);
        // Without stars there is no first star to time, so the end of the star step stands in for
        // it. Both are expected about 5.66 s after ShowResult.
        EXPECT_NEAR(up[0] < 0 ? done : up[0], 5.66, 0.03);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(up[i] >= 0, i < c.stars) << i;
        for (int i = 1; i < c.stars; ++i)
            EXPECT_NEAR(up[i] - up[i - 1], c.interval, 0.015) << i;
        // The total: the base, times 1.1 with three stars.
        EXPECT_EQ(Shown(window->expText), "100");
        EXPECT_EQ(Shown(window->totalText), c.stars == 3 ? "110" : "100");
        // The previous best passed in is 0, so the gain equals the whole total: 110 - 0 with three
        // stars, 100 - 0 otherwise.
        EXPECT_EQ(Shown(window->gainText), c.stars == 3 ? "110" : "100");
        EXPECT_TRUE(window->firstButton->get_activeSelf());
        EXPECT_TRUE(window->secondButton->get_activeSelf());
        SetTimeScale(1.0f);
    }
}

// Defeat takes a short path: the window is finished after 0.6 s, while a victory takes more than
// five seconds to reach its first star.
TEST_F(WindowsScene, ADefeatFinishesWithoutCountingOrWaitingForTheStars)
{
    game::GameOverWindow* window = MakeResultWindow();
    window->ShowResult(false, 0, 0, 250, false);
    EXPECT_FALSE(window->panel == nullptr);
    // A defeat makes the window's panel field point to the defeat panel. The null check before it
    // matters, as two null pointers would also compare equal.
    EXPECT_EQ(window->panel, window->defeatPanel);
    EXPECT_FALSE(window->victoryExtras->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Shown(window->bestText), "250");
    EXPECT_FALSE(Shown(window->tipTexts->get_Item(0)).empty());
    Run(0.6, 0.01);
    EXPECT_TRUE(window->IsFinished());
    // The star step was never reached, so finishing did not depend on it. The experience text,
    // which a victory fills, stays empty too.
    EXPECT_FALSE(window->starsDone);
    EXPECT_TRUE(Shown(window->expText).empty());
    EXPECT_FALSE(window->firstButton->get_activeSelf());
    // A second result while shown changes nothing.
    window->ShowResult(true, 3, 900, 0, true);
    EXPECT_TRUE(Shown(window->expText).empty());
}

TEST_F(WindowsScene, ABestAtOrAboveTheTotalShowsNoGain)
{
    game::GameOverWindow* window = MakeResultWindow();
    // One star leaves the base of 100 as it is, so the total equals the best of 100. The gain
    // would be 0, and its text stays empty instead of showing "0".
    window->ShowResult(true, 1, 100, 100, false);
    Run(9.0, 0.02);
    EXPECT_TRUE(window->IsFinished());
    EXPECT_EQ(Shown(window->totalText), "100");
    EXPECT_TRUE(Shown(window->gainText).empty());
    EXPECT_EQ(Shown(window->bestText), "100");
}

TEST_F(WindowsScene, AFirstClearAnnouncesItsUnlocksOneAtATimeBeforeTheButtons)
{
    ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
    // The first stage unlocks a trap and runes and grants 2 gems.
    game::StageInfo* stage = game::DataRepository::GetStageInfo(Str("crypt-1"));
    ASSERT_NE(stage, nullptr);
    // The current stage is static, so it has to be set before ShowResult starts the sequence and
    // cleared at the end of the test, or the next test would begin with this stage still chosen.
    game::UserDataManager::set_CurrentStage(stage);
    game::GameOverWindow* window = MakeResultWindow();
    window->ShowResult(true, 2, 100, 0, true);
    std::vector<std::string> shown;
    std::vector<std::string> captions;
    bool gemsSized = false;
    // At most 3000 frames of 10 ms, that is 30 s on the clock. A sequence stuck behind a pop-up
    // ends here and fails the IsFinished check below.
    for (int frame = 0; frame < 3000 && !window->IsFinished(); ++frame)
    {
        Frame(0.01);
        game::PopupSpawner* popup = game::PopupSpawner::currentPopup;
        if (!Object::op_Implicit(popup))
            continue;
        // One announcement at a time, and the sequence waits for it.
        EXPECT_TRUE(window->waitingPopup);
        // The queue may never have been created or may be empty; either way nothing is lined up
        // behind the pop-up on show. Were the announcements spawned all at once, the later ones
        // would be found waiting here.
        EXPECT_TRUE(game::PopupSpawner::waitingPopups == nullptr ||
                    game::PopupSpawner::waitingPopups->get_Count() == 0);
        EXPECT_FALSE(window->firstButton->get_activeSelf());
        // The two kinds of pop-up are told apart by their caption: the one with an icon has a
        // caption text, the one for the gems has none.
        const bool icon = popup->captionText != nullptr;
        shown.push_back(icon ? "icon" : "gems");
        // A name is highlighted by the text's colour codes, which the
        // pop-up's texts read; nothing is bracketed.
        if (icon)
        {
            captions.push_back(popup->captionText->GetText()->ToUtf8());
            EXPECT_TRUE(popup->captionText->GetInlineCodes());
            EXPECT_TRUE(popup->messageText->GetInlineCodes());
        }
        if (!icon)
        {
            auto* background = popup->get_gameObject()->GetComponent<game::px2dSlicedSprite>();
            // The gems' pop-up must have a background of its own size, 360 by 140. The result is
            // kept in a flag and checked after the loop, so a run in which no gems appear fails as
            // well.
            gemsSized = background->GetDimensions().x == 360.0f && background->GetDimensions().y == 140.0f;
        }
        // Dismisses the pop-up as a press would. The window's waiting flag must drop within this
        // very call, before another frame runs; the sequence then goes on to its next
        // announcement.
        popup->OnFirstButton();
        EXPECT_FALSE(window->waitingPopup);
    }
    EXPECT_TRUE(window->IsFinished());
    // The trap, the gems, the rune: no spell names the stage.
    EXPECT_EQ(shown, (std::vector<std::string>{"icon", "gems", "icon"}));
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[1].find('<'), std::string::npos) << captions[1];
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the second caption, the rune's, begins with a colour code.
    EXPECT_EQ(captions[1].rfind("^C", 0), 0u) << captions[1];
    EXPECT_TRUE(gemsSized);
    EXPECT_TRUE(window->firstButton->get_activeSelf());
    game::UserDataManager::set_CurrentStage(nullptr);
}

TEST_F(WindowsScene, TenRunesShiftTheirRowOnceAtTheNinthAndAgainAtTheTenth)
{
    ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
    game::UserDataManager* data = game::UserDataManager::get_Instance();
    ASSERT_NE(data, nullptr);
    // The runes are switched on before ShowResult, so the window finds all ten when it counts its
    // bonuses.
    for (int32_t kind = 0; kind < 10; ++kind)
        data->unlocks->SetModeActive(game::ModeType(kind), true);
    game::GameOverWindow* window = MakeResultWindow();
    // Taken before the window is shown; the row is moved relative to where it stood, so the check
    // below needs the starting value.
    const float rowX = window->bonusRow->get_localPosition().x;
    window->ShowResult(true, 1, 1000, 0, false);
    Run(8.0, 0.02);
    // Both shifts are in by now, 0.08 and 0.28, together 0.36 to the left. A shift repeated for a
    // later icon would move the row further than that.
    EXPECT_NEAR(window->bonusRow->get_localPosition().x, rowX - 0.08f - 0.28f, 1e-5f);
    float product = 1.0f;
    for (int32_t kind = 0; kind < 10; ++kind)
    {
        product *= game::DataRepository::GetModeInfo(game::ModeType(kind))->expMultiplier;
        EXPECT_TRUE((*window->bonusIcons)[kind]->get_gameObject()->get_activeSelf()) << kind;
    }
    // The window's multiplier is the product of the ten runes' own factors. The tolerance allows
    // for float rounding, which adds up over ten multiplications.
    EXPECT_NEAR(window->multiplier, product, 1e-4f);
    EXPECT_EQ(Shown(window->totalText),
              std::to_string(int32_t(data->unlocks->GetExpMultiplier() * 1000.0f + 0.5f)));
    Run(3.0, 0.02);
    EXPECT_TRUE(window->IsFinished());
}

// Builds a closed pause menu under a HUD of its own; a test that needs a fuller HUD replaces the
// hud field afterwards. The menu's root stays active and only its window starts hidden.
game::PauseMenu* MakePauseMenu(WindowsScene* scene, game::px2dSpriteCollectionData* sprites)
{
    (void)scene;
    GameObject* hud = WindowPrefabs::MakeChild(nullptr, "Hud");
    GameObject* root = WindowPrefabs::MakeChild(hud, "Pause");
    auto* menu = root->AddComponent<game::PauseMenu>();
    menu->hud = hud->AddComponent<game::HudController>();
    menu->windowTransform = WindowPrefabs::MakeChild(root, "Window")->get_transform();
    menu->windowTransform->get_gameObject()->SetActive(false);
    menu->dimmer =
        WindowPrefabs::AddSprite<game::px2dSprite>(WindowPrefabs::MakeChild(root, "Dimmer"), sprites);
    // The dimmer starts fully transparent, so the 0.6 a test finds later can only come from the
    // menu's fade.
    menu->dimmer->SetColor(TavroEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    menu->tipTexts = pravik::Array<game::px2dTextMesh*>::New(
        {WindowPrefabs::MakeChild(root, "Tip")->AddComponent<game::px2dTextMesh>()});
    return menu;
}

TEST_F(WindowsScene, ThePauseMenuLowersTheMusicDimsAndRestoresAllOnRealTime)
{
    ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
    auto* flow = MakeGameObject("Flow")->AddComponent<game::GameFlowManager>();
    game::GameFlowManager::Instance = flow;
    TavroEngine::PlayerPrefs::SetFloat(Str(game::PlayerOptions::kMusicVolumeKey), 0.8f);
    game::PauseMenu* menu = MakePauseMenu(this, m_Sprites);

    // The open flag, the pause and the music volume change within the call and are checked before
    // any frame runs. The dimmer, the tip and the window's scale follow over the frames after it.
    menu->Toggle();
    EXPECT_TRUE(menu->isOpen);
    EXPECT_TRUE(flow->paused);
    // Opening takes the music to 0.3 of the stored volume: 0.8 * 0.3 = 0.24. Closing has to bring
    // back the 0.8 from the preferences.
    EXPECT_NEAR(game::GameSound::musicVolume, 0.24f, 1e-6f);
    EXPECT_TRUE(menu->windowTransform->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(Shown((*menu->tipTexts)[0]).empty());
    Run(1.2, 0.01); // the game's clock stands: all of it on real time
    // These comparisons are exact on purpose: each fade has to end on its target value and not on
    // whatever the last frame's step came to.
    EXPECT_EQ(menu->dimmer->GetColor().a, 0.6f);
    EXPECT_EQ((*menu->tipTexts)[0]->GetColor().a, 1.0f);
    EXPECT_EQ(menu->windowTransform->get_localScale().x, 1.0f);

    menu->Toggle();
    EXPECT_FALSE(menu->isOpen);
    EXPECT_FALSE(flow->paused);
    EXPECT_NEAR(game::GameSound::musicVolume, 0.8f, 1e-6f);
    Run(0.5, 0.01);
    EXPECT_EQ(menu->dimmer->GetColor().a, 0.0f);
    EXPECT_EQ((*menu->tipTexts)[0]->GetColor().a, 0.0f);
    EXPECT_FALSE(menu->windowTransform->get_gameObject()->get_activeSelf());
    game::GameFlowManager::Instance = nullptr;
}

TEST_F(WindowsScene, ThePauseMenusButtonsOpenTheOptionsAndAskBeforeTheHudLeavesOrRetries)
{
    // The curtain's prefab has to be published before a confirmation, because the scene change
    // takes it from the resources by this path.
    AddPrefab(game::SceneTransition::kPrefabPath, WindowPrefabs::MakeSceneTransition(m_Sprites));
    GameObject* holder = MakeGameObject("Hud");
    auto* hud = holder->AddComponent<game::HudController>();
    // The question is expected under the HUD's child of this name, so the child is made on the
    // same object as the HUD component that the menu is given below.
    GameObject* popupRoot = WindowPrefabs::MakeChild(holder, game::PauseMenu::kPopupParent);
    GameObject* options = WindowPrefabs::MakeChild(holder, "Options");
    options->SetActive(false);
    hud->optionsPanel = options->AddComponent<game::UIPanel>();
    game::PauseMenu* menu = MakePauseMenu(this, m_Sprites);
    menu->hud = hud;
    menu->OnOptions();
    EXPECT_TRUE(hud->optionsPanel->IsShown());

    // Declined, nothing happens; confirmed, the HUD leaves for the map or
    // restarts the stage behind the curtain.
    auto curtainTo = []
    {
        // Gathers the target scene of every curtain now in the scene. An empty list means that no
        // scene change has been asked for.
        std::vector<std::string> scenes;
        for (game::SceneTransition* curtain : *Object::FindObjectsOfType<game::SceneTransition>())
            if (curtain->sceneName != nullptr)
                scenes.push_back(Utf8(curtain->sceneName));
        return scenes;
    };
    menu->ConfirmFirst();
    game::PopupSpawner* ask = game::PopupSpawner::currentPopup;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->get_transform()->get_parent(), popupRoot->get_transform());
    // The third button declines and the second confirms. After declining, the same question can be
    // asked again.
    ask->OnThirdButton();
    EXPECT_TRUE(curtainTo().empty());
    menu->ConfirmFirst();
    game::PopupSpawner::currentPopup->OnSecondButton();
    EXPECT_EQ(curtainTo(), std::vector<std::string>{game::HudController::kPauseLeaveScene});
    menu->ConfirmSecond();
    game::PopupSpawner::currentPopup->OnSecondButton();
    // No frame has run since the first confirmation, so its curtain still exists and the second
    // one makes two.
    EXPECT_EQ(curtainTo().size(), 2u);
}

// Each toggle lands while the movement of the one before still runs. Whatever the older routine
// does afterwards, the last toggle must decide the window, the flag and the pause together.
TEST_F(WindowsScene, TwoQuickTogglesLeaveThePauseAsTheMenuIs)
{
    auto* flow = MakeGameObject("Flow")->AddComponent<game::GameFlowManager>();
    game::GameFlowManager::Instance = flow;
    game::PauseMenu* menu = MakePauseMenu(this, m_Sprites);
    menu->Toggle();
    Frame(0.05);
    menu->Toggle();
    Frame(0.05);
    menu->Toggle(); // while the shrink still runs
    // A second is enough for every routine still running to end. Three toggles from closed leave
    // the menu open; the three that follow leave it closed.
    Run(1.0, 0.01);
    EXPECT_TRUE(menu->isOpen);
    EXPECT_TRUE(flow->paused);
    EXPECT_TRUE(menu->windowTransform->get_gameObject()->get_activeSelf());
    EXPECT_EQ(menu->windowTransform->get_localScale().x, 1.0f);
    menu->Toggle();
    Frame(0.01);
    menu->Toggle(); // while the pop-in still runs
    Frame(0.01);
    menu->Toggle();
    Run(1.0, 0.01);
    EXPECT_FALSE(menu->isOpen);
    EXPECT_FALSE(flow->paused);
    EXPECT_FALSE(menu->windowTransform->get_gameObject()->get_activeSelf());
    game::GameFlowManager::Instance = nullptr;
}

// The window's root is returned inactive, to be brought up by Show. The dimmer is made without a
// parent, so activating the window's root does not show it, and without one the field stays null.
game::PopInWindow* MakePopIn(game::px2dSpriteCollectionData* sprites, bool dimmed)
{
    GameObject* root = WindowPrefabs::MakeChild(nullptr, "PopIn");
    auto* window = root->AddComponent<game::PopInWindow>();
    window->windowTransform = WindowPrefabs::MakeChild(root, "Window")->get_transform();
    if (dimmed)
    {
        window->dimmer =
            WindowPrefabs::AddSprite<game::px2dSprite>(WindowPrefabs::MakeChild(nullptr, "Dimmer"), sprites);
        window->dimmer->get_gameObject()->SetActive(false);
    }
    root->SetActive(false);
    return window;
}

TEST_F(WindowsScene, APopInWindowShowsOnRealTimeButShrinksOnGameTime)
{
    game::PopInWindow* window = MakePopIn(m_Sprites, true);
    SetTimeScale(0.0f);
    window->Show();
    EXPECT_TRUE(window->IsShown());
    window->Hide(); // busy: ignored
    // The game clock stands at scale 0, so a pop-in that completes here ran on real time.
    Run(0.5, 0.01);
    EXPECT_FALSE(window->busy);
    EXPECT_EQ(window->windowTransform->get_localScale().x, 1.0f);
    EXPECT_NEAR(window->dimmer->GetColor().a, 0.6f, 1e-6f);
    window->Hide();
    Run(0.5, 0.01);
    // Paused: the dimmer goes, the window stays, busy.
    EXPECT_FALSE(window->dimmer->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(window->busy);
    // With game time running again the shrink can go on, and 0.2 s is enough for it to hide the
    // window and clear the busy flag.
    SetTimeScale(1.0f);
    Run(0.2, 0.01);
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(window->busy);
}

TEST_F(WindowsScene, APopInWindowWithoutDimmerScalesOnly)
{
    game::PopInWindow* window = MakePopIn(m_Sprites, false);
    window->Show();
    // The pop-in grows past full size to about 1.05 before it settles at 1. The highest scale seen
    // over 40 frames shows the overshoot, which a look at the end alone would miss.
    float peak = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        Frame(0.01);
        peak = std::max(peak, window->windowTransform->get_localScale().x);
    }
    EXPECT_NEAR(peak, 1.05f, 1e-3f);
    EXPECT_EQ(window->windowTransform->get_localScale().x, 1.0f);
    window->Hide();
    Run(0.2, 0.01);
    EXPECT_FALSE(window->IsShown());
}

// The tray is put together while its root is inactive and activated last, so that its fields are
// set by the time it comes alive. The body's closed place is y = -1.
game::SlideOutTray* MakeTray()
{
    GameObject* root = WindowPrefabs::MakeChild(nullptr, "Tray");
    root->SetActive(false);
    auto* tray = root->AddComponent<game::SlideOutTray>();
    tray->gearA = WindowPrefabs::MakeChild(root, "GearA")->get_transform();
    tray->gearB = WindowPrefabs::MakeChild(root, "GearB")->get_transform();
    tray->body = WindowPrefabs::MakeChild(root, "Body")->get_transform();
    tray->body->set_localPosition(Vector3(0.0f, -1.0f, 0.0f));
    tray->hint = WindowPrefabs::MakeChild(root, "Hint")->get_transform();
    tray->hiddenObjects = pravik::New<System::Collections::Generic::List<GameObject*>>();
    tray->hiddenObjects->Add(WindowPrefabs::MakeChild(root, "Hidden"));
    root->SetActive(true);
    return tray;
}

TEST_F(WindowsScene, TheTrayOpensOnceHidesItsHintForGoodAndStandsWhilePaused)
{
    game::PlayerOptions::SetShowTrayHint(true);
    game::SlideOutTray* tray = MakeTray();
    // One frame lets the tray set up its first state: the hint shown as the preference says, and
    // the listed objects, active when made, switched off.
    Frame();
    EXPECT_TRUE(tray->hint->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(tray->hiddenObjects->get_Item(0)->get_activeSelf());
    tray->OnToggle();
    Run(0.6, 0.01);
    // Opening raises the body by 0.82, from -1 to -0.18. The same call also turned the hint's
    // preference off, which the second tray at the end relies on.
    EXPECT_NEAR(tray->body->get_localPosition().y, -1.0f + 0.82f, 1e-5f);
    EXPECT_FALSE(tray->hint->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(game::PlayerOptions::GetShowTrayHint());

    // Closing, paused half way: it stands; pressed again it goes back up.
    tray->OnToggle();
    Run(0.4, 0.01);
    SetTimeScale(0.0f);
    const float halfWay = tray->body->get_localPosition().y;
    EXPECT_LT(halfWay, -0.18f);
    EXPECT_GT(halfWay, -1.0f);
    Run(0.5, 0.01);
    // Compared exactly: with the time scale at 0 the body may not move at all.
    EXPECT_EQ(tray->body->get_localPosition().y, halfWay);
    SetTimeScale(1.0f);
    tray->OnToggle();
    Run(0.3, 0.01);
    // Turning back takes time of its own: still moving after 0.3 s, in its open place after 0.6 s.
    EXPECT_TRUE(tray->moving);
    Run(0.3, 0.01);
    EXPECT_NEAR(tray->body->get_localPosition().y, -0.18f, 1e-5f);

    // A second tray after the first opening shows no hint.
    game::SlideOutTray* later = MakeTray();
    Frame();
    EXPECT_FALSE(later->hint->get_gameObject()->get_activeSelf());
}

// A press during the opening does not turn the tray round, as one during the closing does. The
// tray opens fully first and then closes by itself.
TEST_F(WindowsScene, TwoPressesWithinHalfASecondOpenFullyThenClose)
{
    game::SlideOutTray* tray = MakeTray();
    Frame();
    tray->OnToggle();
    Run(0.2, 0.01);
    tray->OnToggle();
    Run(0.4, 0.01);
    EXPECT_TRUE(tray->isOpen || tray->moving);
    Run(1.3, 0.01);
    EXPECT_FALSE(tray->isOpen);
    EXPECT_NEAR(tray->body->get_localPosition().y, -1.0f, 1e-5f);
}

TEST_F(WindowsScene, TheLevelUpWindowSizesItselfToItsRows)
{
    ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
    AddPrefab(game::LevelUpWindow::kPrefabPath, WindowPrefabs::MakeLevelUpWindow(m_Sprites));
    // Levels of 1 and below give no window, even with the prefab published.
    EXPECT_EQ(game::LevelUpWindow::Open(1, nullptr), nullptr);
    EXPECT_EQ(game::LevelUpWindow::Open(0, nullptr), nullptr);
    EXPECT_EQ(game::LevelUpWindow::Open(-3, nullptr), nullptr);
    struct Case
    {
        bool slot, reward;
        int32_t rows;
        float height, footer;
    };
    // Each row adds 60 to the height and 0.3 to the footer: 86 and 0.4 without rows, 146 and 0.7
    // with one, 206 and 1.0 with two.
    const Case cases[] = {{false, false, 0, 86.0f, 0.4f},
                          {true, false, 1, 146.0f, 0.7f},
                          {false, true, 1, 146.0f, 0.7f},
                          {true, true, 2, 206.0f, 1.0f}};
    game::PlayerLevelInfo* previous = game::DataRepository::GetPlayerLevelInfo(4);
    game::PlayerLevelInfo* current = game::DataRepository::GetPlayerLevelInfo(5);
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(current, nullptr);
    for (const Case& c : cases)
    {
        // The rows come from the data: a slot row when level 5 has more slots than level 4, a
        // reward row when its points are not 0. Both fields are written anew for each case, so no
        // case inherits from the one before.
        current->slotCount = previous->slotCount + (c.slot ? 1 : 0);
        current->points = c.reward ? 7 : 0;
        int closed = 0;
        game::LevelUpWindow* window =
            game::LevelUpWindow::Open(5, pravik::NewDelegate<System::Action>([&closed] { ++closed; }));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->background->GetDimensions().y, c.height);
        EXPECT_NEAR(window->footer->get_localPosition().y, c.footer, 1e-6f);
        // One child is there even without any rows, hence the extra one. The children stand 0.6
        // apart from 0.5 downwards: 0.5, -0.1, -0.7.
        EXPECT_EQ(window->rowParent->get_childCount(), c.rows + 1);
        for (int32_t k = 0; k <= c.rows; ++k)
            EXPECT_NEAR(window->rowParent->GetChild(k)->get_localPosition().y, 0.5f - 0.6f * float(k), 1e-6f);
        EXPECT_TRUE(window->IsShown());
        Run(0.6, 0.01);
        window->Hide();
        Run(0.6, 0.01);
        // The callback must have run exactly once after Hide. It counts in a local of this loop,
        // so the window has to be closed before the pass ends.
        EXPECT_EQ(closed, 1);
    }
}

} // namespace
} // namespace WindowTests
