/*
 * Turns keyed curves and gradients into forms that are cheap to evaluate per particle, and works
 * out the value ranges they can reach. Keyed segments become cubics in local time: a
 * CubicPairCurve for at most three keys spanning 0 to 1, a CubicSegmentCurve for longer ones. The
 * integrate functions rewrite those coefficients in place, after which only the matching
 * EvaluateIntegral or EvaluateDoubleIntegral may read them. MinMaxCurve::Refit stores the pair
 * forms with the multiplier already applied, and Evaluate falls back to the keyed curves when the
 * fit failed. Gradients are evaluated in integer arithmetic with 16-bit times and weights in
 * 1/256.
 */
#include "runtime/particles/ParticleCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Makes a flat curve from two equal keys at 0 and 1, a shape FitCubicPair accepts.
void BuildDefaultCurve(AnimationCurve& curve, float value)
{
    curve.GetKeys().set_label(kMemDynamicArray);
    curve.GetKeys().clear();
    curve.GetKeys().push_back(Keyframe(0.0f, value));
    curve.GetKeys().push_back(Keyframe(1.0f, value));
    curve.StripInvalidKeys();
    // The keys were replaced directly, so what was cached from the old ones is dropped.
    AnimationCurveCache::Reset(curve);
}

void Widen(FloatRange& range, float value)
{
    range.minimum = std::min(range.minimum, value);
    range.maximum = std::max(range.maximum, value);
}

// Horner form with the highest power first, the coefficient order used throughout.
float Cubic(const float* s, float x)
{
    return ((s[0] * x + s[1]) * x + s[2]) * x + s[3];
}

// The value range of a keyed curve: every key and the interior extrema of
// every segment.
void WidenByCurve(const AnimationCurve& curve, FloatRange& range)
{
    int n = curve.GetKeyCount();
    for (int i = 0; i < n; ++i)
        Widen(range, curve.GetKey(i).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        const Keyframe& k0 = curve.GetKey(i);
        const Keyframe& k1 = curve.GetKey(i + 1);
        float s[4];
        SegmentCubic(k0, k1, s);
        float length = k1.time - k0.time;
        // Coefficients of the derivative. Keys (0, 0) and (1, 0) with slopes 4 and -4 give 4x -
        // 4x², whose derivative is zero at 0.5, so the range reaches 1 although both keys are 0.
        float qa = 3.0f * s[0], qb = 2.0f * s[1], qc = s[2];
        float roots[2];
        int count = 0;
        // Without a squared term the derivative is linear, and the quadratic formula would divide
        // by almost zero. If the linear term vanishes too, there is no interior extremum to add.
        if (std::fabs(qa) < 1e-5f)
        {
            if (std::fabs(qb) > 1e-5f)
                roots[count++] = -qc / qb;
        }
        else
        {
            float discriminant = qb * qb - 4.0f * qa * qc;
            if (discriminant >= 0.0f)
            {
                float root = std::sqrt(discriminant);
                roots[count++] = (-qb + root) / (2.0f * qa);
                roots[count++] = (-qb - root) / (2.0f * qa);
            }
        }
        // Roots are in local time and count only when they fall inside this segment.
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && k0.time + roots[r] < k1.time)
                Widen(range, Cubic(s, roots[r]));
        Widen(range, Cubic(s, std::max(length, 0.0f)));
    }
}

// Expects coefficients already divided by IntegratePair or IntegrateSegments.
float IntegralOf(const float* s, float x)
{
    return x * (s[3] + x * (s[2] + x * (s[1] + x * s[0])));
}

// Expects coefficients already divided by one of the double-integrate functions; the factor x² is
// taken out in front.
float DoubleIntegralOf(const float* s, float x)
{
    return x * x * (s[3] + x * (s[2] + x * (s[1] + x * s[0])));
}

