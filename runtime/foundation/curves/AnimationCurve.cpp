/*
 * Evaluates a curve of keyframes as cubic Hermite segments and edits its keys. Evaluate answers
 * from the polynomial in m_Cache while the time stays inside its range; on a miss it wraps the
 * time, finds the segment and refills the cache. EvaluateWithoutCache works from the basis
 * functions instead and only reads the cached index as a search hint. Segment search relies on
 * keys in ascending time, and cached coefficients hold only as long as the keys and wrap modes
 * they came from.
 */
#include "runtime/foundation/curves/AnimationCurve.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// An exponent of all ones means infinity or NaN. Testing the bits keeps this working under
// compiler modes that assume finite floats.
bool IsFiniteBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x7F800000u) != 0x7F800000u;
}
} // namespace

void AnimationCurveCache::Reset(AnimationCurve& curve)
{
    curve.m_Cache.index = 0;
    // With an infinite start no time passes the range test in Evaluate, so the next call refills
    // the cache; timeEnd can stay as it is.
    curve.m_Cache.time = kInfinity;
    curve.m_ClampCache.index = 0;
    curve.m_ClampCache.time = kInfinity;
}

AnimationCurve::AnimationCurve() : m_Curve(kMemAnimation)
{
    AnimationCurveCache::Reset(*this);
}

float AnimationCurve::EvaluateCache(float t) const
{
    float u = t - m_Cache.time;
    return ((m_Cache.coeff[0] * u + m_Cache.coeff[1]) * u + m_Cache.coeff[2]) * u + m_Cache.coeff[3];
}

// time is the wrapped time used for the search; timeOffset moves the cached range back to where
// the caller's time lies.
void AnimationCurve::FillSegmentCache(float time, float timeOffset)
{
    int32_t lhs = 0, rhs = 0;
    FindIndexForSampling(m_Cache, time, lhs, rhs);
    CalculateCacheData(m_Cache, lhs, rhs, timeOffset);
}

float AnimationCurve::Evaluate(float t)
{
    int32_t count = GetKeyCount();
    if (count == 1)
        return m_Curve[0].value;
    // The end is excluded, so a time exactly on a key uses the segment that starts there.
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
        return EvaluateCache(t);
    if (count == 0)
        return 0.0f;
    float first = m_Curve[0].time;
    float last = m_Curve[uint64_t(count - 1)].time;
    float length = last - first;
    if (t >= last)
    {
        if (m_PostInfinity == kRepeat)
        {
            float f = first + ((t - first) - length * std::floor((t - first) / length));
            f = std::max(f, first);
            f = std::min(f, last);
            // With keys at 0 and 2 and t = 5, f is 1 and the offset 4. The cached range becomes 4
            // to 6, so later times in that cycle hit the cache without wrapping.
            FillSegmentCache(f, t - f);
        }
        else if (m_PostInfinity == kClamp)
        {
            m_Cache.time = last;
            m_Cache.timeEnd = kInfinity;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = 0.0f;
            m_Cache.coeff[3] = m_Curve[uint64_t(count - 1)].value;
        }
        else
        {
            // Ping-pong runs every second cycle backwards, which a time offset alone cannot
            // express, so the value is computed afresh and m_Cache stays untouched.
            float value = 0;
            EvaluateWithoutCache(t, value);
            return value;
        }
    }
    else if (t < first)
    {
        if (m_PreInfinity == kRepeat)
        {
            float f = first + ((t - first) - length * std::floor((t - first) / length));
            // Rounding can leave the wrapped time just below the first key; the
            // segment search must not look before key 0.
            f = std::max(f, first);
            f = std::min(f, last);
            FillSegmentCache(f, t - f);
        }
        else if (m_PreInfinity == kClamp)
        {
            // The start must be finite: minus infinity would make u infinite in EvaluateCache, and
            // zero times infinity is NaN. Times more than 1000 before this t simply miss and
            // refill.
            m_Cache.time = t - 1000.0f;
            m_Cache.timeEnd = first;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = 0.0f;
            m_Cache.coeff[3] = m_Curve[0].value;
        }
        else
        {
            float value = 0;
            EvaluateWithoutCache(t, value);
            return value;
        }
    }
    else
    {
        FillSegmentCache(t, 0.0f);
    }
    return EvaluateCache(t);
}

void AnimationCurve::FindIndexForSampling(const AnimationCurveCache& cache, float t, int32_t& lhs,
                                          int32_t& rhs) const
{
    int32_t n = GetKeyCount();
    const Keyframe* k = m_Curve.data();
    int32_t hint = cache.index;
    // The hint may come from a longer curve, so it is checked against the key count. Times usually
    // move little between calls, so up to three segments beside the hint are tried before the
    // binary search. With keys one unit apart from 0, hint 4 and t 6.5, key 7 is the first later
    // one, giving lhs 6 and rhs 7.
    if (hint >= 0 && hint < n)
    {
        if (k[hint].time < t)
        {
            for (int32_t i = 0; i < 3; ++i)
                if (hint + 1 + i < n && k[hint + 1 + i].time > t)
                {
                    lhs = hint + i;
                    rhs = std::min(hint + i + 1, n - 1);
                    return;
                }
        }
        else
        {
            for (int32_t i = 0; i < 3; ++i)
                if (hint - i >= 0 && k[hint - i].time <= t)
                {
                    lhs = hint - i;
                    rhs = std::min(hint - i + 1, n - 1);
                    return;
                }
        }
    }
    // The first key whose time is greater than t.
    int32_t low = 0, high = n;
    while (low < high)
    {
        int32_t middle = (low + high) / 2;
        if (k[middle].time > t)
            high = middle;
        else
            low = middle + 1;
    }
    // Before the first key both indices become 0, and at or past the last both become n - 1, so
    // callers must cope with a segment of zero length.
    lhs = std::max(low - 1, 0);
    rhs = std::min(low, n - 1);
}

