// A joint's rotation as limit-scaled twist and swings: each decomposition
// both ways, the limits, signs, wrapping, the gimbal and twist alignment.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"
#include "tests/support/animation/CountingAllocator.h"

namespace JointDoFTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;

// One node with one axes record, its rotation in a pose of its own.
class OneJoint
{
public:
    // The one node uses record 0, with identity preQ and postQ, positive signs and limits of -1
    // and 1. Under these defaults a twist of 0.5 rad reads as 0.5, so a test changes only the
    // field it is about.
    explicit OneJoint(uint32_t type)
    {
        m_Skeleton = CreateSkeleton(1, 1, m_Allocator);
        m_Pose = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        // Links the node to its axes record. RemoveAxes sets the index to -1, which makes the same
        // node a joint without axes.
        m_Skeleton->nodes[0].axesIndex = 0;
        JointAxes& axes = Axes();
        axes.preQ = QuatIdentity();
        axes.postQ = QuatIdentity();
        axes.sign = float4{1, 1, 1, 1};
        axes.limitMin = float4{-1, -1, -1, 0};
        axes.limitMax = float4{1, 1, 1, 0};
        axes.type = type;
    }
    ~OneJoint()
    {
        // The pose was made from the skeleton, so it goes first, and both go back to the allocator
        // that made them.
        DestroySkeletonPose(m_Pose, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
    }
    JointAxes& Axes() { return m_Skeleton->axes[0]; }
    void RemoveAxes() { m_Skeleton->nodes[0].axesIndex = -1; }
    // A reference into the pose, so a test can write a rotation directly without going through
    // SetJointDoF.
    float4& Rotation() { return (*m_Pose)[0].q; }
    float4 Get() { return GetJointDoF(*m_Skeleton, *m_Pose, 0); }
    void Set(float4 dof) { SetJointDoF(*m_Skeleton, *m_Pose, dof, 0); }
    void Align(float4 reference, float4& q) { AlignTwistAxis(*m_Skeleton, reference, q, 0); }

private:
    CountingAllocator m_Allocator;
    Skeleton* m_Skeleton;
    SkeletonPose* m_Pose;
};

// Builds a unit quaternion from an axis of any nonzero length and an angle in radians. It uses the
// library's sine and cosine, so the expected rotations do not depend on the fixed polynomials
// under test.
float4 AxisAngle(float4 axis, float angle)
{
    float4 q = Normalize(float4{axis[0], axis[1], axis[2], 0}) * Splat(std::sin(angle / 2));
    q[3] = std::cos(angle / 2);
    return q;
}

void ExpectSameRotation(float4 a, float4 b, float tolerance)
{
    // A quaternion and its negation are the same rotation, so b is first brought to a's side.
    // Without this a correct result of opposite sign would fail in every lane.
    const float4 c = SameHemisphere(a, b);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c[i], a[i], tolerance) << "lane " << i;
}

// The loops below run each of these types, 0 being the one with no type constant set.
const uint32_t kTypes[] = {kSwingAfterTwist, kTwistAfterSwing, kEulerXYZ, 0};
// The Euler angles come from the fixed two-term arctangent (within 6e-3 rad),
// the tangent types' from the library's; sines and cosines are fixed
// polynomials everywhere.
float AngleTolerance(uint32_t type)
{
    // In radians. A test that compares scaled values has to divide this by the limit that scaled
    // them.
    return type == kEulerXYZ ? 6e-3f : 2e-3f;
}

TEST(JointDoF, NoAxesReadsTheVectorPartOverWAndZeroGivesTheJointsZeroRotation)
{
    OneJoint joint(0);
    joint.RemoveAxes();
    joint.Rotation() = QuatIdentity();
    const float4 zero = joint.Get();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(zero[i], 0.0f);
    joint.Set(float4{0, 0, 0, 0});
    ExpectSameRotation(joint.Rotation(), QuatIdentity(), 1e-6f);
    // A half turn, whose w is 0. The read divides x by w, so w is replaced by 1e-6 and lane 0
    // becomes 0.6 / 1e-6, about 600000, instead of infinity.
    joint.Rotation() = float4{0.6f, 0, 0.8f, 0};
    EXPECT_FLOAT_EQ(joint.Get()[0], 0.6f / 1e-6f) << "w 0 reads as 1e-6";

    for (uint32_t type : kTypes)
    {
        OneJoint withAxes(type);
        // With preQ and postQ away from the identity, the zero rotation is no longer the identity
        // either, so this shows that a zero input lands on the joint's own rest rotation.
        withAxes.Axes().preQ = AxisAngle(float4{0, 1, 0, 0}, 0.4f);
        withAxes.Axes().postQ = AxisAngle(float4{1, 1, 0, 0}, -0.3f);
        withAxes.Set(float4{0, 0, 0, 0});
        ExpectSameRotation(withAxes.Rotation(), ZeroDoFRotation(withAxes.Axes()), 1e-6f);
    }
}