// Extrema of an integral over one segment [start, end): its derivative's
// roots in local time and the end.
template <class Evaluate>
void WidenByIntegralSegment(const float* undivided, float start, float end, Evaluate integral,
                            FloatRange& range)
{
    float roots[3];
    int count = SolveCubic(undivided[0], undivided[1], undivided[2], undivided[3], roots);
    for (int i = 0; i < count; ++i)
        if (roots[i] >= 0.0f && start + roots[i] < end)
            Widen(range, integral(start + roots[i]));
    Widen(range, integral(end));
}

FloatRange IntegralRangeOfPair(const CubicPairCurve& curve)
{
    // A copy is integrated so that the original coefficients stay available for root finding.
    CubicPairCurve integrated = curve;
    IntegratePair(integrated);
    // The integral is 0 at time 0, so the range has to include 0.
    FloatRange range{0.0f, 0.0f};
    auto at = [&](float t) { return EvaluateIntegral(integrated, t); };
    float split = std::min(curve.split, 1.0f);
    WidenByIntegralSegment(curve.segments[0], 0.0f, split, at, range);
    if (split < 1.0f)
        WidenByIntegralSegment(
            curve.segments[1], split, 1.0f, [&](float t) { return at(t); }, range);
    return range;
}

FloatRange IntegralRangeOfSegments(const CubicSegmentCurve& curve)
{
    CubicSegmentCurve integrated = curve;
    IntegrateSegments(integrated);
    FloatRange range{0.0f, 0.0f};
    auto at = [&](float t) { return EvaluateIntegral(integrated, t); };
    for (int i = 0; i < curve.count; ++i)
    {
        float start = curve.SegmentStart(i);
        // The last segment is stored with an end of 1.01, but the range covers times up to 1 only.
        float end = std::min(curve.end[i], 1.0f);
        if (start >= 1.0f)
            break;
        // Roots are in the segment's local time, the range's walk in the curve's.
        float roots[3];
        const float* s = curve.segments[i];
        int count = SolveCubic(s[0], s[1], s[2], s[3], roots);
        for (int r = 0; r < count; ++r)
            if (roots[r] >= 0.0f && start + roots[r] < end)
                Widen(range, at(start + roots[r]));
        Widen(range, at(end));
    }
    return range;
}

// The smallest range that holds both.
FloatRange Combine(FloatRange a, FloatRange b)
{
    return FloatRange{std::min(a.minimum, b.minimum), std::max(a.maximum, b.maximum)};
}

// Both segments hold the same constant, so the split has no influence on the value.
CubicPairCurve ConstantPair(float value)
{
    CubicPairCurve pair;
    pair.segments[0][3] = value;
    pair.segments[1][3] = value;
    return pair;
}
} // namespace

// A time equal to an end belongs to the earlier segment. Times past the last end use the last
// segment, and an empty curve gives index 0.
int CubicSegmentCurve::FindSegment(float t) const
{
    for (int i = 0; i < count; ++i)
        if (t <= end[i])
            return i;
    return count > 0 ? count - 1 : 0;
}

// Builds the Hermite cubic between two keys, in time measured from the first key and not
// normalized. Keys (0, 0) and (2, 4) with flat slopes give -x³ + 3x², which is 2 at x = 1 and 4 at
// x = 2.
void SegmentCubic(const Keyframe& k0, const Keyframe& k1, float out[4])
{
    // An infinite slope marks a step: the first key's value holds for the whole segment.
    if (k0.outSlope == kInfinity || k1.inSlope == kInfinity)
    {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = k0.value;
        return;
    }
    // The lower bound keeps the divisions finite when two keys share a time.
    float delta = std::max(k1.time - k0.time, 0.0001f);
    float dv = k1.value - k0.value;
    float m0 = k0.outSlope, m1 = k1.inSlope;
    out[0] = (delta * m0 + delta * m1 - 2.0f * dv) / (delta * delta * delta);
    out[1] = (3.0f * dv - 2.0f * delta * m0 - delta * m1) / (delta * delta);
    out[2] = m0;
    out[3] = k0.value;
}

