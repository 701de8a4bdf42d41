// The wave controller on a two-route board with a stepped clock: the set-up
// from the resources or a custom level's folder, the schedule of timed,
// repeated and typed groups under the interval scale, the countdown and its
// early call, captions and warnings on the HUD, bosses, endless play, and
// wave documents that must not start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/audio/GameSound.h"
#include "game/board/Route.h"
#include "game/data/StageInfo.h"
#include "game/hud/RouteTrail.h"
#include "game/player/UserDataManager.h"
#include "game/text/TextLocalizer.h"
#include "game/waves/WaveController.h"
#include "platform/pravik/collections/List.h"
#include "tests/game/traps/TrapScene.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace GameTests
{

// A HUD that notes the wave calls and the lines it is told to show; its
// between-waves state is the real HUD's (the flow's next-wave button).
class WaveHud final : public game::HudController
{
    PRAVIK_OBJECT(WaveHud, game::HudController)
public:
    // One shown line: index is the HUD line it was written to, 0 for captions and 1 for warnings
    // and cheers, and at is the clock when it was shown.
    struct Line
    {
        int32_t index;
        std::string text;
        TavroEngine::Color colour;
        double at;
    };
    void Ctor() { game::HudController::Ctor(); }
    void ShowLine(System::String* text, int32_t index, TavroEngine::Color colour) override
    {
        lines.push_back({index, System::String::ToUtf8(text), colour, s_Clock ? *s_Clock : 0.0});
    }
    // These overrides note the call and leave out the base class; the shared list keeps the calls
    // in the order the controller made them.
    void SetWaves(game::WaveList*) override { calls.push_back("waves"); }
    void SetEndlessWaves(game::WaveList*) override { calls.push_back("endless waves"); }
    void AddWave(game::WaveInfo* wave) override { calls.push_back("add " + std::to_string(wave->wave)); }
    void PanCameraTo(TavroEngine::Vector2 point) override
    {
        calls.push_back("pan " + std::to_string(point.x) + "," + std::to_string(point.y));
    }

    // Plain memory the collector does not scan: no managed references.
    static std::vector<Line> lines;
    static std::vector<std::string> calls;
    // Points at the fixture's m_Elapsed, so it must be set back to null before the fixture is
    // destroyed.
    static const double* s_Clock;
};

std::vector<WaveHud::Line> WaveHud::lines;
std::vector<std::string> WaveHud::calls;
const double* WaveHud::s_Clock = nullptr;

namespace
{
// WaveHud is added with AddComponent like a managed class, so it has a class record with its
// constructor in this table.
pravik::MethodInfo kWaveHudMethods[] = {PRAVIK_CTOR(WaveHud, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(WaveHud, {.image = game::kGameImage,
                              .nameSpace = "GameTests",
                              .name = "WaveHud",
                              .methods = kWaveHudMethods});

} // namespace GameTests

namespace WaveControllerTests
{
namespace
{
using game::WaveController;
using GameTests::WaveHud;
using System::String;

struct Spawn
{
    double at; // seconds since the waves started
    int32_t kind;
    int32_t route;
};

class WaveScene : public TrapScene
{
protected:
    // The frame length. Waits end on a frame, so the time tolerances below are written as a few of
    // these steps.
    static constexpr double kStep = 0.01;

    void SetUp() override
    {
        // The base comes first because the board, the library and the flow used below are its
        // work.
        TrapScene::SetUp();
        WaveHud::lines.clear();
        WaveHud::calls.clear();
        WaveHud::s_Clock = &m_Elapsed;
        game::GameSound::Reset();
        // A corridor with two routes from its entrance.
        m_Board->DiscardBoard();
        // Ends the frame between the two boards, so that the discarded one is gone before the new
        // one is built; the route counter is then reset so that the new routes are numbered 0 and
        // 1.
        EndFrame();
        game::Route::ResetCounter();
        ASSERT_TRUE(BuildBoard({"11111", "a0007", "11111"}, R"([["a", "7"], ["a"]])"));
        ASSERT_EQ(m_Board->get_Routes()->get_Count(), 2);

        // A still unit of each kind 0-30, its kind in its record.
        TavroEngine::GameObject* library = m_Library->get_gameObject();
        // Indexed by kind, so 31 entries for 0 to 30. The units stand still and stay alive, which
        // lets the tests count them at the end.
        m_Library->unitPrefabs = pravik::Array<TavroEngine::GameObject*>::New(31);
        for (int32_t kind = 0; kind <= 30; ++kind)
        {
            TavroEngine::GameObject* prefab =
                MakeGameObject(("Unit" + std::to_string(kind)).c_str(), library);
            prefab->AddComponent<GameTests::StillUnit>()->kind = kind;
            m_Library->unitPrefabs->Data()[kind] = prefab;
            // The prefabs are live objects that a search by type finds too; Step uses this set to
            // leave them out.
            m_Prefabs.insert(prefab->GetComponent<game::Unit>());
        }

        TavroEngine::GameObject* hud = MakeGameObject("WaveHud");
        m_Hud = hud->AddComponent<WaveHud>();
        game::HudController::Instance = m_Hud;
        m_Flow->hud = m_Hud;
        m_Flow->board = m_Board;
        // At a scale of 1 the times in a wave document are plain seconds.
        m_Flow->intervalScale = 1.0f;
        m_Waves = MakeGameObject("Waves")->AddComponent<WaveController>();
        m_Flow->waveController = m_Waves;
        m_Flow->nextWaveButton = MakeGameObject("NextWave");
        m_Flow->nextWaveButton->SetActive(false);
        m_ButtonShown.clear();

        m_Stage = pravik::New<game::StageInfo>();
        m_Stage->uniqueID = String::New("wavetest");
        m_Stage->wave = String::New("wavetest");
        m_Stage->altKey = String::Empty();
        game::UserDataManager::set_CurrentStage(m_Stage);
    }

    void TearDown() override
    {
        // The current stage and the custom level root are static, so a test that set them would
        // otherwise change the next one.
        game::UserDataManager::set_CurrentStage(nullptr);
        game::FieldManager::SetCustomLevelRoot(nullptr);
        WaveHud::s_Clock = nullptr;
        TrapScene::TearDown();
    }

    void PublishWaves(const std::string& json)
    {
        // LoadWaves looks the document up under waves/ and the stage's wave name, so this has to
        // run before it.
        m_Documents["waves/wavetest"] = json;
        Publish();
    }

    // One frame: the clock, the controller's frame, the routines due, then
    // the units that entered during it.
    void Step()
    {
        Frame(kStep);
        m_Elapsed += kStep;
        // The test drives Update itself, and skips it once the controller has been destroyed.
        if (TavroEngine::Object::op_Implicit(m_Waves))
            m_Waves->Update();
        // Units of one frame in the order they were made (instance ids grow
        // in magnitude).
        std::vector<game::Unit*> fresh;
        // The set's insert reports success just once for a unit, so a unit is recorded on the
        // frame it is first seen, however long it lives.
        for (game::Unit* unit : *TavroEngine::Object::FindObjectsOfType<game::Unit>())
            if (!m_Prefabs.count(unit) && m_Seen.insert(unit).second)
                fresh.push_back(unit);
        // The search promises no order, so units made in one frame are sorted by the size of their
        // id. The id is widened to 64 bits first because the absolute value of INT32_MIN does not
        // fit in 32.
        std::sort(fresh.begin(), fresh.end(),
                  [](game::Unit* a, game::Unit* b)
                  { return std::abs(int64_t(a->GetInstanceID())) < std::abs(int64_t(b->GetInstanceID())); });
        for (game::Unit* unit : fresh)
            m_Spawns.push_back({m_Elapsed, unit->kind, unit->routeId});
        // The next-wave button's changes, shown or hidden.
        const bool shown = m_Flow->nextWaveButton->get_activeSelf();
        // An empty list counts as hidden: nothing is noted until the button first shows, and then
        // one entry per change. Hidden, shown, shown, hidden becomes true, false.
        if (m_ButtonShown.empty() ? shown : m_ButtonShown.back() != shown)
            m_ButtonShown.push_back(shown);
    }
    template <typename Condition> void StepUntil(Condition condition, double limit)
    {
        const double end = m_Elapsed + limit;
        // The limit is in seconds of the stepped clock. Running into it is no failure here, so a
        // caller that needs the condition has to check it afterwards.
        while (!condition() && m_Elapsed < end)
            Step();
    }
    void StepFor(double seconds)
    {
        // Half a step is taken off because 0.01 added up is not exact: for 0.2 s from zero the end
        // is 0.195, reached after 20 steps, where a sum just below 0.2 would have cost a 21st.
        const double end = m_Elapsed + seconds - kStep / 2;
        while (m_Elapsed < end)
            Step();
    }

    void Start()
    {
        // Spawn times and limits count from the start of the waves, so the clock goes back to zero
        // first.
        m_Elapsed = 0.0;
        m_Waves->StartWaves();
    }

    std::vector<std::string> Lines(int32_t index) const
    {
        std::vector<std::string> texts;
        for (const auto& line : WaveHud::lines)
            if (line.index == index)
                texts.push_back(line.text);
        return texts;
    }

    WaveHud* m_Hud = nullptr;
    std::vector<bool> m_ButtonShown;
    WaveController* m_Waves = nullptr;
    game::StageInfo* m_Stage = nullptr;
    std::set<game::Unit*> m_Prefabs;
    std::set<game::Unit*> m_Seen;
    std::vector<Spawn> m_Spawns;
    double m_Elapsed = 0.0;
};

// The two-wave stage the flow is checked on.
const char* kTwoWaves = R"({"waves": [
    {"wave": 1, "postDelay": 10, "spawn": [
        {"type": 3, "routes": [0, 1], "count": 3, "interval": 2},
        {"timeOffset": 1, "type": 5}]},
    {"wave": 2, "postDelay": 40, "spawn": [
        {"types": [1, 2], "routes": [0, 1], "typeInterval": 0.5, "interval": 1}]}]})";

TEST_F(WaveScene, TwoWavesRunOnScheduleWithTheIntervalScaleAndAnEarlyCall)
{
    PublishWaves(kTwoWaves);
    // Stretches the waits inside a wave: offset 1 becomes 1.3 s, interval 2 becomes 2.6 s and
    // typeInterval 0.5 becomes 0.65 s. The pause between waves stays at 15 s.
    m_Flow->intervalScale = 1.3f;
    m_Flow->battleStarted = true;
    const int32_t goldBefore = m_Flow->get_Gold();
    m_Waves->LoadWaves(m_Flow);
    ASSERT_EQ(m_Waves->GetWaveCount(), 2);
    EXPECT_EQ(WaveHud::calls, (std::vector<std::string>{"waves"}));
    Start();

    // The first wave comes at once, without a caption.
    StepUntil([&] { return m_Waves->IsBetweenWaves(); }, 20.0);
    ASSERT_TRUE(m_Waves->IsBetweenWaves());
    EXPECT_TRUE(Lines(0).empty());
    const double tolerance = 3 * kStep;
    ASSERT_EQ(m_Spawns.size(), 7u);
    EXPECT_EQ(m_Spawns[0].kind, 5);
    EXPECT_EQ(m_Spawns[0].route, 0);
    EXPECT_NEAR(m_Spawns[0].at, 1.3, tolerance) << "the timed spawn first, its offset scaled";
    const double repeats[] = {1.3, 3.9, 6.5};
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 2; ++r)
        {
            // Spawns come in pairs after the timed one, route 0 before route 1: for i = 2 and r =
            // 1 the index is 1 + 4 + 1 = 6.
            const Spawn& spawn = m_Spawns[size_t(1 + 2 * i + r)];
            EXPECT_EQ(spawn.kind, 3);
            EXPECT_EQ(spawn.route, r);
            // Each wait may end a frame late and the delays add up, so later repeats get more
            // slack.
            EXPECT_NEAR(spawn.at, repeats[i], tolerance * (i + 1)) << "repeat " << i;
        }
    // The wave ends after the last repeat's wait (6.5 + 2.6); the pause
    // after it is never shorter than 15 s.
    EXPECT_NEAR(m_Elapsed, 9.1, 5 * kStep);
    EXPECT_NEAR(m_Waves->get_Countdown(), 15.0f, 2 * kStep);
    // The first wave, which has no caption, is not counted as announced.
    EXPECT_EQ(m_Waves->get_WavesAnnounced(), 0);
    EXPECT_EQ(m_Flow->get_LivingUnits(), 7);

    // Called early with 10 s left: 50 gold, the countdown drains at a
    // growing speed (1 + 30 t: t + 15 t^2 = 10 after 0.78 s).
    StepUntil([&] { return m_Waves->get_Countdown() <= 10.0f; }, 10.0);
    ASSERT_TRUE(m_Flow->StartBattle());
    EXPECT_EQ(m_Flow->get_Gold(), goldBefore + game::GameFlowManager::kEarlyCallGold);
    // The call does not release the wave at once: the request stays pending while the rest of the
    // countdown runs off.
    EXPECT_TRUE(m_Waves->IsRequestPending());
    const double called = m_Elapsed;
    StepUntil([&] { return !m_Waves->IsBetweenWaves(); }, 5.0);
    ASSERT_FALSE(m_Waves->IsBetweenWaves());
    EXPECT_NEAR(m_Elapsed - called, 0.78, 3 * kStep);
    EXPECT_FALSE(m_Waves->IsRequestPending());
    ASSERT_EQ(Lines(0).size(), 1u);
    EXPECT_EQ(Lines(0)[0],
              String::ToUtf8(game::TextLocalizer::Get(String::New(WaveController::kFinalWaveKey))))
        << "the last wave gets the final caption";
    EXPECT_EQ(WaveHud::lines[0].colour, TavroEngine::Color::get_white());
    EXPECT_EQ(m_Waves->get_WavesAnnounced(), 1);

    // Wave 2: kind 1 on both routes, 0.65 s, kind 2 on both, 0.65 s, then
    // the 1.3 s interval; then the waves are done.
    const double announced = m_Elapsed;
    StepUntil([&] { return m_Waves->get_AllWavesDone(); }, 10.0);
    ASSERT_TRUE(m_Waves->get_AllWavesDone());
    ASSERT_EQ(m_Spawns.size(), 11u);
    // A pointer into the vector, taken after the last step; a further spawn could move the storage
    // and leave it dangling.
    const Spawn* second = &m_Spawns[7];
    const int32_t kinds[] = {1, 1, 2, 2};
    const double offsets[] = {0.0, 0.0, 0.65, 0.65};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(second[i].kind, kinds[i]);
        EXPECT_EQ(second[i].route, i % 2);
        EXPECT_NEAR(second[i].at - announced, offsets[i], tolerance) << i;
    }
    // The type wait also follows the last kind, so two of 0.65 s come before the interval of 1.3
    // s: 2.6 s in all.
    EXPECT_NEAR(m_Elapsed - announced, 0.65 + 0.65 + 1.3, 4 * kStep);
    EXPECT_EQ(m_Flow->get_LivingUnits(), 11);
    // The last wave has a postDelay of 40, yet no pause follows it.
    EXPECT_FALSE(m_Waves->IsBetweenWaves());
}

