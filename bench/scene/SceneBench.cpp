// World-matrix update of 100,000 transforms in chains of one depth, against a
// flat loop that multiplies the same local matrices in the same order (the
// limit: no hierarchy walk, no cache flags, no virtual calls).
#include "bench/support/BenchMain.h"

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
};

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
    return h;
}

void BM_TransformWorldMatrices(benchmark::State& state)
{
    Hierarchy& h = HierarchyOfDepth(int(state.range(0)));
    Matrix4x4f sink;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (Transform* root : h.roots)
            root->InvalidateWorldCacheRecursive();
        state.ResumeTiming();
        for (Transform* t : h.transforms)
            t->GetWorldMatrixCached(sink);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}

void BM_FlatMatrixLoop(benchmark::State& state)
{
    Hierarchy& h = HierarchyOfDepth(int(state.range(0)));
    std::vector<Matrix4x4f> world(h.locals.size());
    for (auto _ : state)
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
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
const BenchRatio kRatios[] = {
    {"world matrices vs flat loop, depth 1", "BM_TransformWorldMatrices/1", "BM_FlatMatrixLoop/1", 3.0},
    {"world matrices vs flat loop, depth 8", "BM_TransformWorldMatrices/8", "BM_FlatMatrixLoop/8", 0},
    {"world matrices vs flat loop, depth 40", "BM_TransformWorldMatrices/40", "BM_FlatMatrixLoop/40", 2.0},
};
} // namespace

BENCHMARK(BM_TransformWorldMatrices)->Arg(1)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatMatrixLoop)->Arg(1)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond);

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, PersistenceStartUp(),
                                 SceneStartUp())
