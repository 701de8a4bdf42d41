#pragma once

#include "runtime/animation/kinrova/math/Xform.h"

// Four transforms side by side, one per lane: the same arithmetic as the
// one-transform forms in Xform.h and Quaternion.h, operation for operation
// and in the same order, so that a lane gives the bits XformMul gives. A
// walk over independent nodes then does one product per four instead of
// waiting on the shuffles and the long normalisation of each in turn.
namespace kinrova::math
{
struct Lanes4
{
    float4 x, y, z, w;
};

inline void Transpose(float4 a, float4 b, float4 c, float4 d, Lanes4& out)
{
    const float4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const float4 ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const float4 cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const float4 cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    out.x = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    out.y = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    out.z = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    out.w = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

inline void Transpose(const Lanes4& in, float4& a, float4& b, float4& c, float4& d)
{
    Lanes4 out;
    Transpose(in.x, in.y, in.z, in.w, out);
    a = out.x;
    b = out.y;
    c = out.z;
    d = out.w;
}

// Cross's lanes: y z - z y, z x - x z, x y - y x, and 0.
inline Lanes4 CrossLanes(const Lanes4& a, const Lanes4& b)
{
    return Lanes4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, Zero4()};
}

inline Lanes4 QuatRotateLanes(const Lanes4& q, const Lanes4& v)
{
    Lanes4 c = CrossLanes(q, v);
    c = Lanes4{c.x + c.x, c.y + c.y, c.z + c.z, c.w + c.w};
    const Lanes4 d = CrossLanes(q, c);
    return Lanes4{v.x + q.w * c.x + d.x, v.y + q.w * c.y + d.y, v.z + q.w * c.z + d.z, v.w + q.w * c.w + d.w};
}

// QuatMul's sums with its sign vectors folded into the signs of the terms.
inline Lanes4 QuatMulLanes(const Lanes4& a, const Lanes4& b)
{
    return Lanes4{(a.w * b.x + a.x * b.w) + (a.y * b.z - a.z * b.y),
                  (a.w * b.y - a.x * b.z) + (a.y * b.w + a.z * b.x),
                  (a.w * b.z + a.x * b.y) + (-(a.y * b.x) + a.z * b.w),
                  (a.w * b.w - a.x * b.x) + (-(a.y * b.y) - a.z * b.z)};
}

// Normalize: Dot4 adds (x x + y y) + (z z + w w).
inline Lanes4 NormalizeLanes(const Lanes4& v)
{
    const float4 k = RsqrtHalf((v.x * v.x + v.y * v.y) + (v.z * v.z + v.w * v.w));
    return Lanes4{(v.x + v.x) * k, (v.y + v.y) * k, (v.z + v.z) * k, (v.w + v.w) * k};
}

// Four independent products a_i · b_i written to out_i. The scales multiply
// lane by lane as they stand, A.s ⊙ B.t is formed before the transpose and
// A.t is added after the one back, so only the rotated translations and the
// rotations cross into lanes and back.
__attribute__((always_inline)) inline void XformMulFour(const Xform& a0, const Xform& a1, const Xform& a2,
                                                        const Xform& a3, const Xform& b0, const Xform& b1,
                                                        const Xform& b2, const Xform& b3, Xform& out0,
                                                        Xform& out1, Xform& out2, Xform& out3)
{
    Lanes4 aq, bq, st;
    Transpose(a0.q, a1.q, a2.q, a3.q, aq);
    Transpose(b0.q, b1.q, b2.q, b3.q, bq);
    Transpose(a0.s * b0.t, a1.s * b1.t, a2.s * b2.t, a3.s * b3.t, st);
    const float4 s0 = a0.s * b0.s, s1 = a1.s * b1.s, s2 = a2.s * b2.s, s3 = a3.s * b3.s;
    const Lanes4 rotated = QuatRotateLanes(aq, st);
    const Lanes4 q = NormalizeLanes(QuatMulLanes(aq, bq));
    float4 r0, r1, r2, r3, q0, q1, q2, q3;
    Transpose(rotated, r0, r1, r2, r3);
    Transpose(q, q0, q1, q2, q3);
    out0 = Xform{a0.t + r0, q0, s0};
    out1 = Xform{a1.t + r1, q1, s1};
    out2 = Xform{a2.t + r2, q2, s2};
    out3 = Xform{a3.t + r3, q3, s3};
}
} // namespace kinrova::math
