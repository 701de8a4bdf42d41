#include "runtime/animation/kinrova/clip/RootMotion.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "runtime/animation/kinrova/math/Approximations.h"
#include "runtime/animation/kinrova/math/Quaternion.h"

namespace kinrova
{
using namespace math;

namespace
{
Xform RigidMul(const Xform& a, const Xform& b)
{
    float4 t = a.t + QuatRotate(a.q, b.t);
    t[3] = 0;
    return Xform{t, Normalize(QuatMul(a.q, b.q)), Splat(1.0f)};
}

// Steps 1 to 3 of the sample time, the +1 for looping clips decided by the
// current time's sign.
float NormalizedTime(const ClipMotionConstant& constant, const ClipTimeInput& input, float u)
{
    return ComputeClipSampleTime(constant.looping, input.time < 0, u, constant.windowStart,
                                 constant.windowEnd, constant.phaseOffset + input.extraPhaseOffset,
                                 input.speed)
        .normalizedTime;
}

float WholeCycles(const ClipMotionConstant& constant, const ClipTimeInput& input, float u)
{
    float whole;
    std::modf(u + constant.phaseOffset + input.extraPhaseOffset, &whole);
    return whole;
}

float ClipTime(const ClipMotionConstant& constant, float n)
{
    return constant.windowStart + (constant.windowEnd - constant.windowStart) * n;
}
} // namespace

Xform RelativeXform(const Xform& a, const Xform& b)
{
    const float4 conj = QuatConj(a.q);
    float4 t = QuatRotate(conj, b.t - a.t);
    t[3] = 0;
    return Xform{t, Normalize(QuatMul(conj, b.q)), Splat(1.0f)};
}

float4 HeadingRotation(float4 q)
{
    const float4 up{0, 1, 0, 0};
    const float4 u = QuatRotate(q, up);
    return Normalize(QuatMul(QuatShortestArc(u, up), q));
}

float4 OffsetRotation(float degrees)
{
    const float h = Clamp(WrapAngle(degrees * 0.017453292f) * 0.5f, -1.5707954f, 1.5707954f);
    return Normalize(float4{0, SinApprox(h), 0, CosApprox(h)});
}

Xform RepeatXform(const Xform& x, int32_t k)
{
    if (k < 1)
        return XformIdentity();
    if (k == 1)
        return x;
    Xform result = x;
    for (int32_t i = 1; i < k; ++i)
        result = RigidMul(result, x);
    return result;
}

Xform ComputeLoopDelta(const Xform& current, const Xform& previous, const Xform& start, const Xform& stop,
                       int32_t n)
{
    if (n <= 0)
        return RelativeXform(previous, current);
    const Xform cycle = RelativeXform(start, stop);
    const Xform through = RigidMul(RigidMul(stop, RepeatXform(cycle, n - 1)), RelativeXform(start, current));
    return RelativeXform(previous, through);
}

void EvaluateGenericRootMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                               ClipMotionOutput& output, ClipSampleMemory& memory)
{
    output.velocity = Zero4();
    output.angularVelocity = Zero4();
    output.motionXform = XformIdentity();
    const bool motionCurves = HasMotionCurves(constant);
    if (!motionCurves && !HasRootCurves(constant))
        return;
    const float previousTime = ClipTime(constant, NormalizedTime(constant, input, input.previousTime));
    const float currentTime = ClipTime(constant, NormalizedTime(constant, input, input.time));
    Xform start, stop, previous, current;
    if (motionCurves)
    {
        start = MotionStartXform(constant);
        stop = MotionStopXform(constant);
        previous = SampleMotionXform(constant, memory, previousTime);
        current = SampleMotionXform(constant, memory, currentTime);
    }
    else
    {
        start = RootStartXform(constant);
        stop = RootStopXform(constant);
        previous = SampleRootXform(constant, memory, previousTime);
        current = SampleRootXform(constant, memory, currentTime);
        Xform* all[4] = {&start, &stop, &previous, &current};
        for (Xform* x : all)
            x->q = HeadingRotation(x->q);
        const float y = constant.heightFromStart ? constant.heightOffset - start.t[1] : constant.heightOffset;
        const float x0 = constant.horizontalFromStart ? -start.t[0] : 0.0f;
        const float z0 = constant.horizontalFromStart ? -start.t[2] : 0.0f;
        float4 offset = OffsetRotation(constant.headingOffsetDegrees);
        if (constant.orientationFromStart)
            offset = Normalize(QuatMul(offset, QuatConj(start.q)));
        for (Xform* x : all)
        {
            x->t = x->t + float4{x0, y, z0, 0};
            x->q = Normalize(QuatMul(offset, x->q));
        }
        for (Xform* x : {&stop, &previous, &current})
        {
            if (constant.bakeRotation)
                x->q = start.q;
            if (constant.bakeHeight)
                x->t[1] = start.t[1];
            if (constant.bakeHorizontal)
            {
                x->t[0] = start.t[0];
                x->t[2] = start.t[2];
            }
        }
    }
    output.motionXform = current;
    output.motionStartXform = start;
    output.motionStopXform = stop;

    Xform delta;
    if (constant.looping)
    {
        const int32_t k = int32_t(WholeCycles(constant, input, input.time) -
                                  WholeCycles(constant, input, input.previousTime));
        if ((k < 0) != (input.speed < 0))
            std::swap(start, stop);
        delta = ComputeLoopDelta(current, previous, start, stop, k < 0 ? -k : k);
    }
    else if (input.previousTime == input.time)
        delta = XformIdentity();
    else
        delta = RelativeXform(previous, current);

    const float w = delta.q[3] == 0.0f ? 1e-6f : delta.q[3];
    float4 r{delta.q[0] / w, delta.q[1] / w, delta.q[2] / w, 0};
    r[0] = r[2] = 0; // only the turn about the vertical axis remains
    if (constant.bakeHeight)
        delta.t[1] = 0;
    if (constant.bakeHorizontal)
        delta.t[0] = delta.t[2] = 0;
    if (constant.bakeRotation)
        r[1] = 0;
    const float4 turn = Normalize(float4{r[0], r[1], r[2], 1});

    const float speed = std::fabs(input.speed);
    output.elapsedTime =
        speed != 0 ? (input.time - input.previousTime) * (constant.windowEnd - constant.windowStart) / speed
                   : 0.0f;
    output.velocity = output.elapsedTime != 0 ? delta.t / Splat(output.elapsedTime) : Zero4();
    output.velocity[3] = 0;
    SetAngularVelocityFromDelta(output, turn);
}
} // namespace kinrova