// On failure out is left unchanged. An empty curve fits as the default pair, and a single key as a
// constant whatever its time.
bool FitCubicPair(const AnimationCurve& curve, float scale, CubicPairCurve& out)
{
    int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    // A pair has no room for flat stretches before the first key or after the last, so the keys
    // must reach 0 and 1 within the tolerance.
    if (n >= 2 &&
        (std::fabs(curve.GetKey(0).time) > 0.0001f || std::fabs(curve.GetKey(n - 1).time - 1.0f) > 0.0001f))
        return false;
    out = CubicPairCurve{};
    if (n == 0)
        return true;
    if (n == 1)
    {
        out.segments[0][3] = out.segments[1][3] = curve.GetKey(0).value * scale;
        return true;
    }
    SegmentCubic(curve.GetKey(0), curve.GetKey(1), out.segments[0]);
    if (n == 3)
    {
        SegmentCubic(curve.GetKey(1), curve.GetKey(2), out.segments[1]);
        out.split = curve.GetKey(1).time;
    }
    else
    {
        std::copy(out.segments[0], out.segments[0] + 4, out.segments[1]);
        // The first segment covers all of 0 to 1.
        out.split = 1.0f;
    }
    for (auto& segment : out.segments)
        for (float& c : segment)
            c *= scale;
    return true;
}

// Counts one segment per key interval, plus a flat one on either side when the keys do not reach
// exactly 0 or 1. Keys at 0.2, 0.5 and 0.9 need 2 + 1 + 1 = 4.
bool IsSegmentFittable(const AnimationCurve& curve)
{
    int n = curve.GetKeyCount();
    if (n <= 1)
        return true;
    int needed =
        (n - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
    return needed <= CubicSegmentCurve::kMaxSegments;
}

bool FitCubicSegments(const AnimationCurve& curve, float scale, CubicSegmentCurve& out)
{
    if (!IsSegmentFittable(curve))
        return false;
    out = CubicSegmentCurve{};
    // One segment covering the whole time is enough for zero or one key.
    out.count = 1;
    out.end[0] = 1.01f;
    int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        out.segments[0][3] = curve.GetKey(0).value * scale;
        return true;
    }
    int count = 0;
    // Holds the first key's value from 0 up to that key.
    if (curve.GetKey(0).time != 0.0f)
    {
        out.segments[count][3] = curve.GetKey(0).value;
        out.end[count++] = curve.GetKey(0).time;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        SegmentCubic(curve.GetKey(i), curve.GetKey(i + 1), out.segments[count]);
        out.end[count++] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        out.segments[count][0] = out.segments[count][1] = out.segments[count][2] = 0.0f;
        out.segments[count][3] = curve.GetKey(n - 1).value;
        out.end[count++] = 1.0f;
    }
    out.count = count;
    // The end is pushed past 1 so that a time of 1, or slightly more through rounding, still falls
    // inside the last segment. Keys at 0.2, 0.5 and 0.9 end up with ends 0.2, 0.5, 0.9 and 1.01.
    out.end[count - 1] = 1.01f;
    for (int i = 0; i < count; ++i)
        for (float& c : out.segments[i])
            c *= scale;
    return true;
}

// Divides each coefficient by its new power; the missing factor x is supplied by IntegralOf. The
// change is in place, so a second call would divide again.
void IntegratePair(CubicPairCurve& curve)
{
    for (auto& s : curve.segments)
    {
        s[0] /= 4.0f;
        s[1] /= 3.0f;
        s[2] /= 2.0f;
    }
}

void DoubleIntegratePair(CubicPairCurve& curve)
{
    CubicPairCurve integrated = curve;
    IntegratePair(integrated);
    // Must come from a singly integrated copy before the loop below overwrites the coefficients
    // with different divisors.
    curve.integralAtSplit = IntegralOf(integrated.segments[0], curve.split);
    for (auto& s : curve.segments)
    {
        // Integrating x³ twice gives x⁵ / 20, x² gives x⁴ / 12, x gives x³ / 6 and a constant
        // gives x² / 2.
        s[0] /= 20.0f;
        s[1] /= 12.0f;
        s[2] /= 6.0f;
        s[3] /= 2.0f;
    }
}

