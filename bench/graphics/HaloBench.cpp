// 1,000 visible halos rendered by the halo manager (geometry jobs writing the
// strip into the dynamic vertex buffer, one draw, on the recording device)
// against a flat loop writing the same 21,000 vertices into an array, one
// thread, timed beside each other.
#include <cmath>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/effects/EffectsLibrary.h"
#include "runtime/graphics/effects/HaloManager.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "tests/support/gfx/ForwardingForms.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
constexpr int kHalos = 1000;

// The camera, shader and mapper that the halo manager needs to draw, plus the array the flat loop
// fills. The halos themselves live in the global manager, not here.
struct HaloFixture
{
    RecordingGfxDevice* device = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    ScriptMapper* mapper = nullptr;
    Object* previousMapper = nullptr;
    Shader* shader = nullptr;
    std::vector<HaloVertex> flat;
};
HaloFixture* g_Halos = nullptr;
// The one parsed form behind each shader text. The fixture creates and deletes it.
Tintforge::ParsedShader* g_HaloForm = nullptr;

// The halo shader as one plain pass: the recording device compiles no
// program, so the pass takes the halo's channels as they come.
const VertexChannelsInfo* ApplyHaloPass(Tintforge::Pass&, uint32_t, const ShaderPropertySheet&,
                                        PassApplyContext&, Shader&)
{
    // The bindings are built on the first call and then live as long as the program, so the
    // returned pointer stays valid for the caller. Later passes cost no rebuilding.
    static const VertexChannelBindings channels = []
    {
        VertexChannelBindings bindings;
        for (int channel : {kVertexChannelPosition, kVertexChannelColor, kVertexChannelTexCoord0})
            bindings.Bind(channel, channel);
        return bindings;
    }();
    return &channels;
}

// Every text gives the halo form, which the fixture owns.
class HaloShaderForms final : public ForwardingShaderForms
{
public:
    Tintforge::ParsedShader* ParseAndBuild(const char*, size_t, dynamic_array<PPtr<Shader>>&, bool, int,
                                           Shader&) override
    {
        // The text is ignored and the same pointer is returned each time, so two shaders would
        // share one form.
        return g_HaloForm;
    }
    // Empty on purpose: the form is shared and TearDownHaloFixture deletes it. Freeing it here as
    // well would delete it twice.
    void Destroy(Tintforge::ParsedShader*) override {}
};
class HaloMaterialForms final : public ForwardingMaterialForms
{
public:
    const VertexChannelsInfo* ApplyPass(Tintforge::Pass& pass, uint32_t key,
                                        const ShaderPropertySheet& properties, PassApplyContext& context,
                                        Shader& shader) override
    {
        return ApplyHaloPass(pass, key, properties, context, shader);
    }
};
HaloShaderForms* g_HaloShaderForms = nullptr;
HaloMaterialForms* g_HaloMaterialForms = nullptr;

void BuildHaloFixture()
{
    // With no worker threads the geometry jobs get no parallel help, which keeps the comparison
    // with the single-threaded flat loop even.
    CreateJobQueueWithWorkers(0);
    g_Halos = new HaloFixture();
    HaloFixture& f = *g_Halos;
    f.device = new RecordingGfxDevice();
    f.device->SetLogging(false);
    f.device->SetKeepDraws(false);
    SetCurrentGfxDevice(f.device);

    // The form and both hook objects are made before the shader gets its script, because parsing
    // returns g_HaloForm and would otherwise return null.
    g_HaloForm = TavroNew<Tintforge::ParsedShader>(kMemShader);
    auto* subShader = TavroNew<Tintforge::SubShader>(kMemShader);
    subShader->AddPass(TavroNew<Tintforge::Pass>(kMemShader, Tintforge::kPassNormal));
    g_HaloForm->subShaders.push_back(subShader);
    g_HaloShaderForms = new HaloShaderForms();
    g_HaloMaterialForms = new HaloMaterialForms();

    f.shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
    // This string is no shader source. The parse hook accepts any text, so the name serves as the
    // script too.
    f.shader->SetScript(EngineString("Hidden/Internal-Halo"));
    f.mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    // Saved before the slot is overwritten, so teardown can put it back.
    f.previousMapper = GetManagerPtrFromTable(kManagerScriptMapper);
    SetManagerPtrInTable(kManagerScriptMapper, f.mapper);
    // Registered under a fixed name, so that a lookup of the halo shader through the mapper finds
    // this one.
    f.mapper->AddShader(f.shader, EngineString("Hidden/Internal-Halo"));

    f.cameraObject = CreateGameObject("camera", "Transform", "Camera", nullptr);
    f.camera = f.cameraObject->QueryComponent<Camera>();
    // The camera is made the current one by its ID, since the frame is rendered outside a camera's
    // own render call.
    GetCameraRegistry().SetCurrentCameraID(f.camera->GetInstanceID());

    // A grid of halos well in front of the camera, some close enough to fade.
    HaloManager& halos = *GetHaloManager();
    // The halos form 40 columns and 25 rows, with depth cycling from 1.5 to 7.5. Halo 999 has
    // column 39, row 24 and remainder 5, so it sits at (19, 12, 6.5).
    for (int i = 0; i < kHalos; ++i)
    {
        const int32_t handle = halos.AddHalo();
        halos.UpdateHalo(handle, Vector3f(float(i % 40) - 20.0f, float(i / 40) - 12.0f, 1.5f + float(i % 7)),
                         ColorRGBA(255, 200, 100, 255), 1, 0, 1.0f);
    }
    // WriteFlatStrips writes through a bare pointer with no bounds check, so kHaloVertexCount must
    // equal the 21 vertices it writes for each halo.
    f.flat.resize(size_t(kHalos) * kHaloVertexCount);
}

