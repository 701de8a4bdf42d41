// The HUD's answer to a tap while the barricade is being placed, over 220
// open cells of a 22 x 11 board with 30 units standing on it, against
// the same 220 circles (radius 0.192 around each cell's centre) queried
// straight on the Box2D world: the broad phase's boxes, then Box2D's own
// overlap test of the circle against each candidate's shape. The HUD's
// answer is the whole rule: the cell's buildable test, the board's cached
// route answer and the engine's circle query.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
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
#include "game/data/LevelLayout.h"
#include "game/data/TrapInfo.h"
#include "game/hud/HudController.h"
#include "game/hud/RangeIndicator.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using GameBenchSupport::Fail;
using GameBenchSupport::TilePrefab;
using TavroEngine::GameObject;
using TavroEngine::Vector3;

constexpr int kColumns = 22; // a few cells by the gates take no trap
// Both kColumns and kRows leave out the surrounding wall, so there are 22 * 11 = 242 cells inside
// it. That is 22 more than needed, which leaves room for floor cells that refuse a trap.
constexpr size_t kCells = 220;
constexpr int kRows = 11;
constexpr int kUnits = 30;
// Taken from the HUD's own constant, so that both sides keep asking about the same circle if the
// clearance changes.
constexpr float kRadius = game::HudController::kBarricadeClearance;

game::HudController* g_Hud = nullptr;
// Entry i of g_Tiles, g_Boxes and g_Circles describes the same cell; the Box2D side relies on this
// when it pairs a box with its circle.
std::vector<game::Tile*> g_Tiles;
std::vector<b2AABB> g_Boxes;
std::vector<b2CircleShape> g_Circles;

void SetUp()
{
    LoadBenchScriptManager("tavro_hud_bench", {"Assembly - Game.dll"});
    // The settings are reset and entered in the manager table before OnLoaded runs, and all of it
    // comes before the first collider is added below.
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    settings->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);

    auto* library = pravik::New<GameObject>(System::String::New("library"));
    game::PrefabLibrary::Instance = library->AddComponent<game::PrefabLibrary>();
    // The slot index equals the kind given to TilePrefab. Kinds 0, 1 and 3 are filled here, so a
    // board that needs another kind needs its prefab added first.
    game::PrefabLibrary::Instance->tilePrefabs = pravik::Array<GameObject*>::New(10);
    GameObject** tiles = game::PrefabLibrary::Instance->tilePrefabs->Data();
    tiles[0] = TilePrefab(0, true, true);
    tiles[1] = TilePrefab(1, false, false);
    tiles[3] = TilePrefab(3, true, true);
    pravik_gchandle_new(library, true);

    // Open floor between a wall row above and below, entered on the left
    // and left on the right of the middle row.
    std::vector<std::string> rows(kRows + 2, std::string(kColumns + 2, '0'));
    rows.front() = std::string(kColumns + 2, '1');
    rows.back() = std::string(kColumns + 2, '1');
    for (int r = 1; r <= kRows; ++r)
        rows[r].front() = rows[r].back() = '1';
    // Row 6 is the middle of rows 1 to 11. The gates replace wall characters, so they must be
    // written after the loop that closes the sides.
    rows[6].front() = 'a';
    rows[6].back() = '7';
    std::string json = R"({"route": [["a", "7"]], "field": [)";
    for (size_t i = 0; i < rows.size(); ++i)
        json += (i ? ",\"" : "\"") + rows[i] + "\"";
    json += "]}";
    auto* layout = pravik::JsonText::Deserialize<game::LevelLayout*>(json, "bench");
    auto* boardObject = pravik::New<GameObject>(System::String::New("board"));
    game::FieldManager* board = boardObject->AddComponent<game::FieldManager>();
    game::FieldManager::Instance = board;
    pravik_gchandle_new(boardObject, true);
    board->Build(layout);
    // Cells are taken row by row until 220 are found. Any surplus is therefore dropped from the
    // end of the scan, and the choice is the same in every run.
    for (int32_t r = 0; r < board->get_Rows(); ++r)
        for (int32_t c = 0; c < board->get_Columns(); ++c)
        {
            game::Tile* tile = board->GetTile(r, c);
            if (tile != nullptr && tile->type == game::Tile::kFloor && tile->CanHoldTrap() &&
                g_Tiles.size() < kCells)
                g_Tiles.push_back(tile);
        }
    if (g_Tiles.size() != kCells)
        Fail("The benchmark's board does not have 220 open cells.");

    for (int i = 0; i < kUnits; ++i)
    {
        auto* made = pravik::New<GameObject>(System::String::New("unit"));
        made->set_layer(23);
        made->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1.0f));
        // 37 shares no factor with 220, so the 30 units land on 30 different cells: unit 1 on cell
        // 37, unit 5 on 185, unit 6 on 222 - 220 = 2.
        game::Tile* at = g_Tiles[size_t(i * 37) % g_Tiles.size()];
        // The shift puts the unit about 0.13 from the cell's centre, off the middle but still
        // within the 0.192 clearance circle of its own cell.
        made->get_transform()->set_position(Vector3(at->get_X() + 0.11f, at->get_Y() - 0.07f, 0.0f));
        made->AddComponent<TavroEngine::CircleCollider2D>();
        pravik_gchandle_new(made, true);
    }
    for (game::Tile* tile : g_Tiles)
    {
        // The tight square around the circle, with sides of twice kRadius.
        b2AABB box;
        box.lowerBound = b2Vec2(tile->get_X() - kRadius, tile->get_Y() - kRadius);
        box.upperBound = b2Vec2(tile->get_X() + kRadius, tile->get_Y() + kRadius);
        g_Boxes.push_back(box);
        b2CircleShape circle;
        // The centre is stored in world coordinates, which is why the overlap test later passes an
        // identity transform for the circle.
        circle.m_p = b2Vec2(tile->get_X(), tile->get_Y());
        circle.m_radius = kRadius;
        g_Circles.push_back(circle);
    }

    auto* hudObject = pravik::New<GameObject>(System::String::New("hud"));
    pravik_gchandle_new(hudObject, true);
    g_Hud = hudObject->AddComponent<game::HudController>();
    // The record, the selected kind and the preview marker together put the HUD into placing the
    // barricade. The record's index and selectedTrap must name the same trap.
    auto* barricade = pravik::New<game::TrapInfo>();
    barricade->index = game::TrapType(game::HudController::kBarricade);
    g_Hud->selectedTrapInfo = barricade;
    g_Hud->selectedTrap = game::HudController::kBarricade;
    g_Hud->placementPreview =
        pravik::New<GameObject>(System::String::New("preview"))->AddComponent<game::PlacementMarker>();

    // An untimed round of the same taps shows that the scene exercises both answers. With no
    // refusal the units would go unnoticed; with nothing but refusals no tap would get through.
    int refused = 0;
    for (game::Tile* tile : g_Tiles)
        refused += g_Hud->HandleTap(tile, 0.0f, 0.0f) ? 0 : 1;
    if (refused == 0 || refused == int(g_Tiles.size()))
    {
        // Counted for the message alone, to tell cells refused by the route from those refused
        // because of units.
        int blocked = 0;
        for (game::Tile* tile : g_Tiles)
            blocked += board->CanBlockCell(tile->row, tile->col) ? 0 : 1;
        std::fprintf(stderr, "refused %d of %zu, %d by the route\n", refused, g_Tiles.size(), blocked);
        Fail("The units refuse no cell, or every cell.");
    }
    pravik_gc_collect();
    // Boehm's collector counts disable calls, so this one is balanced by the single GC_enable in
    // TearDown.
    GC_disable();
}

