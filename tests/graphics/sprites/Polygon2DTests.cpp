/*
 * Checks how Polygon2D stores, replaces, counts and generates its paths, and how the outline
 * helpers drop vertices that add nothing to the shape. The polygon tests start from the default
 * square or clear it first. The outline tests run RemoveRedundantOutlineVertices in place on a
 * point array, or CopySimplifiedOutline on an outline record whose source must stay intact.
 */
#include <gtest/gtest.h>

#include "runtime/graphics/sprites/Polygon2D.h"
#include "runtime/graphics/sprites/SpriteOutline.h"
#include "tests/support/ReportCapture.h"

namespace
{
constexpr const char* kOutOfBounds = "Failed setting path. Index is out of bounds.";

Polygon2D::Path MakePath(std::initializer_list<Vector2f> points)
{
    Polygon2D::Path path;
    path.assign(points.begin(), points.end());
    return path;
}
} // namespace

TEST(Polygon2DTest, StartsAsTheSquare)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1);
    const Polygon2D::Path& path = polygon.GetPath(0);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path[0], Vector2f(-1, -1));
    EXPECT_EQ(path[1], Vector2f(-1, 1));
    EXPECT_EQ(path[2], Vector2f(1, 1));
    EXPECT_EQ(path[3], Vector2f(1, -1));
}

TEST(Polygon2DTest, SetPathGrowsAnEmptySetByOneAndRefusesOtherIndices)
{
    Polygon2D polygon;
    // A new polygon already has one path, so it is cleared to reach the empty set, the state in
    // which index 0 adds a path.
    polygon.Clear();
    ReportCapture reports;
    polygon.SetPath(0, MakePath({Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)}));
    EXPECT_EQ(reports.Count(), 0u);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);

    // Index 1 equals the path count, just as index 0 did on the empty set, but is refused here:
    // SetPath does not append to a set that has paths. Both bad calls report and leave the stored
    // path alone.
    polygon.SetPath(1, MakePath({Vector2f(5, 5)}));
    polygon.SetPath(-1, MakePath({Vector2f(5, 5)}));
    EXPECT_EQ(reports.CountContaining(kOutOfBounds), 2);
    EXPECT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);

    // A path set to itself stays as it is.
    polygon.SetPath(0, polygon.GetPath(0));
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);
}

TEST(Polygon2DTest, PathCountGrowsWithEmptyPathsAndDropsFromTheEnd)
{
    Polygon2D polygon;
    // The square stays as path 0 and the two added paths are empty.
    polygon.SetPathCount(3);
    ASSERT_EQ(polygon.GetPathCount(), 3);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);
    EXPECT_TRUE(polygon.GetPath(2).empty());
    polygon.SetPathCount(1);
    EXPECT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);

    const Vector2f points[2] = {Vector2f(1, 2), Vector2f(3, 4)};
    // Replaces the square's four points in the single path instead of adding a second path.
    polygon.SetPoints(points, 2);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0)[1], Vector2f(3, 4));
}

TEST(Polygon2DTest, NGonStartsAtTheTopAndTurnsClockwise)
{
    Polygon2D polygon;
    polygon.GenerateNGon(4, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1);
    const Polygon2D::Path& path = polygon.GetPath(0);
    ASSERT_EQ(path.size(), 4u);
    // Point i lies at (sin a, cos a) with a = i * 90 degrees, which goes from the top to the
    // right, bottom and left.
    const Vector2f expected[4] = {Vector2f(0, 1), Vector2f(1, 0), Vector2f(0, -1), Vector2f(-1, 0)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(path[uint64_t(i)].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(path[uint64_t(i)].y, expected[i].y, 1e-6f) << i;
    }

    polygon.GenerateNGon(5, Vector2f(2, 3), Vector2f(10, 20));
    EXPECT_EQ(polygon.GetPath(0).size(), 5u);
    // The first point is the centre raised by the vertical radius: 20 + 3 = 23.
    EXPECT_FLOAT_EQ(polygon.GetPath(0)[0].y, 23.0f);

    // Zero sides still leave one path, an empty one, so the path count does not drop to 0.
    polygon.GenerateNGon(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_TRUE(polygon.GetPath(0).empty());
}

TEST(Polygon2DTest, NearSegmentMeasuresToTheSegmentNotTheLine)
{
    // Together with the next check this puts the tolerance between 0.00005 and 0.001.
    EXPECT_TRUE(IsPointNearSegment(Vector2f(0.5f, 0.00005f), Vector2f(0, 0), Vector2f(1, 0)));
    EXPECT_FALSE(IsPointNearSegment(Vector2f(0.5f, 0.001f), Vector2f(0, 0), Vector2f(1, 0)));
    // Beyond the ends the distance is to the end point.
    EXPECT_FALSE(IsPointNearSegment(Vector2f(1.5f, 0.0f), Vector2f(0, 0), Vector2f(1, 0)));
    EXPECT_TRUE(IsPointNearSegment(Vector2f(-0.00005f, 0.0f), Vector2f(0, 0), Vector2f(1, 0)));
}

TEST(Polygon2DTest, RedundantVerticesOnASideGoAndNearbyOnesStay)
{
    dynamic_array<Vector2f> square =
        MakePath({Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2)});
    RemoveRedundantOutlineVertices(square);
    ASSERT_EQ(square.size(), 4u);
    // The vertex (1, 0) lay on the side from (0, 0) to (2, 0); with it gone, the corner moves up
    // to index 1.
    EXPECT_EQ(square[1], Vector2f(2, 0));

    // The second vertex is 0.001 off the side, which is beyond the tolerance, so all five stay.
    dynamic_array<Vector2f> bumped =
        MakePath({Vector2f(0, 0), Vector2f(1, -0.001f), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2)});
    RemoveRedundantOutlineVertices(bumped);
    EXPECT_EQ(bumped.size(), 5u);

    // A vertex in the middle of the closing side goes by the wrap-around.
    dynamic_array<Vector2f> wrapped =
        MakePath({Vector2f(0, 1), Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2)});
    RemoveRedundantOutlineVertices(wrapped);
    EXPECT_EQ(wrapped.size(), 4u);

    dynamic_array<Vector2f> line = MakePath({Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0)});
    RemoveRedundantOutlineVertices(line);
    // Points on one line enclose no area, so the test sets only an upper limit and leaves the
    // exact count open.
    EXPECT_LE(line.size(), 2u);
}

TEST(Polygon2DTest, SimplifiedOutlineCopiesTheRecordWithFewerPoints)
{
    dynamic_array<SpriteOutlinePath> outlines;
    SpriteOutlinePath& path = outlines.emplace_back();
    for (Vector2f p : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2)})
    {
        SpriteOutlinePoint point;
        point.x = p.x;
        point.y = p.y;
        path.points.push_back(point);
    }
    path.sign = kOutlineHole;
    path.area = 4.0f;
    // The point (1, 0) is dropped from the copy while sign and area are carried over; removing a
    // point on a straight side leaves the 2 by 2 area at 4.
    SpriteOutlinePath copy = CopySimplifiedOutline(outlines, 0);
    EXPECT_EQ(copy.points.size(), 4u);
    EXPECT_EQ(copy.sign, kOutlineHole);
    EXPECT_EQ(copy.area, 4.0f);
    EXPECT_EQ(outlines[0].points.size(), 5u);
}
