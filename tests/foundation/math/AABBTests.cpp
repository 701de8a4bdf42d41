/*
 * Checks box distance, corner order, transformation and containment, mostly by computing the same
 * result in two ways and comparing. Boxes are stored as a centre and half-extents, while
 * MinMaxAABB holds the two opposite corners, and both forms go through the same matrices. Results
 * of rotation are compared with a tolerance; values that need no rounding are compared exactly.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"

namespace
{
// The extent is half the size, so this box runs from (0.5, 1, 1) to (1.5, 3, 5). Its unequal sides
// make swapped axes show up.
const AABB kBox(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));

void ExpectBoxNear(const AABB& actual, const AABB& expected, float tolerance)
{
    EXPECT_TRUE(CompareApproximately(actual.m_Center, expected.m_Center, tolerance))
        << actual.m_Center.x << " " << actual.m_Center.y << " " << actual.m_Center.z;
    EXPECT_TRUE(CompareApproximately(actual.m_Extent, expected.m_Extent, tolerance))
        << actual.m_Extent.x << " " << actual.m_Extent.y << " " << actual.m_Extent.z;
}
} // namespace

TEST(AABB, ZeroBoxIsAllZero)
{
    EXPECT_EQ(AABB::zero.m_Center, Vector3f::zero);
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f::zero);
}

TEST(AABB, PointDistanceSquared)
{
    const AABB unit(Vector3f::zero, Vector3f::one);
    struct Case
    {
        Vector3f point;
        float distanceSq;
    };
    // Only the overshoot on each axis counts. For (2, 3, -4) against the box from -1 to 1 that is
    // 1, 2 and 3, so 1 + 4 + 9 = 14. Points inside or on the surface give 0.
    const Case kCases[] = {
        {Vector3f(3, 0, 0), 4.0f},  {Vector3f(0, 0, 0), 0.0f},   {Vector3f(1, -1, 1), 0.0f},
        {Vector3f(-3, 0, 0), 4.0f}, {Vector3f(2, 3, -4), 14.0f}, {Vector3f(0.5f, 0, 1.5f), 0.25f},
    };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(PointToAABBDistanceSq(c.point, unit), c.distanceSq);
}

TEST(AABB, CornerOrders)
{
    Vector3f corners[8];
    AABBCorners(kBox, corners);
    EXPECT_EQ(corners[0], kBox.GetMin());
    EXPECT_EQ(corners[7], kBox.GetMax());
    // The index works as three bits: 1 selects the maximum x, 2 the maximum y and 4 the maximum z.
    EXPECT_EQ(corners[1], Vector3f(1.5f, 1, 1));
    EXPECT_EQ(corners[2], Vector3f(0.5f, 3, 1));
    EXPECT_EQ(corners[4], Vector3f(0.5f, 1, 5));

    // This function uses another order: it walks around the low z face and then around the high
    // one, so corner 2 is (1, 2, 0) and not (0, 2, 0).
    MinMaxAABBCorners(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), corners);
    const Vector3f kExpected[8] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 2, 0),
                                   Vector3f(0, 2, 0), Vector3f(0, 0, 3), Vector3f(1, 0, 3),
                                   Vector3f(1, 2, 3), Vector3f(0, 2, 3)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], kExpected[i]) << i;
}

TEST(AABB, ThroughMatrixAgreesWithCorners)
{
    Matrix4x4f matrices[4];
    matrices[0].SetTRS(Vector3f(4, -1, 2), Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f)),
                       Vector3f(1, 1, 1));
    // A negative scale must not produce a negative extent: (0.5, 1, 2) becomes (1, 3, 1) here,
    // while the centre moves to (2, -6, 1.5).
    matrices[1].SetScale(Vector3f(2, -3, 0.5f));
    matrices[2].SetTranslate(Vector3f(-7, 8, 9));
    matrices[3].SetTRS(Vector3f(1, 1, 1), Normalize(Quaternionf(-0.5f, 0.1f, 0.3f, 0.4f)),
                       Vector3f(3, 0.2f, -1));
    for (const Matrix4x4f& m : matrices)
    {
        AABB byRule, byCorners;
        AABBThroughMatrix(kBox, m, byRule);
        AABBThroughMatrixByCorners(kBox, m, byCorners);
        ExpectBoxNear(byRule, byCorners, 1e-5f);

        MinMaxAABB minMax;
        AABBThroughMatrixToMinMax(MinMaxAABB(kBox), m, minMax);
        ExpectBoxNear(AABB(minMax.GetCenter(), minMax.GetExtent()), byRule, 1e-5f);

        // A box without extent moves like a point.
        AABB point;
        AABBThroughMatrix(AABB(Vector3f(1, 2, 3), Vector3f::zero), m, point);
        EXPECT_EQ(point.m_Extent, Vector3f::zero);
        EXPECT_EQ(point.m_Center, m.MultiplyPoint3(Vector3f(1, 2, 3)));
    }
}

TEST(AABB, TransformAndInverseTransform)
{
    Vector3f position(3, -2, 5);
    Quaternionf rotation = Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f));
    Matrix4x4f tr;
    tr.SetTR(position, rotation);

    AABB transformed, expected;
    TransformAABB(kBox, position, rotation, transformed);
    AABBThroughMatrix(kBox, tr, expected);
    ExpectBoxNear(transformed, expected, 1e-5f);

    // Moving into the space and back keeps the centre; the extent can only grow.
    AABB back;
    InverseTransformAABB(transformed, position, rotation, back);
    EXPECT_TRUE(CompareApproximately(back.m_Center, kBox.m_Center, 1e-5f));
    // Each rotation step fits a new axis-aligned box around the turned one, so the round trip
    // cannot shrink it; the small allowance covers rounding.
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(back.m_Extent[i], kBox.m_Extent[i] - 1e-5f);

    Matrix4x4f inverse;
    inverse.SetTRInverse(position, rotation);
    AABB viaMatrix;
    AABBThroughMatrix(kBox, inverse, viaMatrix);
    AABB inverted;
    // The original box is used here, not the transformed one, so the inverse path is compared with
    // its matrix form without the growth from a first step.
    InverseTransformAABB(kBox, position, rotation, inverted);
    ExpectBoxNear(inverted, viaMatrix, 1e-5f);
}

TEST(AABB, IsInsideIncludesBorders)
{
    EXPECT_TRUE(AABBIsInside(kBox, kBox));
    EXPECT_TRUE(AABBIsInside(AABB(kBox.m_Center, kBox.m_Extent * 0.5f), kBox));
    EXPECT_FALSE(AABBIsInside(AABB(kBox.m_Center, kBox.m_Extent * 2.0f), kBox));
    // Sticking out on a single face, by a large or a tiny amount.
    for (int axis = 0; axis < 3; ++axis)
        for (float amount : {1.0f, 1e-4f})
        {
            AABB shifted = kBox;
            shifted.m_Center[axis] += amount;
            EXPECT_FALSE(AABBIsInside(shifted, kBox)) << axis << " " << amount;
            // The box already sits at +amount, so taking away twice the amount puts it at -amount
            // and tests the opposite face.
            shifted.m_Center[axis] -= 2.0f * amount;
            EXPECT_FALSE(AABBIsInside(shifted, kBox)) << axis << " " << amount;
        }
}