TEST_F(WaveScene, CaptionsNameTheWaveAndPausesFollowThePostDelay)
{
    PublishWaves(R"({"waves": [
        {"postDelay": 40, "spawn": [{"type": 0}]},
        {"postDelay": 0, "spawn": [{"type": 0, "count": 3, "interval": 1}]},
        {"spawn": [{"type": 0}]}]})");
    m_Waves->LoadWaves(m_Flow);
    Start();
    StepUntil([&] { return m_Waves->IsBetweenWaves(); }, 5.0);
    EXPECT_NEAR(m_Waves->get_Countdown(), 40.0f, 2 * kStep) << "postDelay 40 gives 40";
    StepUntil([&] { return !m_Waves->IsBetweenWaves(); }, 45.0);
    const double second = m_Elapsed;
    StepUntil([&] { return m_Waves->IsBetweenWaves(); }, 10.0);
    EXPECT_NEAR(m_Elapsed - second, 3.0, 4 * kStep) << "count 3 runs three times, a wait after each";
    EXPECT_NEAR(m_Waves->get_Countdown(), 15.0f, 2 * kStep) << "postDelay 0 still gives 15";
    StepUntil([&] { return m_Waves->get_AllWavesDone(); }, 20.0);
    const std::string caption =
        String::ToUtf8(game::TextLocalizer::Get(String::New(WaveController::kWaveCaptionKey)));
    const std::string last =
        String::ToUtf8(game::TextLocalizer::Get(String::New(WaveController::kFinalWaveKey)));
    // Three waves give two captions, as the first comes without one: the second is named by number
    // and the third, being the last, gets the final text.
    EXPECT_EQ(Lines(0), (std::vector<std::string>{caption + " 2", last}));
    EXPECT_EQ(m_Spawns.size(), 5u);
    EXPECT_EQ(WaveHud::calls, (std::vector<std::string>{"waves"}));
    // The HUD shows the next-wave button between the waves and hides it as
    // each wave comes.
    EXPECT_EQ(m_ButtonShown, (std::vector<bool>{true, false, true, false}));
}

