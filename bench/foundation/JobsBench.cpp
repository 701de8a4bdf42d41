// A parallel-for over 1,000,000 items on the job queue, against a serial loop
// and against oneTBB's parallel_for (timed beside it, a stretch of each in turn).
#include <cmath>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/jobs/JobQueue.h"

#if TAVRO_BENCH_WITH_TBB
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#endif

namespace
{
constexpr int kItems = 1000000;
// Splits 1,000,000 items into 489 jobs: 488 full ones cover 999,424 items and the last takes the
// remaining 576.
constexpr int kItemsPerJob = 2048;

struct Work
{
    std::vector<float> in;
    std::vector<float> out;
    Work() : in(kItems), out(kItems)
    {
        for (int i = 0; i < kItems; ++i)
            in[size_t(i)] = float(i % 1000) * 0.001f;
    }
};

// Built on the first call and shared by the benchmarks after that. Each benchmark calls it before
// its timed loop, so filling the million inputs is not counted.
Work& Data()
{
    static Work work;
    return work;
}

inline void Item(Work& work, int i)
{
    float v = work.in[size_t(i)];
    // Each step needs the result of the one before, so the sixteen roots run one after another.
    // Inputs lie between 0 and 0.999 and the values settle near 1.37, so the cost does not depend
    // on the item.
    for (int k = 0; k < 16; ++k)
        v = std::sqrt(v * 1.0001f + 0.5f);
    work.out[size_t(i)] = v;
}

// The job callback: index is the job's number, not an item's. Jobs write separate stretches of out
// and only read in, so they need no lock.
void RunRange(void* user, unsigned index)
{
    Work& work = *static_cast<Work*>(user);
    int begin = int(index) * kItemsPerJob;
    // The last job is cut at kItems: index 488 begins at 999,424 and would otherwise run to
    // 1,001,472, past both vectors.
    int end = begin + kItemsPerJob < kItems ? begin + kItemsPerJob : kItems;
    for (int i = begin; i < end; ++i)
        Item(work, i);
}

void BM_SerialLoop(benchmark::State& state)
{
    Work& work = Data();
    for (auto _ : state)
    {
        for (int i = 0; i < kItems; ++i)
            Item(work, i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_JobQueueParallelFor(benchmark::State& state)
{
    Work& work = Data();
    // Rounds up, since plain division gives 488 and would leave the last 576 items undone.
    const int jobs = (kItems + kItemsPerJob - 1) / kItemsPerJob;
    for (auto _ : state)
    {
        JobHandle handle;
        SubmitParallelJob(handle, RunRange, &work, jobs, nullptr, kJobFlagStartNow);
        // The wait belongs to the timed work: without it an iteration would measure little more
        // than the submission, and the next could write the same outputs at the same time.
        WaitForJob(handle);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["workers"] = GetJobWorkerCount();
}

#if TAVRO_BENCH_WITH_TBB
void BM_TbbParallelFor(benchmark::State& state)
{
    Work& work = Data();
    for (auto _ : state)
    {
        // No grain size is given, so oneTBB picks its own chunks, where the job queue has fixed
        // ones of 2048.
        tbb::parallel_for(tbb::blocked_range<int>(0, kItems),
                          [&](const tbb::blocked_range<int>& range)
                          {
                              for (int i = range.begin(); i < range.end(); ++i)
                                  Item(work, i);
                          });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TbbParallelFor)->UseRealTime()->Unit(benchmark::kMillisecond);

void JobQueueParallelFor(Work& work)
{
    const int jobs = (kItems + kItemsPerJob - 1) / kItemsPerJob;
    JobHandle handle;
    SubmitParallelJob(handle, RunRange, &work, jobs, nullptr, kJobFlagStartNow);
    WaitForJob(handle);
    benchmark::ClobberMemory();
}

void TbbParallelFor(Work& work)
{
    tbb::parallel_for(tbb::blocked_range<int>(0, kItems),
                      [&](const tbb::blocked_range<int>& range)
                      {
                          for (int i = range.begin(); i < range.end(); ++i)
                              Item(work, i);
                      });
    benchmark::ClobberMemory();
}

// The two pools alternately, a parallel-for each in turn: on a shared
// machine whose load moves from one second to the next, runs of their own a
// few seconds apart compared different machines.
void BM_JobQueueBesideTbb(benchmark::State& state)
{
    Work& work = Data();
    RunBeside(
        state, 1, 1, "tbb_ns", [&] { JobQueueParallelFor(work); }, [&] { TbbParallelFor(work); });
    state.counters["workers"] = GetJobWorkerCount();
}
BENCHMARK(BM_JobQueueBesideTbb)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

// The names must match the registered ones with their suffixes, such as "/real_time" from
// UseRealTime. "tbb_ns" is a counter of the paired benchmark itself.
const BenchRatio kRatios[] = {
    {"job queue parallel-for vs serial loop", "BM_JobQueueParallelFor/real_time", "BM_SerialLoop/real_time",
     0, BenchGoal::kAtLeastFaster},
    {"job queue parallel-for vs oneTBB parallel_for", "BM_JobQueueBesideTbb/manual_time", "tbb_ns", 1.0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_SerialLoop)->UseRealTime()->Unit(benchmark::kMillisecond);
// Wall time, because the calling thread's processor time would leave out what the workers do.
BENCHMARK(BM_JobQueueParallelFor)->UseRealTime()->Unit(benchmark::kMillisecond);

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, CreateJobQueue, DestroyJobQueue)