void TearDownHaloFixture()
{
    HaloFixture& f = *g_Halos;
    HaloManager& halos = *GetHaloManager();
    // Deleting from the back until the list is empty needs no stored handles. It also removes
    // halos from the global manager, which outlives this fixture.
    while (!halos.GetHalos().empty())
        halos.DeleteHalo(halos.GetHalos().back().handle, 0);
    DestroyGameObjectHierarchy(*f.cameraObject);
    // The old mapper returns to its slot before the fixture's mapper is destroyed, so the table
    // does not point at a dead object.
    SetManagerPtrInTable(kManagerScriptMapper, f.previousMapper);
    DestroyObjectUnchecked(f.mapper);
    DestroyObjectUnchecked(f.shader);
    // The hooks go after the shader, whose destruction may still call Destroy on them, and the
    // form goes after the hooks that hand it out.
    delete g_HaloMaterialForms;
    delete g_HaloShaderForms;
    TavroDelete(g_HaloForm, kMemShader);
    SetCurrentGfxDevice(nullptr);
    delete f.device;
    delete g_Halos;
    DestroyJobQueue();
}

// The peer: the same view transform and 21 vertices per halo, written
// straight into an array.
void WriteFlatStrips(HaloFixture& f)
{
    // The matrix is read once for all halos, since the camera does not move during the loop.
    const Matrix4x4f& view = f.camera->GetWorldToCameraMatrix();
    HaloVertex* out = f.flat.data();
    for (const HaloEntry& halo : GetHaloManager()->GetHalos())
    {
        const Vector3f p = view.MultiplyPoint3(halo.position);
        const float r = halo.size;
        const uint32_t color = halo.color.ToUInt32();
        // The centre is shifted by a third of the size along view z, which makes the halo a
        // shallow cone instead of a flat square. With size 1 and a view z of -5 it lies at -4.667.
        const HaloVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * r), color, 0.5f, 0.5f};
        // Each row holds an x and y offset and a texture coordinate. The eight points go round the
        // square, and the ninth repeats the first to close it.
        const float ring[9][4] = {{-r, 0, 0, 0.5f}, {-r, -r, 0, 0},  {0, -r, 0.5f, 0},
                                  {r, -r, 1, 0},    {r, 0, 1, 0.5f}, {r, r, 1, 1},
                                  {0, r, 0.5f, 1},  {-r, r, 0, 1},   {-r, 0, 0, 0.5f}};
        *out++ = centre;
        // Centre and corner alternate, so each neighbouring pair of corners forms one triangle
        // with the centre, 8 in all. The count is 1 + 9 x 2 + 2 = 21 vertices. The repeated
        // centres at both ends make triangles of no area, which join one halo to the next within a
        // single strip.
        for (const auto& corner : ring)
        {
            *out++ = centre;
            *out++ = HaloVertex{Vector3f(p.x + corner[0], p.y + corner[1], p.z), color, corner[2], corner[3]};
        }
        *out++ = centre;
        *out++ = centre;
    }
    // Nothing reads the array afterwards, so without this the compiler could drop the writes being
    // timed.
    benchmark::DoNotOptimize(f.flat.data());
}

void HalosBesideFlatLoop(benchmark::State& state)
{
    HaloFixture& f = *g_Halos;
    // Left empty, as the halos come from the manager and not from culling.
    CullResults results;
    RunBeside(
        state, 4, 1, "flat_loop_ns",
        [&]
        {
            // The geometry is written and drawn inside this call, so both are timed against the
            // bare vertex writes of the other body.
            GetHaloManager()->RenderRenderable(*f.camera, HaloManager::kRenderQueue, results);
            // The frame counter moves on and its new value, cut to 16 bits, ends the dynamic
            // buffer's frame.
            f.device->DynamicVBOFrameEnd(uint16_t(AdvanceDynamicVBOFrame()));
        },
        [&] { WriteFlatStrips(f); });
    state.SetItemsProcessed(state.iterations() * kHalos);
}
BENCHMARK(HalosBesideFlatLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The second name is the one given to RunBeside for the flat loop's time, so the two must stay the
// same. The goal is met while the halo manager takes at most 1.5 times as long as the flat loop:
// 150 microseconds against 100 would just pass.
const BenchRatio kRatios[] = {
    {"1,000 visible halos (jobs and draw) vs a flat loop writing the same 21,000 vertices",
     "HalosBesideFlatLoop/manual_time", "flat_loop_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildHaloFixture, TearDownHaloFixture, PersistenceStartUp(),
                                 SceneStartUp(), GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(),
                                 ShadersStartUp(), RenderersStartUp(), CameraStartUp(), EffectsStartUp())
