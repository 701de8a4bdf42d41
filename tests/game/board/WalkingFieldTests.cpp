// The board's walking fields: distances, step directions, the flow fields and
// shortcuts of every route and leg, the block test, the push away from walls,
// and the drawing's piece choices, edge layer and wall rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/board/FieldManager.h"
#include "game/board/FlowShortcuts.h"
#include "game/board/RouteZone.h"
#include "tests/game/board/BoardScene.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace WalkingFieldTests
{
namespace
{
using game::FieldManager;
using game::FlowField;
using game::FlowShortcuts;
using game::Tile;
using TavroEngine::Vector2;

const std::vector<std::string> kCorridor = {"11111", "a0007", "11111"};

void ExpectVector(Vector2 actual, float x, float y, const std::string& where, float within = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, within) << where;
    EXPECT_NEAR(actual.y, y, within) << where;
}

class WalkingFields : public BoardScene
{
protected:
    Vector2 Flow(int32_t route, int32_t leg, bool flying, int32_t row, int32_t col)
    {
        Vector2 centre = FieldManager::GetCellCenter(row, col);
        return m_Board->GetFlowDirection(route, leg, flying, centre.x, centre.y);
    }
    int32_t Distance(int32_t row, int32_t col)
    {
        return m_Board->currentDistances->Data()[m_Board->NodeIndex(row, col)]->distance;
    }
    // A route's stored first-leg flow and shortcut fields for a unit class.
    FlowField* FirstFlow(const game::Route* route, bool flying)
    {
        return (flying ? m_Board->flyingFlow : m_Board->groundFlow)->get_Item(route->number)->get_Item(0);
    }
    FlowField* FirstShortcuts(const game::Route* route, bool flying)
    {
        return (flying ? m_Board->flyingWaypoints : m_Board->groundWaypoints)
            ->get_Item(route->number)
            ->get_Item(0);
    }
};

TEST_F(WalkingFields, TheCorridorFlowsToItsExitAndItsShortcutIsTheExit)
{
    ASSERT_TRUE(BuildBoard(kCorridor, R"([["a", "7"]])"));
    for (int32_t col = 0; col <= 3; ++col)
        ExpectVector(Flow(0, 0, false, 1, col), 1.0f, 0.0f, "cell (1, " + std::to_string(col) + ")");
    ExpectVector(Flow(0, 0, false, 1, 4), 0.0f, 0.0f, "the exit");
    ExpectVector(Flow(0, 0, false, 0, 2), 0.0f, 0.0f, "a wall");
    ExpectVector(m_Board->GetFlowTarget(0, 0, false, 0.12f, 0.36f), 1.08f, 0.36f, "shortcut");
    ExpectVector(m_Board->GetFlowTarget(0, 0, true, 0.12f, 0.36f), 1.08f, 0.36f, "flying shortcut");
    EXPECT_EQ(m_Board->groundFlow->get_Item(0)->get_Count(), 1);
    EXPECT_TRUE(m_Board->IsWalkable(0, 1, 2));
    EXPECT_FALSE(m_Board->IsWalkable(1, 0, 2));
    EXPECT_EQ(pravik::ClassOf<FlowField>(), m_Board->groundWaypoints->get_Item(0)->get_Item(0)->GetClass());
    // Outside the board, or a leg the route lacks, fails.
    EXPECT_EQ(managed_tests::RaisedClass([&] { m_Board->GetFlowDirection(0, 0, false, 5.0f, 0.1f); }),
              "IndexOutOfRangeException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { m_Board->GetFlowDirection(0, 1, false, 0.1f, 0.1f); }),
              "ArgumentOutOfRangeException");
}

TEST_F(WalkingFields, BlockingTheOnlyWayIsRefusedAndTheAnswerHoldsTillTheNextRecomputation)
{
    ASSERT_TRUE(BuildBoard(kCorridor, R"([["a", "7"]])"));
    EXPECT_FALSE(m_Board->CanBlockCell(1, 2));

    ASSERT_TRUE(BuildBoard({"1111111", "a000007", "1000001", "1111111"}, R"([["a", "7"]])"));
    EXPECT_TRUE(m_Board->CanBlockCell(2, 3));
    // The other way closes behind the board's back: the cached answer stays
    // until the fields are recomputed.
    m_Board->GetTile(1, 3)->walkable = false;
    EXPECT_TRUE(m_Board->CanBlockCell(2, 3));
    m_Board->RecomputePaths(true, true);
    EXPECT_FALSE(m_Board->CanBlockCell(2, 3));
}

TEST_F(WalkingFields, RailCellsCostThreeAndABarricadeReroutesTheFlow)
{
    ASSERT_TRUE(BuildBoard({"1111111", "a060007", "1000001", "1111111"}, R"([["a", "7"]])"));
    m_Board->BuildDistanceField(m_Board->GetRoute(0)->endTiles, false, FieldManager::kNoCell,
                                FieldManager::kNoCell, nullptr, false);
    EXPECT_EQ(Distance(2, 3), 3);
    EXPECT_EQ(Distance(2, 2), 6); // entering the rail cell costs 3
    EXPECT_EQ(Distance(1, 2), 5);
    EXPECT_EQ(Distance(2, 1), 7);
    // Over the rail and around it are as long: the column step wins; a
    // barricade on the upper way sends the flow around.
    ExpectVector(Flow(0, 0, false, 2, 1), 1.0f, 0.0f, "over the rail");
    ASSERT_NE(m_Board->PlaceTrap(2, 3, game::TrapType::Barricade, 0, false), nullptr);
    ExpectVector(Flow(0, 0, false, 2, 1), 0.0f, -1.0f, "around the rail");
    EXPECT_FALSE(m_Board->IsWalkable(0, 2, 3));
    EXPECT_TRUE(m_Board->IsWalkable(1, 2, 3));
}

TEST_F(WalkingFields, StepDirectionsPreferTheOpenAxisAndGoStraightForANearbyExit)
{
    // (2, 2) has walls left and right: the rows are tried first; the cell
    // diagonal to the exit steps straight at it.
    ASSERT_TRUE(BuildBoard({"1111111", "1101001", "a000007", "1111111"}, R"([["a", "7"]])"));
    m_Board->BuildDistanceField(m_Board->GetRoute(0)->endTiles, false, FieldManager::kNoCell,
                                FieldManager::kNoCell, nullptr, false);
    game::PathNode* walled = m_Board->currentDistances->Data()[m_Board->NodeIndex(2, 2)];
    EXPECT_EQ(walled->blockedA, 2);
    EXPECT_EQ(walled->blockedB, 1);
    ExpectVector(m_Board->GetStepDirection(2, 2, 7), 0.0f, -1.0f, "rows first");
    ExpectVector(m_Board->GetStepDirection(2, 5, 7), std::sqrt(0.5f), -std::sqrt(0.5f), "diagonal exit");
    ExpectVector(m_Board->GetStepDirection(1, 5, 7), 1.0f, 0.0f, "beside the exit");
    ExpectVector(m_Board->GetStepDirection(1, 6, 7), 0.0f, 0.0f, "the exit itself");
    ExpectVector(m_Board->GetStepDirection(0, 0, 7), 0.0f, 0.0f, "unreachable");
}

TEST_F(WalkingFields, FlyingUnitsCrossAbyssesGroundUnitsWalkAround)
{
    ASSERT_TRUE(BuildBoard({"1111111", "a020007", "1000001", "1111111"}, R"([["a", "7"]])"));
    ExpectVector(Flow(0, 0, true, 2, 1), 1.0f, 0.0f, "flying");
    ExpectVector(Flow(0, 0, false, 2, 1), 0.0f, -1.0f, "ground");
    EXPECT_TRUE(m_Board->IsWalkable(1, 2, 2));
    EXPECT_FALSE(m_Board->IsWalkable(0, 2, 2));
}

TEST_F(WalkingFields, ACheckpointRouteWalksToItsMarkCellFirstAndThenToItsExit)
{
    const std::string layout = R"({"route": [["a", "4", "7"]],
      "field": ["1111111", "a000007", "1000001", "1111111"],
      "checkpoints": {"4": ["1111111", "1111100", "11!0001", "1111111"]}})";
    ASSERT_TRUE(BuildLayout(layout));
    game::CheckpointArea* area = m_Board->GetRouteLink(4);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->markTile, m_Board->GetTile(1, 2));
    EXPECT_EQ(area->target, m_Board->GetTile(1, 2));
    EXPECT_TRUE(area->Contains(1, 3));
    EXPECT_FALSE(area->Contains(2, 3));
    EXPECT_TRUE(area->Contains(2, 6));
    ASSERT_EQ(m_Board->groundFlow->get_Item(0)->get_Count(), 2);
    ExpectVector(Flow(0, 0, false, 2, 2), 0.0f, -1.0f, "leg 0 toward the mark");
    ExpectVector(Flow(0, 0, false, 1, 2), 0.0f, 0.0f, "the mark cell");
    ExpectVector(Flow(0, 1, false, 1, 2), 1.0f, 0.0f, "leg 1 toward the exit");

    // A mark the route's end cannot reach inside the area: the farthest
    // reached cell of the area becomes the target. The board's areas are
    // route zones: one without its mark cell falls back the same way.
    m_Board->GetTile(1, 4)->walkable = false;
    area->ResolveTarget();
    EXPECT_EQ(area->target, m_Board->GetTile(1, 5));
    ASSERT_NE(pravik::As<game::RouteZone>(area), nullptr);
    area->markTile = nullptr;
    area->ResolveTarget();
    EXPECT_EQ(area->target, m_Board->GetTile(1, 5));
    // A plain area without its mark cell cannot lead its route anywhere.
    auto* plain = pravik::New<game::CheckpointArea>(m_Board->layout->checkpoints->get_Item(4), area->route);
    plain->markTile = nullptr;
    EXPECT_EQ(managed_tests::RaisedClass([&] { plain->ResolveTarget(); }), "InvalidOperationException");
}

