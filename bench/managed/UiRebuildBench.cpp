// A frame's rebuild of 1,000 graphics whose geometry changed, through the
// canvas rebuild registry (the will-render event, each graphic filling the
// shared mesh builder with its default quad and handing the worker mesh to
// its canvas renderer), against setting the same quad meshes on the same
// renderers directly. Timed beside each other in one thread; marking the
// graphics dirty is each frame's untimed preparation.
#include <cstdio>
#include <cstdlib>

#include "bench/managed/UiBenchObjects.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/ui/CanvasBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/ui/UILibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace UiRebuildBench
{

// The default quad and nothing else.
class BenchGraphic final : public TavroEngine::UI::Graphic
{
    PRAVIK_OBJECT(BenchGraphic, TavroEngine::UI::Graphic)
};
PRAVIK_DEFINE_CLASS(BenchGraphic,
                    {.image = "Bench.dll", .nameSpace = "UiRebuildBench", .name = "BenchGraphic"});

namespace
{
using TavroEngine::CanvasRenderer;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Mesh;
using TavroEngine::RectTransform;
using TavroEngine::Vector2;
using TavroEngine::UI::Graphic;
using TavroEngine::UI::VertexHelper;

constexpr int kGraphics = 1000;

// Static data, which the collector scans.
BenchGraphic* g_Graphics[kGraphics];
CanvasRenderer* g_Renderers[kGraphics];
Mesh* g_DirectMesh = nullptr;
VertexHelper* g_DirectQuad = nullptr;
RecordingGfxDevice* g_Device = nullptr;
bool g_Red = false;

using uibench::MakeRect;

void SetUp()
{
    LoadBenchScriptManager("tavro_ui_rebuild_bench", {"Bench.dll"});
    g_Device = new RecordingGfxDevice();
    new ScopedCurrentGfxDevice(g_Device); // for the whole run
    GameObject* root = MakeRect("canvas", nullptr);
    root->AddComponent<TavroEngine::Canvas>();
    for (int i = 0; i < kGraphics; ++i)
    {
        GameObject* owner = MakeRect("graphic", root);
        auto* rect = pravik::As<RectTransform>(owner->get_transform());
        rect->set_sizeDelta(Vector2(100.0f, 100.0f));
        g_Graphics[i] = owner->AddComponent<BenchGraphic>();
        g_Renderers[i] = g_Graphics[i]->get_canvasRenderer();
    }
    TavroEngine::Canvas::SendWillRenderCanvases();
    // The quad the graphics build, built once, for the direct side.
    g_DirectQuad = pravik::New<VertexHelper>();
    g_Graphics[0]->PopulateGeometry(g_DirectQuad);
    g_DirectMesh = pravik::New<Mesh>();
    if (g_DirectQuad->get_vertexCount() != 4 || g_Renderers[0] == nullptr)
    {
        std::fputs("The graphics did not build their quads; the ratio would mean nothing.\n", stderr);
        std::exit(1);
    }
}

void MarkAllDirty()
{
    g_Red = !g_Red;
    const Color colour = g_Red ? Color::get_red() : Color::get_blue();
    for (BenchGraphic* graphic : g_Graphics)
        graphic->set_baseColor(colour);
}

void RebuildThroughTheRegistry()
{
    TavroEngine::Canvas::SendWillRenderCanvases();
}

// What each rebuild ends in, without the registry and the graphic: the quad's
// streams into a mesh, the mesh onto the renderer.
void SetMeshesDirectly()
{
    for (CanvasRenderer* renderer : g_Renderers)
    {
        g_DirectQuad->WriteToMesh(g_DirectMesh);
        renderer->SetMesh(g_DirectMesh);
    }
}

void BM_RebuildThroughTheRegistryBesideDirectMeshes(benchmark::State& state)
{
    RunBesidePrepared(state, 1, 1, "direct_ns", MarkAllDirty, RebuildThroughTheRegistry, NothingToPrepare{},
                      SetMeshesDirectly);
    state.SetItemsProcessed(state.iterations() * kGraphics);
}

const BenchRatio kRatios[] = {
    {"a frame's rebuild of 1,000 dirty default-quad graphics through the registry vs the same meshes set "
     "directly",
     "BM_RebuildThroughTheRegistryBesideDirectMeshes/manual_time", "direct_ns", 2.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_RebuildThroughTheRegistryBesideDirectMeshes)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace UiRebuildBench

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(UiRebuildBench::kRatios, UiRebuildBench::SetUp, NoBenchmarkSetUp,
                                 PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                                 ScriptingBindingsStartUp(), SceneBindingsStartUp(), GfxDeviceStartUp(),
                                 TextureStartUp(), MeshStartUp(), ShadersStartUp(), RenderersStartUp(),
                                 CameraStartUp(), GIStartUp(), RenderingBindingsStartUp(), UIStartUp(),
                                 EngineLibraryStartUp{nullptr, &AddCanvasBindingTables},
                                 ManagedRuntimeStartUp())
