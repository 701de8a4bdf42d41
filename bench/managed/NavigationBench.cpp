// A navigation move's neighbour search over 1,000 enabled selectables,
// against a flat loop that reads the same centres through the same
// rect-transform calls and scores them the same way, without the walk over
// the enabled list and its checks. Timed beside each other in one thread.
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "bench/managed/UiBenchObjects.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Rect.h"
#include "managed/ui/controls/Selectable.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace NavigationBench
{
namespace
{
using TavroEngine::GameObject;
using TavroEngine::Quaternion;
using TavroEngine::RectTransform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::UI::Selectable;

// With 40 columns, 1,000 controls fill 25 rows. Control i stands in column i % 40 and row i / 40,
// and the expected answer is worked out from that numbering.
constexpr int kSelectables = 1000;
constexpr int kColumns = 40;

// Static data, which the collector scans.
Selectable* g_Origin = nullptr;
// Filled in grid order, so that an index from the flat loop names a grid position and can be
// compared with 12 * kColumns.
RectTransform* g_Rects[kSelectables];
Selectable* g_Expected = nullptr;
Selectable* g_Found = nullptr;
// Stays -1 when the flat loop finds no centre ahead of the origin, which can never pass for a
// control's index.
int g_FlatBest = -1;

using uibench::MakeRect;

void SetUp()
{
    LoadBenchScriptManager("tavro_navigation_bench", {"Bench.dll"});
    GameObject* root = MakeRect("grid", nullptr);
    pravik::As<RectTransform>(root->get_transform())->set_sizeDelta(Vector2(2000, 2000));
    // A grid of 40 x 25 controls, 50 apart, and the origin at its left edge.
    for (int i = 0; i < kSelectables; ++i)
    {
        GameObject* owner = MakeRect("control", root);
        g_Rects[i] = pravik::As<RectTransform>(owner->get_transform());
        g_Rects[i]->set_sizeDelta(Vector2(40, 30));
        // The division is between integers, so it yields the whole row number. Control 480 gets
        // column 0 and row 12, and so the position (0, 600).
        g_Rects[i]->set_anchoredPosition(Vector2(float(i % kColumns) * 50.0f, float(i / kColumns) * 50.0f));
        owner->AddComponent<Selectable>();
    }
    GameObject* origin = MakeRect("origin", root);
    pravik::As<RectTransform>(origin->get_transform())->set_sizeDelta(Vector2(40, 30));
    // The same height as row 12 and one step left of column 0, so control 480 lies straight to the
    // right of the origin.
    pravik::As<RectTransform>(origin->get_transform())->set_anchoredPosition(Vector2(-50, 12.0f * 50.0f));
    g_Origin = origin->AddComponent<Selectable>();
    // The one extra is the origin itself, which is enabled like the others. If some were missing,
    // the search would walk fewer candidates than the flat loop scores.
    if (Selectable::get_enabledSelectables()->get_Count() != kSelectables + 1)
    {
        std::fputs("The selectables are not all enabled; the ratio would mean nothing.\n", stderr);
        std::exit(1);
    }
    // Index 12 * 40 = 480, the control straight to the right of the origin. Both sides are checked
    // against it before any timing.
    g_Expected = g_Rects[12 * kColumns]->get_gameObject()->GetComponent<Selectable>();
}

void FindThroughTheSelectable()
{
    g_Found = g_Origin->FindNeighbour(Vector3(1, 0, 0));
}

// The same origin and direction, then every centre read and scored in a
// plain loop over the rect transforms.
void ScoreCentresDirectly()
{
    RectTransform* own = pravik::As<RectTransform>(g_Origin->get_transform());
    const Vector3 dir(1, 0, 0);
    // The edge point is chosen in the rect's own space, so the world direction is first turned by
    // the inverse rotation. TransformPoint then brings the chosen point back to world space, where
    // the centres are compared.
    const Vector3 localDir = Quaternion::Inverse(own->get_rotation()) * dir;
    const Vector3 origin =
        own->TransformPoint(Selectable::EdgePointTowards(own, Vector2(localDir.x, localDir.y)));
    float bestScore = -std::numeric_limits<float>::infinity();
    int best = -1;
    for (int i = 0; i < kSelectables; ++i)
    {
        const Vector2 centre = g_Rects[i]->get_rect().get_center();
        const Vector3 v = g_Rects[i]->TransformPoint(Vector3(centre.x, centre.y, 0.0f)) - origin;
        const float d = Vector3::Dot(dir, v);
        // Drops centres behind the origin or exactly beside it. It also drops a centre that
        // coincides with the origin, so the division below never has a zero divisor.
        if (d <= 0.0f)
            continue;
        // This equals the cosine of the angle divided by the distance, so near and well-aligned
        // centres win. A v of (30, 0) scores 30 / 900 = 0.033, (80, 0) scores 80 / 6400 = 0.0125,
        // and (30, 50) scores 30 / 3400 = 0.009.
        const float score = d / Vector3::SqrMagnitude(v);
        // A strict comparison, so of two equal scores the lower index is kept.
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    g_FlatBest = best;
}

void BM_FindNeighbourBesideFlatLoop(benchmark::State& state)
{
    FindThroughTheSelectable();
    ScoreCentresDirectly();
    // Each side has run once, untimed, by this point. If either misses control 480, the return
    // keeps RunBeside from timing searches with different answers.
    if (g_Found != g_Expected || g_FlatBest != 12 * kColumns)
    {
        state.SkipWithError("the two sides chose different neighbours");
        return;
    }
    RunBeside(state, 4, 1, "flat_ns", FindThroughTheSelectable, ScoreCentresDirectly);
    state.SetItemsProcessed(state.iterations() * kSelectables);
}

// The name must be that of the registered benchmark with the suffix that UseManualTime adds, and
// "flat_ns" must be the counter name handed to RunBeside.
const BenchRatio kRatios[] = {
    {"a neighbour search over 1,000 enabled selectables vs a flat loop scoring the same centres",
     "BM_FindNeighbourBesideFlatLoop/manual_time", "flat_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

BENCHMARK(BM_FindNeighbourBesideFlatLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace NavigationBench

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(NavigationBench::kRatios, NavigationBench::SetUp, NoBenchmarkSetUp,
                                 PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                                 ScriptingBindingsStartUp(), SceneBindingsStartUp(), ManagedRuntimeStartUp())
