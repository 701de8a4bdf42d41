/*
 * Runs the game's flow manager by hand on a small stage, with a recording HUD and scripted
 * services around it. A test calls MakeStage to publish the layout and set the player's level,
 * then StartFlow or StartFlowWith to build and start the manager, then Step, RunFor and Kill to
 * move it on. Much of the state involved is static and outlives a test, so SetUp and TearDown both
 * reset it.
 */
#include "tests/game/flow/StageFlowScene.h"

#include "game/audio/GameSound.h"
#include "game/board/FieldCamera.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/player/LeaderboardManager.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/text/TextLocalizer.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "runtime/settings/TimeManager.h"

namespace GameTests
{

// Shared by every RecordingHud, so results can be read without the HUD object; SetUp empties all
// three lists.
std::vector<ResultShown> RecordingHud::results;
std::vector<std::pair<int32_t, int32_t>> RecordingHud::scoreResults;
std::vector<std::pair<int32_t, std::string>> RecordingHud::lines;
pravik::MethodInfo kHudMethods[] = {
    PRAVIK_CTOR(RecordingHud, game::kPublicMethod),
    PRAVIK_METHOD(RecordingHud, ShowResult, game::kVirtualMethod),
    PRAVIK_METHOD(RecordingHud, ShowScoreResult, game::kVirtualMethod),
    PRAVIK_METHOD(RecordingHud, RefreshSpeedToggle, game::kVirtualMethod),
    PRAVIK_METHOD(RecordingHud, ToggleMenuDrawer, game::kVirtualMethod),
    PRAVIK_METHOD(RecordingHud, ShowLine, game::kVirtualMethod),
};
pravik::FieldInfo kHudFields[] = {
    PRAVIK_FIELD(RecordingHud, toggleRefreshes, pravik::kFieldPublic),
    PRAVIK_FIELD(RecordingHud, drawerToggles, pravik::kFieldPublic),
};
PRAVIK_DEFINE_CLASS(RecordingHud, {.image = game::kGameImage,
                                   .nameSpace = "GameTests",
                                   .name = "RecordingHud",
                                   .fields = kHudFields,
                                   .methods = kHudMethods});
} // namespace GameTests

// The base scene comes first because the data repository used at the end must exist by then. The
// in-memory preferences are put in place before the options and texts are reset, and the service
// script is cleared before the services are installed.
void StageFlowScene::SetUp()
{
    TrapScene::SetUp();
    SetPlayerPrefsStore(&m_Preferences);
    game::PlayerOptions::ResetForNewRun();
    game::TextLocalizer::ResetForNewRun();
    game::GameSound::Reset();
    game::LeaderboardManager::ResetForNewRun();
    GameTests::RecordingHud::results.clear();
    GameTests::RecordingHud::scoreResults.clear();
    GameTests::RecordingHud::lines.clear();
    GameTests::ScriptedServices::ResetScript();
    m_Services = GameTests::ScriptedServices::Install();
    // The kind every test kills: 5 gold and 10 experience.
    auto* entity = pravik::New<game::EntityInfo>();
    // Filed under the same kind that Kill reports, so the flow finds these rewards when it looks
    // the kill up.
    entity->index = game::EntityType(kKillType);
    entity->gold = 5;
    entity->exp = 10;
    game::DataRepository::Instance->entities->set_Item(game::EntityType(kKillType), entity);
}

// Undoes what a test may have changed in static state, including the stage overrides, the
// leaderboard clock and the time scale. The preferences store is detached because it is a member
// of this fixture and ends with it.
void StageFlowScene::TearDown()
{
    game::UserDataManager::set_CurrentStage(nullptr);
    game::UserDataManager::set_OverrideKey(nullptr);
    game::UserDataManager::set_OverrideFlag(false);
    GameTests::ScriptedServices::Uninstall();
    game::LeaderboardManager::ResetForNewRun();
    game::LeaderboardManager::s_ClockOverride = nullptr;
    game::PlayerOptions::ResetForNewRun();
    game::TextLocalizer::ResetForNewRun();
    game::GameSound::Reset();
    TavroEngine::Time::set_timeScale(1.0f);
    SetPlayerPrefsStore(nullptr);
    TrapScene::TearDown();
}