// A zone map its route zone refuses (rows of unequal length) is an error of
// the level's data: logged, and the route walks straight to its end.
TEST_F(WalkingFields, ARouteWhoseZoneMapIsRefusedWalksStraightToItsEnd)
{
    const std::string layout = R"({"route": [["a", "4", "7"]],
      "field": ["1111111", "a000007", "1000001", "1111111"],
      "checkpoints": {"4": ["1111111", "11111", "11!0001", "1111111"]}})";
    ReportCapture log;
    ASSERT_TRUE(BuildLayout(layout));
    EXPECT_TRUE(log.Contains("A route zone map is refused")) << log.Console();
    EXPECT_EQ(m_Board->GetRoute(0)->checkpoint, -1);
    EXPECT_EQ(m_Board->checkpointAreas->get_Count(), 0);
    ASSERT_EQ(m_Board->groundFlow->get_Item(0)->get_Count(), 1);
    ExpectVector(Flow(0, 0, false, 2, 2), 1.0f, 0.0f, "toward the exit");
}

TEST_F(WalkingFields, UnitsNearABlockedSideArePushedBackInProportionToTheirDepth)
{
    ASSERT_TRUE(BuildBoard(kCorridor, R"([["a", "7"]])"));
    Vector2 centre = FieldManager::GetCellCenter(1, 2);
    ExpectVector(m_Board->GetWallPush(false, centre.x, centre.y + 0.02f), 0.0f, 0.0f, "near the centre");
    ExpectVector(m_Board->GetWallPush(false, centre.x, centre.y + 0.119999f), 0.0f, -1.0f,
                 "at the upper edge", 1e-4f);
    ExpectVector(m_Board->GetWallPush(false, centre.x, centre.y - 0.075f), 0.0f, 0.5f, "halfway down");
    // Open sides do not push.
    ExpectVector(m_Board->GetWallPush(false, centre.x + 0.1f, centre.y), 0.0f, 0.0f, "toward the open right");
}