TEST_F(WaveScene, TypedGroupsAlternateTheirKindsAndKindTwentyNineWarnsOfItsRoute)
{
    PublishWaves(R"({"waves": [{"spawn": [
        {"types": [0, 29], "routes": [1, 0], "typeInterval": 0.5, "interval": 2, "count": 2}]}]})");
    m_Waves->LoadWaves(m_Flow);
    Start();
    StepUntil([&] { return m_Waves->get_AllWavesDone(); }, 20.0);
    ASSERT_EQ(m_Spawns.size(), 8u);
    // One repeat goes through the kinds in order and sends each down the routes in the order
    // listed, 1 before 0.
    const int32_t kinds[] = {0, 0, 29, 29, 0, 0, 29, 29};
    const int32_t routes[] = {1, 0, 1, 0, 1, 0, 1, 0};
    // The second repeat starts after two type waits and the interval: 0.5 + 0.5 + 2 = 3.0.
    const double at[] = {0, 0, 0.5, 0.5, 3.0, 3.0, 3.5, 3.5};
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(m_Spawns[i].kind, kinds[i]) << i;
        EXPECT_EQ(m_Spawns[i].route, routes[i]) << i;
        EXPECT_NEAR(m_Spawns[i].at - m_Spawns[0].at, at[i], 4 * kStep) << i;
    }
    // Each kind-29 spawn pans to its route's start, warns in red on line 1
    // and switches to the warning track.
    const std::vector<std::string> warnings = Lines(1);
    // Kind 29 enters on two routes in two repeats, which makes four warnings; kind 0 gives none.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_EQ(warnings[0],
              String::ToUtf8(game::TextLocalizer::Get(String::New(WaveController::kSpawnWarningKey))));
    for (const auto& line : WaveHud::lines)
    {
        if (line.index == 1)
        {
            EXPECT_EQ(line.colour, TavroEngine::Color::get_red());
        }
    }
    int pans = 0;
    for (const std::string& call : WaveHud::calls)
        pans += call.starts_with("pan ");
    EXPECT_EQ(pans, 4);
    EXPECT_EQ(String::ToUtf8(game::GameSound::musicTrack), WaveController::kWarningTrack);
}

