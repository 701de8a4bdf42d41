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

struct XformLanes
{
    Lanes4 t, q, s;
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

inline XformLanes LoadLanes(const Xform& a, const Xform& b, const Xform& c, const Xform& d)
{
    XformLanes out;
    Transpose(a.t, b.t, c.t, d.t, out.t);
    Transpose(a.q, b.q, c.q, d.q, out.q);
    Transpose(a.s, b.s, c.s, d.s, out.s);
    return out;
}

inline void StoreLanes(const XformLanes& in, Xform* const out[4])
{
    Transpose(in.t, out[0]->t, out[1]->t, out[2]->t, out[3]->t);
    Transpose(in.q, out[0]->q, out[1]->q, out[2]->q, out[3]->q);
    Transpose(in.s, out[0]->s, out[1]->s, out[2]->s, out[3]->s);
}

// Stores the first `count` lanes (1 to 4).
inline void StoreLanes(const XformLanes& in, Xform* const out[4], int count)
{
    Xform x[4];
    Transpose(in.t, x[0].t, x[1].t, x[2].t, x[3].t);
    Transpose(in.q, x[0].q, x[1].q, x[2].q, x[3].q);
    Transpose(in.s, x[0].s, x[1].s, x[2].s, x[3].s);
    for (int i = 0; i < count; ++i)
        *out[i] = x[i];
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
    return Lanes4{
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Normalize: Dot4 adds (x x + y y) + (z z + w w).
inline Lanes4 NormalizeLanes(const Lanes4& v)
{
    const float4 k = Rsqrt((v.x * v.x + v.y * v.y) + (v.z * v.z + v.w * v.w));
    return Lanes4{v.x * k, v.y * k, v.z * k, v.w * k};
}

inline Lanes4 MulLanes(const Lanes4& a, const Lanes4& b)
{
    return Lanes4{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

inline Lanes4 AddLanes(const Lanes4& a, const Lanes4& b)
{
    return Lanes4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

inline XformLanes XformMulLanes(const XformLanes& a, const XformLanes& b)
{
    return XformLanes{AddLanes(a.t, QuatRotateLanes(a.q, MulLanes(a.s, b.t))),
                      NormalizeLanes(QuatMulLanes(a.q, b.q)), MulLanes(a.s, b.s)};
}
} // namespace kinrova::math
