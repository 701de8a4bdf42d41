/*
 * Compares the overlap tests for boxes, spheres, planes, rays and transformed boxes with
 * hand-computed cases, mostly placed just inside, exactly on and just outside a boundary. The
 * plane cases use the inward faces of one cube, in plain form and packed four to a block by
 * PrepareSIMDPlanes, and require the different forms to agree. Whether touching counts as a hit
 * differs between the functions, and the cases pin that down for each, along with what a miss
 * leaves in the output arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/Intersection.h"

namespace
{
// The last argument is the half size, so Box(0, 0, 0, 1) spans -1 to 1 on each axis.
AABB Box(float cx, float cy, float cz, float e)
{
    return AABB(Vector3f(cx, cy, cz), Vector3f(e, e, e));
}

// The unit cube's six inward planes, in frustum order.
void CubePlanes(Plane planes[6])
{
    // The normals point into the cube: x + 1 is 0 on the face x = -1 and grows inwards. A plane's
    // index is also its bit in the masked test, so the face x = 1 is bit 1.
    planes[0] = Plane(1, 0, 0, 1);
    planes[1] = Plane(-1, 0, 0, 1);
    planes[2] = Plane(0, 1, 0, 1);
    planes[3] = Plane(0, -1, 0, 1);
    planes[4] = Plane(0, 0, 1, 1);
    planes[5] = Plane(0, 0, -1, 1);
}
} // namespace

TEST(BoxTests, TouchingBoxesOverlapInclusivelyOnly)
{
    // Box a ends at x = 1, where b begins (2 - 1); the third box leaves a gap of 0.001.
    AABB a = Box(0, 0, 0, 1), b = Box(2, 0, 0, 1), apart = Box(2.001f, 0, 0, 1);
    EXPECT_TRUE(IntersectAABBAABB(a, b));
    EXPECT_FALSE(IntersectAABBAABBExclusive(a, b));
    EXPECT_FALSE(IntersectAABBAABB(a, apart));
    EXPECT_TRUE(IntersectAABBAABBExclusive(a, Box(1.5f, 0.5f, 0, 1)));
}

TEST(BoxTests, MinMaxOverlapGivesTheCommonBoxAndLeavesTheOutputAloneOtherwise)
{
    MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), b(Vector3f(1, -1, 1), Vector3f(3, 1, 4));
    MinMaxAABB out(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    // Each axis takes the larger minimum and the smaller maximum: y runs from max(0, -1) = 0 to
    // min(2, 1) = 1.
    ASSERT_TRUE(IntersectionOfMinMaxAABB(a, b, out));
    EXPECT_EQ(out.m_Min, Vector3f(1, 0, 1));
    EXPECT_EQ(out.m_Max, Vector3f(2, 1, 2));
    MinMaxAABB far(Vector3f(5, 5, 5), Vector3f(6, 6, 6));
    MinMaxAABB untouched(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    EXPECT_FALSE(IntersectionOfMinMaxAABB(a, far, untouched));
    EXPECT_EQ(untouched.m_Min, Vector3f(7, 7, 7));
}

TEST(BoxTests, SphereAgainstBoxIsStrict)
{
    AABB box = Box(0, 0, 0, 1);
    // A small sphere wholly inside the box counts as a hit even though it reaches no face.
    EXPECT_TRUE(IntersectSphereAABB(box, Sphere(Vector3f(0, 0, 0), 0.1f)));
    // The box point nearest to x = 2.5 is x = 1, a distance of 1.5. Radius 1.6 passes, and a
    // radius equal to the distance does not.
    EXPECT_TRUE(IntersectSphereAABB(box, Sphere(Vector3f(2.5f, 0, 0), 1.6f)));
    EXPECT_FALSE(IntersectSphereAABB(box, Sphere(Vector3f(2.5f, 0, 0), 1.5f)));
}

TEST(PlaneTests, BoxPlaneTestsAgreeBetweenScalarMaskedAndFourLaneForms)
{
    Plane planes[6];
    CubePlanes(planes);
    SIMDPlaneBlock blocks[2];
    // Six planes are rounded up to 8 lanes, two blocks of four. Lanes 6 and 7 copy plane 5, which
    // cannot change the answer, since a repeated plane rejects just what it rejected before.
    ASSERT_EQ(PrepareSIMDPlanes(planes, 6, blocks), 8);
    // The spare lanes repeat the last plane.
    EXPECT_EQ(blocks[1].z[2], -1.0f);
    EXPECT_EQ(blocks[1].d[3], 1.0f);

    // The fixed seed repeats the same boxes on each run of a build. Centres from -3 to 3 against
    // faces at 1 and -1 give hits, misses and partial overlaps.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-3, 3), size(0, 1);
    for (int i = 0; i < 2000; ++i)
    {
        AABB box = Box(position(random), position(random), position(random), size(random));
        bool scalar = IntersectAABBPlanes(box, planes, 6);
        EXPECT_EQ(IntersectAABBFrustum(box, planes), scalar);
        EXPECT_EQ(IntersectAABBPlanesMasked(box, planes, 0x3F), scalar);
        EXPECT_EQ(IntersectAABBSIMDPlanes(box, blocks, 8), scalar);
    }
}

TEST(PlaneTests, EmptyPlaneSetsAndEmptyMasksAcceptEverything)
{
    Plane planes[6];
    CubePlanes(planes);
    AABB farAway = Box(100, 100, 100, 1);
    // With a count of zero or less no plane is tested, so nothing can reject the box, however far
    // away it is.
    EXPECT_TRUE(IntersectAABBPlanes(farAway, planes, 0));
    EXPECT_TRUE(IntersectAABBPlanes(farAway, planes, -3));
    EXPECT_TRUE(IntersectAABBPlanesMasked(farAway, planes, 0));
    // Only the +x side plane (bit 1) rejects a box far on +x.
    EXPECT_TRUE(IntersectAABBPlanesMasked(Box(100, 0, 0, 1), planes, 0x3D));
    // 0x3D is all six bits without bit 1, and 0x02 is that bit alone. The box scores -100 + 1 + 1
    // = -98 against that plane, so it is wholly outside.
    EXPECT_FALSE(IntersectAABBPlanesMasked(Box(100, 0, 0, 1), planes, 0x02));
}

TEST(PlaneTests, SphereAgainstFourLanePlanes)
{
    Plane planes[6];
    CubePlanes(planes);
    SIMDPlaneBlock blocks[2];
    int count = PrepareSIMDPlanes(planes, 6, blocks);
    // The centre scores -0.9, -1.0 and -1.1 against the face x = 1. A score equal to minus the
    // radius still passes, so touching counts here, unlike in the sphere-box test.
    EXPECT_TRUE(IntersectSphereSIMDPlanes(Sphere(Vector3f(1.9f, 0, 0), 1.0f), blocks, count));
    EXPECT_TRUE(IntersectSphereSIMDPlanes(Sphere(Vector3f(2.0f, 0, 0), 1.0f), blocks, count));
    EXPECT_FALSE(IntersectSphereSIMDPlanes(Sphere(Vector3f(2.1f, 0, 0), 1.0f), blocks, count));
}

TEST(PlaneTests, DistanceOutsidePlanesIsTheLargestExcess)
{
    Plane planes[6];
    CubePlanes(planes);
    // Excess never goes below 0, and the result is neither a sum nor a straight-line distance:
    // excesses of 1 and 3 give 3.
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(0, 0, 0), planes, 6), 0.0f);
    // Outside the +x plane by 1 and the -y plane by 3.
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(2, -4, 0), planes, 6), 3.0f);
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(2, -4, 0), planes, 0), 0.0f);
}

TEST(RayTests, RayAgainstPlaneWritesTWheneverTheDenominatorPasses)
{
    Plane ground(0, 1, 0, 0);
    float t = -7;
    EXPECT_TRUE(IntersectRayPlane(Ray{Vector3f(0, 5, 0), Vector3f(0, -1, 0)}, ground, t));
    EXPECT_FLOAT_EQ(t, 5.0f);
    // The plane is behind the ray, 5 / -1 = -5, so the call fails but still writes t. Callers must
    // look at the result before using t.
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 5, 0), Vector3f(0, 1, 0)}, ground, t));
    EXPECT_FLOAT_EQ(t, -5.0f);
    t = 42;
    // A direction parallel to the plane gives a zero denominator, and t keeps its old value.
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 5, 0), Vector3f(1, 0, 0)}, ground, t));
    EXPECT_EQ(t, 42.0f);
}

TEST(RayTests, RayAgainstTriangle)
{
    Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = -1;
    EXPECT_TRUE(IntersectRayTriangle(Ray{Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, -1)}, a, b, c, t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    t = 99;
    // Inside this triangle x + y is at most 1; here it is 1.6. The next ray points away from the
    // triangle and the last runs parallel to it.
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(0.8f, 0.8f, 1), Vector3f(0, 0, -1)}, a, b, c, t));
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(0.2f, 0.2f, 1), Vector3f(0, 0, 1)}, a, b, c, t));
    EXPECT_FALSE(IntersectRayTriangle(Ray{Vector3f(0.2f, 0.2f, 1), Vector3f(1, 0, 0)}, a, b, c));
    EXPECT_EQ(t, 99.0f);
}

TEST(TransformedBoxTests, SphereAgainstBoxesUnderUniformNonUniformAndShearedTransforms)
{
    AABB unit = Box(0, 0, 0, 1);
    Matrix4x4f moved;
    // Scaling by 2 and moving by 10 puts the box at x = 8 to 12, which leaves a gap of 0.5 to the
    // sphere's centre. The third argument is 1 for uniform scale and 2 for the other matrices
    // below.
    moved.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity, Vector3f(2, 2, 2));
    EXPECT_TRUE(IntersectSphereTransformedAABB(unit, moved, 1, Sphere(Vector3f(12.5f, 0, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(unit, moved, 1, Sphere(Vector3f(12.5f, 0, 0), 0.4f)));

    Matrix4x4f stretched;
    stretched.SetTRS(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(4, 1, 1));
    // Stretched to x = 4, the box is again 0.5 away. Along y it still ends at 1, so radius 0.4
    // cannot bridge the same gap there.
    EXPECT_TRUE(IntersectSphereTransformedAABB(unit, stretched, 2, Sphere(Vector3f(4.5f, 0, 0), 0.6f)));
    EXPECT_FALSE(IntersectSphereTransformedAABB(unit, stretched, 2, Sphere(Vector3f(0, 1.5f, 0), 0.4f)));

    Matrix4x4f sheared;
    sheared.SetIdentity();
    sheared.Get(0, 1) = 1.0f; // y axis leans along x
    EXPECT_TRUE(IntersectSphereTransformedAABB(unit, sheared, 2, Sphere(Vector3f(0, 0, 0), 0.1f)));
    // The shear moves x by y and leaves z alone, so the box still ends at z = 1, far from a sphere
    // that begins at z = 4.
    EXPECT_FALSE(IntersectSphereTransformedAABB(unit, sheared, 2, Sphere(Vector3f(0, 0, 5), 1.0f)));
}