TEST_F(WalkingFields, PieceChoicesEdgeTilesAndWallRectanglesFollowTheNeighbourhood)
{
    ASSERT_TRUE(BuildBoard(kCorridor, R"([["a", "7"]])"));
    EXPECT_EQ(m_Board->GetWallPiece(2, 2), std::make_pair(4, 180));
    EXPECT_EQ(m_Board->GetWallPiece(0, 4), std::make_pair(4, 0)) << "the row below the board counts";

    const int32_t edgeRow1[5] = {2, 3, 3, 3, 3};
    for (int32_t col = 0; col < 5; ++col)
    {
        EXPECT_EQ(m_Board->GetEdgeTile(1, col), edgeRow1[col]) << col;
        EXPECT_EQ(m_Board->GetEdgeTile(0, col), 4) << col;
        EXPECT_EQ(m_Board->GetEdgeTile(2, col), -1) << "the top row is never written";
    }

    auto* rectangles = m_Board->FindWallRectangles();
    ASSERT_EQ(rectangles->get_Count(), 2);
    const float expected[2][4] = {{1.2f, 0.24f, 0.6f, 0.12f}, {1.2f, 0.24f, 0.6f, 0.6f}};
    for (int32_t i = 0; i < 2; ++i)
    {
        game::WallRectangle r = rectangles->get_Item(i);
        const float w = FieldManager::kCellWidth, h = FieldManager::kCellHeight;
        EXPECT_NEAR(float(r.width) * w, expected[i][0], 1e-6f);
        EXPECT_NEAR(float(r.height) * h, expected[i][1], 1e-6f);
        EXPECT_NEAR(float(r.firstColumn) * w + float(r.width) * w * 0.5f, expected[i][2], 1e-6f);
        EXPECT_NEAR(float(r.row + 1) * h - float(r.height) * h * 0.5f, expected[i][3], 1e-6f);
    }
}

TEST_F(WalkingFields, WallRunsPiecesAndBlocksTakeTheirShapes)
{
    ASSERT_TRUE(
        BuildBoard({"0000000", "0111000", "0111010", "0000000", "1110000", "0000a07"}, R"([["a", "7"]])"));
    // A lone wall cell; a horizontal run's middle and ends.
    EXPECT_EQ(m_Board->GetWallPiece(3, 5), std::make_pair(0, 0));
    EXPECT_EQ(m_Board->GetWallPiece(1, 1), std::make_pair(3, 0));
    EXPECT_EQ(m_Board->GetWallPiece(1, 0), std::make_pair(3, 0)) << "the outside cell to its left counts";
    EXPECT_EQ(m_Board->GetWallPiece(1, 2), std::make_pair(1, 270));
    // A 3 x 2 block and a single cell: two rectangles, the block first.
    auto* rectangles = m_Board->FindWallRectangles();
    ASSERT_EQ(rectangles->get_Count(), 3);
    game::WallRectangle block = rectangles->get_Item(0);
    EXPECT_EQ(block.width * block.height, 6);
    EXPECT_EQ(block.row, 4);
    // Edge tiles of floor cells: only the wall above-left gives 1; the wall
    // to the left and above-left, 6.
    EXPECT_EQ(m_Board->GetEdgeTile(2, 4), 1);
    EXPECT_EQ(m_Board->GetEdgeTile(3, 4), 6);
}

