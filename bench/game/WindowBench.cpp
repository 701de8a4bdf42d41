// A notice pop-up shown by PopupSpawner.ShowNotice (its prefab loaded from
// the resources, cloned, queued and filled: message, buttons, label and
// action) against Instantiate of the same prefab, timed beside each other in
// one thread. The ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdint>
#include <gc/gc.h>
#include <string>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/toolkit2d/core/px2dCommitQueue.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/sprites/px2dSpriteRecord.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/WindowPrefabs.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::PopupSpawner;
using TavroEngine::GameObject;
using TavroEngine::Object;

constexpr int kPopups = 200;

// The resources as the pop-ups find them: the one prefab by its path.
class PopupResources final : public IApplicationPlatform
{
public:
    void FindResources(const char* path, dynamic_array<int32_t>& instanceIDs) override
    {
        if (std::string(path) == PopupSpawner::kPopupPrefabPath && prefab != 0)
            instanceIDs.push_back(prefab);
    }
    int32_t prefab = 0;
};
PopupResources g_Resources;
GameObject* g_Prefab = nullptr;

game::px2dSpriteCollectionData* Sprites()
{
    using TavroEngine::Vector2;
    using TavroEngine::Vector3;
    auto* record = pravik::New<game::px2dSpriteRecord>();
    record->spriteName = System::String::New("panel");
    record->vertexPositions = pravik::Array<Vector3>::New(
        {Vector3(-1.6f, -0.6f, 0), Vector3(1.6f, -0.6f, 0), Vector3(-1.6f, 0.6f, 0), Vector3(1.6f, 0.6f, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    record->trimmedBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(3.2f, 1.2f, 0)});
    record->fullBounds = pravik::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(3.2f, 1.2f, 0)});
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    record->vertexNormals = pravik::Array<Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    auto* holder = pravik::New<GameObject>(System::String::New("popup sprites"));
    pravik_gchandle_new(holder, true);
    auto* collection = holder->AddComponent<game::px2dSpriteCollectionData>();
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New({record});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("popup sprites");
    collection->formatVersion = 3;
    return collection;
}

// A burst of notices: the first comes up, the rest queue behind it. Both
// sides destroy their clones at once after each stretch (untimed), with a
// collection, so neither pays for the other's garbage; at the end the clones
// must have given back every object, handle and managed block they took.
void ShowNoticeBesideInstantiate(benchmark::State& state)
{
    std::vector<GameObject*> made;
    auto clear = [&made]
    {
        for (GameObject* clone : made)
            Object::DestroyImmediate(clone);
        made.clear();
        PopupSpawner::currentPopup = nullptr;
        if (PopupSpawner::waitingPopups != nullptr)
            PopupSpawner::waitingPopups->Clear();
        // The texts set wait in the toolkit's commit queue for a late update
        // no frame runs here: commit them as the frame would.
        game::px2dCommitQueue::CommitAll();
        pravik_gc_collect();
    };
    System::String* message = System::String::New("A new trap was unlocked");
    System::String* label = System::String::New("OK");
    // A first notice, untimed, makes what the spawner and the toolkit keep
    // for good (the commit queue and its object).
    made.push_back(PopupSpawner::ShowNotice(message, nullptr, label, nullptr)->get_gameObject());
    clear();
    const auto objectsBefore = int64_t(GetInstanceIDMap()->size());
    const auto handlesBefore = int64_t(pravik::GCHandleLiveCount());
    const auto managedBefore = int64_t(GC_get_memory_use());
    RunBesidePrepared(
        state, 1, kPopups, "instantiate_ns", clear,
        [&]
        {
            for (int i = 0; i < kPopups; ++i)
                made.push_back(PopupSpawner::ShowNotice(message, nullptr, label, nullptr)->get_gameObject());
        },
        clear,
        [&]
        {
            for (int i = 0; i < kPopups; ++i)
                made.push_back(Object::Instantiate<GameObject>(g_Prefab));
        });
    clear();
    const int64_t objectsLeft = int64_t(GetInstanceIDMap()->size()) - objectsBefore;
    const int64_t handlesLeft = int64_t(pravik::GCHandleLiveCount()) - handlesBefore;
    // A clone holds kilobytes of managed memory: more than a few bytes a
    // clone still in use is clones kept alive.
    const int64_t managedLeft = int64_t(GC_get_memory_use()) - managedBefore;
    const int64_t clones = int64_t(state.iterations()) * 2 * kPopups;
    if (objectsLeft != 0 || handlesLeft != 0 || managedLeft > 64 * clones)
        state.SkipWithError(("destroyed clones left " + std::to_string(objectsLeft) + " objects, " +
                             std::to_string(handlesLeft) + " handles and " + std::to_string(managedLeft) +
                             " managed bytes behind")
                                .c_str());
}
BENCHMARK(ShowNoticeBesideInstantiate)->UseManualTime()->Iterations(30);

const BenchRatio kRatios[] = {
    {"PopupSpawner.ShowNotice (prefab load, clone, set-up) vs Instantiate of the same prefab",
     "ShowNoticeBesideInstantiate/iterations:30/manual_time", "instantiate_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void SetUp()
{
    LoadBenchScriptManager("tavro_window_bench", {"Assembly - Game.dll"});
    SetApplicationPlatform(&g_Resources);
    g_Prefab = game::WindowPrefabs::MakePopup(false, Sprites());
    pravik_gchandle_new(g_Prefab, true);
    g_Resources.prefab = g_Prefab->GetInstanceID();
}

void TearDown()
{
    SetApplicationPlatform(nullptr);
    PopupSpawner::currentPopup = nullptr;
    PopupSpawner::waitingPopups = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), ManagedRuntimeStartUp())
