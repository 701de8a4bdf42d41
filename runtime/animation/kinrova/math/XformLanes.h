#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Lane w of the cross products is +0, so QuatRotate's w, (v.w + q.w 0) + 0,
// is v.w + 0 for a finite q.w and NaN otherwise: v.w + (q.w - q.w) gives
// those bits with one subtraction and one addition in place of a product and
// two additions.
inline Lanes4 QuatRotateLanes(const Lanes4& q, const Lanes4& v)
{
    Lanes4 c = CrossLanes(q, v);
    c = Lanes4{c.x + c.x, c.y + c.y, c.z + c.z, c.w + c.w};
    const Lanes4 d = CrossLanes(q, c);
    return Lanes4{v.x + q.w * c.x + d.x, v.y + q.w * c.y + d.y, v.z + q.w * c.z + d.z, v.w + (q.w - q.w)};
}

// QuatMul's sums with its sign vectors folded into the signs of the terms.
inline Lanes4 QuatMulLanes(const Lanes4& a, const Lanes4& b)
{
    return Lanes4{(a.w * b.x + a.x * b.w) + (a.y * b.z - a.z * b.y),
                  (a.w * b.y - a.x * b.z) + (a.y * b.w + a.z * b.x),
                  (a.w * b.z + a.x * b.y) + (-(a.y * b.x) + a.z * b.w),
                  (a.w * b.w - a.x * b.x) + (-(a.y * b.y) - a.z * b.z)};
}

// The factor that normalises each lane of v, and v normalised.
// Normalize: Dot4 adds (x x + y y) + (z z + w w). Normalize scales v + v by
// the halved root; here v is scaled by the halved root doubled (doublings are
// exact either way), one addition on the four lanes of the root in place of
// the four of v + v.
inline float4 NormalizeFactorLanes(const Lanes4& v)
{
    const float4 x = (v.x * v.x + v.y * v.y) + (v.z * v.z + v.w * v.w);
    // RsqrtHalfEstimate's step, 1.5 g - (2x g)(g g), takes 2x g as x (2g):
    // the doubled guess comes from the bits beside the guess (its exponent one
    // higher), so the step need not wait on 2x, which only the later steps use.
    uint4 bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const uint4 half = bits >> 1;
    const uint4 guessBits = uint4{0x5EB75A86u, 0x5EB75A86u, 0x5EB75A86u, 0x5EB75A86u} - half;
    const uint4 doubledBits = uint4{0x5F375A86u, 0x5F375A86u, 0x5F375A86u, 0x5F375A86u} - half;
    float4 guess, doubled;
    std::memcpy(&guess, &guessBits, sizeof(guess));
    std::memcpy(&doubled, &doubledBits, sizeof(doubled));
    const float4 twice = x + x;
    const float4 z =
        RsqrtHalfStep(RsqrtHalfStep(Splat(1.5f) * guess - (x * doubled) * (guess * guess), twice), twice);
    return z + z;
}

inline Lanes4 NormalizeLanes(const Lanes4& v)
{
    const float4 k = NormalizeFactorLanes(v);
    return Lanes4{v.x * k, v.y * k, v.z * k, v.w * k};
}

// Four independent products global[node_k] = global[parent_k] · local[node_k],
// the nodes and parents given as byte offsets into the poses, so that every
// access is one base-and-index address rather than a pointer made first.
// The scales multiply lane by lane as they stand, A.s ⊙ B.t is formed before
// the transpose and A.t is added after the one back, so only the rotated
// translations and the rotations cross into lanes and back. The rotations
// go first: they are the longer chain, and a later group may wait on them.
// Each output is written only after the local fields of that kind are read
// in every lane, so the local and global pose may be one.
__attribute__((always_inline)) inline void XformMulFourAt(Xform* global, const Xform* local,
                                                          const uint16_t* node, const uint16_t* parent)
{
    char* const out = reinterpret_cast<char*>(global);
    const char* const in = reinterpret_cast<const char*>(local);
    auto load = [](const char* base, size_t offset)
    { return *reinterpret_cast<const float4*>(base + offset); };
    auto store = [out](size_t offset, float4 value) { *reinterpret_cast<float4*>(out + offset) = value; };
    constexpr size_t t = offsetof(Xform, t), q = offsetof(Xform, q), s = offsetof(Xform, s);
    const size_t p0 = parent[0], p1 = parent[1], p2 = parent[2], p3 = parent[3];
    const size_t n0 = node[0], n1 = node[1], n2 = node[2], n3 = node[3];
    Lanes4 aq, bq;
    Transpose(load(out, p0 + q), load(out, p1 + q), load(out, p2 + q), load(out, p3 + q), aq);
    Transpose(load(in, n0 + q), load(in, n1 + q), load(in, n2 + q), load(in, n3 + q), bq);
    // The product goes back across while its root is worked out, and each
    // node's quaternion takes its own lane of the factor: the root's end then
    // waits on one shuffle before the stores instead of two.
    const Lanes4 v = QuatMulLanes(aq, bq);
    float4 q0, q1, q2, q3;
    Transpose(v, q0, q1, q2, q3);
    const float4 k = NormalizeFactorLanes(v);
    q0 = q0 * __builtin_shufflevector(k, k, 0, 0, 0, 0);
    q1 = q1 * __builtin_shufflevector(k, k, 1, 1, 1, 1);
    q2 = q2 * __builtin_shufflevector(k, k, 2, 2, 2, 2);
    q3 = q3 * __builtin_shufflevector(k, k, 3, 3, 3, 3);
    store(n0 + q, q0);
    store(n1 + q, q1);
    store(n2 + q, q2);
    store(n3 + q, q3);
    const float4 as0 = load(out, p0 + s), as1 = load(out, p1 + s), as2 = load(out, p2 + s),
                 as3 = load(out, p3 + s);
    Lanes4 st;
    Transpose(as0 * load(in, n0 + t), as1 * load(in, n1 + t), as2 * load(in, n2 + t), as3 * load(in, n3 + t),
              st);
    // All four before any store: a group of three repeats its last node.
    const float4 s0 = as0 * load(in, n0 + s), s1 = as1 * load(in, n1 + s), s2 = as2 * load(in, n2 + s),
                 s3 = as3 * load(in, n3 + s);
    store(n0 + s, s0);
    store(n1 + s, s1);
    store(n2 + s, s2);
    store(n3 + s, s3);
    float4 r0, r1, r2, r3;
    Transpose(QuatRotateLanes(aq, st), r0, r1, r2, r3);
    store(n0 + t, load(out, p0 + t) + r0);
    store(n1 + t, load(out, p1 + t) + r1);
    store(n2 + t, load(out, p2 + t) + r2);
    store(n3 + t, load(out, p3 + t) + r3);
}
} // namespace kinrova::math
