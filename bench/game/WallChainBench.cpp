// A chain through a ring of 400 wall presses against a flat depth-first walk
// of the same adjacency, timed beside each other in one thread. The presses
// are mid-strike, so each one the chain reaches only passes it on: the
// timing is the chain's walk (neighbour lookups on the board and the visited
// list), not the strikes. The ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cstdio>
#include <cstdlib>
#include <gc/gc.h>
#include <string>
#include <vector>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/traps/WallLinkTraps.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::FieldManager;
using GameBenchSupport::Fail;
using TavroEngine::GameObject;

constexpr int kSide = 101; // a square ring of 4 x 100 cells
// Each side counts 100 cells and leaves its last corner to the next side, so no corner is counted
// twice: 4 x 100 = 400, the same as 101 x 101 cells less the 99 x 99 inside.
constexpr int kRing = 4 * (kSide - 1);

FieldManager* g_Board = nullptr;
// The press on cell (0, 0), ring index 0. Both walks start here, so they cover the same ring from
// the same place.
game::WallPressTrap* g_First = nullptr;
std::vector<game::WallPressTrap*> g_Presses;
std::vector<std::vector<int>> g_Adjacency; // ring index -> neighbours, left, right, below, above
int g_Reached = 0;

// The handle keeps the prefab alive for the whole run. The one flag sets walking and flying alike,
// so a wall tile blocks both.
GameObject* TilePrefab(int32_t kind, bool walkable)
{
    auto* prefab = pravik::New<GameObject>(System::String::New("tile"));
    pravik_gchandle_new(prefab, true);
    game::Tile* tile = prefab->AddComponent<game::Tile>();
    tile->type = kind;
    tile->walkable = walkable;
    tile->walkableFlying = walkable;
    return prefab;
}

// The order matters: the prefab library is filled before Build, and the presses need the tiles
// Build makes. The adjacency comes last, once each ring cell has its index.
void SetUp()
{
    LoadBenchScriptManager("tavro_wall_chain_bench", {"Assembly - Game.dll"});
    auto* library = pravik::New<GameObject>(System::String::New("library"));
    pravik_gchandle_new(library, true);
    game::PrefabLibrary::Instance = library->AddComponent<game::PrefabLibrary>();
    game::PrefabLibrary::Instance->tilePrefabs = pravik::Array<GameObject*>::New(10);
    game::PrefabLibrary::Instance->tilePrefabs->Data()[0] = TilePrefab(0, true);
    game::PrefabLibrary::Instance->tilePrefabs->Data()[1] = TilePrefab(1, false);

    // Wall cells on the ring, floor inside.
    std::string json = R"({"route": [], "field": [)";
    for (int r = 0; r < kSide; ++r)
    {
        std::string row(kSide, '0');
        if (r == 0 || r == kSide - 1)
            row.assign(kSide, '1');
        // The end cells of an inner row close the left and right sides of the ring; on the first
        // and last row they are '1' already.
        row[0] = row[kSide - 1] = '1';
        // Every row but the first puts a comma before its opening quote, so the array has no
        // trailing comma.
        json += (r ? ",\"" : "\"") + row + "\"";
    }
    json += "]}";
    auto* layout = pravik::JsonText::Deserialize<game::LevelLayout*>(json, "bench");
    auto* board = pravik::New<GameObject>(System::String::New("board"));
    pravik_gchandle_new(board, true);
    g_Board = board->AddComponent<FieldManager>();
    pravik_gchandle_new(g_Board, true);
    g_Board->Build(layout);
    if (g_Board->get_Rows() != kSide || g_Board->get_Columns() != kSide)
        Fail("The benchmark's board was not built.");

    // A press on every ring cell, mid-strike.
    std::vector<int> index(kSide * kSide, -1);
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            if (r == 0 || c == 0 || r == kSide - 1 || c == kSide - 1)
            {
                game::Tile* tile = g_Board->GetTile(r, c);
                auto* made = pravik::New<GameObject>(System::String::New("press"));
                pravik_gchandle_new(made, true);
                auto* press = made->AddComponent<game::WallPressTrap>();
                press->tile = tile;
                press->isActivating = true;
                tile->trap = press;
                g_Presses.push_back(press);
                // The index is taken before the cell is appended, so it equals the cell's place in
                // cells. Cells are met row by row: (0, 100) gets 100, (1, 0) gets 101, (1, 100)
                // gets 102 and (2, 0) gets 103.
                index[r * kSide + c] = int(cells.size());
                cells.emplace_back(r, c);
                if (g_First == nullptr)
                    g_First = press;
            }
    // The loop above writes tile->trap directly, so the board is told once, after the last press
    // is in place and before any chain runs.
    FieldManager::NoteTrapCellsChanged();
    if (int(cells.size()) != kRing)
        Fail("The ring has the wrong length.");
    const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& [r, c] : cells)
    {
        std::vector<int> near;
        for (const auto& step : steps)
        {
            const int nr = r + step[0], nc = c + step[1];
            // The bounds are tested before index is read; inner cells still hold -1 and drop out.
            // Each ring cell ends with two neighbours: (0, 0) gets 1 and 101.
            if (nr >= 0 && nc >= 0 && nr < kSide && nc < kSide && index[nr * kSide + nc] >= 0)
                near.push_back(index[nr * kSide + nc]);
        }
        g_Adjacency.push_back(near);
    }
    auto* visited = pravik::New<System::Collections::Generic::List<game::WallLinkTrap*>>();
    // An untimed chain with a list of its own, so that its length can be checked against the ring.
    g_First->PropagateChain(visited);
    if (visited->get_Count() != kRing)
        Fail("The chain did not reach the whole ring.");
    pravik_gc_collect();
    // Collections stay off from here until TearDown, so none can fall inside the timing of either
    // side.
    GC_disable();
}

