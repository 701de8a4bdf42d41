#pragma once

#include "runtime/animation/kinrova/math/Simd.h"

// Unit quaternions as four lanes (x, y, z, w), w the scalar part, with the
// Hamilton product.
namespace kinrova::math
{
inline float4 QuatIdentity()
{
    return float4{0, 0, 0, 1};
}

inline float4 QuatConj(float4 q)
{
    return q * float4{-1, -1, -1, 1};
}

// a ⊗ b: xyz = a.w b.xyz + b.w a.xyz + a.xyz × b.xyz, w = a.w b.w - a.xyz · b.xyz.
// The four terms are added in pairs, (1 + 2) + (3 + 4): two additions deep
// instead of three, on the path from a parent's rotation to its child's. The
// signs go with b's lanes (a sign change is exact either way), which a walk
// down a skeleton has at hand before the parent's rotation is done.
inline float4 QuatMul(float4 a, float4 b)
{
    const float4 ax = __builtin_shufflevector(a, a, 0, 0, 0, 0);
    const float4 ay = __builtin_shufflevector(a, a, 1, 1, 1, 1);
    const float4 az = __builtin_shufflevector(a, a, 2, 2, 2, 2);
    const float4 aw = __builtin_shufflevector(a, a, 3, 3, 3, 3);
    return (aw * b + ax * (__builtin_shufflevector(b, b, 3, 2, 1, 0) * float4{1, -1, 1, -1})) +
           (ay * (__builtin_shufflevector(b, b, 2, 3, 0, 1) * float4{1, 1, -1, -1}) +
            az * (__builtin_shufflevector(b, b, 1, 0, 3, 2) * float4{-1, 1, 1, -1}));
}

// v rotated by the unit quaternion q; lane w of v is carried along.
inline float4 QuatRotate(float4 q, float4 v)
{
    float4 c = Cross(q, v);
    c = c + c;
    return v + Splat(q[3]) * c + Cross(q, c);
}

// b negated when the four-lane dot product with a has its sign bit set, so
// that adding it to a stays on a's hemisphere.
inline float4 SameHemisphere(float4 a, float4 b)
{
    return SignBit(Dot(a, b)) ? -b : b;
}

// The shortest-arc rotation carrying the direction of a onto that of b:
// normalize(a × b, a · b + √(|a|² |b|²)). Directions (nearly) opposite have
// no shortest arc, and the sum would shrink to a rotation of length 0 or
// turn the wrong way: they get the half turn about an axis across a. A
// direction of length 0 gives the identity.
inline float4 QuatShortestArc(float4 a, float4 b)
{
    const float lengths = Sqrt(Dot3(a, a) * Dot3(b, b));
    if (!(lengths > 0))
        return QuatIdentity();
    float4 r = Cross(a, b);
    r[3] = Dot3(a, b) + lengths;
    if (r[3] > 1e-6f * lengths)
        return Normalize(r);
    const float4 other =
        (a[0] < 0 ? -a[0] : a[0]) < 0.9f * Length3(a) ? float4{1, 0, 0, 0} : float4{0, 1, 0, 0};
    float4 half = Normalize(Cross(a, other));
    half[3] = 0;
    return half;
}

// The quaternion with its x, y, z scaled by w and renormalised: the rotation
// scaled towards identity.
inline float4 QuatWeight(float4 q, float w)
{
    return Normalize(q * float4{w, w, w, 1});
}
} // namespace kinrova::math