// The recomputation makes equal computations once (routes sharing their
// exits, flyers walking where ground units walk); every route's stored
// fields are still the ones its own distance computation gives, leg by leg
// and class by class, on a board with rails, an abyss, a checkpoint and
// three routes of which two share an exit.
TEST_F(WalkingFields, EveryStoredFieldIsTheOneItsOwnDistanceComputationGives)
{
    const std::string layout = R"({"route": [["a", "7"], ["b", "7"], ["c", "4", "8"]],
      "field": ["111111111", "a06600007", "100020001", "b00020008", "100000001", "c00000001", "111111111"],
      "checkpoints": {"4": ["111111111", "111111111", "111111111", "111111100", "100!00001", "100000001",
                            "111111111"]}})";
    ASSERT_TRUE(BuildLayout(layout));
    for (bool flying : {false, true})
    {
        for (auto entry : *m_Board->get_Routes())
        {
            game::Route* route = entry.value;
            auto* flows = (flying ? m_Board->flyingFlow : m_Board->groundFlow)->get_Item(route->number);
            auto* shortcuts =
                (flying ? m_Board->flyingWaypoints : m_Board->groundWaypoints)->get_Item(route->number);
            ASSERT_EQ(flows->get_Count(), route->checkpoint != -1 ? 2 : 1);
            for (int32_t leg = 0; leg < flows->get_Count(); ++leg)
            {
                const bool toMark = leg == 0 && route->checkpoint != -1;
                game::CheckpointArea* area = toMark ? m_Board->GetRouteLink(route->checkpoint) : nullptr;
                auto* targets = route->endTiles;
                if (toMark)
                {
                    ASSERT_EQ(area->target, area->markTile);
                    targets = pravik::New<System::Collections::Generic::List<Tile*>>();
                    targets->Add(area->target);
                }
                m_Board->BuildDistanceField(targets, flying, FieldManager::kNoCell, FieldManager::kNoCell,
                                            area, false);
                FlowField* flow = flows->get_Item(leg);
                const std::string where = std::string(flying ? "flying" : "ground") + " route " +
                                          std::to_string(route->number) + " leg " + std::to_string(leg);
                for (int32_t r = 0; r < m_Board->get_Rows(); ++r)
                {
                    for (int32_t c = 0; c < m_Board->get_Columns(); ++c)
                    {
                        Vector2 expected = m_Board->GetStepDirection(r, c, route->endMarker);
                        if (toMark && area->target->row == r && area->target->col == c)
                            expected = Vector2(0.0f, 0.0f);
                        ExpectVector(flow->Get(r, c), expected.x, expected.y,
                                     where + " cell " + std::to_string(r) + "," + std::to_string(c));
                    }
                }
                FlowField* table = FlowShortcuts::Build(flow);
                const int32_t columns = m_Board->get_Columns();
                for (int32_t i = 0; i < int32_t(table->cells->Length()); ++i)
                    ExpectVector(shortcuts->get_Item(leg)->Get(i / columns, i % columns),
                                 table->cells->Data()[i].x, table->cells->Data()[i].y,
                                 where + " shortcut " + std::to_string(i));
            }
        }
    }
    // The two routes to one exit differ only in where they start.
    ExpectVector(Flow(0, 0, false, 3, 3), Flow(1, 0, false, 3, 3).x, Flow(1, 0, false, 3, 3).y,
                 "a shared exit");
    // Flyers cross the abyss, ground units go round it.
    EXPECT_NE(Flow(1, 0, true, 3, 4).x, Flow(1, 0, false, 3, 4).x);

    // The grid holds the last computation made: the flying pass of the
    // last route's last leg.
    m_Board->RecomputePaths(true, true);
    std::vector<int32_t> published;
    for (int32_t i = 0; i < m_Board->get_Rows() * m_Board->get_Columns(); ++i)
        published.push_back(m_Board->currentDistances->Data()[i]->distance);
    m_Board->BuildDistanceField(m_Board->get_Routes()->get_Item(2)->endTiles, true, FieldManager::kNoCell,
                                FieldManager::kNoCell, nullptr, false);
    for (int32_t i = 0; i < m_Board->get_Rows() * m_Board->get_Columns(); ++i)
        EXPECT_EQ(published[size_t(i)], m_Board->currentDistances->Data()[i]->distance) << i;
}

// The shortcut of one cell as the plain cell walk of IsLineOpen gives it:
// along the flow from the cell's first step, the last cell before the first
// line that is not open (IsLineOpen reads the field built last).
Vector2 PlainShortcut(FlowField* flow, int32_t r, int32_t c)
{
    if (!flow->HasFlow(r, c))
        return Vector2(0.0f, 0.0f);
    Vector2 d = flow->Get(r, c);
    int32_t f = r + int32_t(std::lround(std::copysign(std::ceil(std::fabs(d.y)), d.y)));
    int32_t k = c + int32_t(std::lround(std::copysign(std::ceil(std::fabs(d.x)), d.x)));
    Vector2 expected = Vector2(float(k), float(f));
    for (int32_t steps = flow->rows * flow->columns;
         steps-- > 0 && flow->Contains(f, k) && FlowShortcuts::IsLineOpen(c, r, k, f);)
    {
        expected = Vector2(float(k), float(f));
        if (!flow->HasFlow(f, k))
            break;
        d = flow->Get(f, k);
        f += int32_t(std::lround(std::copysign(std::ceil(std::fabs(d.y)), d.y)));
        k += int32_t(std::lround(std::copysign(std::ceil(std::fabs(d.x)), d.x)));
    }
    return expected;
}

