// The cost of a managed call through the bridge's invocation against a direct
// C++ call of the same body: a parameterless method and one of two ints. The
// ratios are printed after the runs.
#include <benchmark/benchmark.h>

#include "bench/support/BenchMain.h"
#include "platform/pravik/Registration.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace bench
{

class Counter : public pravik::Object
{
    PRAVIK_OBJECT(Counter, pravik::Object)
public:
    static void Tick();
    static int32_t Add(int32_t a, int32_t b);
    static int32_t s_Ticks;
};

int32_t Counter::s_Ticks = 0;

__attribute__((noinline)) void Counter::Tick()
{
    ++s_Ticks;
}

__attribute__((noinline)) int32_t Counter::Add(int32_t a, int32_t b)
{
    return a + b;
}

namespace
{
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;
pravik::MethodInfo kCounterMethods[] = {
    PRAVIK_METHOD(Counter, Tick, kStatic),
    PRAVIK_METHOD(Counter, Add, kStatic),
};
} // namespace

} // namespace bench

PRAVIK_DEFINE_CLASS(bench::Counter,
                    {.image = "Assembly - Game.dll", .name = "Counter", .methods = bench::kCounterMethods});

namespace
{
ScriptingMethodPtr Method(const char* name)
{
    return pravik_class_get_method_from_name(pravik::ClassOf<bench::Counter>(), name, -1);
}

void DirectParameterless(benchmark::State& state)
{
    for (auto _ : state)
        bench::Counter::Tick();
    benchmark::DoNotOptimize(bench::Counter::s_Ticks);
}
BENCHMARK(DirectParameterless);

void InvokeParameterless(benchmark::State& state)
{
    ScriptingInvocation invocation(Method("Tick"));
    ScriptingExceptionPtr exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
}
BENCHMARK(InvokeParameterless);

void DirectTwoInts(benchmark::State& state)
{
    int32_t a = 40;
    int32_t b = 2;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(bench::Counter::Add(a, b));
    }
}
BENCHMARK(DirectTwoInts);

// The arguments are added for every call, as a caller building its call does.
void InvokeTwoInts(benchmark::State& state)
{
    ScriptingMethodPtr add = Method("Add");
    ScriptingExceptionPtr exception = nullptr;
    for (auto _ : state)
    {
        ScriptingInvocation invocation(add);
        invocation.AddInt(40);
        invocation.AddInt(2);
        benchmark::DoNotOptimize(invocation.InvokeInt(&exception));
    }
}
BENCHMARK(InvokeTwoInts);

const BenchRatio kRatios[] = {
    {"parameterless invocation / direct call", "InvokeParameterless", "DirectParameterless", 0,
     BenchGoal::kAtMost, BenchTime::kCpu},
    {"two-int invocation / direct call", "InvokeTwoInts", "DirectTwoInts", 0, BenchGoal::kAtMost,
     BenchTime::kCpu},
};
} // namespace

// The runtime starts once the engine's classes are registered, as in the player.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, PersistenceStartUp(),
                                 SceneStartUp(), ScriptingStartUp(), ScriptingBindingsStartUp(),
                                 SceneBindingsStartUp(), ManagedRuntimeStartUp())
