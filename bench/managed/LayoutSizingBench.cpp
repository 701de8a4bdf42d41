// The automatic layout's four sizing steps (widths, horizontal placement,
// heights, vertical placement) over 1,000 elements in ten rows of a column,
// through the managed blocks and the engine's styles, against a flat loop
// doing the same arithmetic on an array of their rectangles.
#include "bench/support/BenchMain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "managed/engine/imgui/GUILayoutBlock.h"
#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using namespace TavroEngine;

// Ten rows of a hundred make the 1,000 elements; both sides take their sizes from these constants.
constexpr int kRows = 10;
constexpr int kPerRow = 100;
constexpr int kMargin = 2;

// Kept reachable by the collector through this static.
GUILayoutBlock* g_Column = nullptr;

// The first four fields are inputs set once in SetUp; the last four are results that FlatLayout
// overwrites on each pass.
struct FlatElement
{
    float minWidth, maxWidth, minHeight, maxHeight;
    float x, y, width, height;
};
std::vector<FlatElement> g_Flat;

// Builds the block tree and the flat array from the same numbers, then measures once to check that
// the tree really sizes its elements.
void SetUp()
{
    GUIStyle* style = pravik::New<GUIStyle>();
    // One style serves all the elements, so setting its margins here, before any element is made,
    // covers them all.
    RectOffset* margin = style->get_margin();
    margin->set_left(kMargin);
    margin->set_right(kMargin);
    margin->set_top(kMargin);
    margin->set_bottom(kMargin);
    g_Column = pravik::New<GUILayoutBlock>();
    for (int r = 0; r < kRows; ++r)
    {
        GUILayoutBlock* row = pravik::New<GUILayoutBlock>();
        // The rows run sideways; the outer column keeps the block's default direction.
        row->isVertical = false;
        for (int i = 0; i < kPerRow; ++i)
            row->Add(pravik::New<GUILayoutElement>(8.0f, 12.0f, 10.0f, 10.0f, style));
        g_Column->Add(row);
    }
    // Stored row by row, so element i of row r is at r * kPerRow + i. The bounds repeat those
    // given to the layout elements above and have to follow them.
    g_Flat.assign(size_t(kRows * kPerRow), FlatElement{8.0f, 12.0f, 10.0f, 10.0f, 0, 0, 0, 0});
    g_Column->CalcWidth();
    if (g_Column->minWidth <= 0.0f)
    {
        std::fputs("The layout did not size its elements; the ratio would mean nothing.\n", stderr);
        std::exit(1);
    }
}

// Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
// 4.
float RoundHalfEven(float v)
{
    return std::nearbyint(v);
}

// The same arithmetic, with the margins known: rows side by side along x,
// the column stacking rows along y.
void FlatLayout(float width, float height)
{
    const float m = float(kMargin);
    // Measures only the first row, since all rows are alike. The minimum is 100 * 8 + 99 * 2 = 998
    // and the maximum 100 * 12 + 99 * 2 = 1398.
    float rowMin = 0, rowMax = 0;
    for (int i = 0; i < kPerRow; ++i)
    {
        rowMin += g_Flat[size_t(i)].minWidth + (i ? m : 0);
        rowMax += g_Flat[size_t(i)].maxWidth + (i ? m : 0);
    }
    // The share of the slack each element gets. For a width of 2000 it is (2000 - 4 - 998) / 400 =
    // 2.495, clamped to 1, so each element is 12 wide. The division needs a maximum above the
    // minimum.
    float t = std::clamp((width - 2 * m - rowMin) / (rowMax - rowMin), 0.0f, 1.0f);
    float y = m;
    for (int r = 0; r < kRows; ++r)
    {
        float pos = 0;
        for (int i = 0; i < kPerRow; ++i)
        {
            FlatElement& e = g_Flat[size_t(r * kPerRow + i)];
            float w = e.minWidth + (e.maxWidth - e.minWidth) * t;
            // A gap goes before each element but the first. The running position stays unrounded
            // and only the stored values are rounded, so rounding errors do not add up along the
            // row.
            pos += i ? m : 0;
            e.x = RoundHalfEven(pos);
            e.width = RoundHalfEven(w);
            pos += w;
            e.y = y;
            // Both bounds are 10, so the height comes out as 10 whatever is passed in.
            e.height = std::clamp(height, e.minHeight, e.maxHeight);
        }
        // The 10 is the elements' fixed height. Rows start at 2, 14, 26 and so on; a new height in
        // SetUp has to be repeated here.
        y += 10.0f + m;
    }
}

void LayoutSizingThroughTheBlocks(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Each axis is measured before it is placed, because placement shares out the ranges that
        // the measuring step found. Widths go before heights.
        g_Column->CalcWidth();
        g_Column->SetHorizontal(0.0f, 2000.0f);
        g_Column->CalcHeight();
        g_Column->SetVertical(0.0f, 2000.0f);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kPerRow);
}
BENCHMARK(LayoutSizingThroughTheBlocks)->Unit(benchmark::kMicrosecond);

void LayoutSizingFlatLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The same 2000 x 2000 space the blocks are given.
        FlatLayout(2000.0f, 2000.0f);
        benchmark::DoNotOptimize(g_Flat.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows * kPerRow);
}
BENCHMARK(LayoutSizingFlatLoop)->Unit(benchmark::kMicrosecond);

// The two sides are separate benchmarks here, so the second name is a whole benchmark and the
// comparison uses CPU time.
const BenchRatio kRatios[] = {
    {"layout sizing of 1,000 elements in nested blocks, blocks / flat loop", "LayoutSizingThroughTheBlocks",
     "LayoutSizingFlatLoop", 3.0, BenchGoal::kAtMost, BenchTime::kCpu},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 EngineLibraryStartUp{nullptr, &AddIMGUIBindingTables},
                                 ManagedRuntimeStartUp())
