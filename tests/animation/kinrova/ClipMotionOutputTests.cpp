// Root-motion output records: the part selection and the blends of mixers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/motion/ClipMotionOutput.h"

namespace ClipMotionOutputTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;

// Makes a record whose values scale with k, so a single lane tells which input it came from. The
// rotation is normalised from (0, k, 0, 1), which is the identity for k = 0. The elapsed time is
// 0.5 whatever k is.
ClipMotionOutput Filled(float k)
{
    ClipMotionOutput o;
    // The reset gives every field not set below a defined value before the record is copied or
    // blended.
    ResetMotionOutput(o);
    o.elapsedTime = 0.5f;
    o.velocity = float4{k, 2 * k, 0, 0};
    o.angularVelocity = float4{0, k, 0, 0};
    const Xform x{float4{k, k, k, 0}, Normalize(float4{0, k, 0, 1}), Splat(1.0f)};
    o.previousMotionXform = o.motionXform = o.motionStartXform = o.motionStopXform = x;
    o.previousBodyXform = o.leftFootXform = o.rightFootXform = o.targetXform = x;
    o.gravityFactor = k;
    o.horizontalWeight = k;
    for (int i = 0; i < 4; ++i)
        o.footSpeeds[i] = k * float(i + 1);
    return o;
}

TEST(ClipMotionOutputTest, TheSelectionFollowsRootMotionHumanAndTheMaskBits)
{
    struct Case
    {
        bool rootMotion, human;
        bool root, leftFoot, rightFoot;
        bool velocity, motion, body, left, right, humanValues;
    };
    // Root motion alone selects the velocities and the motion transforms. With human set, the root
    // bit selects the motion and body transforms, and each foot bit its own foot. The last row
    // sets all three bits without human, and nothing is copied.
    const Case cases[] = {
        {true, false, false, false, false, true, true, false, false, false, false},
        {false, true, true, false, false, true, false, true, false, false, true},
        {false, true, false, true, false, false, false, false, true, false, true},
        {false, true, false, false, true, false, false, false, false, true, true},
        {false, false, true, true, true, false, false, false, false, false, false},
    };
    // The source is filled with 1 and the destination with 0, so a lane equal to 1 was copied.
    const ClipMotionOutput source = Filled(1.0f);
    for (const Case& c : cases)
    {
        MotionParts parts{c.rootMotion, c.human, HumanPoseMask{{0, 0, 0}}};
        parts.mask.Set(kMaskRootBit, c.root);
        parts.mask.Set(kMaskFirstGoalBit + kLeftFootGoal, c.leftFoot);
        parts.mask.Set(kMaskFirstGoalBit + kRightFootGoal, c.rightFoot);
        ClipMotionOutput d = Filled(0.0f);
        CopyMotionOutput(d, source, parts);
        // The row number comes from the element's address, so c has to be a reference into the
        // array and not a copy.
        const int row = int(&c - cases);
        EXPECT_EQ(d.velocity[0] == 1.0f, c.velocity) << row;
        EXPECT_EQ(d.gravityFactor == 1.0f, c.velocity) << row;
        EXPECT_EQ(d.motionXform.t[0] == 1.0f, c.motion) << row;
        EXPECT_EQ(d.motionStopXform.t[0] == 1.0f, c.motion) << row;
        EXPECT_EQ(d.previousBodyXform.t[0] == 1.0f, c.body) << row;
        EXPECT_EQ(d.targetXform.t[0] == 1.0f, c.body) << row;
        EXPECT_EQ(d.leftFootXform.t[0] == 1.0f, c.left) << row;
        EXPECT_EQ(d.rightFootXform.t[0] == 1.0f, c.right) << row;
        EXPECT_EQ(d.horizontalWeight == 1.0f, c.humanValues) << row;
        EXPECT_EQ(d.footSpeeds[3] == 4.0f, c.humanValues) << row;
        EXPECT_EQ(d.elapsedTime, 0.5f) << "never copied";
        EXPECT_EQ(d.previousMotionXform.t[0], 0.0f) << "never copied";
    }
}

