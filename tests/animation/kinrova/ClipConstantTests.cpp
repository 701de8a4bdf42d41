// A clip's constant: sample times, the readers of transforms and human
// poses, and the check that refuses damaged clips before anything reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "runtime/animation/kinrova/clip/ClipMotionConstant.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace ClipConstantTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::TestClip;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Root T.x streamed (rising 1 per second), root Q.y dense, muscle 0 and the
// left foot goal's T.z constant; a second streamed curve carries nothing
// human. Window 1 ... 3 s.
TestClip::Description HumanClip()
{
    TestClip::Description d;
    d.streamedCount = 2;
    // Each key is a curve number followed by cubic coefficients, the constant term last. Curve 0
    // rises from 0 with slope 1 and restarts at 2 with the same slope. Curve 1 has no key in the
    // second frame and holds its 5. The frame at infinity closes the stream.
    d.frames = {{0, {{0, 0, 0, 1, 0}, {1, 0, 0, 0, 5}}}, {2, {{0, 0, 0, 1, 2}}}, {kInf, {}}};
    d.denseCount = 1;
    d.framesPerSecond = 1;
    // At one frame per second sample i belongs to second i, so time 1.5 reads 0.15.
    d.denseSamples = {0, 0.1f, 0.2f, 0.3f};
    d.constants = {0.75f, -2};
    // Pairs of human slot and curve number. Curves are numbered through all three kinds in turn: 0
    // and 1 streamed, 2 dense, 3 and 4 constant. Slot 42 thus reads 0.75 and slot 16 reads -2.
    d.humanCurves = {{7, 0}, {11, 2}, {42, 3}, {16, 4}};
    d.windowStart = 1;
    d.windowEnd = 3;
    d.references = true;
    return d;
}

TEST(ClipConstant, SampleTimesWrapClampAndRunBackward)
{
    struct Case
    {
        bool looping;
        float time, phase, speed, normalized;
    };
    // Phase is added to the time before wrapping or clamping: 0.9 + 0.25 wraps to 0.15, while 1.7
    // + 0.3 without looping stops at 1. A negative speed mirrors the result, turning 0.75 into
    // 0.25. The last case has speed -0, which counts as backward too, so the sign bit decides and
    // not a comparison with zero.
    const Case cases[] = {
        {true, -0.25f, 0, 1, 0.75f},    {true, -0.25f, 0, -1, 0.25f},  {false, 1.7f, 0.3f, 1, 1},
        {true, 2.0f, 0, 1, 0},          {true, 0.9f, 0.25f, 1, 0.15f}, {false, -0.5f, 0, 1, 0},
        {true, 0.25f, 0, -0.0f, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.looping << " " << c.time << " " << c.phase << " " << c.speed);
        // The window is 2 to 6 seconds, so a normalized 0.75 means clip time 2 + 4 * 0.75 = 5.
        const ClipSampleTime t = ComputeClipSampleTime(c.looping, c.time < 0, c.time, 2, 6, c.phase, c.speed);
        EXPECT_NEAR(t.normalizedTime, c.normalized, 1e-6f);
        EXPECT_NEAR(t.clipTime, 2 + 4 * c.normalized, 1e-5f);
        EXPECT_EQ(t.length, 4.0f);
    }
    // 2.5 passes through the clip hold two complete cycles; the remaining half is the position
    // within the third.
    EXPECT_EQ(ComputeClipSampleTime(true, false, 2.5f, 0, 1, 0, 1).wholeCycles, 2.0f);
}

