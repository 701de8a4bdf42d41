// The limb solvers: stretch, the weighted two-bone solve, the hint, moving
// twist between bones, and limbs they must leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "runtime/animation/kinrova/human/LimbSolvers.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace LimbSolverTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::TestHumanoid;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Uses the first three lanes only, so a difference in w does not count as distance.
float Distance(float4 a, float4 b)
{
    return Length3(a - b);
}

void ExpectSameRotation(float4 a, float4 b, float tolerance)
{
    // Brings b to a's side first, since q and -q are the same rotation and a solver may return
    // either.
    const float4 c = SameHemisphere(a, b);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c[i], a[i], tolerance) << "lane " << i;
}

// A root and three nodes, top, middle and end: the middle at (0.5, offset, 0)
// from the top, the end at (1, 0, 0), so the limb is bent by offset.
class Limb : public testing::Test
{
protected:
    // Indices of the limb's nodes. Node 0 is the root above them.
    static constexpr int32_t kTop = 1, kMiddle = 2, kEnd = 3;

    // Starts from a fresh limb on every call, so a test can build several in a row. The end's
    // local offset undoes the middle's, which keeps the end at (1, 0, 0) from the top for any
    // bend. The limb itself grows a little with it: 2 * sqrt(0.25 + 0.15 * 0.15), about 1.044, for
    // 0.15.
    void Build(float offset)
    {
        Clear();
        m_Skeleton = CreateSkeleton(4, 0, m_Allocator);
        // Each node hangs from the one before it, giving the chain root, top, middle, end.
        for (int32_t i = 1; i < 4; ++i)
            m_Skeleton->nodes[size_t(i)].parentIndex = i - 1;
        m_Local = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        m_Global = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        (*m_Local)[kTop].t = float4{0.2f, 1, 0, 0};
        (*m_Local)[kMiddle].t = float4{0.5f, offset, 0, 0};
        (*m_Local)[kEnd].t = float4{0.5f, -offset, 0, 0};
        // The solvers take both poses, so the global one has to match the local one before the
        // first call.
        ComputeGlobalPose(*m_Skeleton, *m_Local, *m_Global);
    }
    // Runs before the first Build, when all three pointers are null, and again from TearDown.
    // Resetting the pointers keeps a second call from destroying the same records twice.
    void Clear()
    {
        DestroySkeletonPose(m_Global, m_Allocator);
        DestroySkeletonPose(m_Local, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
        m_Skeleton = nullptr;
        m_Local = m_Global = nullptr;
    }
    void TearDown() override { Clear(); }
    float4 Top() const { return (*m_Global)[kTop].t; }
    // Compares bit for bit, so even a rotation rewritten with its sign turned or its last digit
    // rounded counts as a change.
    bool LocalUnchangedFrom(const std::vector<Xform>& before) const
    {
        return std::memcmp(before.data(), m_Local->transforms.begin(), before.size() * sizeof(Xform)) == 0;
    }
    std::vector<Xform> LocalCopy() const
    {
        return std::vector<Xform>(m_Local->transforms.begin(), m_Local->transforms.end());
    }

    CountingAllocator m_Allocator;
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;
};

TEST_F(Limb, StretchGrowsTheLowerBonesOnlyPastTheStartOfTheStretch)
{
    struct Case
    {
        float ratio, factor;
    };
    // Limb length 1, stretch 0.05: stretching starts at 0.95 and is full at 1.05.
    const Case cases[] = {{1.2f, 1.05f}, {1.05f, 1.05f}, {1.0f, 1.0125f}, {0.9f, 1.0f}};
    // Between the two ends the growth is quadratic. At a ratio of 1.0 the goal is halfway from
    // 0.95 to 1.05, so the factor is 1 + 0.05 * 0.5 * 0.5 = 1.0125. Past 1.05 it stays at 1.05.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        Build(0);
        // With no bend the limb is exactly 1 long, so the ratio is also the distance from the top
        // to the goal.
        StretchLimb(*m_Skeleton, kTop, kMiddle, kEnd, Top() + float4{c.ratio, 0, 0, 0}, 0.05f, *m_Local,
                    *m_Global);
        EXPECT_NEAR((*m_Local)[kMiddle].t[0], 0.5f * c.factor, 1e-6f);
        EXPECT_NEAR((*m_Local)[kEnd].t[0], 0.5f * c.factor, 1e-6f);
        // The top joint's own offset places the limb on its parent and must not be stretched with
        // the bones.
        EXPECT_EQ((*m_Local)[kTop].t[0], 0.2f);
        EXPECT_NEAR(Distance((*m_Global)[kEnd].t, Top()), c.factor, 1e-5f) << "the chain is refreshed";
    }
}

