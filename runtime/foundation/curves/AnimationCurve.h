#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// One key of a curve. A slope of +infinity makes the segment hold its left value.
struct Keyframe
{
    float time = 0;
    float value = 0;
    float inSlope = 0;
    float outSlope = 0;

    Keyframe() = default;
    Keyframe(float t, float v) : time(t), value(v) {}

    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

class AnimationCurve;

// The segment one evaluation fell into: the cubic c0 u^3 + c1 u^2 + c2 u + c3 in
// u = t - time, valid for time <= t < timeEnd.
struct AnimationCurveCache
{
    int32_t index = 0;
    float time = 0;
    float timeEnd = 0;
    float coeff[4] = {0, 0, 0, 0};

    // Both caches of a curve: index 0, time +infinity (nothing falls into them).
    static void Reset(AnimationCurve& curve);
};

// A keyframed float curve: cubic Hermite segments between keys, with a wrap
// rule before the first key and after the last. Evaluate writes the curve's
// cache, so one curve is evaluated by one thread at a time.
class AnimationCurve
{
public:
    enum WrapMode : int32_t
    {
        kPingPong = 0,
        kRepeat = 1,
        kClamp = 2,
    };

    AnimationCurve();

    float Evaluate(float time);
    void EvaluateWithoutCache(float time, float& value) const;
    float WrapTime(float time) const;
    void FindIndexForSampling(const AnimationCurveCache& cache, float time, int32_t& lhs, int32_t& rhs) const;
    void CalculateCacheData(AnimationCurveCache& cache, int32_t lhs, int32_t rhs, float timeOffset) const;

    // The new key's index, or -1 when a key has exactly that time.
    int32_t AddKey(const Keyframe& key);
    // Removes [first, last).
    void RemoveKeys(int32_t first, int32_t last);
    // Drops keys whose time or value is infinite or NaN.
    void StripInvalidKeys();
    void ScaleTime(float scale);

    int32_t GetKeyCount() const { return int32_t(m_Curve.size()); }
    const Keyframe& GetKey(int32_t i) const { return m_Curve[uint64_t(i)]; }
    dynamic_array<Keyframe>& GetKeys() { return m_Curve; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    AnimationCurveCache m_Cache;
    AnimationCurveCache m_ClampCache;
    dynamic_array<Keyframe> m_Curve;
    int32_t m_PreInfinity = kClamp;
    int32_t m_PostInfinity = kClamp;
    int32_t m_RotationOrder = 4;

private:
    void FillSegmentCache(float time, float timeOffset);
    float EvaluateCache(float time) const;
};

template <class TransferFunction> void AnimationCurve::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Curve, "m_Curve", 1);
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
    transfer.Transfer(m_RotationOrder, "m_RotationOrder", 1);
    if constexpr (TransferFunction::IsReading())
        AnimationCurveCache::Reset(*this);
}
