// SetPass of a material that did not change since its last pass, against the
// floor of any pass set-up: binding the same programs and state objects on the
// device directly. Both run on the recording device with its log off; the pass
// application behind SetPass binds exactly what the direct loop binds, so the
// ratio is the material's own cost (keyword merge, key and cache checks, the
// pass statistics).
#include <benchmark/benchmark.h>

#include "bench/support/BenchMain.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
struct BenchForm
{
    ShaderPropertySheet defaults{kMemShader};
};

// Every text gives the scene's one form; its one pass binds directly.
class BenchShaderForms final : public IShaderForms
{
public:
    Tintforge::ParsedShader* ParseAndBuild(const char*, size_t, dynamic_array<PPtr<Shader>>&, bool, int,
                                           Shader&) override;
};
class BenchMaterialForms final : public IMaterialForms
{
public:
    const ShaderPropertySheet* DefaultProperties(Tintforge::ParsedShader& form) override
    {
        return &reinterpret_cast<BenchForm&>(form).defaults;
    }
    Tintforge::Pass* Pass(Tintforge::ParsedShader& form, int, int) override
    {
        return reinterpret_cast<Tintforge::Pass*>(&form);
    }
    const VertexChannelsInfo* ApplyPass(Tintforge::Pass&, uint32_t, const ShaderPropertySheet&,
                                        PassApplyContext&, Shader&) override;
};

struct Scene
{
    RecordingGfxDevice* device = nullptr;
    BenchForm form;
    BenchShaderForms shaderForms;
    BenchMaterialForms materialForms;
    Shader* shader = nullptr;
    Material* material = nullptr;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* values[kShaderStageCount] = {};
};
Scene* g_Scene = nullptr;

void BindDirectly(Scene& scene)
{
    RecordingGfxDevice& device = *scene.device;
    device.SetShaders(scene.programs, scene.parameters, scene.values);
    device.SetBlendState(scene.blend);
    device.SetDepthState(scene.depth);
    device.SetRasterState(scene.raster);
    device.SetStencilState(scene.stencil, 0);
}

Tintforge::ParsedShader* BenchShaderForms::ParseAndBuild(const char*, size_t, dynamic_array<PPtr<Shader>>&,
                                                         bool, int, Shader&)
{
    return reinterpret_cast<Tintforge::ParsedShader*>(&g_Scene->form);
}

const VertexChannelsInfo* BenchMaterialForms::ApplyPass(Tintforge::Pass&, uint32_t,
                                                        const ShaderPropertySheet&, PassApplyContext&,
                                                        Shader&)
{
    BindDirectly(*g_Scene);
    return nullptr;
}

void SetUp()
{
    g_Scene = new Scene;
    Scene& scene = *g_Scene;
    scene.device = new RecordingGfxDevice();
    scene.device->SetLogging(false);
    SetCurrentGfxDevice(scene.device);
    scene.blend = scene.device->CreateBlendState(BlendStateDesc());
    scene.depth = scene.device->CreateDepthState(DepthStateDesc());
    scene.raster = scene.device->CreateRasterState(RasterStateDesc());
    scene.stencil = scene.device->CreateStencilState(StencilStateDesc());
    int32_t color = -1;
    FastPropertyName::Init(color, "_Color");
    scene.form.defaults.SetVector(color, Vector4f(1, 1, 1, 1), true);

    SetShaderForms(&scene.shaderForms);
    SetMaterialForms(&scene.materialForms);
    scene.shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
    scene.shader->SetScript(EngineString("Shader \"Bench/Material\" { SubShader { Pass { } } }"));
    scene.material = Material::CreateMaterial(scene.shader, 0);
    scene.material->EnableKeyword("BENCH_KEYWORD");
    scene.material->SetPass(0, GetPassApplyContext()); // brings keys and caches up to date
}

void TearDown()
{
    Scene& scene = *g_Scene;
    DeleteObjectLocked(scene.material);
    DeleteObjectLocked(scene.shader);
    SetMaterialForms(nullptr);
    SetShaderForms(nullptr);
    SetCurrentGfxDevice(nullptr);
    delete scene.device;
    delete g_Scene;
    g_Scene = nullptr;
}

void BM_MaterialSetPass(benchmark::State& state)
{
    PassApplyContext& context = GetPassApplyContext();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Scene->material->SetPass(0, context));
}
BENCHMARK(BM_MaterialSetPass);

void BM_BindVariantsAndStatesDirectly(benchmark::State& state)
{
    for (auto _ : state)
    {
        BindDirectly(*g_Scene);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BindVariantsAndStatesDirectly);

const BenchRatio kRatios[] = {
    {"SetPass of an unchanged material vs binding its variants and states directly", "BM_MaterialSetPass",
     "BM_BindVariantsAndStatesDirectly", 0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, GfxDeviceStartUp(), TextureStartUp(),
                                 ShadersStartUp())