TEST_F(Limb, TwoBoneSolveReachesAtFullWeightAndRestoresAtNone)
{
    // The goals lie about 0.70, 0.58 and 0.54 from the top, all well within the limb's length of
    // about 1.044, so full weight can reach them.
    const float4 goals[] = {{0.6f, 0.3f, 0.2f, 0}, {0.3f, -0.4f, -0.3f, 0}, {0.0f, 0.2f, 0.5f, 0}};
    for (const float4& offset : goals)
    {
        Build(0.15f);
        const float4 goal = Top() + offset;
        SolveTwoBoneLimb(*m_Skeleton, kTop, kMiddle, kEnd, goal, *m_Local, *m_Global, 1.0f);
        EXPECT_LT(Distance((*m_Global)[kEnd].t, goal), 2e-3f);
        // The global pose handed back is the limb's.
        SkeletonPose* fresh = CreateSkeletonPose(*m_Skeleton, m_Allocator);
        // Works the global pose out again from the solved local one. A solver that moved the
        // joints but returned an old global pose would pass the goal check in one pose only.
        ComputeGlobalPose(*m_Skeleton, *m_Local, *fresh);
        EXPECT_LT(Distance((*fresh)[kEnd].t, (*m_Global)[kEnd].t), 1e-5f);
        DestroySkeletonPose(fresh, m_Allocator);

        // The solve above changed the limb, so the run at weight 0 needs a new one to compare
        // with.
        Build(0.15f);
        const std::vector<Xform> before = LocalCopy();
        // At weight 0 the goal must have no effect. The rotations are compared within a small
        // tolerance and not by bits, as blending back may round them.
        SolveTwoBoneLimb(*m_Skeleton, kTop, kMiddle, kEnd, goal, *m_Local, *m_Global, 0.0f);
        for (int32_t node : {kTop, kMiddle})
            ExpectSameRotation((*m_Local)[size_t(node)].q, before[size_t(node)].q, 1e-6f);
    }
}

TEST_F(Limb, HintTurnsOnlyALimbBentByMoreThanTheThreshold)
{
    struct Case
    {
        const char* name;
        float offset;
        bool turns;
    };
    // Threshold 5 % of the limb's length (about 1).
    const Case cases[] = {{"straight", 0, false}, {"5 %", 0.05f, false}, {"11 %", 0.11f, true}};
    // For the 5 % case the limb is 2 * sqrt(0.25 + 0.0025), about 1.005 long, so the threshold is
    // about 0.0502 and a bend of 0.05 stays just below it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(c.offset);
        const std::vector<Xform> before = LocalCopy();
        // The hint lies straight out along Z from the middle of the line between top and end,
        // while the limb is bent along Y, so a full turn of the hint is a quarter turn about that
        // line.
        ApplyLimbHint(*m_Skeleton, kTop, kMiddle, kEnd, Top() + float4{0.5f, 0, 1, 0}, *m_Local, *m_Global,
                      1.0f, 0.05f);
        if (!c.turns)
        {
            // A limb that is too straight has no clear bend direction to turn, so it must be left
            // alone to the last bit.
            EXPECT_TRUE(LocalUnchangedFrom(before));
            continue;
        }
        // Full weight: the middle joint now points at the hint, the end stays.
        const float4 middle = (*m_Global)[kMiddle].t - Top();
        EXPECT_NEAR(middle[1], 0, 1e-5f);
        // The bend moves from Y to Z and keeps its size, because the limb only turns about the
        // line from top to end.
        EXPECT_NEAR(middle[2], c.offset, 1e-5f);
        EXPECT_LT(Distance((*m_Global)[kEnd].t, Top() + float4{1, 0, 0, 0}), 1e-5f);
    }

    // A hint straight opposite the bend turns the limb half round its axis
    // rather than leaving a rotation of length 0.
    Build(0.2f);
    // The bend points along +Y and the hint along -Y, so the two directions cancel and the turning
    // axis cannot come from their cross product.
    ApplyLimbHint(*m_Skeleton, kTop, kMiddle, kEnd, Top() + float4{0.5f, -1, 0, 0}, *m_Local, *m_Global, 1.0f,
                  0.05f);
    EXPECT_NEAR(Dot((*m_Local)[kTop].q, (*m_Local)[kTop].q), 1.0f, 1e-5f);
    // The middle goes from 0.2 above the line to 0.2 below it.
    EXPECT_NEAR(((*m_Global)[kMiddle].t - Top())[1], -0.2f, 1e-5f);
}

