#pragma once
// A stage scene for the flow manager: the trap scene's board, clock and
// physics, a fresh save in a temporary folder, preferences in memory, a HUD
// that records what it is told, a wave feed the test scripts, game services
// whose answers the test holds back and releases (sign-in, errors, delays),
// and a stage "s1" on a layout the test writes. Each frame runs the flow
// manager's Update, then the routines due.
#include <functional>
#include <string>
#include <vector>

#include "game/data/StageInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/HudController.h"
#include "game/waves/WaveController.h"
#include "platform/pravik/collections/List.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/game/player/ScriptedServices.h"
#include "tests/game/traps/TrapScene.h"

namespace game
{
class FieldCamera;
}

namespace GameTests
{

struct ResultShown
{
    bool won;
    int32_t stars;
    int32_t exp;
    int32_t previousBest;
    bool firstClear;
};

class RecordingHud final : public game::HudController
{
    PRAVIK_OBJECT(RecordingHud, game::HudController)
public:
    void Ctor() { game::HudController::Ctor(); }
    void ShowResult(bool won, int32_t stars, int32_t exp, int32_t best, bool first) override
    {
        results.push_back({won, stars, exp, best, first});
    }
    void ShowScoreResult(int32_t exp, int32_t best) override { scoreResults.push_back({exp, best}); }
    void RefreshSpeedToggle() override { ++toggleRefreshes; }
    void ToggleMenuDrawer() override { ++drawerToggles; }

    // Recorded in plain memory the collector does not scan: no managed
    // reference in them. Cleared by the fixture.
    static std::vector<ResultShown> results;
    static std::vector<std::pair<int32_t, int32_t>> scoreResults;
    static std::vector<std::pair<int32_t, std::string>> lines;
    int32_t toggleRefreshes;
    int32_t drawerToggles;

public:
    void ShowLine(System::String* text, int32_t index, TavroEngine::Color) override
    {
        lines.emplace_back(index, System::String::ToUtf8(text));
    }
};

} // namespace GameTests

class StageFlowScene : public TrapScene
{
public:
    static constexpr int32_t kKillType = 3;

    void SetUp() override;
    void TearDown() override;

    // The stage "s1" (baseEXP 100, gemBonus 2) on a 5 x 5 layout with the
    // start gold, current, and a player at the level.
    void MakeStage(int32_t startGold, int32_t playerLevel);
    // A flow manager with the recording HUD and the wave feed, started.
    void StartFlow() { StartFlowWith({}); }
    // The same, with the scene references `prepare` sets before the start.
    void StartFlowWith(const std::function<void(game::GameFlowManager*)>& prepare);
    // One frame: the clock, the flow's Update, the routines due.
    void Step(double seconds);
    void RunFor(double seconds, double step = 0.1);
    void Kill(int32_t reason = 0, int32_t combo = 1);

    TypedMemoryPreferences m_Preferences;
    game::GameFlowManager* m_Stage = nullptr;
    GameTests::RecordingHud* m_Hud = nullptr;
    game::WaveController* m_Waves = nullptr;
    game::FieldCamera* m_Camera = nullptr;
    GameTests::ScriptedServices* m_Services = nullptr;
    game::StageInfo* m_StageInfo = nullptr;
};
