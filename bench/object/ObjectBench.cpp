// The object model's hot paths: the derived-from cast, instance-ID lookups and
// creating and deleting run-time objects.
#include "bench/support/BenchMain.h"

#include <vector>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"

namespace
{
void BM_IsDerivedFrom(benchmark::State& state)
{
    const int32_t pairs[][2] = {{224, 2}, {1, 2}, {89, 130}, {212, 25}, {5, 9}, {300, 3}};
    size_t i = 0;
    for (auto _ : state)
    {
        const int32_t* pair = pairs[i++ % 6];
        benchmark::DoNotOptimize(IsDerivedFrom(pair[0], pair[1]));
    }
}
BENCHMARK(BM_IsDerivedFrom);

void BM_InstanceIDToObject(benchmark::State& state)
{
    std::vector<Object*> objects;
    for (int64_t i = 0; i < state.range(0); ++i)
        objects.push_back(CreateObjectOfClass(EditorExtension::kClassID));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(InstanceIDToObject(objects[i++ % objects.size()]->GetInstanceID()));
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
} // namespace

TAVRO_BENCHMARK_MAIN(NoBenchmarkSetUp, NoBenchmarkSetUp)