namespace
{
// Accumulates the integral at the start of each segment. It divides by itself, so it has to run
// while the coefficients are still undivided.
void FillIntegralTable(CubicSegmentCurve& curve)
{
    curve.integralAtStart[0] = 0.0f;
    for (int i = 0; i + 1 < curve.count; ++i)
    {
        const float* s = curve.segments[i];
        float delta = curve.end[i] - curve.SegmentStart(i);
        curve.integralAtStart[i + 1] =
            curve.integralAtStart[i] +
            delta * (s[3] + delta * (s[2] / 2.0f + delta * (s[1] / 3.0f + delta * s[0] / 4.0f)));
    }
}
} // namespace

void IntegrateSegments(CubicSegmentCurve& curve)
{
    FillIntegralTable(curve);
    for (int i = 0; i < curve.count; ++i)
    {
        float* s = curve.segments[i];
        s[0] /= 4.0f;
        s[1] /= 3.0f;
        s[2] /= 2.0f;
    }
}

void DoubleIntegrateSegments(CubicSegmentCurve& curve)
{
    FillIntegralTable(curve);
    for (int i = 0; i < curve.count; ++i)
    {
        float* s = curve.segments[i];
        s[0] /= 20.0f;
        s[1] /= 12.0f;
        s[2] /= 6.0f;
        s[3] /= 2.0f;
    }
    curve.doubleIntegralAtStart[0] = 0.0f;
    for (int i = 0; i + 1 < curve.count; ++i)
    {
        const float* s = curve.segments[i];
        float delta = std::max(curve.end[i] - curve.SegmentStart(i), 0.0f);
        // The area gathered before the segment goes on adding linearly across it, and the
        // segment's own double integral comes on top. The coefficients were divided just above,
        // unlike those FillIntegralTable reads.
        curve.doubleIntegralAtStart[i + 1] =
            curve.doubleIntegralAtStart[i] + delta * curve.integralAtStart[i] +
            delta * delta * (s[3] + delta * (s[2] + delta * (s[1] + delta * s[0])));
    }
}

float EvaluateIntegral(const CubicPairCurve& integrated, float t)
{
    // Clamping both local times replaces a branch: before the split the second term is zero, after
    // it the first stays at its full value.
    return IntegralOf(integrated.segments[0], std::min(t, integrated.split)) +
           IntegralOf(integrated.segments[1], std::max(t - integrated.split, 0.0f));
}

float EvaluateDoubleIntegral(const CubicPairCurve& integrated, float t)
{
    float after = std::max(t - integrated.split, 0.0f);
    // With a constant 1, a split at 0.5 and t = 1, the terms are 0.125 + 0.5 * 0.5 + 0.125 = 0.5,
    // which equals t² / 2.
    return DoubleIntegralOf(integrated.segments[0], std::min(t, integrated.split)) +
           after * integrated.integralAtSplit + DoubleIntegralOf(integrated.segments[1], after);
}

float EvaluateIntegral(const CubicSegmentCurve& integrated, float t)
{
    int i = integrated.FindSegment(t);
    float x = t - integrated.SegmentStart(i);
    return integrated.integralAtStart[i] + IntegralOf(integrated.segments[i], x);
}

float EvaluateDoubleIntegral(const CubicSegmentCurve& integrated, float t)
{
    int i = integrated.FindSegment(t);
    float x = t - integrated.SegmentStart(i);
    return integrated.doubleIntegralAtStart[i] + x * integrated.integralAtStart[i] +
           DoubleIntegralOf(integrated.segments[i], x);
}