TEST_F(WaveScene, ABossWaveRepeatsItsGroupsWhileTheBossLives)
{
    PublishWaves(R"({"waves": [{"boss": 25, "boss_route": 1, "spawn": [
        {"type": 0, "interval": 1}, {"type": 2, "route": 1, "interval": 1}]}]})");
    m_Waves->LoadWaves(m_Flow);
    Start();
    StepFor(4.5);
    ASSERT_FALSE(m_Spawns.empty());
    EXPECT_EQ(m_Spawns[0].kind, 25);
    EXPECT_EQ(m_Spawns[0].route, 1);
    game::Unit* boss = m_Waves->get_Boss();
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(boss));
    // Passes of both groups: 0 on route 0, then 2 on route 1, a second apart.
    ASSERT_GE(m_Spawns.size(), 5u);
    // Odd entries are kind 0 and even ones kind 2, because the boss takes entry 0 and a pass runs
    // both groups in turn.
    for (size_t i = 1; i < m_Spawns.size(); ++i)
        EXPECT_EQ(m_Spawns[i].kind, i % 2 == 1 ? 0 : 2) << i;
    EXPECT_EQ(Lines(1).size(), 1u) << "the boss's route is warned of";
    // Destroyed outright instead of killed by damage: what ends the wave is that the object is
    // gone.
    TavroEngine::Object::Destroy(boss->get_gameObject());
    StepUntil([&] { return m_Waves->get_AllWavesDone(); }, 5.0);
    EXPECT_TRUE(m_Waves->get_AllWavesDone()) << "the wave ends with the boss";
}