TEST(JointDoF, TwistIsScaledByTheLimitOnItsSide)
{
    struct Case
    {
        float low, high, twist, reads;
    };
    // A negative twist is divided by the size of the low limit and a positive one by the high
    // limit: with limits -2 and 1, -1 rad reads -1 / 2 = -0.5 while 0.5 rad reads 0.5 / 1 = 0.5.
    const Case cases[] = {
        {-2, 1, -1.0f, -0.5f}, {-2, 1, 0.5f, 0.5f}, {-2, 1, 1.0f, 1.0f},
        {0, 1, -0.4f, 0.0f},   {-1, 0, 0.4f, 0.0f}, // a limit of 0 holds that side at 0
    };
    for (uint32_t type : kTypes)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " twist " << c.twist);
            OneJoint joint(type);
            joint.Axes().limitMin[0] = c.low;
            joint.Axes().limitMax[0] = c.high;
            joint.Rotation() = AxisAngle(float4{1, 0, 0, 0}, c.twist);
            // Only the Euler read goes through the coarse arctangent. The rotation was built with
            // library functions, so the other types must come within 1e-5.
            EXPECT_NEAR(joint.Get()[0], c.reads, type == kEulerXYZ ? AngleTolerance(type) : 1e-5f);
            // The way back adds the error of the fixed sine and cosine, hence the wider tolerance
            // for each type.
            joint.Set(float4{c.reads, 0, 0, 0});
            EXPECT_NEAR(joint.Get()[0], c.reads, AngleTolerance(type)) << "and back";
        }
}

TEST(JointDoF, GetAfterSetGivesTheInputBackWithMirroredSignsAndUnequalLimits)
{
    // Lanes of both signs, zero, and the ends of the range at 1 and -1, so both limits of a joint
    // come into use.
    const float4 inputs[] = {{0.3f, -0.5f, 0.2f, 0},
                             {-0.8f, 0.1f, 0.6f, 0},
                             {0.05f, 0.9f, -0.9f, 0},
                             {0, 0, 0, 0},
                             {1, -1, 0.5f, 0}};
    for (uint32_t type : kTypes)
        for (const float4& dof : inputs)
        {
            SCOPED_TRACE(testing::Message()
                         << "type " << type << " dof " << dof[0] << " " << dof[1] << " " << dof[2]);
            OneJoint joint(type);
            JointAxes& axes = joint.Axes();
            axes.preQ = AxisAngle(float4{0, 0, 1, 0}, 0.3f);
            axes.postQ = AxisAngle(float4{0, 1, 1, 0}, 0.5f);
            // Mirrored signs on all three axes. Set and Get must apply them alike, or the lanes
            // would come back negated.
            axes.sign = float4{-1, -1, -1, 1};
            // The limits differ per lane and per side, so using the wrong one shows up as a wrong
            // scale. For the Euler type, lane 2 at -0.9 is allowed 6e-3 / 0.4 = 0.015.
            axes.limitMin = float4{-0.6f, -1.1f, -0.4f, 0};
            axes.limitMax = float4{0.9f, 0.5f, 1.3f, 0};
            joint.Set(dof);
            const float4 back = joint.Get();
            // An angle's error is read over the limit on its side.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], dof[i],
                            AngleTolerance(type) / (dof[i] < 0 ? -axes.limitMin[i] : axes.limitMax[i]))
                    << "lane " << i;
            // Only three lanes carry angles, and the fourth must be exactly 0.
            EXPECT_EQ(back[3], 0.0f);
        }
}