// Boards of the size the game plays, walled round with walls, abysses and
// rails strewn inside, four entrances and three exits: every stored flow is
// the step direction of its own distance computation, cell by cell, and
// every stored shortcut the plain walk's, on boards up to 64 columns wide
// and on one wider.
// A layout of the size the game plays, 24 rows: walled round, walls,
// abysses and rails strewn inside, four entrances and three exits.
std::string RandomBoardLayout(std::mt19937& random, int32_t columns)
{
    const int32_t rows = 24;
    std::vector<std::string> text(size_t(rows), std::string(size_t(columns), '0'));
    for (int32_t r = 1; r < rows - 1; ++r)
    {
        for (int32_t c = 2; c < columns - 2; ++c)
        {
            const uint32_t roll = random() % 100;
            text[size_t(r)][size_t(c)] = roll < 14 ? '1' : roll < 20 ? '2' : '0';
        }
        if (random() % 3 == 0)
        {
            const size_t c = 3 + random() % uint32_t(columns - 8);
            text[size_t(r)].replace(c, 2, "66");
        }
    }
    for (int32_t c = 0; c < columns; ++c)
        text[0][size_t(c)] = text[size_t(rows - 1)][size_t(c)] = '1';
    for (int32_t r = 0; r < rows; ++r)
        text[size_t(r)][0] = text[size_t(r)][size_t(columns - 1)] = '1';
    const char entrances[] = "abcd", exits[] = "789";
    for (int32_t i = 0; i < 4; ++i)
        text[size_t(3 + 5 * i)][0] = entrances[i];
    for (int32_t i = 0; i < 3; ++i)
        text[size_t(5 + 6 * i)][size_t(columns - 1)] = exits[i];
    std::string json = R"({"route": [["a", "7"], ["b", "7"], ["c", "8"], ["d", "9"]], "field": [)";
    for (size_t i = 0; i < text.size(); ++i)
        json += (i ? ",\"" : "\"") + text[i] + "\"";
    return json + "]}";
}

TEST_F(WalkingFields, RandomBoardsStoreTheStepDirectionsAndThePlainWalksShortcuts)
{
    std::mt19937 random(11);
    for (int32_t board = 0; board < 6; ++board)
    {
        const int32_t rows = 24, columns = board == 5 ? 70 : 40;
        ASSERT_TRUE(BuildLayout(RandomBoardLayout(random, columns))) << board;
        for (bool flying : {false, true})
        {
            for (auto entry : *m_Board->get_Routes())
            {
                game::Route* route = entry.value;
                FlowField* flow = FirstFlow(route, flying);
                FlowField* shortcuts = FirstShortcuts(route, flying);
                m_Board->BuildDistanceField(route->endTiles, flying, FieldManager::kNoCell,
                                            FieldManager::kNoCell, nullptr, false);
                FlowShortcuts::Build(flow);
                const std::string where = "board " + std::to_string(board) +
                                          (flying ? " flying" : " ground") + " route " +
                                          std::to_string(route->number) + " cell ";
                for (int32_t r = 0; r < rows; ++r)
                {
                    for (int32_t c = 0; c < columns; ++c)
                    {
                        const Vector2 step = m_Board->GetStepDirection(r, c, route->endMarker);
                        const Vector2 stored = flow->Get(r, c);
                        ASSERT_TRUE(stored.x == step.x && stored.y == step.y)
                            << where << r << "," << c << ": " << stored.x << "," << stored.y;
                        const Vector2 shortcut = PlainShortcut(flow, r, c);
                        ASSERT_TRUE(shortcuts->Get(r, c).x == shortcut.x &&
                                    shortcuts->Get(r, c).y == shortcut.y)
                            << where << r << "," << c;
                    }
                }
            }
        }
    }
}

// Units read the shortcut tables a cell at a time, and a recomputation
// writes its fields over the ones it replaces: with a part of every table
// read, cells walled or opened and the paths recomputed for both classes or
// for one, every stored flow is its step directions and every stored
// shortcut the one the build gives, on random boards of up to 64 columns.
TEST_F(WalkingFields, ShortcutsReadBetweenRecomputationsAreTheBuildsOnesAfterEach)
{
    std::mt19937 random(23);
    for (int32_t board = 0; board < 6; ++board)
    {
        const int32_t rows = 24, columns = 14 + 10 * board;
        ASSERT_TRUE(BuildLayout(RandomBoardLayout(random, columns))) << board;
        for (int32_t round = 0; round < 4; ++round)
        {
            // A part of each table read, as units would, and the board changed.
            for (bool flying : {false, true})
                for (auto entry : *(flying ? m_Board->flyingWaypoints : m_Board->groundWaypoints))
                    for (int32_t asked = 0; asked < rows * columns / 3; ++asked)
                        entry.value->get_Item(0)->Get(int32_t(random() % uint32_t(rows)),
                                                      int32_t(random() % uint32_t(columns)));
            for (int32_t changed = 0; changed < 3; ++changed)
            {
                Tile* tile = m_Board->GetTile(1 + int32_t(random() % uint32_t(rows - 2)),
                                              2 + int32_t(random() % uint32_t(columns - 4)));
                tile->walkable = !tile->walkable;
                tile->walkableFlying = tile->walkable || random() % 2 == 0;
            }
            // The flyers' fields stay those of the board before the change
            // when only the ground's are recomputed.
            const bool flyersToo = round != 2;
            m_Board->RecomputePaths(true, flyersToo);
            const std::string where = "board " + std::to_string(board) + " round " + std::to_string(round);
            for (bool flying : {false, true})
            {
                for (auto entry : *m_Board->get_Routes())
                {
                    game::Route* route = entry.value;
                    FlowField* flow = FirstFlow(route, flying);
                    FlowField* shortcuts = FirstShortcuts(route, flying);
                    m_Board->BuildDistanceField(route->endTiles, flying, FieldManager::kNoCell,
                                                FieldManager::kNoCell, nullptr, false);
                    const bool current = !flying || flyersToo;
                    for (int32_t r = 0; r < rows; ++r)
                    {
                        for (int32_t c = 0; c < columns; ++c)
                        {
                            const Vector2 step = m_Board->GetStepDirection(r, c, route->endMarker);
                            const Vector2 stored = flow->Get(r, c);
                            ASSERT_TRUE(!current || (stored.x == step.x && stored.y == step.y))
                                << where << (flying ? " flying" : " ground") << " flow " << r << "," << c;
                        }
                    }
                    FlowField* built = FlowShortcuts::Build(flow);
                    for (int32_t r = 0; r < rows; ++r)
                    {
                        for (int32_t c = 0; c < columns; ++c)
                        {
                            const Vector2 expected = built->Get(r, c);
                            ASSERT_TRUE(shortcuts->Get(r, c).x == expected.x &&
                                        shortcuts->Get(r, c).y == expected.y)
                                << where << (flying ? " flying" : " ground") << " shortcut " << r << "," << c;
                        }
                    }
                }
            }
        }
    }
}

