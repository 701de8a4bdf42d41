// Two threads each adding 100,000 texts to one AnalyticsLockedList, against
// the same two threads appending to a std::vector under a std::mutex, each
// run timed beside the other. The ratio against its goal prints after the
// table.
#include "bench/support/BenchMain.h"

#include <mutex>
#include <thread>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/plugins/analytics/AnalyticsLockedList.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/String.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
constexpr int kThreads = 2;
constexpr int kEach = 100000;
System::String* g_Text = nullptr; // kept alive by a GC handle
uint32_t g_TextHandle = 0;

void SetUp()
{
    // Made once, so both sides add the same pointer and no run pays for creating text.
    g_Text = System::String::New("level_started");
    g_TextHandle = pravik::GCHandleNew(g_Text, pravik::GCHandleKind::Normal);
}

void TearDown()
{
    pravik::GCHandleFree(g_TextHandle);
}

// Calls add 100,000 times on each of two new threads. Starting and joining them falls within the
// measured call on both sides.
template <class Add> void OnTwoThreads(Add add, bool attach)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                // Only the threads that touch the managed list are attached to the runtime. The
                // vector's side passes false, self stays null and the detach is skipped. Each
                // thread detaches itself, after its last add.
                PravikThread* self = attach ? pravik_thread_attach(pravik_domain_get()) : nullptr;
                for (int i = 0; i < kEach; ++i)
                    add();
                if (self != nullptr)
                    pravik_thread_detach(self);
            });
    // The threads hold add and attach by reference, so they must end before this returns. The
    // caller also reads the count right after.
    for (auto& t : threads)
        t.join();
}

void TwoThreadsAddBesideMutexAndVector(benchmark::State& state)
{
    int32_t count = 0;
    RunBeside(
        state, 1, 1, "mutex_vector_ns",
        [&]
        {
            // A new list each run, so the expected count is exact and the cost of growing from
            // empty is included, as it is for the vector.
            auto* list = pravik::New<game::AnalyticsLockedList<System::String*>>();
            OnTwoThreads([&] { list->Add(g_Text); }, true);
            count = list->get_Count();
        },
        [&]
        {
            // No reserve here, so the vector also grows inside the lock as the list fills.
            std::mutex lock;
            std::vector<System::String*> items;
            OnTwoThreads(
                [&]
                {
                    std::lock_guard<std::mutex> held(lock);
                    items.push_back(g_Text);
                },
                false);
            benchmark::DoNotOptimize(items.data());
        });
    // Two threads of 100,000 must leave 200,000 items. An add lost to a race leaves fewer, and the
    // benchmark then reports an error instead of a time. The count is that of the last run.
    if (count != kThreads * kEach)
        state.SkipWithError("items were lost");
}
BENCHMARK(TwoThreadsAddBesideMutexAndVector)->UseManualTime();

// The goal is at most 1.5 times the vector's time: 15 ms against 10 ms just meets it. The closing
// true marks a row whose second name is a counter of the same benchmark.
const BenchRatio kRatios[] = {
    {"AnalyticsLockedList::Add, 2 threads x 100,000, vs std::mutex and std::vector",
     "TwoThreadsAddBesideMutexAndVector/manual_time", "mutex_vector_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp());