TEST_F(WaveScene, ABossWaveWithoutRepeatedGroupsWaitsAFrameAPassUntilTheBossIsGone)
{
    PublishWaves(R"({"waves": [{"boss": 25, "spawn": [{"timeOffset": 0.5, "type": 0}]}]})");
    m_Waves->LoadWaves(m_Flow);
    Start();
    StepFor(3.0); // returns: the pass yields every frame
    // The boss and the one timed spawn; a group with a timeOffset is not repeated with the passes.
    ASSERT_EQ(m_Spawns.size(), 2u);
    EXPECT_FALSE(m_Waves->get_AllWavesDone());
    TavroEngine::Object::Destroy(m_Waves->get_Boss()->get_gameObject());
    StepFor(0.1);
    EXPECT_TRUE(m_Waves->get_AllWavesDone());
}

TEST_F(WaveScene, StoppingEndsEveryRoutine)
{
    PublishWaves(R"({"waves": [{"spawn": [{"type": 0, "count": 10, "interval": 1}]}]})");
    m_Waves->LoadWaves(m_Flow);
    Start();
    StepFor(2.5);
    // Three units by 2.5 s, at 0, 1 and 2 s; the 3 s waited after the stop would bring three more
    // if the routine still ran.
    const size_t before = m_Spawns.size();
    m_Waves->StopWaves();
    EXPECT_TRUE(m_Waves->get_AllWavesDone());
    StepFor(3.0);
    EXPECT_EQ(m_Spawns.size(), before);
}

