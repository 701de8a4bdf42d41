/*
 * Blends clip motion results and converts between velocities and the delta transform covered in
 * elapsedTime. A weighted blend runs in a fixed order: clear the accumulator, accumulate each
 * source with its weight, then normalise with the sum of those weights. The same MotionParts
 * should go through all these steps, because fields outside the selection are left untouched.
 * LerpMotionOutput is the two-input form and needs neither clearing nor normalising.
 */
#include "runtime/animation/kinrova/motion/ClipMotionOutput.h"

#include <algorithm>
#include <cmath>

#include "runtime/animation/kinrova/math/Approximations.h"

namespace kinrova
{
using namespace math;

namespace
{
// The velocities and gravity factor belong to both parts, so either root motion or the human root
// bit selects them.
bool VelocitiesSelected(const MotionParts& p)
{
    return p.rootMotion || (p.human && p.mask.Test(kMaskRootBit));
}

// Calls f(destination transform, source transform) for every selected transform.
template <class Output, class Source, class F>
void ForEachSelectedXform(Output& d, Source& s, const MotionParts& p, F f)
{
    if (p.rootMotion)
    {
        f(d.motionXform, s.motionXform);
        f(d.motionStartXform, s.motionStartXform);
        f(d.motionStopXform, s.motionStopXform);
    }
    if (p.human && p.mask.Test(kMaskRootBit))
    {
        f(d.previousBodyXform, s.previousBodyXform);
        f(d.targetXform, s.targetXform);
    }
    if (p.human && MaskHasLeftFootGoal(p.mask))
        f(d.leftFootXform, s.leftFootXform);
    if (p.human && MaskHasRightFootGoal(p.mask))
        f(d.rightFootXform, s.rightFootXform);
}

template <class F> void ForEachXform(ClipMotionOutput& o, F f)
{
    // previousMotionXform is not in this list, so resetting and clearing leave it as it was.
    for (Xform* x : {&o.motionXform, &o.motionStartXform, &o.motionStopXform, &o.previousBodyXform,
                     &o.leftFootXform, &o.rightFootXform, &o.targetXform})
        f(*x);
}

void MaxFootSpeeds(float* to, const float* a, const float* b)
{
    for (int i = 0; i < 4; ++i)
        to[i] = a[i] > b[i] ? a[i] : b[i];
}
} // namespace

// Gives an output that can be used as it stands, with identity transforms;
// ClearMotionOutputForBlend instead gives a zero to sum into.
void ResetMotionOutput(ClipMotionOutput& o)
{
    o.elapsedTime = 0;
    o.velocity = Zero4();
    o.angularVelocity = Zero4();
    ForEachXform(o, [](Xform& x) { x = XformIdentity(); });
    o.gravityFactor = 0;
    o.horizontalWeight = 0;
}

void ClearMotionOutputForBlend(ClipMotionOutput& o)
{
    o.velocity = Zero4();
    o.angularVelocity = Zero4();
    // Rotations start at zero, not identity, so that the weighted sum holds nothing but its
    // sources. Scale starts at 1 because accumulation never adds to it.
    ForEachXform(o, [](Xform& x) { x = Xform{Zero4(), Zero4(), Splat(1.0f)}; });
    o.gravityFactor = 0;
    o.horizontalWeight = 0;
    for (float& speed : o.footSpeeds)
        speed = 0;
}

void CopyMotionOutput(ClipMotionOutput& d, const ClipMotionOutput& s, const MotionParts& p)
{
    if (VelocitiesSelected(p))
    {
        d.velocity = s.velocity;
        d.angularVelocity = s.angularVelocity;
        d.gravityFactor = s.gravityFactor;
    }
    ForEachSelectedXform(d, s, p, [](Xform& to, const Xform& from) { to = from; });
    if (p.human)
    {
        d.horizontalWeight = s.horizontalWeight;
        for (int i = 0; i < 4; ++i)
            d.footSpeeds[i] = s.footSpeeds[i];
    }
}

void AccumulateMotionOutput(ClipMotionOutput& a, const ClipMotionOutput& s, const MotionParts& p, float w)
{
    const float4 wv = Splat(w);
    if (VelocitiesSelected(p))
    {
        a.velocity += wv * s.velocity;
        a.angularVelocity += wv * s.angularVelocity;
        a.gravityFactor += w * s.gravityFactor;
    }
    ForEachSelectedXform(a, s, p,
                         [wv](Xform& to, const Xform& from)
                         {
                             to.t += wv * from.t;
                             // q and -q are the same rotation; bringing the source to the
                             // accumulator's side keeps the two from cancelling in the sum.
                             to.q += wv * SameHemisphere(to.q, from.q);
                         });
    if (p.human)
    {
        a.horizontalWeight += w * s.horizontalWeight;
        // Foot speeds keep the greater value whatever the weight, so normalising has nothing to
        // divide here.
        MaxFootSpeeds(a.footSpeeds, a.footSpeeds, s.footSpeeds);
    }
}

void NormalizeMotionOutput(ClipMotionOutput& a, const MotionParts& p, float weightSum)
{
    // The share of identity to add: a weight sum of 0.75 gives 0.25, and a sum of 1 or more gives
    // 0. With no sources at all, the zero rotation becomes exactly identity instead of failing to
    // normalise.
    const float r = std::min(std::max(1.0f - weightSum, 0.0f), 1.0f);
    if (VelocitiesSelected(p) && weightSum > 0)
        a.gravityFactor /= weightSum;
    // The scalar factors become true averages: 2 summed at weights 0.5 and 0.25 gives 1.5, and 1.5
    // / 0.75 is 2 again. A zero sum skips the division.
    if (p.human && weightSum > 0)
        a.horizontalWeight /= weightSum;
    const float4 rest{0, 0, 0, r};
    ForEachSelectedXform(a, a, p, [rest](Xform& to, const Xform&) { to.q = Normalize(to.q + rest); });
}

void LerpMotionOutput(ClipMotionOutput& a, const ClipMotionOutput& b, const MotionParts& p, float w)
{
    // The copy also takes b's foot speeds outright, where the blend below keeps the greater.
    // Weights below 0 are not clamped and extrapolate away from b.
    if (w >= 1.0f || std::isnan(w))
    {
        CopyMotionOutput(a, b, p);
        return;
    }
    const float4 wv = Splat(w);
    if (VelocitiesSelected(p))
    {
        a.velocity = a.velocity + (b.velocity - a.velocity) * wv;
        a.angularVelocity = a.angularVelocity + (b.angularVelocity - a.angularVelocity) * wv;
        a.gravityFactor = a.gravityFactor + (b.gravityFactor - a.gravityFactor) * w;
    }
    ForEachSelectedXform(a, b, p,
                         [wv](Xform& to, const Xform& from)
                         {
                             to.t = to.t + (from.t - to.t) * wv;
                             to.s = to.s + (from.s - to.s) * wv;
                             to.q = Normalize(to.q + wv * (SameHemisphere(to.q, from.q) - to.q));
                         });
    if (p.human)
    {
        a.horizontalWeight = a.horizontalWeight + (b.horizontalWeight - a.horizontalWeight) * w;
        MaxFootSpeeds(a.footSpeeds, a.footSpeeds, b.footSpeeds);
    }
}

float4 MotionDeltaTranslation(const ClipMotionOutput& o)
{
    return o.velocity * Splat(o.elapsedTime);
}

// Turns the rotation vector into a quaternion: its length is the angle and its direction the axis.
// An angular velocity of (0, 0, 2) over 0.5 seconds gives theta 1, hence z = sin 0.5, about 0.479,
// and w = cos 0.5, about 0.878.
float4 MotionDeltaRotation(const ClipMotionOutput& o)
{
    const float4 v = o.angularVelocity * Splat(o.elapsedTime);
    const float theta = Length3(v);
    // Without rotation there is no axis, and the division by theta below would fail.
    if (theta == 0.0f)
        return QuatIdentity();
    const float4 axis = v * Splat(SinApprox(0.5f * theta) / theta);
    return float4{axis[0], axis[1], axis[2], CosApprox(0.5f * theta)};
}

Xform MotionDeltaXform(const ClipMotionOutput& o)
{
    return Xform{MotionDeltaTranslation(o), MotionDeltaRotation(o), Splat(1.0f)};
}

// Inverse of MotionDeltaTranslation. elapsedTime must be set beforehand; at 0 the velocity becomes
// zero rather than infinite.
void SetVelocityFromDelta(ClipMotionOutput& o, float4 translation)
{
    o.velocity = o.elapsedTime != 0.0f ? translation / Splat(o.elapsedTime) : Zero4();
}

void SetAngularVelocityFromDelta(ClipMotionOutput& o, float4 rotation)
{
    const float4 q = Normalize(rotation);
    // For a unit quaternion this length is the sine of half the angle.
    const float k = Length3(q);
    float4 vector = Zero4();
    if (k != 0.0f)
    {
        // Rounding can lift k slightly above 1, outside the domain of the arcsine.
        const float angle = 2.0f * AsinApprox(Clamp(k, 0.0f, 1.0f));
        // Dividing by k makes the axis unit length before the angle scales it; the w lane is
        // scaled along with it and so is zeroed next.
        vector = q * Splat(angle / k);
        vector[3] = 0.0f;
    }
    o.angularVelocity = o.elapsedTime != 0.0f ? vector / Splat(o.elapsedTime) : Zero4();
}

// The scale of the delta is ignored, matching MotionDeltaXform, which always returns scale 1.
void SetVelocitiesFromDelta(ClipMotionOutput& o, const Xform& delta)
{
    SetVelocityFromDelta(o, delta.t);
    SetAngularVelocityFromDelta(o, delta.q);
}
} // namespace kinrova
