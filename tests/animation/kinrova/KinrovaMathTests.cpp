// The four-lane arithmetic: the software reciprocal square root, the fixed
// approximations, and the transform and matrix algebra.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "runtime/animation/kinrova/math/Approximations.h"
#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/animation/kinrova/math/XformLanes.h"

namespace KinrovaMathTests
{
namespace
{
using namespace kinrova::math;

void ExpectNear4(float4 a, float4 b, float tolerance, const char* what = "")
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << what << " lane " << i;
}

TEST(KinrovaMath, TheReciprocalSquareRootIsWithinAFewUnitsAndZeroNormalisesToZero)
{
    for (float x : {1e-20f, 1e-6f, 0.25f, 1.0f, 2.0f, 3.0f, 1234.5f, 1e20f})
        EXPECT_NEAR(Rsqrt(x) * std::sqrt(x), 1.0f, 3e-7f) << x;
    const float4 zero = Normalize(Zero4());
    ExpectNear4(zero, Zero4(), 0.0f, "zero vector");
    EXPECT_EQ(Sqrt(0.0f), 0.0f);
    // Lengths whose square is below the smallest normal float start the
    // steps from a guess far too small, which each step raises: the result
    // must stay finite (no direction to speak of, but no NaN or infinity).
    for (float tiny : {1e-19f, 1e-20f, 1e-22f, 1e-30f})
    {
        const float4 v = Normalize(float4{tiny, -tiny, 0, 0});
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(std::isfinite(v[i])) << tiny << " lane " << i;
        }
        EXPECT_LE(Dot(v, v), 1.0f + 1e-6f) << tiny;
        EXPECT_TRUE(std::isfinite(Rsqrt(tiny * tiny))) << tiny;
    }
}

TEST(KinrovaMath, TheApproximationsStayCloseToTheLibrary)
{
    for (float a = -7.0f; a <= 7.0f; a += 0.05f)
    {
        EXPECT_NEAR(SinApprox(a), std::sin(a), 4e-4f) << a;
        EXPECT_NEAR(CosApprox(a), std::cos(a), 4e-4f) << a;
    }
    for (float y = -2.0f; y <= 2.0f; y += 0.25f)
        for (float x = -2.0f; x <= 2.0f; x += 0.25f)
        {
            if (x != 0.0f || y != 0.0f)
            {
                EXPECT_NEAR(Atan2Approx(y, x), std::atan2(y, x), 6e-3f) << y << ", " << x;
            }
        }
    for (float x = -1.0f; x <= 1.0f; x += 0.01f)
    {
        EXPECT_NEAR(AsinApprox(x), std::asin(x), 1e-3f) << x;
        EXPECT_NEAR(AcosApprox(x), std::acos(x), 1e-3f) << x;
    }
}

Xform Sample(int i)
{
    const float f = float(i);
    return Xform{float4{0.3f * f, -0.2f + f, 0.5f, 0},
                 Normalize(float4{std::sin(f), 0.3f, std::cos(f), 1.0f + 0.1f * f}),
                 float4{1.0f + 0.5f * f, 0.75f, 2.0f - 0.25f * f, 1}};
}

TEST(KinrovaMath, TheRelativeTransformUndoesTheProductWithNonUniformScale)
{
    for (int i = 0; i < 4; ++i)
    {
        const Xform a = Sample(i), b = Sample(i + 3);
        const Xform back = XformInvMul(a, XformMul(a, b));
        ExpectNear4(back.t, b.t, 2e-5f, "t");
        ExpectNear4(SameHemisphere(b.q, back.q), b.q, 2e-6f, "q");
        ExpectNear4(back.s, b.s, 1e-6f, "s");
    }
}

TEST(KinrovaMath, TheMatrixFormAgreesWithTheTransformFormUnderUniformScale)
{
    // Non-uniform scale under a rotated child shears a matrix, which the
    // transform form does not model; uniform scale keeps the two alike.
    Xform a = Sample(1), b = Sample(2);
    a.s = float4{1.5f, 1.5f, 1.5f, 1};
    b.s = float4{0.5f, 0.5f, 0.5f, 1};
    const AffineMatrix product = AffineMul(XformToMatrix(a), XformToMatrix(b));
    const AffineMatrix expected = XformToMatrix(XformMul(a, b));
    ExpectNear4(product.x, expected.x, 1e-5f, "X");
    ExpectNear4(product.y, expected.y, 1e-5f, "Y");
    ExpectNear4(product.z, expected.z, 1e-5f, "Z");
    ExpectNear4(product.t, expected.t, 1e-5f, "T");
    const AffineMatrix back = AffineInvMul(XformToMatrix(a), product);
    const AffineMatrix original = XformToMatrix(b);
    ExpectNear4(back.x, original.x, 1e-5f, "X back");
    ExpectNear4(back.t, original.t, 1e-5f, "T back");
}

TEST(KinrovaMath, ANearlySingularParentCountsAsTheIdentity)
{
    AffineMatrix a = AffineIdentity();
    a.x = float4{1e-7f, 0, 0, 0}; // determinant 1e-7
    a.t = float4{1, 2, 3, 0};
    AffineMatrix b = XformToMatrix(Sample(2));
    const AffineMatrix c = AffineInvMul(a, b);
    ExpectNear4(c.t, b.t - a.t, 0.0f, "translation B.T - A.T");
    ExpectNear4(c.x, b.x, 0.0f, "X unchanged");
}

TEST(KinrovaMath, TheHamiltonProductRotatesLikeTheMatrix)
{
    const float4 q = Normalize(float4{0.2f, -0.5f, 0.3f, 0.8f});
    const float4 v{0.7f, -1.1f, 2.0f, 5.0f};
    const AffineMatrix m = XformToMatrix(Xform{Zero4(), q, Splat(1.0f)});
    const float4 expected = m.x * Splat(v[0]) + m.y * Splat(v[1]) + m.z * Splat(v[2]);
    const float4 rotated = QuatRotate(q, v);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rotated[i], expected[i], 1e-5f);
    EXPECT_EQ(rotated[3], 5.0f) << "lane w is carried along";
    ExpectNear4(QuatMul(q, QuatConj(q)), QuatIdentity(), 1e-6f);
}
// The four-lane normalisation works its root out another way (a doubled guess
// beside the guess, the halved root doubled before it scales): over lengths
// from zero and below the normal range to 1e19, every lane must hold
// Normalize's bits for its own quaternion.
TEST(KinrovaMath, TheFourLaneNormalisationGivesNormalizesBits)
{
    for (int e = -75; e <= 63; ++e)
        for (int k = 0; k < 16; ++k)
        {
            float4 q[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                const float f = float(k * 4 + lane);
                const float scale = std::ldexp(1.0f + 0.0371f * f, e);
                q[lane] =
                    float4{std::sin(f), 0.5f * std::cos(3 * f), -0.25f, 0.8f - 0.02f * f} * Splat(scale);
            }
            if (e == -75 && k == 0)
                q[1] = Zero4();
            Lanes4 lanes;
            Transpose(q[0], q[1], q[2], q[3], lanes);
            float4 out[4];
            Transpose(NormalizeLanes(lanes), out[0], out[1], out[2], out[3]);
            for (int lane = 0; lane < 4; ++lane)
            {
                const float4 expected = Normalize(q[lane]);
                EXPECT_EQ(std::memcmp(&out[lane], &expected, sizeof(float4)), 0)
                    << "2^" << e << " lane " << lane << " of " << k;
            }
        }
}

} // namespace
} // namespace KinrovaMathTests
