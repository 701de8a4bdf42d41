#include "runtime/animation/kinrova/values/ValueArrayBlend.h"

#include "runtime/animation/kinrova/math/Quaternion.h"

namespace kinrova
{
using namespace math;

namespace
{
// Floats, positions and scales blend alike; these overloads let one loop
// serve all three.
template <class T> T Times(float w, T v)
{
    return T(w) * v;
}
inline float4 Times(float w, float4 v)
{
    return Splat(w) * v;
}

// The loops run on plain pointers: the masks are bytes, which may alias
// anything, so reading the blob's offset fields inside the loop would have
// them reloaded after every store. Each element is chosen, not branched on,
// so that the loop runs four lanes at a time.
template <class T>
void AccumulateLinear(OffsetPtr<T>& resultArray, OffsetPtr<float>& weightArray,
                      OffsetPtr<uint8_t>& readyArray, const OffsetPtr<T>& inputArray,
                      const OffsetPtr<uint8_t>& inputMaskArray, uint32_t count, float w)
{
    T* __restrict result = resultArray.Get();
    float* __restrict weights = weightArray.Get();
    uint8_t* __restrict ready = readyArray.Get();
    const T* __restrict input = inputArray.Get();
    const uint8_t* __restrict inputMask = inputMaskArray.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        const bool take = inputMask[i] != 0;
        const bool started = ready[i] != 0;
        const float weight = started ? weights[i] : 0.0f;
        const T sum = started ? result[i] : T{};
        weights[i] = take ? weight + w : weights[i];
        result[i] = take ? sum + Times(w, input[i]) : result[i];
        ready[i] = take ? uint8_t(1) : ready[i];
    }
}
} // namespace

void ValueArrayWeightedAccumulate(ValueArray& result, ValueArrayWeight& weights, ValueArrayMask& readyMask,
                                  const ValueArray& input, const ValueArrayMask& inputMask, float w)
{
    AccumulateLinear(result.m_FloatValues, weights.m_FloatValues, readyMask.m_FloatValues,
                     input.m_FloatValues, inputMask.m_FloatValues, result.m_FloatCount, w);
    AccumulateLinear(result.m_PositionValues, weights.m_PositionValues, readyMask.m_PositionValues,
                     input.m_PositionValues, inputMask.m_PositionValues, result.m_PositionCount, w);
    AccumulateLinear(result.m_ScaleValues, weights.m_ScaleValues, readyMask.m_ScaleValues,
                     input.m_ScaleValues, inputMask.m_ScaleValues, result.m_ScaleCount, w);
    float4* __restrict sums = result.m_QuaternionValues.Get();
    float* __restrict sumWeights = weights.m_QuaternionValues.Get();
    uint8_t* __restrict ready = readyMask.m_QuaternionValues.Get();
    const float4* __restrict quaternions = input.m_QuaternionValues.Get();
    const uint8_t* __restrict taken = inputMask.m_QuaternionValues.Get();
    for (uint32_t i = 0; i < result.m_QuaternionCount; ++i)
    {
        if (taken[i] == 0)
            continue;
        if (ready[i] == 0)
        {
            sumWeights[i] = 0;
            sums[i] = Zero4();
            ready[i] = 1;
        }
        sumWeights[i] += w;
        const float4 sum = sums[i];
        sums[i] = sum + Splat(w) * SameHemisphere(sum, quaternions[i]);
    }
    for (uint32_t i = 0; i < result.m_IntCount; ++i)
    {
        if (inputMask.m_IntValues[i] == 0)
            continue;
        if (readyMask.m_IntValues[i] == 0)
        {
            weights.m_IntValues[i] = -1;
            result.m_IntValues[i] = 0;
            readyMask.m_IntValues[i] = 1;
        }
        if (w > weights.m_IntValues[i])
        {
            weights.m_IntValues[i] = w;
            result.m_IntValues[i] = input.m_IntValues[i];
        }
    }
}

namespace
{
template <class T>
void CompleteLinear(OffsetPtr<T>& result, const OffsetPtr<uint8_t>& ready, const OffsetPtr<float>& weights,
                    const OffsetPtr<T>& defaults, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (ready[i] != 0 && weights[i] < 1.0f)
            result[i] += Times(1.0f - weights[i], defaults[i]);
}
} // namespace

void ValueArrayCompleteWithDefaults(ValueArray& result, const ValueArrayMask& ready,
                                    const ValueArrayWeight& weights, const ValueArray* defaults)
{
    if (defaults != nullptr)
    {
        CompleteLinear(result.m_FloatValues, ready.m_FloatValues, weights.m_FloatValues,
                       defaults->m_FloatValues, result.m_FloatCount);
        CompleteLinear(result.m_PositionValues, ready.m_PositionValues, weights.m_PositionValues,
                       defaults->m_PositionValues, result.m_PositionCount);
        CompleteLinear(result.m_ScaleValues, ready.m_ScaleValues, weights.m_ScaleValues,
                       defaults->m_ScaleValues, result.m_ScaleCount);
        for (uint32_t i = 0; i < result.m_QuaternionCount; ++i)
            if (ready.m_QuaternionValues[i] != 0 && weights.m_QuaternionValues[i] < 1.0f)
            {
                const float4 sum = result.m_QuaternionValues[i];
                result.m_QuaternionValues[i] = sum + Splat(1.0f - weights.m_QuaternionValues[i]) *
                                                         SameHemisphere(sum, defaults->m_QuaternionValues[i]);
            }
    }
    for (uint32_t i = 0; i < result.m_QuaternionCount; ++i)
        if (ready.m_QuaternionValues[i] != 0)
            result.m_QuaternionValues[i] = Normalize(result.m_QuaternionValues[i]);
}

