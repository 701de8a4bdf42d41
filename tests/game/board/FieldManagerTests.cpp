// The field manager's board: the build from a layout (cells, routes,
// checkpoints, pits, decorations, rails, prebuilt traps), its queries, the
// occupants and counters, and the refusal of layouts it cannot build.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/WaveList.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/AchievementTracker.h"
#include "game/units/Unit.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/game/board/BoardScene.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace FieldManagerTests
{
namespace
{
using game::FieldManager;
using game::Tile;
using game::TrapType;
using System::String;
using TavroEngine::Vector2;

// The corridor board: an entrance at the left end, the exit 7 at the right.
const std::vector<std::string> kCorridor = {"11111", "a0007", "11111"};

class FieldManagerScene : public BoardScene
{
};

TEST_F(FieldManagerScene, TheBoardTextMakesItsCellsBottomRowFirstWithRoutesAndZones)
{
    // Two routes leave the same entrance: route 0 runs from "a" to exit 7, and route 1 names a
    // start but no exit. Names are hexadecimal digits, so "a" is number 10 in the checks below.
    ASSERT_TRUE(BuildBoard(kCorridor, R"([["a", "7"], ["a"]])"));
    EXPECT_EQ(FieldManager::Instance, m_Board);
    EXPECT_EQ(m_Board->get_Rows(), 3);
    EXPECT_EQ(m_Board->get_Columns(), 5);
    Tile* entrance = m_Board->GetTile(1, 0);
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->type, Tile::kFloor);
    EXPECT_TRUE(entrance->hasGate);
    EXPECT_EQ(entrance->gateCode, 10);
    EXPECT_EQ(entrance->startPointNumber, 10);
    Tile* exit = m_Board->GetTile(1, 4);
    EXPECT_EQ(exit->type, Tile::kExitGround);
    EXPECT_TRUE(exit->isRouteEndpoint);
    EXPECT_EQ(exit->endPointNumber, 7);
    EXPECT_EQ(m_Board->GetTile(0, 2)->type, Tile::kWall);
    // Tiles stand at their cell centres, walkability from their prefabs.
    Vector2 at = m_Board->GetTile(1, 2)->get_Position();
    // A cell is 0.24 wide and its centre lies half a cell in: column 2 gives 2.5 * 0.24 = 0.6 and
    // row 1 gives 1.5 * 0.24 = 0.36.
    EXPECT_FLOAT_EQ(at.x, 0.6f);
    EXPECT_FLOAT_EQ(at.y, 0.36f);
    EXPECT_FALSE(m_Board->GetTile(0, 0)->walkable);

    EXPECT_EQ(m_Board->FindRouteNumber(10, 7), 0);
    // A route without an exit is looked up with -1 as its end, and -1 is also the answer when no
    // route matches. The lookup has a direction: 10 to 7 is route 0, but 7 to 10 finds nothing.
    EXPECT_EQ(m_Board->FindRouteNumber(10, -1), 1);
    EXPECT_EQ(m_Board->FindRouteNumber(7, 10), -1);
    EXPECT_EQ(m_Board->GetRouteStartTile(0), entrance);
    EXPECT_EQ(m_Board->GetRoute(0)->endTiles->get_Item(0), exit);
    EXPECT_EQ(m_Board->GetRoute(1)->endTiles->get_Count(), 0);
    EXPECT_EQ(m_Board->GetRoute(1)->checkpoint, -1);
    // FindRouteNumber answers an unknown pair with -1, but GetRoute raises on an unknown number,
    // so a -1 must not be passed straight on to it.
    EXPECT_EQ(managed_tests::RaisedClass([&] { m_Board->GetRoute(2); }), "KeyNotFoundException");

    // The entrance's walkable and wall neighbours take no traps.
    EXPECT_TRUE(m_Board->GetTile(1, 1)->noBuild);
    EXPECT_TRUE(m_Board->GetTile(0, 0)->noBuild);
    EXPECT_TRUE(m_Board->GetTile(2, 0)->noBuild);
    // Two cells from the entrance the ban has ended: (1, 1) touches it, (1, 2) does not.
    EXPECT_FALSE(m_Board->GetTile(1, 2)->noBuild);

    // Points truncate toward zero.
    EXPECT_EQ(m_Board->GetTileAtPosition(-0.1f, 0.1f), m_Board->GetTile(0, 0));
    // Divided by the cell size of 0.24, x = -0.1 is about -0.42 and truncates to column 0, while
    // -0.3 is -1.25 and truncates to -1, which is off the board. A strip almost one cell wide left
    // of the board therefore still answers with column 0.
    EXPECT_EQ(m_Board->GetTileAtPosition(-0.3f, 0.1f), nullptr);
    EXPECT_EQ(m_Board->GetTile(3, 0), nullptr);
    EXPECT_EQ(m_Board->GetTile(0, 5), nullptr);
    EXPECT_FALSE(m_Board->IsInsideGrid(-1, 0));
    EXPECT_TRUE(m_Board->IsKind(1, 4, Tile::kExitGround));
    // The column takes the low eight bits and the row those above them: row 3, column 7 gives 7 +
    // 3 * 256 = 775. KeyRow and KeyCol must undo exactly this packing.
    EXPECT_EQ(FieldManager::CellKey(3, 7), 7 | (3 << 8));
    EXPECT_EQ(FieldManager::KeyRow(FieldManager::CellKey(3, 7)), 3);
    EXPECT_EQ(FieldManager::KeyCol(FieldManager::CellKey(3, 7)), 7);
}

TEST_F(FieldManagerScene, CellGlyphsReadAsTheirKindsAndPiecesPairAlongTheirAxis)
{
    // The last line is row 0, so the "A" stands at (2, 0), the exits 8 and 7 at (1, 0) and (1, 1),
    // and the 5 at (0, 0). The route runs backwards, from an exit to an entrance, to show that
    // either kind of cell can start or end one.
    ASSERT_TRUE(BuildBoard({"A3>>>", "87y^0", "5w2^6"}, R"([["7", "a"]])"));
    EXPECT_TRUE(m_Board->GetTile(2, 0)->hasGate); // "A" is entrance 10 as "a" is
    EXPECT_EQ(m_Board->GetTile(2, 1)->type, Tile::kExitGround);
    EXPECT_FALSE(m_Board->GetTile(2, 1)->isRouteEndpoint);
    // Exit ground beside an exit joins its zone and takes its number.
    EXPECT_TRUE(m_Board->GetTile(2, 1)->isExitZone);
    // The exit ground at (2, 1) has exit 7 directly below it and touches exit 8 at a corner, yet
    // the number it carries is 8.
    EXPECT_EQ(m_Board->GetTile(2, 1)->endPointNumber, 8);
    EXPECT_EQ(m_Board->GetTile(1, 0)->endPointNumber, 8);
    EXPECT_EQ(m_Board->GetTile(0, 0)->type, Tile::kObstacle);
    EXPECT_EQ(m_Board->GetTile(0, 2)->type, Tile::kAbyss);
    EXPECT_EQ(m_Board->GetTile(0, 4)->type, Tile::kRail);
    EXPECT_EQ(m_Board->GetTile(0, 1)->type, Tile::kSpikedWall);
    // The direction of a spiked wall comes from its letter: "w" gives 0 and "y" gives 2.
    EXPECT_EQ(m_Board->GetTile(0, 1)->direction, 0);
    EXPECT_EQ(m_Board->GetTile(1, 2)->direction, 2);
    EXPECT_EQ(m_Board->GetTile(2, 3)->type, Tile::kFloor);
    // "7" to "a": the exit cell starts the route and the entrance ends it.
    EXPECT_EQ(m_Board->GetRoute(0)->startTiles->get_Item(0), m_Board->GetTile(1, 1));
    EXPECT_EQ(m_Board->GetRoute(0)->endTiles->get_Item(0), m_Board->GetTile(2, 0));
    // Three in a row: a wide piece on the first, a narrow one on the third;
    // two upright ones: one wide piece on the lower cell, half a cell up.
    EXPECT_EQ(CountNamed("PieceWide"), 2);
    EXPECT_EQ(CountNamed("PieceNarrow"), 1);
}

TEST_F(FieldManagerScene, PitsDecorationsAndRailsComeFromTheLayoutAndTheCustomSceneLeavesThemOut)
{
    // The field has four lines, so the entrance line "a66007" is row 2. The pit covers rows 0 to 1
    // and columns 0 to 1, both bounds included. The second decoration and the end of the second
    // rail lie off the board on purpose: neither may fail the build.
    const std::string layout = R"({"route": [["a", "7"]],
      "field": ["111111", "a66007", "100001", "111111"],
      "sacrificialPits": [{"left": 0, "bottom": 0, "right": 1, "top": 1, "sacrificeCount": 3}],
      "decorations": [{"type": 1, "row": 1, "col": 3, "rotation": 90}, {"type": 0, "row": -1, "col": 0}],
      "rails": [{"startRow": 2, "startCol": 1, "endRow": 2, "endCol": 2, "interval": 3},
                {"startRow": 1, "startCol": 4, "endRow": 9, "endCol": 9, "interval": 3}]})";
    ASSERT_TRUE(BuildLayout(layout));
    // A pit over walls makes abyss of them, each knowing its pit.
    EXPECT_EQ(m_Board->GetTile(0, 0)->type, Tile::kAbyss);
    // The index is the pit's place in the layout's list, so 0 is a real pit and -1 means none. A
    // test for nonzero would get both wrong.
    EXPECT_EQ(m_Board->GetTile(1, 1)->pitIndex, 0);
    EXPECT_EQ(m_Board->GetTile(1, 2)->pitIndex, -1);
    // Of the pit's four cells the lower left one answers as the block's corner; (1, 1) belongs to
    // the same pit and does not.
    EXPECT_TRUE(m_Board->IsPitBlockCorner(0, 0));
    EXPECT_FALSE(m_Board->IsPitBlockCorner(1, 1));
    ASSERT_NE(m_Board->GetTile(1, 3)->decoration, nullptr);
    // Two decorations are listed, but the one at row -1 has no cell and makes no object.
    EXPECT_EQ(CountNamed("Decoration"), 1);
    // railEnd tells the ends of a rail apart: 1 is the start cell, 2 the end cell and 0 neither.
    // The second rail still marks its start at (1, 4) although (9, 9) does not exist.
    EXPECT_EQ(m_Board->GetTile(2, 1)->railEnd, 1);
    EXPECT_EQ(m_Board->GetTile(2, 2)->railEnd, 2);
    EXPECT_EQ(m_Board->GetTile(1, 4)->railEnd, 1); // its end lies outside
    auto* course = m_Board->TraceRail(2, 1);
    // The traced course includes both end cells and runs from the start, so this two-cell rail
    // gives two tiles with the end tile last.
    ASSERT_EQ(course->get_Count(), 2);
    EXPECT_EQ(course->get_Item(1), m_Board->GetTile(2, 2));

    // The rail marker stands midway between the rail's start and end cells.
    TavroEngine::GameObject* marker = m_Board->SpawnRailMarker(m_Board->layout->rails->get_Item(0));
    ASSERT_NE(marker, nullptr);
    // Columns 1 and 2 have their centres at 0.36 and 0.60, so the midpoint is 0.48. Both ends lie
    // in row 2, whose centre is 2.5 * 0.24 = 0.6.
    EXPECT_FLOAT_EQ(marker->get_transform()->get_localPosition().x, 0.48f);
    EXPECT_FLOAT_EQ(marker->get_transform()->get_localPosition().y, 0.6f);
    EXPECT_EQ(CountNamed("Decoration2"), 1);

    // The custom-level scene builds the same cells without the extras.
    m_Board->customScene = true;
    // The route counter belongs to Route and not to a board, so it is set back before the same
    // layout is built a second time.
    game::Route::ResetCounter();
    ASSERT_TRUE(BuildLayout(layout));
    EXPECT_EQ(m_Board->GetTile(1, 3)->decoration, nullptr);
    EXPECT_EQ(m_Board->GetTile(2, 1)->railEnd, 0);
    // The rail type comes from the "6" in the board text and stays. The end marks come from the
    // "rails" list, which this scene leaves out.
    EXPECT_EQ(m_Board->GetTile(2, 1)->type, Tile::kRail);
}

