// GetComponent<Transform> through the bridge on a game object of eight components
// against the engine's own lookup by class on the same game object. Prints
// "x_peer": the managed lookup's time over the native one's.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/graphics/PeerRatio.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace
{
// Lookups per closure call. A single one is too short to time by itself, so the clock's own cost
// is spread over 1,024.
constexpr int kLookups = 1024;

// The same game object seen from both sides: g_Managed is the managed wrapper of g_Native.
GameObject* g_Native = nullptr;
TavroEngine::GameObject* g_Managed = nullptr; // kept alive by the wrapper tie

void LoadScriptingManager()
{
    LoadBenchScriptManager("tavro_component_lookup_bench", {});
}

// Makes the game object and its wrapper once, so the timed part holds lookups and nothing else.
// The script manager is loaded first because the wrapper needs the managed classes.
void SetUp()
{
    LoadScriptingManager();
    g_Native = CreateGameObject("lookups", "Transform", nullptr);
    EngineString error;
    // Seven behaviours on top of the Transform make the eight components.
    for (int i = 0; i < 7; ++i)
        AddComponentWithRequirements(*g_Native, PravikBehaviour::kClassID, nullptr, error);
    g_Managed = static_cast<TavroEngine::GameObject*>(ToPravik(ScriptingWrapperForObject(g_Native)));
    // Both lookups must find the same component, or the ratio means nothing.
    TavroEngine::Transform* found = g_Managed ? g_Managed->GetComponent<TavroEngine::Transform>() : nullptr;
    // The managed result is a wrapper, so the pointer cached in it is compared with the native
    // component. A missing g_Managed also ends here, since found is then null.
    if (found == nullptr ||
        found->m_CachedPtr.m_value != static_cast<void*>(g_Native->FindComponentDerived(Transform::kClassID)))
    {
        // Printing both pointers tells the cases apart: a null first one means there was no
        // wrapper, a null second one alone that the lookup found nothing.
        std::fprintf(stderr, "The managed lookup does not find the engine's component (%p %p).\n",
                     (void*)g_Managed, (void*)found);
        std::exit(1);
    }
}

// Runs the same number of lookups on both sides, so the ratio of the two times is also the ratio
// per lookup.
void GetComponentAgainstTheEngine(benchmark::State& state)
{
    RunAgainstPeer(
        state,
        [&]
        {
            // DoNotOptimize uses each result; without it the compiler might drop repeated lookups
            // whose answer is never read.
            for (int i = 0; i < kLookups; ++i)
                benchmark::DoNotOptimize(g_Managed->GetComponent<TavroEngine::Transform>());
        },
        [&]
        {
            for (int i = 0; i < kLookups; ++i)
                benchmark::DoNotOptimize(g_Native->FindComponentDerived(Transform::kClassID));
        });
    state.SetItemsProcessed(state.iterations() * kLookups);
}
// RunAgainstPeer supplies the times, since one iteration covers both sides.
BENCHMARK(GetComponentAgainstTheEngine)->UseManualTime();

} // namespace

namespace
{
// The name needs the "/manual_time" suffix that UseManualTime adds, or the row would match no
// result.
const BenchRatio kRatios[] = {
    PeerRatio("GetComponent<Transform> through the bridge vs the engine",
              "GetComponentAgainstTheEngine/manual_time", 0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