TEST(FlowShortcutsTable, ShortcutsRunStraightAlongTheFlowAndNeverCutACorner)
{
    // A corridor flowing right into a target at column 4.
    auto* corridor = pravik::New<FlowField>(1, 5);
    for (int32_t col = 0; col < 4; ++col)
        corridor->Set(0, col, Vector2(1.0f, 0.0f));
    FlowField* table = FlowShortcuts::Build(corridor);
    for (int32_t col = 0; col < 4; ++col)
        ExpectVector(table->Get(0, col), 4.0f, 0.0f, "corridor " + std::to_string(col));
    ExpectVector(table->Get(0, 4), 0.0f, 0.0f, "the target");

    // An L: right along row 1, then down column 2 to the target (0, 2);
    // (0, 0) and (0, 1) have no flow, so (1, 0) may not cut to the target.
    auto* bend = pravik::New<FlowField>(2, 3);
    bend->Set(1, 0, Vector2(1.0f, 0.0f));
    bend->Set(1, 1, Vector2(1.0f, 0.0f));
    bend->Set(1, 2, Vector2(0.0f, -1.0f));
    table = FlowShortcuts::Build(bend);
    ExpectVector(table->Get(1, 0), 2.0f, 1.0f, "the bend's corner cell");
    ExpectVector(table->Get(1, 1), 2.0f, 1.0f, "the diagonal past the corner is refused");
    ExpectVector(table->Get(1, 2), 2.0f, 0.0f, "above the target");
    EXPECT_FALSE(FlowShortcuts::IsLineOpen(1, 1, 2, 0));
    EXPECT_FALSE(FlowShortcuts::IsLineOpen(0, 1, 2, 0));
    EXPECT_TRUE(FlowShortcuts::IsLineOpen(0, 1, 2, 1));

    // Components below one still step a whole cell.
    auto* slight = pravik::New<FlowField>(1, 3);
    slight->Set(0, 0, Vector2(0.3f, 0.0f));
    slight->Set(0, 1, Vector2(0.7f, 0.0f));
    ExpectVector(FlowShortcuts::Build(slight)->Get(0, 0), 2.0f, 0.0f, "fractional steps");

    // Two cells stepping at each other end the walk rather than circle.
    auto* circle = pravik::New<FlowField>(1, 3);
    circle->Set(0, 0, Vector2(1.0f, 0.0f));
    circle->Set(0, 1, Vector2(-1.0f, 0.0f));
    circle->Set(0, 2, Vector2(-1.0f, 0.0f));
    FlowField* circled = FlowShortcuts::Build(circle);
    EXPECT_TRUE(circled->Get(0, 2).x >= 0.0f && circled->Get(0, 2).x <= 1.0f);

    // A first step off the board is its own shortcut.
    auto* edge = pravik::New<FlowField>(1, 1);
    edge->Set(0, 0, Vector2(-1.0f, 0.0f));
    ExpectVector(FlowShortcuts::Build(edge)->Get(0, 0), -1.0f, 0.0f, "off the board");
}

// A field of steps in any direction (off the board too, at its edges), and
// about one cell in five without flow.
FlowField* RandomSteps(int32_t rows, int32_t columns, std::mt19937& random)
{
    auto* flow = pravik::New<FlowField>(rows, columns);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            if (random() % 5 != 0)
                flow->Set(r, c, Vector2(float(int32_t(random() % 3) - 1), float(int32_t(random() % 3) - 1)));
    return flow;
}