TEST_F(WaveScene, EndlessPlayGrowsItsListAtEachAnnouncementAndRepeatsForOneTitle)
{
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run)
    {
        // The title on the board's layout is what the generator is seeded from, so both runs get
        // the same one.
        m_Board->layout->title = String::New("Echo Crypt");
        auto* waves = MakeGameObject("Endless")->AddComponent<WaveController>();
        waves->StartEndless(m_Flow);
        ASSERT_TRUE(waves->endless);
        ASSERT_EQ(waves->GetWaveCount(), 11);
        std::string described;
        for (game::WaveInfo* wave : *waves->get_Waves()->waves)
        {
            described += std::to_string(wave->wave) + ":";
            for (game::SpawnGroupInfo* group : *wave->spawn)
                described += " " + std::to_string(group->type) + "x" + std::to_string(group->count);
            described += "\n";
        }
        runs.push_back(described);
        // The first run's controller takes the place of the fixture's, so that Step and the flow
        // drive it. The second is there for its list alone and is destroyed.
        if (run == 0)
        {
            EXPECT_EQ(WaveHud::calls, (std::vector<std::string>{"endless waves"}));
            m_Waves = waves;
            m_Flow->waveController = waves;
        }
        else
            TavroEngine::Object::Destroy(waves->get_gameObject());
    }
    EXPECT_EQ(runs[0], runs[1]) << "one title, the same eleven waves";

    // Two waves on: each announcement adds one wave; the countdown is 15 s.
    Start();
    StepUntil([&] { return m_Waves->IsBetweenWaves(); }, 60.0);
    ASSERT_TRUE(m_Waves->IsBetweenWaves());
    EXPECT_NEAR(m_Waves->get_Countdown(), 15.0f, 2 * kStep);
    StepUntil([&] { return !m_Waves->IsBetweenWaves(); }, 20.0);
    EXPECT_EQ(m_Waves->GetWaveCount(), 12);
    EXPECT_EQ(WaveHud::calls.back(), "add 12");
    const std::string caption =
        String::ToUtf8(game::TextLocalizer::Get(String::New(WaveController::kWaveCaptionKey)));
    // No final caption here: an endless list has no last wave.
    EXPECT_EQ(Lines(0), (std::vector<std::string>{caption + " 2"}));
    EXPECT_TRUE(Lines(1).empty());
}

TEST_F(WaveScene, EveryTenthEndlessWaveIsCheeredInCyanAndLaterWavesRaiseTheDifficulty)
{
    m_Board->layout->title = String::New("Echo Crypt");
    m_Waves->StartEndless(m_Flow);
    m_Waves->waveIndex = 9; // the tenth wave is next
    // Puts the controller into a pause with half a second left, so that nine waves need not be
    // played; this relies on StartWaves keeping these values.
    m_Waves->countdown = 0.5f;
    m_Waves->betweenWaves = true;
    Start();
    StepUntil([&] { return m_Waves->get_WavesAnnounced() == 1; }, 5.0);
    ASSERT_EQ(Lines(1), (std::vector<std::string>{WaveController::kTenthWaveMessage}));
    EXPECT_EQ(WaveHud::lines[0].index, 1) << "the cheer comes before the caption";
    EXPECT_EQ(WaveHud::lines[0].colour, TavroEngine::Color::get_cyan());
    // The scale is taken at index 9, not at wave number 10, for which the curve gives 1.9.
    EXPECT_FLOAT_EQ(m_Flow->get_DifficultyScale(), WaveController::GetDifficulty(9));
}

TEST_F(WaveScene, TheNextWavesRoutesAreShownTileByTileWithAPauseBetweenPasses)
{
    // Trail prefabs 0 (ground routes) and 2 (kind 8's routes).
    TavroEngine::GameObject* library = m_Library->get_gameObject();
    m_Library->trailPrefabs = pravik::Array<TavroEngine::GameObject*>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        TavroEngine::GameObject* prefab = MakeGameObject(("Trail" + std::to_string(i)).c_str(), library);
        prefab->AddComponent<game::RouteTrail>();
        m_Library->trailPrefabs->Data()[i] = prefab;
    }
    PublishWaves(
        R"({"waves": [{"spawn": [{"type": 0}, {"type": 8, "timeOffset": 50}]}, {"spawn": [{"type": 0}]}]})");
    // Loading already starts the preview; no StartWaves is needed for the first trail.
    m_Waves->LoadWaves(m_Flow);
    auto trails = [&](int32_t prefab)
    {
        int count = 0;
        // Clones get the prefab's name with (Clone) added, so the exact comparison leaves out the
        // prefabs, which the search may find too.
        const std::string name = "Trail" + std::to_string(prefab) + "(Clone)";
        for (game::RouteTrail* trail : *TavroEngine::Object::FindObjectsOfType<game::RouteTrail>())
            count += String::ToUtf8(trail->get_gameObject()->get_name()) == name;
        return count;
    };
    m_Elapsed = 0;
    EXPECT_EQ(trails(0), 1) << "the first start tile at once";
    EXPECT_EQ(trails(2), 0);
    StepFor(3.2);
    EXPECT_EQ(trails(2), 0) << "0.3 s per start tile, then 3 s";
    StepFor(0.2);
    EXPECT_EQ(trails(2), 1);
    // Now at 6.5 s, just before the next pass: two sets at 0.3 + 3 s each end at 6.6 s. The step
    // after it goes to 6.8 s.
    StepFor(3.1);
    EXPECT_EQ(trails(0), 1);
    StepFor(0.3);
    EXPECT_EQ(trails(0), 2) << "the pass repeats while the wave is next";
    // Once the wave is released the preview waits for the next one.
    Start();
    // Longer than a full pass of 6.6 s. The running pass still shows its second set, so prefab 2
    // goes from 1 to 2 while prefab 0 stays at 2.
    StepFor(7.0);
    EXPECT_EQ(trails(0), 2);
    EXPECT_EQ(trails(2), 2);
}

