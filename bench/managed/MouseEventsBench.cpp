// SendMouseEvents.DoSendMouseEvents(1) over four cameras, each looking at a
// box under the pointer, against the same native casts called directly on
// the same scene: each camera's ray through the pointer and its 3-D and 2-D
// mouse casts. Timed alternately in one thread, so the ratio is the cost of
// the managed walk, the camera list, the property bindings and the hover
// message to an object with no receiver.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "managed/engine/core/SendMouseEvents.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/SettingsPlatform.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
// Frames per timed pass, the same on both sides, so the ratio needs no scaling.
constexpr int kFrames = 256;
constexpr int kCameras = 4;
// The centre of the 640 x 480 screen, so each camera's ray runs straight ahead into the box in
// front of it.
const Vector2f kPointer(320, 240);

// A screen of fixed size, so the rays do not depend on the machine's display.
class FixedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 640; }
    int32_t GetHeight() const override { return 480; }
};
// Supplies FixedScreen when CreateScreenManager runs, which is why SetUp installs this platform
// before that call.
class FixedScreenPlatform final : public ISettingsPlatform
{
public:
    ScreenManager* CreateScreenManager() override { return TavroNew<FixedScreen>(kMemManager); }
};
FixedScreenPlatform g_Platform;

// Declared early because SetUp calls both before their definitions.
void ResolveEngineCasts();
int EngineFrames();

// Builds the managers and then the scene, looks up the natives, and runs both sides once to check
// that they hit the boxes.
void SetUp()
{
    LoadBenchScriptManager("tavro_mouse_events_bench", {});
    SetSettingsPlatform(&g_Platform);
    CreateScreenManager();
    auto* input = dynamic_object_cast<InputManager>(CreateObjectOfClass(InputManager::kClassID));
    // The managers are created by hand and put in the manager table, where engine code looks them
    // up. Physics is entered there before its OnLoaded call.
    SetManagerPtrInTable(kManagerInputManager, input);
    input->SetMousePosition(kPointer);
    auto* physics = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
    SetManagerPtrInTable(kManagerPhysicsManager, physics);
    physics->OnLoaded(0);
    // Four cameras side by side, a box ahead of each.
    for (int i = 0; i < kCameras; ++i)
    {
        // Cameras stand at x = 0, 10, 20 and 30, each with a box 5 units ahead. The spacing keeps
        // a camera's central ray away from its neighbours' boxes, and the different depths give
        // the cameras a definite order.
        GameObject* eye = CreateGameObject("eye", "Transform", "Camera", nullptr);
        eye->FindTransform()->SetPosition(Vector3f(float(i) * 10, 0, 0));
        eye->QueryComponent<Camera>()->SetDepth(float(i));
        GameObject* box = CreateGameObject("box", "Transform", nullptr);
        box->FindTransform()->SetPosition(Vector3f(float(i) * 10, 0, 5));
        EngineString error;
        // The error text is not read here; a missing collider shows up in the hit check at the end
        // of SetUp.
        AddComponentWithRequirements(*box, BoxCollider::kClassID, nullptr, error);
    }
    // Has to follow the loop above, since it collects the cameras that exist at this moment.
    ResolveEngineCasts();
    TavroEngine::SendMouseEvents::DoSendMouseEvents(1);
    // The managed side must have left a target in slot 1, and the direct casts must count exactly
    // 256 * 4 = 1024 hits: one box per camera per frame, with nothing from the 2-D casts.
    if (TavroEngine::SendMouseEvents::lastHit->Data()[1].target == nullptr ||
        EngineFrames() != kFrames * kCameras)
    {
        std::fprintf(stderr, "The mouse events find no box under the pointer.\n");
        std::exit(1);
    }
}

// The returned count only gives the caller a value to keep; the work is in the calls.
int ManagedFrames()
{
    for (int i = 0; i < kFrames; ++i)
        TavroEngine::SendMouseEvents::DoSendMouseEvents(1);
    return kFrames;
}

