/*
 * Turns translation, rotation and scale into column matrices, and composes such matrices directly
 * or through an inverse. Both products push b's columns through a 3×3 part and work out the
 * translation separately, because a.t must not affect directions.
 */
#include "runtime/animation/kinrova/math/Xform.h"

namespace kinrova::math
{
AffineMatrix XformToMatrix(const Xform& xf)
{
    const float x = xf.q[0], y = xf.q[1], z = xf.q[2], w = xf.q[3];
    AffineMatrix m;
    // The formula needs a unit q. Scaling whole columns applies scale before rotation, so s[0] = 2
    // doubles the image of the local x axis.
    m.x = float4{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0} * Splat(xf.s[0]);
    m.y = float4{2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0} * Splat(xf.s[1]);
    m.z = float4{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0} * Splat(xf.s[2]);
    m.t = xf.t;
    return m;
}

namespace
{
float4 Apply3(const AffineMatrix& a, float4 v)
{
    return a.x * Splat(v[0]) + a.y * Splat(v[1]) + a.z * Splat(v[2]);
}
} // namespace

AffineMatrix AffineMul(const AffineMatrix& a, const AffineMatrix& b)
{
    AffineMatrix c;
    c.x = Apply3(a, b.x);
    c.y = Apply3(a, b.y);
    c.z = Apply3(a, b.z);
    c.t = a.t + a.x * Splat(b.t[0]) + a.y * Splat(b.t[1]) + a.z * Splat(b.t[2]);
    return c;
}

AffineMatrix AffineInvMul(const AffineMatrix& a, const AffineMatrix& b)
{
    // Rows of the inverse are the cross products of the columns over the
    // determinant.
    const float4 r0 = Cross(a.y, a.z);
    const float4 r1 = Cross(a.z, a.x);
    const float4 r2 = Cross(a.x, a.y);
    const float det = Dot3(a.x, r0);
    AffineMatrix inverse = AffineIdentity();
    // A scale of 0.005 on each axis gives a det near 1.25e-7, so the inverse stays the identity
    // and b's columns pass through unchanged.
    if (det >= 1e-6f || det <= -1e-6f)
    {
        const float4 k = Splat(1.0f / det);
        const float4 i0 = r0 * k, i1 = r1 * k, i2 = r2 * k;
        // Columns from the rows.
        inverse.x = float4{i0[0], i1[0], i2[0], 0};
        inverse.y = float4{i0[1], i1[1], i2[1], 0};
        inverse.z = float4{i0[2], i1[2], i2[2], 0};
    }
    AffineMatrix c;
    c.x = Apply3(inverse, b.x);
    c.y = Apply3(inverse, b.y);
    c.z = Apply3(inverse, b.z);
    c.t = Apply3(inverse, b.t - a.t);
    // Apply3 ignores its input's w, so that lane is subtracted here.
    c.t[3] = b.t[3] - a.t[3];
    return c;
}
} // namespace kinrova::math