TEST(ShortestArc, CarriesOneDirectionOntoAnotherEvenWhenOpposite)
{
    // The inputs are not of unit length, since only their directions matter. The last three pairs
    // are exactly opposite, where any axis across the first direction will do.
    const float4 cases[][2] = {{{1, 0, 0, 0}, {0, 0, 2, 0}},
                               {{0.3f, -0.2f, 0.9f, 0}, {-0.1f, 0.4f, 0.2f, 0}},
                               {{-0.25f, 0, 0, 0}, {1, 0, 0, 0}},
                               {{0, 0.5f, 0, 0}, {0, -3, 0, 0}},
                               {{0.2f, 0.2f, 0.2f, 0}, {-1, -1, -1, 0}}};
    for (const auto& c : cases)
    {
        const float4 q = QuatShortestArc(c[0], c[1]);
        EXPECT_NEAR(Dot(q, q), 1.0f, 1e-5f);
        // Turning keeps a vector's length, so both sides are divided by their own lengths to
        // compare directions alone.
        const float4 carried = QuatRotate(q, c[0]) / Splat(Length3(c[0]));
        const float4 wanted = c[1] / Splat(Length3(c[1]));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(carried[i], wanted[i], 1e-5f);
    }
    // A vector of length 0 has no direction to carry, and the result is then no turn, with w
    // exactly 1.
    const float4 none = QuatShortestArc(float4{0, 0, 0, 0}, float4{1, 0, 0, 0});
    EXPECT_EQ(none[3], 1.0f);
}

