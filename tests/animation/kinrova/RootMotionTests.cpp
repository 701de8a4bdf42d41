// Root motion from clips: deltas across loop boundaries, repeated cycles,
// the heading offset, bakes, and the velocities the output carries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/animation/kinrova/clip/ClipEvaluation.h"
#include "runtime/animation/kinrova/clip/RootMotion.h"
#include "runtime/animation/kinrova/human/Human.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace RootMotionTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::TestClip;

// Serves as the time of the empty frame that closes each streamed curve list, so the one real
// frame holds for all finite times.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Quaternions are stored x, y, z, w, and y is the vertical axis. The components use half the
// angle, which is why the tests double the atan2 of y and w to get an angle back.
float4 Yaw(float angle)
{
    return float4{0, std::sin(angle / 2), 0, std::cos(angle / 2)};
}

// Body curves over a window of 0 ... 1 s: T.x = t, T.y = 0.5 t, T.z = 0,
// and (with turning) a yaw whose quaternion y runs 0.3 t.
TestClip::Description MovingBody(bool looping, bool turning)
{
    TestClip::Description d;
    d.streamedCount = 3;
    // In each key the first number is the streamed curve, and the last two are the slope and the
    // value at time 0. So {1, 0, 0, 0.5, 0} is 0.5 t, which gives 0.3 at 0.6.
    d.frames = {{0, {{0, 0, 0, 1, 0}, {1, 0, 0, 0.5f, 0}, {2, 0, 0, turning ? 0.3f : 0.0f, 0}}}, {kInf, {}}};
    // Each pair binds a body curve to a streamed one: 7 and 8 are the x and y of the position, 11
    // the y of the rotation.
    d.humanCurves = {{7, 0}, {8, 1}, {11, 2}};
    d.looping = looping;
    return d;
}

struct Evaluation
{
    // The sample memory is sized from the clip's own curves, so the clip has to exist first. The
    // output is reset here because the tests also check fields that an evaluation without motion
    // leaves at their defaults.
    explicit Evaluation(const TestClip::Description& description) : clip(description)
    {
        memory =
            CreateClipSampleMemory(*clip.Constant().curves, GetClipCurveCount(clip.Constant()), allocator);
        ResetMotionOutput(output);
    }
    // The body of the destructor runs before the members are destroyed, so the allocator is still
    // alive when it takes the memory back.
    ~Evaluation() { DestroyClipSampleMemory(memory, allocator); }
    // The arguments run from the earlier to the later time, while ClipTimeInput takes the current
    // time first and the previous one second. Swapping them would reverse the sign of each delta.
    Xform Run(float previous, float time, float speed = 1)
    {
        const ClipTimeInput input{time, previous, 0, 0, speed, false, 0};
        EvaluateGenericRootMotion(clip.Constant(), input, output, *memory);
        return MotionDeltaXform(output);
    }

    CountingAllocator allocator;
    TestClip clip;
    ClipSampleMemory* memory;
    ClipMotionOutput output;
};

TEST(RootMotion, ADeltaAcrossTheLoopAddsTheCyclesBetween)
{
    struct Case
    {
        float previous, time, moved;
    };
    // The clip covers 1 s and x equals t, so the distance is simply the time difference. From 0.9
    // to 2.1 it is 0.1 up to the end, 1 for the whole cycle between and 0.1 after the start, 1.2
    // in all. The last two cases run backward.
    const Case cases[] = {
        {0.9f, 1.1f, 0.2f}, {0.9f, 2.1f, 1.2f}, {0.2f, 0.6f, 0.4f}, {0.6f, 0.2f, -0.4f}, {2.1f, 0.9f, -1.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.previous << " to " << c.time);
        // A fresh evaluation for each case keeps samples cached by one case out of the next.
        Evaluation evaluation(MovingBody(true, false));
        const Xform delta = evaluation.Run(c.previous, c.time);
        EXPECT_NEAR(delta.t[0], c.moved, 1e-5f);
        EXPECT_NEAR(evaluation.output.elapsedTime, c.time - c.previous, 1e-6f);
        // Velocity is the delta over the elapsed time. Both are negative when time runs backward,
        // so it stays at +1: -0.4 over -0.4.
        EXPECT_NEAR(evaluation.output.velocity[0], 1.0f, 1e-4f);
    }
}