TEST_F(WaveScene, TheSelectedWavesRoutesAreMarkedByTheFlowUntilAnotherIsSelected)
{
    // The flow's trail prefabs 1 (ground routes) and 3 (kind 8's routes).
    TavroEngine::GameObject* library = m_Library->get_gameObject();
    m_Library->trailPrefabs = pravik::Array<TavroEngine::GameObject*>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        TavroEngine::GameObject* prefab = MakeGameObject(("Trail" + std::to_string(i)).c_str(), library);
        prefab->AddComponent<game::RouteTrail>();
        m_Library->trailPrefabs->Data()[i] = prefab;
    }
    PublishWaves(R"({"waves": [{"spawn": [{"type": 0}, {"type": 8}]}, {"spawn": [{"type": 0}]}]})");
    m_Waves->LoadWaves(m_Flow);
    m_Waves->StopAllCoroutines(); // only the flow's preview here
    auto trails = [&](int32_t prefab)
    {
        int count = 0;
        const std::string name = "Trail" + std::to_string(prefab) + "(Clone)";
        for (game::RouteTrail* trail : *TavroEngine::Object::FindObjectsOfType<game::RouteTrail>())
            count += String::ToUtf8(trail->get_gameObject()->get_name()) == name;
        return count;
    };
    m_Flow->StartCoroutine(String::New(game::GameFlowManager::kPreviewWaveRoutine));
    StepFor(1.0);
    EXPECT_EQ(trails(1), 0) << "nothing while no wave is selected";
    m_Flow->previewWave = m_Waves->get_Waves()->waves->get_Item(0);
    m_Elapsed = 0;
    StepFor(0.1);
    EXPECT_EQ(trails(1), 1);
    EXPECT_EQ(trails(3), 0);
    // In the flow's preview the second set follows within 0.4 s, where the controller's preview
    // puts 3 s between its sets.
    StepFor(0.3);
    EXPECT_EQ(trails(3), 1) << "then the second set's start tile";
    // A new selection waits for the running pass and its 3 s pause.
    m_Flow->previewWave = m_Waves->get_Waves()->waves->get_Item(1);
    StepFor(2.5);
    EXPECT_EQ(trails(1), 1);
    // From 2.9 s to 3.9 s after the first selection; the pass of two tiles and the pause end at
    // 0.3 + 0.3 + 3 = 3.6 s.
    StepFor(1.0);
    EXPECT_EQ(trails(1), 2);
    EXPECT_EQ(trails(3), 1) << "the second wave has no kind-8 routes";
    m_Flow->previewWave = nullptr;
    // Longer than one tile and the pause, so a new pass would have shown if the old selection
    // still counted.
    StepFor(4.0);
    EXPECT_EQ(trails(1), 2);
}

// Documents that LoadWaves must refuse. The board has routes 0 and 1, so 2, 4 and 7 are unknown,
// and 1e999 is beyond the range of a double. The name labels a failed check.
const struct BadDocument
{
    const char* name;
    const char* json;
} kBadDocuments[] = {
    {"not JSON", R"({"waves": [)"},
    {"no waves", R"({})"},
    {"a wave without groups", R"({"waves": [{"wave": 1}]})"},
    {"an unknown route", R"({"waves": [{"spawn": [{"type": 0, "route": 7}]}]})"},
    {"an unknown route in a list", R"({"waves": [{"spawn": [{"type": 0, "routes": [0, 2]}]}]})"},
    {"an empty route list", R"({"waves": [{"spawn": [{"type": 0, "routes": []}]}]})"},
    {"a boss on an unknown route", R"({"waves": [{"boss": 25, "boss_route": 4, "spawn": []}]})"},
    {"a negative interval", R"({"waves": [{"spawn": [{"type": 0, "interval": -1}]}]})"},
    {"a negative pause", R"({"waves": [{"postDelay": -3, "spawn": []}]})"},
    {"a huge time", R"({"waves": [{"spawn": [{"type": 0, "typeInterval": 1e999}]}]})"},
    {"a text for a number", R"({"waves": [{"spawn": [{"type": "many"}]}]})"},
};