// Gathers the broad phase's candidates for one box. These are fixtures whose stored boxes overlap
// it, not proven hits, so the caller still tests each shape.
class Collect final : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        found.push_back(fixture);
        // Returning false would end the query at the first candidate, which may turn out not to
        // touch the circle.
        return true;
    }
    std::vector<b2Fixture*> found;
};

// Each side adds one to the checksum for a cell it accepts. The two counts need not agree, because
// the HUD also refuses cells for the route's sake.
void PlacementTapsBesideBox2D(benchmark::State& state)
{
    size_t checksum = 0;
    b2World* world = GetBox2DWorld();
    Collect collect;
    // Room reserved here and kept by clear() spares the timed loop from allocating while a cell
    // has up to 16 candidates.
    collect.found.reserve(16);
    RunBeside(
        state, 1, 1, "box2d_ns",
        [&]
        {
            for (game::Tile* tile : g_Tiles)
                checksum += g_Hud->HandleTap(tile, 0.0f, 0.0f) ? 1 : 0;
        },
        [&]
        {
            b2Transform identity;
            identity.SetIdentity();
            for (size_t i = 0; i < g_Boxes.size(); ++i)
            {
                collect.found.clear();
                world->QueryAABB(&collect, g_Boxes[i]);
                bool hit = false;
                // Once one fixture overlaps, the short circuit skips the remaining shape tests.
                // Child index 0 is the sole child of a circle shape.
                for (b2Fixture* fixture : collect.found)
                    hit = hit || b2TestOverlap(&g_Circles[i], 0, fixture->GetShape(), 0, identity,
                                               fixture->GetBody()->GetTransform());
                checksum += hit ? 0 : 1;
            }
        });
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * int64_t(g_Tiles.size()));
}
// UseManualTime appends "/manual_time" to the reported name, and the row in kRatios must carry
// that suffix.
BENCHMARK(PlacementTapsBesideBox2D)->UseManualTime();

// The benchmark name and "box2d_ns" must match the function and its counter. With a goal of at
// most 3.0, a Box2D pass of 10 microseconds allows the HUD 30.
const BenchRatio kRatios[] = {
    {"HudController.HandleTap placing the barricade on 220 cells vs the same 220 circle queries on Box2D",
     "PlacementTapsBesideBox2D/manual_time", "box2d_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};

void TearDown()
{
    GC_enable();
}

} // namespace

// SetUp creates Physics2DSettings and circle colliders, so the list includes the physics module
// and its bindings.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 Physics2DStartUp(), Physics2DBindingsStartUp(), ManagedRuntimeStartUp())