TEST(RootMotion, TheLoopDeltaComposesStopCycleAndStart)
{
    // The start is the identity and the stop is moved and turned, so a product taken in the wrong
    // order, or a forgotten rotation, shows up in the translation.
    const Xform start{float4{0, 0, 0, 0}, Yaw(0), Splat(1.0f)};
    const Xform stop{float4{1, 0, 0.5f, 0}, Yaw(0.6f), Splat(1.0f)};
    const Xform previous{float4{0.8f, 0, 0.3f, 0}, Yaw(0.5f), Splat(1.0f)};
    const Xform current{float4{0.1f, 0, 0.1f, 0}, Yaw(0.1f), Splat(1.0f)};
    const auto expect = [](const Xform& a, const Xform& b)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a.t[i], b.t[i], 1e-5f) << "t " << i;
        // A quaternion and its negative are the same rotation, so the expected one is brought to
        // the sign of the result before the components are compared.
        const float4 q = SameHemisphere(a.q, b.q);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(a.q[i], q[i], 1e-5f) << "q " << i;
    };
    expect(ComputeLoopDelta(current, previous, start, stop, 0), RelativeXform(previous, current));
    // After one loop the current pose continues from the stop: its offset from the start is
    // applied on top of the stop transform.
    const Xform once = XformMul(stop, RelativeXform(start, current));
    expect(ComputeLoopDelta(current, previous, start, stop, 1), RelativeXform(previous, once));
    const Xform cycle = RelativeXform(start, stop);
    // A second loop puts one whole cycle, start to stop, between the stop and the current offset.
    const Xform twice = XformMul(XformMul(stop, cycle), RelativeXform(start, current));
    expect(ComputeLoopDelta(current, previous, start, stop, 2), RelativeXform(previous, twice));

    struct Repeat
    {
        int32_t k;
        float x, angle;
    };
    const Xform step{float4{1, 0, 0, 0}, Yaw(0.5235988f), float4{2, 2, 2, 1}};
    // Counts of zero or less give the identity, so -2 is not an inverse. A count of 1 returns the
    // step with its scale of 2, while 3 turns by three times 30 degrees and has a scale of 1.
    for (const Repeat r :
         {Repeat{0, 0, 0}, Repeat{-2, 0, 0}, Repeat{1, 1, 0.5235988f}, Repeat{3, 0, 1.5707964f}})
    {
        SCOPED_TRACE(r.k);
        const Xform x = RepeatXform(step, r.k);
        EXPECT_NEAR(2 * std::atan2(x.q[1], x.q[3]), r.angle, 1e-5f);
        EXPECT_EQ(x.s[0], r.k == 1 ? 2.0f : 1.0f);
    }
    // Each step moves 1 along its own x after the turns before it: 1 + cos 30 + cos 60, about
    // 2.366. The step's scale of 2 does not stretch the later moves.
    EXPECT_NEAR(RepeatXform(step, 3).t[0], 1 + std::cos(0.5235988f) + std::cos(1.0471976f), 1e-5f);
}

TEST(RootMotion, HeadingOffsetsDropWholeTurns)
{
    const float4 quarter = OffsetRotation(90);
    // These are 90 plus one turn, minus one turn and plus two turns. Whole turns must go before
    // the angle is halved: 450 halved is 225 degrees, whose quaternion has the opposite sign to
    // that of 45, and the components are compared here without aligning signs.
    for (float degrees : {450.0f, -270.0f, 810.0f})
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(OffsetRotation(degrees)[i], quarter[i], 1e-5f) << degrees;
    // Half of 90 degrees is 0.7853982 radians, and its sine sits in y, so the offset turns about
    // the vertical.
    EXPECT_NEAR(quarter[1], std::sin(0.7853982f), 1e-4f);
    EXPECT_NEAR(OffsetRotation(0)[3], 1.0f, 1e-6f);

    // A body tilted forward still turns only about the vertical.
    const float4 tilted = QuatMul(Yaw(0.7f), float4{std::sin(0.2f), 0, 0, std::cos(0.2f)});
    const float4 heading = HeadingRotation(tilted);
    EXPECT_NEAR(heading[0], 0, 1e-5f);
    EXPECT_NEAR(heading[2], 0, 1e-5f);
    // The tilt multiplies y and w by the same cosine of 0.2, so their ratio still gives the yaw of
    // 0.7.
    EXPECT_NEAR(2 * std::atan2(heading[1], heading[3]), 0.7f, 1e-4f);
}