TEST_F(WaveScene, ABadWaveDocumentFailsTheSetUpWithALogAndRunsNothing)
{
    for (const BadDocument& bad : kBadDocuments)
    {
        PublishWaves(bad.json);
        // A new controller for each document, so that its waves cannot be mixed up with those of
        // an earlier load.
        auto* waves = MakeGameObject("Bad")->AddComponent<WaveController>();
        ReportCapture log;
        waves->LoadWaves(m_Flow);
        EXPECT_NE(log.Console().find("The waves cannot be set up"), std::string::npos) << bad.name;
        EXPECT_EQ(waves->GetWaveCount(), 0) << bad.name;
        // Starting after a failed set-up must do nothing: no unit may enter.
        waves->StartWaves();
        StepFor(0.1);
        EXPECT_TRUE(m_Spawns.empty()) << bad.name;
        TavroEngine::Object::Destroy(waves->get_gameObject());
    }
    // No stage, or a stage whose document is missing.
    game::UserDataManager::set_CurrentStage(nullptr);
    ReportCapture log;
    m_Waves->LoadWaves(m_Flow);
    EXPECT_NE(log.Console().find("no stage is current"), std::string::npos);
    game::UserDataManager::set_CurrentStage(m_Stage);
    m_Stage->wave = String::New("missing");
    m_Waves->LoadWaves(m_Flow);
    EXPECT_NE(log.Console().find("waves/missing"), std::string::npos);
}

TEST_F(WaveScene, ACustomLevelReadsItsWavesFromItsFolderOnly)
{
    TemporaryFolder root;
    game::FieldManager::SetCustomLevelRoot(String::New(root.Path()));
    std::filesystem::create_directories(root / "mine");
    // The file starts with the three bytes of a UTF-8 byte order mark, which the loader has to
    // skip before the JSON.
    WriteTestFile(root / "mine/wavetest.json", "\xEF\xBB\xBF"
                                               R"({"waves": [{"spawn": [{"type": 4, "routes": [1]}]}]})");
    // A valid document one level above the level's folder: if a name below could lead out to it,
    // the load would succeed with one wave.
    WriteTestFile(root / "outside.json", R"({"waves": [{"spawn": [{"type": 4}]}]})");
    m_Stage->altKey = String::New("mine");
    m_Waves->LoadWaves(m_Flow);
    ASSERT_EQ(m_Waves->GetWaveCount(), 1);
    Start();
    StepFor(0.2);
    ASSERT_EQ(m_Spawns.size(), 1u);
    EXPECT_EQ(m_Spawns[0].kind, 4);
    EXPECT_EQ(m_Spawns[0].route, 1);

    for (const char* folder : {"..", "mine/..", "../mine", "a\\b", ""})
    {
        m_Stage->altKey = String::New(folder);
        m_Stage->wave = String::New("outside");
        // A new controller, since m_Waves already holds a wave and the count is expected to be
        // zero.
        auto* waves = MakeGameObject("Elsewhere")->AddComponent<WaveController>();
        ReportCapture log;
        waves->LoadWaves(m_Flow);
        if (std::string(folder).empty())
        {
            // An empty folder is the resources' document (missing here).
            EXPECT_NE(log.Console().find("waves/outside"), std::string::npos);
            continue;
        }
        EXPECT_EQ(waves->GetWaveCount(), 0) << folder;
        EXPECT_NE(log.Console().find("not a plain name"), std::string::npos) << folder;
    }
    // Now the folder is plain and the wave name is not: mine/../outside.json would lead to the
    // file written above.
    m_Stage->altKey = String::New("mine");
    m_Stage->wave = String::New("../outside");
    ReportCapture log;
    auto* waves = MakeGameObject("Escaping")->AddComponent<WaveController>();
    waves->LoadWaves(m_Flow);
    EXPECT_EQ(waves->GetWaveCount(), 0);
    EXPECT_NE(log.Console().find("not a plain name"), std::string::npos);
}

} // namespace
} // namespace WaveControllerTests
