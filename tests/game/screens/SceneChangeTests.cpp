// The two scene changes on real scene loads: the door curtain and the black
// fader reset the game's static state in one order before the load, finish
// over the new scene and go; both also with the game paused. The hooks'
// flight, the curtain's fit to tall screens and the progress reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/board/Route.h"
#include "game/data/DataRepository.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/HudController.h"
#include "game/hud/MarkerManager.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/screens/SceneFader.h"
#include "game/screens/SceneTransition.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/units/Condition.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/windows/WindowScene.h"
#include "tests/support/ReportCapture.h"

namespace SceneChangeTests
{
namespace
{
using game::SceneFader;
using game::SceneTransition;
using TavroEngine::GameObject;
using TavroEngine::Object;

// The faders at work (the prefab of the test's resources not counted).
std::vector<SceneFader*> Faders()
{
    std::vector<SceneFader*> found;
    for (SceneFader* fader : *Object::FindObjectsOfType<SceneFader>())
        if (fader->get_gameObject()->get_transform()->get_parent() == nullptr &&
            System::String::ToUtf8(fader->get_gameObject()->get_name()) != "SceneFader")
            found.push_back(fader);
    return found;
}

// Starts a fader towards the other level and returns it.
SceneFader* StartFader(const char* scene)
{
    const std::vector<SceneFader*> before = Faders();
    SceneFader::LoadScene(System::String::New(scene));
    for (SceneFader* fader : Faders())
        if (std::find(before.begin(), before.end(), fader) == before.end())
            return fader;
    return nullptr;
}

class SceneChangeScene : public WindowScene
{
protected:
    void SetUp() override
    {
        WindowScene::SetUp();
        PublishAll();
        AddPrefab(SceneTransition::kPrefabPath, game::WindowPrefabs::MakeSceneTransition(m_Sprites));
        AddPrefab(SceneFader::kPrefabPath, game::WindowPrefabs::MakeSceneFader(m_Sprites));
        // The game data loads at the start, before any scene change (a load
        // drops the test's text assets).
        ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
        TavroEngine::Application::LoadSceneByName(Str("Level0"));
        Frame();
        ASSERT_EQ(ActiveScene(), "Level0");
    }
    void TearDown() override
    {
        game::HudController::Instance = nullptr;
        game::MarkerManager::Instance = nullptr;
        game::DungeonDecorator::Instance = nullptr;
        WindowScene::TearDown();
    }

    // The stage scene's singletons, counters and a waiting pop-up, as a
    // running stage leaves them.
    void FillStageStatics()
    {
        GameObject* stage = MakeGameObject("Stage");
        game::HudController::Instance = stage->AddComponent<game::HudController>();
        game::GameFlowManager::Instance = stage->AddComponent<game::GameFlowManager>();
        game::DungeonDecorator::Instance = stage->AddComponent<game::DungeonDecorator>();
        game::MarkerManager::Instance = stage->AddComponent<game::MarkerManager>();
        game::Route::s_Counter = 4;
        game::Condition::NextId = 9;
        game::AchievementTracker::s_UnitBursts = 3;
        game::AchievementTracker::s_BlastKills = 12;
        game::PopupSpawner::ShowNotice(Str("on screen"), nullptr, Str("ok"), nullptr);
        m_Waiting = game::PopupSpawner::ShowNotice(Str("waiting"), nullptr, Str("ok"), nullptr);
    }
    void ExpectStaticsReset()
    {
        EXPECT_EQ(game::HudController::Instance, nullptr);
        EXPECT_EQ(game::GameFlowManager::Instance, nullptr);
        EXPECT_EQ(game::DungeonDecorator::Instance, nullptr);
        EXPECT_EQ(game::MarkerManager::Instance, nullptr);
        EXPECT_EQ(game::Route::s_Counter, 0);
        EXPECT_EQ(game::Condition::NextId, 0);
        EXPECT_EQ(game::AchievementTracker::s_UnitBursts, 0);
        EXPECT_EQ(game::AchievementTracker::s_BlastKills, 0);
        EXPECT_EQ(game::PopupSpawner::waitingPopups->get_Count(), 0);
        EXPECT_FALSE(Object::op_Implicit(m_Waiting));
    }
    static std::string ResetLine()
    {
        std::string line = SceneTransition::kResetLogPrefix;
        for (int32_t i = 0; i < SceneTransition::kResetStepCount; ++i)
            line += std::string(i == 0 ? " " : ", ") + SceneTransition::kResetSteps[i].name;
        return line;
    }
    // Frames until the scene changes (or the limit); the seconds it took.
    double RunUntilScene(const char* scene, double limit)
    {
        const double start = s_Now;
        while (ActiveScene() != scene && s_Now - start < limit)
        {
            Frame();
            if (m_Log.Contains(SceneTransition::kResetLogPrefix) && m_ResetAt < 0)
            {
                m_ResetAt = s_Now - start;
                m_SceneAtReset = ActiveScene();
            }
        }
        return s_Now - start;
    }

