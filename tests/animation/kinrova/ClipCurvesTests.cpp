// Sampling a clip's streamed, dense and constant curves, the streamed key
// cache's seek, and the human curve name table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "runtime/animation/kinrova/clip/ClipCurves.h"
#include "runtime/animation/kinrova/names/HumanCurveNames.h"
#include "runtime/animation/kinrova/names/NameTables.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace ClipCurvesTests
{
namespace
{
using namespace kinrova;
using animation_test::TestClipCurves;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Seven streamed curves (one never keyed), keys at 0, 1 and 2 s, the stream
// ended at +infinity; two dense curves of three frames at 2 frames per
// second from 0.5 s; three constants.
struct SampleClip
{
    // A key is {curve, cubic, quadratic, linear, constant}, evaluated at the time since its frame:
    // curve 0 at 0.5 s gives 10 + 1 * 0.5 = 10.5. Curves 4 and 6 get their first key only at 1 s.
    // The dense samples are interleaved by frame, so dense curve 0 holds 1, 2, 4 and dense curve 1
    // holds 100, 200, 400. Across the whole clip, curves 0 to 6 are streamed, 7 and 8 dense, 9 to
    // 11 constant.
    SampleClip()
        : clip(7,
               {{0,
                 {{0, 0, 0, 1, 10}, {1, 1, 0, 0, 20}, {2, 0, 1, 0, 30}, {3, 0, 0, 0, 40}, {5, 0, 0, 2, 50}}},
                {1, {{0, 0, 0, -1, 11}, {4, 0.5f, 0, 0, 60}, {6, 0, 0, 0, 70}}},
                {2, {{1, 0, 2, 0, 21}, {5, 0, 0, 0, 51}}},
                {kInf, {}}},
               2, 2, 0.5f, {1, 100, 2, 200, 4, 400}, {7, 8, 9})
    {
    }
    ClipCurves& Curves() { return clip.Curves(); }
    TestClipCurves clip;
};

TEST(ClipCurves, TheSeekReadsForwardOnceAndAnEarlierTimeStartsAgainKeepingItsKeys)
{
    CountingAllocator allocator;
    SampleClip sample;
    ClipCurves& curves = sample.Curves();
    ClipSampleMemory* memory = CreateClipSampleMemory(curves, curves.CurveCount(), allocator);
    ASSERT_NE(memory, nullptr);
    // Minus infinity lies before every finite time, so the first sample counts as a step forward.
    EXPECT_EQ(memory->cacheTime, -kInf);
    EXPECT_EQ(memory->constantCount, 3u);

    EXPECT_FLOAT_EQ(SampleClipCurve(curves, 0.5f, *memory, 0), 10.5f);
    // Curve 6 is first keyed at 1 s; until then its cached coefficients are zero and so is its
    // value.
    EXPECT_EQ(SampleClipCurve(curves, 0.5f, *memory, 6), 0.0f) << "no key read yet";
    const uint32_t afterFirst = memory->streamPosition;
    // The position counts bytes: an 8-byte frame header and five keys of 20 bytes make 108, the
    // start of the frame at 1 s.
    EXPECT_EQ(afterFirst, (8u + 5 * 20) / 1u);
    SampleClipCurve(curves, 0.5f, *memory, 1);
    EXPECT_EQ(memory->streamPosition, afterFirst) << "a repeated time reads nothing";

    // A frame at the sampling time is read.
    EXPECT_FLOAT_EQ(SampleClipCurve(curves, 1.0f, *memory, 0), 11.0f);
    // The cubic key of curve 4 was set at 1 s, so the offset is 0.5 and its cube 0.125.
    EXPECT_FLOAT_EQ(SampleClipCurve(curves, 1.5f, *memory, 4), 60 + 0.5f * 0.125f);
    // The frame at 2 s has replaced curve 1's key: 21 + 2 * 0.5 * 0.5 = 21.5.
    EXPECT_FLOAT_EQ(SampleClipCurve(curves, 2.5f, *memory, 1), 21 + 2 * 0.25f);

    // Back before the first frame: the stream starts again, the keys read
    // stay and are evaluated with a negative offset.
    EXPECT_FLOAT_EQ(SampleClipCurve(curves, -1.0f, *memory, 1), 21 + 2 * 9.0f);
    // The first frame lies at 0 s, so nothing is read for -1 s. Curve 1 still had its key from 2
    // s, which at an offset of -3 gave 21 + 2 * 9 = 39.
    EXPECT_EQ(memory->streamPosition, 0u);
    // Once at or past the first frame again, the values are a first sample's.
    ClipSampleMemory* fresh = CreateClipSampleMemory(curves, curves.CurveCount(), allocator);
    // The frames at 0 s and 1 s together key all seven curves, so by 1.25 s no key kept from 2 s
    // is left to make the two memories differ.
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(SampleClipCurve(curves, 1.25f, *memory, i), SampleClipCurve(curves, 1.25f, *fresh, i)) << i;
    DestroyClipSampleMemory(fresh, allocator);
    DestroyClipSampleMemory(memory, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(ClipCurves, TheWholeSampleEqualsOneCurveAtATime)
{
    CountingAllocator allocator;
    SampleClip sample;
    ClipCurves& curves = sample.Curves();
    // Each way of sampling has its own memory, so neither can lean on keys that the other's seek
    // has read.
    ClipSampleMemory* whole = CreateClipSampleMemory(curves, curves.CurveCount(), allocator);
    ClipSampleMemory* single = CreateClipSampleMemory(curves, curves.CurveCount(), allocator);
    ClipValueBuffer* buffer = CreateClipValueBuffer(curves, allocator);
    // The step from 2.9 back to 0.2 makes both memories restart their stream, and 5.0 lies past
    // the last key.
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f, 2.0f, 2.9f, 0.2f, 5.0f})
    {
        SCOPED_TRACE(t);
        SampleClipCurves(curves, t, *whole, *buffer);
        for (uint32_t i = 0; i < curves.CurveCount(); ++i)
            EXPECT_EQ(buffer->values[i], SampleClipCurve(curves, t, *single, i)) << "curve " << i;
    }
    // The constants follow 7 streamed and 2 dense curves, so the first of them is at index 9.
    EXPECT_EQ(buffer->values[9], 7.0f);
    EXPECT_EQ(buffer->values[11], 9.0f);
    DestroyClipValueBuffer(buffer, allocator);
    DestroyClipSampleMemory(single, allocator);
    DestroyClipSampleMemory(whole, allocator);
}

TEST(ClipCurves, DenseFramesHoldAtTheEndsAndExtrapolateOnlyWithinTheFirstInterval)
{
    SampleClip sample;
    const DenseCurves& dense = sample.Curves().dense; // frames at 0.5, 1.0, 1.5 s
    struct Case
    {
        float time;
        uint32_t frame0, frame1;
        float value; // of dense curve 0: 1, 2, 4
    };
    // The frame position is (time - 0.5) * 2. At 1.25 s it is 1.5, halfway between frames 1 and 2:
    // 2 + 0.5 * (4 - 2) = 3. At 0.25 s it is -0.5, which extrapolates to 1 - 0.5 = 0.5, while at
    // -0.5 s it is -2 and frame 0 is held.
    const Case cases[] = {
        {0.5f, 0, 1, 1},  {0.75f, 0, 1, 1.5f}, {1.25f, 1, 2, 3},
        {1.5f, 2, 2, 4},  {9.0f, 2, 2, 4},     {0.25f, 0, 1, 0.5f},
        {-0.5f, 0, 0, 1}, {-100.0f, 0, 0, 1},  {kInf, 2, 0, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        const DenseFrames frames = FindDenseFrames(dense, c.time);
        EXPECT_EQ(frames.frame0, c.frame0);
        EXPECT_EQ(frames.frame1, c.frame1);
        // A NaN value marks the infinite time, for which only the frame indices are checked.
        if (!std::isnan(c.value))
        {
            const float* samples = dense.samples.Get();
            // Two dense curves share each frame, so curve 0 of a frame is at twice the frame's
            // index.
            const float a = samples[frames.frame0 * 2], b = samples[frames.frame1 * 2];
            EXPECT_FLOAT_EQ(a + frames.fraction * (b - a), c.value);
        }
    }
    // With a single frame there is no second sample to blend with, so frame1 has to stay 0 at any
    // time.
    TestClipCurves one(0, {}, 1, 30, 0, {5}, {});
    for (float t : {-3.0f, 0.0f, 0.5f, 100.0f})
        EXPECT_EQ(FindDenseFrames(one.Curves().dense, t).frame1, 0u) << t;
}

TEST(ClipCurves, ConstantsAreCopiedUpToTheEvaluatedCountAndNoneBelowTheOtherBlocks)
{
    CountingAllocator allocator;
    SampleClip sample;
    ClipCurves& curves = sample.Curves();
    struct Case
    {
        uint32_t evaluated, copied;
    };
    // 7 streamed and 2 dense curves come first.
    for (const Case c : {Case{12, 3}, Case{10, 1}, Case{9, 0}, Case{4, 0}, Case{0, 0}, Case{40, 3}})
    {
        SCOPED_TRACE(c.evaluated);
        ClipSampleMemory* memory = CreateClipSampleMemory(curves, c.evaluated, allocator);
        EXPECT_EQ(memory->constantCount, c.copied);
        // The buffer has room for all 12 values whatever the evaluated count is, so constants that
        // were not copied show up as zeros.
        ClipValueBuffer* buffer = CreateValueBuffer(12, allocator);
        SampleClipCurves(curves, 0.0f, *memory, *buffer);
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(buffer->values[9 + k], k < c.copied ? 7.0f + float(k) : 0.0f);
        DestroyClipValueBuffer(buffer, allocator);
        DestroyClipSampleMemory(memory, allocator);
    }
    // Only constants: the cache is never made or touched.
    TestClipCurves constantsOnly(0, {}, 0, 0, 0, {}, {1, 2});
    ClipSampleMemory* memory = CreateClipSampleMemory(constantsOnly.Curves(), 2, allocator);
    EXPECT_EQ(memory->keyCache, nullptr);
    ClipValueBuffer* buffer = CreateClipValueBuffer(constantsOnly.Curves(), allocator);
    SampleClipCurves(constantsOnly.Curves(), 3.0f, *memory, *buffer);
    EXPECT_EQ(buffer->values[1], 2.0f);
    // Sampling at 3 s leaves the cache time alone, because there is no streamed curve to seek for.
    EXPECT_EQ(memory->cacheTime, -kInf);
    DestroyClipValueBuffer(buffer, allocator);
    DestroyClipSampleMemory(memory, allocator);

    // A creation that runs out of memory returns null and gives back what it had already got, so
    // the live count is zero after both steps.
    for (int64_t step = 0; step < 2; ++step)
    {
        allocator.FailFrom(step);
        EXPECT_EQ(CreateClipSampleMemory(curves, 12, allocator), nullptr);
        EXPECT_EQ(CreateClipValueBuffer(curves, allocator), nullptr);
        allocator.NeverFail();
        EXPECT_EQ(allocator.LiveCount(), 0u) << step;
    }
}

TEST(ClipCurves, TheSeekStopsAtTheStreamsEndAndSkipsKeysOfNoStreamedCurve)
{
    CountingAllocator allocator;
    // No terminating frame, a key for curve 9 of 2, and a last frame whose
    // keys run past the stream's stated length.
    TestClipCurves clip(2,
                        {{0, {{0, 0, 0, 0, 1}, {9, 0, 0, 0, 99}, {1, 0, 0, 0, 2}}}, {1, {{0, 0, 0, 0, 3}}}},
                        0, 0, 0, {}, {});
    ClipCurves& curves = clip.Curves();
    ClipSampleMemory* memory = CreateClipSampleMemory(curves, 2, allocator);
    // Every frame time is at or below infinity, so only the stream's length can end this seek.
    SampleClipCurve(curves, kInf, *memory, 0);
    // The second frame's key replaced curve 0's constant 1 with 3. The key for curve 9 is stepped
    // over, since the cache has entries for two curves only, and curve 1's key after it is still
    // read.
    EXPECT_EQ(memory->keyCache[0].c0, 3.0f);
    EXPECT_EQ(memory->keyCache[1].c0, 2.0f);
    // The stream's length counts 4-byte words and the position counts bytes, hence the factor of
    // 4.
    EXPECT_EQ(memory->streamPosition, curves.streamed.streamDataCount * 4);

    // The stated length ends inside the second frame's key: it is not read.
    curves.streamed.streamDataCount -= 1;
    // Zero is earlier than the cached infinity, so the stream restarts and curve 0 gets its
    // constant 1 again. At 5 s the second frame is due, but 24 of its 28 bytes remain, so the 1
    // stays.
    SampleClipCurve(curves, 0.0f, *memory, 0);
    EXPECT_EQ(SampleClipCurve(curves, 5.0f, *memory, 0), 1.0f);
    DestroyClipSampleMemory(memory, allocator);
}

TEST(HumanCurveNames, NamesFollowTheirPositionsAndTheHashesAscend)
{
    BuildHumanCurveNames();
    struct Case
    {
        int32_t index;
        const char* name;
    };
    // The first 42 names are six blocks of seven, three for T and four for Q, which puts
    // LeftFootT.x at 2 * 7 = 14. The cases sit mostly at the edges of blocks, where a wrong block
    // length would shift the names.
    const Case cases[] = {
        {0, "MotionT.x"},
        {6, "MotionQ.w"},
        {7, "RootT.x"},
        {14, "LeftFootT.x"},
        {20, "LeftFootQ.w"},
        {21, "RightFootT.x"},
        {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},
        {93, "Right Hand In-Out"},
        {94, "LeftHand.Thumb.1 Stretched"},
        {95, "LeftHand.Thumb.Spread"},
        {113, "LeftHand.Little.3 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
        {134, "SpineTDOF.x"},
        {137, "ChestTDOF.x"},
        {154, "RightShoulderTDOF.z"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(HumanCurveName(c.index), c.name) << c.index;
    // The valid indices end at 154; the next one gives an empty string, not null.
    EXPECT_STREQ(HumanCurveName(155), "");
    const CurveNameHash* pairs = HumanCurveNameHashes();
    std::set<uint32_t> seen;
    for (int32_t i = 0; i < kHumanCurveCount; ++i)
    {
        seen.insert(pairs[i].index);
        // The pairs are ordered by hash, so each carries the index that leads back to its name.
        EXPECT_EQ(pairs[i].hash, NameIdentifier(HumanCurveName(int32_t(pairs[i].index))));
        if (i > 0)
        {
            EXPECT_LE(pairs[i - 1].hash, pairs[i].hash);
        }
    }
    // As many distinct indices as there are curves, with the highest being the count less one,
    // means that each curve appears exactly once.
    EXPECT_EQ(seen.size(), size_t(kHumanCurveCount));
    EXPECT_EQ(*seen.rbegin(), uint32_t(kHumanCurveCount - 1));

    ClearHumanCurveNames();
    EXPECT_STREQ(HumanCurveName(14), "");
    // The table is shared by the whole process, so it is built again for whatever runs after this
    // test.
    BuildHumanCurveNames();
}
} // namespace
} // namespace ClipCurvesTests
