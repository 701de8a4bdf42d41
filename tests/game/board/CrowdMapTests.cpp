// The crowd map: held units gathering in groups with their margin, the
// rectangle test, leaving, the double-buffered position reports and the
// separation they give, and the clearance walks over the board.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "game/board/CrowdMap.h"
#include "tests/game/board/BoardScene.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/managed/engine/TestHelpers.h"

namespace CrowdMapTests
{
namespace
{
using game::CrowdGroup;
using game::CrowdMap;
using TavroEngine::Vector2;

class CrowdMapTest : public ::testing::Test
{
protected:
    void SetUp() override { CrowdMap::Reset(); }
    void TearDown() override { CrowdMap::Reset(); }
};

TEST_F(CrowdMapTest, AMemberJoinsTheFirstGroupStrictlyWithinReachAndGroupsNeverMerge)
{
    int32_t a = CrowdMap::Join(1.0f, 1.0f);
    int32_t b = CrowdMap::Join(1.25f, 1.0f); // 0.25 away: a group of its own
    EXPECT_NE(a, b);
    ASSERT_EQ(CrowdMap::Groups()->get_Count(), 2);
    // Near both groups: it joins the first, and the two stay apart.
    CrowdMap::Join(1.12f, 1.0f);
    ASSERT_EQ(CrowdMap::Groups()->get_Count(), 2);
    EXPECT_EQ(CrowdMap::Groups()->get_Item(0)->members->get_Count(), 2);
    EXPECT_EQ(CrowdMap::Groups()->get_Item(1)->members->get_Count(), 1);

    // Exactly 0.2 from the only member is not near.
    CrowdMap::Reset();
    CrowdMap::Join(0.0f, 0.0f);
    CrowdMap::Join(0.2f, 0.0f);
    EXPECT_EQ(CrowdMap::Groups()->get_Count(), 2);
}

TEST_F(CrowdMapTest, AGroupsRectangleIsItsMembersWidenedByTheMarginAndItsEdgesAreOutside)
{
    CrowdMap::Join(1.0f, 2.0f);
    CrowdMap::Join(1.1f, 2.15f);
    CrowdGroup* g = CrowdMap::Groups()->get_Item(0);
    EXPECT_FLOAT_EQ(g->rectMin.x, 1.0f - 0.35f);
    EXPECT_FLOAT_EQ(g->rectMin.y, 2.0f - 0.35f);
    EXPECT_FLOAT_EQ(g->rectMax.x, 1.1f + 0.35f);
    EXPECT_FLOAT_EQ(g->rectMax.y, 2.15f + 0.35f);
    EXPECT_FLOAT_EQ(g->center.x, (g->rectMin.x + g->rectMax.x) * 0.5f);
    EXPECT_FLOAT_EQ(g->size.y, g->rectMax.y - g->rectMin.y);

    EXPECT_EQ(CrowdMap::FindGroupAt(1.05f, 2.1f), g);
    EXPECT_EQ(CrowdMap::FindGroupAt(g->rectMin.x, 2.1f), nullptr);
    EXPECT_EQ(CrowdMap::FindGroupAt(1.05f, g->rectMax.y), nullptr);
    EXPECT_EQ(CrowdMap::FindGroupAt(5.0f, 5.0f), nullptr);
}

TEST_F(CrowdMapTest, LeavingShrinksTheGroupAndTheLastMemberTakesItAway)
{
    int32_t a = CrowdMap::Join(1.0f, 1.0f);
    int32_t b = CrowdMap::Join(1.15f, 1.0f);
    CrowdGroup* g = CrowdMap::Groups()->get_Item(0);
    CrowdMap::Leave(b);
    EXPECT_FLOAT_EQ(g->rectMax.x, 1.0f + 0.35f);
    CrowdMap::Leave(12345); // never registered
    CrowdMap::Leave(b);     // no longer registered
    EXPECT_EQ(CrowdMap::Groups()->get_Count(), 1);
    CrowdMap::Leave(a);
    EXPECT_EQ(CrowdMap::Groups()->get_Count(), 0);
    EXPECT_EQ(CrowdMap::FindGroupAt(1.0f, 1.0f), nullptr);
    // Ids keep growing across a reset.
    CrowdMap::Reset();
    EXPECT_GT(CrowdMap::Join(1.0f, 1.0f), b);
}

TEST_F(CrowdMapTest, SeparationReadsExactlyThePreviousFramesReports)
{
    CrowdMap::ReportPosition(0.06f, 1.05f, 1.0f);
    EXPECT_FLOAT_EQ(CrowdMap::SeparationAt(1.0f, 1.0f).x, 0.0f); // not swapped yet
    CrowdMap::SwapBuffers();
    CrowdMap::ReportPosition(0.06f, 0.95f, 1.0f); // this frame's: unseen until the next swap
    Vector2 v = CrowdMap::SeparationAt(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    CrowdMap::SwapBuffers();
    v = CrowdMap::SeparationAt(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(v.x, -1.0f);
    EXPECT_EQ(CrowdMap::ReadCount(), 1);
}

TEST_F(CrowdMapTest, SeparationWeighsNeighboursInsideTheBoxAndTheCellReach)
{
    const struct
    {
        const char* what;
        float rx, ry; // the one report, against a query at (1.0, 1.0)
        float x, y;   // the expected direction
    } cases[] = {
        {"the same point adds nothing", 1.0f, 1.0f, 0.0f, 0.0f},
        {"diagonal neighbour", 1.1f, 1.1f, 0.70710677f, 0.70710677f},
        {"beyond 0.15 is outside the box", 1.16f, 1.0f, 0.0f, 0.0f},
        {"inside the box", 0.86f, 1.0f, -1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        CrowdMap::Reset();
        CrowdMap::ReportPosition(0.06f, c.rx, c.ry);
        CrowdMap::SwapBuffers();
        Vector2 v = CrowdMap::SeparationAt(1.0f, 1.0f);
        EXPECT_NEAR(v.x, c.x, 1e-6f) << c.what;
        EXPECT_NEAR(v.y, c.y, 1e-6f) << c.what;
    }
    // Each neighbour pulls by a unit step, except closer than 0.05, where the
    // floor damps it: one 0.02 to the left (-0.4) loses to one 0.1 to the
    // right (+1).
    CrowdMap::Reset();
    CrowdMap::ReportPosition(0.06f, 0.98f, 1.0f);
    CrowdMap::ReportPosition(0.06f, 1.1f, 1.0f);
    CrowdMap::SwapBuffers();
    EXPECT_FLOAT_EQ(CrowdMap::SeparationAt(1.0f, 1.0f).x, 1.0f);
}

// The separation at 300 points of a crowd of 400 random reports and a few on
// borders, against the sum over every report in report order.
static void CheckSeparationIsTheSumOverEveryReport(bool infinities)
{
    uint32_t draw = 12345;
    auto next = [&draw](float low, float high)
    {
        draw = draw * 1664525u + 1013904223u;
        return low + (high - low) * float(draw >> 8) / float(1u << 24);
    };
    std::vector<Vector2> reports;
    for (int32_t i = 0; i < 400; ++i)
        reports.emplace_back(next(-0.6f, 0.6f), next(-0.6f, 0.6f));
    // Exactly on borders and repeated points too.
    for (float at : {0.0f, 0.24f, -0.24f, 0.48f})
        for (int32_t i = 0; i < 3; ++i)
            reports.emplace_back(at, at);
    // And points off the number line, which pull nobody.
    const float nan = std::nanf(""), inf = INFINITY;
    for (Vector2 odd : {Vector2(nan, 0.1f), Vector2(0.1f, nan)})
        reports.push_back(odd);
    if (infinities)
        for (Vector2 odd : {Vector2(inf, 0.1f), Vector2(0.1f, -inf)})
            reports.push_back(odd);
    for (const Vector2& r : reports)
        CrowdMap::ReportPosition(0.06f, r.x, r.y);
    CrowdMap::SwapBuffers();
    int32_t pulled = 0;
    for (int32_t q = 0; q < 300; ++q)
    {
        const float x = q < 4 ? 0.24f * float(q - 1) : next(-0.7f, 0.7f);
        const float y = q < 4 ? 0.24f * float(q - 1) : next(-0.7f, 0.7f);
        float vx = 0.0f, vy = 0.0f;
        for (const Vector2& r : reports)
        {
            const float dx = r.x - x, dy = r.y - y;
            if (!(std::fabs(dx) < 0.15f && std::fabs(dy) < 0.15f))
                continue;
            const float t = std::fmax(std::fabs(dx) + std::fabs(dy), 0.05f);
            vx += dx / t;
            vy += dy / t;
        }
        const Vector2 expected = Vector2(vx, vy).get_normalized();
        const Vector2 v = CrowdMap::SeparationAt(x, y);
        ASSERT_EQ(std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(expected.x)) << x << ", " << y;
        ASSERT_EQ(std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(expected.y)) << x << ", " << y;
        pulled += v.x != 0.0f || v.y != 0.0f ? 1 : 0;
    }
    EXPECT_GT(pulled, 250) << "the crowd is dense enough to pull nearly everywhere";
}

// A dense crowd over cell borders, both sides of zero (where truncation
// makes one cell of two): the separation is the sum over every report in
// report order, to the last bit, as the units' steering and the replays
// depend on it; with reports at infinity too, whose rows lie too far apart
// for a table of the rows.
TEST_F(CrowdMapTest, SeparationInACrowdIsTheSumOverEveryReportInReportOrderToTheBit)
{
    for (const bool infinities : {false, true})
    {
        SCOPED_TRACE(infinities ? "with reports at infinity" : "finite reports");
        CrowdMap::Reset();
        CheckSeparationIsTheSumOverEveryReport(infinities);
    }
}

TEST_F(CrowdMapTest, ReportsPastTheCapacityAreDroppedAndLoggedOnceAStage)
{
    LogCatcher log;
    for (int32_t i = 0; i < 600; ++i)
        CrowdMap::ReportPosition(0.06f, i < 512 ? 5.0f : 1.05f, 5.0f + (i < 512 ? 0.0f : -4.0f));
    EXPECT_EQ(log.Count("more than 512 positions"), 1);
    CrowdMap::SwapBuffers();
    EXPECT_EQ(CrowdMap::ReadCount(), 512);
    // The dropped reports (near (1.05, 1.0)) take no part.
    EXPECT_FLOAT_EQ(CrowdMap::SeparationAt(1.0f, 1.0f).x, 0.0f);
    // The next frame writes from empty and may overflow again, quietly.
    for (int32_t i = 0; i < 513; ++i)
        CrowdMap::ReportPosition(0.06f, 1.05f, 1.0f);
    EXPECT_EQ(log.Count("more than 512 positions"), 1);
    CrowdMap::SwapBuffers();
    EXPECT_EQ(CrowdMap::ReadCount(), 512);
    EXPECT_FLOAT_EQ(CrowdMap::SeparationAt(1.0f, 1.0f).x, 1.0f);
    // A new stage says it again.
    CrowdMap::Reset();
    for (int32_t i = 0; i < 513; ++i)
        CrowdMap::ReportPosition(0.06f, 1.05f, 1.0f);
    EXPECT_EQ(log.Count("more than 512 positions"), 2);
    CrowdMap::SwapBuffers();
    EXPECT_EQ(CrowdMap::ReadCount(), 512);
}

// Clearance over a board: rows 1 and 2 of columns 1-3 are floor, the rest
// wall (row 0 is the bottom line).
class CrowdClearance : public BoardScene
{
protected:
    void SetUp() override
    {
        BoardScene::SetUp();
        CrowdMap::Reset();
        ASSERT_TRUE(BuildBoard({"111111", "100001", "100001", "111111"}));
    }
    void TearDown() override
    {
        CrowdMap::Reset();
        BoardScene::TearDown();
    }
    CrowdGroup* GroupAt(float x, float y)
    {
        CrowdMap::Join(x, y);
        return CrowdMap::Groups()->get_Item(CrowdMap::Groups()->get_Count() - 1);
    }
};

TEST_F(CrowdClearance, EachSideCountsTheEdgeGapAndTheWalkableCellsBeyondIt)
{
    const struct
    {
        const char* what;
        float x, y;
        char side;
        int32_t step;
        bool clear;
    } cases[] = {
        // Row 1 spans y 0.24-0.48; below it is wall.
        {"0.06 above a wall is too close", 0.6f, 0.30f, 'b', 1, false},
        {"0.16 above a wall is enough", 0.6f, 0.40f, 'b', 1, true},
        // Row 2 (0.48-0.72): 0.02 of its own, then row 1 below when it and its
        // side cell are floor.
        {"a floor row below", 0.6f, 0.50f, 'b', 1, true},
        {"the side cell below is wall", 1.08f, 0.50f, 'b', 1, false},
        {"the other side is floor", 1.08f, 0.50f, 'b', -1, true},
        {"above row 2 is wall", 0.6f, 0.70f, 'a', 1, false},
        {"row 1 has row 2 above", 0.6f, 0.46f, 'a', 1, true},
        // Column 1 spans x 0.24-0.48; left of it is wall.
        {"0.02 right of a wall", 0.26f, 0.36f, 'l', 1, false},
        {"column 2 has column 1 to its left", 0.50f, 0.36f, 'l', 1, true},
        {"column 4 has wall to its right", 1.18f, 0.36f, 'r', 1, false},
        {"column 3 has column 4 to its right", 0.94f, 0.36f, 'r', 1, true},
        {"its side cell is wall", 0.94f, 0.60f, 'r', 1, false},
    };
    for (const auto& c : cases)
    {
        CrowdMap::Reset();
        CrowdGroup* g = GroupAt(c.x, c.y);
        bool clear = false;
        switch (c.side)
        {
        case 'b':
            clear = g->HasClearanceBelow(c.step, c.x);
            break;
        case 'a':
            clear = g->HasClearanceAbove(c.step, c.x);
            break;
        case 'l':
            clear = g->HasClearanceLeft(c.step, c.y);
            break;
        default:
            clear = g->HasClearanceRight(c.step, c.y);
            break;
        }
        EXPECT_EQ(clear, c.clear) << c.what;
    }
}

TEST_F(CrowdClearance, AStartPointOffTheBoardFails)
{
    CrowdGroup* g = GroupAt(0.6f, 0.4f);
    EXPECT_EQ(managed_tests::RaisedClass([&] { g->HasClearanceBelow(1, 50.0f); }), "NullReferenceException");
}

} // namespace
} // namespace CrowdMapTests