// Call it before starting the flow, which works on the current stage. The layout is written as
// JSON with the gold spliced in: 50 gives "startGold": 50.
void StageFlowScene::MakeStage(int32_t startGold, int32_t playerLevel)
{
    m_Documents["levels/flowtest"] = R"({"route": [], "startGold": )" + std::to_string(startGold) +
                                     R"(, "field": ["00000", "00000", "00000", "00000", "00000"]})";
    Publish();
    m_StageInfo = pravik::New<game::StageInfo>();
    m_StageInfo->uniqueID = System::String::New("s1");
    m_StageInfo->level = System::String::New("flowtest");
    m_StageInfo->wave = System::String::New("flowwaves");
    m_StageInfo->baseEXP = 100;
    m_StageInfo->gemBonus = 2;
    game::DataRepository::Instance->stages->Add(m_StageInfo);
    game::UserDataManager::set_CurrentStage(m_StageInfo);
    game::UserProgress* progress = game::UserDataManager::get_Progress();
    // The level is not stored directly but follows from total experience, so the experience for
    // that level is set and the assertion checks that it reads back as the same level.
    progress->TotalExp = game::DataRepository::GetTotalExpForLevel(playerLevel);
    ASSERT_EQ(progress->GetPlayerLevel(), playerLevel);
    game::UserDataManager::Instance->ApplyLevelRewards(); // as the save that reached the level did
}

// The HUD, waves, board and camera are wired first and prepare runs after them, so it can replace
// any of these references. An empty function is skipped, which is how StartFlow uses it. The start
// message goes last, since the manager's start should see all references set.
void StageFlowScene::StartFlowWith(const std::function<void(game::GameFlowManager*)>& prepare)
{
    TavroEngine::GameObject* stage = MakeGameObject("Stage");
    m_Hud = stage->AddComponent<GameTests::RecordingHud>();
    game::HudController::Instance = m_Hud;
    m_Waves = stage->AddComponent<game::WaveController>();
    m_Stage = stage->AddComponent<game::GameFlowManager>();
    m_Stage->hud = m_Hud;
    m_Stage->waveController = m_Waves;
    m_Stage->board = m_Board;
    TavroEngine::GameObject* rig = MakeGameObject("Rig");
    m_Camera = rig->AddComponent<game::FieldCamera>();
    m_Camera->view = MakeGameObject("View", rig)->get_transform();
    m_Stage->cameraRig = m_Camera;
    if (prepare)
        prepare(m_Stage);
    StartPending(); // the engine's start message
}

// Needs a started flow, as m_Stage is used unchecked. Time moves first so that Update sees the new
// frame's time. The delayed calls advance by their own fixed step, whatever seconds is.
void StageFlowScene::Step(double seconds)
{
    s_Now += seconds;
    m_Clock->Update();
    m_Time = m_Clock->GetCurTime();
    m_Stage->Update();
    m_Calls->Update(kDelayedCallFixedTime);
    EndFrame();
}

void StageFlowScene::RunFor(double seconds, double step)
{
    // Adding 0.5 rounds to the nearest frame: 0.3 / 0.1 comes out just below 3 in floating point
    // and would be cut to 2. A time under half a step runs no frame.
    const int frames = int(seconds / step + 0.5);
    for (int i = 0; i < frames; ++i)
        Step(step);
}

// Reports a kill straight to the flow manager; no unit is created or destroyed.
void StageFlowScene::Kill(int32_t reason, int32_t combo)
{
    m_Stage->ReportKill(kKillType, 1, reason, -1, combo, TavroEngine::Vector2(0.1f, 0.1f));
}
