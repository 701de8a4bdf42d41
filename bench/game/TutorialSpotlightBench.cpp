// The tutorial spotlight's Start with four holes (the overlay texture painted
// and uploaded, its sprite, the blocker grid the hole edges cut and a frame
// per hole) against std::fill of the 600 x 390 colour array the overlay is
// painted from, timed beside each other in one thread. Each Start gets a
// fresh spotlight, made and its last one destroyed untimed before it; the
// ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gc/gc.h>
#include <vector>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/tutorial/TutorialSpotlight.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::TutorialSpotlight;
using GameBenchSupport::Fail;
using GameBenchSupport::QuadRecord;
using TavroEngine::GameObject;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Four holes of the battle tutorial's steps, in layout units.
const Rect kHoles[] = {Rect(313, 34, 72, 72), Rect(49, 179, 48, 48), Rect(382, 256, 29, 14),
                       Rect(154, 240, 172, 27)};

GameObject* g_FramePrefab = nullptr;
TutorialSpotlight* g_Spotlight = nullptr; // the one made for the next Start
std::vector<TavroEngine::Color> g_Colours(static_cast<size_t>(TutorialSpotlight::kPixelCount));

// The last spotlight with what it made, gone; a fresh one with its holes.
void PrepareSpotlight()
{
    if (g_Spotlight != nullptr)
    {
        TavroEngine::Object::DestroyImmediate(g_Spotlight->overlaySprite);
        TavroEngine::Object::DestroyImmediate(g_Spotlight->overlayTexture);
        TavroEngine::Object::DestroyImmediate(g_Spotlight->get_gameObject());
    }
    auto* holder = pravik::New<GameObject>(System::String::New("Spotlight"));
    g_Spotlight = holder->AddComponent<TutorialSpotlight>();
    g_Spotlight->overlayRenderer =
        pravik::New<GameObject>(System::String::New("Overlay"))->AddComponent<TavroEngine::SpriteRenderer>();
    g_Spotlight->overlayRenderer->get_transform()->set_parent(holder->get_transform());
    g_Spotlight->framePrefab = g_FramePrefab;
    for (const Rect& hole : kHoles)
        g_Spotlight->AddHole(hole);
}

// Every free page of the managed heap written once, then given back to it:
// the fill's colour array is touched before the clock runs, and so the
// objects each Start makes land on pages already touched, not on ones that
// each cost a first-touch fault inside the timing.
void TouchManagedHeap()
{
    constexpr size_t kChunk = 256u << 10;
    const size_t count = GC_get_free_bytes() / kChunk;
    if (count == 0)
        return;
    auto** held = static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(count * sizeof(void*)));
    if (held == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        held[i] = GC_MALLOC_ATOMIC(kChunk);
        if (held[i] != nullptr)
            std::memset(held[i], 0, kChunk);
    }
    for (size_t i = 0; i < count; ++i)
        GC_FREE(held[i]);
    GC_FREE(held);
}

void SetUp()
{
    LoadBenchScriptManager("tavro_spotlight_bench", {game::kGameImage});
    auto* physics = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
    SetManagerPtrInTable(kManagerPhysicsManager, physics);
    physics->OnLoaded(0);
    GetPhysicsScene()->SetSimulationEventCallback(physics);

    auto* collection =
        pravik::New<GameObject>(System::String::New("art"))->AddComponent<game::px2dSpriteCollectionData>();
    pravik_gchandle_new(collection, true);
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New({QuadRecord("frame", 0.1f)});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("tutorial art");
    collection->formatVersion = 3;
    auto* holder = pravik::New<GameObject>(System::String::New("Prefabs"));
    pravik_gchandle_new(holder, true);
    holder->SetActive(false);
    g_FramePrefab = pravik::New<GameObject>(System::String::New("Frame"));
    g_FramePrefab->get_transform()->set_parent(holder->get_transform());
    g_FramePrefab->AddComponent<TavroEngine::MeshFilter>();
    g_FramePrefab->AddComponent<TavroEngine::MeshRenderer>();
    game::px2dBaseSprite::AttachSprite<game::px2dSlicedSprite>(g_FramePrefab, collection, 0);

    // One Start, checked: 9 x 9 cells of the ten edges each way, twelve of
    // them under holes.
    PrepareSpotlight();
    g_Spotlight->Start();
    const int32_t blockers =
        g_Spotlight->get_gameObject()->GetComponents<TavroEngine::BoxCollider>()->get_Length();
    if (blockers != 81 - 12 || g_Spotlight->overlayTexture == nullptr)
        Fail("The spotlight's Start did not build its overlay.");
    pravik_gc_collect();
    TouchManagedHeap();
}

void StartBesideFill(benchmark::State& state)
{
    const TavroEngine::Color shade(0, 0, 0, 0.3f);
    RunBesidePrepared(
        state, 1, 1, "fill_ns", [] { PrepareSpotlight(); }, [] { g_Spotlight->Start(); }, NothingToPrepare{},
        [&]
        {
            std::fill(g_Colours.begin(), g_Colours.end(), shade);
            benchmark::DoNotOptimize(g_Colours.data());
        });
}
BENCHMARK(StartBesideFill)->UseManualTime()->Iterations(400);

const BenchRatio kRatios[] = {
    {"TutorialSpotlight.Start with four holes vs std::fill of the 600 x 390 colour array",
     "StartBesideFill/iterations:400/manual_time", "fill_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};

void TearDown()
{
    g_Spotlight = nullptr;
    g_FramePrefab = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 SpritesStartUp(), RenderingBindingsStartUp(), PhysicsStartUp(),
                                 PhysicsBindingsStartUp(), ManagedRuntimeStartUp())
