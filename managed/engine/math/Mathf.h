#pragma once
// TavroEngine.Mathf: the single-precision scalar functions that game code, the
// UI library and the value types share (the vectors, colours and rectangles
// clamp their interpolation parameters through it). Everything is managed
// code; nothing here reaches the engine.
#include <cmath>
#include <cstdint>

#include "platform/pravik/Registration.h"

namespace TavroEngine
{

// The two candidate epsilons and whether the platform flushes denormal floats
// to zero (it does on the target), read once by Mathf's static initialiser.
class FloatLimits : public pravik::Object
{
    PRAVIK_OBJECT(FloatLimits, pravik::Object)
public:
    static void StaticCtor();

    static float minNormal;   // bits 0x00800000, 1.17549435e-38
    static float minDenormal; // bits 0x00000001, 1.40129846e-45
    static bool flushToZero;
};

class Mathf : public pravik::Object
{
    PRAVIK_OBJECT(Mathf, pravik::Object)
public:
    static void StaticCtor();
    // Epsilon, with the static initialiser run first.
    static float GetEpsilon();

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
    static float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    static float Atan2(float y, float x)
    {
        return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    }
    static float Pow(float f, float p)
    {
        return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
    }
    // Logarithm of f to base p, formed in double; a zero quotient is +0.
    static float Log(float f, float p);
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    // Two's complement: the most negative int stays itself.
    static int32_t Abs(int32_t value)
    {
        return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    }
    static float Min(float a, float b) { return a < b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    // Half to even.
    static float Round(float f);
    // Saturating: out-of-range values give the nearest int limit, NaN gives 0.
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    static int32_t RoundToInt(float f);
    static float Sign(float f) { return f < 0.0f ? -1.0f : 1.0f; }
    // The lower bound wins when min is above max.
    static float Clamp(float value, float min, float max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    // Below 0 gives 0, else the smaller of value and 1: NaN passes through.
    static float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float InverseLerp(float a, float b, float value)
    {
        return a == b ? 0.0f : Clamp01((value - a) / (b - a));
    }
    static bool NearlyEqual(float a, float b);
    // A critically damped approach of current to target; velocity is the
    // caller's state between calls.
    static float SmoothTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                               float deltaTime);
    static float Wrap(float t, float length) { return t - Floor(t / length) * length; }

    // Set by the static initialiser: the smallest positive normal float when
    // the platform flushes denormals, else the smallest denormal.
    static float Epsilon;
};

// Degrees to radians and back (the floats nearest to pi / 180 and 180 / pi).
inline constexpr float kDeg2Rad = 0.0174532924f;
inline constexpr float kRad2Deg = 57.2957802f;

} // namespace TavroEngine
