#include <gtest/gtest.h>

#include <cmath>

#include "platform/tessellator/PolygonTessellator.h"

namespace
{
double TriangleArea(const PolygonTessellator* tess, bool& counterClockwise)
{
    const float* v = GetPolygonTessellatorVertices(tess);
    const int* e = GetPolygonTessellatorElements(tess);
    double area = 0.0;
    counterClockwise = true;
    for (size_t t = 0; t < GetPolygonTessellatorElementCount(tess); ++t)
    {
        const float* a = v + 2 * e[3 * t];
        const float* b = v + 2 * e[3 * t + 1];
        const float* c = v + 2 * e[3 * t + 2];
        double cross = double(b[0] - a[0]) * (c[1] - a[1]) - double(b[1] - a[1]) * (c[0] - a[0]);
        counterClockwise = counterClockwise && cross > 0.0;
        area += std::fabs(cross) * 0.5;
    }
    return area;
}
} // namespace

TEST(PolygonTessellatorTest, AHoledSquareCoversItsAreaCounterClockwise)
{
    PolygonTessellator* tess = CreatePolygonTessellator();
    ASSERT_NE(tess, nullptr);
    const float outer[] = {0, 0, 10, 0, 10, 10, 0, 10};
    const float hole[] = {3, 3, 3, 7, 7, 7, 7, 3}; // clockwise: winds the other way
    AddPolygonTessellatorContour(tess, outer, 2 * sizeof(float), 4);
    AddPolygonTessellatorContour(tess, hole, 2 * sizeof(float), 4);
    ASSERT_TRUE(TessellatePolygon(tess));
    bool ccw = false;
    EXPECT_NEAR(TriangleArea(tess, ccw), 100.0 - 16.0, 1e-4);
    EXPECT_TRUE(ccw);
    EXPECT_EQ(GetPolygonTessellatorVertexCount(tess), 8u);
    DestroyPolygonTessellator(tess);
}

TEST(PolygonTessellatorTest, OverlappingContoursUniteUnderNonZeroWinding)
{
    PolygonTessellator* tess = CreatePolygonTessellator();
    const float a[] = {0, 0, 4, 0, 4, 4, 0, 4};
    const float b[] = {2, 2, 6, 2, 6, 6, 2, 6};
    AddPolygonTessellatorContour(tess, a, 2 * sizeof(float), 4);
    AddPolygonTessellatorContour(tess, b, 2 * sizeof(float), 4);
    ASSERT_TRUE(TessellatePolygon(tess));
    bool ccw = false;
    EXPECT_NEAR(TriangleArea(tess, ccw), 16.0 + 16.0 - 4.0, 1e-4);
    // Nothing in, nothing out.
    PolygonTessellator* empty = CreatePolygonTessellator();
    EXPECT_TRUE(TessellatePolygon(empty));
    EXPECT_EQ(GetPolygonTessellatorElementCount(empty), 0u);
    DestroyPolygonTessellator(empty);
    DestroyPolygonTessellator(tess);
}
