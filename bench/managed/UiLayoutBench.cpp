// A layout rebuild of a vertical group of 1,000 elements (each sized by a
// layout element), against a flat pass that computes the same rectangles
// from the same sizes and sets them through the same rect-transform setters.
// Timed beside each other in one thread.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/managed/UiBenchObjects.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/ui/layout/LayoutElement.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"
#include "managed/ui/layout/LinearLayoutGroup.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace UiLayoutBench
{
namespace
{
using TavroEngine::GameObject;
using TavroEngine::RectTransform;
using TavroEngine::Vector2;
using TavroEngine::UI::LayoutElement;
using TavroEngine::UI::LayoutRebuildRequest;
using TavroEngine::UI::VerticalLayoutGroup;

constexpr int kElements = 1000;
constexpr int kPadding = 4;
constexpr float kSpacing = 2.0f;
constexpr float kWidth = 300.0f;
// The column needs 24,006 units: preferred heights of 20 to 24 average 22, which makes 22,000,
// plus 999 gaps of 2 and two paddings of 4. A taller set of children must still fit in 30,000, or
// the preferred heights that SetUp checks for no longer hold.
constexpr float kHeight = 30000.0f;

// Static data, which the collector scans.
RectTransform* g_Root = nullptr;
RectTransform* g_Children[kElements];
// Both height arrays share their index with g_Children. SetUp gives the layout elements these same
// values, so the two sides work from equal sizes.
float g_Minimum[kElements];
float g_Preferred[kElements];

using uibench::MakeRect;

void SetUp()
{
    LoadBenchScriptManager("tavro_ui_layout_bench", {"Bench.dll"});
    GameObject* root = MakeRect("column", nullptr);
    g_Root = pravik::As<RectTransform>(root->get_transform());
    g_Root->set_sizeDelta(Vector2(kWidth, kHeight));
    auto* group = root->AddComponent<VerticalLayoutGroup>();
    group->get_padding()->set_left(kPadding);
    group->get_padding()->set_right(kPadding);
    group->get_padding()->set_top(kPadding);
    group->get_padding()->set_bottom(kPadding);
    group->set_spacing(kSpacing);
    // The column is taller than its content, and the flat pass hands none of the spare height to
    // the children, so the group must not either.
    group->set_expandChildHeight(false);
    for (int i = 0; i < kElements; ++i)
    {
        GameObject* owner = MakeRect("element", root);
        g_Children[i] = pravik::As<RectTransform>(owner->get_transform());
        auto* element = owner->AddComponent<LayoutElement>();
        g_Minimum[i] = 10.0f + static_cast<float>(i % 7);
        g_Preferred[i] = 20.0f + static_cast<float>(i % 5);
        element->set_minimumHeight(g_Minimum[i]);
        element->set_preferredHeight(g_Preferred[i]);
        element->set_minimumWidth(50.0f);
        element->set_preferredWidth(100.0f);
    }
    // One rebuild before any timing, so that the check below reads sizes the group has set.
    LayoutRebuildRequest::RebuildLayoutNow(g_Root);
    // The column's preferred height fits: every child at its preferred height.
    const float last = g_Children[kElements - 1]->get_sizeDelta().y;
    // Samples one child per axis: the last is 20 + 999 % 5 = 24 high, and the first is 300 - 8 =
    // 292 wide although its preferred width is 100. Exact comparison works because these are small
    // whole numbers, which a float holds exactly.
    if (last != g_Preferred[kElements - 1] || g_Children[0]->get_sizeDelta().x != kWidth - 2 * kPadding)
    {
        std::fputs("The group did not lay its children out; the ratio would mean nothing.\n", stderr);
        std::exit(1);
    }
}

// No size changes between calls, so a rebuild arrives at the rectangles already in place, the same
// ones the flat pass writes. Neither side changes the other's input.
void RebuildThroughTheGroup()
{
    LayoutRebuildRequest::RebuildLayoutNow(g_Root);
}

// The same rectangles from sizes known in advance: full inner width across,
// preferred heights stacked down from the top padding.
void SetRectanglesDirectly()
{
    const float width = g_Root->get_rect().get_width() - 2.0f * kPadding;
    float top = static_cast<float>(kPadding);
    for (int i = 0; i < kElements; ++i)
    {
        // The minimums run from 10 to 16 and the preferred heights from 20 to 24, so the preferred
        // height wins for every child here.
        const float height = std::fmax(g_Minimum[i], g_Preferred[i]);
        g_Children[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, kPadding, width);
        g_Children[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, top, height);
        // With heights 20 and 21 first, the tops run 4, 26, 49.
        top += height + kSpacing;
    }
}

void BM_LayoutRebuildBesideFlatPass(benchmark::State& state)
{
    RunBeside(state, 1, 1, "flat_ns", RebuildThroughTheGroup, SetRectanglesDirectly);
    state.SetItemsProcessed(state.iterations() * kElements);
}

// The names here must match the registered function and the counter given to RunBeside;
// "/manual_time" is the suffix UseManualTime adds. The goal lets the rebuild take at most three
// times the flat pass.
const BenchRatio kRatios[] = {
    {"a layout rebuild of a vertical group of 1,000 layout elements vs a flat pass setting the same "
     "rectangles",
     "BM_LayoutRebuildBesideFlatPass/manual_time", "flat_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

BENCHMARK(BM_LayoutRebuildBesideFlatPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace UiLayoutBench

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(UiLayoutBench::kRatios, UiLayoutBench::SetUp, NoBenchmarkSetUp,
                                 PersistenceStartUp(), SettingsStartUp(), SceneStartUp(), ScriptingStartUp(),
                                 ScriptingBindingsStartUp(), SceneBindingsStartUp(), ManagedRuntimeStartUp())