TEST(ClipMotionOutputTest, AccumulationCorrectsTheHemisphereAndNormalisationFillsMissingWeight)
{
    const MotionParts all{true, true, FullHumanPoseMask()};
    ClipMotionOutput a = Filled(1.0f), b = Filled(1.0f);
    // A quaternion and its negative are the same rotation, yet 0.5 * q + 0.5 * -q is zero. The
    // accumulation has to flip one of them for the sum to keep a direction.
    b.motionXform.q = -a.motionXform.q;
    ClipMotionOutput sum;
    ClearMotionOutputForBlend(sum);
    AccumulateMotionOutput(sum, a, all, 0.5f);
    AccumulateMotionOutput(sum, b, all, 0.5f);
    NormalizeMotionOutput(sum, all, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(sum.motionXform.q[i], a.motionXform.q[i], 1e-6f);

    // 0.6 of one identity-rotation input: rotations 0.4 towards identity (the
    // same here), translations stay at 0.6, the gravity factor is divided.
    ClipMotionOutput one = Filled(2.0f);
    one.motionXform.q = QuatIdentity();
    // The sum still holds the first blend and has to be cleared before it takes another.
    ClearMotionOutputForBlend(sum);
    AccumulateMotionOutput(sum, one, all, 0.6f);
    NormalizeMotionOutput(sum, all, 0.6f);
    EXPECT_NEAR(sum.motionXform.q[3], 1.0f, 1e-6f);
    // The translation is 2 * 0.6 = 1.2 and is not divided by the weight, unlike the gravity
    // factor, where 1.2 / 0.6 gives back 2.
    EXPECT_FLOAT_EQ(sum.motionXform.t[0], 1.2f);
    EXPECT_FLOAT_EQ(sum.velocity[0], 1.2f);
    EXPECT_FLOAT_EQ(sum.gravityFactor, 2.0f);
    EXPECT_FLOAT_EQ(sum.horizontalWeight, 2.0f);

    // Foot speeds take the larger value lane by lane.
    ClipMotionOutput slow = Filled(1.0f), fast = Filled(3.0f);
    fast.footSpeeds[0] = 0.0f;
    // The weight does not scale foot speeds: lane 1 becomes the larger of 2 and 6, although the
    // input's weight is only 0.1.
    AccumulateMotionOutput(slow, fast, all, 0.1f);
    EXPECT_EQ(slow.footSpeeds[0], 1.0f);
    EXPECT_EQ(slow.footSpeeds[1], 6.0f);
}

TEST(ClipMotionOutputTest, LerpAtWeightOneOrNaNCopiesExactly)
{
    const MotionParts all{true, true, FullHumanPoseMask()};
    // A weight above one and a NaN take the same path as one, so neither extrapolates nor spreads
    // NaN into the record.
    for (float w : {1.0f, 2.0f, std::nanf("")})
    {
        ClipMotionOutput a = Filled(1.0f);
        const ClipMotionOutput b = Filled(3.0f);
        LerpMotionOutput(a, b, all, w);
        // The bytes are compared because a blend followed by a normalisation could leave rounding
        // differences that a tolerance would hide.
        EXPECT_EQ(std::memcmp(&a.motionXform, &b.motionXform, sizeof(Xform)), 0) << w;
        EXPECT_EQ(a.footSpeeds[2], b.footSpeeds[2]) << w;
    }
    ClipMotionOutput a = Filled(1.0f);
    LerpMotionOutput(a, Filled(3.0f), all, 0.25f);
    // The velocity blends as 1 + 0.25 * (3 - 1) = 1.5, whereas the foot speed goes straight to the
    // larger input, 3.
    EXPECT_FLOAT_EQ(a.velocity[0], 1.5f);
    EXPECT_FLOAT_EQ(a.footSpeeds[0], 3.0f) << "foot speeds never decrease";
}

TEST(ClipMotionOutputTest, VelocitiesRoundTripThroughDeltasAndZeroTimeGivesZero)
{
    ClipMotionOutput o;
    ResetMotionOutput(o);
    o.elapsedTime = 0.5f;
    const float angle = 0.8f;
    // A quaternion holds the sine and cosine of half the angle, so this is a turn of 0.8 radians
    // about y.
    const float4 delta{0, std::sin(angle / 2), 0, std::cos(angle / 2)};
    SetVelocitiesFromDelta(o, Xform{float4{1, 2, 3, 0}, delta, Splat(1.0f)});
    // Velocities are the delta divided by the elapsed time: 3 / 0.5 = 6 along z and 0.8 / 0.5 =
    // 1.6 radians per second about y.
    EXPECT_FLOAT_EQ(o.velocity[2], 6.0f);
    EXPECT_NEAR(o.angularVelocity[1], angle / 0.5f, 3e-3f) << "within the arcsine's approximation";
    const Xform back = MotionDeltaXform(o);
    // The way back multiplies by the same elapsed time: 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(back.t[1], 2.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back.q[i], delta[i], 1e-3f);

    // A zero elapsed time cannot be divided by; the velocities become zero, and the delta rotation
    // read back is the identity, with w = 1.
    o.elapsedTime = 0.0f;
    SetVelocitiesFromDelta(o, Xform{float4{1, 2, 3, 0}, delta, Splat(1.0f)});
    EXPECT_EQ(o.velocity[2], 0.0f);
    EXPECT_EQ(o.angularVelocity[1], 0.0f);
    EXPECT_EQ(MotionDeltaRotation(o)[3], 1.0f);
}
} // namespace
} // namespace ClipMotionOutputTests
