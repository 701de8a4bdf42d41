// The unused-asset collection over 100,000 loaded objects, against one walk
// of the instance-ID map that touches every object (its floor: the
// collection must at least visit each object once); and destroying a
// hierarchy of 10,000 objects, the main thread's share with the deletion
// thread freeing the memory against the main thread doing it all.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <ctime>
#include <vector>

#include "bench/support/BenchMain.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/BatchDelete.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scene/UnusedAssetCollector.h"

// A texture (leaf), a material that uses it and a renderer that uses the
// material, taking the class table's IDs.
class BenchTexture : public NamedObject
{
    DECLARE_OBJECT_CLASS(BenchTexture, NamedObject, 28)
public:
    BenchTexture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
class BenchMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(BenchMaterial, NamedObject, 21)
    DECLARE_OBJECT_SERIALIZE()
public:
    BenchMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    PPtr<Object> m_Texture;
};
class BenchRenderer : public Component
{
    DECLARE_OBJECT_CLASS(BenchRenderer, Component, 23)
    DECLARE_OBJECT_SERIALIZE()
public:
    BenchRenderer(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    std::vector<PPtr<Object>> m_Materials;
};

IMPLEMENT_STAND_IN_CLASS(BenchTexture, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(BenchMaterial, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BenchMaterial)
IMPLEMENT_STAND_IN_CLASS(BenchRenderer, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BenchRenderer)

template <class TransferFunction> void BenchMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Texture);
}

template <class TransferFunction> void BenchRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Materials);
}

namespace
{
constexpr int kSceneObjects =
    100000; // 20,000 each of game objects, transforms, renderers, materials, textures
constexpr int kDestroyedObjects = 10000; // 5,000 game objects with a transform each

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// The calling thread's processor time: what destroying costs the main thread
// itself, whatever else the machine runs.
double ThreadNow()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void QuietenConsole()
{
    SetConsoleOutputHook(&QuietConsole);
}

// Every object stays reachable, so each collection walks the same world.
void MakeScene()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    for (int i = 0; i < kSceneObjects / 5; ++i)
    {
        Object* texture = CreateObjectOfClass(BenchTexture::kClassID);
        auto* material = static_cast<BenchMaterial*>(CreateObjectOfClass(BenchMaterial::kClassID));
        material->m_Texture = PPtr<Object>(texture->GetInstanceID());
        GameObject* holder = CreateGameObject("Holder", "Transform", "MeshRenderer", nullptr);
        auto* renderer = static_cast<BenchRenderer*>(holder->FindComponentExact(BenchRenderer::kClassID));
        renderer->m_Materials.push_back(PPtr<Object>(material->GetInstanceID()));
    }
}

void UnloadUnusedAssets(benchmark::State& state)
{
    MakeScene();
    for (auto _ : state)
        UnloadUnusedAssetsNow(false);
    state.SetItemsProcessed(state.iterations() * int64_t(GetInstanceIDMap()->size()));
}

void WalkInstanceIDMap(benchmark::State& state)
{
    MakeScene();
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (const auto& entry : *GetInstanceIDMap())
            sum += uint64_t(entry.second->GetClassID()) + entry.second->GetFlags();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(GetInstanceIDMap()->size()));
}

GameObject* MakeHierarchy()
{
    GameObject* root = CreateGameObject("Root", "Transform", nullptr);
    for (int i = 1; i < kDestroyedObjects / 2; ++i)
    {
        GameObject* child = CreateGameObject("Child", "Transform", nullptr);
        child->FindTransform()->SetParent(root->FindTransform(), kDisableTransformMessages);
    }
    return root;
}

// An iteration's time is the main thread's processor time for the destroy
// alone (the hierarchy is made outside it).
void DestroyHierarchy(benchmark::State& state, bool withThread)
{
    if (withThread)
        CreateBatchDeleteThread();
    for (auto _ : state)
    {
        GameObject* root = MakeHierarchy();
        double start = ThreadNow();
        DestroyObjectWithChecks(root, false);
        state.SetIterationTime(ThreadNow() - start);
    }
    if (withThread)
        DestroyBatchDeleteThread();
    state.SetItemsProcessed(state.iterations() * kDestroyedObjects);
}

void DestroyWithDeletionThread(benchmark::State& state)
{
    DestroyHierarchy(state, true);
}

void DestroyOnMainThreadAlone(benchmark::State& state)
{
    DestroyHierarchy(state, false);
}

const BenchRatio kRatios[] = {
    {"UnloadUnusedAssetsNow of 100,000 objects vs one map walk", "UnloadUnusedAssets", "WalkInstanceIDMap",
     0},
    {"destroying 10,000 objects, main thread with the deletion thread vs alone",
     "DestroyWithDeletionThread/manual_time", "DestroyOnMainThreadAlone/manual_time", 0},
};
} // namespace

BENCHMARK(UnloadUnusedAssets)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkInstanceIDMap)->Unit(benchmark::kMillisecond);
BENCHMARK(DestroyWithDeletionThread)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DestroyOnMainThreadAlone)->UseManualTime()->Unit(benchmark::kMillisecond);

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, QuietenConsole, NoBenchmarkSetUp, PersistenceStartUp(),
                                 SceneStartUp())
