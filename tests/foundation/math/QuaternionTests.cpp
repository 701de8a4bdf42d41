/*
 * Checks the quaternion functions in three ways: against numbers worked out beforehand, by
 * converting to another form and back, and against a second route to the same result. Angles are
 * in radians, and an Euler order doubles as a row index into a table of axis factors. The
 * comparing helpers look at plain components, so a test must state the wrapped angle or the sign
 * of q that it expects. The last three tests compare bit patterns instead, because == takes 0 and
 * -0 as equal and a NaN as unequal to itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/foundation/math/MathConstants.h"
#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/QuaternionTurnAboutZ.h"
#include "runtime/foundation/math/Quaternionf.h"

namespace
{
// These values also index the six rows of kFactors below, so each must lie in 0 to 5 and keep its
// row if the enum is reordered.
const RotationOrder kAllOrders[] = {kOrderXYZ, kOrderXZY, kOrderYZX, kOrderYXZ, kOrderZXY, kOrderZYX};

// Angles are compared as plain numbers with no wrapping: -0.3 and -0.3 + 2 pi are the same turn
// but fail here. The order serves only as a label in the failure message.
void ExpectAngles(const Vector3f& actual, const Vector3f& expected, float tolerance, int order)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "order " << order;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "order " << order;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "order " << order;
}

// q and -q are the same rotation but fail this comparison, so callers must know which sign the
// function returns, or flip it first.
void ExpectQuaternion(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Gives the rotation about one coordinate axis, with 0, 1 and 2 for x, y and z. The axis vector
// has length 1 by construction, so the result is a unit quaternion.
Quaternionf AxisQuaternion(int axis, float angle)
{
    Vector3f v = Vector3f::zero;
    v[axis] = 1.0f;
    return AxisAngleToQuaternion(v, angle);
}
} // namespace

TEST(Quaternionf, EulerRoundTripsThroughEveryOrder)
{
    const Vector3f angles(0.3f, 0.5f, 0.7f);
    for (RotationOrder order : kAllOrders)
    {
        Quaternionf q = EulerToQuaternion(angles, order);
        ExpectAngles(QuaternionToEuler(q, order), angles, 2e-6f, order);
    }
    // A round trip would still pass if both directions shared the same mistake, so two orders are
    // also held to fixed numbers. The half angles are 0.15, 0.25 and 0.35, and w is the product of
    // their cosines plus the product of their sines, about 0.8999 + 0.0127.
    ExpectQuaternion(EulerToQuaternion(angles, kOrderXYZ),
                     Quaternionf(0.052132f, 0.279444f, 0.293777f, 0.912627f), 1e-6f);
    // Against kOrderXYZ the second product in x and in y changes sign, while z and w stay the
    // same. For x that is 0.1360 + 0.0839 here and 0.1360 - 0.0839 above.
    ExpectQuaternion(EulerToQuaternion(angles, kOrderZXY),
                     Quaternionf(0.219896f, 0.180146f, 0.293777f, 0.912627f), 1e-6f);
}

TEST(Quaternionf, EachOrderIsItsProductOfAxisRotations)
{
    // Axis indices of the factors, left to right (the last acts first).
    const int kFactors[6][3] = {{2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {0, 1, 2}};
    // Three different sizes and one negative angle, so that swapped axes or a lost sign change the
    // result.
    const Vector3f angles(0.9f, -0.4f, 1.3f);
    for (RotationOrder order : kAllOrders)
    {
        const int* f = kFactors[order];
        // For kOrderXYZ the row is {2, 1, 0}, which gives Z * Y * X: the rightmost factor acts
        // first, so the vector turns about x, then y, then z. The same index picks both the axis
        // and its angle.
        Quaternionf expected = AxisQuaternion(f[0], angles[f[0]]) * AxisQuaternion(f[1], angles[f[1]]) *
                               AxisQuaternion(f[2], angles[f[2]]);
        ExpectQuaternion(EulerToQuaternion(angles, order), expected, 1e-6f);
    }
}

TEST(Quaternionf, NegativeAnglesComeBackWrapped)
{
    // A negative outer angle is returned as its positive equivalent: -0.3 + 2 pi = 5.983186. Code
    // that compares angles before and after a conversion has to allow for this.
    for (RotationOrder order : kAllOrders)
        ExpectAngles(QuaternionToEuler(EulerToQuaternion(Vector3f(-0.3f, 0.2f, 0.1f), order), order),
                     Vector3f(5.983186f, 0.2f, 0.1f), 2e-6f, order);
}

TEST(Quaternionf, GimbalLockZeroesOneAngle)
{
    struct Case
    {
        RotationOrder order;
        Vector3f angles;
        Vector3f expected;
    };
    // With the middle angle at a quarter turn the two outer axes line up, and only the difference
    // of their angles survives. For kOrderZXY that is y - z = 0.4 - 0.3 = 0.1, given to y. For
    // kOrderXYZ it is z - x = 0.3 - 0.4 = -0.1, given to z and wrapped to 6.183186.
    const Case kCases[] = {
        {kOrderZXY, Vector3f(kPI / 2, 0.4f, 0.3f), Vector3f(kPI / 2, 0.1f, 0.0f)},
        {kOrderXYZ, Vector3f(0.4f, kPI / 2, 0.3f), Vector3f(0.0f, kPI / 2, 6.183186f)},
    };
    for (const Case& c : kCases)
    {
        Vector3f result = QuaternionToEuler(EulerToQuaternion(c.angles, c.order), c.order);
        // The tolerance is a thousand times wider than in the round trip, because a sine is flat
        // near a quarter turn: a rounding error in the quaternion grows to roughly its square root
        // in the angle.
        ExpectAngles(result, c.expected, 2e-3f, c.order);
        // The zeroed angle is exactly zero.
        EXPECT_EQ(c.order == kOrderZXY ? result.z : result.x, 0.0f);
    }
}

TEST(Quaternionf, IdentityAndQuarterTurnAboutYInEveryOrder)
{
    Quaternionf quarterY = AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2);
    for (RotationOrder order : kAllOrders)
    {
        // A tolerance of 0 demands exact zeros, so an angle that came back as a full turn would
        // fail.
        ExpectAngles(QuaternionToEuler(Quaternionf::identity, order), Vector3f(0, 0, 0), 0.0f, order);
        // For kOrderXYZ and kOrderZYX the middle axis is y, so this is the gimbal case, hence the
        // wide tolerance. The two outer angles must still come back as 0.
        ExpectAngles(QuaternionToEuler(quarterY, order), Vector3f(0, kPI / 2, 0), 2e-3f, order);
    }
}

TEST(Quaternionf, OrdersOutsideTheTableDoNothingHarmful)
{
    // 6 is the first value past the last order and -1 the one just before the first. Each
    // direction answers with its neutral value: the identity quaternion or zero angles.
    EXPECT_EQ(EulerToQuaternion(Vector3f(1, 2, 3), RotationOrder(6)), Quaternionf::identity);
    EXPECT_EQ(QuaternionToEuler(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), RotationOrder(-1)), Vector3f::zero);
}

TEST(Quaternionf, ProductOfThreeAndRotationOfVectors)
{
    Quaternionf a = AxisQuaternion(0, 0.7f), b = AxisQuaternion(1, -0.2f), c = AxisQuaternion(2, 1.1f);
    Quaternionf out;
    QuaternionProduct3(a, b, c, out);
    // The comparison is exact, so the grouping is part of the contract: float products are not
    // associative, and a * (b * c) may differ in the last bits.
    EXPECT_EQ(out, (a * b) * c);

    // The right factor acts first: rotating X by (about-Z 90) * (about-Y 90).
    Quaternionf q = AxisQuaternion(2, kPI / 2) * AxisQuaternion(1, kPI / 2);
    // The turn about Y takes X to -Z, and the turn about Z then leaves -Z where it is.
    EXPECT_TRUE(CompareApproximately(q * Vector3f(1, 0, 0), Vector3f(0, 0, -1)));
    Quaternionf r = AxisQuaternion(1, kPI / 2) * AxisQuaternion(2, kPI / 2);
    // With the factors swapped, the turn about Z takes X to Y, which the turn about Y leaves
    // alone.
    EXPECT_TRUE(CompareApproximately(r * Vector3f(1, 0, 0), Vector3f(0, 1, 0)));
}

TEST(Quaternionf, MatrixConversionsAgree)
{
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f));
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    const Vector3f v(0.3f, -1.5f, 2.0f);
    // The matrix and the direct vector rotation reach the result by different arithmetic, so they
    // are compared approximately.
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(v), RotateVectorByQuat(q, v)));

    Quaternionf back;
    Matrix3x3ToQuaternion(m, back);
    // No sign has to be fixed here: w is positive in q, and the trace 4w² - 1 is about 0.52, also
    // positive.
    ExpectQuaternion(back, q, 1e-6f);

    Matrix4x4f m4;
    QuaternionToMatrix4x4(q, m4);
    // A pure rotation must leave the last row at 0, 0, 0, 1 and the translation at zero.
    EXPECT_EQ(m4.GetRow(3), Vector4f(0, 0, 0, 1));
    EXPECT_EQ(m4.GetPosition(), Vector3f::zero);
    MatrixToQuaternion(m4, back);
    ExpectQuaternion(back, q, 1e-6f);

    // Trace -1: a half turn about X goes through the second branch.
    Matrix3x3f halfTurn(1, 0, 0, 0, -1, 0, 0, 0, -1);
    Matrix3x3ToQuaternion(halfTurn, back);
    EXPECT_EQ(back, Quaternionf(1, 0, 0, 0));
    // Each axis can be the largest diagonal entry.
    for (int axis = 0; axis < 3; ++axis)
    {
        // At 3 radians the trace is 1 + 2 cos 3, about -0.98. The diagonal entry of the turning
        // axis is 1 and the other two are about -0.99, so each pass makes a different entry the
        // largest.
        Quaternionf turn = AxisQuaternion(axis, 3.0f);
        QuaternionToMatrix3x3(turn, m);
        Matrix3x3ToQuaternion(m, back);
        // A matrix cannot tell q from -q, so the sign that comes back is brought into line with
        // the original. This works because w is cos 1.5, about 0.07, and not zero.
        if (back.w * turn.w < 0.0f)
            back = -back;
        ExpectQuaternion(back, turn, 1e-6f);
    }
}

TEST(Quaternionf, LookRotation)
{
    Quaternionf q(0.1f, 0.2f, 0.3f, 0.4f);
    // A forward direction parallel to up leaves the roll undefined. The call must report failure
    // and leave the caller's quaternion as it was, which the next line checks.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 3, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(q, Quaternionf(0.1f, 0.2f, 0.3f, 0.4f));
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), q));
    // Looking along X with Y up is the quarter turn about Y that takes Z to X.
    ExpectQuaternion(q, AxisQuaternion(1, kPI / 2), 1e-6f);
}

TEST(Quaternionf, Slerp)
{
    Quaternionf a = AxisQuaternion(1, 0.0f);
    Quaternionf b = AxisQuaternion(1, 2.0f);
    // a is no turn and b is a turn of 2 radians, so a quarter of the way is 0.5 radians about the
    // same axis.
    ExpectQuaternion(Slerp(a, b, 0.25f), AxisQuaternion(1, 0.5f), 1e-6f);
    ExpectQuaternion(Slerp(a, b, 0.0f), a, 1e-6f);
    ExpectQuaternion(Slerp(a, b, 1.0f), b, 1e-6f);
    // Close rotations take the normalised lerp.
    Quaternionf near = AxisQuaternion(1, 0.1f);
    Quaternionf halfway = Slerp(a, near, 0.5f);
    EXPECT_NEAR(Magnitude(halfway), 1.0f, 1e-6f);
    // At t = 0.5 the normalised lerp also bisects the angle, so 0.05 radians is the expected value
    // and not an approximation of it.
    ExpectQuaternion(halfway, AxisQuaternion(1, 0.05f), 1e-5f);
    // q and -q are the same rotation: the result is q at any t.
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f));
    // Even t = 1 must give q and not -q: the second argument is brought to the side of the first
    // before blending.
    for (float t : {0.0f, 0.3f, 1.0f})
        ExpectQuaternion(Slerp(q, -q, t), q, 1e-6f);
    // The shorter way round.
    ExpectQuaternion(Slerp(a, -b, 0.25f), AxisQuaternion(1, 0.5f), 1e-6f);
}

// The inverse rotation's unturned shortcut gives the general product's bits
// for every kind of value, signed zeros, denormals and infinities included;
// any other rotation, one with a -0 part too, is the product itself.
TEST(Quaternionf, InverseRotationMatchesTheConjugateProductBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e-40f is a denormal, and -3e38f lies close enough to the float limit that doubling it
    // overflows. Used for x, y and z, the nine values make 729 vectors for each rotation.
    const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 1e-40f, -3e38f, inf, -inf, nan};
    // Two rotations equal the identity under == but carry a -0 part, and the last one, with w =
    // -1, turns nothing either. A shortcut that took them for the identity could get the sign of a
    // zero wrong.
    const Quaternionf rotations[] = {Quaternionf::identity, Quaternionf(-0.0f, 0.0f, 0.0f, 1.0f),
                                     Quaternionf(0.0f, 0.0f, -0.0f, 1.0f), AxisQuaternion(1, 0.7f),
                                     Quaternionf(0.0f, 0.0f, 0.0f, -1.0f)};
    // A NaN compares as NaN alone: which operand's NaN a sum passes on is the
    // compiler's choice of operand order, in the product as much as here.
    auto bits = [](const Vector3f& v)
    {
        std::array<uint32_t, 3> out{};
        const float parts[] = {v.x, v.y, v.z};
        // The cast keeps 0 and -0 apart, and every NaN is mapped to one pattern so that its
        // payload does not count.
        for (int i = 0; i < 3; ++i)
            out[i] = std::isnan(parts[i]) ? 0x7fc00000u : std::bit_cast<uint32_t>(parts[i]);
        return out;
    };
    for (const Quaternionf& q : rotations)
        for (float x : values)
            for (float y : values)
                for (float z : values)
                {
                    const Vector3f v(x, y, z);
                    EXPECT_EQ(bits(InverseRotateVectorByQuat(q, v)),
                              bits(RotateVectorByQuat(Conjugate(q), v)))
                        << "q (" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ") v (" << x << ", "
                        << y << ", " << z << ")";
                }
}

// The inverse turn's unturned shortcut gives the product's bits for every
// kind of part (signed zeros, denormals, infinities and NaNs), under the
// identity and under fathers that only look like it.
TEST(Quaternionf, InverseTurnMatchesTheConjugateProductBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 1.0f, -0.5f, 1e-40f, -3e38f, inf, nan};
    // The last turn is a real one, so the general path is covered along with the identity and its
    // near copies.
    const Quaternionf turns[] = {Quaternionf::identity, Quaternionf(-0.0f, 0.0f, 0.0f, 1.0f),
                                 Quaternionf(0.0f, 0.0f, -0.0f, 1.0f), Quaternionf(0.0f, 0.0f, 0.0f, -1.0f),
                                 AxisQuaternion(1, 0.7f)};
    auto bits = [](const Quaternionf& q)
    {
        std::array<uint32_t, 4> out{};
        for (int i = 0; i < 4; ++i)
            out[i] = std::isnan(q[i]) ? 0x7fc00000u : std::bit_cast<uint32_t>(q[i]);
        return out;
    };
    for (const Quaternionf& turn : turns)
        for (float x : values)
            for (float y : values)
                for (float z : values)
                    for (float w : values)
                    {
                        const Quaternionf q(x, y, z, w);
                        // Eight values in four parts give 4096 quaternions for each turn. The
                        // assertion ends the test at the first mismatch, which keeps a broken
                        // shortcut from flooding the log.
                        ASSERT_EQ(bits(InverseTurnThen(turn, q)), bits(Conjugate(turn) * q))
                            << "turn (" << turn.x << ", " << turn.y << ", " << turn.z << ", " << turn.w
                            << ") q (" << x << ", " << y << ", " << z << ", " << w << ")";
                    }
}

// The turn about z in lanes and the plain per-float form agree to the bit
// (zero signs and infinities included; a NaN lane is a NaN in both, which
// of two NaNs a sum passes on being the processor's choice of operand), for
// the sine and cosine given as numbers and as a pair in memory; the lanes'
// equality is Quaternionf's ==.
TEST(Quaternionf, ATurnAboutZInLanesIsThePlainFormToTheBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternionf rotations[] = {
        Quaternionf::identity,
        Quaternionf(-0.0f, -0.0f, 0.2588190f, 0.9659258f),
        Quaternionf(0, 0, -0.0f, -1.0f),
        Quaternionf(0.1f, -0.7f, 0.3f, 0.6f),
        Quaternionf(inf, 0, 0, 1),
        Quaternionf(0, nan, 0.5f, 0.5f),
        Quaternionf(1e-38f, -3e38f, 2.5f, -0.0f),
    };
    // Each pair is a sine followed by a cosine, so {0, 1} is no turn. The pairs with infinity, NaN
    // and 3e38 are no real angles: they push overflow and NaN through both forms.
    const float turns[][2] = {
        {0.0f, 1.0f}, {-0.0f, 1.0f}, {0.7071068f, 0.7071068f}, {-0.1305262f, 0.9914449f}, {1.0f, -0.0f},
        {inf, 0.5f},  {nan, 1.0f},   {3e38f, -3e38f}};
    auto bits = [](const Quaternionf& q)
    {
        std::array<uint32_t, 4> out;
        for (int i = 0; i < 4; ++i)
            out[size_t(i)] = std::isnan(q[i]) ? 0x7FC00000u : std::bit_cast<uint32_t>(q[i]);
        return out;
    };
    for (const Quaternionf& q : rotations)
        for (const auto& turn : turns)
        {
            const Quaternionf plain = TurnedAboutZPlain(q, turn[0], turn[1]);
            EXPECT_EQ(bits(TurnedAboutZ(q, turn[0], turn[1])), bits(plain))
                << q.x << " " << q.y << " " << q.z << " " << q.w << " by " << turn[0] << " " << turn[1];
            Quaternionf fromPair;
            // The second route loads q and the pair into lanes, turns there and stores the result.
            // It must match the same plain result as the call that takes two numbers.
            StoreQuaternionLanes(fromPair, TurnedAboutZ(LoadQuaternionLanes(q), TurnAboutZLanes(turn)));
            EXPECT_EQ(bits(fromPair), bits(plain)) << "the pair in memory";
            // The lane comparison has to agree with == on whole quaternions, including the
            // rotation with a NaN, which is unequal to everything.
            EXPECT_EQ(QuaternionLanesEqual(LoadQuaternionLanes(plain), LoadQuaternionLanes(q)), plain == q);
        }
    // Zeros of opposite sign count as equal, so the lanes must be compared as floats and not as
    // bits.
    EXPECT_TRUE(QuaternionLanesEqual(LoadQuaternionLanes(Quaternionf(-0.0f, 0, 0, 1)),
                                     LoadQuaternionLanes(Quaternionf(0, -0.0f, 0, 1))));
    // The two operands have identical bits, yet a NaN makes them unequal.
    EXPECT_FALSE(QuaternionLanesEqual(LoadQuaternionLanes(Quaternionf(nan, 0, 0, 1)),
                                      LoadQuaternionLanes(Quaternionf(nan, 0, 0, 1))));
}