// A pit's rectangle may reach past the board: only its cells on the board
// are walked and made abyss.
TEST_F(FieldManagerScene, APitReachingPastTheBoardTakesItsCellsOnTheBoardAlone)
{
    // The pit spans the whole range of a 32-bit integer. Its width does not fit in 32 bits, and a
    // walk over all its columns would take billions of steps, so the bounds have to be cut to the
    // board before they are used.
    ASSERT_TRUE(BuildLayout(R"({"route": [["a", "7"]], "field": ["1111", "a007", "1111"],
      "sacrificialPits": [{"left": -2147483648, "bottom": 0, "right": 2147483647, "top": 0}]})"));
    for (int32_t c = 0; c < 4; ++c)
    {
        EXPECT_EQ(m_Board->GetTile(0, c)->type, Tile::kAbyss) << c;
        EXPECT_EQ(m_Board->GetTile(0, c)->pitIndex, 0) << c;
        // The pit's top is row 0, so row 1 above it must stay outside it in all four columns.
        EXPECT_EQ(m_Board->GetTile(1, c)->pitIndex, -1) << c;
    }
}

TEST_F(FieldManagerScene, TrapsComeAndGoWithTheirHooksAndCountersAndRefuseAnOccupiedCell)
{
    // Row 1 is "1000001" and row 2 is the entrance line, so the traps below stand on open floor in
    // columns 1 to 5.
    ASSERT_TRUE(BuildBoard({"1111111", "a000007", "1000001", "1111111"}, R"([["a", "7"]])"));
    game::Trap* spikes = m_Board->PlaceTrap(1, 2, TrapType::Spikes, 1, false);
    ASSERT_NE(spikes, nullptr);
    // Calls gives the hooks a trap has received since it was made, in order. Later checks on the
    // same trap therefore repeat the earlier entries and add the new one.
    EXPECT_EQ(Calls(spikes), "placed");
    EXPECT_EQ(m_Board->GetTile(1, 2)->trap, spikes);
    EXPECT_EQ(spikes->tile, m_Board->GetTile(1, 2));
    EXPECT_FLOAT_EQ(spikes->get_Position().x, m_Board->GetTile(1, 2)->get_Position().x);
    EXPECT_EQ(spikes->direction, 1);
    EXPECT_EQ(m_Board->GetPlacedCount(TrapType::Spikes), 1);
    // An occupied cell and a cell off the board are refused alike, with null and no exception. The
    // count of the refused kind must stay at zero, so counting may not come before the refusal.
    EXPECT_EQ(m_Board->PlaceTrap(1, 2, TrapType::Arrow, 0, false), nullptr);
    EXPECT_EQ(m_Board->PlaceTrap(9, 9, TrapType::Arrow, 0, false), nullptr);
    EXPECT_EQ(m_Board->GetPlacedCount(TrapType::Arrow), 0);
    EXPECT_EQ(m_Board->GetBuiltTrapCount(), 1);

    // A barricade blocks its cell for ground units, repaints the edges and
    // refreshes the board-watching traps within three cells.
    spikes->watchesBoard = true;
    game::Trap* barricade = m_Board->PlaceTrap(2, 4, TrapType::Barricade, 0, false);
    ASSERT_NE(barricade, nullptr);
    // The tile's own flag and the board's answer for ground units are both checked, here and after
    // the removal, because the two must change together.
    EXPECT_FALSE(m_Board->GetTile(2, 4)->walkable);
    EXPECT_FALSE(m_Board->IsWalkable(0, 2, 4));
    // The spikes at (1, 2) are one row and two columns from (2, 4), which is within reach.
    // Removing the barricade refreshes them a second time, since that changes the board as well.
    EXPECT_EQ(Calls(spikes), "placed, refresh");
    m_Board->RemoveOccupant(2, 4);
    EXPECT_EQ(Calls(spikes), "placed, refresh, refresh");
    EXPECT_EQ(m_Board->GetTile(2, 4)->trap, nullptr);
    EXPECT_TRUE(m_Board->GetTile(2, 4)->walkable);
    EXPECT_TRUE(m_Board->IsWalkable(0, 2, 4));
    EXPECT_EQ(m_Board->GetPlacedCount(TrapType::Barricade), 0);

    // The second slot goes when the occupant slot is empty; the attached
    // trap never goes with RemoveOccupant.
    m_Board->RemoveOccupant(1, 2);
    EXPECT_EQ(m_Board->GetPlacedCount(TrapType::Spikes), 0);
    Tile* tile = m_Board->GetTile(1, 3);
    // PlaceTrap fills the tile's trap slot. The test moves the trap by hand into the blocking slot
    // and empties the first, as RemoveOccupant turns to the second slot only when the first is
    // empty.
    tile->blockingObject = m_Board->PlaceTrap(1, 3, TrapType::Blast, 0, false);
    tile->trap = nullptr;
    game::Trap* attached = m_Board->PlaceAttachedTrap(1, 3, 0);
    ASSERT_NE(attached, nullptr);
    // The attached trap has a slot of its own that holds one trap, so a second is refused. The
    // blast already standing in the cell did not prevent the first.
    EXPECT_EQ(m_Board->PlaceAttachedTrap(1, 3, 0), nullptr);
    EXPECT_EQ(m_Board->PlaceAttachedTrap(0, 3, 0), nullptr); // a wall
    m_Board->RemoveOccupant(1, 3);
    EXPECT_EQ(tile->blockingObject, nullptr);
    // RemoveOccupant clears the blocking slot and lowers its kind's counter but leaves the
    // attached trap, which needs RemoveAttachedTrap.
    EXPECT_EQ(tile->spellObject, attached);
    EXPECT_EQ(m_Board->GetPlacedCount(TrapType::Blast), 0);
    m_Board->RemoveAttachedTrap(1, 3);
    EXPECT_EQ(tile->spellObject, nullptr);
}

