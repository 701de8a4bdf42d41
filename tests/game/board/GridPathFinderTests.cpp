// The grid path search: eight steps, the last step's cost plus a Manhattan
// estimate, the grid's own bounds, and none for what cannot be reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/GridPathFinder.h"
#include "game/board/Tile.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace GridPathFinderTests
{
namespace
{
using game::GridPathFinder;
using game::GridPathNode;
using game::Tile;
template <typename T> using List = System::Collections::Generic::List<T>;

class GridPathScene : public GameSceneTest
{
protected:
    void TearDown() override
    {
        GridPathFinder::ClearGrid();
        GameSceneTest::TearDown();
    }

    // Rows top-down as written, so row 0 is the first string; '1' blocks.
    void Register(const std::vector<std::string>& rows)
    {
        auto* grid = pravik::New<GridPathFinder::Grid>();
        for (size_t r = 0; r < rows.size(); ++r)
        {
            auto* cells = pravik::New<List<Tile*>>();
            for (size_t c = 0; c < rows[r].size(); ++c)
            {
                Tile* tile = MakeGameObject("cell")->AddComponent<Tile>();
                tile->row = int32_t(r);
                tile->col = int32_t(c);
                tile->walkable = rows[r][c] != '1';
                cells->Add(tile);
            }
            grid->Add(cells);
        }
        GridPathFinder::SetGrid(grid);
    }

    // The cells from the start to the node, as "row,column" texts.
    static std::vector<std::string> Chain(GridPathNode* node)
    {
        std::vector<std::string> cells;
        for (; node != nullptr; node = node->parent)
            cells.insert(cells.begin(), std::to_string(node->row) + "," + std::to_string(node->column));
        return cells;
    }
};

TEST(GridPathNode, OrdersByStepCostPlusEstimate)
{
    auto make = [](int32_t cost, int32_t estimate)
    {
        return pravik::New<GridPathNode>(0, 0, static_cast<Tile*>(nullptr), cost, estimate,
                                         static_cast<GridPathNode*>(nullptr));
    };
    EXPECT_EQ(make(10, 20)->CompareTo(make(14, 20)), -1);
    EXPECT_EQ(make(14, 20)->CompareTo(make(10, 20)), 1);
    EXPECT_EQ(make(14, 16)->CompareTo(make(10, 20)), 0);
    EXPECT_EQ(GridPathFinder::Estimate(2, 3, 5, 1), 50);
    EXPECT_EQ(GridPathFinder::Estimate(5, 1, 2, 3), 50);
}

TEST_F(GridPathScene, ANeighbourTargetIsFoundAfterTheFirstExpansion)
{
    Register({"000", "000", "000"});
    GridPathNode* straight = GridPathFinder::FindPath(1, 1, 1, 2);
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(Chain(straight), (std::vector<std::string>{"1,1", "1,2"}));
    EXPECT_EQ(straight->stepCost, 10);
    EXPECT_EQ(straight->estimate, 0);
    GridPathNode* diagonal = GridPathFinder::FindPath(1, 1, 2, 2);
    ASSERT_NE(diagonal, nullptr);
    EXPECT_EQ(diagonal->stepCost, 14);
    EXPECT_EQ(diagonal->parent->stepCost, 0);
    EXPECT_EQ(diagonal->parent->parent, nullptr);
    EXPECT_EQ(diagonal->tile, GridPathFinder::s_Grid->get_Item(2)->get_Item(2));
}

TEST_F(GridPathScene, TheWalkGoesAroundAWallAndCostsAreNotSummed)
{
    Register({
        "00000",
        "00100",
        "00100",
        "00100",
        "00000",
    });
    GridPathNode* end = GridPathFinder::FindPath(2, 0, 2, 4);
    ASSERT_NE(end, nullptr);
    std::vector<std::string> cells = Chain(end);
    EXPECT_EQ(cells.front(), "2,0");
    EXPECT_EQ(cells.back(), "2,4");
    // Each step moves to one of the eight cells around and never enters the
    // wall; the walk passes the wall's top or bottom end.
    bool aroundTheEnd = false;
    for (size_t i = 1; i < cells.size(); ++i)
    {
        int r0 = std::stoi(cells[i - 1]), c0 = std::stoi(cells[i - 1].substr(cells[i - 1].find(',') + 1));
        int r1 = std::stoi(cells[i]), c1 = std::stoi(cells[i].substr(cells[i].find(',') + 1));
        EXPECT_LE(std::abs(r1 - r0), 1);
        EXPECT_LE(std::abs(c1 - c0), 1);
        EXPECT_FALSE(c1 == 2 && r1 >= 1 && r1 <= 3) << cells[i];
        aroundTheEnd = aroundTheEnd || (c1 == 2 && (r1 == 0 || r1 == 4));
    }
    EXPECT_TRUE(aroundTheEnd);
    for (GridPathNode* node = end; node->parent != nullptr; node = node->parent)
    {
        const bool diagonal = node->row != node->parent->row && node->column != node->parent->column;
        EXPECT_EQ(node->stepCost, diagonal ? 14 : 10);
    }
}

TEST_F(GridPathScene, WhatCannotBeWalkedGivesNone)
{
    Register({
        "00000",
        "00111",
        "00101",
        "00111",
    });
    // A blocked start gives none at once, an enclosed target once every
    // reachable cell is closed.
    EXPECT_EQ(GridPathFinder::FindPath(1, 2, 0, 0), nullptr);
    EXPECT_EQ(GridPathFinder::FindPath(0, 0, 2, 3), nullptr);
    // Off the grid: no start, and a target beyond it is never reached.
    EXPECT_EQ(GridPathFinder::FindPath(-1, 0, 0, 0), nullptr);
    EXPECT_EQ(GridPathFinder::FindPath(0, 0, 9, 9), nullptr);
    GridPathFinder::ClearGrid();
    ReportCapture log;
    EXPECT_EQ(GridPathFinder::FindPath(0, 0, 0, 1), nullptr);
    EXPECT_TRUE(log.Contains("The path search has no grid."));
}

TEST_F(GridPathScene, TheGridsOwnSizeBoundsTheSearchAndTheStartMayBeTheTarget)
{
    // Wider and taller than the stage's 11 x 20 board: cells beyond it are
    // searched as any other.
    std::vector<std::string> rows(14, std::string(24, '0'));
    Register(rows);
    GridPathNode* far = GridPathFinder::FindPath(0, 0, 13, 23);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->row, 13);
    EXPECT_EQ(far->column, 23);
    EXPECT_EQ(Chain(far).size(), 24u); // 13 diagonal steps, then 10 straight

    GridPathNode* same = GridPathFinder::FindPath(3, 4, 3, 4);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->parent, nullptr);
    EXPECT_EQ(same->row, 3);
    EXPECT_EQ(same->column, 4);
    EXPECT_EQ(same->estimate, 0);
}

} // namespace
} // namespace GridPathFinderTests
