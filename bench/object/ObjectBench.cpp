// The object model's hot paths: the derived-from cast, instance-ID lookups and
// creating and deleting run-time objects, against a hash map lookup and a
// plain heap allocation of the same size.
#include "bench/support/BenchMain.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"

namespace
{
// Walks a fixed table of class ID pairs in turn, so that one answer is not repeated in every
// iteration.
void BM_IsDerivedFrom(benchmark::State& state)
{
    const int32_t pairs[][2] = {{224, 2}, {1, 2}, {89, 130}, {212, 25}, {5, 9}, {300, 3}};
    size_t i = 0;
    for (auto _ : state)
    {
        // The 6 is the number of rows in pairs and has to change with the table.
        const int32_t* pair = pairs[i++ % 6];
        benchmark::DoNotOptimize(IsDerivedFrom(pair[0], pair[1]));
    }
}
BENCHMARK(BM_IsDerivedFrom);

// The objects are created before the timed loop and deleted after it, so only the lookup, the
// index step and reading the ID from the object are measured.
void BM_InstanceIDToObject(benchmark::State& state)
{
    std::vector<Object*> objects;
    for (int64_t i = 0; i < state.range(0); ++i)
        objects.push_back(CreateObjectOfClass(EditorExtension::kClassID));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(InstanceIDToObject(objects[i++ % objects.size()]->GetInstanceID()));
    // The function can run several times for one result, so each run deletes what it created.
    for (Object* object : objects)
        DeleteObjectLocked(object);
}
BENCHMARK(BM_InstanceIDToObject)->Arg(1000)->Arg(50000);

void BM_CreateAndDeleteObject(benchmark::State& state)
{
    for (auto _ : state)
        DeleteObjectLocked(CreateObjectOfClass(EditorExtension::kClassID));
}
BENCHMARK(BM_CreateAndDeleteObject);

// Reference: the standard hash map from ID to pointer.
void BM_HashMapLookup(benchmark::State& state)
{
    std::unordered_map<int32_t, void*> map;
    std::vector<int32_t> ids;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        // IDs are even and distinct, never 0: i = 0 gives 2, i = 999 gives 2000.
        ids.push_back(int32_t(i * 2 + 2));
        // The map's own address serves as a non-null value; nothing dereferences it.
        map[ids.back()] = &map;
    }
    // Each ID looked up was inserted above, so find never returns end and needs no check.
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(ids[i++ % ids.size()])->second);
}
BENCHMARK(BM_HashMapLookup)->Arg(1000)->Arg(50000);

// Reference: a block of the object's size from malloc and free.
void BM_MallocFreeObjectSize(benchmark::State& state)
{
    // Looked up once, outside the timed loop.
    size_t size = size_t(GetObjectRegistry().FindClassRecord(EditorExtension::kClassID)->size);
    for (auto _ : state)
    {
        void* block = std::malloc(size);
        // Lets the pointer escape; otherwise the compiler may remove the malloc and free pair.
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_MallocFreeObjectSize);

// The names have to match the registered ones, including the "/1000" that Arg appends.
const BenchRatio kRatios[] = {
    {"instance ID lookup vs hash map, 1,000 objects", "BM_InstanceIDToObject/1000", "BM_HashMapLookup/1000",
     0},
    {"instance ID lookup vs hash map, 50,000 objects", "BM_InstanceIDToObject/50000",
     "BM_HashMapLookup/50000", 0},
    {"object create and delete vs malloc and free", "BM_CreateAndDeleteObject", "BM_MallocFreeObjectSize", 0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