TEST(JointDoF, AngleBeyondHalfATurnIsWrappedBeforeHalving)
{
    OneJoint joint(0);
    joint.Axes().limitMin[0] = -3.5f;
    joint.Axes().limitMax[0] = 3.5f;
    // An input of 1 asks for 3.5 rad, which is more than half a turn. Taking off a full turn
    // leaves about -2.783 rad, the same rotation reached the other way round.
    const float wrapped = 3.5f - 6.2831855f;
    for (float sign : {1.0f, -1.0f})
    {
        joint.Set(float4{sign, 0, 0, 0});
        ExpectSameRotation(joint.Rotation(), AxisAngle(float4{1, 0, 0, 0}, sign * wrapped), 2e-4f);
        // The read gives the wrapped angle, about -2.783 / 3.5 = -0.795 for an input of 1. Set
        // followed by Get therefore does not return its input once the angle passes half a turn.
        EXPECT_NEAR(joint.Get()[0], sign * wrapped / 3.5f, 1e-3f);
    }
}

TEST(JointDoF, EulerAtTheGimbalPutsTheRollIntoXAndStillRebuildsTheRotation)
{
    OneJoint joint(kEulerXYZ);
    // Limits of half a turn on both sides let each lane cover its whole range, and multiplying a
    // lane by pi gives radians again.
    joint.Axes().limitMin = float4{-3.1415927f, -3.1415927f, -3.1415927f, 0};
    joint.Axes().limitMax = float4{3.1415927f, 3.1415927f, 3.1415927f, 0};
    // X by 0.3, then Y by a right angle, then Z by 0.2.
    const float4 rotation =
        QuatMul(AxisAngle(float4{0, 0, 1, 0}, 0.2f),
                QuatMul(AxisAngle(float4{0, 1, 0, 0}, 1.5707964f), AxisAngle(float4{1, 0, 0, 0}, 0.3f)));
    joint.Rotation() = rotation;
    const float4 dof = joint.Get();
    // With Y at a right angle, X and Z turn about the same line and only their difference remains.
    // Z is set to exactly 0, so X has to carry 0.3 - 0.2 = 0.1 rad.
    EXPECT_EQ(dof[2], 0.0f);
    joint.Set(dof);
    // The angles differ from those that built the rotation, so the rebuilt rotation is compared,
    // not the angles.
    ExpectSameRotation(joint.Rotation(), rotation, 5e-3f);

    // Away from the gimbal all three come back.
    const float4 plain =
        QuatMul(AxisAngle(float4{0, 0, 1, 0}, 0.2f),
                QuatMul(AxisAngle(float4{0, 1, 0, 0}, -0.7f), AxisAngle(float4{1, 0, 0, 0}, 0.3f)));
    joint.Rotation() = plain;
    const float4 angles = joint.Get() * Splat(3.1415927f);
    EXPECT_NEAR(angles[0], 0.3f, AngleTolerance(kEulerXYZ));
    EXPECT_NEAR(angles[1], -0.7f, AngleTolerance(kEulerXYZ));
    EXPECT_NEAR(angles[2], 0.2f, AngleTolerance(kEulerXYZ));
}

TEST(JointDoF, AlignTwistAxisCarriesTheTwistAxisOntoTheReference)
{
    OneJoint joint(kSwingAfterTwist);
    // A turned postQ moves the twist axis away from the joint's own X, so an alignment that
    // ignored postQ would fail.
    joint.Axes().postQ = AxisAngle(float4{0, 0, 1, 0}, 0.6f);
    const float4 reference = AxisAngle(float4{1, 2, 0, 0}, 0.8f);
    // A rotation equal to the reference is already aligned and must come through unchanged.
    float4 same = reference;
    joint.Align(reference, same);
    ExpectSameRotation(same, reference, 1e-6f);

    float4 q = AxisAngle(float4{0, 1, 3, 0}, -1.1f);
    joint.Align(reference, q);
    const float4 x{1, 0, 0, 0};
    // The twist axis is X carried through q and postQ. Only this direction is compared, because
    // the twist about it is not what the alignment fixes.
    const float4 got = QuatRotate(QuatMul(q, joint.Axes().postQ), x);
    const float4 wanted = QuatRotate(QuatMul(reference, joint.Axes().postQ), x);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], wanted[i], 1e-5f);

    joint.RemoveAxes();
    float4 untouched = AxisAngle(float4{0, 1, 0, 0}, 0.5f);
    const float4 before = untouched;
    joint.Align(reference, untouched);
    // Without axes there is no twist axis to align, and a tolerance of 0 asks for exactly the same
    // values.
    ExpectSameRotation(untouched, before, 0);
}
} // namespace
} // namespace JointDoFTests