TEST_F(Limb, ALimbThatCannotBeSolvedIsLeftAsItWas)
{
    struct Case
    {
        const char* name;
        float offset;
        float4 goal; // from the top
        float weight;
        bool collapse; // the middle on the top: a bone of no length
    };
    // Each case takes away something the solvers divide by or compare with: the direction to the
    // goal, a finite goal, or the length of a bone.
    const Case cases[] = {
        {"goal on the top joint", 0.15f, {0, 0, 0, 0}, 1, false},
        {"NaN goal", 0.15f, {kNaN, 0, 0, 0}, 1, false},
        {"infinite goal", 0.15f, {0, kInf, 0, 0}, 1, false},
        {"bone of no length", 0.15f, {0.5f, 0.2f, 0, 0}, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(c.offset);
        if (c.collapse)
        {
            (*m_Local)[kMiddle].t = float4{0, 0, 0, 0};
            // The collapsed bone has to be in the global pose too, or the solvers would still see
            // the old middle joint.
            ComputeGlobalPose(*m_Skeleton, *m_Local, *m_Global);
        }
        // Copied after the collapse, so that the change made by the test itself does not count.
        const std::vector<Xform> before = LocalCopy();
        const float4 goal = Top() + c.goal;
        // All three solvers run one after another on the same limb, and the comparison by bits
        // after them covers any change one of them makes.
        SolveTwoBoneLimb(*m_Skeleton, kTop, kMiddle, kEnd, goal, *m_Local, *m_Global, c.weight);
        StretchLimb(*m_Skeleton, kTop, kMiddle, kEnd, goal, 0.05f, *m_Local, *m_Global);
        ApplyLimbHint(*m_Skeleton, kTop, kMiddle, kEnd, goal, *m_Local, *m_Global, c.weight, 0.05f);
        EXPECT_TRUE(LocalUnchangedFrom(before));
        for (const Xform& x : std::vector<Xform>(m_Local->transforms.begin(), m_Local->transforms.end()))
            for (int i = 0; i < 4; ++i)
                EXPECT_FALSE(std::isnan(x.q[i]));
    }

    // A NaN weight reads as 0, exactly.
    Build(0.15f);
    // This run at weight 0 is the reference. The NaN run is compared with it and not with the
    // untouched limb, since a solve at weight 0 may itself round the rotations.
    SolveTwoBoneLimb(*m_Skeleton, kTop, kMiddle, kEnd, Top() + float4{0.3f, 0.3f, 0, 0}, *m_Local, *m_Global,
                     0.0f);
    const std::vector<Xform> atZero = LocalCopy();
    Build(0.15f);
    SolveTwoBoneLimb(*m_Skeleton, kTop, kMiddle, kEnd, Top() + float4{0.3f, 0.3f, 0, 0}, *m_Local, *m_Global,
                     kNaN);
    EXPECT_TRUE(LocalUnchangedFrom(atZero));
}

TEST(FourthPowerOfRest, FollowsTheFixedPolynomials)
{
    struct Case
    {
        float w, power, tolerance;
    };
    // The expected value is (1 - w) to the fourth power: for 0.25 it is 0.75 ^ 4 = 0.31640625. The
    // polynomials come only near it between the ends, but at 0 the result must be exactly 1.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1e-30f}, {0.5f, 0.0625f, 2e-3f}, {0.25f, 0.31640625f, 5e-3f}};
    for (const Case& c : cases)
        EXPECT_NEAR(FourthPowerOfRest(c.w), c.power, c.tolerance) << c.w;
}

// Twist on the humanoid's left forearm (its twist axis along the bone).
class Twist : public testing::Test
{
protected:
    // The humanoid is built from m_Allocator, which works only because that member is declared
    // before it. The local pose starts at the default pose, while the global one is left for the
    // solvers to fill.
    Twist() : m_Humanoid(m_Allocator)
    {
        m_Local = CreateSkeletonPose(Skeleton(), m_Allocator);
        m_Global = CreateSkeletonPose(Skeleton(), m_Allocator);
        CopySkeletonPose(m_Humanoid.GetDefaultPose(), *m_Local);
    }
    ~Twist() override
    {
        // This body runs before the members are destroyed, so the skeleton and the allocator are
        // still there when the poses are given back.
        DestroySkeletonPose(m_Global, m_Allocator);
        DestroySkeletonPose(m_Local, m_Allocator);
    }
    // The return type is written in full because inside this class the plain name means the
    // method.
    const kinrova::Skeleton& Skeleton() const { return m_Humanoid.GetSkeleton(); }
    int32_t Node(int32_t bone) const { return m_Humanoid.NodeOf(bone); }
    // Computes a global pose of its own from m_Local, so the answer does not depend on whether a
    // solver left m_Global up to date.
    float4 HandInSkeletonSpace()
    {
        SkeletonPose* global = CreateSkeletonPose(Skeleton(), m_Allocator);
        ComputeGlobalPose(Skeleton(), *m_Local, *global);
        const float4 q = (*global)[size_t(Node(kLeftHand))].q;
        DestroySkeletonPose(global, m_Allocator);
        return q;
    }

    CountingAllocator m_Allocator;
    TestHumanoid m_Humanoid;
    SkeletonPose* m_Local;
    SkeletonPose* m_Global;
};

TEST_F(Twist, TwistSolveKeepsItsShareAndLeavesTheChildWhereItWas)
{
    struct Case
    {
        float share;
    };
    for (const Case c : {Case{1.0f}, Case{0.0f}, Case{0.5f}})
    {
        SCOPED_TRACE(c.share);
        // Every share starts from the default pose again, or the twist left by the last round
        // would add to this one.
        CopySkeletonPose(m_Humanoid.GetDefaultPose(), *m_Local);
        SetJointDoF(Skeleton(), *m_Local, float4{0.4f, 0.2f, -0.3f, 0}, Node(kLeftLowerArm));
        SetJointDoF(Skeleton(), *m_Local, float4{0.1f, -0.2f, 0.3f, 0}, Node(kLeftHand));
        // Read back rather than taken from the 0.4 set above, so the error of setting and reading
        // is in both sides of the comparison.
        const float4 forearmBefore = GetJointDoF(Skeleton(), *m_Local, Node(kLeftLowerArm));
        const float4 handBefore = HandInSkeletonSpace();
        TwistSolve(m_Humanoid.GetHuman(), *m_Local, *m_Global, kLeftLowerArm, kLeftHand, c.share);
        const float4 forearm = GetJointDoF(Skeleton(), *m_Local, Node(kLeftLowerArm));
        // The forearm keeps its share of the twist: 0.4 becomes 0.2 at a share of 0.5, and 0 at a
        // share of 0.
        EXPECT_NEAR(forearm[0], forearmBefore[0] * c.share, 3e-3f);
        // What the forearm gives up has to go into the hand's local rotation, so the hand's
        // rotation in skeleton space stays the same.
        ExpectSameRotation(HandInSkeletonSpace(), handBefore, 1e-4f);
    }
}

TEST_F(Twist, EndTwistStopsAtOnceBelowTheToleranceAndOtherwiseMovesIntoTheParent)
{
    // A twist of 0.00001 is far below the 0.05 passed in the call, so the pose may not change by a
    // single bit.
    SetJointDoF(Skeleton(), *m_Local, float4{0.00001f, 0.2f, 0.1f, 0}, Node(kLeftHand));
    const std::vector<Xform> before(m_Local->transforms.begin(), m_Local->transforms.end());
    TransferEndTwist(m_Humanoid.GetHuman(), *m_Local, *m_Global, kLeftLowerArm, kLeftHand, 5, 0.05f);
    EXPECT_EQ(std::memcmp(before.data(), m_Local->transforms.begin(), before.size() * sizeof(Xform)), 0);

    SetJointDoF(Skeleton(), *m_Local, float4{0.6f, 0.2f, 0.1f, 0}, Node(kLeftHand));
    const float4 handBefore = HandInSkeletonSpace();
    const float twistBefore = GetJointDoF(Skeleton(), *m_Local, Node(kLeftHand))[0];
    TransferEndTwist(m_Humanoid.GetHuman(), *m_Local, *m_Global, kLeftLowerArm, kLeftHand, 5, 0.05f);
    // Less than a tenth may remain, so of a twist of 0.6 under 0.06. The absolute values allow a
    // small overshoot to the other side.
    EXPECT_LT(std::fabs(GetJointDoF(Skeleton(), *m_Local, Node(kLeftHand))[0]),
              std::fabs(twistBefore) * 0.1f);
    // The twist moved into the forearm, and the hand must still be turned as before when seen from
    // the skeleton.
    ExpectSameRotation(HandInSkeletonSpace(), handBefore, 1e-4f);
}

TEST_F(Twist, DistributeSharesEveryLimbsTwist)
{
    const int32_t bones[] = {kLeftLowerArm, kRightLowerArm, kLeftLowerLeg, kRightLowerLeg};
    // Only the lower bones are twisted, by 0.5 each, on both arms and both legs, so a limb that
    // was left out would still read 0.5 and not 0.25.
    for (int32_t bone : bones)
        SetJointDoF(Skeleton(), *m_Local, float4{0.5f, 0, 0, 0}, Node(bone));
    DistributeLimbTwist(m_Humanoid.GetHuman(), *m_Local, *m_Global);
    // Each lower bone keeps its half, then gives the upper bone's solve
    // nothing of its own (the upper bones had no twist).
    for (int32_t bone : bones)
        EXPECT_NEAR(GetJointDoF(Skeleton(), *m_Local, Node(bone))[0], 0.25f, 5e-3f) << HumanBoneName(bone);
}
} // namespace
} // namespace LimbSolverTests
