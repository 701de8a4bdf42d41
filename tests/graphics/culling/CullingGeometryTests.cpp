/*
 * Checks the plane, corner, sphere and clipping helpers against shapes whose answers can be worked
 * out by hand. The frustum cases turn an orthographic or perspective projection into planes or
 * corners; the clipping cases cut small polygons and a frustum slice and look at the points and
 * counts written back. Throughout, a plane is a normal and a distance, and a point is kept where
 * dot(normal, point) + distance is not negative. The cases share no state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/Intersection.h"

namespace
{
// Checks each component by itself without ending the test, so one wrong vector can report three
// failures, all located here and not at the calling line.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(FrustumTests, ProjectionPlanesComeLeftRightBottomTopNearFar)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 2, -1, 1, 1, 11);
    Plane planes[6];
    ExtractProjectionPlanes(ortho, planes);
    // The view looks down -z: near at z = -1, far at z = -11.
    const Vector3f expectedNormals[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                         Vector3f(0, -1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    // Distances follow from the kept side. Left is x + 2, which is 0 at x = -2; near is -z - 1 and
    // far is z + 11, so a point at z = -5 scores 4 and 6 and lies between them.
    const float expectedDistances[6] = {2, 2, 1, 1, -1, 11};
    for (int i = 0; i < 6; ++i)
    {
        ExpectNear(planes[i].normal, expectedNormals[i]);
        EXPECT_NEAR(planes[i].distance, expectedDistances[i], 1e-4f) << i;
    }
}

TEST(FrustumTests, CornersFollowTheCornerOrderAndADegenerateWGivesZero)
{
    Matrix4x4f ortho, inverse;
    ortho.SetOrtho(-2, 2, -1, 1, 1, 11);
    // The corner helper takes the inverse projection, so a failed inversion has to end the test
    // before the corners are read.
    ASSERT_TRUE(InvertMatrixGeneral(ortho, inverse));
    Vector3f corners[8];
    GetFrustumCorners(inverse, corners);
    // Indices 0 to 3 are the near face and 4 to 7 the far face. Corner 0 is left-bottom, 2
    // right-top and 7 left-top, and adding 4 to a near index gives the corner behind it.
    ExpectNear(corners[0], Vector3f(-2, -1, -1));
    ExpectNear(corners[2], Vector3f(2, 1, -1));
    ExpectNear(corners[7], Vector3f(-2, 1, -11));

    Matrix4x4f zeroW = Matrix4x4f::identity;
    // Identity has zeros in the rest of this row, so clearing its last element makes w vanish for
    // any input. The expected zero vector shows that no division by that w reaches the result.
    zeroW.Get(3, 3) = 0.0f; // w = 0 at every corner
    GetFrustumCorners(zeroW, corners);
    for (const Vector3f& c : corners)
        EXPECT_EQ(c, Vector3f::zero);

    Vector3f slice[8];
    Vector3f box[8];
    GetFrustumCorners(inverse, box);
    // The two fractions run from the near face to the far face. At 0.5 the slice ends at -1 + 0.5
    // * -10 = -6, while its near face stays on the box's own.
    GetFrustumSliceCorners(box, slice, 0.0f, 0.5f);
    ExpectNear(slice[0], box[0]);
    ExpectNear(slice[4], Vector3f(-2, -1, -6));
}

TEST(FrustumTests, PyramidPointsSpreadAroundTheForwardAxis)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    // Point 0 is the apex at the matrix's translation. The others lie 4 along the axis and 2 to
    // each side: (1 - 2, 2 - 2, 3 + 4) is point 1, and point 3 is its diagonal opposite.
    CalculatePyramidPoints(m, points, 4.0f, 2.0f);
    ExpectNear(points[0], Vector3f(1, 2, 3));
    ExpectNear(points[1], Vector3f(-1, 0, 7));
    ExpectNear(points[3], Vector3f(3, 4, 7));
}

TEST(FrustumTests, BoundingSphereOfASliceEnclosesEveryCorner)
{
    Matrix4x4f perspective, inverse;
    perspective.SetPerspective(60, 1.5f, 0.5f, 50);
    ASSERT_TRUE(InvertMatrixGeneral(perspective, inverse));
    Vector3f corners[8], slice[8];
    GetFrustumCorners(inverse, corners);
    // The fractions cover a thin slice near the camera, ending at depth 0.5 + 0.02 * 49.5 = 1.49,
    // a middle one and the whole frustum, because the proportions of the slice change with its
    // length.
    for (float tFar : {0.02f, 0.3f, 1.0f})
    {
        GetFrustumSliceCorners(corners, slice, 0.0f, tFar);
        Vector3f center;
        float radius;
        BoundingSphereOfSlice(slice, center, radius);
        for (const Vector3f& c : slice)
            EXPECT_LE(Magnitude(c - center), radius * 1.001f + 1e-3f) << tFar;
    }
}

TEST(FrustumTests, CircumsphereOfFourPointsIsEquidistant)
{
    // All four lie on the unit sphere around the origin. The last is off the plane of the first
    // three, without which no single sphere would be determined.
    const Vector3f points[4] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    Vector3f center;
    float radius;
    CircumsphereOf4Points(points, center, radius);
    ExpectNear(center, Vector3f(0, 0, 0));
    EXPECT_NEAR(radius, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);
}

TEST(ClippingTests, ATriangleInsideComesBackRotatedByOneAndOutsideGivesNothing)
{
    const Vector3f triangle[3] = {Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(0, 2, 0)};
    // Cutting a convex polygon with one plane adds at most one vertex, hence room for 3 + 1 here
    // and 4 + 1 for the quad below.
    Vector3f out[4], caps[4];
    uint8_t outCount = 0;
    int capCount = 0;
    ASSERT_TRUE(ClipPolygonByPlane(3, triangle, Plane(0, 1, 0, 0), outCount, out, capCount, caps));
    ASSERT_EQ(outCount, 3);
    EXPECT_EQ(out[0], triangle[1]);
    EXPECT_EQ(out[1], triangle[2]);
    EXPECT_EQ(out[2], triangle[0]);
    EXPECT_EQ(capCount, 0);

    // The vertices score -6, -6 and -7 against this plane. The count must drop to 0 from the 3
    // that the previous call left in it.
    EXPECT_FALSE(ClipPolygonByPlane(3, triangle, Plane(0, -1, 0, -5), outCount, out, capCount, caps));
    EXPECT_EQ(outCount, 0);
    // Two points make no polygon, so the call fails although both lie on the kept side.
    EXPECT_FALSE(ClipPolygonByPlane(2, triangle, Plane(0, 1, 0, 0), outCount, out, capCount, caps));
}

TEST(ClippingTests, ACrossingQuadGainsTwoCapPoints)
{
    const Vector3f quad[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    Vector3f out[5], caps[4];
    uint8_t outCount = 0;
    int capCount = 0;
    // The side x >= 0 keeps two corners and gains two crossing points, so the count stays 4. The
    // caps follow the quad's edges: the bottom edge is crossed first, then the top.
    ASSERT_TRUE(ClipPolygonByPlane(4, quad, Plane(1, 0, 0, 0), outCount, out, capCount, caps));
    EXPECT_EQ(outCount, 4);
    ASSERT_EQ(capCount, 2);
    ExpectNear(caps[0], Vector3f(0, -1, 0));
    ExpectNear(caps[1], Vector3f(0, 1, 0));
}

TEST(ClippingTests, SegmentAgainstPlane)
{
    Plane plane(0, 0, 1, -2); // z = 2
    Vector3f hit;
    // The ends score -2 and 2, so the hit is halfway. The next segment scores -2 and -1 and stops
    // short; the last runs parallel at -2 and never crosses.
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 4), plane, hit));
    ExpectNear(hit, Vector3f(0, 0, 2));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 1), plane, hit));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(1, 0, 0), plane, hit));
}

TEST(ClippingTests, ClippedScreenBoundsStayInsideTheUnitSquare)
{
    Matrix4x4f projection;
    projection.SetPerspective(90, 1, 1, 100);
    // One big quad in front of the camera, reaching far outside the view.
    const Vector3f quad[4] = {Vector3f(-50, -50, -5), Vector3f(50, -50, -5), Vector3f(50, 50, -5),
                              Vector3f(-50, 50, -5)};
    const uint8_t counts[1] = {4};
    // The bounds start inside out, so the first point that extends them replaces both ends.
    MinMaxAABB bounds(Vector3f(1e9f, 1e9f, 1e9f), Vector3f(-1e9f, -1e9f, -1e9f));
    // The quad's depth of 5 scores 4 against the near plane, so nothing is cut there. Its corners
    // project to 50 / 5 = 10, and the exact 1.0 below therefore comes from limiting the result to
    // the screen square.
    CalculateClippedNDCBounds(quad, counts, 1, Plane(0, 0, -1, -1), projection, bounds);
    EXPECT_EQ(bounds.m_Min.x, -1.0f);
    EXPECT_EQ(bounds.m_Min.y, -1.0f);
    EXPECT_EQ(bounds.m_Max.x, 1.0f);
    EXPECT_EQ(bounds.m_Max.y, 1.0f);
}

TEST(ClippingTests, ASliceInsideTheBoxKeepsItsCornersAndExtrudesToTheBoxSide)
{
    Vector3f slice[8];
    for (int i = 0; i < 8; ++i)
    {
        // Builds a cube of half size 1 in the same corner order that GetFrustumCorners writes.
        float x = (i == 1 || i == 2 || i == 5 || i == 6) ? 1.0f : -1.0f;
        float y = (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : -1.0f;
        slice[i] = Vector3f(x, y, i < 4 ? -1.0f : 1.0f);
    }
    MinMaxAABB box(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    dynamic_array<Vector3f> points(kMemTempAlloc);
    // Light shining down -y: the extrusion runs up to the box's top.
    ClipFrustumSliceToBoxAndExtrude(slice, Vector3f(0, -1, 0), box, points);
    // Six faces of four corners make 24 points, each followed by its extruded partner. Corners
    // shared between faces are repeated.
    ASSERT_EQ(points.size(), 48u);
    for (uint64_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_LE(std::fabs(points[i].y), 1.0f);
        // Extrusion goes against the light until the box's top at y = 5: a point at y = -1 moves
        // 6, one at y = 1 moves 4, and x stays as it was.
        EXPECT_FLOAT_EQ(points[i + 1].y, 5.0f);
        EXPECT_EQ(points[i + 1].x, points[i].x);
    }

    dynamic_array<Vector3f> none(kMemTempAlloc);
    MinMaxAABB elsewhere(Vector3f(20, 20, 20), Vector3f(30, 30, 30));
    ClipFrustumSliceToBoxAndExtrude(slice, Vector3f(0, -1, 0), elsewhere, none);
    EXPECT_TRUE(none.empty());
}
