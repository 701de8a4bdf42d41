// The board's neighbour queries the build menu asks on wall cells: whether
// a side or any of the eight neighbours can be walked, and whether open
// ground lies next to the cell; cells off the grid count as closed.
#include <gtest/gtest.h>

#include "game/board/FieldManager.h"
#include "tests/game/board/BoardScene.h"

namespace NeighbourEnclosureTests
{
namespace
{

class NeighbourEnclosure : public BoardScene
{
};

TEST_F(NeighbourEnclosure, SidesDiagonalsAndTheGridEdgeAreTold)
{
    // The first text row is the top: floor at (3, 1) and (1, 2).
    ASSERT_TRUE(BuildBoard({"11111", "10111", "11111", "11011", "11111"}));
    struct Case
    {
        int32_t row, col;
        bool noSide, noNeighbour, openGround;
    };
    const Case cases[] = {
        {2, 1, false, false, true},                            // the floor at (3, 1) is a side neighbour
        {2, 3, true, false, true},                             // the floor at (1, 2) is only diagonal
        {0, 4, true, true, false},                             // a corner: walls and the grid's edge
        {4, 4, true, true, false},  {3, 1, true, true, false}, // a floor cell walled in all round
        {0, 1, true, false, true},                             // (1, 2) is its diagonal
    };
    for (const Case& c : cases)
    {
        bool noSide = false, noNeighbour = false;
        m_Board->GetNeighbourEnclosure(c.row, c.col, noSide, noNeighbour);
        EXPECT_EQ(noSide, c.noSide) << c.row << "," << c.col;
        EXPECT_EQ(noNeighbour, c.noNeighbour) << c.row << "," << c.col;
        EXPECT_EQ(m_Board->HasOpenGroundNeighbour(c.row, c.col), c.openGround) << c.row << "," << c.col;
    }
}

TEST_F(NeighbourEnclosure, AGateIsNotWalkedThroughButIsNotOpenGroundEither)
{
    ASSERT_TRUE(BuildBoard({"11111", "a0007", "11111"}, R"([["a", "7"]])"));
    bool noSide = false, noNeighbour = false;
    // (0, 0) sees the entrance gate above it and the floor at (1, 1).
    m_Board->GetNeighbourEnclosure(0, 0, noSide, noNeighbour);
    EXPECT_TRUE(noSide);
    EXPECT_FALSE(noNeighbour);
    m_Board->GetNeighbourEnclosure(2, 1, noSide, noNeighbour);
    EXPECT_FALSE(noSide);
    EXPECT_TRUE(m_Board->HasOpenGroundNeighbour(0, 0));
}

} // namespace
} // namespace NeighbourEnclosureTests
