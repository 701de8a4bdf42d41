// The frame update of 500 pulsing markers (each advances its pulse and tints
// its sprite) against the same 500 SetColor calls made directly with the
// alphas the pulse gives. Both sides tint the same sprites, each call a real
// change; the ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <gc/gc.h>

#include "bench/game/GameBenchSupport.h"
#include "game/effects/PulsingMarker.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::PulsingMarker;
using GameBenchSupport::Fail;
using GameBenchSupport::QuadRecord;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int kMarkers = 500;
constexpr double kFrame = 1.0 / 60.0;

pravik::Array<PulsingMarker*>* g_Markers = nullptr;
pravik::Array<game::px2dBaseSprite*>* g_Sprites = nullptr;
float g_DirectTime = 0.0f;
double g_Now = 0.0;
TimeManager* g_Clock = nullptr;

double Clock()
{
    return g_Now;
}
class ClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return Clock(); }
};
ClockTime g_ClockTime;

// A new frame time, so that the markers read a frame's delta.
void NextFrame()
{
    g_Now += kFrame;
    g_Clock->Update();
}

void MarkerFrame()
{
    for (PulsingMarker* marker : *g_Markers)
        marker->Update();
}

void DirectFrame()
{
    g_DirectTime = std::fmod(g_DirectTime + float(kFrame), PulsingMarker::kPeriod);
    const float alpha = PulsingMarker::AlphaAt(g_DirectTime);
    for (game::px2dBaseSprite* sprite : *g_Sprites)
        sprite->SetColor(Color(1.0f, 1.0f, 1.0f, alpha));
}

void SetUp()
{
    LoadBenchScriptManager("tavro_screen_bench", {"Assembly - Game.dll"});
    SetTimeManagerClock(&g_ClockTime);
    g_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, g_Clock);
    g_Clock->ResetTime(true);
    NextFrame();
    NextFrame();

    auto* collection =
        pravik::New<GameObject>(System::String::New("art"))->AddComponent<game::px2dSpriteCollectionData>();
    pravik_gchandle_new(collection, true);
    collection->spriteRecords =
        pravik::Array<game::px2dSpriteRecord*>::New({QuadRecord("marker", 0.1f, false)});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("marker art");
    collection->formatVersion = 3;

    g_Markers = pravik::Array<PulsingMarker*>::New(kMarkers);
    pravik_gchandle_new(g_Markers, true);
    g_Sprites = pravik::Array<game::px2dBaseSprite*>::New(kMarkers);
    pravik_gchandle_new(g_Sprites, true);
    for (int i = 0; i < kMarkers; ++i)
    {
        auto* holder = pravik::New<GameObject>(System::String::New("Marker"));
        holder->AddComponent<TavroEngine::MeshFilter>();
        holder->AddComponent<TavroEngine::MeshRenderer>();
        auto* sprite = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(holder, collection, 0);
        PulsingMarker* marker = holder->AddComponent<PulsingMarker>();
        marker->sprite = sprite;
        marker->set_enabled(false); // the benchmark runs its updates
        (*g_Markers)[i] = marker;
        (*g_Sprites)[i] = sprite;
    }
    MarkerFrame();
    DirectFrame();
    const float before = (*g_Sprites)[0]->GetColor().a;
    NextFrame();
    MarkerFrame();
    if ((*g_Sprites)[0]->GetColor().a == before)
        Fail("A marker's frame did not change its sprite's alpha.");
    pravik_gc_collect();
    GC_disable();
}

// Seconds taken by one frame of work, after its untimed clock step.
template <class Work> double TimeFrame(Work work)
{
    NextFrame();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::array<double, 21>& times)
{
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// One frame of each side in turn, the side that goes first alternating, 21
// times an iteration; the iteration's (manual) time is the median marker
// frame over the markers, and the median direct frame likewise feeds the
// direct_ns counter. A frame is some 40 us: on a machine shared with other
// work, one that a preemption lands in reads milliseconds, and a median of
// frames is not pulled by it where a sum of them is.
void MarkersBesideDirect(benchmark::State& state)
{
    std::array<double, 21> markerTimes{}, directTimes{};
    double directSeconds = 0;
    bool directFirst = true;
    for (auto _ : state)
    {
        for (size_t i = 0; i < markerTimes.size(); ++i)
        {
            if (directFirst)
            {
                directTimes[i] = TimeFrame(DirectFrame);
                markerTimes[i] = TimeFrame(MarkerFrame);
            }
            else
            {
                markerTimes[i] = TimeFrame(MarkerFrame);
                directTimes[i] = TimeFrame(DirectFrame);
            }
            directFirst = !directFirst;
        }
        state.SetIterationTime(Median(markerTimes) / kMarkers);
        directSeconds += Median(directTimes);
    }
    state.counters["direct_ns"] = directSeconds * 1e9 / kMarkers / double(state.iterations());
}
BENCHMARK(MarkersBesideDirect)->UseManualTime()->Iterations(50);

const BenchRatio kRatios[] = {
    {"a frame of 500 PulsingMarker updates vs the same 500 SetColor calls made directly",
     "MarkersBesideDirect/iterations:50/manual_time", "direct_ns", 1.2, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};

void TearDown()
{
    GC_enable();
    g_Markers = nullptr;
    g_Sprites = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), ManagedRuntimeStartUp())
