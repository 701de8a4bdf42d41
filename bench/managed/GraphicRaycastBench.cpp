// One pointer's graphic raycast over an overlay canvas of 1,000 graphics (a
// grid of overlapping 100 x 100 squares, about twenty under the pointer),
// against a flat loop of the same engine point-in-rect tests over the same
// rect transforms and a std::sort of the hits by depth. Timed beside each
// other in one thread.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bench/managed/UiBenchObjects.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/graphics/GraphicRaycaster.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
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
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasManager.h"
#include "runtime/ui/UILibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace GraphicRaycastBench
{

// A graphic with no members of its own, so the raycast meets only the behaviour it inherits from
// Graphic.
class BenchPanel final : public TavroEngine::UI::Graphic
{
    PRAVIK_OBJECT(BenchPanel, TavroEngine::UI::Graphic)
};
// The image name is the one SetUp passes to LoadBenchScriptManager, so the two have to change
// together.
PRAVIK_DEFINE_CLASS(BenchPanel,
                    {.image = "Bench.dll", .nameSpace = "GraphicRaycastBench", .name = "BenchPanel"});

namespace
{
using TavroEngine::GameObject;
using TavroEngine::RectTransform;
using TavroEngine::RectTransformUtility;
using TavroEngine::Vector2;
using TavroEngine::EventSystems::EventSystem;
using TavroEngine::EventSystems::PointerData;
using TavroEngine::UI::GraphicRaycaster;

// The panels step 20 units across and 24 up, so a 100-unit square overlaps its neighbours about
// five columns by four rows deep. That is where the twenty or so hits come from; changing the
// steps or the panel size changes the sorting load on both sides.
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kGraphics = kColumns * kRows;
// Both coordinates are odd while the panel edges fall on even ones, so the pointer does not sit on
// an edge where rounding could decide a hit.
const Vector2 kPointer(401.0f, 303.0f);

// Reports the same 800 x 600 as the ScopedTestScreen made in SetUp, so the two sources of the
// screen size agree.
class ScreenFacts final : public IApplicationPlatform
{
public:
    int32_t GetScreenWidth() override { return 800; }
    int32_t GetScreenHeight() override { return 600; }
};

// Static data, which the collector scans.
BenchPanel* g_Panels[kGraphics];
// Shares its index with g_Panels and g_Depths: entry i of each belongs to the same panel.
RectTransform* g_Rects[kGraphics];
GraphicRaycaster* g_Raycaster = nullptr;
PointerData* g_Pointer = nullptr;
// One list serves the whole run; Raycast empties it before each use.
EventSystem::RaycastList* g_Results = nullptr;
// SetUp hands out this object's address, so it has static lifetime.
ScreenFacts g_ScreenFacts;
// Read once in SetUp, so the flat loop pays for an array load and not for a depth query on the
// panel.
std::vector<int32_t> g_Depths;
std::vector<std::pair<int32_t, int32_t>> g_Hits; // depth, index

using uibench::MakeRect;

// Brings the rect transforms up to date before the canvases that depend on them, then waits for
// each canvas's jobs so that no work is still running when SetUp reads the depths.
void UpdateCanvases()
{
    ::UI::UpdateCanvasRectTransforms();
    ::UI::UpdateCanvases();
    if (::UI::CanvasManager* manager = ::UI::GetCanvasManagerPtr())
        for (::UI::Canvas* canvas : manager->GetCanvases())
            ::UI::WaitForCanvasJobs(*canvas);
}

// Builds the canvas and its panels, brings the layout up to date, and proves with one trial
// raycast that the scene gives a sensible number of hits before anything is timed.
void SetUp()
{
    LoadBenchScriptManager("tavro_graphic_raycast_bench", {"Bench.dll"});
    new ScopedCurrentGfxDevice(new RecordingGfxDevice()); // for the whole run
    // Allocated and never deleted, like the device above, so its scope does not close when SetUp
    // returns.
    new ScopedTestScreen(800, 600);
    SetApplicationPlatform(&g_ScreenFacts);
    GameObject* root = MakeRect("canvas", nullptr);
    auto* canvas = root->AddComponent<TavroEngine::Canvas>();
    // Overlay mode goes with the null camera that FlatLoop passes to the point-in-rect test:
    // screen points need no camera to reach the canvas.
    static_cast<::UI::Canvas*>(canvas->GetCachedPtr().m_value)->SetRenderMode(::UI::kScreenSpaceOverlay);
    g_Raycaster = root->AddComponent<GraphicRaycaster>();
    for (int i = 0; i < kGraphics; ++i)
    {
        GameObject* owner = MakeRect("panel", root);
        auto* rect = pravik::As<RectTransform>(owner->get_transform());
        // With both anchors on one corner the size delta is the panel's full size, and the
        // position counts from that corner.
        rect->set_anchorMin(Vector2(0.0f, 0.0f));
        rect->set_anchorMax(Vector2(0.0f, 0.0f));
        rect->set_sizeDelta(Vector2(100.0f, 100.0f));
        // The column is the remainder and the row the quotient: panel 45 is column 5 of row 1 and
        // goes to (100, 24).
        rect->set_anchoredPosition(Vector2(20.0f * float(i % kColumns), 24.0f * float(i / kColumns)));
        g_Panels[i] = owner->AddComponent<BenchPanel>();
        g_Rects[i] = rect;
    }
    // This and the canvas update have to come before the depths are read, since a depth is
    // meaningful only once the canvas has been processed.
    TavroEngine::Canvas::SendWillRenderCanvases();
    UpdateCanvases();
    for (BenchPanel* panel : g_Panels)
        g_Depths.push_back(panel->get_canvasDepth());
    g_Pointer = pravik::New<PointerData>(nullptr);
    g_Pointer->set_pointerPosition(kPointer);
    g_Results = pravik::New<EventSystem::RaycastList>();
    g_Raycaster->Raycast(g_Pointer, g_Results);
    const int32_t hits = g_Results->get_Count();
    // About twenty hits are expected, so the window of 10 to 40 leaves room for small layout
    // changes. A negative first depth means the canvas gave the panels no depth, and the run stops
    // with status 1.
    if (hits < 10 || hits > 40 || g_Depths[0] < 0)
    {
        std::fprintf(stderr, "The raycast hit %d graphics; the ratio would mean nothing.\n", hits);
        std::exit(1);
    }
    // Room for every panel, so emplace_back in the timed loop never allocates.
    g_Hits.reserve(kGraphics);
}

// The timed side. The list is cleared first so that its count belongs to this call alone.
void Raycast()
{
    g_Results->Clear();
    g_Raycaster->Raycast(g_Pointer, g_Results);
    benchmark::DoNotOptimize(g_Results->get_Count());
}

// The same engine point-in-rect test on every rect, then the hits sorted
// by depth: what the raycast cannot do without.
void FlatLoop()
{
    // Clearing keeps the reserved capacity.
    g_Hits.clear();
    for (int i = 0; i < kGraphics; ++i)
        if (RectTransformUtility::RectangleContainsScreenPoint(g_Rects[i], kPointer, nullptr))
            g_Hits.emplace_back(g_Depths[size_t(i)], i);
    // Highest depth first. Equal depths may come out in either order, as std::sort is not stable.
    std::sort(g_Hits.begin(), g_Hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    benchmark::DoNotOptimize(g_Hits.data());
}

void BM_GraphicRaycastBesideFlatLoop(benchmark::State& state)
{
    // The name "flat_ns" is the one kRatios looks up, so both have to be spelled alike.
    RunBeside(state, 1, 1, "flat_ns", Raycast, FlatLoop);
    state.SetItemsProcessed(state.iterations() * kGraphics);
}

// The "/manual_time" ending is added to the benchmark's name by UseManualTime; without it the
// entry would not match. The limit lets the raycast take up to three times the flat loop's time.
const BenchRatio kRatios[] = {
    {"one pointer's graphic raycast over 1,000 graphics vs a flat loop of the same point-in-rect tests and "
     "std::sort of the hits",
     "BM_GraphicRaycastBesideFlatLoop/manual_time", "flat_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

BENCHMARK(BM_GraphicRaycastBesideFlatLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace GraphicRaycastBench

// SetUp creates managed objects and native canvases, so it relies on the libraries listed here.
// The canvas entry has no first callback and only adds binding tables.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(GraphicRaycastBench::kRatios, GraphicRaycastBench::SetUp, NoBenchmarkSetUp,
                                 PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                                 ScriptingBindingsStartUp(), SceneBindingsStartUp(), GfxDeviceStartUp(),
                                 TextureStartUp(), MeshStartUp(), ShadersStartUp(), RenderersStartUp(),
                                 CameraStartUp(), GIStartUp(), RenderingBindingsStartUp(), UIStartUp(),
                                 EngineLibraryStartUp{nullptr, &AddCanvasBindingTables},
                                 ManagedRuntimeStartUp())