TEST_F(FieldManagerScene, EachPlacementReportsItsKindsNewCountToTheAchievements)
{
    ASSERT_TRUE(BuildBoard({"1111111", "a000007", "1000001", "1111111"}, R"([["a", "7"]])"));
    // The tracker's state is static and outlives a test, so it is reset before the counting starts
    // and again at the end.
    game::AchievementTracker::Reset();
    const int32_t fiveOfAKind = int32_t(game::AchievementId::FiveOfAKind);
    // The game's data keeps it for a running stage; this board has none.
    game::AchievementTracker::Init();
    game::AchievementInfo* info = game::AchievementTracker::Achievements->get_Item(fiveOfAKind);
    // The record belongs to the tracker's shared list, so its flag is remembered here and put back
    // once the checks are done.
    const bool inGame = info->isIngameAchievement;
    info->isIngameAchievement = false;
    // Four traps of one kind go down first and must not unlock anything; the fifth, in row 1,
    // does. The trap at (2, 1) stands beside the entrance, where tiles are marked noBuild:
    // PlaceTrap itself does not refuse such a cell.
    for (int32_t col = 1; col <= 4; ++col)
        ASSERT_NE(m_Board->PlaceTrap(2, col, game::TrapType(7), 0, false), nullptr);
    EXPECT_FALSE(game::AchievementTracker::IsUnlocked(fiveOfAKind));
    ASSERT_NE(m_Board->PlaceTrap(1, 2, game::TrapType(7), 0, false), nullptr);
    EXPECT_TRUE(game::AchievementTracker::IsUnlocked(fiveOfAKind));
    info->isIngameAchievement = inGame;
    game::AchievementTracker::Reset();
}

