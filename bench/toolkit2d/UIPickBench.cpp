// The UI manager's picking pass against the same picks made directly: 200
// items on a grid under two UI cameras (the higher one draws a layer where
// nothing lies, so every pick asks both), each item picked once per pass.
// The pass orders the registered cameras by depth and, per pointer, asks
// each camera its view camera, effective mask and reach, casts its ray and
// takes the collider's item; the direct side holds the two cameras, their
// masks and reach ready and makes the same ray casts. Timed alternately in
// one thread; the ratio is the manager's own cost.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUICamera.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUIManager.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/ScopedSettings.h"

namespace
{
using game::px2dUICamera;
using game::px2dUIItem;
using game::px2dUIManager;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kItems = kColumns * kRows;

px2dUIManager* g_Manager = nullptr;
pravik::Array<px2dUICamera*>* g_Cameras = nullptr; // the direct side's, highest depth first
int32_t g_Masks[2];
float g_Reach[2];
std::vector<Vector2> g_Points;
ScopedTestScreen* g_Screen = nullptr;

px2dUICamera* MakeCamera(float depth, int32_t mask)
{
    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New("ui camera"));
    holder->get_transform()->set_position(Vector3(0, 0, -10));
    auto* camera = holder->AddComponent<TavroEngine::Camera>();
    auto* native =
        static_cast<::Camera*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(camera)));
    native->SetOrthographic(true);
    native->SetOrthographicSize(5.0f);
    native->SetNear(0.3f);
    native->SetFar(100.0f);
    native->SetDepth(depth);
    native->SetCullingMask(uint32_t(mask));
    return holder->AddComponent<px2dUICamera>();
}

void SetUp()
{
    LoadBenchScriptManager("tavro_ui_pick_bench", {game::kGameImage});
    g_Screen = new ScopedTestScreen(960, 640);
    auto* physics = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
    SetManagerPtrInTable(kManagerPhysicsManager, physics);
    physics->OnLoaded(0);
    GetPhysicsScene()->SetSimulationEventCallback(physics);

    px2dUICamera* low = MakeCamera(0, -1);
    px2dUICamera* high = MakeCamera(5, 1 << 8);
    g_Cameras = pravik::Array<px2dUICamera*>::New({high, low});
    pravik_gchandle_new(g_Cameras, true);
    for (int i = 0; i < 2; ++i)
    {
        TavroEngine::Camera* view = g_Cameras->Data()[i]->ViewCamera();
        g_Masks[i] = g_Cameras->Data()[i]->EffectiveMask().m_Mask;
        g_Reach[i] = view->get_farClipPlane() - view->get_nearClipPlane();
    }
    // 200 items of 0.6 x 0.6 units, 0.7 apart, over the screen's middle
    // (64 pixels to the unit, the origin at the centre).
    for (int i = 0; i < kItems; ++i)
    {
        const float x = (float(i % kColumns) - kColumns / 2.0f + 0.5f) * 0.7f;
        const float y = (float(i / kColumns) - kRows / 2.0f + 0.5f) * 0.7f;
        auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New("item"));
        holder->get_transform()->set_position(Vector3(x, y, 0));
        holder->AddComponent<TavroEngine::BoxCollider>()->set_size(Vector3(0.6f, 0.6f, 0.2f));
        holder->AddComponent<px2dUIItem>();
        g_Points.push_back(Vector2(480.0f + 64.0f * x, 320.0f + 64.0f * y));
    }
    g_Manager = px2dUIManager::get_Instance();
    pravik_gchandle_new(g_Manager, true);
    g_Manager->RebuildCameraOrder();
    int found = 0;
    for (const Vector2& point : g_Points)
        found += g_Manager->PickItem(point) != nullptr ? 1 : 0;
    if (found != kItems)
    {
        std::fprintf(stderr, "The manager picks %d of the %d items.\n", found, kItems);
        std::exit(1);
    }
}

int ManagerPass()
{
    g_Manager->RebuildCameraOrder();
    int found = 0;
    for (const Vector2& point : g_Points)
        found += g_Manager->PickItem(point) != nullptr ? 1 : 0;
    return found;
}

int DirectPicks()
{
    int found = 0;
    TavroEngine::RaycastHit hit{};
    for (const Vector2& point : g_Points)
        for (int c = 0; c < 2; ++c)
        {
            TavroEngine::Ray ray =
                g_Cameras->Data()[c]->ViewCamera()->ScreenPointToRay(Vector3(point.x, point.y, 0));
            if (TavroEngine::Physics::Raycast(ray, hit, g_Reach[c], g_Masks[c]))
            {
                found += hit.get_collider()->GetComponent<px2dUIItem>() != nullptr ? 1 : 0;
                break;
            }
        }
    return found;
}

void BM_UIPickPassBesideDirectPicks(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "direct_ns", [] { benchmark::DoNotOptimize(ManagerPass()); },
        [] { benchmark::DoNotOptimize(DirectPicks()); });
    state.SetItemsProcessed(state.iterations() * kItems);
}

const BenchRatio kRatios[] = {
    {"A UI pick pass over 200 items under two cameras vs the same ray casts made directly",
     "BM_UIPickPassBesideDirectPicks/manual_time", "direct_ns", 1.3, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

BENCHMARK(BM_UIPickPassBesideDirectPicks)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), PhysicsStartUp(), PhysicsBindingsStartUp(),
                                 ManagedRuntimeStartUp())