namespace
{
template <class T>
T Base(const OffsetPtr<T>& defaults, const OffsetPtr<T>& output, const OffsetPtr<uint8_t>& untouched,
       uint32_t i)
{
    return untouched[i] != 0 ? defaults[i] : output[i];
}

template <class T>
void LayerLinear(const OffsetPtr<T>& defaults, const OffsetPtr<T>& layer, const OffsetPtr<uint8_t>& layerMask,
                 bool additive, OffsetPtr<T>& output, OffsetPtr<uint8_t>& untouched, uint32_t count, float w,
                 bool isFloat)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (layerMask[i] == 0)
            continue;
        const T base = Base(defaults, output, untouched, i);
        if (additive)
            output[i] = base + Times(w, layer[i]);
        else if (w >= 1.0f)
            output[i] = layer[i];
        else if (isFloat)
            output[i] = Times(w, layer[i]) + Times(1.0f - w, base);
        else
            output[i] = base + Times(w, layer[i] - base);
        untouched[i] = 0;
    }
}
} // namespace

void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& layer,
                          const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                          ValueArrayMask& untouched, float w)
{
    LayerLinear(defaults.m_FloatValues, layer.m_FloatValues, layerMask.m_FloatValues, additive,
                output.m_FloatValues, untouched.m_FloatValues, output.m_FloatCount, w, true);
    LayerLinear(defaults.m_PositionValues, layer.m_PositionValues, layerMask.m_PositionValues, additive,
                output.m_PositionValues, untouched.m_PositionValues, output.m_PositionCount, w, false);
    LayerLinear(defaults.m_ScaleValues, layer.m_ScaleValues, layerMask.m_ScaleValues, additive,
                output.m_ScaleValues, untouched.m_ScaleValues, output.m_ScaleCount, w, false);
    for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
    {
        if (layerMask.m_QuaternionValues[i] == 0)
            continue;
        const float4 base =
            Base(defaults.m_QuaternionValues, output.m_QuaternionValues, untouched.m_QuaternionValues, i);
        const float4 value = layer.m_QuaternionValues[i];
        if (additive)
            output.m_QuaternionValues[i] = QuatMul(base, QuatWeight(value, w));
        else if (w >= 1.0f)
            output.m_QuaternionValues[i] = value;
        else
            output.m_QuaternionValues[i] = Normalize(base + Splat(w) * (SameHemisphere(base, value) - base));
        untouched.m_QuaternionValues[i] = 0;
    }
    for (uint32_t i = 0; i < output.m_IntCount; ++i)
    {
        if (layerMask.m_IntValues[i] == 0)
            continue;
        const int32_t base = Base(defaults.m_IntValues, output.m_IntValues, untouched.m_IntValues, i);
        output.m_IntValues[i] = w > 0.5f ? layer.m_IntValues[i] : base;
        untouched.m_IntValues[i] = 0;
    }
}

void ValueArraySubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] != 0)
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
    for (uint32_t i = 0; i < values.m_PositionCount; ++i)
        if (mask.m_PositionValues[i] != 0)
            values.m_PositionValues[i] -= reference.m_PositionValues[i];
    for (uint32_t i = 0; i < values.m_ScaleCount; ++i)
        if (mask.m_ScaleValues[i] != 0)
            values.m_ScaleValues[i] -= reference.m_ScaleValues[i];
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
        if (mask.m_QuaternionValues[i] != 0)
            values.m_QuaternionValues[i] =
                Normalize(QuatMul(QuatConj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
}

void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& output,
                                     const ValueArrayMask& mask, float w)
{
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] != 0)
            output.m_FloatValues[i] += w * (a.m_FloatValues[i] - b.m_FloatValues[i]);
    for (uint32_t i = 0; i < output.m_PositionCount; ++i)
        if (mask.m_PositionValues[i] != 0)
            output.m_PositionValues[i] += Splat(w) * (a.m_PositionValues[i] - b.m_PositionValues[i]);
    for (uint32_t i = 0; i < output.m_ScaleCount; ++i)
        if (mask.m_ScaleValues[i] != 0)
            output.m_ScaleValues[i] += Splat(w) * (a.m_ScaleValues[i] - b.m_ScaleValues[i]);
    for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
        if (mask.m_QuaternionValues[i] != 0)
        {
            const float4 d =
                QuatWeight(QuatMul(QuatConj(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]), w);
            output.m_QuaternionValues[i] = Normalize(QuatMul(output.m_QuaternionValues[i], d));
        }
}
} // namespace kinrova