// Marks a cell on entry, so the closed ring ends the recursion. From 0 it goes to 1 and on round
// to 101, one call deeper per cell, up to 400 deep. The caller must clear seen first.
void Walk(int at, std::vector<uint8_t>& seen)
{
    seen[at] = 1;
    ++g_Reached;
    for (int next : g_Adjacency[at])
        if (!seen[next])
            Walk(next, seen);
}

void ChainBesideAFlatWalk(benchmark::State& state)
{
    // Both sides add to this sum, and it is handed to DoNotOptimize, so the compiler can't drop
    // either walk's result.
    size_t reached = 0;
    std::vector<uint8_t> seen(kRing);
    RunBeside(
        state, 1, 1, "flat_walk_ns",
        [&]
        {
            // Started as a trigger starts one, on the chain's own list.
            reached += size_t(g_First->PropagateChain(nullptr));
        },
        [&]
        {
            // Clearing the marks is part of the timed walk. The vector already has kRing elements,
            // so this allocates nothing.
            seen.assign(kRing, 0);
            g_Reached = 0;
            Walk(0, seen);
            reached += size_t(g_Reached);
        });
    benchmark::DoNotOptimize(reached);
    // The last chain marked every press as its member.
    for (game::WallPressTrap* press : g_Presses)
        if (press->chainMark != g_First->chainMark)
            Fail("A timed chain did not reach the whole ring.");
}
BENCHMARK(ChainBesideAFlatWalk)->UseManualTime();

// The second string must match the name the benchmark library reports, including the suffix
// UseManualTime adds; a fixed iteration count would change it too. With a goal of 3.0, a flat walk
// of 2 us allows the chain 6 us.
const BenchRatio kRatios[] = {
    {"a chain through a ring of 400 presses vs a flat depth-first walk of the same adjacency",
     "ChainBesideAFlatWalk/manual_time", "flat_walk_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};

void TearDown()
{
    // Undoes the GC_disable at the end of SetUp.
    GC_enable();
    game::PrefabLibrary::Instance = nullptr;
    FieldManager::Instance = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