TEST_F(FieldManagerScene, PrebuiltTrapsTakeTheirTiersInTurnAndCountApartFromBuiltOnes)
{
    // The four traps ask for tiers 0, 1, 2 and 4, so their hook histories show how far each was
    // raised. Rows count from the last line here too, which puts the barricade on the entrance
    // line.
    const std::string layout =
        R"({"route": [["a", "7"]], "field": ["1111111", "a000007", "1000001", "1111111"],
      "prebuiltTraps": [{"row": 1, "col": 1, "type": "Spikes", "tier": 0},
                        {"row": 1, "col": 2, "type": "Spikes", "tier": 1},
                        {"row": 1, "col": 3, "type": "Spikes", "tier": 2, "direction": 2},
                        {"row": 2, "col": 4, "type": "Barricade", "tier": 4}]})";
    ASSERT_TRUE(BuildLayout(layout));
    EXPECT_EQ(Calls(m_Board->GetTile(1, 1)->trap), "placed");
    EXPECT_EQ(Calls(m_Board->GetTile(1, 2)->trap), "placed, tier 1");
    EXPECT_EQ(Calls(m_Board->GetTile(1, 3)->trap), "placed, tier 1, tier 2");
    game::Trap* barricade = m_Board->GetTile(2, 4)->trap;
    // A prebuilt trap is placed first and then raised step by step, with a hook call for each
    // step. After tier 2 the next step is tier 4, so no call for a tier 3 is expected.
    EXPECT_EQ(Calls(barricade), "placed, tier 1, tier 2, tier 4");
    EXPECT_TRUE(barricade->get_IsPrebuilt());
    EXPECT_TRUE(barricade->isFree);
    // The placed count takes in prebuilt traps, so the three spikes give 3, while the built count
    // leaves them out and stays at 0. Limits or totals based on one cannot be read from the other.
    EXPECT_EQ(m_Board->GetPlacedCount(TrapType::Spikes), 3);
    EXPECT_EQ(m_Board->GetBuiltTrapCount(), 0);
    EXPECT_EQ(m_Board->GetHighTierCount(TrapType::Barricade), 1);

    // Removing the tier-4 prebuilt barricade takes it off all three counters
    // and opens its cell.
    m_Board->RemoveOccupant(2, 4);
    EXPECT_EQ(m_Board->GetPlacedCount(TrapType::Barricade), 0);
    EXPECT_EQ(m_Board->GetHighTierCount(TrapType::Barricade), 0);
    // The kind keeps its entry in the prebuilt table with a count of zero; get_Item would raise if
    // the entry had been taken out.
    EXPECT_EQ(m_Board->prebuiltCount->get_Item(TrapType::Barricade), 0);
    EXPECT_TRUE(m_Board->GetTile(2, 4)->walkable);
}

TEST_F(FieldManagerScene, UnitsSpawnNearAStartCellOfTheirRouteOrWhereTheyAreSent)
{
    // The entrance "a" appears twice, at (2, 0) and (1, 0), which gives route 0 two start cells.
    // No cell is named "b", so route 1 has none. This way of building accepts that, while a custom
    // level is refused for it.
    ASSERT_TRUE(BuildBoard({"a1111", "a0007", "11111"}, R"([["a", "7"], ["b"]])"));
    auto* starts = m_Board->GetRoute(0)->startTiles;
    ASSERT_EQ(starts->get_Count(), 2);
    // The start cell and the offset are drawn at random, so one spawn would prove little. The
    // allowed offset of 0.1 is below half a cell, 0.12, which keeps a unit inside the cell it was
    // drawn for.
    for (int i = 0; i < 20; ++i)
    {
        game::Unit* unit = m_Board->GetRandomRoutePoint(0, 0);
        ASSERT_NE(unit, nullptr);
        Vector2 at = unit->get_Position();
        // Either start cell may have been drawn, so a position passes if it is near any one of
        // them.
        bool near = false;
        for (game::Tile* start : *starts)
        {
            Vector2 centre = start->get_Position();
            near = near || (std::abs(at.x - centre.x) <= 0.1f && std::abs(at.y - centre.y) <= 0.1f);
        }
        EXPECT_TRUE(near) << at.x << ", " << at.y;
        EXPECT_EQ(unit->routeId, 0);
        // The spawn group is the number of the route's entrance, 10 for "a", and not the route's
        // number, which is 0.
        EXPECT_EQ(unit->spawnGroup, 10);
        EXPECT_FLOAT_EQ(unit->homePosition.x, at.x);
    }
    // A unit sent to a point needs no start cell: route 1 has none, yet the unit appears exactly
    // at the point and takes group 11 from the route's "b".
    game::Unit* sent = m_Board->SpawnObjectAt(0, 1, 0.5f, 0.3f);
    EXPECT_FLOAT_EQ(sent->get_Position().x, 0.5f);
    EXPECT_EQ(sent->spawnGroup, 11);
    // A route without start cells fails the draw; a missing route its lookup.
    EXPECT_EQ(managed_tests::RaisedClass([&] { m_Board->GetRandomRoutePoint(0, 1); }),
              "ArgumentOutOfRangeException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { m_Board->GetRandomRoutePoint(0, 5); }),
              "KeyNotFoundException");
}

