// Small-object allocation (batches of 64 blocks of 16-256 bytes, freed in
// reverse order) through the memory manager against the C library heap, on one
// thread and on eight.
//
// The one-thread ratios time the C library heap beside each allocator, in the
// same benchmark: blocks of batches of each side alternate (which side goes
// first alternates too) and each side's time is its own sum. Timed as two
// separate runs, seconds apart, the ratios came out up to twice too high or
// too low: the processors of this machine (virtual ones) do not run at one
// speed. A plain arithmetic loop takes 100 ms on some and 280 ms on others,
// which ones changes within a minute, and a one-thread run takes the speed of
// the processor it lands on (a separate run of malloc/free took 455 or 890 ns
// per batch by that alone, in any order and heap state: with address layout
// randomisation off, and as the first run of a fresh process, too). Timed
// alternately in one thread, both sides see the same processor at the same
// moment, and the C heap serves operator new's blocks from the same thread
// cache in the same state as its own. The eight-thread runs cover every
// processor at once, so they stay separate runs of their own.
//
// What an operation costs on eight threads against one is measured on the same
// eight threads in one benchmark: phases where all eight run their batches
// together alternate with phases where each of the eight in turn runs alone,
// the others waiting. A separate one-thread run took the speed of whichever
// processor it landed on (the ratio swung from 0.81x to 1.30x between runs);
// the turns alone average over the same processors as the phase together.
#include <time.h>

#include <barrier>
#include <cstdlib>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MainThread.h"