    game::PopupSpawner* m_Waiting = nullptr;
    ReportCapture m_Log;
    double m_ResetAt = -1;
    std::string m_SceneAtReset;
};

TEST_F(SceneChangeScene, TheResetStepsRunInTheCurtainsOrder)
{
    const char* const expected[] = {
        "HUD",           "field",           "decorator",       "flow",
        "markers",       "route ids",       "waiting pop-ups", "achievement counters",
        "condition ids", "particle statics"};
    ASSERT_EQ(SceneTransition::kResetStepCount, int32_t(std::size(expected)));
    for (int32_t i = 0; i < SceneTransition::kResetStepCount; ++i)
        EXPECT_STREQ(SceneTransition::kResetSteps[i].name, expected[i]);
}

TEST_F(SceneChangeScene, BothChangesResetBeforeTheLoadAlsoWithTheGamePaused)
{
    struct Case
    {
        bool curtain;
        float timeScale;
        double loadFrom, loadTo; // seconds from the start to the load
    };
    const Case cases[] = {{true, 1.0f, 1.55, 1.65},
                          {true, 0.0f, 1.55, 1.65},
                          {false, 1.0f, 0.24, 0.3},
                          {false, 0.0f, 0.24, 0.3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.curtain ? "curtain" : "fader") + " at scale " +
                     std::to_string(c.timeScale));
        const char* next = ActiveScene() == "Level0" ? "Level1" : "Level0";
        SetTimeScale(c.timeScale);
        FillStageStatics();
        m_ResetAt = -1;
        m_Log.Clear();
        GameObject* changer = c.curtain ? SceneTransition::GoToScene(Str(next))->get_gameObject()
                                        : pravik::NotNull(StartFader(next))->get_gameObject();
        (void)changer;
        const double took = RunUntilScene(next, 5.0);
        EXPECT_EQ(ActiveScene(), next);
        EXPECT_GE(took, c.loadFrom);
        EXPECT_LE(took, c.loadTo);
        // The reset was logged in the frame of the load, with the old scene
        // still up, every step in order.
        EXPECT_EQ(m_Log.CountContaining(ResetLine()), 1);
        EXPECT_NEAR(m_ResetAt, took, 1e-9);
        ExpectStaticsReset();
        // The changer survives the load, finishes over the new scene and goes.
        ASSERT_TRUE(Object::op_Implicit(changer));
        Run(c.curtain ? 3.5 : 1.0);
        EXPECT_FALSE(Object::op_Implicit(changer));
        SetTimeScale(1.0f);
        game::PopupSpawner::currentPopup = nullptr;
    }
}

TEST_F(SceneChangeScene, TheCurtainClosesSpringsAndOpensOnItsTimes)
{
    SceneTransition* curtain = SceneTransition::GoToScene(Str("Level1"));
    auto left = [&] { return curtain->leftDoor->get_transform()->get_localPosition(); };
    auto right = [&] { return curtain->rightDoor->get_transform()->get_localPosition(); };
    // The first step ran at once with the last frame's time.
    const float first = float(kFrame);
    EXPECT_NEAR(left().x, -3.6f + 2.4f * (1.0f - std::cos(first / 2.0f * 3.1415927f)), 1e-4f);
    Run(0.5, 0.01);
    // Half way in time with the ease-in: 1 - cos(pi/4) of the way.
    EXPECT_NEAR(left().x, -3.6f + 2.4f * (1.0f - std::cos((0.5f + first) / 2.0f * 3.1415927f)), 1e-3f);
    EXPECT_NEAR(right().x, -left().x, 1e-6f);
    Run(0.8, 0.01); // 1.3 s: sprung back by 0.5
    EXPECT_NEAR(left().x, -1.7f, 0.01f);
    Run(0.29, 0.01); // 1.59 s: nearly latched
    EXPECT_NEAR(left().x, -1.2f, 0.01f);
    Run(0.02, 0.01);
    EXPECT_EQ(ActiveScene(), "Level1");
    // Eight hooks, four to a door, in flight after the load wait and the
    // hooks' delay.
    Run(1.0, 0.01);
    auto* hooks = curtain->GetComponentsInChildren<game::DoorHook>(false);
    EXPECT_EQ(curtain->leftDoor->GetComponentsInChildren<game::DoorHook>(false)->Length(), 4u);
    EXPECT_EQ(curtain->rightDoor->GetComponentsInChildren<game::DoorHook>(false)->Length(), 4u);
    EXPECT_EQ(hooks->Length(), 8u);
    Run(2.2, 0.01);
    EXPECT_FALSE(Object::op_Implicit(curtain));
}

TEST_F(SceneChangeScene, AHookOvershootsItsEndAndLandsShort)
{
    GameObject* made = game::WindowPrefabs::MakeDoorHook(m_Sprites);
    auto* hook = made->GetComponent<game::DoorHook>();
    made->SetActive(false);
    hook->Launch(false, -3.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(made->get_activeSelf());
    const float flight = hook->flightTime;
    EXPECT_GE(flight, 0.2f);
    EXPECT_LE(flight, 0.35f);
    float furthest = -3.0f;
    while (hook->state == game::DoorHook::kFlying)
    {
        Frame(0.001);
        furthest = std::max(furthest, hook->hookHead->get_transform()->get_position().x);
    }
    EXPECT_NEAR(furthest, 0.0f, 1e-3f); // g reaches 1 at 5/7 of the flight
    EXPECT_EQ(hook->state, game::DoorHook::kLanded);
    const float landed = hook->restPosition.x;
    // It lands where the frame before the landing left it: sin(0.7 pi) of
    // the way less one step of 0.001 s.
    EXPECT_NEAR(landed, -3.0f + 3.0f * std::sin(0.7f * 3.1415927f), 0.02f);
    EXPECT_FLOAT_EQ(hook->restPosition.z, -9.9f);
    // Shaken about its rest, then carried by its door.
    Run(0.1, 0.005);
    Run(0.1, 0.005);
    EXPECT_EQ(hook->state, game::DoorHook::kIdle);
    EXPECT_EQ(hook->shakeOffset.x, 0.0f);
}

TEST_F(SceneChangeScene, TheCurtainScalesUpOnlyOnRelativelyTallerScreens)
{
    struct Case
    {
        int32_t width, height;
        float scale;
    };
    const Case cases[] = {
        {1920, 1080, 1.0f},
        {2560, 1080, 1.0f},
        {480, 540, 2.0f},
        {1024, 768, 1.0f + 90.0f / 270.0f},
        {480, 271, 1.0f + 2.0f / 270.0f},
    };
    for (const Case& c : cases)
    {
        m_App->width = c.width;
        m_App->height = c.height;
        GameObject* holder = MakeGameObject("fit");
        auto* curtain = holder->AddComponent<SceneTransition>(); // fits on its Awake
        const TavroEngine::Vector3 scale = curtain->get_transform()->get_localScale();
        EXPECT_NEAR(scale.x, c.scale, 2.0f / 270.0f + 1e-5f) << c.width << " x " << c.height;
        EXPECT_EQ(scale.x, scale.y);
        EXPECT_EQ(scale.z, 1.0f);
    }
    // The 4:3 screen: extra = 90 pixels (or the float's 91, made even).
    m_App->width = 1024;
    m_App->height = 768;
    auto* curtain = MakeGameObject("fit")->AddComponent<SceneTransition>();
    const float s = curtain->get_transform()->get_localScale().x;
    EXPECT_TRUE(std::abs(s - (1.0f + 90.0f / 270.0f)) < 1e-5f ||
                std::abs(s - (1.0f + 92.0f / 270.0f)) < 1e-5f);
}

TEST_F(SceneChangeScene, TheFadeTestsBeforeItAddsAndALongFrameJumpsToBlack)
{
    SceneFader* fader = StartFader("Level1");
    ASSERT_NE(fader, nullptr);
    auto alpha = [&] { return fader->fadeSprite->GetColor().a; };
    // The first step ran at once with the last frame's time.
    Frame(0.3); // one long frame: full black at once
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    EXPECT_EQ(ActiveScene(), "Level0");
    Frame(0.01); // the next frame resets and loads
    EXPECT_EQ(ActiveScene(), "Level1");
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    Run(0.5, 0.01);
    Frame(0.1);
    EXPECT_NEAR(alpha(), 1.0f - 0.1f / 0.25f, 0.05f);
    Run(0.3, 0.01);
    EXPECT_FALSE(Object::op_Implicit(fader));
}

TEST_F(SceneChangeScene, TwoFadersInOneFrameEachLoadTheirScene)
{
    SceneFader::LoadScene(Str("Level1"));
    SceneFader::LoadScene(Str("Level0"));
    EXPECT_EQ(Faders().size(), 2u);
    ReportCapture log;
    Run(0.4, 0.01);
    EXPECT_EQ(log.CountContaining(SceneTransition::kResetLogPrefix), 2);
    EXPECT_EQ(ActiveScene(), "Level0"); // the later request loads last
    Run(1.0, 0.01);
    EXPECT_EQ(Faders().size(), 0u);
}

TEST_F(SceneChangeScene, TheProgressResetAsksFirstAndWipesOnlyWhenConfirmed)
{
    auto* reset = MakeGameObject("Reset")->AddComponent<game::ProgressReset>();
    {
        // Without the player data nothing is asked and nothing changes.
        ReportCapture log;
        reset->ResetAll();
        EXPECT_TRUE(log.Contains(game::ProgressReset::kMissingMessage));
        EXPECT_EQ(game::PopupSpawner::currentPopup, nullptr);
        EXPECT_FALSE(reset->ConfirmReset());
    }
    game::UserDataManager* data = game::UserDataManager::get_Instance();
    ASSERT_NE(data, nullptr);
    data->progress->SetTotalExp(500);
    for (const char* key : game::ProgressReset::kDeletedKeys)
        TavroEngine::PlayerPrefs::SetInt(Str(key), 1);

    reset->ResetAll();
    game::PopupSpawner* ask = game::PopupSpawner::currentPopup;
    ASSERT_NE(ask, nullptr);
    ask->OnThirdButton(); // declined
    EXPECT_EQ(data->progress->get_TotalExp(), 500);
    EXPECT_EQ(Faders().size(), 0u);

    reset->ResetAll();
    ask = game::PopupSpawner::currentPopup;
    ASSERT_NE(ask, nullptr);
    ask->OnSecondButton(); // confirmed
    EXPECT_EQ(data->progress->get_TotalExp(), 0);
    for (const char* key : game::ProgressReset::kDeletedKeys)
        EXPECT_FALSE(TavroEngine::PlayerPrefs::HasKey(Str(key))) << key;
    EXPECT_EQ(Faders().size(), 1u);
}

} // namespace
} // namespace SceneChangeTests