TEST_F(FieldManagerScene, NeighbourhoodTestsSeeWallsOpenCellsAndEnclosures)
{
    // From the bottom, row 1 is "a0107" and row 2 is "1w0x1", so (2, 2) is floor with spiked walls
    // to its left and right and plain walls below and above.
    ASSERT_TRUE(BuildBoard({"11111", "1w0x1", "a0107", "11111"}, R"([["a", "7"]])"));
    // Left, right, below, above.
    EXPECT_EQ(m_Board->GetNeighbourMask(2, 2), 0b1111); // spiked walls count as walls
    // Bit 0 is left, bit 1 right, bit 2 below and bit 3 above. Cell (2, 1) has walls to its left
    // and above, which gives 0b1001, and open floor on the other two sides.
    EXPECT_EQ(m_Board->GetNeighbourMask(2, 1), 0b1001);
    // At the corner (0, 0) the cells to the left and below are off the board and set no bit; above
    // is the entrance. That leaves the wall to the right, bit 1. GetEnclosure treats the outside
    // the other way.
    EXPECT_EQ(m_Board->GetNeighbourMask(0, 0), 0b0010);
    // At its sides (1, 1) has the entrance, two walls and a spiked wall. The plain floor at (2, 2)
    // touches it at a corner.
    EXPECT_TRUE(m_Board->HasOpenNeighbour(1, 1)); // the entrance beside it does not count
    EXPECT_FALSE(m_Board->HasOpenNeighbour(3, 4));
    EXPECT_TRUE(m_Board->GetEnclosure(0, 2).first); // outside counts as closed
    // Three sides of (1, 3) are walls, but the exit at (1, 4) leaves the fourth open.
    EXPECT_FALSE(m_Board->GetEnclosure(1, 3).first);
    m_Board->PlaceTrap(1, 1, TrapType::Spikes, 0, false);
    m_Board->PlaceTrap(2, 2, TrapType::Spikes, 0, false);
    // The bits are those of the wall mask: the trap at (1, 1) lies to the left, bit 0, and the one
    // at (2, 2) above, bit 3. The cell asked about is a wall and holds no trap itself.
    EXPECT_EQ(m_Board->GetSameTrapMask(1, 2, pravik::ClassOf<game::Trap>()), 0b0001 | 0b1000);
}