TEST(ClipConstant, ReadersBuildTransformsAndPosesWithDefaultsForMissingCurves)
{
    CountingAllocator allocator;
    TestClip clip(HumanClip());
    const ClipMotionConstant& constant = clip.Constant();
    ASSERT_TRUE(CheckClipMotionConstant(clip.Bytes(), clip.Size()));
    // Two streamed, one dense and two constant curves.
    EXPECT_EQ(GetClipCurveCount(constant), 5u);
    EXPECT_FALSE(HasMotionCurves(constant));
    EXPECT_TRUE(HasRootCurves(constant));
    ClipSampleMemory* memory = CreateClipSampleMemory(*constant.curves, 5, allocator);

    const Xform root = SampleRootXform(constant, *memory, 1.5f);
    EXPECT_FLOAT_EQ(root.t[0], 1.5f);
    EXPECT_EQ(root.t[1], 0.0f);
    // y comes from the dense curve at 1.5 s. x and z have no curve and read 0, and the whole is
    // brought to unit length after w is filled in.
    const float4 q = Normalize(float4{0, 0.15f, 0, 1});
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(root.q[i], q[i]) << "a missing w reads 1";
    const Xform motion = SampleMotionXform(constant, *memory, 1.5f);
    EXPECT_FLOAT_EQ(motion.q[3], 1.0f) << "no motion curves: the identity";
    // The time goes back from 1.5 to 0 with the same memory, so sampling must not depend on moving
    // forward.
    EXPECT_EQ(SampleGoalXform(constant, *memory, kLeftFootGoal, 0).t[2], -2.0f);

    // These take no time and no sample memory: they read the values stored for the window's ends,
    // where the streamed T.x is 1 and 3.
    EXPECT_FLOAT_EQ(RootStartXform(constant).t[0], 1.0f);
    EXPECT_FLOAT_EQ(RootStopXform(constant).t[0], 3.0f);

    HumanPose pose;
    InitHumanPose(pose);
    pose.goals[kLeftHandGoal].weightT = 0.5f;
    ClipValueBuffer* buffer = CreateClipValueBuffer(*constant.curves, allocator);
    // Samples all curves once into a buffer from which the pose is then read. At 2.5 s the second
    // streamed frame applies: 2 + 0.5 * 1.
    SampleClipCurves(*constant.curves, 2.5f, *memory, *buffer);
    ReadHumanPoseFromValues(constant, buffer->values, pose);
    EXPECT_FLOAT_EQ(pose.rootX.t[0], 2.5f);
    EXPECT_EQ(pose.muscles[0], 0.75f);
    EXPECT_EQ(pose.muscles[1], 0.0f) << "an absent muscle curve reads 0";
    EXPECT_EQ(pose.goals[kLeftFootGoal].goalX.t[2], -2.0f);
    EXPECT_FLOAT_EQ(pose.goals[kLeftHandGoal].goalX.q[3], 1.0f);
    EXPECT_EQ(pose.goals[kLeftHandGoal].weightT, 0.5f) << "weights stay";
    // Reads into the same pose, so the 1 below shows that the earlier 2.5 was replaced.
    ReadHumanPoseFromStartValues(constant, pose);
    EXPECT_FLOAT_EQ(pose.rootX.t[0], 1.0f);
    DestroyClipValueBuffer(buffer, allocator);
    DestroyClipSampleMemory(memory, allocator);
}

