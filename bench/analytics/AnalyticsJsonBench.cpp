// A thousand analytics events (type, time, name and a nested table of a
// text, a number, a real, a flag and a list of texts) written to JSON lines
// and read back by AnalyticsJson, against nlohmann-json dumping and parsing
// the same values, each run timed beside the other. The ratio against its
// goal prints after the table.
#include "bench/support/BenchMain.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/plugins/analytics/AnalyticsJson.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
// Sizes both data sets and is also the count of events that must read back.
constexpr int kEvents = 1000;
using Table = game::AnalyticsJson::Dictionary;
using Loose = game::AnalyticsJson::List;

pravik::Array<pravik::Object*>* g_Events = nullptr; // kept alive by a GC handle
uint32_t g_Handle = 0;
// The ordered variant keeps the keys as inserted, so each peer is dumped as type, t, name,
// custom_params.
std::vector<nlohmann::ordered_json> g_Peers;

void SetUp()
{
    g_Events = pravik::Array<pravik::Object*>::New(kEvents);
    // The handle is taken before the loop because the allocations below may start a collection;
    // each event is then reachable through the array once it is stored.
    g_Handle = pravik::GCHandleNew(g_Events, pravik::GCHandleKind::Normal);
    for (int i = 0; i < kEvents; ++i)
    {
        // Names repeat after forty events: event 57 gives 57 % 40 = 17, so "level_17_completed".
        std::string name = "level_" + std::to_string(i % 40) + "_completed";
        int64_t time = 1462104000000 + i * 137;
        auto* parameters = pravik::New<Table>();
        // The quotes inside the text make both writers escape: event 5 holds Crypt "5".
        parameters->set_Item(System::String::New("stage"),
                             System::String::New("Crypt \"" + std::to_string(i) + "\""));
        parameters->set_Item(System::String::New("gold"), pravik::Box(int64_t{i * 25}));
        // Most sevenths have no finite decimal form, so the reals cost many digits to write and
        // parse.
        parameters->set_Item(System::String::New("ratio"), pravik::Box(i / 7.0));
        parameters->set_Item(System::String::New("won"), pravik::Box(i % 3 != 0));
        auto* traps = pravik::New<Loose>();
        traps->Add(System::String::New("spikes"));
        traps->Add(System::String::New("fire"));
        parameters->set_Item(System::String::New("traps"), traps);
        auto* event = pravik::New<Table>();
        event->set_Item(System::String::New("type"), System::String::New("custom"));
        event->set_Item(System::String::New("t"), pravik::Box(time));
        event->set_Item(System::String::New("name"), System::String::New(name));
        event->set_Item(System::String::New("custom_params"), parameters);
        (*g_Events)[i] = event;

        nlohmann::ordered_json peer;
        peer["type"] = "custom";
        peer["t"] = time;
        peer["name"] = name;
        // Each element here is a pair that starts with a string, so nlohmann-json builds an
        // object. The inner {"spikes", "fire"} holds plain strings instead of pairs and so becomes
        // an array.
        peer["custom_params"] = {{"stage", "Crypt \"" + std::to_string(i) + "\""},
                                 {"gold", int64_t{i * 25}},
                                 {"ratio", i / 7.0},
                                 {"won", i % 3 != 0},
                                 {"traps", {"spikes", "fire"}}};
        g_Peers.push_back(std::move(peer));
    }
}

void TearDown()
{
    // Releases the only handle on the array, so g_Events must not be used after this.
    pravik::GCHandleFree(g_Handle);
    g_Peers.clear();
}

void WriteAndReadBesideNlohmann(benchmark::State& state)
{
    int read = 0;
    size_t peerRead = 0;
    RunBeside(
        state, 1, 1, "nlohmann_ns",
        [&]
        {
            // Cleared on each run, so the check after the timing sees the last run alone, not a
            // sum over all of them.
            read = 0;
            for (int i = 0; i < kEvents; ++i)
            {
                System::String* line = game::AnalyticsJson::Serialize((*g_Events)[i]);
                // Counts the lines that gave an object back; the values in it are not compared.
                read += game::AnalyticsJson::Deserialize(line) != nullptr ? 1 : 0;
            }
        },
        [&]
        {
            peerRead = 0;
            for (const auto& peer : g_Peers)
            {
                std::string line = peer.dump();
                // Adds the number of top-level members, 4 for each event and so 4,000 for a run,
                // which gives the parsed result a use.
                peerRead += nlohmann::ordered_json::parse(line).size();
            }
            // Makes the sum count as used, so the compiler cannot drop the work behind it.
            benchmark::DoNotOptimize(peerRead);
        });
    if (read != kEvents)
        state.SkipWithError("an event did not read back");
}
// No iteration count is fixed here, so the reported name is just
// "WriteAndReadBesideNlohmann/manual_time", as the ratio table spells it.
BENCHMARK(WriteAndReadBesideNlohmann)->UseManualTime();

// The goal of 2.0 lets AnalyticsJson take up to twice the time of the nlohmann-json side.
const BenchRatio kRatios[] = {
    {"AnalyticsJson writing and reading 1,000 events vs nlohmann-json dump and parse",
     "WriteAndReadBesideNlohmann/manual_time", "nlohmann_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp());