namespace
{
// Appends real roots after the first count entries and returns the new count. It adds up to two,
// and a double root is written twice, so the array needs room for that.
int SolveQuadratic(double a, double b, double c, float roots[], int count)
{
    if (std::fabs(a) < 1e-5)
    {
        if (std::fabs(b) < 1e-5)
            return count;
        roots[count++] = float(-c / b);
        return count;
    }
    double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
        return count;
    double root = std::sqrt(discriminant);
    roots[count++] = float((-b + root) / (2.0 * a));
    roots[count++] = float((-b - root) / (2.0 * a));
    return count;
}
} // namespace

// Finds one real root in closed form, then divides it out and solves the remaining quadratic. For
// x³ - x the first root is 1, which leaves x² + x with roots 0 and -1. The roots are not sorted.
int SolveCubic(float af, float bf, float cf, float df, float roots[3])
{
    double a = af, b = bf, c = cf, d = df;
    // Close to zero the divisions by a would blow up, so the cubic term is dropped.
    if (std::fabs(a) < 0.0001)
        return SolveQuadratic(b, c, d, roots, 0);
    // Substituting x = y - f removes the squared term and leaves y³ + 3gy + 2q = 0. The sign of h
    // then tells one real root from three.
    double f = b / (3.0 * a);
    double g = c / (3.0 * a) - f * f;
    double q = d / (2.0 * a) + f * f * f - c * f / (2.0 * a);
    double root;
    double h = g * g * g + q * q;
    if (h >= 0.0)
    {
        double u = std::cbrt(std::sqrt(h) - q);
        root = u == 0.0 ? -f : u - f - g / u;
    }
    else
    {
        // With h negative g is negative too, so the square root is real. The clamp keeps rounding
        // from pushing the argument outside the domain of acos.
        double r = std::sqrt(-g * g * g);
        double cubeRoot = std::cbrt(r);
        double angle = std::acos(std::clamp(-q / r, -1.0, 1.0)) / 3.0;
        root = (cubeRoot - g / cubeRoot) * std::cos(angle) - f;
    }
    roots[0] = float(root);
    return SolveQuadratic(a, root * a + b, root * b + c + root * root * a, roots, 1);
}

MinMaxCurve::MinMaxCurve()
{
    BuildDefaultCurve(maxCurve, 1.0f);
    BuildDefaultCurve(minCurve, 0.0f);
    Refit();
}

// Has to run again after a change to the keys, the multiplier or the state, because all three go
// into the stored pairs. A side that does not fit keeps its former pair, but fitted then turns
// false and Evaluate no longer reads either.
bool MinMaxCurve::Refit()
{
    bool both = minMaxState == kTwoCurves || minMaxState == kTwoConstants;
    CubicPairCurve max = fastMax, min = fastMin;
    bool fittedMax = FitCubicPair(maxCurve, scalar, max);
    // With a single curve both sides are fitted from maxCurve, so blending by r has no effect.
    bool fittedMin = FitCubicPair(both ? minCurve : maxCurve, scalar, min);
    if (fittedMax)
        fastMax = max;
    if (fittedMin)
        fastMin = min;
    fitted = fittedMax && fittedMin;
    return fitted;
}

// r picks between the minimum at 0 and the maximum at 1: constants 2 and 6 with multiplier 1 and r
// = 0.25 give 3.
float MinMaxCurve::Evaluate(float t, float r) const
{
    if (minMaxState == kTwoConstants)
        return (1.0f - r) * scalar * FirstKey(minCurve) + r * scalar * FirstKey(maxCurve);
    if (minMaxState == kScalar)
        return scalar;
    // The stored pairs already contain the multiplier, while the keyed curves below still need it.
    if (fitted)
        return (1.0f - r) * fastMin.Evaluate(t) + r * fastMax.Evaluate(t);
    float max = 0.0f;
    maxCurve.EvaluateWithoutCache(t, max);
    if (minMaxState == kCurve)
        return max * scalar;
    float min = 0.0f;
    minCurve.EvaluateWithoutCache(t, min);
    return r * max * scalar + (1.0f - r) * min * scalar;
}

