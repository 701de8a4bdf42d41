// The deferred paths' sort of 10,000 render objects with four job workers,
// against std::sort of the same objects with the same order on one thread.
#include <algorithm>
#include <random>
#include <vector>

#include "bench/support/BenchMain.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/graphics/renderloop/RenderObject.h"
#include "runtime/graphics/renderloop/RenderObjectSort.h"
#include "runtime/persistence/PersistenceLibrary.h"

namespace
{
constexpr size_t kObjects = 10000;
// The unsorted master copy. Both benchmarks copy from it and never sort it, so they start from the
// same order.
std::vector<RenderObject>* g_Objects = nullptr;

void BuildFixture()
{
    CreateJobQueueWithWorkers(4);
    g_Objects = new std::vector<RenderObject>(kObjects);
    // The fixed seed gives the same objects on every run.
    std::mt19937 random(11);
    for (RenderObject& o : *g_Objects)
    {
        // Small ranges make many objects equal in a field: four sorting keys share 10,000 objects,
        // about 2,500 each. Distances run from 0 to 99.99 in steps of 0.01.
        o.sortingKey = random() % 4;
        o.renderQueue = int16_t(2000 + random() % 3);
        o.sortDistance = float(random() % 10000) * 0.01f;
        o.lightmapIndices = random() % 8;
        o.staticBatchID = int32_t(random() % 16);
    }
}

void TearDownFixture()
{
    delete g_Objects;
    g_Objects = nullptr;
    DestroyJobQueue();
}

void BM_RenderObjectSort(benchmark::State& state)
{
    // Declared outside the loop so that the assignment below reuses the storage after the first
    // iteration.
    std::vector<RenderObject> objects;
    for (auto _ : state)
    {
        // Sorting works in place, so each iteration needs a fresh unsorted copy; otherwise all but
        // the first would sort sorted data. The pause keeps that copy out of the time.
        state.PauseTiming();
        objects = *g_Objects;
        state.ResumeTiming();
        JobHandle done =
            SortRenderObjectsInParallel(objects.data(), objects.size(), RenderObjectOrder::kDeferred, true);
        // The jobs work on the memory of objects, so they have to finish before the next iteration
        // overwrites it.
        WaitForJob(done);
        benchmark::ClobberMemory();
    }
}
// Wall-clock time, since the calling thread's CPU time would leave out work done on the job
// workers.
BENCHMARK(BM_RenderObjectSort)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StdSortOfRenderObjects(benchmark::State& state)
{
    std::vector<RenderObject> objects;
    for (auto _ : state)
    {
        state.PauseTiming();
        objects = *g_Objects;
        state.ResumeTiming();
        // The same flag, true, goes to the comparison here as to the parallel sort, so both put
        // the objects in the same order.
        std::sort(objects.begin(), objects.end(),
                  [](const RenderObject& a, const RenderObject& b)
                  { return DeferredRenderObjectLess(true, a, b); });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StdSortOfRenderObjects)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The "/real_time" suffix comes from UseRealTime and is part of the run names looked up here.
const BenchRatio kRatios[] = {
    {"deferred render-object sort of 10,000 objects, 4 workers, vs std::sort",
     "BM_RenderObjectSort/real_time", "BM_StdSortOfRenderObjects/real_time", 0.5},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildFixture, TearDownFixture, PersistenceStartUp())
