// Small-object allocation (16-256 bytes) through the memory manager against the
// C library heap, on one thread and on eight.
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
        for (int i = 0; i < kBatch; ++i)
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
            blocks[i] = LabelledAlloc(label, SizeOf(i), kDefaultMemAlignment, 0, "", 0);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            LabelledFree(label, blocks[i]);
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
        for (int i = 0; i < kBatch; ++i)
            ::operator delete(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void Nothing() {}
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

TAVRO_BENCHMARK_MAIN(Nothing, Nothing)
