// Physics2D.OverlapCircleNonAlloc through the managed wrapper and the bridge
// (five colliders found, room for two) against the engine's circle overlap
// called directly on the same world: the same 1,024 queries, timed
// alternately in one thread, so the ratio is the cost of the binding, the
// managed array and the wrappers of the colliders written into it.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "managed/engine/physics/Physics2D.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsQuery2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
constexpr int kQueries = 1024;
pravik::Array<TavroEngine::Collider2D*>* g_Results = nullptr; // static data: the collector sees it

void SetUp()
{
    LoadBenchScriptManager("tavro_physics2d_query_bench", {});
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    settings->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);
    // Five circles over the origin at five depths, and a field of others the
    // broad phase passes over.
    for (int i = 0; i < 64; ++i)
    {
        GameObject* gameObject = CreateGameObject("circle", "Transform", nullptr);
        float x = i < 5 ? 0.0f : float(i % 8) * 4 + 8;
        float y = i < 5 ? 0.0f : float(i / 8) * 4 - 16;
        gameObject->FindTransform()->SetPosition(Vector3f(x, y, float(i % 5)));
        EngineString error;
        AddComponentWithRequirements(*gameObject, CircleCollider2D::kClassID, nullptr, error);
    }
    g_Results = pravik::Array<TavroEngine::Collider2D*>::New(2);
    int found =
        TavroEngine::Physics2D::OverlapCircleNonAlloc(TavroEngine::Vector2(0, 0), 0.5f, g_Results, -1);
    if (found != 2 || g_Results->Data()[1] == nullptr)
    {
        std::fprintf(stderr, "The managed query does not find what the engine finds (%d).\n", found);
        std::exit(1);
    }
}

int ManagedQueries()
{
    int sum = 0;
    for (int i = 0; i < kQueries; ++i)
        sum += TavroEngine::Physics2D::OverlapCircleNonAlloc(TavroEngine::Vector2(0, 0), 0.5f, g_Results, -1);
    return sum;
}

// Each query with a list of its own, as an engine caller of the query makes one.
int EngineQueries()
{
    int sum = 0;
    for (int i = 0; i < kQueries; ++i)
    {
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        sum += PhysicsQuery2D::OverlapCircleAll(Vector2f(0, 0), 0.5f, 0xFFFFFFFFu, -INFINITY, INFINITY,
                                                colliders);
    }
    return sum;
}

void BM_OverlapCircleNonAllocBesideTheEngine(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "engine_ns", [] { benchmark::DoNotOptimize(ManagedQueries()); },
        [] { benchmark::DoNotOptimize(EngineQueries()); });
    state.SetItemsProcessed(state.iterations() * kQueries);
}

const BenchRatio kRatios[] = {
    {"1,024 Physics2D.OverlapCircleNonAlloc (5 found, room for 2) vs the engine's OverlapCircleAll",
     "BM_OverlapCircleNonAllocBesideTheEngine/manual_time", "engine_ns", 1.2, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_OverlapCircleNonAllocBesideTheEngine)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 Physics2DStartUp(), Physics2DBindingsStartUp(), ManagedRuntimeStartUp())
