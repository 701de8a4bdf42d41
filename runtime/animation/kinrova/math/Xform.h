#pragma once

#include "runtime/animation/kinrova/math/Quaternion.h"

namespace kinrova::math
{
// An affine transform as translation, rotation and per-axis scale (48 bytes).
// t.w is carried along (0 in every transform the runtime makes), s.w is 1.
struct alignas(16) Xform
{
    float4 t;
    float4 q;
    float4 s;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Vector(t, "t");
        transfer.Vector(q, "q");
        transfer.Vector(s, "s");
    }
};
static_assert(sizeof(Xform) == 48);

inline Xform XformIdentity()
{
    return Xform{Zero4(), QuatIdentity(), Splat(1.0f)};
}

// A · B. Scale multiplies per axis; shear is not modelled.
inline Xform XformMul(const Xform& a, const Xform& b)
{
    return Xform{a.t + QuatRotate(a.q, a.s * b.t), Normalize(QuatMul(a.q, b.q)), a.s * b.s};
}

// A⁻¹ · B, with the scale divided per axis rather than inverted as a matrix,
// so that global then local again gives back a non-uniformly scaled pose.
inline Xform XformInvMul(const Xform& a, const Xform& b)
{
    const float4 conj = QuatConj(a.q);
    return Xform{QuatRotate(conj, b.t - a.t) / a.s, Normalize(QuatMul(conj, b.q)), b.s / a.s};
}

// A 3×4 affine matrix as four columns; the fourth row is unused.
struct alignas(16) AffineMatrix
{
    float4 x;
    float4 y;
    float4 z;
    float4 t;
};
static_assert(sizeof(AffineMatrix) == 64);

inline AffineMatrix AffineIdentity()
{
    return AffineMatrix{float4{1, 0, 0, 0}, float4{0, 1, 0, 0}, float4{0, 0, 1, 0}, Zero4()};
}

AffineMatrix XformToMatrix(const Xform& x);
// A · B.
AffineMatrix AffineMul(const AffineMatrix& a, const AffineMatrix& b);
// A⁻¹ · B through the cofactors of A's 3×3 part; a part whose determinant is
// below 1e-6 in size counts as the identity.
AffineMatrix AffineInvMul(const AffineMatrix& a, const AffineMatrix& b);
} // namespace kinrova::math