TEST(RootMotion, BakesClearTheirPartsOfTheDelta)
{
    struct Case
    {
        const char* name;
        bool height, horizontal, rotation;
    };
    for (const Case c : {Case{"none", false, false, false}, Case{"height", true, false, false},
                         Case{"horizontal", false, true, false}, Case{"rotation", false, false, true}})
    {
        SCOPED_TRACE(c.name);
        Evaluation evaluation(MovingBody(false, true));
        // The bake flags are set on the clip's constant before the run, because the evaluation
        // reads them from there.
        ClipMotionConstant& constant = evaluation.clip.Constant();
        constant.bakeHeight = c.height;
        constant.bakeHorizontal = c.horizontal;
        constant.bakeRotation = c.rotation;
        const Xform delta = evaluation.Run(0.2f, 0.6f);
        // Comparing two booleans tests both directions: a baked part must be exactly zero, and a
        // part that is not baked must not be.
        EXPECT_EQ(delta.t[1] == 0.0f, c.height);
        EXPECT_EQ(delta.t[0] == 0.0f, c.horizontal);
        EXPECT_EQ(std::fabs(delta.q[1]) < 1e-7f, c.rotation);
        EXPECT_NEAR(delta.q[0], 0, 1e-7f);
    }
    // No time passed: no motion.
    Evaluation still(MovingBody(false, true));
    // With equal times both the delta and the elapsed time are zero, so dividing one by the other
    // would give NaN. The velocity has to come out as exactly 0.
    still.Run(0.4f, 0.4f);
    EXPECT_EQ(still.output.velocity[0], 0.0f);
    EXPECT_EQ(still.output.elapsedTime, 0.0f);

    // A clip without motion or body curves gives nothing.
    TestClip::Description none = MovingBody(false, false);
    // The streamed curves stay in the clip, but nothing binds them to the body any more.
    none.humanCurves.clear();
    Evaluation empty(none);
    empty.Run(0, 0.5f);
    EXPECT_EQ(empty.output.velocity[0], 0.0f);
    // A w of 1 shows that the motion transform is the identity rather than all zeros, which would
    // be no valid rotation.
    EXPECT_EQ(empty.output.motionXform.q[3], 1.0f);
}

// A walking body (T.x = t, T.y = 0.5 t) whose left foot stays planted at the
// ground (world x = -0.1, y = 0) while the right foot moves at twice the
// body's pace; foot goals are stored relative to the body.
TestClip::Description WalkingHuman()
{
    TestClip::Description d;
    d.streamedCount = 6;
    d.frames = {{0,
                 {{0, 0, 0, 1, 0},
                  {1, 0, 0, 0.5f, 0},
                  {2, 0, 0, -1, -0.1f},
                  {3, 0, 0, -0.5f, 0},
                  {4, 0, 0, 1, 0.1f},
                  {5, 0, 0, -0.5f, 0}}},
                {kInf, {}}};
    // Each goal takes seven curves in the group, so the second goal's x and y are at offsets 7 and
    // 8. At time t the left goal is at -t - 0.1 from a body at t, which leaves it at -0.1 in the
    // world; the right one is at t + 0.1, so at 2t + 0.1.
    d.humanCurves = {{7, 0},
                     {8, 1},
                     {kGoalCurveGroup, 2},
                     {kGoalCurveGroup + 1, 3},
                     {kGoalCurveGroup + 7, 4},
                     {kGoalCurveGroup + 8, 5}};
    return d;
}

