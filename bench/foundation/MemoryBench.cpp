// Small-object allocation (batches of 64 blocks of 16-256 bytes, freed in
// reverse order) through the memory manager against the C library heap, on one
// thread and on eight.
#include <cstdlib>

#include "bench/support/BenchMain.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MainThread.h"

namespace
{
constexpr int kBatch = 64;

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

void BM_SystemMalloc(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = std::malloc(SizeOf(i));
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_LabelledAlloc(benchmark::State& state)
{
    EngineThreadScope scope;
    MemLabelId label = MemLabelId(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = TAVRO_MALLOC(label, SizeOf(i));
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            TAVRO_FREE(label, blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(GetMemoryLabelName(label));
}

void BM_OperatorNew(benchmark::State& state)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = ::operator new(SizeOf(i));
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            ::operator delete(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

const BenchRatio kRatios[] = {
    {"operator new/delete (label 8) vs glibc, 1 thread", "BM_OperatorNew/real_time/threads:1",
     "BM_SystemMalloc/real_time/threads:1", 1.15},
    {"operator new/delete (label 8) vs glibc, 8 threads", "BM_OperatorNew/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:8", 1.15},
    {"default heap (label 5) vs glibc, 1 thread", "BM_LabelledAlloc/5/real_time/threads:1",
     "BM_SystemMalloc/real_time/threads:1", 1.5},
    {"default heap (label 5) vs glibc, 8 threads", "BM_LabelledAlloc/5/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:8", 2.0},
    {"default heap (label 5), 8 threads vs 1, cost per operation", "BM_LabelledAlloc/5/real_time/threads:8",
     "BM_LabelledAlloc/5/real_time/threads:1", 1.0, BenchGoal::kAtMost, BenchTime::kCpu},
    {"glibc, 8 threads vs 1, cost per operation (for comparison)", "BM_SystemMalloc/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:1", 0, BenchGoal::kAtMost, BenchTime::kCpu},
    {"temporary stack (label 1) vs glibc, 1 thread", "BM_LabelledAlloc/1/real_time/threads:1",
     "BM_SystemMalloc/real_time/threads:1", 2.0, BenchGoal::kAtLeastFaster},
    {"temporary stack (label 1) vs glibc, 8 threads", "BM_LabelledAlloc/1/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:8", 0, BenchGoal::kAtLeastFaster},
    {"job scratch (label 2) vs glibc, 1 thread", "BM_LabelledAlloc/2/real_time/threads:1",
     "BM_SystemMalloc/real_time/threads:1", 0},
    {"job scratch (label 2) vs glibc, 8 threads", "BM_LabelledAlloc/2/real_time/threads:8",
     "BM_SystemMalloc/real_time/threads:8", 2.0},
};
} // namespace

BENCHMARK(BM_SystemMalloc)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_OperatorNew)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LabelledAlloc)
    ->Arg(kMemDefault)
    ->Arg(kMemTempAlloc)
    ->Arg(kMemTempJobAlloc)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
