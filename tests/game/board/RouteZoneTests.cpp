// Route zones: the map's rows read bottom-up into cells and an anchor, the
// maps that are refused, and the goal that follows the anchor while the
// route reaches it and falls back to the farthest reached cell when not.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "game/board/Route.h"
#include "game/board/RouteZone.h"
#include "game/board/Tile.h"
#include "tests/game/board/BoardScene.h"
#include "tests/game/data/LogCatcher.h"

namespace RouteZoneTests
{
namespace
{
using game::RouteZone;
using Rows = System::Collections::Generic::List<System::String*>;

Rows* MakeRows(std::initializer_list<std::string> rows)
{
    auto* list = pravik::New<Rows>();
    for (const std::string& row : rows)
        list->Add(System::String::New(row));
    return list;
}

std::set<std::pair<int, int>> Cells(RouteZone* zone)
{
    std::set<std::pair<int, int>> cells;
    for (int32_t key : *zone->cells)
        cells.insert({key / 256, key % 256});
    return cells;
}

class RouteZones : public BoardScene
{
};

TEST_F(RouteZones, TheLastRowIsRowZeroOnesAreOutsideAndTheBangIsTheAnchor)
{
    ASSERT_TRUE(BuildBoard({"000", "a07"}, R"([["a", "7"]])"));
    RouteZone* zone = RouteZone::Create(MakeRows({"11!", "000"}), m_Board->GetRoute(0));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(Cells(zone), (std::set<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 2}}));
    ASSERT_NE(zone->get_Anchor(), nullptr);
    EXPECT_EQ(zone->get_Anchor()->row, 1);
    EXPECT_EQ(zone->get_Anchor()->col, 2);
    EXPECT_EQ(zone->get_Target(), zone->get_Anchor());
    EXPECT_TRUE(zone->Contains(1, 2));
    EXPECT_FALSE(zone->Contains(1, 0));
    EXPECT_EQ(RouteZone::Key(1, 2), 258);
}

TEST_F(RouteZones, MapsWithoutRowsWithRaggedRowsOrTooManyColumnsAreRefusedWithALog)
{
    ASSERT_TRUE(BuildBoard({"000", "a07"}, R"([["a", "7"]])"));
    game::Route* route = m_Board->GetRoute(0);
    struct Case
    {
        const char* name;
        Rows* rows;
    };
    const Case cases[] = {
        {"no list", nullptr},
        {"no rows", MakeRows({})},
        {"an empty first row", MakeRows({""})},
        {"a shorter row", MakeRows({"000", "00"})},
        {"a longer row", MakeRows({"000", "0000"})},
        {"256 columns", MakeRows({std::string(256, '0')})},
    };
    for (const Case& row : cases)
    {
        LogCatcher log;
        EXPECT_EQ(RouteZone::Create(row.rows, route), nullptr) << row.name;
        EXPECT_EQ(log.Count("route zone map is refused"), 1) << row.name;
    }
    // 255 columns are the board's most.
    EXPECT_NE(RouteZone::Create(MakeRows({std::string(255, '0')}), route), nullptr);
}

TEST_F(RouteZones, TheTargetFollowsTheAnchorAndFallsBackToTheFarthestReachedCellWhileItIsCutOff)
{
    // The route ends at (0, 2), outside the zone; the anchor is (2, 0), reached through (1, 0) only.
    ASSERT_TRUE(BuildBoard({"000", "000", "a07"}, R"([["a", "7"]])"));
    RouteZone* zone = RouteZone::Create(MakeRows({"!11", "001", "001"}), m_Board->GetRoute(0));
    ASSERT_NE(zone, nullptr);
    zone->UpdateTarget();
    EXPECT_EQ(zone->get_Target(), zone->get_Anchor());

    m_Board->GetTile(1, 0)->walkable = false;
    zone->UpdateTarget();
    ASSERT_NE(zone->get_Target(), nullptr);
    // (0, 0) and (1, 1) both lie two steps away: the earlier of the set wins.
    EXPECT_EQ(zone->get_Target()->row, 0);
    EXPECT_EQ(zone->get_Target()->col, 0);

    m_Board->GetTile(1, 0)->walkable = true;
    zone->UpdateTarget();
    EXPECT_EQ(zone->get_Target(), zone->get_Anchor());

    // Without an anchor the farthest reached cell serves from the start.
    RouteZone* plain = RouteZone::Create(MakeRows({"011", "001", "001"}), m_Board->GetRoute(0));
    EXPECT_EQ(plain->get_Anchor(), nullptr);
    plain->UpdateTarget();
    ASSERT_NE(plain->get_Target(), nullptr);
    EXPECT_EQ(plain->get_Target()->row, 2);
    EXPECT_EQ(plain->get_Target()->col, 0);
}

} // namespace
} // namespace RouteZoneTests
