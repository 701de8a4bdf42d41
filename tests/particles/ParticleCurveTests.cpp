/*
 * Checks the random generator, the curves that vary a particle value over time, and the colour
 * gradients against numbers worked out by hand or summed by brute force. The helpers build keyed
 * curves and integrate a curve numerically, which gives the closed-form integrals something
 * independent to be measured against. Curve tests set a mode, a scalar and keys, call Refit() so
 * that the fitted form follows those fields, and then compare values, ranges or integrals. The
 * integrate functions change the curve handed to them, so they get copies.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/particles/ParticleCurves.h"
#include "runtime/particles/XorshiftRandom.h"

namespace
{
// Clears whatever keys a new curve holds and adds the given ones in the order listed. The cache is
// reset last because the keys are edited in place through GetKeys().
AnimationCurve Keys(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    curve.GetKeys().clear();
    for (const Keyframe& key : keys)
        curve.GetKeys().push_back(key);
    AnimationCurveCache::Reset(curve);
    return curve;
}

Keyframe Key(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// The curve integrated numerically over [0, t].
double NumericIntegral(const MinMaxCurve& curve, float t, float r)
{
    const int n = 4000;
    double sum = 0;
    for (int i = 0; i < n; ++i)
    {
        float x = (float(i) + 0.5f) / n * t;
        sum += curve.Evaluate(x, r);
    }
    return sum * t / n;
}
} // namespace

TEST(XorshiftRandomTest, SeedsByTheMultiplierChainAndDrawsFromTheLowBits)
{
    XorshiftRandom zero(0);
    // Seed 0 shows the chain: each word is the one before times 0x6C078965 plus 1, cut to 32 bits,
    // so 0 gives 1 and 1 gives 0x6C078966.
    EXPECT_EQ(zero.x, 0u);
    EXPECT_EQ(zero.y, 1u);
    EXPECT_EQ(zero.z, 0x6C078966u);
    EXPECT_EQ(zero.w, 0x714ACB3Fu);

    XorshiftRandom a(1234), b(1234);
    uint32_t w = a.Get();
    // A float is the low 23 bits times 2^-23, so the largest is just under 1. A byte is the top 8
    // of those same 23 bits. Fresh generators make each call see the first draw.
    EXPECT_EQ(float(b.Get() & 0x7FFFFFu) * 1.1920929e-7f, XorshiftRandom(1234).GetFloat());
    EXPECT_EQ(XorshiftRandom(1234).GetByte(), (w & 0x7FFFFFu) >> 15);
    for (int i = 0; i < 1000; ++i)
    {
        float f = a.GetFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
        // The first bound can be drawn and the second can't, whichever is larger: Range(20, 10)
        // gives 11 to 20.
        int32_t up = a.Range(10, 20), down = a.Range(20, 10);
        EXPECT_GE(up, 10);
        EXPECT_LT(up, 20) << "the upper end is never drawn";
        EXPECT_LE(down, 20);
        EXPECT_GT(down, 10);
    }
    EXPECT_EQ(a.Range(7, 7), 7);
}

TEST(MinMaxCurveTest, EvaluatesEveryModeWithItsRandomBlend)
{
    MinMaxCurve curve;
    EXPECT_EQ(curve.Evaluate(0.3f, 0.7f), 1.0f);
    EXPECT_EQ(curve.GetRange().minimum, 1.0f);
    EXPECT_EQ(curve.GetRange().maximum, 1.0f);

    curve.scalar = 2.0f;
    curve.maxCurve = Keys({Key(0, 1, 0, 2), Key(1, 3, 2, 0)});
    curve.minCurve = Keys({Key(0, -1), Key(1, -1)});
    struct Row
    {
        int16_t mode;
        float t, r, expected;
    } rows[] = {
        {MinMaxCurve::kScalar, 0.5f, 0.3f, 2.0f},
        {MinMaxCurve::kCurve, 0.5f, 0.0f, 4.0f},          // 2 * (1 + 2 * 0.5)
        {MinMaxCurve::kCurve, 1.0f, 0.9f, 6.0f},          // r plays no part
        {MinMaxCurve::kTwoCurves, 0.5f, 0.0f, -2.0f},     // exactly the lower curve
        {MinMaxCurve::kTwoCurves, 0.5f, 0.5f, 1.0f},      // half way
        {MinMaxCurve::kTwoConstants, 0.9f, 0.25f, -1.0f}, // 0.75 * 2 * -1 + 0.25 * 2 * 1
    };
    for (const Row& row : rows)
    {
        // The mode is written straight into the field, so Refit() runs before Evaluate(). With two
        // constants t = 0.9 has no effect: the first keys' values 1 and -1 are blended, not the
        // line's 2.8.
        curve.minMaxState = row.mode;
        ASSERT_TRUE(curve.Refit());
        EXPECT_NEAR(curve.Evaluate(row.t, row.r), row.expected, 1e-5f)
            << "mode " << row.mode << " t " << row.t;
    }
}

TEST(MinMaxCurveTest, FitsOnlyCurvesOfUpToThreeKeysSpanningTheUnitInterval)
{
    // A lastTime of 0.99995 still counts as reaching 1 and 0.9998 doesn't. One extra key makes
    // three, which is two cubic pieces; two extras make four keys and the fit is refused.
    struct Row
    {
        float lastTime;
        int extraKeys;
        bool fitted;
    } rows[] = {{1.0f, 0, true}, {0.99995f, 0, true}, {0.9998f, 0, false}, {1.0f, 1, true}, {1.0f, 2, false}};
    for (const Row& row : rows)
    {
        MinMaxCurve curve;
        curve.minMaxState = MinMaxCurve::kCurve;
        AnimationCurve keys = Keys({Key(0, 0, 0, 1)});
        for (int i = 0; i < row.extraKeys; ++i)
            keys.GetKeys().push_back(Key(0.3f + 0.2f * i, 0.5f, 1, 1));
        keys.GetKeys().push_back(Key(row.lastTime, 1, 1, 0));
        AnimationCurveCache::Reset(keys);
        curve.maxCurve = keys;
        EXPECT_EQ(curve.Refit(), row.fitted) << row.lastTime << " with " << row.extraKeys << " more keys";
        EXPECT_EQ(curve.fitted, row.fitted);
        // Either way the value is the keyed curve's.
        float keyed = 0;
        curve.maxCurve.EvaluateWithoutCache(0.5f, keyed);
        EXPECT_NEAR(curve.Evaluate(0.5f, 1.0f), keyed, 1e-4f);
    }
}

TEST(MinMaxCurveTest, ConstantsWithoutKeysAndNegativeScalarsAreSound)
{
    MinMaxCurve curve;
    curve.minMaxState = MinMaxCurve::kTwoConstants;
    curve.maxCurve.GetKeys().clear();
    curve.minCurve.GetKeys().clear();
    curve.scalar = 3.0f;
    EXPECT_EQ(curve.Evaluate(0.5f, 0.5f), 0.0f) << "a curve without keys counts as 0";

    MinMaxCurve negative;
    negative.minMaxState = MinMaxCurve::kTwoCurves;
    // Scaled by -2 the upper curve runs from -2 to -4 and the lower one stays at -1, so the larger
    // curve supplies the range's minimum.
    negative.maxCurve = Keys({Key(0, 1), Key(1, 2)});
    negative.minCurve = Keys({Key(0, 0.5f), Key(1, 0.5f)});
    negative.scalar = -2.0f;
    negative.Refit();
    FloatRange range = negative.GetRange();
    EXPECT_FLOAT_EQ(range.minimum, -4.0f);
    EXPECT_FLOAT_EQ(range.maximum, -1.0f);
    EXPECT_LE(range.minimum, range.maximum) << "a negative scalar turns the range over";
}

TEST(MinMaxCurveTest, IntegralRangesStartAtZeroAndFollowTheCurve)
{
    MinMaxCurve constant;
    // The integral of -2 runs from 0 at t = 0 to -2 at t = 1, and the second integral, -2 * t^2 /
    // 2, ends at -1. The starting 0 is the maximum of both.
    constant.SetScalar(-2.0f);
    FloatRange integral = constant.GetIntegralRange();
    EXPECT_FLOAT_EQ(integral.minimum, -2.0f);
    EXPECT_FLOAT_EQ(integral.maximum, 0.0f);
    FloatRange twice = constant.GetDoubleIntegralRange();
    EXPECT_NEAR(twice.minimum, -1.0f, 1e-5f);
    EXPECT_EQ(twice.maximum, 0.0f);

    // A curve that goes negative and back: the integral's minimum is inside.
    MinMaxCurve wave;
    wave.minMaxState = MinMaxCurve::kCurve;
    // The integral ends at -0.25, but its lowest point, about -0.34, lies near t = 0.83, where the
    // curve crosses zero on its way up. The keys alone would miss it.
    wave.maxCurve = Keys({Key(0, 1, 0, -6), Key(0.5f, -1, 0, 0), Key(1, 1, 6, 0)});
    ASSERT_TRUE(wave.Refit());
    FloatRange range = wave.GetIntegralRange();
    double low = 0, high = 0;
    for (int i = 1; i <= 100; ++i)
    {
        double value = NumericIntegral(wave, float(i) / 100.0f, 1.0f);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_NEAR(range.minimum, low, 2e-3);
    EXPECT_NEAR(range.maximum, high, 2e-3);
}

TEST(MinMaxCurveTest, PairAndSegmentIntegralsAgreeWithTheCurve)
{
    MinMaxCurve curve;
    curve.minMaxState = MinMaxCurve::kCurve;
    curve.scalar = 1.5f;
    curve.maxCurve = Keys({Key(0, 0.2f, 0, 1), Key(0.4f, 1, 1, -1), Key(1, 0.5f, -1, 0)});
    ASSERT_TRUE(curve.Refit());
    // fastMax already includes the scalar 1.5, since the integrals below match Evaluate() without
    // another multiplication.
    CubicPairCurve pair = curve.fastMax;
    IntegratePair(pair);
    CubicPairCurve pairTwice = curve.fastMax;
    DoubleIntegratePair(pairTwice);
    CubicSegmentCurve segments, unused;
    curve.BuildSegmentPair(segments, unused);
    CubicSegmentCurve segmentsOnce = segments, segmentsTwice = segments;
    IntegrateSegments(segmentsOnce);
    DoubleIntegrateSegments(segmentsTwice);
    for (float t : {0.1f, 0.4f, 0.7f, 1.0f})
    {
        double numeric = NumericIntegral(curve, t, 1.0f);
        EXPECT_NEAR(EvaluateIntegral(pair, t), numeric, 1e-3) << t;
        EXPECT_NEAR(EvaluateIntegral(segmentsOnce, t), numeric, 1e-3) << t;
        // The double integral: the integral of the integral.
        double doubleNumeric = 0;
        const int n = 400;
        for (int i = 0; i < n; ++i)
            doubleNumeric += NumericIntegral(curve, (float(i) + 0.5f) / n * t, 1.0f);
        doubleNumeric *= t / n;
        EXPECT_NEAR(EvaluateDoubleIntegral(pairTwice, t), doubleNumeric, 2e-3) << t;
        EXPECT_NEAR(EvaluateDoubleIntegral(segmentsTwice, t), doubleNumeric, 2e-3) << t;
    }
}

TEST(MinMaxCurveTest, SegmentFormsTakeEightSegmentsAtMost)
{
    AnimationCurve eight;
    eight.GetKeys().clear();
    for (int i = 0; i <= 8; ++i)
        eight.GetKeys().push_back(Key(float(i) / 8.0f, float(i % 2)));
    EXPECT_TRUE(IsSegmentFittable(eight)) << "eight key pairs";
    AnimationCurve nine;
    nine.GetKeys().clear();
    // Starts at 0.1, so the stretch before the first key takes a segment of its own and the total
    // is nine.
    for (int i = 0; i <= 8; ++i)
        nine.GetKeys().push_back(Key(0.1f + 0.9f * float(i) / 8.0f, 1.0f));
    EXPECT_FALSE(IsSegmentFittable(nine)) << "eight key pairs and a leading constant";

    CubicSegmentCurve segments;
    ASSERT_TRUE(FitCubicSegments(Keys({Key(0.25f, 2), Key(0.75f, 4)}), 1.0f, segments));
    // Flat at 2 up to 0.25, a cubic up to 0.75, then flat at 4. Index 3 is the constant term, so
    // in a flat piece it holds the piece's value.
    EXPECT_EQ(segments.count, 3);
    EXPECT_FLOAT_EQ(segments.end[2], 1.01f) << "the last segment ends past 1";
    EXPECT_EQ(segments.segments[0][3], 2.0f);
    EXPECT_EQ(segments.segments[2][3], 4.0f);
}

TEST(MinMaxCurveTest, SolveCubicFindsTheRealRoots)
{
    struct Row
    {
        float a, b, c, d;
        std::vector<float> roots;
    } rows[] = {
        {1, -6, 11, -6, {1, 2, 3}}, // (x-1)(x-2)(x-3)
        {1, 0, 0, -8, {2}},         // one real root
        {0, 1, -3, 2, {1, 2}},      // a quadratic
        {0, 0, 2, -1, {0.5f}},      // a line
        {0, 0, 0, 1, {}},           // nothing
    };
    for (const Row& row : rows)
    {
        float roots[3];
        int n = SolveCubic(row.a, row.b, row.c, row.d, roots);
        // Roots that aren't finite or that repeat are dropped before comparing. unique() merges
        // neighbours only, which is why the sort comes first.
        std::vector<float> found;
        for (int i = 0; i < n; ++i)
            if (std::isfinite(roots[i]))
                found.push_back(roots[i]);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end(),
                                [](float x, float y) { return std::fabs(x - y) < 1e-3f; }),
                    found.end());
        ASSERT_EQ(found.size(), row.roots.size()) << row.a << " " << row.b << " " << row.c << " " << row.d;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], row.roots[i], 1e-3f);
    }
}

TEST(MinMaxGradientTest, EvaluatesInEightBitsByMode)
{
    MinMaxGradient gradient;
    gradient.maxColor = ColorRGBA(200, 100, 50, 255);
    gradient.minColor = ColorRGBA(0, 0, 0, 0);
    EXPECT_EQ(gradient.Evaluate(0.5f, 17), gradient.maxColor);
    gradient.minMaxState = MinMaxGradient::kTwoColors;
    // Each channel is weighted by 128 / 256 and cut, not rounded: 255 * 128 / 256 = 127.5 gives
    // 127. Weight 0 returns the lower colour exactly.
    EXPECT_EQ(gradient.Evaluate(0.5f, 128), ColorRGBA(100, 50, 25, 127));
    EXPECT_EQ(gradient.Evaluate(0.5f, 0), gradient.minColor);

    gradient.minMaxState = MinMaxGradient::kGradient;
    gradient.maxGradient.keys[0] = ColorRGBA(0, 0, 0, 0);
    gradient.maxGradient.keys[1] = ColorRGBA(255, 255, 255, 255);
    EXPECT_EQ(gradient.Evaluate(0.0f, 0), ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(gradient.Evaluate(1.0f, 0), ColorRGBA(255, 255, 255, 255));
    ColorRGBA middle = gradient.Evaluate(0.5f, 0);
    EXPECT_NEAR(middle.r, 127, 1);
    EXPECT_NEAR(middle.a, 127, 1);
    EXPECT_EQ(GradientTime(-1.0f), 0u);
    EXPECT_EQ(GradientTime(2.0f), 65535u);
    // 128 * 127 / 255 = 63.7 comes out as 64; a factor of 255 leaves a channel as it is and 0
    // clears it.
    EXPECT_EQ(MultiplyColor8(ColorRGBA(255, 128, 0, 255), ColorRGBA(255, 127, 255, 0)),
              ColorRGBA(255, 64, 0, 0));
}
