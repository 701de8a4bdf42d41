#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/Gradient.h"
#include "runtime/foundation/curves/AnimationCurve.h"

// Two cubics split at one time: the cheap form of a curve of up to three keys
// that the particle jobs evaluate. Each segment is ((a t + b) t + c) t + d in
// time since its own start.
struct CubicPairCurve
{
    float segments[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    float split = 1.0f;
    // Only the double-integrated form fills it: segment 0's integral over [0, split].
    float integralAtSplit = 0.0f;

    float Evaluate(float t) const
    {
        const float* s = segments[0];
        if (t > split)
        {
            s = segments[1];
            t -= split;
        }
        return ((s[0] * t + s[1]) * t + s[2]) * t + s[3];
    }
};

// Up to eight cubics, built when a curve has too many keys for the pair form
// and an integral is needed. Segment i covers (end[i - 1], end[i]].
struct CubicSegmentCurve
{
    static constexpr int kMaxSegments = 8;
    float segments[kMaxSegments][4] = {};
    float integralAtStart[kMaxSegments] = {};
    float doubleIntegralAtStart[kMaxSegments] = {};
    float end[kMaxSegments] = {};
    int32_t count = 0;

    float SegmentStart(int i) const { return i == 0 ? 0.0f : end[i - 1]; }
    int FindSegment(float t) const;
};

// The cubic of one key pair in time relative to the first key (a stepped key
// gives the constant of the first value).
void SegmentCubic(const Keyframe& k0, const Keyframe& k1, float out[4]);

// Fits; false when the curve has too many keys or its ends are off 0 and 1.
bool FitCubicPair(const AnimationCurve& curve, float scale, CubicPairCurve& out);
bool IsSegmentFittable(const AnimationCurve& curve);
bool FitCubicSegments(const AnimationCurve& curve, float scale, CubicSegmentCurve& out);

void IntegratePair(CubicPairCurve& curve);
void DoubleIntegratePair(CubicPairCurve& curve);
void IntegrateSegments(CubicSegmentCurve& curve);
void DoubleIntegrateSegments(CubicSegmentCurve& curve);
float EvaluateIntegral(const CubicPairCurve& integrated, float t);
float EvaluateDoubleIntegral(const CubicPairCurve& integrated, float t);
float EvaluateIntegral(const CubicSegmentCurve& integrated, float t);
float EvaluateDoubleIntegral(const CubicSegmentCurve& integrated, float t);

// The real roots of a x^3 + b x^2 + c x + d (up to three); the count.
int SolveCubic(float a, float b, float c, float d, float roots[3]);

struct FloatRange
{
    float minimum;
    float maximum;
};

// value * scale + offset maps [a, b] onto [0, 1]; a = b is the caller's concern.
inline void RangeToScaleOffset(float a, float b, float& scale, float& offset)
{
    scale = 1.0f / (b - a);
    offset = -a * scale;
}

// A float setting of the particle modules: a constant, a curve over normalized
// time, or a random blend of two curves or two constants.
class MinMaxCurve
{
public:
    enum Mode : int16_t
    {
        kScalar = 0,
        kCurve = 1,
        kTwoCurves = 2,
        kTwoConstants = 3,
    };

    MinMaxCurve();
    MinMaxCurve(const MinMaxCurve&) = default;
    MinMaxCurve& operator=(const MinMaxCurve&) = default;

    bool Refit();
    float Evaluate(float t, float r) const;
    // Without a random value: the upper curve's.
    float Evaluate(float t) const { return Evaluate(t, 1.0f); }
    FloatRange GetRange() const;
    FloatRange GetIntegralRange() const;
    FloatRange GetDoubleIntegralRange() const;
    bool IsSegmentFittable() const;
    void BuildSegmentPair(CubicSegmentCurve& max, CubicSegmentCurve& min) const;
    // The pair forms a closed-form integral starts from: constants for the
    // constant modes, the fitted curves otherwise; false when a curve mode
    // is not fitted (the segment forms are needed).
    bool GetPairForms(CubicPairCurve& max, CubicPairCurve& min) const;
    float GetMax() const { return GetRange().maximum; }

    void SetScalar(float value)
    {
        scalar = value;
        Refit();
    }
    void SetConstant(float value)
    {
        minMaxState = kScalar;
        SetScalar(value);
    }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    CubicPairCurve fastMax;
    CubicPairCurve fastMin;
    float scalar = 1.0f;
    int16_t minMaxState = kScalar;
    bool fitted = true;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

private:
    // Mode 3's constants: the first key of each curve, 0 for a curve without keys.
    float FirstKey(const AnimationCurve& curve) const
    {
        return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
    }
};

template <class TransferFunction> void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Damaged data: keys that are not finite are dropped, a scalar that
        // is not finite and an unknown mode read as the defaults' kinds.
        maxCurve.StripInvalidKeys();
        minCurve.StripInvalidKeys();
        if (!(scalar - scalar == 0.0f))
            scalar = 0.0f;
        if (minMaxState < kScalar || minMaxState > kTwoConstants)
            minMaxState = kScalar;
        Refit();
    }
}

// The gradient's 8-bit evaluation tables, filled before a colour pass.
using GradientFastTable = GradientEvaluationTable;

// A colour setting of the particle modules.
class MinMaxGradient
{
public:
    enum Mode : int16_t
    {
        kColor = 0,
        kGradient = 1,
        kTwoColors = 2,
        kTwoGradients = 3,
    };

    // t in [0, 1] (normalized age), b a random byte.
    ColorRGBA Evaluate(float t, uint32_t randomByte) const;
    void PrepareFastTables(GradientFastTable& max, GradientFastTable& min) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            if (minMaxState < kColor || minMaxState > kTwoGradients)
                minMaxState = kColor;
    }

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA minColor{255, 255, 255, 255};
    ColorRGBA maxColor{255, 255, 255, 255};
    int16_t minMaxState = kColor;
};

// Normalized time to the gradients' 16-bit key time.
uint32_t GradientTime(float t);
// One gradient at a 16-bit time, in 8-bit fixed point.
ColorRGBA EvaluateGradient8(const Gradient& gradient, uint32_t time);
// from + (to - from) * b / 256 per channel.
ColorRGBA LerpColor8(ColorRGBA from, ColorRGBA to, uint32_t b);
// (c * (m + 1)) >> 8 per channel.
inline ColorRGBA MultiplyColor8(ColorRGBA c, ColorRGBA m)
{
    return ColorRGBA(uint8_t((c.r * (m.r + 1u)) >> 8), uint8_t((c.g * (m.g + 1u)) >> 8),
                     uint8_t((c.b * (m.b + 1u)) >> 8), uint8_t((c.a * (m.a + 1u)) >> 8));
}