FloatRange MinMaxCurve::GetRange() const
{
    if (minMaxState == kScalar)
        return FloatRange{scalar, scalar};
    // Starts inverted so that the first value sets both bounds.
    FloatRange range{kInfinity, -kInfinity};
    if (minMaxState == kTwoConstants)
    {
        Widen(range, FirstKey(maxCurve));
        Widen(range, FirstKey(minCurve));
    }
    else
    {
        WidenByCurve(maxCurve, range);
        if (minMaxState == kTwoCurves)
            WidenByCurve(minCurve, range);
    }
    // Still inverted means there were no keys. Returning before the scaling avoids infinity times
    // zero, which would be NaN.
    if (range.minimum > range.maximum)
        return range;
    range.minimum *= scalar;
    range.maximum *= scalar;
    // A negative multiplier turns the range over.
    if (range.minimum > range.maximum)
        std::swap(range.minimum, range.maximum);
    return range;
}

bool MinMaxCurve::IsSegmentFittable() const
{
    // The member function hides the free one of the same name, hence the leading colons.
    if (!::IsSegmentFittable(maxCurve))
        return false;
    return !(minMaxState == kTwoCurves || minMaxState == kTwoConstants) || ::IsSegmentFittable(minCurve);
}

// Both outputs include the multiplier. With a single curve min is fitted from maxCurve as well.
void MinMaxCurve::BuildSegmentPair(CubicSegmentCurve& max, CubicSegmentCurve& min) const
{
    bool both = minMaxState == kTwoCurves || minMaxState == kTwoConstants;
    if (!FitCubicSegments(maxCurve, scalar, max))
        max = CubicSegmentCurve{{{1.0f}}, {}, {}, {}, 0};
    if (!FitCubicSegments(both ? minCurve : maxCurve, scalar, min))
        min = max;
}

// Constants are answered whatever fitted says. On false the outputs are left unchanged and the
// callers here turn to the segment form.
bool MinMaxCurve::GetPairForms(CubicPairCurve& max, CubicPairCurve& min) const
{
    if (minMaxState == kScalar)
    {
        max = min = ConstantPair(scalar);
        return true;
    }
    if (minMaxState == kTwoConstants)
    {
        max = ConstantPair(scalar * FirstKey(maxCurve));
        min = ConstantPair(scalar * FirstKey(minCurve));
        return true;
    }
    if (!fitted)
        return false;
    max = fastMax;
    min = fastMin;
    return true;
}

FloatRange MinMaxCurve::GetIntegralRange() const
{
    CubicPairCurve max, min;
    // A blend of the two curves lies between them at each time, and so does its integral, so the
    // combined range covers all values of r from 0 to 1.
    if (GetPairForms(max, min))
        return Combine(IntegralRangeOfPair(max), IntegralRangeOfPair(min));
    CubicSegmentCurve smax, smin;
    BuildSegmentPair(smax, smin);
    return Combine(IntegralRangeOfSegments(smax), IntegralRangeOfSegments(smin));
}

FloatRange MinMaxCurve::GetDoubleIntegralRange() const
{
    // Twenty samples of both double-integrated curves, from a range holding 0.
    auto sample = [](const auto& max, const auto& min)
    {
        FloatRange range{0.0f, 0.0f};
        float t = 0.0f;
        for (int i = 0; i < 20; ++i)
        {
            // The samples run from 0.05 to about 1, so the result is an estimate rather than
            // solved extrema. Rounding in the sum may carry the last one slightly past 1.
            t += 0.05f;
            Widen(range, EvaluateDoubleIntegral(max, t));
            Widen(range, EvaluateDoubleIntegral(min, t));
        }
        return range;
    };
    CubicPairCurve max, min;
    if (GetPairForms(max, min))
    {
        DoubleIntegratePair(max);
        DoubleIntegratePair(min);
        return sample(max, min);
    }
    CubicSegmentCurve smax, smin;
    BuildSegmentPair(smax, smin);
    DoubleIntegrateSegments(smax);
    DoubleIntegrateSegments(smin);
    return sample(smax, smin);
}

