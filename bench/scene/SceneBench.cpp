// World-matrix update of 100,000 transforms in chains of one depth, against a
// flat loop that multiplies the same local matrices in the same order (the
// limit: no hierarchy walk, no cache flags, no virtual calls).
#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"

#include <immintrin.h>

#include <algorithm>
#include <vector>

#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr int kTransformCount = 100000;

struct Hierarchy
{
    std::vector<Transform*> transforms; // fathers before children
    std::vector<Transform*> roots;
    std::vector<Matrix4x4f> locals;
    std::vector<int> fathers; // index of the father, -1 for roots
    // The storage chunks that hold the transforms and their matrices.
    std::vector<const void*> chunks;
};

// Writes back and drops every line of [begin, end) from every cache level.
void FlushFromCaches(const void* begin, const void* end)
{
    for (const char* p = static_cast<const char*>(begin); p < end; p += 64)
        _mm_clflush(p);
    _mm_mfence();
}

template <class T> void FlushFromCaches(const std::vector<T>& v)
{
    FlushFromCaches(v.data(), v.data() + v.size());
}

Hierarchy& HierarchyOfDepth(int depth)
{
    static Hierarchy hierarchies[41];
    Hierarchy& h = hierarchies[depth];
    if (!h.transforms.empty())
        return h;
    h.transforms.reserve(kTransformCount);
    for (int i = 0; i < kTransformCount; ++i)
    {
        GameObject* go = CreateGameObject("t", "Transform", nullptr);
        Transform* t = go->FindTransform();
        int level = i % depth;
        if (level == 0)
        {
            h.roots.push_back(t);
            h.fathers.push_back(-1);
        }
        else
        {
            t->SetParent(h.transforms.back(), kLocalPositionStays | kDisableTransformMessages);
            h.fathers.push_back(i - 1);
        }
        float f = float(i % 17);
        t->SetLocalTRS(Vector3f(0.01f * f, 0.5f, -0.25f * f),
                       NormalizeSafeRotation(Quaternionf(0.01f * f, 0.02f, 0.0f, 1.0f)),
                       i % 3 == 0 ? Vector3f(1.01f, 1.01f, 1.01f) : Vector3f(1, 1, 1));
        Matrix4x4f local;
        t->GetLocalMatrix(local);
        h.locals.push_back(local);
        h.transforms.push_back(t);
    }
    for (Transform* t : h.transforms)
        h.chunks.push_back(t->GetStorageChunk());
    std::sort(h.chunks.begin(), h.chunks.end());
    h.chunks.erase(std::unique(h.chunks.begin(), h.chunks.end()), h.chunks.end());
    return h;
}

// Every transform's world matrix made valid again after all were invalidated
// (fathers before children, so a child finds its father's cache valid).
void UpdateWorldMatrices(Hierarchy& h, Matrix4x4f& sink)
{
    for (Transform* t : h.transforms)
        t->GetWorldMatrixCached(sink);
    benchmark::DoNotOptimize(sink);
}

void InvalidateWorldMatrices(Hierarchy& h)
{
    for (Transform* root : h.roots)
        root->InvalidateWorldCacheRecursive();
}

void FlatMatrixLoop(const Hierarchy& h, std::vector<Matrix4x4f>& world)
{
    for (size_t i = 0; i < h.locals.size(); ++i)
    {
        int father = h.fathers[i];
        if (father < 0)
            world[i] = h.locals[i];
        else
            MultiplyMatrices4x4(&world[size_t(father)], &h.locals[i], &world[i]);
    }
    benchmark::DoNotOptimize(world.data());
}

// The update and the flat loop timed alternately in one thread, one pass of
// each at a time; the flat loop's time per pass is the counter "flat_ns".
// Both sides run cold, in the same way: before each timed pass the data of
// both sides (the transforms with their matrices and the list of them; the
// local matrices, fathers and world matrices of the flat loop) is flushed from
// every cache level, so each pass reads all it needs from memory, as an update
// once a frame does after the rest of the frame has gone through the caches,
// and neither side finds lines the other left behind.
void WorldMatricesBesideFlatLoop(benchmark::State& state)
{
    Hierarchy& h = HierarchyOfDepth(int(state.range(0)));
    Matrix4x4f sink;
    std::vector<Matrix4x4f> world(h.locals.size());
    auto flushBothSides = [&]
    {
        for (const void* chunk : h.chunks)
            FlushFromCaches(chunk, static_cast<const char*>(chunk) + TransformStorage::kChunkBytes);
        FlushFromCaches(h.transforms);
        FlushFromCaches(h.locals);
        FlushFromCaches(h.fathers);
        FlushFromCaches(world);
    };
    RunBesidePrepared(
        state, 1, 1, "flat_ns",
        [&]
        {
            InvalidateWorldMatrices(h);
            flushBothSides();
        },
        [&] { UpdateWorldMatrices(h, sink); }, flushBothSides, [&] { FlatMatrixLoop(h, world); });
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}

const BenchRatio kRatios[] = {
    {"world matrices vs flat loop, depth 1", "WorldMatricesBesideFlatLoop/1/manual_time", "flat_ns", 3.0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
    {"world matrices vs flat loop, depth 8", "WorldMatricesBesideFlatLoop/8/manual_time", "flat_ns", 0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
    {"world matrices vs flat loop, depth 40", "WorldMatricesBesideFlatLoop/40/manual_time", "flat_ns", 2.0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(WorldMatricesBesideFlatLoop)
    ->Arg(1)
    ->Arg(8)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, PersistenceStartUp(),
                                 SceneStartUp())
