// Rectangles: half-open containment, strict overlaps, edge setters and
// equality without tolerance.
#include <gtest/gtest.h>

#include "managed/engine/math/Rect.h"

namespace RectTests
{
namespace
{
using namespace TavroEngine;

bool Same(Rect a, Rect b)
{
    return a.Equals(pravik::Box(b));
}

TEST(Rects, ContainsMinimumEdgesOnly)
{
    Rect r(0, 0, 10, 10);
    struct Case
    {
        Vector2 p;
        bool inside;
    };
    const Case kCases[] = {
        {Vector2(0, 0), true}, {Vector2(9.999f, 5), true}, {Vector2(10, 5), false}, {Vector2(5, 10), false}};
    for (const Case& c : kCases)
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(r.Contains(Vector3(1, 1, 100)));
}

TEST(Rects, OverlapsStrictlyAndInverseOnlyWhenAllowed)
{
    EXPECT_FALSE(Rect(0, 0, 10, 10).Overlaps(Rect(10, 0, 5, 5)));
    EXPECT_TRUE(Rect(0, 0, 10, 10).Overlaps(Rect(9, 9, 5, 5)));
    Rect inverse(10, 10, -10, -10);
    EXPECT_FALSE(inverse.Overlaps(Rect(5, 5, 1, 1)));
    EXPECT_FALSE(inverse.Overlaps(Rect(5, 5, 1, 1), false));
    EXPECT_TRUE(inverse.Overlaps(Rect(5, 5, 1, 1), true));
    EXPECT_TRUE(Same(Rect::WithPositiveSize(inverse), Rect(0, 0, 10, 10)));
}

TEST(Rects, EdgeSettersKeepTheOppositeEdge)
{
    Rect r(0, 0, 10, 10);
    r.set_xMin(2);
    EXPECT_TRUE(Same(r, Rect(2, 0, 8, 10)));
    Rect s(0, 0, 10, 10);
    s.set_xMax(4);
    EXPECT_TRUE(Same(s, Rect(0, 0, 4, 10)));
    s.set_yMin(3);
    EXPECT_TRUE(Same(s, Rect(0, 3, 4, 7)));
    Rect flipped = Rect::FromMinMax(5, 5, 1, 1);
    EXPECT_EQ(flipped.width, -4.0f);
    EXPECT_EQ(flipped.height, -4.0f);
    EXPECT_EQ(Rect(1, 2, 4, 6).get_center().y, 5.0f);
}

TEST(Rects, EqualityHasNoTolerance)
{
    EXPECT_FALSE(Rect(0, 0, 1, 1) == Rect(0, 0, 1, 1.0000001f));
    EXPECT_TRUE(Rect(0, 0, 1, 1) != Rect(0, 0, 1, 1.0000001f));
    EXPECT_TRUE(Rect(0, 0, 1, 1) == Rect(0, 0, 1, 1));
}

} // namespace
} // namespace RectTests