// Owns all that one human evaluation works on. The pose stays public so that tests can read it
// after Run, and the clip so that they can change its constant before.
struct HumanEvaluation
{
    HumanEvaluation() : clip(WalkingHuman())
    {
        const uint32_t count = GetClipCurveCount(clip.Constant());
        memory = CreateClipSampleMemory(*clip.Constant().curves, count, allocator);
        values = CreateClipValueBuffer(*clip.Constant().curves, allocator);
        ResetMotionOutput(output);
        InitHumanPose(pose);
    }
    ~HumanEvaluation()
    {
        DestroyClipValueBuffer(values, allocator);
        DestroyClipSampleMemory(memory, allocator);
    }
    // The previous time goes first and leaves its result in the output, where the last call can
    // use it. The curves at the current time must be in the value buffer before that call reads
    // them.
    void Run(const ClipTimeInput& input)
    {
        const ClipMotionConstant& constant = clip.Constant();
        SamplePreviousHumanMotion(constant, input, output, *memory);
        SampleClipCurves(*constant.curves, input.time, *memory, *values);
        EvaluateHumanRootMotion(constant, input, *values, output, pose, *memory);
    }

    CountingAllocator allocator;
    TestClip clip;
    ClipSampleMemory* memory;
    ClipValueBuffer* values;
    ClipMotionOutput output;
    HumanPose pose;
};