// The same native casts called directly: for each camera the ray through
// the pointer and the 3-D and 2-D mouse casts, through the natives the
// managed walk reaches, with the camera's wrapper and its masks at hand.
using RayNative = void (*)(ScriptingObjectPtr, const Vector3f*, Ray*);
using Cast3DNative = ScriptingObjectPtr (*)(ScriptingObjectPtr, const Ray*, float, int32_t, int32_t);
using Cast2DNative = ScriptingObjectPtr (*)(ScriptingObjectPtr, const Ray*, float, int32_t);
// Null until ResolveEngineCasts fills them. The casts there check nothing, so the pointer types
// must agree with the registered natives in every parameter.
RayNative g_Ray = nullptr;
Cast3DNative g_Cast3D = nullptr;
Cast2DNative g_Cast2D = nullptr;
// What a camera's casts need, worked out once so that the timed loop does not pay for the property
// reads.
struct EngineCamera
{
    ScriptingObjectPtr wrapper;
    float distance;
    int32_t mask;
};
EngineCamera g_Cameras[kCameras];

// Looks up the three natives by name and records one entry per on-screen camera.
void ResolveEngineCasts()
{
    g_Ray = reinterpret_cast<RayNative>(const_cast<void*>(
        pravik_resolve_internal_call("TavroEngine.Camera::INTERNAL_CALL_ScreenPointToRay")));
    g_Cast3D = reinterpret_cast<Cast3DNative>(
        const_cast<void*>(pravik_resolve_internal_call("TavroEngine.Camera::INTERNAL_CALL_RaycastTry")));
    g_Cast2D = reinterpret_cast<Cast2DNative>(
        const_cast<void*>(pravik_resolve_internal_call("TavroEngine.Camera::INTERNAL_CALL_RaycastTry2D")));
    int i = 0;
    for (int32_t id : GetCameraRegistryPtr()->GetOnscreenCameras())
    {
        auto* camera = dynamic_object_cast<Camera>(FindLiveObjectByInstanceID(id));
        // The distance is the depth between the near and far planes. The mask keeps only layers
        // that the camera both draws and sends events to.
        g_Cameras[i++] = EngineCamera{ScriptingWrapperForObject(camera), camera->GetFar() - camera->GetNear(),
                                      int32_t(camera->GetCullingMask() & camera->GetEventMask())};
    }
    // Checks everything in one place: a native that was not found, or a camera count other than
    // four, ends the run before timing.
    if (g_Ray == nullptr || g_Cast3D == nullptr || g_Cast2D == nullptr || i != kCameras)
    {
        std::fprintf(stderr, "The camera natives are not registered.\n");
        std::exit(1);
    }
}

// The peer side: one ray and two casts per camera per frame. Returns the total number of hits,
// which SetUp compares with the expected figure.
int EngineFrames()
{
    int hits = 0;
    const Vector3f pointer(kPointer.x, kPointer.y, 0);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        for (const EngineCamera& camera : g_Cameras)
        {
            Ray ray;
            g_Ray(camera.wrapper, &pointer, &ray);
            // Turns a depth along z into a length along the ray, as a slanted ray must go further
            // to reach the far plane. A direction with z = 1 leaves the distance alone and z = 0.5
            // doubles it. This works because the cameras are not rotated and look along z.
            float distance = std::fabs(camera.distance / ray.direction.z);
            hits += g_Cast3D(camera.wrapper, &ray, distance, camera.mask, 0) != nullptr;
            // The scene has no 2-D colliders, so this cast costs time but adds no hits.
            hits += g_Cast2D(camera.wrapper, &ray, distance, camera.mask) != nullptr;
        }
    }
    return hits;
}

void BM_DoSendMouseEventsBesideTheEngine(benchmark::State& state)
{
    // Both results go through DoNotOptimize, so neither loop can be dropped. "engine_ns" is also
    // the name that kRatios reads.
    RunBeside(
        state, 1, 1, "engine_ns", [] { benchmark::DoNotOptimize(ManagedFrames()); },
        [] { benchmark::DoNotOptimize(EngineFrames()); });
    // An item is one frame over all four cameras, not one cast.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// The managed walk may take at most one and a half times as long as the direct casts.
const BenchRatio kRatios[] = {
    {"256 frames of SendMouseEvents.DoSendMouseEvents over 4 cameras vs the same native rays and casts",
     "BM_DoSendMouseEventsBesideTheEngine/manual_time", "engine_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_DoSendMouseEventsBesideTheEngine)->UseManualTime();

// Both physics modules are started with their bindings, because the 2-D native has to resolve even
// though the scene holds only 3-D boxes.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 GIStartUp(), RenderingBindingsStartUp(), Physics2DStartUp(),
                                 Physics2DBindingsStartUp(), PhysicsStartUp(), PhysicsBindingsStartUp(),
                                 ManagedRuntimeStartUp())
