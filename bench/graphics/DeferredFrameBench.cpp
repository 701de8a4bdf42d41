// A camera's frame of 1,000 cubes under 16 point lights on the recording
// device through the deferred shading path (the G-buffer pass and one light
// draw each), against the forward frame of the same objects and lights, which
// draws every object once more for each light that reaches it.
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
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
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
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"
#include "tests/support/gfx/StoredShaderFixture.h"

namespace
{
constexpr int kObjects = 1000;
constexpr int kLights = 16;
// Width and height of the test screen that the camera renders to.
constexpr int kSize = 256;

// The surface: forward base and add passes, and a deferred pass.
const char* const kShader = R"(Shader "Bench/Surface" {
SubShader {
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        Tags { "LightMode" = "ForwardAdd" }
        Blend One One
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        Tags { "LightMode" = "Deferred" }
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

// The deferred shading shader: lights and the LDR resolve.
const char* const kDeferredShader = R"(Shader "Bench/DeferredShading" {
Properties {
    _SrcBlend ("", Float) = 1
    _DstBlend ("", Float) = 1
}
SubShader {
    Pass {
        ZWrite Off
        Blend [_SrcBlend] [_DstBlend]
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
    Pass {
        ZWrite Off
        ZTest Always
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

// The camera's copy of its intermediate texture into the back buffer.
const char* const kBlitShader = R"(Shader "Hidden/BlitCopy" {
SubShader {
    Pass {
        ZTest Always
        Program "vp" { SubProgram "gles3 " { GpuProgramIndex 0 } }
        Program "fp" { SubProgram "gles3 " { GpuProgramIndex 1 } }
    }
}
})";

using recordedframe::NewBox;
using recordedframe::Record;

// Everything SetUp creates or replaces and TearDown has to undo. The light list is given nodes
// that live inside this struct, and those nodes point at its records, so the fixture must stay at
// one address until the nodes are removed.
struct Fixture
{
    recordedframe::InstalledDevice gfx;
    std::unique_ptr<ScopedTestScreen> screen;
    std::unique_ptr<ScopedQualityLevel> quality;
    // Kept in creation order. TearDown destroys them from the back, so a material goes before the
    // shader it was made from.
    std::vector<Object*> assets;
    std::vector<GameObject*> objects;
    Camera* camera = nullptr;
    ScriptMapper* mapper = nullptr;
    // The manager that held the slot before SetUp, put back by TearDown. It may be null.
    Object* previousMapper = nullptr;
    GraphicsSettings* graphics = nullptr;
    Object* previousGraphics = nullptr;
    LightRecord lights[kLights];
    LightNode nodes[kLights];
};
Fixture* g_Fixture = nullptr;
Mesh* g_Volume = nullptr;

// Answers any mesh name with the same box, so the deferred path gets a volume whichever built-in
// shape it asks for. It reads g_Volume at each call, so that must be set before the first frame.
class VolumeOnly final : public IDeferredMeshes
{
public:
    Mesh* FindBuiltinMesh(const char*) override { return g_Volume; }
};
VolumeOnly g_VolumeOnly;

void SetUp()
{
    // The worker count is fixed, so it does not vary with the machine's core count.
    CreateJobQueueWithWorkers(4);
    g_Fixture = new Fixture();
    Fixture& f = *g_Fixture;
    f.gfx.Install();
    // The recording device's capabilities are filled in by hand before anything is rendered.
    // Without them the deferred path could be refused and the comparison would lose its meaning.
    GraphicsCapabilities& caps = GetGraphicsCapabilities();
    for (int format : {0, 1, 2, 7, 8})
        caps.supportsRenderTextureFormat[format] = 1;
    caps.hasDeferredShading = true;
    caps.maxMRTs = 4;
    f.screen = std::make_unique<ScopedTestScreen>(kSize, kSize);
    f.quality = std::make_unique<ScopedQualityLevel>();
    f.quality->Level().shadows = 0;
    // The limit equals the number of lights in the scene, so no light is dropped from the forward
    // path's per-pixel lights for lack of room.
    f.quality->Level().pixelLightCount = kLights;
    // The pool may already exist, so it is created only when absent.
    if (GetRenderTextureTempPool() == nullptr)
        CreateRenderTextureTempPool();

    // The "vp" blocks name program index 0 and the "fp" blocks index 1, so the order of the two
    // records in this list matters. The same holds for the two shaders loaded next.
    Shader* shader = LoadStoredShader(kShader, {Record(true), Record(false)});
    f.assets.push_back(shader);
    Shader* deferred = LoadStoredShader(kDeferredShader, {Record(true), Record(false)});
    f.assets.push_back(deferred);
    Shader* blit = LoadStoredShader(kBlitShader, {Record(true), Record(false)});
    f.assets.push_back(blit);
    f.mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    f.assets.push_back(f.mapper);
    // The name must be the one in the shader's own text, since the blit shader is found by name
    // through the mapper.
    f.mapper->AddShader(blit, EngineString("Hidden/BlitCopy"));
    // The old pointer is read before the slot is overwritten, otherwise TearDown could not restore
    // it.
    f.previousMapper = GetManagerPtrFromTable(kManagerScriptMapper);
    SetManagerPtrInTable(kManagerScriptMapper, f.mapper);
    f.graphics = static_cast<GraphicsSettings*>(CreateObjectOfClass(GraphicsSettings::kClassID));
    f.assets.push_back(f.graphics);
    f.previousGraphics = GetManagerPtrFromTable(kManagerGraphicsSettings);
    SetManagerPtrInTable(kManagerGraphicsSettings, f.graphics);
    // The settings refer to the shader by instance ID and do not keep it alive. The fixture's
    // asset list does that.
    f.graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader.instanceID =
        deferred->GetInstanceID();
    f.graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode = 0;
    Material* material = Material::CreateMaterial(shader, 0);
    f.assets.push_back(material);
    Mesh* cube = NewBox(Vector3f(0.3f, 0.3f, 0.3f));
    f.assets.push_back(cube);
    // The light volumes: a unit box stands in for the built-in meshes.
    g_Volume = NewBox(Vector3f(0.5f, 0.5f, 0.5f));
    // The volume is destroyed with the other assets, so SetDeferredMeshes must be cleared before
    // that happens.
    f.assets.push_back(g_Volume);
    SetDeferredMeshes(&g_VolumeOnly);
    // Each object gets its own transform and renderer but shares the one mesh and the one
    // material.
    auto add = [&](Mesh* mesh, const Vector3f& position)
    {
        GameObject* object = CreateGameObject("object", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        f.objects.push_back(object);
        object->FindTransform()->SetPosition(position);
        object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        object->QueryComponent<MeshRenderer>()->SetMaterialAt(material->GetInstanceID(), 0);
    };
    // The cubes fill rows of 32 along x, one unit apart, at heights 1, 2 and 3. Cube 999 has
    // column 7 and row 31, so it sits at (-9, 1, 15), and the last row holds just 8 cubes.
    for (int i = 0; i < kObjects; ++i)
        add(cube, Vector3f(float(i % 32) - 16.0f, 1.0f + float(i % 3), float(i / 32) - 16.0f));

    GameObject* cameraObject = CreateGameObject("camera", "Transform", "Camera", nullptr);
    f.objects.push_back(cameraObject);
    cameraObject->FindTransform()->SetPosition(Vector3f(0, 30, 0));
    // This is the square root of one half, the sine and cosine of 45 degrees. The quaternion
    // therefore turns by 90 degrees about x and takes the z axis to point straight down, from a
    // height of 30 towards the cubes.
    const float half = 0.70710678f;
    cameraObject->FindTransform()->SetRotation(Quaternionf(half, 0, 0, half));
    f.camera = cameraObject->QueryComponent<Camera>();
    f.camera->SetClearFlags(Camera::kClearSolidColor);
    f.camera->SetNear(0.3f);
    f.camera->SetFar(100.0f);

    // A 4 x 4 grid of point lights over the cubes, each reaching a quarter
    // of them or so.
    for (int i = 0; i < kLights; ++i)
    {
        LightRecord& light = f.lights[i];
        light.type = kLightPoint;
        // Columns and rows fall at -12, -4, 4 and 12. Light 5 has column 1 and row 1, so it stands
        // at (-4, 3, -4).
        light.position = Vector3f(float(i % 4) * 8.0f - 12.0f, 3.0f, float(i / 4) * 8.0f - 12.0f);
        light.range = 8.0f;
        // The matrix is a pure translation, and its inverse is computed from it right after. Both
        // must follow a change of position, or the light's matrices would disagree with its
        // position.
        light.localToWorld.SetTranslate(light.position);
        InvertMatrixAffine(light.localToWorld, light.worldToLocal);
        // The IDs 5000 to 5015 are distinct, and each node repeats the ID of its record.
        light.instanceID = 5000 + i;
        f.nodes[i].record = &light;
        f.nodes[i].instanceID = light.instanceID;
        GetGlobalLightList()->Add(f.nodes[i]);
    }

    // Both frames must draw.
    int draws[2] = {};
    // Renders one frame by each path before any timing starts. Work done just once, on the first
    // frame of a path, therefore stays out of the measurements.
    for (int path = 0; path < 2; ++path)
    {
        // The settings 1 and 3 are the ones the two benchmarks pass to Frame, forward and
        // deferred.
        f.camera->SetRenderingPathSetting(path == 0 ? 1 : 3);
        // The counters are cleared before each frame, so each entry of draws covers one frame
        // alone.
        f.gfx.device->GetFrameStats().ResetFrame();
        f.camera->StandaloneRender(0, nullptr, nullptr);
        RenderTexture::SetActive(nullptr);
        draws[path] = f.gfx.device->GetFrameStats().GetCounters().drawCalls;
    }
    std::fprintf(stderr, "deferred frame bench: forward %d draws, deferred %d draws\n", draws[0], draws[1]);
    // The run stops unless deferred needs fewer draws than forward. Had the deferred setting
    // fallen back to forward, the two counts would be equal, and the benchmark would compare a
    // path with itself.
    if (!shader->IsSupported() || draws[0] == 0 || draws[1] == 0 || draws[1] >= draws[0])
        std::abort();
}

void TearDown()
{
    Fixture& f = *g_Fixture;
    // The nodes are members of the fixture, so they leave the global list before the fixture is
    // deleted. Otherwise the list would keep pointers into freed memory.
    for (LightNode& node : f.nodes)
        GetGlobalLightList()->Remove(node);
    // The slots get their old managers back before the fixture's own are destroyed with the assets
    // below.
    SetManagerPtrInTable(kManagerGraphicsSettings, f.previousGraphics);
    SetManagerPtrInTable(kManagerScriptMapper, f.previousMapper);
    SetDeferredMeshes(nullptr);
    // The cached blit and deferred materials are dropped while the shaders they were built on
    // still exist.
    ClearBlitMaterial();
    ClearDeferredMaterials();
    // Objects go before assets, because their renderers and filters still refer to the shared mesh
    // and material.
    for (GameObject* object : f.objects)
        DestroyGameObjectHierarchy(*object);
    for (auto it = f.assets.rbegin(); it != f.assets.rend(); ++it)
        DestroyObjectUnchecked(*it);
    GetGraphicsCapabilities().hasDeferredShading = false;
    // The quality and screen overrides end in the reverse of their creation order, before the
    // device is restored.
    f.quality.reset();
    f.screen.reset();
    f.gfx.Restore();
    delete g_Fixture;
    g_Fixture = nullptr;
    // The job queue goes last, as it was created first and the steps above may still use it.
    DestroyJobQueue();
}

void Frame(benchmark::State& state, int path)
{
    Fixture& f = *g_Fixture;
    // The path is chosen outside the loop, so the timed part holds only the rendering and the
    // reset of the active target.
    f.camera->SetRenderingPathSetting(path);
    for (auto _ : state)
    {
        f.camera->StandaloneRender(0, nullptr, nullptr);
        RenderTexture::SetActive(nullptr);
    }
}

void BM_DeferredFrame(benchmark::State& state)
{
    Frame(state, 3);
}
BENCHMARK(BM_DeferredFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ForwardFrame(benchmark::State& state)
{
    Frame(state, 1);
}
BENCHMARK(BM_ForwardFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// UseRealTime adds "/real_time" to a benchmark's name, so these strings need that suffix to find
// their results.
const BenchRatio kRatios[] = {
    {"deferred frame of 1,000 objects under 16 point lights vs the forward frame",
     "BM_DeferredFrame/real_time", "BM_ForwardFrame/real_time", 0.6},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 GIStartUp())
