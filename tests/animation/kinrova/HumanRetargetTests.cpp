// A human pose realised on the test humanoid, and the IK pass on the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "runtime/animation/kinrova/human/HumanIK.h"
#include "runtime/animation/kinrova/human/HumanRetarget.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace HumanRetargetTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::MakeTestHumanPose;
using animation_test::TestHumanoid;

// The axis need not have unit length; it is normalised first. An angle of 0.7 about y gives about
// (0, 0.343, 0, 0.939), the sine and cosine of 0.35.
float4 AxisAngle(float4 axis, float angle)
{
    float4 q = Normalize(float4{axis[0], axis[1], axis[2], 0}) * Splat(std::sin(angle / 2));
    q[3] = std::cos(angle / 2);
    return q;
}

void ExpectNear(float4 a, float4 b, float tolerance, int lanes = 3)
{
    for (int i = 0; i < lanes; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "lane " << i;
}

void ExpectSameRotation(float4 a, float4 b, float tolerance)
{
    ExpectNear(SameHemisphere(a, b), a, tolerance, 4);
}

// A pose with moderate muscles (so that limbs stay bent and reachable) and
// no IK requests.
HumanPose QuietPose(int seed)
{
    HumanPose pose = MakeTestHumanPose(seed);
    for (float& m : pose.muscles)
        m *= 0.3f;
    // Goal positions and rotations stay filled in, so a test can switch on a single weight and
    // have just that request act.
    for (HumanGoal& goal : pose.goals)
        goal.weightT = goal.weightR = goal.hintWeight = 0;
    pose.lookAtWeight = float4{0, 0, 0, 0};
    return pose;
}

// Each test gets a fresh humanoid and three poses on one allocator, so changes to m_Human do not
// reach the next test.
class Retarget : public testing::Test
{
protected:
    Retarget() : m_Humanoid(m_Allocator), m_Human(m_Humanoid.GetHuman())
    {
        for (SkeletonPose*& pose : m_Poses)
            pose = CreateSkeletonPose(m_Humanoid.GetSkeleton(), m_Allocator);
    }
    ~Retarget() override
    {
        for (SkeletonPose* pose : m_Poses)
            DestroySkeletonPose(pose, m_Allocator);
    }
    const Skeleton& Skel() const { return m_Humanoid.GetSkeleton(); }
    SkeletonPose& Local() { return *m_Poses[0]; }
    SkeletonPose& Global() { return *m_Poses[1]; }
    SkeletonPose& Scratch() { return *m_Poses[2]; }
    int32_t Node(int32_t bone) const { return m_Humanoid.NodeOf(bone); }
    // Leaves three results: joint transforms in Local, matching globals in Global, and in m_Work
    // the human pose with avatarX and the human's scale applied to root and goals. SolveHumanIK
    // takes that m_Work, so Run has to come before it.
    void Run(const HumanPose& a, const HumanPose* b, const Xform& avatarX)
    {
        HumanPoseToSkeleton(m_Human, a, b, avatarX, m_Work, Local(), Global());
        ComputeGlobalPose(Skel(), Local(), Global());
    }
    std::vector<Xform> LocalCopy()
    {
        return std::vector<Xform>(Local().transforms.begin(), Local().transforms.end());
    }
    // Compares bytes, so even a rounding change counts. x has to come from LocalCopy, because its
    // size decides how much is read.
    bool LocalIs(const std::vector<Xform>& x)
    {
        return std::memcmp(x.data(), Local().transforms.begin(), x.size() * sizeof(Xform)) == 0;
    }

    // Members are built in this order and destroyed in reverse: the humanoid needs the allocator,
    // and m_Human refers into the humanoid. The destructor body returns the poses while the
    // allocator still exists.
    CountingAllocator m_Allocator;
    TestHumanoid m_Humanoid;
    Human& m_Human;
    HumanPose m_Work;
    SkeletonPose* m_Poses[3];
};

TEST_F(Retarget, MusclesOfAbsentBonesFoldIntoTheirNeighbours)
{
    struct Case
    {
        int32_t bone;
        struct Fold
        {
            // A fold adds share times muscle from to muscle into and zeroes from; -1 marks an
            // unused entry. For the left shoulder, muscle 36 becomes 0.37 + 0.15 × 0.35 = 0.4225
            // and muscle 34 becomes 0.
            int32_t into, from;
            float share;
        } folds[3];
    };
    const Case cases[] = {
        {kNeck, {{9, 6, 1}, {10, 7, 1}, {11, 8, 1}}},
        {kChest, {{0, 3, 1}, {1, 4, 1}, {2, 5, 1}}},
        {kLeftShoulder, {{36, 34, 0.15f}, {37, 35, 0.28125f}, {-1, -1, 0}}},
        {kRightShoulder, {{45, 43, 0.15f}, {46, 44, 0.28125f}, {-1, -1, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(HumanBoneName(c.bone));
        HumanPose pose = QuietPose(1);
        for (int32_t m = 0; m < kHumanMuscleCount; ++m)
            pose.muscles[m] = 0.01f * float(m + 1);
        const HumanPose before = pose;
        MergeMissingBoneMuscles(m_Human, pose);
        EXPECT_EQ(std::memcmp(pose.muscles, before.muscles, sizeof(pose.muscles)), 0) << "all bones present";
        const int32_t node = m_Human.boneIndex[c.bone];
        // -1 marks the bone as absent. The node is put back right after the merge because the next
        // case works on the same human.
        m_Human.boneIndex[c.bone] = -1;
        MergeMissingBoneMuscles(m_Human, pose);
        m_Human.boneIndex[c.bone] = node;
        int32_t changed = 0;
        for (const auto& fold : c.folds)
            if (fold.into >= 0)
            {
                EXPECT_FLOAT_EQ(pose.muscles[fold.into],
                                before.muscles[fold.into] + fold.share * before.muscles[fold.from]);
                EXPECT_EQ(pose.muscles[fold.from], 0.0f);
                changed += 2;
            }
        int32_t same = 0;
        for (int32_t m = 0; m < kHumanMuscleCount; ++m)
            same += pose.muscles[m] == before.muscles[m] ? 1 : 0;
        EXPECT_EQ(same, kHumanMuscleCount - changed);
    }
}

TEST_F(Retarget, MassPointsAreAlikeOnBothSidesAndFallBackWithoutTheChest)
{
    const SkeletonPose& rest = m_Humanoid.GetGlobalPose();
    const auto mirrored = [](float4 v) { return float4{-v[0], v[1], v[2], v[3]}; };
    const int32_t pairs[][2] = {{kLeftUpperLeg, kRightUpperLeg}, {kLeftLowerLeg, kRightLowerLeg},
                                {kLeftShoulder, kRightShoulder}, {kLeftUpperArm, kRightUpperArm},
                                {kLeftLowerArm, kRightLowerArm}, {kLeftHand, kRightHand}};
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(HumanBoneName(pair[0]));
        ExpectNear(BodyMassPoint(m_Human, rest, pair[0]), mirrored(BodyMassPoint(m_Human, rest, pair[1])),
                   1e-6f);
    }
    const float4 forearm = rest[size_t(Node(kLeftLowerArm))].t, hand = rest[size_t(Node(kLeftHand))].t;
    ExpectNear(BodyMassPoint(m_Human, rest, kLeftLowerArm), (forearm + hand) * Splat(0.5f), 1e-6f);

    const int32_t chest = m_Human.boneIndex[kChest];
    m_Human.boneIndex[kChest] = -1;
    const float4 spine = rest[size_t(Node(kSpine))].t;
    const float4 arms = rest[size_t(Node(kLeftUpperArm))].t + rest[size_t(Node(kRightUpperArm))].t;
    // The shares add up to one, 0.1 for the spine and 0.45 for each upper arm, so the point moves
    // along with the body wherever it stands.
    ExpectNear(BodyMassPoint(m_Human, rest, kSpine), spine * Splat(0.1f) + arms * Splat(0.45f), 1e-6f);
    m_Human.boneIndex[kChest] = chest;
}

// The body frame's axes are not quite orthogonal once the limbs move, so its
// rotation follows the root exactly only in a symmetric pose; the centre of
// mass follows it in any.
TEST_F(Retarget, TheRootOfThePoseBecomesTheBodysCentreAndFrame)
{
    for (int seed : {1, 2, 3})
        for (bool still : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (still ? " still" : " moving"));
            HumanPose pose = QuietPose(seed);
            if (still)
                std::fill(std::begin(pose.muscles), std::end(pose.muscles), 0.0f);
            const Xform avatarX{float4{0.5f, 0, -1, 0}, AxisAngle(float4{0, 1, 0, 0}, 0.7f), Splat(1.0f)};
            Run(pose, nullptr, avatarX);
            // ComputeBodyX measures centre and frame back from the finished skeleton, so this
            // checks the result and not just the numbers passed in.
            const Xform body = ComputeBodyX(m_Human, Global());
            const Xform root = XformMul(avatarX, pose.rootX);
            ExpectNear(body.t, root.t, 1e-5f);
            if (still)
                ExpectSameRotation(body.q, root.q, 1e-5f);
            ExpectNear(m_Work.rootX.t, root.t, 1e-6f);
            // The joints follow the muscles.
            ExpectNear(GetJointDoF(Skel(), Local(), Node(kLeftUpperArm)), BoneDoF(pose, kLeftUpperArm),
                       3e-3f);
        }
}

TEST_F(Retarget, ScaleDoublesRootGoalAndTranslationOffsetsAndFootGoalsMoveBackAlongTheirAxis)
{
    HumanPose pose = QuietPose(4);
    const Xform avatarX{float4{0, 0.2f, 0, 0}, AxisAngle(float4{0, 1, 0, 0}, -0.4f), Splat(1.0f)};
    pose.translationDoF[0] = float4{0.05f, 0, 0, 0}; // the spine
    m_Human.scale = 2;
    m_Human.hasTranslationDoF = 1;
    Run(pose, nullptr, avatarX);
    Xform doubled = pose.rootX;
    // Scale applies within the avatar's space, before avatarX. A root height of 1 ends at 2 × 1 +
    // 0.2 = 2.2; doubling afterwards would give 2.4 because the avatar's own offset would grow
    // too.
    doubled.t = doubled.t * float4{2, 2, 2, 1};
    ExpectNear(m_Work.rootX.t, XformMul(avatarX, doubled).t, 1e-5f);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
    {
        SCOPED_TRACE(g);
        Xform goal = pose.goals[g].goalX;
        goal.t = goal.t * float4{2, 2, 2, 1};
        Xform expected = XformMul(avatarX, goal);
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            // A foot goal is shifted from the given point by the axis length against the goal's
            // own x axis, so with length 0.1 and scale 1 it lands 0.1 behind. Hand goals stay
            // where they are.
            const float length = NodeAxes(Skel(), Node(g == kLeftFootGoal ? kLeftFoot : kRightFoot))->length;
            expected.t = expected.t - QuatRotate(expected.q, float4{expected.s[0] * length, 0, 0, 0});
        }
        ExpectNear(m_Work.goals[g].goalX.t, expected.t, 1e-5f);
    }
    // The spine sits 2 × 0.05 along its parent's frame from where it was.
    const float4 rest = m_Humanoid.GetDefaultPose()[size_t(Node(kSpine))].t;
    EXPECT_NEAR(Length3(Local()[size_t(Node(kSpine))].t - rest), 0.1f, 1e-5f);
}

TEST_F(Retarget, WithASecondPoseTheBodyIsPlacedByTheFirstAndTheJointsFollowTheSecond)
{
    const HumanPose a = QuietPose(5), b = QuietPose(6);
    const Xform avatarX = XformIdentity();
    Run(a, nullptr, avatarX);
    const Xform hipsFromA = Local()[size_t(Node(kHips))];
    Run(b, nullptr, avatarX);
    const float4 armFromB = Local()[size_t(Node(kLeftLowerArm))].q;
    Run(a, &b, avatarX);
    EXPECT_EQ(std::memcmp(&Local()[size_t(Node(kHips))], &hipsFromA, sizeof(Xform)), 0);
    ExpectSameRotation(Local()[size_t(Node(kLeftLowerArm))].q, armFromB, 0);
    // Goals come from the second pose. With an identity avatar and a hand goal, which has no foot
    // shift, the position can be compared directly.
    ExpectNear(m_Work.goals[kLeftHandGoal].goalX.t, b.goals[kLeftHandGoal].goalX.t, 1e-6f);
}

TEST_F(Retarget, IKWithoutWeightsChangesNothing)
{
    HumanPose pose = QuietPose(7);
    Run(pose, nullptr, XformIdentity());
    const std::vector<Xform> before = LocalCopy();
    SolveHumanIK(m_Human, m_Work, Local(), Global(), Scratch());
    EXPECT_TRUE(LocalIs(before));

    // NaN weights and goals count as none.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // A NaN fails every ordered comparison, so a test for weight <= 0 would let it through, and a
    // NaN position would spread into the joints computed from it.
    for (HumanGoal& goal : m_Work.goals)
    {
        goal.weightT = goal.weightR = goal.hintWeight = kNaN;
        goal.goalX.t = float4{kNaN, 0, 0, 0};
    }
    m_Work.lookAtWeight = float4{kNaN, kNaN, kNaN, kNaN};
    SolveHumanIK(m_Human, m_Work, Local(), Global(), Scratch());
    EXPECT_TRUE(LocalIs(before));
}

TEST_F(Retarget, AReachableHandGoalAtFullWeightPutsTheHandOnIt)
{
    HumanPose pose = QuietPose(8);
    const Xform avatarX{float4{1, 0, 2, 0}, AxisAngle(float4{0, 1, 0, 0}, 0.3f), Splat(1.0f)};
    Run(pose, nullptr, avatarX);
    const float4 shoulder = Global()[size_t(Node(kLeftUpperArm))].t;
    // Offset from the shoulder so the distance is known, about 0.38, whatever the pose and avatar
    // are. Goals in m_Work are in the same space as Global, hence no conversion.
    const float4 goal = shoulder + float4{0.2f, -0.25f, 0.2f, 0};
    HumanPose work = m_Work;
    work.goals[kLeftHandGoal].goalX.t = goal;
    work.goals[kLeftHandGoal].weightT = 1;
    SolveHumanIK(m_Human, work, Local(), Global(), Scratch());
    SkeletonPose& fresh = Scratch();
    // Recomputed from Local, so the hand is checked on the joints themselves; the second check
    // then shows that the solver also updated Global.
    ComputeGlobalPose(Skel(), Local(), fresh);
    EXPECT_LT(Length3(fresh[size_t(Node(kLeftHand))].t - goal), 2e-3f);
    EXPECT_LT(Length3(Global()[size_t(Node(kLeftHand))].t - goal), 2e-3f) << "the global pose follows";
}

TEST_F(Retarget, FullRotationWeightGivesTheEndBoneTheGoalFrameAndMovesItsTwistUp)
{
    HumanPose pose = QuietPose(9);
    Run(pose, nullptr, XformIdentity());
    HumanPose work = m_Work;
    const float4 goalFrame = Normalize(float4{0.3f, -0.2f, 0.6f, 0.7f});
    work.goals[kRightHandGoal].goalX.q = goalFrame;
    work.goals[kRightHandGoal].weightR = 1;
    // The hand's twist were it simply turned to the goal.
    const int32_t forearm = Node(kRightLowerArm);
    SkeletonPose& turned = Scratch();
    CopySkeletonPose(Local(), turned);
    // A bone's frame is its global rotation times postQ. Solving for the rotation gives goalFrame
    // times the conjugate of postQ, and the conjugate of the forearm's rotation in front turns it
    // into the hand's local one.
    turned[size_t(Node(kRightHand))].q =
        Normalize(QuatMul(QuatConj(Global()[size_t(forearm)].q),
                          QuatMul(goalFrame, QuatConj(NodeAxes(Skel(), Node(kRightHand))->postQ))));
    // Lane 0 is the twist. It has to be read before the solve, which is handed the same Scratch
    // pose.
    const float twistTurned = GetJointDoF(Skel(), turned, Node(kRightHand))[0];
    // Without a clear twist to begin with, the halving checked at the end would prove nothing, so
    // the test stops here.
    ASSERT_GT(std::fabs(twistTurned), 0.2f);
    SolveHumanIK(m_Human, work, Local(), Global(), Scratch());
    SkeletonPose& fresh = Scratch();
    ComputeGlobalPose(Skel(), Local(), fresh);
    const int32_t hand = Node(kRightHand);
    const float4 frame = Normalize(QuatMul(fresh[size_t(hand)].q, NodeAxes(Skel(), hand)->postQ));
    // Moving twist to the forearm must not change the hand's final orientation: the forearm turns
    // more, the hand less, and their product stays the goal frame.
    ExpectSameRotation(frame, goalFrame, 1e-4f);
    // One pass of the transfer moves most of it, not all.
    EXPECT_LT(std::fabs(GetJointDoF(Skel(), Local(), hand)[0]), 0.5f * std::fabs(twistTurned))
        << "the hand's twist went to the forearm";
}

TEST_F(Retarget, HintsWorkWithoutAPositionGoalAndTheHandsDefaultHintIsTheElbow)
{
    HumanPose pose = QuietPose(10);
    Run(pose, nullptr, XformIdentity());
    const float4 hint = DefaultHintPosition(m_Human, Global(), kLeftHandGoal);
    EXPECT_EQ(std::memcmp(&Global()[size_t(Node(kLeftLowerArm))].t, &hint, sizeof(float4)), 0);
    const float4 knee = Global()[size_t(Node(kLeftLowerLeg))].t;
    EXPECT_NEAR(Length3(DefaultHintPosition(m_Human, Global(), kLeftFootGoal) - knee), 0.25f, 1e-5f);

    HumanPose work = m_Work;
    const float4 elbow = Global()[size_t(Node(kLeftLowerArm))].t;
    work.goals[kLeftHandGoal].hintT = elbow + float4{0, -1, 1, 0};
    // weightT stays 0, so a change in the arm below comes from the hint alone.
    work.goals[kLeftHandGoal].hintWeight = 0.5f;
    const float4 armBefore = Local()[size_t(Node(kLeftUpperArm))].q;
    SolveHumanIK(m_Human, work, Local(), Global(), Scratch());
    const float4 change = Local()[size_t(Node(kLeftUpperArm))].q - armBefore;
    // The dot product of the difference with itself is a squared length, so the arm's quaternion
    // must have moved by more than 1e-4.
    EXPECT_GT(Dot(change, change), 1e-8f);
}

TEST_F(Retarget, LookAtTurnsTheHeadTowardTheTarget)
{
    HumanPose pose = QuietPose(11);
    Run(pose, nullptr, XformIdentity());
    const int32_t head = Node(kHead);
    const auto facingError = [&](float4 target)
    {
        const float4 frame = Normalize(QuatMul(Global()[size_t(head)].q, NodeAxes(Skel(), head)->postQ));
        // The head faces along the negative y axis of its frame, which is the global rotation
        // times postQ.
        const float4 facing = QuatRotate(frame, float4{0, -1, 0, 0});
        const float4 to = target - Global()[size_t(head)].t;
        // Rounding can push the cosine just past 1, where acos gives NaN; the clamp prevents that.
        return std::acos(Clamp(Dot3(facing, to) / (Length3(facing) * Length3(to)), -1, 1));
    };
    const float4 target = Global()[size_t(head)].t + float4{1.5f, 0.5f, 2, 0};
    const float before = facingError(target);
    HumanPose work = m_Work;
    work.lookAtPosition = target;
    work.lookAtWeight = float4{0, 0.5f, 1, 1};
    SolveHumanIK(m_Human, work, Local(), Global(), Scratch());
    // The lambda reads Global anew, so this call measures the solved pose. The angle has to shrink
    // to less than half, not vanish.
    EXPECT_LT(facingError(target), before * 0.5f);
}
} // namespace
} // namespace HumanRetargetTests