void AnimationCurve::CalculateCacheData(AnimationCurveCache& cache, int32_t lhs, int32_t rhs,
                                        float timeOffset) const
{
    const Keyframe& left = m_Curve[uint64_t(lhs)];
    const Keyframe& right = m_Curve[uint64_t(rhs)];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;
    // The lower bound avoids dividing by zero when lhs and rhs are the same key.
    float dx = std::max(right.time - left.time, 0.0001f);
    float dy = right.value - left.value;
    float a = dx * left.outSlope;
    float b = dx * right.inSlope;
    float w = 1.0f / (dx * dx);
    cache.coeff[0] = w * (a + b - dy - dy) / dx;
    cache.coeff[1] = w * ((dy + dy) + dy - a - a - b);
    cache.coeff[2] = left.outSlope;
    cache.coeff[3] = left.value;
    // An infinite slope marks a step: the left value holds until the next key. Without this the
    // coefficients above would be infinite or NaN.
    if (left.outSlope == kInfinity || right.inSlope == kInfinity)
    {
        cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = 0.0f;
        cache.coeff[3] = left.value;
    }
}

float AnimationCurve::WrapTime(float t) const
{
    int32_t count = GetKeyCount();
    if (count == 0)
        return t;
    float first = m_Curve[0].time;
    float last = m_Curve[uint64_t(count - 1)].time;
    float length = last - first;
    float x = t - first;
    auto repeat = [&] { return first + (x - length * std::floor(x / length)); };
    auto pingPong = [&]
    {
        // c runs from -length to length over a double cycle, and its absolute value folds the
        // second half back. With first 0, length 2 and t 2.5, c is 0.5 and the result 1.5.
        float c = x - 2.0f * length * std::floor(x / (2.0f * length)) - length;
        return first + (length - std::fabs(c));
    };
    if (t < first)
    {
        if (m_PreInfinity == kClamp)
            return first;
        return m_PreInfinity == kPingPong ? pingPong() : repeat();
    }
    if (t > last)
    {
        if (m_PostInfinity == kClamp)
            return last;
        return m_PostInfinity == kPingPong ? pingPong() : repeat();
    }
    return t;
}

void AnimationCurve::EvaluateWithoutCache(float t, float& value) const
{
    int32_t count = GetKeyCount();
    if (count == 0)
    {
        value = 0;
        return;
    }
    if (count == 1)
    {
        value = m_Curve[0].value;
        return;
    }
    float wrapped = WrapTime(t);
    int32_t lhs = 0, rhs = 0;
    FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
    const Keyframe& left = m_Curve[uint64_t(lhs)];
    const Keyframe& right = m_Curve[uint64_t(rhs)];
    float dx = right.time - left.time;
    float a = 0, b = 0, u = 0;
    // When both indices name the same key, u stays 0 and the sum below reduces to left.value.
    if (dx != 0.0f)
    {
        a = dx * left.outSlope;
        b = dx * right.inSlope;
        u = (wrapped - left.time) / dx;
    }
    float u2 = u * u;
    float u3 = u2 * u;
    // h00 and h01 weigh the end values and add up to 1; h10 and h11 weigh the slopes, already
    // scaled by dx. At u = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
    float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    float h10 = u + (u3 - 2.0f * u2);
    float h11 = u3 - u2;
    float h01 = 3.0f * u2 - 2.0f * u3;
    value = b * h11 + (a * h10 + left.value * h00) + right.value * h01;
    if (left.outSlope == kInfinity || right.inSlope == kInfinity)
        value = left.value;
}

// Inserts at the first key not earlier than the new one, which keeps the times ascending, and
// returns that index. A key at an existing time is refused with -1 and the old one stays.
int32_t AnimationCurve::AddKey(const Keyframe& key)
{
    AnimationCurveCache::Reset(*this);
    int32_t low = 0, high = GetKeyCount();
    while (low < high)
    {
        int32_t middle = (low + high) / 2;
        if (m_Curve[uint64_t(middle)].time < key.time)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < GetKeyCount() && m_Curve[uint64_t(low)].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + low, key);
    return low;
}

// Removes the half-open range [first, last) after clamping it to the keys; an empty or reversed
// range removes nothing.
void AnimationCurve::RemoveKeys(int32_t first, int32_t last)
{
    first = std::max(first, 0);
    last = std::min(last, GetKeyCount());
    if (first < last)
        m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    AnimationCurveCache::Reset(*this);
}

void AnimationCurve::StripInvalidKeys()
{
    uint64_t kept = 0;
    // Slopes are not tested, because an infinite slope is a valid step. kept never passes i, so
    // compacting in place overwrites no key still to be read.
    for (uint64_t i = 0; i < m_Curve.size(); ++i)
        if (IsFiniteBits(m_Curve[i].time) && IsFiniteBits(m_Curve[i].value))
            m_Curve[kept++] = m_Curve[i];
    m_Curve.resize_initialized(kept);
}

void AnimationCurve::ScaleTime(float scale)
{
    for (Keyframe& key : m_Curve)
    {
        // Slopes are value per time, so they shrink as time stretches: with scale 2, a key at 3
        // with slope 4 moves to 6 with slope 2. scale must be above zero, since zero divides the
        // slopes by zero and a negative one reverses the key order.
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    AnimationCurveCache::Reset(*this);
}
