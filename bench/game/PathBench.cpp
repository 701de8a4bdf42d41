// The grid path search against a plain search of the same kind, each timed
// beside the other in one thread: FindPath across an open 11 x 20 grid of
// tiles, corner to corner, against an A* over flat arrays on the standard
// library's priority queue. The managed search makes a node per step and
// lets the collector have them, so the collector runs in its timing.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <queue>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/board/GridPathFinder.h"
#include "game/board/Tile.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
constexpr int kRows = 11;
constexpr int kColumns = 20;

void SetUp()
{
    LoadBenchScriptManager("tavro_path_bench", {"Assembly - Game.dll"});
    auto* grid = pravik::New<game::GridPathFinder::Grid>();
    for (int r = 0; r < kRows; ++r)
    {
        auto* cells = pravik::New<System::Collections::Generic::List<game::Tile*>>();
        for (int c = 0; c < kColumns; ++c)
        {
            auto* cell = pravik::New<TavroEngine::GameObject>(System::String::New("cell"));
            pravik_gchandle_new(cell, true);
            cells->Add(cell->AddComponent<game::Tile>());
        }
        grid->Add(cells);
    }
    game::GridPathFinder::SetGrid(grid);
    if (game::GridPathFinder::FindPath(0, 0, kRows - 1, kColumns - 1) == nullptr)
    {
        std::fprintf(stderr, "The benchmark's grid has no path.\n");
        std::exit(1);
    }
}

// A* as one writes it plainly: summed step costs, the same estimate, flat
// cost and parent tables, a binary heap of (cost + estimate, cell).
struct PlainSearch
{
    std::vector<int> cost, parent;
    std::vector<char> closed;

    int Find(int startCell, int targetCell)
    {
        cost.assign(kRows * kColumns, 1 << 30);
        parent.assign(kRows * kColumns, -1);
        closed.assign(kRows * kColumns, 0);
        auto estimate = [targetCell](int cell)
        {
            return 10 * (std::abs(cell / kColumns - targetCell / kColumns) +
                         std::abs(cell % kColumns - targetCell % kColumns));
        };
        using Entry = std::pair<int, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        cost[startCell] = 0;
        open.push({estimate(startCell), startCell});
        while (!open.empty())
        {
            const int cell = open.top().second;
            open.pop();
            if (cell == targetCell)
                return cost[cell];
            if (closed[cell])
                continue;
            closed[cell] = 1;
            const int r = cell / kColumns, c = cell % kColumns;
            for (int dr = -1; dr <= 1; ++dr)
            {
                for (int dc = -1; dc <= 1; ++dc)
                {
                    const int nr = r + dr, nc = c + dc;
                    if ((dr == 0 && dc == 0) || nr < 0 || nc < 0 || nr >= kRows || nc >= kColumns)
                        continue;
                    const int next = nr * kColumns + nc;
                    const int step = cost[cell] + (dr != 0 && dc != 0 ? 14 : 10);
                    if (closed[next] || step >= cost[next])
                        continue;
                    cost[next] = step;
                    parent[next] = cell;
                    open.push({step + estimate(next), next});
                }
            }
        }
        return -1;
    }
};

void FindPathBesidePlainSearch(benchmark::State& state)
{
    PlainSearch plain;
    int64_t checksum = 0;
    RunBeside(
        state, 64, 1, "plain_astar_ns",
        [&] { checksum += game::GridPathFinder::FindPath(0, 0, kRows - 1, kColumns - 1)->row; },
        [&] { checksum += plain.Find(0, kRows * kColumns - 1); });
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(FindPathBesidePlainSearch)->UseManualTime();

const BenchRatio kRatios[] = {
    {"FindPath over an open 11 x 20 grid vs a flat-array A* on std::priority_queue",
     "FindPathBesidePlainSearch/manual_time", "plain_astar_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};

void TearDown()
{
    game::GridPathFinder::ClearGrid();
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