TEST_F(FieldManagerScene, CellSurfacesFollowTheTilesTheirTraitsAndTheCellsTheyAreSetIn)
{
    // Row 0 (the last line): a pit at column 1.
    ASSERT_TRUE(BuildBoard({"11111", "a0007", "12111"}, R"([["a", "7"]])"));
    // The two helpers take their values in different orders: centre wants row and column, while
    // the surface query wants x and y. Going through a point keeps the cases below from mixing
    // them up.
    auto centre = [](int32_t row, int32_t col) { return FieldManager::GetCellCenter(row, col); };
    auto surface = [&](Vector2 p) { return m_Board->GetCellSurfaceAtPosition(p.x, p.y); };
    const struct
    {
        Vector2 at;
        FieldManager::CellSurface surface;
    } kCases[] = {
        {centre(1, 2), FieldManager::kOpenCell},
        {centre(0, 2), FieldManager::kSolidCell},
        {centre(0, 1), FieldManager::kPitCell},
        {centre(1, 0), FieldManager::kOpenCell},          // the entrance
        {Vector2(-0.1f, 0.36f), FieldManager::kOpenCell}, // truncated toward column 0
        {centre(1, 5), FieldManager::kNoTile},
        {centre(3, 1), FieldManager::kNoTile},
        {Vector2(0.6f, -0.3f), FieldManager::kNoTile},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(surface(c.at), c.surface) << c.at.x << ", " << c.at.y;

    // Each answer follows the writes since: traits, then cells.
    Tile* floor = m_Board->GetTile(1, 2);
    floor->walkable = false;
    // The board was not told of the change to the tile, so an answer stored at build time would
    // still say open here.
    EXPECT_EQ(surface(centre(1, 2)), FieldManager::kSolidCell);
    floor->isPit = true;
    // The tile is now both a pit and not walkable, and pit wins. Testing walkability first would
    // report a solid cell.
    EXPECT_EQ(surface(centre(1, 2)), FieldManager::kPitCell);
    floor->isPit = false;
    floor->walkable = true;
    EXPECT_EQ(surface(centre(1, 2)), FieldManager::kOpenCell);
    // A cell inside the grid whose tile was taken out answers like a point off the board.
    m_Board->SetTile(1, 3, nullptr, false);
    EXPECT_EQ(surface(centre(1, 3)), FieldManager::kNoTile);
    // A wall tile set into a second cell says it lies there: the first
    // cell's wall is elsewhere.
    Tile* wall = m_Board->GetTile(2, 2);
    m_Board->SetTile(1, 3, wall, false);
    EXPECT_EQ(surface(centre(1, 3)), FieldManager::kSolidCell);
    EXPECT_EQ(surface(centre(2, 2)), FieldManager::kSolidCellElsewhere);
    // A tile stores one row and column, and the latest SetTile decides them. The old cell at (2,
    // 2) still points to the tile, and the mismatch is what makes it answer kSolidCellElsewhere.
    EXPECT_EQ(wall->get_Row(), 1);

    // A new board answers for its own cells.
    ASSERT_TRUE(BuildBoard({"11111", "a0007", "11111"}, R"([["a", "7"]])"));
    EXPECT_EQ(surface(centre(0, 1)), FieldManager::kSolidCell);
    EXPECT_EQ(surface(centre(1, 3)), FieldManager::kOpenCell);
    m_Board->DiscardBoard();
    // The query can still be asked after the board is discarded, and finds no tile anywhere.
    EXPECT_EQ(surface(centre(1, 3)), FieldManager::kNoTile);
}

TEST_F(FieldManagerScene, ABrokenLayoutIsRefusedWithItsNameAndNothingIsBuilt)
{
    // Each case pairs a layout with a piece of the message it must cause. The prebuilt trap asks
    // for row 1 of a board that has only row 0, and the last text is cut off in the middle, so for
    // it the level's name is all that is expected.
    const struct
    {
        std::string layout;
        const char* expected;
    } cases[] = {
        {"{\"field\": [\"1q1\"]}", "board cell (0, 1) is not a cell glyph"},
        {"{\"route\": [[\"g\"]], \"field\": [\"a07\"]}", "not a hexadecimal number"},
        {"{\"route\": [[\"a\", \"3\", \"7\"]], \"field\": [\"a07\"]}", "checkpoint 3 has no mask"},
        {"{\"route\": [[\"a\", \"3\", \"7\"], [\"a\", \"3\", \"7\"]], \"field\": [\"a07\"], "
         "\"checkpoints\": {\"3\": [\"0!0\"]}}",
         "two routes share the checkpoint 3"},
        {"{\"field\": [\"a07\"], \"prebuiltTraps\": [{\"row\": 1, \"col\": 0, \"type\": 0}]}",
         "has no free cell"},
        {"{\"field\": [\"a07\"], \"tileset\": \"lava\"}", "tileset \"lava\""},
        {"{\"field\": []}", "has no board text"},
        {"{\"field\": [\"a07\"], \"startGold\": \"lots\"}", "startGold"},
        {"{\"field\": [\"a07\"", "levels/test"},
    };
    for (const auto& row : cases)
    {
        ReportCapture log;
        EXPECT_FALSE(BuildLayout(row.layout)) << row.layout;
        EXPECT_TRUE(log.Contains("levels/test")) << log.Console();
        EXPECT_TRUE(log.Contains(row.expected)) << row.expected << "\n" << log.Console();
        EXPECT_EQ(m_Board->grid, nullptr) << row.layout;
        // The tile parent has no children either, so these faults are found before the first tile
        // is made. The null entries further down fail later, and for them the children are not
        // counted.
        EXPECT_EQ(m_Board->tileParent->get_childCount(), 0) << row.layout;
        // The fault is kept as logged, for the stage to show.
        ASSERT_NE(m_Board->get_LoadFault(), nullptr) << row.layout;
        // The kept fault has to appear word for word in the log, so what the stage shows and what
        // was logged cannot drift apart.
        EXPECT_TRUE(log.Contains(m_Board->get_LoadFault()->ToUtf8())) << log.Console();
    }
    // A null entry among the props fails the build itself, which then
    // leaves no board either (its tiles go with the frame's end).
    for (const char* layout :
         {"{\"field\": [\"a07\"], \"decorations\": [null]}", "{\"field\": [\"a07\"], \"rails\": [null]}"})
    {
        ReportCapture log;
        EXPECT_FALSE(BuildLayout(layout)) << layout;
        EXPECT_TRUE(log.Contains("could not be built: Object reference not set")) << log.Console();
        EXPECT_EQ(m_Board->grid, nullptr) << layout;
        EXPECT_NE(m_Board->get_LoadFault(), nullptr) << layout;
    }
    ReportCapture log;
    // A level with no document at all is refused in the same manner: false, a logged message and a
    // kept fault, both with the path in them.
    EXPECT_FALSE(m_Board->LoadLevel(String::New("nowhere")));
    EXPECT_TRUE(log.Contains("levels/nowhere"));
    ASSERT_NE(m_Board->get_LoadFault(), nullptr);
    EXPECT_NE(m_Board->get_LoadFault()->ToUtf8().find("levels/nowhere"), std::string::npos);
    // A board built keeps no fault.
    ASSERT_TRUE(BuildBoard({"11111", "a0007", "11111"}, R"([["a", "7"]])"));
    // The fault from the failed load above must be cleared by a successful build, or the stage
    // would show an old message over a working board.
    EXPECT_EQ(m_Board->get_LoadFault(), nullptr);
}

// Custom levels: files under the custom-level folder, checked whole.
class CustomLevelScene : public BoardScene
{
protected:
    void SetUp() override
    {
        BoardScene::SetUp();
        // The folder carries the running test's name, so tests of this fixture that run at the
        // same time do not write into each other's files.
        m_Root = std::filesystem::temp_directory_path() /
                 ("tavro-custom-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Root / "mine");
        FieldManager::SetCustomLevelRoot(String::New(m_Root.string()));
    }
    void TearDown() override
    {
        // The level root is static and would outlast the test, leaving later tests pointed at a
        // folder that is about to go.
        FieldManager::SetCustomLevelRoot(nullptr);
        std::error_code ignored;
        // With an error code passed in, a folder that cannot be removed does not throw, so the
        // base class is still torn down.
        std::filesystem::remove_all(m_Root, ignored);
        BoardScene::TearDown();
    }
    void Write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and a Load right after it reads the whole text. Binary mode keeps the bytes as given,
        // and an earlier file of the same name is replaced.
        std::ofstream(m_Root / "mine" / (name + ".json"), std::ios::binary) << text;
    }
    bool Load(const char* folder, const char* name)
    {
        return m_Board->LoadLevelFromFile(String::New(folder), String::New(name));
    }
    std::filesystem::path m_Root;
};

TEST_F(CustomLevelScene, APlainCustomLevelBuildsAndItsByteOrderMarkIsSkipped)
{
    // The three bytes before the brace are the UTF-8 byte order mark, which is not part of JSON
    // and would fail the parse if it were passed on. The brace is no hexadecimal digit, so the
    // last escape ends where it should.
    Write("corridor",
          "\xEF\xBB\xBF{\"route\": [[\"a\", \"7\"]], \"field\": [\"11111\", \"a0007\", \"11111\"]}");
    ASSERT_TRUE(Load("mine", "corridor"));
    EXPECT_EQ(m_Board->get_Columns(), 5);
    EXPECT_EQ(m_Board->FindRouteNumber(10, 7), 0);
}

TEST_F(CustomLevelScene, CustomLevelsAreConfinedToPlainNamesAndCheckedWholeBeforeTheBuild)
{
    std::ofstream(m_Root / "outside.json") << "{\"route\": [[\"a\"]], \"field\": [\"a0\"]}";
    // The first four cases must fail on the name alone, be it the folder or the file and including
    // an empty one. "missing" is a plain name, so it gets past that check and fails at the reading
    // instead.
    const struct
    {
        const char* folder;
        const char* name;
        const char* expected;
    } names[] = {
        {"..", "outside", "not a plain name"},   {"mine", "../../outside", "not a plain name"},
        {"/tmp", "outside", "not a plain name"}, {"mine", "", "not a plain name"},
        {"mine", "missing", "cannot be read"},
    };
    for (const auto& row : names)
    {
        ReportCapture log;
        EXPECT_FALSE(Load(row.folder, row.name)) << row.folder << "/" << row.name;
        EXPECT_TRUE(log.Contains(row.expected)) << log.Console();
    }
    // One row of 256 cells that starts with the entrance its route names, so the width is what it
    // has to be refused for.
    std::string wide(256, '0');
    wide[0] = 'a';
    // In the second layout the first line sets the width of 5 and the short last line is reported
    // as row 0, counted from the bottom. In the fifth, route "1" does have a cell with that glyph,
    // but it is a wall and cannot start a route.
    const struct
    {
        std::string layout;
        const char* expected;
    } layouts[] = {
        {"{\"route\": [[\"a\"]], \"field\": [\"" + wide + "\"]}", "256 columns wide"},
        {"{\"route\": [[\"a\", \"7\"]], \"field\": [\"a0007\", \"a07\"]}", "row 0 is not 5 cells long"},
        {"{\"route\": [[\"a\", \"2\", \"7\"]], \"field\": [\"a0007\"], \"checkpoints\": {\"2\": "
         "[\"11001\"]}}",
         "has no \"!\" cell"},
        {"{\"route\": [[\"b\", \"7\"]], \"field\": [\"a0007\"]}", "route 0 has no start cell"},
        {"{\"route\": [[\"1\", \"7\"]], \"field\": [\"a0017\"]}", "route 0 has no start cell"},
        {"{\"field\": [\"a0007\"]}", "has no route"},
    };
    for (const auto& row : layouts)
    {
        Write("broken", row.layout);
        ReportCapture log;
        EXPECT_FALSE(Load("mine", "broken"));
        // Exactly one message may name the level: a check that logged and let a later one log
        // again would fail here.
        EXPECT_EQ(log.CountContaining("mine/broken"), 1) << log.Console();
        EXPECT_TRUE(log.Contains(row.expected)) << row.expected << "\n" << log.Console();
        EXPECT_EQ(m_Board->grid, nullptr);
    }
    // Without a custom-level folder nothing is read.
    FieldManager::SetCustomLevelRoot(nullptr);
    // The level is sound and the file is there, as Write uses the test's own path and not the
    // static root. The missing root is therefore what refuses it.
    Write("corridor", "{\"route\": [[\"a\"]], \"field\": [\"a0\"]}");
    EXPECT_FALSE(Load("mine", "corridor"));
}

// Layouts damaged at random (cells changed to any glyph, rows cut or
// lengthened, routes and masks changed) build or are refused with one
// logged error naming them, and a refused one leaves the board as it was.
TEST_F(CustomLevelScene, RandomlyDamagedLayoutsBuildOrAreRefusedWithOneError)
{
    // Seven rows of nine cells with the entrances a, b and c on the left and the exits 7 and 8 on
    // the right. The mask below has the same size, and its one "!" at row 2, column 3 lies over
    // open floor.
    const std::vector<std::string> field = {"111111111", "a06600007", "100020001", "b00020008",
                                            "100000001", "c00000001", "111111111"};
    const std::vector<std::string> mask = {"111111111", "111111111", "111111111", "111111100",
                                           "100!00001", "100000001", "111111111"};
    const std::string glyphs = "0123456789abcdef!x";
    // The seed is fixed, so the generator gives the same numbers in each run and a failure can be
    // repeated.
    std::mt19937 random(5);
    // Writes the rows as a JSON array, with a comma before all but the first: a0 and 11 become
    // ["a0", "11"]. The glyphs include no quote or backslash, so nothing needs escaping.
    auto quoted = [](const std::vector<std::string>& rows)
    {
        std::string text = "[";
        for (size_t i = 0; i < rows.size(); ++i)
            text += (i ? ", \"" : "\"") + rows[i] + "\"";
        return text + "]";
    };
    // The rows come in as a copy, so the undamaged field and mask stay whole for later rounds. One
    // to four changes are made, and they can pile up on the same row.
    auto damage = [&](std::vector<std::string> rows)
    {
        for (int change = 1 + int(random() % 4); change > 0; --change)
        {
            std::string& row = rows[random() % rows.size()];
            // Two of the four outcomes change a single glyph, so about half the changes are of
            // that kind; the others cut or lengthen a row or drop the last line.
            switch (random() % 4)
            {
            case 0:
            case 1:
                // An earlier change may have cut this row to nothing, and a remainder by its size
                // would then divide by zero.
                if (!row.empty())
                    row[random() % row.size()] = glyphs[random() % glyphs.size()];
                break;
            case 2:
                // The new length runs from 0 to two more than the old one, so a row of nine ends
                // up with 0 to 11 cells, filled up with floor. It may also keep its length.
                row.resize(random() % (row.size() + 3), '0');
                break;
            default:
                // One row always stays, because the next change picks a row by a remainder of the
                // row count.
                if (rows.size() > 1)
                    rows.pop_back();
                break;
            }
        }
        return rows;
    };
    // The last two sets cannot build whatever the field: "x" is no hexadecimal number, and
    // checkpoint 3 has no mask, since the layout supplies one for 4 alone.
    const char* routes[] = {R"([["a", "7"], ["b", "7"], ["c", "4", "8"]])", R"([["a", "9"]])",
                            R"([["c", "4", "8"], ["x", "7"]])", R"([["a"], ["b", "3", "8"]])"};
    int built = 0, refused = 0;
    // The field is left whole in every fourth round and the mask in every third, so both are whole
    // in every twelfth: 7 of the 80 rounds.
    for (int round = 0; round < 80; ++round)
    {
        game::Route::ResetCounter();
        const std::string layout =
            std::string("{\"route\": ") + routes[random() % std::size(routes)] +
            ", \"field\": " + quoted(round % 4 == 0 ? field : damage(field)) +
            ", \"checkpoints\": {\"4\": " + quoted(round % 3 == 0 ? mask : damage(mask)) + "}}";
        Write("damaged", layout);
        ReportCapture log;
        // Boards from earlier rounds stay up, so this is often a real grid and not null. A refused
        // layout must leave that same grid in place, which means the old board may not be dropped
        // before the new layout has passed its checks.
        auto* before = m_Board->grid;
        if (Load("mine", "damaged"))
        {
            ++built;
            EXPECT_NE(m_Board->grid, nullptr) << layout;
        }
        else
        {
            ++refused;
            EXPECT_EQ(log.CountContaining("mine/damaged"), 1) << layout << "\n" << log.Console();
            EXPECT_EQ(m_Board->grid, before) << "the board stays as it was\n" << layout;
        }
    }
    // Both outcomes must have occurred; if all rounds went one way, half of the checks above would
    // never have run.
    EXPECT_GT(built, 0);
    EXPECT_GT(refused, 0);
}

// Every sample stage's layout and waves read and build.
class SampleStageScene : public BoardScene
{
};

TEST_F(SampleStageScene, EverySampleStageBuildsItsBoardAndReadsItsWaves)
{
    auto* stages = game::DataRepository::GetStageList();
    ASSERT_GE(stages->get_Count(), 3);
    for (game::StageInfo* stage : *stages)
    {
        game::Route::ResetCounter();
        ReportCapture log;
        // LoadLevel raises no exception for a bad layout but returns false, so the log is printed
        // with the stage's name to tell which one failed and why.
        ASSERT_TRUE(m_Board->LoadLevel(stage->level)) << stage->level->ToUtf8() << "\n" << log.Console();
        EXPECT_GT(m_Board->get_Routes()->get_Count(), 0);
        for (auto entry : *m_Board->get_Routes())
        {
            EXPECT_GT(entry.value->startTiles->get_Count(), 0) << stage->level->ToUtf8();
            // Every start cell has a way on.
            for (game::Tile* start : *entry.value->startTiles)
            {
                // The flow is asked at the start cell itself. A zero step would mean units appear
                // there and have nowhere to go.
                Vector2 step = m_Board->GetFlowDirection(entry.key, 0, false, start->get_X(), start->get_Y());
                EXPECT_GT(step.get_sqrMagnitude(), 0.0f) << stage->level->ToUtf8() << " route " << entry.key;
            }
        }
        // at() throws when no document has this name, so a stage that names a missing wave list
        // fails the test here.
        auto* waves = pravik::JsonText::Deserialize<game::WaveList*>(
            String::New(m_Documents.at("waves/" + stage->wave->ToUtf8())), String::New("waves"));
        ASSERT_NE(waves, nullptr);
        EXPECT_GT(waves->waves->get_Count(), 0);
        for (game::WaveInfo* wave : *waves->waves)
        {
            // A wave's spawn list is null when its record leaves it out, so this loop also needs
            // each sample wave to have one. The route check ties the two documents together: a
            // group sent to a route the board lacks would fail its lookup when it spawns.
            for (game::SpawnGroupInfo* group : *wave->spawn)
                EXPECT_TRUE(m_Board->get_Routes()->ContainsKey(group->route)) << stage->wave->ToUtf8();
        }
        m_Board->DiscardBoard();
        // Discarded tiles go at the end of the frame, so one is ended here to keep them from
        // piling up beside the next stage's board.
        EndFrame();
    }
}

TEST(WaveRecords, BossWavesPausesAndTickCountsFollowTheirFields)
{
    // The records vary the fields that matter: delays of 3 and 40, boss numbers around 25, a count
    // of 0 beside one of 4, and a last wave without a spawn list.
    auto* list = pravik::JsonText::Deserialize<game::WaveList*>(R"({"waves": [
        {"wave": 1, "postDelay": 3, "boss": 24, "spawn": [{"timeOffset": -1, "count": 0}]},
        {"wave": 2, "postDelay": 40, "boss": 25, "boss_route": 1, "spawn": [{"count": 4, "types": [1, 2]}]},
        {"wave": 3, "boss": 26}]})",
                                                                "waves");
    ASSERT_EQ(list->waves->get_Count(), 3);
    game::WaveInfo* first = list->waves->get_Item(0);
    EXPECT_FALSE(first->IsBossWave());
    // A delay of 3 comes out as a pause of 15, while the 40 of the second wave is kept as it is.
    EXPECT_FLOAT_EQ(first->GetPause(), 15.0f);
    // A group with a count of 0 still ticks once; a count of 4 gives four ticks.
    EXPECT_EQ(first->spawn->get_Item(0)->GetTickCount(), 1);
    EXPECT_EQ(first->spawn->get_Item(0)->types, nullptr);
    game::WaveInfo* second = list->waves->get_Item(1);
    EXPECT_TRUE(second->IsBossWave());
    EXPECT_EQ(second->boss_route, 1);
    EXPECT_FLOAT_EQ(second->GetPause(), 40.0f);
    EXPECT_EQ(second->spawn->get_Item(0)->GetTickCount(), 4);
    EXPECT_EQ(second->spawn->get_Item(0)->types->Length(), 2u);
    EXPECT_FALSE(list->waves->get_Item(2)->IsBossWave());
    // A list left out of the record is null and not empty, as with "types" above, so code that
    // walks it has to check first.
    EXPECT_EQ(list->waves->get_Item(2)->spawn, nullptr);
}

} // namespace

namespace
{
class BoardCollection : public BoardScene
{
};

TEST_F(BoardCollection, TheBoardKeepsItsTilesThroughACollection)
{
    ASSERT_TRUE(BuildBoard(kCorridor, R"([["a", "7"]])"));
    // After the build the test keeps no pointer to a tile of its own, so the tiles must be kept
    // alive through the board and its routes.
    pravik_gc_collect();
    ASSERT_NE(m_Board->GetRoute(0)->endTiles->get_Item(0), nullptr);
    EXPECT_EQ(m_Board->GetRoute(0)->endTiles->get_Item(0), m_Board->GetTile(1, 4));
    // Comparing pointers would succeed even for a tile that had been freed; reading its row goes
    // through the pointer and checks the contents.
    EXPECT_EQ(m_Board->GetTile(1, 4)->row, 1);
}
} // namespace
} // namespace FieldManagerTests