// Maps 0 to 1 onto 0 to 65535 with rounding, so 0.5 gives 32768. The negated test sends NaN to 0
// as well.
uint32_t GradientTime(float t)
{
    if (!(t > 0.0f))
        return 0;
    if (t > 1.0f)
        return 65535;
    return uint32_t(t * 65535.0f + 0.5f);
}

namespace
{
// Blends four 8-bit channels separately with w in 1/256. At 256 the result is exactly b, at 255 it
// falls just short: from 0 to 255 it gives 254.
uint32_t LerpPacked(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= uint32_t((ca + (((cb - ca) * int(w)) >> 8)) & 0xFF) << shift;
    }
    return out;
}

// The segment of a key-time list that holds time and the weight in 1/256.
bool FindWeight(const uint16_t* times, int count, uint32_t time, int& index, uint32_t& weight)
{
    if (count < 2)
        return false;
    uint32_t t = std::clamp<uint32_t>(time, times[0], times[count - 1]);
    int i = 0;
    while (i < count - 2 && times[i + 1] < t)
        ++i;
    uint32_t span = uint32_t(times[i + 1]) - times[i];
    // Two keys at the same time would otherwise divide by zero.
    if (span == 0)
        span = 1;
    index = i;
    // The shifted difference is at most 65535 << 16, which still fits in 32 bits. With times 0 and
    // 65535, a time of 32768 gives weight 128, and reaching the next key gives 256.
    weight = ((uint32_t(t - times[i]) << 16) / span) >> 8;
    return true;
}
} // namespace

ColorRGBA LerpColor8(ColorRGBA from, ColorRGBA to, uint32_t b)
{
    return ColorRGBA::FromUInt32(LerpPacked(from.ToUInt32(), to.ToUInt32(), b));
}

ColorRGBA EvaluateGradient8(const Gradient& gradient, uint32_t time)
{
    ColorRGBA result(255, 255, 255, 255);
    int count = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    int index;
    uint32_t weight;
    if (FindWeight(gradient.colorTimes, count, time, index, weight))
        result = ColorRGBA::FromUInt32(
            LerpPacked(gradient.keys[index].ToUInt32(), gradient.keys[index + 1].ToUInt32(), weight));
    int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    // Alpha has its own times but shares the keys array. The colour blend above also wrote an
    // alpha, so this step has to come second to replace it.
    if (FindWeight(gradient.alphaTimes, alphaCount, time, index, weight))
    {
        int a0 = gradient.keys[index].a, a1 = gradient.keys[index + 1].a;
        result.a = uint8_t(a0 + (((a1 - a0) * int(weight)) >> 8));
    }
    return result;
}

// The random value matters only in the two-colour and two-gradient states, where 0 selects the
// minimum side.
ColorRGBA MinMaxGradient::Evaluate(float t, uint32_t randomByte) const
{
    switch (minMaxState)
    {
    case kGradient:
        return EvaluateGradient8(maxGradient, GradientTime(t));
    case kTwoColors:
        return LerpColor8(minColor, maxColor, randomByte);
    case kTwoGradients:
    {
        uint32_t time = GradientTime(t);
        return LerpColor8(EvaluateGradient8(minGradient, time), EvaluateGradient8(maxGradient, time),
                          randomByte);
    }
    default:
        return maxColor;
    }
}

// The min table is written only in the two-gradient state; otherwise the caller's table stays as
// it was.
void MinMaxGradient::PrepareFastTables(GradientFastTable& max, GradientFastTable& min) const
{
    Gradient::BuildEvaluationTable(maxGradient, max);
    if (minMaxState == kTwoGradients)
        Gradient::BuildEvaluationTable(minGradient, min);
}