namespace
{
constexpr int kBatch = 64;
// Batches timed at a stretch on each side of a paired benchmark: long enough
// that reading the clock costs well under one percent, short enough that both
// sides see the same moment of the machine.
constexpr int kPairBatches = 16;

size_t SizeOf(int i)
{
    return size_t(16 + (i * 37) % 241); // 16..256
}

// Benchmark threads are not engine threads: give each its stack allocator so
// that label 1 is measured as engine threads see it.
struct EngineThreadScope
{
    EngineThreadScope() { GetMemoryManager().ThreadInitialize(0); }
    ~EngineThreadScope()
    {
        if (!CurrentThreadIsMainThread())
            GetMemoryManager().ThreadCleanup();
    }
};

void MallocBatch(void** blocks)
{
    for (int i = 0; i < kBatch; ++i)
        blocks[i] = std::malloc(SizeOf(i));
    benchmark::DoNotOptimize(blocks);
    for (int i = kBatch - 1; i >= 0; --i)
        std::free(blocks[i]);
}

void OperatorNewBatch(void** blocks)
{
    for (int i = 0; i < kBatch; ++i)
        blocks[i] = ::operator new(SizeOf(i));
    benchmark::DoNotOptimize(blocks);
    for (int i = kBatch - 1; i >= 0; --i)
        ::operator delete(blocks[i]);
}

// Engine code names its label as a constant, and so does each batch.
template <MemLabelId Label> void LabelledBatch(void** blocks)
{
    for (int i = 0; i < kBatch; ++i)
        blocks[i] = TAVRO_MALLOC(Label, SizeOf(i));
    benchmark::DoNotOptimize(blocks);
    for (int i = kBatch - 1; i >= 0; --i)
        TAVRO_FREE(Label, blocks[i]);
}

// Runs run with the batch of the label (one of those the benchmarks use).
template <class Run> void WithLabelledBatch(MemLabelId label, Run run)
{
    switch (label)
    {
    case kMemTempAlloc:
        run(LabelledBatch<kMemTempAlloc>);
        break;
    case kMemTempJobAlloc:
        run(LabelledBatch<kMemTempJobAlloc>);
        break;
    default:
        run(LabelledBatch<kMemDefault>);
        break;
    }
}

template <class Batch> void RunBatches(benchmark::State& state, Batch batch)
{
    void* blocks[kBatch];
    for (auto _ : state)
        batch(blocks);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_SystemMalloc(benchmark::State& state)
{
    RunBatches(state, MallocBatch);
}

void BM_OperatorNew(benchmark::State& state)
{
    RunBatches(state, OperatorNewBatch);
}

// Runs the case with the batch of the label the benchmark's argument names, on
// a thread set up as engine threads are.
template <class Run> void RunLabelled(benchmark::State& state, Run run)
{
    EngineThreadScope scope;
    MemLabelId label = MemLabelId(state.range(0));
    WithLabelledBatch(label, [&](auto batch) { run(state, batch); });
    state.SetLabel(GetMemoryLabelName(label));
}

void BM_LabelledAlloc(benchmark::State& state)
{
    RunLabelled(state, [](benchmark::State& s, auto batch) { RunBatches(s, batch); });
}

// The allocator's time per batch is the iteration time; the C heap's, timed
// beside it, is the counter "malloc_ns".
template <class Batch> void RunBesideMalloc(benchmark::State& state, Batch batch)
{
    void* blocks[kBatch];
    RunBeside(
        state, kPairBatches, kPairBatches, "malloc_ns", [&] { batch(blocks); }, [&] { MallocBatch(blocks); });
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_OperatorNewBesideMalloc(benchmark::State& state)
{
    RunBesideMalloc(state, OperatorNewBatch);
}

void BM_LabelledAllocBesideMalloc(benchmark::State& state)
{
    RunLabelled(state, [](benchmark::State& s, auto batch) { RunBesideMalloc(s, batch); });
}

// Batches each thread times at a stretch in a phase: a couple of
// milliseconds, long beside the wake-up of the threads that waited.
constexpr int kPhaseBatches = 2048;
constexpr int kSharedThreads = 8;

// The thread's own processor time: on a machine that other work shares, a
// thread of the eight is now and then taken off its processor, the one alone
// seldom, and what an operation costs is what its thread spends on it.
double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double TimePhase(void (*batch)(void**), void** blocks)
{
    double start = ThreadSeconds();
    for (int i = 0; i < kPhaseBatches; ++i)
        batch(blocks);
    return ThreadSeconds() - start;
}

// Each iteration is a phase together and a round of turns alone, which goes
// first alternating; the iteration's (manual) time is the thread's batches
// together, and the counter "alone_ns" its batches alone, averaged over the
// threads. The library reports a threaded run's time per iteration of all
// threads (the mean thread's time over the thread count): so is the counter.
void RunTogetherAndAlone(benchmark::State& state, void (*batch)(void**))
{
    static std::barrier<> gate(kSharedThreads);
    const int me = state.thread_index();
    void* blocks[kBatch];
    batch(blocks); // the thread's caches are made before the first phase
    double aloneSeconds = 0;
    bool togetherFirst = true;
    for (auto _ : state)
    {
        double together = 0;
        for (int phase = 0; phase < 2; ++phase)
        {
            gate.arrive_and_wait();
            if ((phase == 0) == togetherFirst)
            {
                together = TimePhase(batch, blocks);
                continue;
            }
            for (int turn = 0; turn < kSharedThreads; ++turn)
            {
                if (turn == me)
                    aloneSeconds += TimePhase(batch, blocks);
                gate.arrive_and_wait();
            }
        }
        togetherFirst = !togetherFirst;
        state.SetIterationTime(together);
    }
    gate.arrive_and_wait(); // no thread leaves while another still waits for it
    state.counters["alone_ns"] = benchmark::Counter(
        aloneSeconds * 1e9 / double(state.iterations()) / kSharedThreads, benchmark::Counter::kAvgThreads);
    state.SetItemsProcessed(state.iterations() * kPhaseBatches * kBatch);
}

void BM_SystemMallocTogetherAndAlone(benchmark::State& state)
{
    RunTogetherAndAlone(state, MallocBatch);
}

// Eight independent chains of register arithmetic, about a batch's length,
// that touch no memory: what eight threads together cost against one on this
// machine's processors by themselves, to read the heaps' lines beside: it
// came out at 1.05-1.30x in runs where glibc's was 1.00-1.12x. The processors
// are virtual (one thread a core, as the guest is told), and the host shares
// their cores with work unseen here: chains of dependent steps, which leave
// a core's other units idle, cost the same together and alone (0.98-1.02x).
void RegisterBatch(void**)
{
    uint64_t a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8;
    for (uint64_t i = 0; i < 300; ++i)
    {
        a += i;
        b ^= a;
        c += b;
        d ^= i;
        e += d;
        f ^= e;
        g += i;
        h ^= g;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(g);
    }
    benchmark::DoNotOptimize(a + b + c + d + e + f + g + h);
}

void BM_RegisterArithmeticTogetherAndAlone(benchmark::State& state)
{
    RunTogetherAndAlone(state, RegisterBatch);
}

void BM_LabelledAllocTogetherAndAlone(benchmark::State& state)
{
    RunLabelled(state, [](benchmark::State& s, auto batch) { RunTogetherAndAlone(s, batch); });
}

// The paired runs count only their own side's time against the minimum run
// time, and spend as long again on the C heap's side (their names carry the
// minimum: "min_time:0.016").
constexpr double kPairMinSeconds = 0.5 / kPairBatches / 2;

BenchRatio Beside(const char* title, const char* measured, double goal, BenchGoal kind = BenchGoal::kAtMost)
{
    return BenchRatio{title, measured, "malloc_ns", goal, kind, BenchTime::kReal, true};
}

const BenchRatio kRatios[] = {
    Beside("operator new/delete (label 8) vs glibc, 1 thread",
           "BM_OperatorNewBesideMalloc/min_time:0.016/manual_time", 1.15),
    {"operator new/delete (label 8) vs glibc, 8 threads", "BM_OperatorNew/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:8", 1.15},
    Beside("default heap (label 5) vs glibc, 1 thread",
           "BM_LabelledAllocBesideMalloc/5/min_time:0.016/manual_time", 1.5),
    {"default heap (label 5) vs glibc, 8 threads", "BM_LabelledAlloc/5/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:8", 2.0},
    {"default heap (label 5), 8 threads vs 1, cost per operation",
     "BM_LabelledAllocTogetherAndAlone/5/min_time:0.020/manual_time/threads:8", "alone_ns", 1.0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
    {"glibc, 8 threads vs 1, cost per operation (for comparison)",
     "BM_SystemMallocTogetherAndAlone/min_time:0.020/manual_time/threads:8", "alone_ns", 0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
    {"register arithmetic alone, 8 threads vs 1 (for comparison)",
     "BM_RegisterArithmeticTogetherAndAlone/min_time:0.020/manual_time/threads:8", "alone_ns", 0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
    Beside("temporary stack (label 1) vs glibc, 1 thread",
           "BM_LabelledAllocBesideMalloc/1/min_time:0.016/manual_time", 2.0, BenchGoal::kAtLeastFaster),
    {"temporary stack (label 1) vs glibc, 8 threads", "BM_LabelledAlloc/1/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:8", 0, BenchGoal::kAtLeastFaster},
    Beside("job scratch (label 2) vs glibc, 1 thread",
           "BM_LabelledAllocBesideMalloc/2/min_time:0.016/manual_time", 0),
    {"job scratch (label 2) vs glibc, 8 threads", "BM_LabelledAlloc/2/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:8", 2.0},
};
} // namespace

BENCHMARK(BM_OperatorNewBesideMalloc)->UseManualTime()->MinTime(kPairMinSeconds);
BENCHMARK(BM_LabelledAllocBesideMalloc)
    ->Arg(kMemDefault)
    ->Arg(kMemTempAlloc)
    ->Arg(kMemTempJobAlloc)
    ->UseManualTime()
    ->MinTime(kPairMinSeconds);
BENCHMARK(BM_SystemMalloc)->Threads(1)->Threads(8)->UseRealTime();
// The phases together count against the minimum run time, the turns alone
// (eight times as long) do not.
BENCHMARK(BM_SystemMallocTogetherAndAlone)->Threads(kSharedThreads)->UseManualTime()->MinTime(0.02);
BENCHMARK(BM_LabelledAllocTogetherAndAlone)
    ->Arg(kMemDefault)
    ->Threads(kSharedThreads)
    ->UseManualTime()
    ->MinTime(0.02);
BENCHMARK(BM_RegisterArithmeticTogetherAndAlone)->Threads(kSharedThreads)->UseManualTime()->MinTime(0.02);
BENCHMARK(BM_OperatorNew)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LabelledAlloc)
    ->Arg(kMemDefault)
    ->Arg(kMemTempAlloc)
    ->Arg(kMemTempJobAlloc)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
