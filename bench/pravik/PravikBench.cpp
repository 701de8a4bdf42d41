// Costs of the managed runtime's hot paths: allocation, a full collection
// with a million live objects, and a call through a method's invoker against
// a direct C++ call.
#include <cstdlib>

#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace bench
{

class Particle : public pravik::Object
{
    PRAVIK_OBJECT(Particle, pravik::Object)
public:
    int32_t m_Life;
    float m_Speed;
    Particle* m_Next;

    int32_t Age(int32_t by)
    {
        m_Life += by;
        return m_Life;
    }
    void Nudge(float by) { m_Speed += by; }
};

namespace
{
pravik::MethodInfo kParticleMethods[] = {
    PRAVIK_METHOD(Particle, Age, pravik::kMethodPublic),
    PRAVIK_METHOD(Particle, Nudge, pravik::kMethodPublic),
};
} // namespace

} // namespace bench

PRAVIK_DEFINE_CLASS(bench::Particle, {.image = "Bench.dll", .name = "Particle", .methods = kParticleMethods});

namespace
{

// A fresh process's collector heap is memory nobody has touched yet: the first
// pass through it pays the page faults of start-up, which on this kind of
// machine can cost more than the allocations themselves. One pass through the
// heap before the first timing, so that allocation is timed warm, as malloc's
// reuse of one block is from the start.
void WarmCollectorHeap()
{
    static bool warm = false;
    if (warm)
        return;
    warm = true;
    int64_t count = 2 * pravik_gc_get_heap_size() / int64_t(sizeof(bench::Particle));
    for (int64_t i = 0; i < count; ++i)
        benchmark::DoNotOptimize(pravik::New<bench::Particle>());
}

void AllocateSmallObject(benchmark::State& state)
{
    WarmCollectorHeap();
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik::New<bench::Particle>());
}
BENCHMARK(AllocateSmallObject);

// Reference point: the same size from malloc and free.
void MallocSmallBlock(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = std::malloc(sizeof(bench::Particle));
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(MallocSmallBlock);

// The same two timed beside each other in one thread, 256 of each side at a
// stretch: an iteration is one stretch of the managed side, and the malloc
// side's time per stretch is the counter "malloc_ns".
void AllocateSmallObjectBesideMalloc(benchmark::State& state)
{
    WarmCollectorHeap();
    RunBeside(
        state, 256, 1, "malloc_ns", [] { benchmark::DoNotOptimize(pravik::New<bench::Particle>()); },
        []
        {
            void* p = std::malloc(sizeof(bench::Particle));
            benchmark::DoNotOptimize(p);
            std::free(p);
        });
}
// Only the managed side counts against the minimum time; the run takes as long
// again on the malloc side (the name carries the minimum).
BENCHMARK(AllocateSmallObjectBesideMalloc)->UseManualTime()->MinTime(0.25);

void FullCollectionOfAMillionLiveObjects(benchmark::State& state)
{
    auto* all = pravik::Array<bench::Particle*>::New(1000000);
    for (auto& p : *all)
        p = pravik::New<bench::Particle>();
    uint32_t handle = pravik_gchandle_new(all, true);
    for (auto _ : state)
        pravik_gc_collect();
    pravik_gchandle_free(handle);
}
BENCHMARK(FullCollectionOfAMillionLiveObjects)->Unit(benchmark::kMillisecond)->Iterations(10);

__attribute__((noinline)) int32_t DirectAge(bench::Particle* p, int32_t by)
{
    return p->Age(by);
}

void DirectCall(benchmark::State& state)
{
    auto* p = pravik::New<bench::Particle>();
    int32_t by = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(by);
        benchmark::DoNotOptimize(DirectAge(p, by));
    }
}
BENCHMARK(DirectCall);

// The Int32 result written where the caller asks, as the bridge calls.
void InvokeByHandle(benchmark::State& state)
{
    auto* p = pravik::New<bench::Particle>();
    PravikMethod* age = pravik_class_get_method_from_name(pravik::ClassOf<bench::Particle>(), "Age", 1);
    int32_t by = 1;
    void* args[] = {&by};
    PravikObject* exception = nullptr;
    int32_t result = 0;
    for (auto _ : state)
    {
        pravik_runtime_invoke_unboxed(age, p, args, &result, &exception);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(InvokeByHandle);

// The same with the result boxed into a new object.
void InvokeByHandleBoxed(benchmark::State& state)
{
    auto* p = pravik::New<bench::Particle>();
    PravikMethod* age = pravik_class_get_method_from_name(pravik::ClassOf<bench::Particle>(), "Age", 1);
    int32_t by = 1;
    void* args[] = {&by};
    PravikObject* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik_runtime_invoke(age, p, args, &exception));
}
BENCHMARK(InvokeByHandleBoxed);

// The same without a result to box: the call path alone.
__attribute__((noinline)) void DirectNudge(bench::Particle* p, float by)
{
    p->Nudge(by);
}

void DirectCallNoResult(benchmark::State& state)
{
    auto* p = pravik::New<bench::Particle>();
    float by = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(by);
        DirectNudge(p, by);
    }
    benchmark::DoNotOptimize(p->m_Speed);
}
BENCHMARK(DirectCallNoResult);

void InvokeByHandleNoResult(benchmark::State& state)
{
    auto* p = pravik::New<bench::Particle>();
    PravikMethod* nudge = pravik_class_get_method_from_name(pravik::ClassOf<bench::Particle>(), "Nudge", 1);
    float by = 1;
    void* args[] = {&by};
    PravikObject* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik_runtime_invoke(nudge, p, args, &exception));
}
BENCHMARK(InvokeByHandleNoResult);

const BenchRatio kRatios[] = {
    {"small managed object allocation vs malloc+free",
     "AllocateSmallObjectBesideMalloc/min_time:0.250/manual_time", "malloc_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
    {"small managed object allocation vs malloc+free, separate runs", "AllocateSmallObject",
     "MallocSmallBlock", 0},
    {"invoke by handle, Int32 result, vs direct call", "InvokeByHandle", "DirectCall", 5.0},
    {"invoke by handle, Int32 result boxed, vs direct call", "InvokeByHandleBoxed", "DirectCall", 0},
    {"invoke by handle, no result, vs direct call", "InvokeByHandleNoResult", "DirectCallNoResult", 0},
};

} // namespace

int main(int argc, char** argv)
{
    pravik_init("PRAVIK Root Domain");
    int code = RunBenchmarksWithRatios(argc, argv, kRatios);
    pravik_shutdown();
    return code;
}