TEST(ClipConstant, DamagedClipsAreRefusedWithOneLoggedError)
{
    struct Case
    {
        const char* name;
        std::function<void(TestClip&)> damage;
    };
    const auto curves = [](TestClip& clip) -> ClipCurves& { return *clip.Constant().curves; };
    // Each entry breaks one rule of an otherwise valid clip, so its refusal can be put down to
    // that rule. The stream starts with the frame's time, then its key count, then the first key's
    // curve number, which is why words 0, 1 and 2 are altered. Several values miss by one: with 5
    // curves, index 5 is the first invalid one, and 4 start and stop values are one too few. -1
    // stays legal, since it means that no curve is present.
    const Case cases[] = {
        {"curves outside", [](TestClip& clip) { clip.Constant().curves.SetOffset(1 << 20); }},
        {"curves before", [](TestClip& clip) { clip.Constant().curves.SetOffset(-4096); }},
        {"no curves", [](TestClip& clip) { clip.Constant().curves.SetOffset(0); }},
        {"stream longer than the block",
         [&](TestClip& clip) { curves(clip).streamed.streamDataCount = 1u << 30; }},
        {"frame cut short", [&](TestClip& clip) { curves(clip).streamed.streamDataCount -= 1; }},
        {"key of no streamed curve", [&](TestClip& clip) { curves(clip).streamed.streamData.Get()[2] = 7; }},
        {"key count past the stream",
         [&](TestClip& clip) { curves(clip).streamed.streamData.Get()[1] = 1000; }},
        {"frames out of order",
         [&](TestClip& clip)
         {
             // The next frame is at 2, so a first frame at 9 breaks the rising order.
             const float late = 9;
             std::memcpy(curves(clip).streamed.streamData.Get(), &late, 4);
         }},
        {"NaN frame time",
         [&](TestClip& clip) { std::memcpy(curves(clip).streamed.streamData.Get(), &kNaN, 4); }},
        {"dense count mismatch", [&](TestClip& clip) { curves(clip).dense.sampleCount = 5; }},
        {"dense without frames", [&](TestClip& clip) { curves(clip).dense.frameCount = 0; }},
        {"dense rate infinite", [&](TestClip& clip) { curves(clip).dense.framesPerSecond = kInf; }},
        {"constants outside", [&](TestClip& clip) { curves(clip).constant.valueCount = 1u << 28; }},
        {"human curve past the count", [](TestClip& clip) { clip.Constant().humanCurveIndex[42] = 5; }},
        {"human curve below -1", [](TestClip& clip) { clip.Constant().humanCurveIndex[0] = -2; }},
        {"start and stop short", [](TestClip& clip) { clip.Constant().startStopCount = 4; }},
        {"references short", [](TestClip& clip) { clip.Constant().referenceCount = 2; }},
        {"window NaN", [](TestClip& clip) { clip.Constant().windowEnd = kNaN; }},
        {"phase infinite", [](TestClip& clip) { clip.Constant().phaseOffset = -kInf; }},
        {"setting neither on nor off",
         [](TestClip& clip) { clip.Bytes()[offsetof(ClipMotionConstant, heightFromLowestFoot)] = 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one damage cannot hide another.
        TestClip clip(HumanClip());
        c.damage(clip);
        ReportCapture reports;
        EXPECT_FALSE(CheckClipMotionConstant(clip.Bytes(), clip.Size()));
        // Exactly one report: the check stops at the first thing wrong and does not go on through
        // data it has already found damaged.
        EXPECT_EQ(reports.CountContaining("Animation clip refused"), 1);
    }
    TestClip clip(HumanClip());
    ReportCapture reports;
    // One byte less than the fixed part, so the size has to be tested before the fields are read.
    // The next two calls do the same for alignment and for a null block.
    EXPECT_FALSE(CheckClipMotionConstant(clip.Bytes(), sizeof(ClipMotionConstant) - 1)) << "cut";
    EXPECT_FALSE(CheckClipMotionConstant(clip.Bytes() + 4, clip.Size() - 4)) << "misaligned";
    EXPECT_FALSE(CheckClipMotionConstant(nullptr, 0));
}

// Any clip the check lets through can be sampled and read at any time.
TEST(ClipConstant, FlippedBytesEitherFailTheCheckOrEvaluate)
{
    TestClip model(HumanClip());
    // The fixed seed makes each run flip the same bits, so a failure can be repeated.
    std::mt19937 random(1234);
    int accepted = 0;
    ReportCapture quiet;
    for (int round = 0; round < 3000; ++round)
    {
        TestClip clip(HumanClip());
        // One, two or three flips in turn, since damage in two places can agree where one alone
        // would be noticed.
        const int flips = 1 + round % 3;
        for (int f = 0; f < flips; ++f)
        {
            const size_t at = random() % clip.Size();
            clip.Bytes()[at] ^= uint8_t(1u << (random() % 8));
        }
        if (!CheckClipMotionConstant(clip.Bytes(), clip.Size()))
            continue;
        ++accepted;
        CountingAllocator allocator;
        const ClipMotionConstant& constant = clip.Constant();
        ClipSampleMemory* memory =
            CreateClipSampleMemory(*constant.curves, GetClipCurveCount(constant), allocator);
        ClipValueBuffer* buffer = CreateClipValueBuffer(*constant.curves, allocator);
        HumanPose pose;
        InitHumanPose(pose);
        // The times jump back and forth, run past the window and end at infinity. The sampled
        // values are not compared; the test passes when the calls finish without a fault.
        for (float t : {0.0f, 1.5f, 0.5f, 4.0f, kInf})
        {
            SampleClipCurves(*constant.curves, t, *memory, *buffer);
            ReadHumanPoseFromValues(constant, buffer->values, pose);
            SampleRootXform(constant, *memory, t);
        }
        ReadHumanPoseFromStartValues(constant, pose);
        DestroyClipValueBuffer(buffer, allocator);
        DestroyClipSampleMemory(memory, allocator);
    }
    // Without this the test would also pass if the check refused every round and nothing had been
    // sampled.
    EXPECT_GT(accepted, 0) << "flips in values and padding pass";
}
} // namespace
} // namespace ClipConstantTests