TEST(HumanRootMotion, TheBodyAndFeetAreMeasuredAgainstTheMotion)
{
    struct Case
    {
        const char* name;
        float previous, time;
        bool mirrored, lowestFoot;
        float rootHeight, velocityX, velocityY, leftSpeed, rightSpeed;
    };
    // From 0.2 to 0.6 the body moves (0.4, 0.2) in 0.4 s, hence (1, 0.5). With the height taken
    // from the lower foot, which stays at 0, the motion does not rise and the root keeps its 0.3
    // above it. Mirroring negates x and swaps the speeds of the feet.
    const Case cases[] = {
        {"forward", 0.2f, 0.6f, false, false, 0, 1, 0.5f, 0, 2},
        {"height from the lower foot", 0.2f, 0.6f, false, true, 0.3f, 1, 0, 0, 2},
        {"mirrored", 0.2f, 0.6f, true, false, 0, -1, 0.5f, 2, 0},
        {"backward", 0.6f, 0.2f, false, false, 0, 1, 0.5f, 0, 2},
        {"standing still", 0.4f, 0.4f, false, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanEvaluation evaluation;
        evaluation.clip.Constant().heightFromLowestFoot = c.lowestFoot;
        evaluation.Run(ClipTimeInput{c.time, c.previous, 0, 0, 1, c.mirrored, 0});
        const ClipMotionOutput& output = evaluation.output;
        // The horizontal motion belongs to the output, so the root left in the pose has no x of
        // its own.
        EXPECT_NEAR(evaluation.pose.rootX.t[0], 0, 1e-5f);
        EXPECT_NEAR(evaluation.pose.rootX.t[1], c.rootHeight, 1e-5f);
        EXPECT_NEAR(output.velocity[0], c.velocityX, 1e-4f);
        EXPECT_NEAR(output.velocity[1], c.velocityY, 1e-4f);
        EXPECT_NEAR(output.footSpeeds[0], c.leftSpeed, 1e-4f);
        EXPECT_NEAR(output.footSpeeds[2], c.rightSpeed, 1e-4f);
        // The speeds come in pairs, entries 0 and 1 for the left foot and 2 and 3 for the right.
        // The second of each pair stays 0 here.
        EXPECT_NEAR(output.footSpeeds[1], 0, 1e-4f);
        EXPECT_NEAR(output.footSpeeds[3], 0, 1e-4f);
        EXPECT_EQ(output.horizontalWeight, 1.0f);
    }
}

TEST(HumanRootMotion, TheFeetOfThePreviousTimeFollowTheBodyAndTheMirror)
{
    HumanEvaluation plain;
    plain.Run(ClipTimeInput{0.6f, 0.2f, 0, 0, 1, false, 0});
    // At the previous time, 0.2, the left goal is -0.2 - 0.1 = -0.3 from the body in x and -0.5 *
    // 0.2 = -0.1 in y. The right goal is at +0.3.
    EXPECT_NEAR(plain.output.leftFootXform.t[0], -0.3f, 1e-5f);
    EXPECT_NEAR(plain.output.rightFootXform.t[0], 0.3f, 1e-5f);
    EXPECT_NEAR(plain.output.leftFootXform.t[1], -0.1f, 1e-5f);

    // Mirrored, the right foot's place comes back on the left, reflected.
    HumanEvaluation mirrored;
    mirrored.Run(ClipTimeInput{0.6f, 0.2f, 0, 0, 1, true, 0});
    EXPECT_NEAR(mirrored.output.leftFootXform.t[0], -0.3f, 1e-5f);
    EXPECT_NEAR(mirrored.output.rightFootXform.t[0], 0.3f, 1e-5f);
    // A y component of 1 in absolute value is a half turn about the vertical, which the mirror
    // adds to a foot that had no rotation. The sign is free, as both signs mean the same rotation.
    EXPECT_NEAR(std::fabs(mirrored.output.leftFootXform.q[1]), 1, 1e-5f);

    // Baked horizontal motion leaves no horizontal weight or velocity.
    HumanEvaluation baked;
    baked.clip.Constant().bakeHorizontal = true;
    baked.Run(ClipTimeInput{0.6f, 0.2f, 0, 0, 1, false, 0});
    EXPECT_EQ(baked.output.horizontalWeight, 0.0f);
    EXPECT_EQ(baked.output.velocity[0], 0.0f);
    EXPECT_EQ(baked.output.velocity[2], 0.0f);
    // The x that the motion no longer carries stays in the pose: the body is at 0.6 at time 0.6.
    EXPECT_NEAR(baked.pose.rootX.t[0], 0.6f, 1e-5f);
}

TEST(HumanRootMotion, MatchTargetsReachTheBodyTheStopOrAGoal)
{
    struct Case
    {
        const char* name;
        int32_t matchTarget;
        float targetTime;
        bool mirrored;
        float targetX, targetY;
    };
    // From 0.6 the body is (0.2, 0.1) ahead at 0.8; the left goal there is
    // (-0.9, -0.4) from the body, the right (0.9, -0.4); the stop transforms
    // say the body ends at (5, 0).
    const Case cases[] = {
        {"body", 1, 0.8f, false, 0.2f, 0.1f},
        {"left foot", 2, 0.8f, false, -0.7f, -0.3f},
        {"right foot", 3, 0.8f, false, 1.1f, -0.3f},
        {"left foot mirrored reads the right", 2, 0.8f, true, -1.1f, -0.3f},
        {"the very end is the stop", 1, 1.0f, false, 4.4f, -0.3f},
        {"just before the end is sampled", 1, 0.9999f, false, 0.3999f, 0.19995f},
        {"no goal beyond the four", 7, 0.8f, false, 0.2f, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanEvaluation evaluation;
        // The field leads from the stop back to the start, so -5 puts the stop 5 ahead. The
        // sampled curve would say 1 there, which lets the test tell the two sources apart.
        evaluation.clip.Constant().stopToStartPose.rootX.t = float4{-5, 0, 0, 0};
        evaluation.Run(ClipTimeInput{0.6f, 0.2f, c.matchTarget, c.targetTime, 1, c.mirrored, 0});
        EXPECT_NEAR(evaluation.output.targetXform.t[0], c.targetX, 1e-4f);
        EXPECT_NEAR(evaluation.output.targetXform.t[1], c.targetY, 1e-4f);
    }
}

TEST(HumanRootMotion, TheLoopBlendClosesTheGapInProportionToTheTime)
{
    // The left foot ends 0.2 short of where it starts; the blend moves it a
    // growing part of that way (0.2 of it at 0.2, 0.5 at 0.5).
    struct Case
    {
        bool looping, blendLoop;
        float previousShift, currentShift;
    };
    // The shift needs both flags: the second case loops without blending, the third blends without
    // looping, and both stay at 0. In the first, 0.2 * 0.2 = 0.04 at the previous time and 0.5 *
    // 0.2 = 0.1 at the current one.
    for (const Case c : {Case{true, true, 0.04f, 0.1f}, Case{true, false, 0, 0}, Case{false, true, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.looping << c.blendLoop);
        HumanEvaluation plain;
        HumanEvaluation blended;
        ClipMotionConstant& constant = blended.clip.Constant();
        // Both clips get the same looping flag, so a difference between them cannot come from
        // looping alone.
        constant.looping = plain.clip.Constant().looping = c.looping;
        constant.blendLoop = c.blendLoop;
        constant.stopToStartPose.goals[kLeftFootGoal].goalX.t = float4{0.2f, 0, 0, 0};
        const ClipTimeInput input{0.5f, 0.2f, 0, 0, 1, false, 0};
        plain.Run(input);
        blended.Run(input);
        EXPECT_NEAR(blended.output.leftFootXform.t[0] - plain.output.leftFootXform.t[0], c.previousShift,
                    1e-5f);
        EXPECT_NEAR(blended.pose.goals[kLeftFootGoal].goalX.t[0] - plain.pose.goals[kLeftFootGoal].goalX.t[0],
                    c.currentShift, 1e-5f);
        // Only the left goal was given a gap, so the right foot must not move.
        EXPECT_NEAR(blended.output.rightFootXform.t[0], plain.output.rightFootXform.t[0], 1e-6f);
    }
}

TEST(ClipEvaluation, AnAdditiveHumanPoseIsRelativeToTheReference)
{
    struct Case
    {
        const char* name;
        bool additive, references;
        float rootX, rootY, leftGoalX, velocityX;
    };
    // At 0.5 the body stands at (0.5, 0.25) and the left goal at -0.6 from it;
    // the clip starts at the origin with the left goal at -0.1.
    const Case cases[] = {
        {"plain", false, false, 0, 0, -0.6f, 0.3f},
        {"additive to the start", true, false, 0.5f, 0.25f, 0, 0},
        {"additive to references", true, true, 0.5f, 0.25f, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestClip::Description description = WalkingHuman();
        description.references = c.references;
        // This one lends its allocator, value buffer, output and pose. The clip under test is the
        // separate one below, as it has to be built from the description with the references.
        HumanEvaluation evaluation;
        TestClip clip(description);
        ClipSampleMemory* memory = CreateClipSampleMemory(
            *clip.Constant().curves, GetClipCurveCount(clip.Constant()), evaluation.allocator);
        const ClipEvaluationRequest request{true, true, c.additive, false, false, nullptr};
        HumanPose copy;
        EvaluateClipMotion(clip.Constant(), ClipTimeInput{0.5f, 0.2f, 0, 0, 1, false, 0}, request, *memory,
                           *evaluation.values, evaluation.output, &evaluation.pose, &copy);
        DestroyClipSampleMemory(memory, evaluation.allocator);
        const HumanPose& pose = evaluation.pose;
        EXPECT_NEAR(pose.rootX.t[0], c.rootX, 1e-5f);
        EXPECT_NEAR(pose.rootX.t[1], c.rootY, 1e-5f);
        EXPECT_NEAR(pose.goals[kLeftFootGoal].goalX.t[0], c.leftGoalX, 1e-5f);
        // The copy must hold the finished pose, with the additive step already applied.
        EXPECT_EQ(copy.rootX.t[0], pose.rootX.t[0]);
        // Without velocities the output carries the delta of the evaluation.
        EXPECT_NEAR(evaluation.output.velocity[0], c.velocityX, 1e-5f);
    }
}

TEST(ClipEvaluation, GravityFollowsTheCurveOrTheHeightBake)
{
    struct Case
    {
        const char* name;
        bool human, avatarHasRoot, bakeHeight, curve;
        float gravity;
    };
    // A gravity curve wins over all else. Without one, a human gets 1 only when its height is
    // baked, and a generic clip gets 1 only when the avatar has no root.
    const Case cases[] = {
        {"human", true, false, false, false, 0},
        {"human baking height", true, false, true, false, 1},
        {"generic with a root", false, true, false, false, 0},
        {"generic without a root", false, false, false, false, 1},
        {"the curve decides", true, false, true, true, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestClip clip(WalkingHuman());
        clip.Constant().bakeHeight = c.bakeHeight;
        const float curve = 0.25f;
        // A null pointer means that there is no curve. Otherwise the request points at the local
        // value, which outlives the call.
        const ClipEvaluationRequest request{
            c.human, true, false, true, c.avatarHasRoot, c.curve ? &curve : nullptr};
        // The factor follows from the clip's constant and the request alone, so no curve is
        // sampled and no sample memory is needed.
        EXPECT_EQ(ClipGravityFactor(clip.Constant(), request), c.gravity);
    }
}
} // namespace
} // namespace RootMotionTests
