// A thousand payloads of the shapes the game-services bridge sends back
// (loaded scores with their players, achievements, descriptions, the local
// player) read by PlatformJson and written again, against nlohmann-json
// parsing and dumping the same texts, each run timed beside the other. The
// ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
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
constexpr int kPayloads = 1000;

pravik::Array<System::String*>* g_Texts = nullptr; // kept alive by a GC handle
uint32_t g_Handle = 0;
std::vector<std::string> g_PeerTexts;

std::string Player(int i)
{
    return R"({"player-id":"G:)" + std::to_string(100000 + i) + R"(","alias":"Keeper )" + std::to_string(i) +
           R"(","display-name":"Dungeon Keeper \u00e9)" + std::to_string(i % 10) + "\"}";
}

// The remainder of i by 4 picks the shape, so the 1,000 payloads hold 250 of each, interleaved.
// The id made from i keeps payloads of one shape from being identical texts.
std::string Payload(int i)
{
    const std::string id = std::to_string(i);
    switch (i % 4)
    {
    case 0:
    {
        std::string scores;
        for (int s = 0; s < 3; ++s)
        {
            // Wrapping the literal in std::string makes the first + legal, since two plain
            // literals cannot be added. The values lie beyond 32 bits, so a reader needs 64-bit
            // integers: i = 4, s = 2 gives 9000000014.
            scores += (s != 0 ? "," : "") + std::string(R"({"date":"2016-05-01 12:00:0)") +
                      std::to_string(s) + R"( +0000","formatted-value":")" + std::to_string(1000 * (s + 1)) +
                      R"( pts","leaderboard-id":"stage.)" + id + R"(","player":)" + Player(i + s) +
                      R"(,"rank":)" + std::to_string(s + 1) + R"(,"value":)" +
                      std::to_string(9000000000LL + i * 3 + s) + "}";
        }
        return R"({"object-id":")" + id + R"(","leaderboard-info":{"player-scope":0,"range-from":1,)" +
               R"("range-length":25,"time-scope":2,"entry-count":)" + std::to_string(40 + i % 17) +
               R"(,"id":"stage.)" + id + R"(","title":"Stage )" + id + R"(","scores":[)" + scores +
               R"(],"local-score":{"rank":7,"value":1234}},"error":null})";
    }
    case 1:
        // The second achievement carries no last-reported-date, so objects in one array differ in
        // their keys.
        return R"({"error":"","achievements":[{"id":"ach.first.blood","percent-complete":100.0,"completed":true,)"
               R"("last-reported-date":"2016-04-30 09:15:00 +0000"},{"id":"ach.collector.)" +
               id + R"(","percent-complete":37.5,"completed":false}]})";
    case 2:
        // In the raw literals \" and \n stay two characters each, so the text holds JSON escapes
        // and not a bare quote or line break, which would make it invalid.
        return R"({"error":"","descriptions":[{"id":"ach.wall.)" + id +
               R"(","title":"Builder","unachieved-desc":"Build a wall of ten \"stones\"",)"
               R"("achieved-desc":"You built a wall\nof ten stones","max-points":25,"hidden":false,"replayable":true}]})";
    default:
        return R"({"player-info":{"player-id":"G:)" + id +
               R"(","alias":"Me","display-name":"Me",)"
               R"("authenticated":true,"underage":false},"error":null})";
    }
}

void SetUp()
{
    g_Texts = pravik::Array<System::String*>::New(kPayloads);
    // The handle is taken before the loop, because the strings created there are reachable only
    // through this array.
    g_Handle = pravik::GCHandleNew(g_Texts, pravik::GCHandleKind::Normal);
    for (int i = 0; i < kPayloads; ++i)
    {
        // The managed string is made from the text first; the move into g_PeerTexts leaves the
        // local text unspecified.
        std::string text = Payload(i);
        (*g_Texts)[i] = System::String::New(text);
        g_PeerTexts.push_back(std::move(text));
    }
}

void TearDown()
{
    pravik::GCHandleFree(g_Handle);
    g_PeerTexts.clear();
}

void ReadAndWriteBesideNlohmann(benchmark::State& state)
{
    int read = 0;
    size_t peerWritten = 0;
    RunBeside(
        state, 1, 1, "nlohmann_ns",
        [&]
        {
            // Reset on each run, so that the count checked after RunBeside is that of the last run
            // and not a sum over all runs.
            read = 0;
            for (int i = 0; i < kPayloads; ++i)
            {
                pravik::Object* value = game::PlatformJson::Deserialize((*g_Texts)[i]);
                // The JSON text null has four characters, so a payload that came out as null is
                // not counted; a real payload is far longer.
                read += game::PlatformJson::Serialize(value)->get_Length() > 4 ? 1 : 0;
            }
        },
        [&]
        {
            peerWritten = 0;
            // ordered_json keeps the keys in the order of the text, where the default json type
            // would sort them.
            for (const std::string& text : g_PeerTexts)
                peerWritten += nlohmann::ordered_json::parse(text).dump().size();
            benchmark::DoNotOptimize(peerWritten);
        });
    if (read != kPayloads)
        state.SkipWithError("a payload did not read back");
}
BENCHMARK(ReadAndWriteBesideNlohmann)->UseManualTime();

const BenchRatio kRatios[] = {
    {"PlatformJson reading and writing 1,000 bridge payloads vs nlohmann-json parse and dump",
     "ReadAndWriteBesideNlohmann/manual_time", "nlohmann_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp());
