// A camera's frame of 1,000 cubes over a plane under a directional light with
// hard shadows on the recording device: caster culling, the shadow map's
// set-up and its caster draws, and the receivers reading it; against the same
// frame with the light's shadows off, which draws the same objects with the
// same passes.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/graphics/RecordedFrameSupport.h"
#include "bench/support/BenchMain.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/gi/LightList.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/StoredShaderFixture.h"

namespace
{
// The plane is object 0 and counts towards this number, so SetUp adds 999 cubes after it.
constexpr int kObjects = 1000;
constexpr int kSize = 256;

// A caster pass and a forward base pass with its shadowed variant.
const char* const kShader = R"(Shader "Bench/Shadowed" {
SubShader {
    Pass {
        Tags { "LightMode" = "ShadowCaster" }
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" {
            SubProgram "gles3 " { GpuProgramIndex 0 }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 2 }
        }
        Program "fp" {
            SubProgram "gles3 " { GpuProgramIndex 1 }
            SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 3 }
        }
    }
}
})";

using recordedframe::NewBox;
using recordedframe::Record;

// Everything SetUp makes and TearDown undoes. It lives on the heap behind g_Fixture because the
// hooks and the benchmarks are free functions that share no other state.
struct Fixture
{
    recordedframe::InstalledDevice gfx;
    std::unique_ptr<ScopedTestScreen> screen;
    std::unique_ptr<ScopedQualityLevel> quality;
    // Kept in creation order: shader, material, cube, plane. TearDown walks it backwards, so the
    // material goes before the shader it was created from.
    std::vector<Object*> assets;
    std::vector<GameObject*> objects;
    Camera* camera = nullptr;
    LightRecord light;
    // Holds a pointer to light, so the two must stay at the same address from the Add in SetUp
    // until the Remove in TearDown.
    LightNode node;
};
Fixture* g_Fixture = nullptr;