// The build answers its line tests from counts of the cells without flow;
// on random fields with holes and steps in all eight directions its table
// is the one the plain cell walk of IsLineOpen gives.
TEST(FlowShortcutsTable, TheBuildsTableIsTheOneThePlainLineWalkGives)
{
    std::mt19937 random(7);
    for (int field = 0; field < 400; ++field)
    {
        // Even fields: steps in any direction (circles, steps off the board);
        // odd ones: a board's flow, down the distances to one target around
        // walls, whose runs are long.
        // Every fortieth is wider than a row of 64 bits.
        const bool toTarget = field % 2 == 1;
        const int32_t rows = 1 + int32_t(random() % (toTarget ? 30 : 14));
        const int32_t columns =
            field % 40 == 39 ? 65 + int32_t(random() % 10) : 1 + int32_t(random() % (toTarget ? 30 : 14));
        FlowField* flow = nullptr;
        if (!toTarget)
        {
            flow = RandomSteps(rows, columns, random);
        }
        else
        {
            flow = pravik::New<FlowField>(rows, columns);
            const int32_t cells = rows * columns;
            std::vector<uint8_t> wall(static_cast<size_t>(cells));
            for (uint8_t& w : wall)
                w = random() % 6 == 0;
            const int32_t target = int32_t(random() % uint32_t(cells));
            wall[size_t(target)] = 0;
            std::vector<int32_t> distance(size_t(cells), -1), open = {target};
            distance[size_t(target)] = 0;
            for (size_t head = 0; head < open.size(); ++head)
            {
                const int32_t r = open[head] / columns, c = open[head] % columns;
                for (auto [dr, dc] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
                {
                    const int32_t nr = r + dr, nc = c + dc, n = nr * columns + nc;
                    if (nr < 0 || nc < 0 || nr >= rows || nc >= columns || wall[size_t(n)] ||
                        distance[size_t(n)] >= 0)
                        continue;
                    distance[size_t(n)] = distance[size_t(open[head])] + 1;
                    open.push_back(n);
                }
            }
            for (int32_t i = 0; i < cells; ++i)
            {
                if (distance[size_t(i)] <= 0)
                    continue;
                const int32_t r = i / columns, c = i % columns;
                for (auto [dr, dc] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
                {
                    const int32_t nr = r + dr, nc = c + dc;
                    if (nr >= 0 && nc >= 0 && nr < rows && nc < columns &&
                        distance[size_t(nr * columns + nc)] == distance[size_t(i)] - 1)
                    {
                        flow->Set(r, c, Vector2(float(dc), float(dr)));
                        break;
                    }
                }
            }
        }
        FlowField* table = FlowShortcuts::Build(flow);
        for (int32_t r = 0; r < rows; ++r)
        {
            for (int32_t c = 0; c < columns; ++c)
            {
                Vector2 expected = Vector2(0.0f, 0.0f);
                if (flow->HasFlow(r, c))
                {
                    Vector2 d = flow->Get(r, c);
                    int32_t f = r + int32_t(d.y), k = c + int32_t(d.x);
                    expected = Vector2(float(k), float(f));
                    for (int32_t steps = rows * columns;
                         steps-- > 0 && flow->Contains(f, k) && FlowShortcuts::IsLineOpen(c, r, k, f);)
                    {
                        expected = Vector2(float(k), float(f));
                        if (!flow->HasFlow(f, k))
                            break;
                        d = flow->Get(f, k);
                        f += int32_t(d.y);
                        k += int32_t(d.x);
                    }
                }
                ExpectVector(table->Get(r, c), expected.x, expected.y,
                             "field " + std::to_string(field) + " cell " + std::to_string(r) + "," +
                                 std::to_string(c));
            }
        }
    }
}

// A flow toward one target cell around the walls given, as a board's is:
// each cell with a way steps to its first neighbour one nearer.
FlowField* FlowToward(int32_t rows, int32_t columns, const std::vector<uint8_t>& wall, int32_t target)
{
    const int32_t cells = rows * columns;
    std::vector<int32_t> distance(size_t(cells), -1), open = {target};
    distance[size_t(target)] = 0;
    const std::pair<int32_t, int32_t> steps[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (size_t head = 0; head < open.size(); ++head)
    {
        const int32_t r = open[head] / columns, c = open[head] % columns;
        for (auto [dr, dc] : steps)
        {
            const int32_t nr = r + dr, nc = c + dc, n = nr * columns + nc;
            if (nr < 0 || nc < 0 || nr >= rows || nc >= columns || wall[size_t(n)] ||
                distance[size_t(n)] >= 0)
                continue;
            distance[size_t(n)] = distance[size_t(open[head])] + 1;
            open.push_back(n);
        }
    }
    auto* flow = pravik::New<FlowField>(rows, columns);
    for (int32_t i = 0; i < cells; ++i)
    {
        const int32_t r = i / columns, c = i % columns;
        for (auto [dr, dc] : steps)
        {
            const int32_t nr = r + dr, nc = c + dc;
            if (distance[size_t(i)] > 0 && nr >= 0 && nc >= 0 && nr < rows && nc < columns &&
                distance[size_t(nr * columns + nc)] == distance[size_t(i)] - 1)
            {
                flow->Set(r, c, Vector2(float(dc), float(dr)));
                break;
            }
        }
    }
    return flow;
}

// A recomputation builds into the tables of the one before, which may still
// be filling as they are read: a build into a table after the build of a
// field like its own (the same walls toward another target, with a few
// walls moved), of a field of another size, or before one that steps
// anywhere (circles, steps off the board), with the table filling from the
// first field where it is its size, leaves the plain cell walk's table.
TEST(FlowShortcutsTable, ABuildIntoATableAfterAnotherLeavesThePlainWalksTable)
{
    std::mt19937 random(13);
    for (int pair = 0; pair < 300; ++pair)
    {
        const int32_t rows = 2 + int32_t(random() % 30), columns = 2 + int32_t(random() % 40);
        auto walls = [&](int32_t r, int32_t c)
        {
            std::vector<uint8_t> wall(size_t(r * c));
            for (uint8_t& w : wall)
                w = random() % 5 == 0;
            return wall;
        };
        std::vector<uint8_t> wall = walls(rows, columns);
        const int32_t first = int32_t(random() % uint32_t(rows * columns));
        const int32_t second = int32_t(random() % uint32_t(rows * columns));
        wall[size_t(first)] = wall[size_t(second)] = 0;
        FlowField* before = FlowToward(rows, columns, wall, first);
        FlowShortcuts::Build(before);

        const int32_t kind = pair % 4;
        int32_t nextRows = rows, nextColumns = columns;
        if (kind == 1)
        {
            for (int moved = 0; moved < 3; ++moved)
                wall[random() % wall.size()] ^= 1;
            wall[size_t(second)] = 0;
        }
        else if (kind == 2)
        {
            nextColumns = columns + 1;
            wall = walls(nextRows, nextColumns);
        }
        FlowField* next = nullptr;
        if (kind == 3)
        {
            next = RandomSteps(rows, columns, random);
        }
        else
        {
            const int32_t target = std::min(second, nextRows * nextColumns - 1);
            wall[size_t(target)] = 0;
            next = FlowToward(nextRows, nextColumns, wall, target);
        }
        auto* table = pravik::New<FlowField>(nextRows, nextColumns);
        if (kind != 2)
        {
            FlowShortcuts::BuildOnAsk(before, table);
            table->Get(0, 0);
        }
        FlowShortcuts::BuildInto(next, table);
        EXPECT_FALSE(table->IsFilling()) << pair;
        for (int32_t r = 0; r < nextRows; ++r)
        {
            for (int32_t c = 0; c < nextColumns; ++c)
            {
                const Vector2 expected = PlainShortcut(next, r, c);
                ASSERT_TRUE(table->Get(r, c).x == expected.x && table->Get(r, c).y == expected.y)
                    << "pair " << pair << " cell " << r << "," << c;
            }
        }
    }
}

// A table filled as it is read holds the build's entries whatever is asked
// first, however the flow is written after it was made; an entry set in it
// stands; FillAll leaves them all in `cells`; the line test reads the field
// as after a build. On random fields up to 64 cells a side, and on one
// wider, which is built at once.
TEST(FlowShortcutsTable, ATableFilledAsItIsReadHoldsTheBuildsEntries)
{
    std::mt19937 random(17);
    for (int field = 0; field < 300; ++field)
    {
        const int32_t rows = field == 0 ? 64 : 1 + int32_t(random() % 40);
        const int32_t columns = field == 0 ? 64 : field == 1 ? 70 : 1 + int32_t(random() % 64);
        const int32_t cells = rows * columns;
        FlowField* flow = nullptr;
        if (field % 2 == 0)
        {
            flow = RandomSteps(rows, columns, random);
        }
        else
        {
            std::vector<uint8_t> wall(static_cast<size_t>(cells));
            for (uint8_t& w : wall)
                w = random() % 5 == 0;
            const int32_t target = int32_t(random() % uint32_t(cells));
            wall[size_t(target)] = 0;
            flow = FlowToward(rows, columns, wall, target);
        }
        const std::string where = "field " + std::to_string(field) + " cell ";
        FlowField* built = FlowShortcuts::Build(flow);
        std::vector<std::array<int32_t, 4>> lines(20);
        std::vector<bool> open;
        for (auto& line : lines)
        {
            line = {int32_t(random() % uint32_t(columns)), int32_t(random() % uint32_t(rows)),
                    int32_t(random() % uint32_t(columns)), int32_t(random() % uint32_t(rows))};
            open.push_back(FlowShortcuts::IsLineOpen(line[0], line[1], line[2], line[3]));
        }
        FlowShortcuts::Build(RandomSteps(rows, columns, random));

        auto* table = pravik::New<FlowField>(rows, columns);
        FlowShortcuts::BuildOnAsk(flow, table);
        // Cells without flow, or stepping off the board, have their entries at once.
        bool walks = false;
        for (int32_t i = 0; i < cells; ++i)
        {
            const int32_t r = i / columns, c = i % columns;
            const Vector2 d = flow->Get(r, c);
            walks = walks || (flow->HasFlow(r, c) && flow->Contains(r + int32_t(d.y), c + int32_t(d.x)));
        }
        EXPECT_EQ(table->IsFilling(), columns <= 64 && walks) << field;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(FlowShortcuts::IsLineOpen(lines[i][0], lines[i][1], lines[i][2], lines[i][3]), open[i])
                << "field " << field << " line " << i;
        for (int32_t i = 0; i < cells; ++i)
            flow->Set(i / columns, i % columns, Vector2(1.0f, 0.0f));
        std::vector<int32_t> order(static_cast<size_t>(cells));
        for (int32_t i = 0; i < cells; ++i)
            order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), random);
        const int32_t set = order[0];
        table->Set(set / columns, set % columns, Vector2(-5.0f, -5.0f));
        for (size_t k = 1; k < order.size() / 2; ++k)
        {
            const int32_t i = order[k];
            const Vector2 expected = built->cells->Data()[i];
            const Vector2 asked = table->Get(i / columns, i % columns);
            ASSERT_TRUE(asked.x == expected.x && asked.y == expected.y) << where << i;
        }
        table->FillAll();
        EXPECT_FALSE(table->IsFilling()) << field;
        for (int32_t i = 0; i < cells; ++i)
        {
            const Vector2 expected = i == set ? Vector2(-5.0f, -5.0f) : built->cells->Data()[i];
            const Vector2 stored = table->cells->Data()[i];
            ASSERT_TRUE(stored.x == expected.x && stored.y == expected.y) << where << i;
        }
    }
}

} // namespace
} // namespace WalkingFieldTests
