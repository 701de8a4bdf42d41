/*
 * Checks curve sampling by value and by the state of the cache. Evaluate goes through m_Cache
 * while EvaluateWithoutCache computes a sample directly, so several tests compare both paths. Many
 * curves come from ZeroToOne, whose flat keys give an S shape that is easy to compute, and times
 * outside 0 to 1 exercise the wrap rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/foundation/curves/AnimationCurve.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

AnimationCurve ZeroToOne(int32_t pre = AnimationCurve::kClamp, int32_t post = AnimationCurve::kClamp)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 0));
    curve.AddKey(Keyframe(1, 1));
    curve.m_PreInfinity = pre;
    curve.m_PostInfinity = post;
    return curve;
}
} // namespace

TEST(AnimationCurve, SmoothStepBetweenTwoFlatKeys)
{
    AnimationCurve curve = ZeroToOne();
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    // With both slopes 0 the segment is 3t^2 - 2t^3; at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.15625f);
    float value = 0;
    curve.EvaluateWithoutCache(0.25f, value);
    EXPECT_FLOAT_EQ(value, 0.15625f);
}

TEST(AnimationCurve, ClampCachesBothEnds)
{
    AnimationCurve curve = ZeroToOne();
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 1);
    EXPECT_EQ(curve.m_Cache.time, 1.0f);
    EXPECT_EQ(curve.m_Cache.timeEnd, kInf);
    EXPECT_FLOAT_EQ(curve.Evaluate(1000), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(-3), 0);
    // Before the first key the cached range reaches 1000 units below the asked time: -3 - 1000.
    EXPECT_EQ(curve.m_Cache.time, -1003.0f);
    EXPECT_EQ(curve.m_Cache.timeEnd, 0.0f);
}

TEST(AnimationCurve, WrapRulesTable)
{
    struct Case
    {
        int32_t pre, post;
        float time;
        float sameAs;
    };
    // The literal 2 is on the side that the row does not sample. Repeat shifts by whole lengths
    // (3.5 to 0.5); ping-pong mirrors, so 1.25 becomes 2 - 1.25 = 0.75.
    const Case cases[] = {
        {2, AnimationCurve::kRepeat, 1.25f, 0.25f},  {2, AnimationCurve::kPingPong, 1.25f, 0.75f},
        {AnimationCurve::kRepeat, 2, -0.75f, 0.25f}, {AnimationCurve::kPingPong, 2, -0.25f, 0.25f},
        {2, AnimationCurve::kRepeat, 3.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve = ZeroToOne(c.pre, c.post);
        AnimationCurve reference = ZeroToOne();
        EXPECT_NEAR(curve.Evaluate(c.time), reference.Evaluate(c.sameAs), 1e-5f) << c.time;
        float uncached = 0;
        curve.EvaluateWithoutCache(c.time, uncached);
        EXPECT_NEAR(uncached, reference.Evaluate(c.sameAs), 1e-5f) << c.time;
    }
}

TEST(AnimationCurve, AtTheLastKeyRepeatStartsOverAndClampHolds)
{
    AnimationCurve repeat = ZeroToOne(2, AnimationCurve::kRepeat);
    // The time of the last key already falls under the wrap rule: repeat folds 1.0 to 0.0, while
    // ping-pong turns there and still reads 1.
    EXPECT_FLOAT_EQ(repeat.Evaluate(1.0f), 0.0f);
    AnimationCurve clamp = ZeroToOne();
    EXPECT_FLOAT_EQ(clamp.Evaluate(1.0f), 1.0f);
    AnimationCurve pingPong = ZeroToOne(2, AnimationCurve::kPingPong);
    EXPECT_FLOAT_EQ(pingPong.Evaluate(1.0f), 1.0f);
}

TEST(AnimationCurve, SteppedSegmentsHoldTheLeftValue)
{
    AnimationCurve curve;
    Keyframe step(0, 2);
    // An infinite slope marks a step; put through the cubic it would give infinity or NaN.
    step.outSlope = kInf;
    curve.AddKey(step);
    curve.AddKey(Keyframe(1, 5));
    curve.AddKey(Keyframe(2, 7));
    for (float t : {0.0f, 0.3f, 0.99f})
    {
        EXPECT_FLOAT_EQ(curve.Evaluate(t), 2.0f) << t;
        float value = 0;
        curve.EvaluateWithoutCache(t, value);
        EXPECT_FLOAT_EQ(value, 2.0f) << t;
    }
    // A key's own time belongs to the segment it opens.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, DegenerateCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3), 0.0f);
    AnimationCurve one;
    one.AddKey(Keyframe(2, 9));
    one.m_PreInfinity = 7;
    one.m_PostInfinity = 0;
    for (float t : {-100.0f, 2.0f, 100.0f})
        EXPECT_EQ(one.Evaluate(t), 9.0f);

    // Two keys at one time: cached path divides by 0.0001, uncached gives the left value.
    AnimationCurve same;
    // Pushed directly, because AddKey refuses a second key at the same time.
    same.GetKeys().push_back(Keyframe(1, 3));
    same.GetKeys().push_back(Keyframe(1, 8));
    float value = 0;
    same.EvaluateWithoutCache(1, value);
    EXPECT_EQ(value, 3.0f);
    EXPECT_TRUE(std::isfinite(same.Evaluate(1)));

    // An unknown wrap rule goes around the cache.
    AnimationCurve odd = ZeroToOne(9, 9);
    odd.Evaluate(0.5f);
    float cachedTime = odd.m_Cache.time;
    // Rule 9 reads 1.25 as 0.25, as repeat would, and leaves the cache time as it was.
    EXPECT_FLOAT_EQ(odd.Evaluate(1.25f), ZeroToOne().Evaluate(0.25f));
    EXPECT_EQ(odd.m_Cache.time, cachedTime);
}

TEST(AnimationCurve, KeyEditing)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Keyframe(2, 0)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(0, 0)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 0)), 1);
    // Fills the cache, so that the reset by the rejected AddKey below can be seen.
    curve.Evaluate(0.5f);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 5)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.m_Cache.time, kInf) << "adding resets the caches even when nothing is added";

    curve.ScaleTime(2);
    EXPECT_EQ(curve.GetKey(2).time, 4.0f);
    // The range is half open: keys 0 and 1 go, and the key at 4 stays.
    curve.RemoveKeys(0, 2);
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).time, 4.0f);

    AnimationCurve dirty;
    dirty.GetKeys().push_back(Keyframe(0, 1));
    dirty.GetKeys().push_back(Keyframe(std::nanf(""), 1));
    dirty.GetKeys().push_back(Keyframe(2, kInf));
    dirty.StripInvalidKeys();
    ASSERT_EQ(dirty.GetKeyCount(), 1);
    EXPECT_EQ(dirty.GetKey(0).time, 0.0f);
}

TEST(AnimationCurve, SegmentSearchUsesAndCorrectsTheHint)
{
    AnimationCurve curve;
    for (int i = 0; i < 10; ++i)
        curve.AddKey(Keyframe(float(i), float(i * i)));
    AnimationCurveCache cache;
    // Covers a second look at the same segment, jumps ahead and back, and the last key, where both
    // indices are 9.
    for (float t : {0.5f, 3.5f, 3.9f, 8.2f, 1.1f, 9.0f, 0.0f})
    {
        int32_t lhs = -1, rhs = -1;
        curve.FindIndexForSampling(cache, t, lhs, rhs);
        EXPECT_EQ(lhs, std::min(int32_t(t), 9)) << t;
        EXPECT_EQ(rhs, std::min(int32_t(t) + 1, 9)) << t;
        // Hands the result on as the hint, so the next search starts from this segment.
        cache.index = lhs;
    }
}