// Builds the scene, then draws it once without and once with shadows. These two draws check the
// scene and also keep first-frame work out of the timed loops.
void SetUp()
{
    CreateJobQueueWithWorkers(4);
    g_Fixture = new Fixture();
    Fixture& f = *g_Fixture;
    // The device goes in before the screen, shader, meshes and renderers are made, and TearDown
    // takes it out after all of them are gone.
    f.gfx.Install();
    f.screen = std::make_unique<ScopedTestScreen>(kSize, kSize);
    f.quality = std::make_unique<ScopedQualityLevel>();
    // Shadows also depend on the quality level, not just on the light, so it is set here and left
    // alone. The two benchmarks then differ in the light's shadowType and nothing else.
    f.quality->Level().shadows = 1;
    f.quality->Level().shadowDistance = 60.0f;
    f.quality->Level().pixelLightCount = 1;
    if (GetRenderTextureTempPool() == nullptr)
        CreateRenderTextureTempPool();

    // The position in this list is the GpuProgramIndex in kShader: 0 and 1 are the plain vertex
    // and fragment programs, 2 and 3 the shadowed pair. Reordering the list or the indices would
    // pair a pass with the wrong program, and the keywords here must match those in the shader
    // text.
    Shader* shader = LoadStoredShader(kShader, {Record(true), Record(false),
                                                Record(true, {"SHADOWS_SCREEN", "SHADOWS_NATIVE"}),
                                                Record(false, {"SHADOWS_SCREEN", "SHADOWS_NATIVE"})});
    f.assets.push_back(shader);
    Material* material = Material::CreateMaterial(shader, 0);
    f.assets.push_back(material);
    Mesh* cube = NewBox(Vector3f(0.3f, 0.3f, 0.3f));
    Mesh* plane = NewBox(Vector3f(40, 0.01f, 40));
    f.assets.push_back(cube);
    f.assets.push_back(plane);
    // Adds one object at the given position. All objects share the one material, so they differ by
    // mesh and position alone.
    auto add = [&](Mesh* mesh, const Vector3f& position)
    {
        GameObject* object = CreateGameObject("object", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        f.objects.push_back(object);
        object->FindTransform()->SetPosition(position);
        object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        object->QueryComponent<MeshRenderer>()->SetMaterialAt(material->GetInstanceID(), 0);
    };
    add(plane, Vector3f(0, -0.01f, 0));
    // Lays the cubes out in rows of 32 with three alternating heights. For i = 100, x = 100 % 32 -
    // 16 = -12, y = 1 + 100 % 3 = 2 and z = 100 / 32 - 16 = -13. Both x and z run from -16 to 15,
    // and the integer division in z is intended.
    for (int i = 1; i < kObjects; ++i)
        add(cube, Vector3f(float(i % 32) - 16.0f, 1.0f + float(i % 3), float(i / 32) - 16.0f));

    GameObject* cameraObject = CreateGameObject("camera", "Transform", "Camera", nullptr);
    f.objects.push_back(cameraObject);
    cameraObject->FindTransform()->SetPosition(Vector3f(0, 30, 0));
    // Sine and cosine of 45 degrees. As a quaternion's x and w it makes a quarter turn about the x
    // axis, which points the camera down at the plane from height 30. The light's direction uses
    // it again to keep unit length.
    const float half = 0.70710678f;
    cameraObject->FindTransform()->SetRotation(Quaternionf(half, 0, 0, half));
    f.camera = cameraObject->QueryComponent<Camera>();
    f.camera->SetClearFlags(Camera::kClearSolidColor);
    f.camera->SetNear(0.3f);
    f.camera->SetFar(100.0f);

    f.light.type = kLightDirectional;
    f.light.direction = Vector3f(half, -half, 0);
    // The three axes are unit length and at right angles, with the light's direction as the third:
    // (0, 0, -1) x (half, half, 0) = (half, -half, 0). If the direction changes, the other two
    // axes must change with it.
    f.light.localToWorld.SetPositionAndBasis(Vector3f(0, 0, 0), Vector3f(0, 0, -1), Vector3f(half, half, 0),
                                             f.light.direction);
    // Has to follow the line above, since it derives the inverse from localToWorld.
    InvertMatrixAffine(f.light.localToWorld, f.light.worldToLocal);
    f.light.shadowType = kShadowsHard;
    f.light.instanceID = 4321;
    f.node.record = &f.light;
    f.node.instanceID = f.light.instanceID;
    GetGlobalLightList()->Add(f.node);

    // The frame must draw: the shadowed one draws the casters too.
    int draws[2] = {};
    for (int shadowed = 0; shadowed < 2; ++shadowed)
    {
        // The node points at this record, so writing the field is enough to switch shadows,
        // without adding the light again.
        f.light.shadowType = shadowed != 0 ? kShadowsHard : kShadowsNone;
        // Zeroes the counters so that draws[1] does not include the calls of the frame before it.
        f.gfx.device->GetFrameStats().ResetFrame();
        f.camera->StandaloneRender(0, nullptr, nullptr);
        RenderTexture::SetActive(nullptr);
        draws[shadowed] = f.gfx.device->GetFrameStats().GetCounters().drawCalls;
    }
    // Equal counts fail too: 10 and 10 would mean that no caster was drawn, and the ratio would
    // then compare two identical frames. Aborting here stops the run before anything is timed.
    if (!shader->IsSupported() || draws[0] == 0 || draws[1] <= draws[0])
    {
        std::fprintf(stderr, "shadow frame bench: the frames draw %d and %d calls\n", draws[0], draws[1]);
        std::abort();
    }
}

void TearDown()
{
    Fixture& f = *g_Fixture;
    GetGlobalLightList()->Remove(f.node);
    // The objects go before the assets, because their filters and renderers refer to the meshes
    // and the material.
    for (GameObject* object : f.objects)
        DestroyGameObjectHierarchy(*object);
    for (auto it = f.assets.rbegin(); it != f.assets.rend(); ++it)
        DestroyObjectUnchecked(*it);
    f.quality.reset();
    f.screen.reset();
    f.gfx.Restore();
    delete g_Fixture;
    g_Fixture = nullptr;
    // Last, mirroring SetUp, which creates the queue before anything else.
    DestroyJobQueue();
}

// The body shared by both benchmarks. The shadow type is set once, ahead of the loop, so it costs
// nothing in the timed part.
void Frame(benchmark::State& state, int shadowType)
{
    Fixture& f = *g_Fixture;
    f.light.shadowType = shadowType;
    for (auto _ : state)
    {
        f.camera->StandaloneRender(0, nullptr, nullptr);
        RenderTexture::SetActive(nullptr);
        // Each frame ends as the player ends it: the next one reuses the
        // dynamic geometry buffers instead of growing new ones.
        f.gfx.device->DynamicVBOFrameEnd(uint16_t(AdvanceDynamicVBOFrame()));
    }
}

void BM_ShadowedFrame(benchmark::State& state)
{
    Frame(state, kShadowsHard);
}
// Wall time is measured because part of a frame may run on the job queue's workers, which the main
// thread's processor time would miss.
BENCHMARK(BM_ShadowedFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_UnshadowedFrame(benchmark::State& state)
{
    Frame(state, kShadowsNone);
}
BENCHMARK(BM_UnshadowedFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The names must match what the library reports: UseRealTime adds "/real_time" to a benchmark's
// name.
const BenchRatio kRatios[] = {
    {"frame of 1,000 objects with a hard directional shadow vs without", "BM_ShadowedFrame/real_time",
     "BM_UnshadowedFrame/real_time", 2.0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 GIStartUp())
