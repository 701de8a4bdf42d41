// A thousand "ReportScoreFinished" answers of the game-services bridge as the
// device feature takes them: from the queued native texts through the
// receiver, the parse, the look-up of the score each names and its reads, to
// the callback each score's report left waiting; against the bridge's JSON
// codec reading the same texts alone, each run timed beside the other. The
// ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"

#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/plugins/game_services/GameServicesIOS.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/GCHandle.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
constexpr int kAnswers = 1000;

struct Kept
{
    game::GameServicesIOS* services = nullptr;
    pravik::Array<game::Score*>* scores = nullptr;
    pravik::Array<System::String*>* texts = nullptr;
    game::ReportScoreCompletion* callback = nullptr;
};
Kept* g_Kept = nullptr;
std::vector<uint32_t> g_Handles;
std::vector<std::string> g_Queued; // the texts as the message queue holds them
int g_Heard = 0;

void Heard(bool success, System::String*)
{
    g_Heard += success ? 1 : 0;
}

template <typename T> T* Keep(T* object)
{
    g_Handles.push_back(pravik::GCHandleNew(object, pravik::GCHandleKind::Normal));
    return object;
}

void SetUp()
{
    g_Kept = new Kept;
    g_Kept->services = Keep(pravik::New<game::GameServicesIOS>());
    g_Kept->scores = Keep(pravik::Array<game::Score*>::New(kAnswers));
    g_Kept->texts = Keep(pravik::Array<System::String*>::New(kAnswers));
    g_Kept->callback = Keep(pravik::NewDelegate<game::ReportScoreCompletion, &Heard>());
    game::GameServices::SetLeaderboardMetadataCollection(game::GameServicesSettings::Leaderboards::New(0));
    for (int i = 0; i < kAnswers; ++i)
    {
        auto* score = pravik::New<game::ScoreIOS>(
            System::String::New("lb_high"), System::String::New("com.game.high"), nullptr, int64_t(1000 + i));
        (*g_Kept->scores)[i] = score;
        const std::string text =
            R"({"object-id":")" + System::String::ToUtf8(score->get_InstanceID()) +
            R"(","score-info":{"date":"2026-12-18 06:00:00 +0000","formatted-value":")" +
            std::to_string(1000 + i) +
            R"(","leaderboard-id":"com.game.high","player":{"player-id":"G:me","alias":"Me"},"rank":0,"value":)" +
            std::to_string(1000 + i) + "}}";
        g_Queued.push_back(text);
        (*g_Kept->texts)[i] = System::String::New(text);
    }
}

void TearDown()
{
    for (uint32_t handle : g_Handles)
        pravik::GCHandleFree(handle);
    game::GameServices::SetLeaderboardMetadataCollection(nullptr);
    delete g_Kept;
}

void AnswersBesideTheirParse(benchmark::State& state)
{
    RunBesidePrepared(
        state, 1, 1, "parse_ns",
        [&]
        {
            // Each report leaves its callback waiting, as a request does.
            for (int i = 0; i < kAnswers; ++i)
                game::EnqueueCallback((*g_Kept->scores)[i]->reportScoreCallbacks, g_Kept->callback);
            g_Heard = 0;
        },
        [&]
        {
            for (const std::string& text : g_Queued)
                g_Kept->services->ReportScoreFinished(System::String::New(std::string_view(text)));
        },
        [] {},
        [&]
        {
            int read = 0;
            for (int i = 0; i < kAnswers; ++i)
                read += game::PlatformJson::Deserialize((*g_Kept->texts)[i]) != nullptr ? 1 : 0;
            benchmark::DoNotOptimize(read);
        });
    if (g_Heard != kAnswers)
        state.SkipWithError("an answer did not reach its callback");
}
BENCHMARK(AnswersBesideTheirParse)->UseManualTime();

const BenchRatio kRatios[] = {
    {"1,000 ReportScoreFinished answers to their callbacks vs PlatformJson.Deserialize of the texts",
     "AnswersBesideTheirParse/manual_time", "parse_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
};

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp());
