#pragma once

#include <cstdint>
#include <cstring>

// Four-lane single-precision arithmetic on the compiler's vector types. The
// runtime's results must not depend on the processor: every operation here is
// plain IEEE arithmetic in a fixed order (the build keeps contraction off), and
// the reciprocal square root is a software estimate refined by two
// Newton-Raphson steps instead of a hardware estimate whose bits vary by CPU.
namespace kinrova::math
{
typedef float float4 __attribute__((vector_size(16)));
typedef int32_t int4 __attribute__((vector_size(16)));
typedef uint32_t uint4 __attribute__((vector_size(16)));

inline float4 Float4(float x, float y, float z, float w)
{
    return float4{x, y, z, w};
}
inline float4 Splat(float value)
{
    return float4{value, value, value, value};
}
inline float4 Zero4()
{
    return float4{0, 0, 0, 0};
}

// Sum of all four lane products in every lane, added pairwise:
// (x + y) + (z + w), which keeps the sum in the vector registers.
inline float4 Dot4(float4 a, float4 b)
{
    float4 p = a * b;
    p = p + __builtin_shufflevector(p, p, 1, 0, 3, 2);
    return p + __builtin_shufflevector(p, p, 2, 3, 0, 1);
}
inline float Dot(float4 a, float4 b)
{
    return Dot4(a, b)[0];
}
// The sum over lanes x, y, z.
inline float Dot3(float4 a, float4 b)
{
    float4 p = a * b;
    return (p[0] + p[1]) + p[2];
}

// Cross product of lanes x, y, z; lane w is 0.
inline float4 Cross(float4 a, float4 b)
{
    float4 a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    float4 b1 = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    float4 a2 = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    float4 b2 = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    float4 r = a1 * b1 - a2 * b2;
    r[3] = 0.0f;
    return r;
}

inline float4 Abs(float4 v)
{
    int4 bits;
    std::memcpy(&bits, &v, sizeof(bits));
    bits &= int4{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    float4 r;
    std::memcpy(&r, &bits, sizeof(r));
    return r;
}
inline float4 Min(float4 a, float4 b)
{
    return a < b ? a : b;
}
inline float4 Max(float4 a, float4 b)
{
    return a > b ? a : b;
}

// Whether the sign bit of x is set (true for -0 and negative NaNs as well).
inline bool SignBit(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return (bits >> 31) != 0;
}

// The reciprocal square root is worked out halved, z = y / 2, and doubled
// at the end (both exact). A Newton-Raphson step y (1.5 - (x/2) y²) is then
// z' = 1.5 z - (2x z)(z z): the two inner products do not wait on each
// other, three operations deep instead of four, and a chain of normalised
// products (a skeleton walked from its root) waits on three steps a node.
// Halved, z z stays finite where the guess starts near 1e19 and the steps
// raise it by half each (x = 0 or below the smallest normal float); lengths
// above about 4e18 (x past 2e37) lose the result instead.
inline float4 RsqrtHalfStep(float4 z, float4 twice)
{
    return Splat(1.5f) * z - (twice * z) * (z * z);
}

// The estimate: a bit-level guess (3.4 % off) improved once, which leaves it
// about 0.2 % off, as close as a hardware estimate is; halved, as above.
inline float4 RsqrtHalfEstimate(float4 x)
{
    uint4 bits;
    std::memcpy(&bits, &x, sizeof(bits));
    // 0x5F375A86 with its exponent one lower: the guess halved.
    bits = uint4{0x5EB75A86u, 0x5EB75A86u, 0x5EB75A86u, 0x5EB75A86u} - (bits >> 1);
    float4 z;
    std::memcpy(&z, &bits, sizeof(z));
    return RsqrtHalfStep(z, x + x);
}

// Half the reciprocal square root: the estimate and two Newton-Raphson steps.
inline float4 RsqrtHalf(float4 x)
{
    const float4 twice = x + x;
    return RsqrtHalfStep(RsqrtHalfStep(RsqrtHalfEstimate(x), twice), twice);
}

// Reciprocal square root. Zero gives a large finite value, so that
// normalising a zero vector yields zero rather than NaN.
inline float4 Rsqrt(float4 x)
{
    const float4 z = RsqrtHalf(x);
    return z + z;
}
inline float Rsqrt(float x)
{
    return Rsqrt(Splat(x))[0];
}

// Square root as x times its reciprocal square root; exactly 0 for 0.
inline float Sqrt(float x)
{
    return x == 0.0f ? 0.0f : x * Rsqrt(x);
}

// v scaled by the reciprocal square root of dot(v, v) over all four lanes;
// v is doubled, beside the root's steps, rather than the halved root after.
inline float4 Normalize(float4 v)
{
    return (v + v) * RsqrtHalf(Dot4(v, v));
}
// Length of lanes x, y, z.
inline float Length3(float4 v)
{
    return Sqrt(Dot3(v, v));
}

inline float Clamp(float x, float low, float high)
{
    return x < low ? low : (x > high ? high : x);
}
} // namespace kinrova::math
