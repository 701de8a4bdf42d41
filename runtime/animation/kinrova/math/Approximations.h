#pragma once

#include "runtime/animation/kinrova/math/Simd.h"

// Fixed polynomial approximations of the trigonometric functions, so that
// solver results are the same wherever they run (no library call differs).
namespace kinrova::math
{
// sin(2πu) for u in -0.25 ... 0.25.
inline float SinTurns(float u)
{
    const float u2 = u * u;
    return u * (76.03546f * u2 * u2 - 41.283184f * u2 + 6.2831855f);
}

// The nearest integer, by adding and subtracting 2^23 with the sign of v.
inline float RoundNearest(float v)
{
    const float big = SignBit(v) ? -8388608.0f : 8388608.0f;
    return (v + big) - big;
}

inline float CosApprox(float angle)
{
    const float p = angle * 0.15915494f;
    float d = p - RoundNearest(p);
    return SinTurns(0.25f - (d < 0 ? -d : d));
}
inline float SinApprox(float angle)
{
    const float p = angle * 0.15915494f - 0.25f;
    float d = p - RoundNearest(p);
    return SinTurns(0.25f - (d < 0 ? -d : d));
}

inline float Atan2Approx(float y, float x)
{
    const float ay = y < 0 ? -y : y;
    const float ax = x < 0 ? -x : x;
    const float low = ay < ax ? ay : ax;
    float high = ay > ax ? ay : ax;
    if (high < 1.1754944e-38f)
        high = 1.1754944e-38f;
    const float t = low / high;
    float a = t * (0.97056276f - 0.18951416f * t * t);
    if (ay > ax)
        a = 1.5707964f - a;
    if (x < 0)
        a = 3.1415927f - a;
    return SignBit(y) ? -a : a;
}

inline float AsinApprox(float x)
{
    const float ax = x < 0 ? -x : x;
    const float root = Sqrt(1.0f - ax);
    const float a = 1.57046f - root * (1.57046f - 0.202755f * ax + 0.0472596f * x * x);
    return SignBit(x) ? -a : a;
}
// An angle in radians into -π ... π by whole turns, keeping its sign:
// a = |angle| + π, a - trunc(a / 2π) · 2π - π.
inline float WrapAngle(float angle)
{
    float a = (angle < 0 ? -angle : angle) + 3.1415927f;
    a = a - __builtin_truncf(a / 6.2831855f) * 6.2831855f - 3.1415927f;
    return SignBit(angle) ? -a : a;
}

inline float AcosApprox(float x)
{
    return 1.5707964f - AsinApprox(x);
}
} // namespace kinrova::math
