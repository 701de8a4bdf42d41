/*
 * Works out how far a clip moves and turns a character between two evaluations, and re-expresses a
 * human pose relative to that motion. Both evaluators gather start, stop, previous and current
 * transforms from motion curves or flattened body curves, reshape the flattened ones with offsets
 * and bakes, and let MotionDelta turn them into a step that yields the velocities. For human clips
 * SamplePreviousHumanMotion has to run first, because EvaluateHumanRootMotion reads the previous
 * body and feet from the output and then overwrites the feet in place.
 */
#include "runtime/animation/kinrova/clip/RootMotion.h"

#include <algorithm>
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
// Applies b first, then a. Both scales are ignored and the result has unit scale. Normalising here
// keeps rounding from building up when RepeatXform chains many products.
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
    // modf truncates toward zero, so a phase of 2.7 counts 2 cycles and -1.2 counts -1. Callers
    // subtract two such counts to find the boundaries crossed.
    std::modf(u + constant.phaseOffset + input.extraPhaseOffset, &whole);
    return whole;
}

float ClipTime(const ClipMotionConstant& constant, float n)
{
    // Maps 0 to the window's start and 1 to its end: with a window from 0.5 to 2.5, n = 0.25 gives
    // 1.0.
    return constant.windowStart + (constant.windowEnd - constant.windowStart) * n;
}

// Rigid product keeping b's scale: the goals and feet carry theirs.
Xform RigidMulKeepScale(const Xform& a, const Xform& b)
{
    Xform x = RigidMul(a, b);
    x.s = b.s;
    return x;
}

Xform RigidInverse(const Xform& x)
{
    // The conjugate is the inverse only for a unit quaternion, so x.q must be normalised.
    const float4 conj = QuatConj(x.q);
    float4 t = QuatRotate(conj, Zero4() - x.t);
    t[3] = 0;
    return Xform{t, conj, Splat(1.0f)};
}

// The full inverse, scale included.
Xform XformInverse(const Xform& x)
{
    const float4 conj = QuatConj(x.q);
    float4 t = QuatRotate(conj, Zero4() - x.t) / x.s;
    t[3] = 0;
    return Xform{t, conj, Splat(1.0f) / x.s};
}

// A part of the stop-to-start pose taken a fraction n of the way.
Xform Scaled(const Xform& d, float n)
{
    float4 t = d.t * Splat(n);
    t[3] = 0;
    return Xform{t, QuatWeight(d.q, n), Splat(1.0f)};
}

Xform Flattened(const Xform& x)
{
    // Drops pitch and roll but keeps position and scale, so a leaning body still yields an upright
    // motion transform.
    return Xform{x.t, HeadingRotation(x.q), x.s};
}

// The heading offset, height and horizontal offsets, then the bakes, which
// hold every transform but the start at the start's value.
void ApplyOffsetsAndBakes(const ClipMotionConstant& constant, Xform& start,
                          std::initializer_list<Xform*> rest)
{
    // The offsets are read from start before move changes it. With heightFromStart, heightOffset
    // 0.1 and a start at 0.9, y is -0.8: start lands on 0.1 and a transform at 1.0 lands on 0.2.
    const float y = constant.heightFromStart ? constant.heightOffset - start.t[1] : constant.heightOffset;
    const float x0 = constant.horizontalFromStart ? -start.t[0] : 0.0f;
    const float z0 = constant.horizontalFromStart ? -start.t[2] : 0.0f;
    float4 offset = OffsetRotation(constant.headingOffsetDegrees);
    // Cancelling the start's own rotation leaves start facing exactly along the heading offset.
    // The offset turns orientations only; positions are shifted but not rotated.
    if (constant.orientationFromStart)
        offset = Normalize(QuatMul(offset, QuatConj(start.q)));
    const auto move = [&](Xform& x)
    {
        x.t = x.t + float4{x0, y, z0, 0};
        x.q = Normalize(QuatMul(offset, x.q));
    };
    move(start);
    for (Xform* x : rest)
        move(*x);
    // Runs after start has moved, so the baked parts copy its final values. A baked part is then
    // equal in all the transforms and drops out of the motion between them.
    for (Xform* x : rest)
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

// The movement between the two evaluations; a looping clip adds the cycles
// crossed, start and stop exchanged when the time runs against the clip.
Xform MotionDelta(const ClipMotionConstant& constant, const ClipTimeInput& input, const Xform& previous,
                  const Xform& current, Xform start, Xform stop)
{
    if (constant.looping)
    {
        // Boundaries crossed since the previous evaluation: going from 1.8 to 2.1 with no phase
        // offset gives 2 - 1 = 1.
        const int32_t k = int32_t(WholeCycles(constant, input, input.time) -
                                  WholeCycles(constant, input, input.previousTime));
        // start and stop are by-value parameters, so the exchange stays local. With k = 0 it has
        // no effect, since ComputeLoopDelta then ignores both.
        if ((k < 0) != (input.speed < 0))
            std::swap(start, stop);
        return ComputeLoopDelta(current, previous, start, stop, k < 0 ? -k : k);
    }
    if (input.previousTime == input.time)
        return XformIdentity();
    return RelativeXform(previous, current);
}

// The delta's rotation as (x, y, z) over w, so its w ends non-negative; a
// flattened delta keeps only the turn about the vertical.
float4 DeltaTurn(const Xform& delta, bool flatten, bool bakeRotation)
{
    const float w = delta.q[3] == 0.0f ? 1e-6f : delta.q[3];
    float4 r{delta.q[0] / w, delta.q[1] / w, delta.q[2] / w, 0};
    if (flatten)
        r[0] = r[2] = 0;
    if (bakeRotation)
        r[1] = 0;
    return Normalize(float4{r[0], r[1], r[2], 1});
}

void SetElapsedAndVelocities(const ClipMotionConstant& constant, const ClipTimeInput& input,
                             const float4 translation, const float4 turn, ClipMotionOutput& output)
{
    const float speed = std::fabs(input.speed);
    // Normalised time is scaled back to seconds: moving from 0.25 to 0.5 over a 2 second window at
    // speed 2 gives 0.25 * 2 / 2 = 0.25. The result is negative when time runs backwards, and a
    // zero speed gives 0, which in turn makes the velocity zero.
    output.elapsedTime =
        speed != 0 ? (input.time - input.previousTime) * (constant.windowEnd - constant.windowStart) / speed
                   : 0.0f;
    output.velocity = output.elapsedTime != 0 ? translation / Splat(output.elapsedTime) : Zero4();
    output.velocity[3] = 0;
    SetAngularVelocityFromDelta(output, turn);
}

float4 MirroredRotation(float4 q)
{
    // Reflecting across the plane x = 0 keeps the turn about x and reverses the turns about y and
    // z. Applying it twice gives q back.
    return float4{q[0], -q[1], -q[2], q[3]};
}
} // namespace

Xform RelativeXform(const Xform& a, const Xform& b)
{
    // Multiplying a by the result gives b again, apart from scale. Both rotations must be unit
    // length for the conjugate to act as the inverse.
    const float4 conj = QuatConj(a.q);
    float4 t = QuatRotate(conj, b.t - a.t);
    t[3] = 0;
    return Xform{t, Normalize(QuatMul(conj, b.q)), Splat(1.0f)};
}

float4 HeadingRotation(float4 q)
{
    const float4 up{0, 1, 0, 0};
    // Finds where q sends the up axis, then applies the shortest turn that brings it back upright.
    // What remains of q maps up to up, so it is a turn about the vertical alone.
    const float4 u = QuatRotate(q, up);
    return Normalize(QuatMul(QuatShortestArc(u, up), q));
}

float4 OffsetRotation(float degrees)
{
    // Half the wrapped angle, as a quaternion needs, held just inside a quarter turn so the cosine
    // does not go negative. 90 degrees gives h of about 0.785 and a y and w of about 0.707 each.
    const float h = Clamp(WrapAngle(degrees * 0.017453292f) * 0.5f, -1.5707954f, 1.5707954f);
    return Normalize(float4{0, SinApprox(h), 0, CosApprox(h)});
}

Xform RepeatXform(const Xform& x, int32_t k)
{
    if (k < 1)
        return XformIdentity();
    // A single repeat returns x as it is, its scale included; higher counts go through RigidMul
    // and come out with unit scale.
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
    // Rebuilds where current would be had the clip not wrapped: the stop, then n - 1 further
    // cycles, then the way from start to current. With start 0, stop 2, previous 1.8, current 0.3
    // and n = 1 this gives 2.3, so the delta is 0.5 and not -1.5.
    const Xform through = RigidMul(RigidMul(stop, RepeatXform(cycle, n - 1)), RelativeXform(start, current));
    return RelativeXform(previous, through);
}

void EvaluateGenericRootMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                               ClipMotionOutput& output, ClipSampleMemory& memory)
{
    // Cleared before the early return, so a clip with neither kind of curve reports no velocity
    // and an identity motion transform.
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
        start = Flattened(RootStartXform(constant));
        stop = Flattened(RootStopXform(constant));
        previous = Flattened(SampleRootXform(constant, memory, previousTime));
        current = Flattened(SampleRootXform(constant, memory, currentTime));
        ApplyOffsetsAndBakes(constant, start, {&stop, &previous, &current});
    }
    output.motionXform = current;
    output.motionStartXform = start;
    output.motionStopXform = stop;

    Xform delta = MotionDelta(constant, input, previous, current, start, stop);
    // Motion curves skip ApplyOffsetsAndBakes, so for them the height and horizontal bakes take
    // effect here, on the delta alone.
    if (constant.bakeHeight)
        delta.t[1] = 0;
    if (constant.bakeHorizontal)
        delta.t[0] = delta.t[2] = 0;
    SetElapsedAndVelocities(constant, input, delta.t, DeltaTurn(delta, true, constant.bakeRotation), output);
}

void SamplePreviousHumanMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                               ClipMotionOutput& output, ClipSampleMemory& memory)
{
    // The feet stored below are still relative to the body. EvaluateHumanRootMotion composes them
    // with the body in place, so this has to run again before each of its calls.
    const float time = ClipTime(constant, NormalizedTime(constant, input, input.previousTime));
    output.previousMotionXform = SampleMotionXform(constant, memory, time);
    output.previousBodyXform = SampleRootXform(constant, memory, time);
    output.leftFootXform = SampleGoalXform(constant, memory, kLeftFootGoal, time);
    output.rightFootXform = SampleGoalXform(constant, memory, kRightFootGoal, time);
}

void EvaluateHumanRootMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                             const ClipValueBuffer& values, ClipMotionOutput& output, HumanPose& pose,
                             ClipSampleMemory& memory)
{
    const float nP = NormalizedTime(constant, input, input.previousTime);
    const float nC = NormalizedTime(constant, input, input.time);
    // Two mirrorings cancel, so the pose is flipped only when exactly one of the flags is set.
    const bool mirror = constant.mirrored != input.mirrored;
    const bool motionCurves = HasMotionCurves(constant);
    const HumanPose& loop = constant.stopToStartPose;
    // The loop pose holds the step from stop to start, so undoing it from the start gives the body
    // at the stop without sampling the curves. The stop feet below come about the same way.
    const Xform stopBody = XformMul(constant.bodyStart, XformInverse(loop.rootX));

    ReadHumanPoseFromValues(constant, values.values, pose);
    // Copied now because the loop blend and the final step both change pose.rootX, while the
    // heights and the relative body need the sampled value.
    const Xform currentBody = pose.rootX;

    const auto footHeight = [](const Xform& body, const Xform& foot) { return XformMul(body, foot).t[1]; };
    // Lowers the motion transform to the lowest of its own height and the two feet: a body at 1.0
    // with feet at 0.05 and 0.12 gives 0.05.
    const auto lowest = [](Xform& x, float a, float b) { x.t[1] = std::min(x.t[1], std::min(a, b)); };
    const Xform stopLeftFoot =
        XformMul(constant.leftFootStart, XformInverse(loop.goals[kLeftFootGoal].goalX));
    const Xform stopRightFoot =
        XformMul(constant.rightFootStart, XformInverse(loop.goals[kRightFootGoal].goalX));
    Xform start, stop, previous, current;
    if (motionCurves)
    {
        start = MotionStartXform(constant);
        stop = MotionStopXform(constant);
        previous = output.previousMotionXform;
        current = SampleMotionXform(constant, memory, ClipTime(constant, nC));
    }
    else
    {
        start = Flattened(constant.bodyStart);
        stop = Flattened(stopBody);
        previous = Flattened(output.previousBodyXform);
        current = Flattened(currentBody);
        if (constant.heightFromLowestFoot)
        {
            lowest(start, footHeight(constant.bodyStart, constant.leftFootStart),
                   footHeight(constant.bodyStart, constant.rightFootStart));
            lowest(stop, footHeight(stopBody, stopLeftFoot), footHeight(stopBody, stopRightFoot));
            lowest(previous, footHeight(output.previousBodyXform, output.leftFootXform),
                   footHeight(output.previousBodyXform, output.rightFootXform));
            lowest(current, footHeight(currentBody, pose.goals[kLeftFootGoal].goalX),
                   footHeight(currentBody, pose.goals[kRightFootGoal].goalX));
        }
    }

    // The match target: exactly 1 is the stop, known without sampling.
    float nT = 1;
    float targetTime = constant.windowEnd;
    Xform targetMotion, targetBody;
    if (input.matchTargetTime == 1.0f)
    {
        targetMotion = stop;
        targetBody = stopBody;
    }
    else
    {
        // NormalizedTime takes its sign from input.time, so the target calls the sampler directly
        // with the sign of its own time.
        nT = ComputeClipSampleTime(constant.looping, input.matchTargetTime < 0, input.matchTargetTime,
                                   constant.windowStart, constant.windowEnd,
                                   constant.phaseOffset + input.extraPhaseOffset, input.speed)
                 .normalizedTime;
        targetTime = ClipTime(constant, nT);
        targetBody = SampleRootXform(constant, memory, targetTime);
        if (motionCurves)
            targetMotion = SampleMotionXform(constant, memory, targetTime);
        else
        {
            targetMotion = Flattened(targetBody);
            if (constant.heightFromLowestFoot)
            {
                const float left =
                    footHeight(targetBody, SampleGoalXform(constant, memory, kLeftFootGoal, targetTime));
                const float right =
                    footHeight(targetBody, SampleGoalXform(constant, memory, kRightFootGoal, targetTime));
                targetMotion.t[1] = std::min(targetMotion.t[1], std::max(left, right));
            }
        }
    }
    // A matchTarget of 0 follows the motion transform, 1 the body, and 2 upwards a goal counted
    // from 0. Values below 2 turn negative here and so select no goal.
    int32_t goal = input.matchTarget - 2;
    if (goal >= kHumanGoalCount)
        goal = -1;
    // Flipping the low bit exchanges goals 0 and 1, and 2 and 3. The curves are sampled
    // unmirrored, so the opposite limb is read and the mirroring at the end brings it to the
    // requested side.
    if (goal >= 0 && mirror)
        goal ^= 1;
    Xform targetGoal = XformIdentity();
    if (goal >= 0)
        targetGoal = SampleGoalXform(constant, memory, goal, targetTime);

    if (!motionCurves)
    {
        ApplyOffsetsAndBakes(constant, start, {&stop, &previous, &current, &targetMotion});
        output.horizontalWeight = constant.bakeHorizontal ? 0.0f : 1.0f;
    }

    // Taken after the offsets and bakes, so whatever those removed from the motion stays in the
    // body. With a baked height, for example, a jump shows up in the pose.
    Xform currentBodyRel = RelativeXform(current, currentBody);
    Xform previousBodyRel = RelativeXform(previous, output.previousBodyXform);
    Xform targetBodyRel = RelativeXform(targetMotion, targetBody);

    if (constant.looping && constant.blendLoop)
    {
        HumanPose part;
        InitHumanPose(part);
        // The correction grows with time through the clip: none at 0, the whole stop-to-start
        // difference at 1, so the end of the clip meets its beginning. The previous and target
        // transforms use their own fractions, nP and nT.
        WeightHumanPose(part, loop, nC);
        AddHumanPose(pose, pose, part);
        // Chosen so that the stop's relative body multiplied by blend equals the start's relative
        // body. Multiplying by a part of it on the right closes the same gap gradually.
        const Xform blend =
            RigidMul(RigidInverse(RelativeXform(stop, stopBody)), RelativeXform(start, constant.bodyStart));
        currentBodyRel = RigidMul(currentBodyRel, Scaled(blend, nC));
        previousBodyRel = RigidMul(previousBodyRel, Scaled(blend, nP));
        targetBodyRel = RigidMul(targetBodyRel, Scaled(blend, nT));
        output.leftFootXform = RigidMul(output.leftFootXform, Scaled(loop.goals[kLeftFootGoal].goalX, nP));
        output.rightFootXform = RigidMul(output.rightFootXform, Scaled(loop.goals[kRightFootGoal].goalX, nP));
        if (goal >= 0)
            targetGoal = RigidMul(targetGoal, Scaled(loop.goals[goal].goalX, nT));
        const int32_t k = int32_t(WholeCycles(constant, input, input.matchTargetTime) -
                                  WholeCycles(constant, input, input.time));
        targetMotion = RigidMul(targetMotion, RepeatXform(RelativeXform(start, stop), k));
    }

    // rootX must be replaced before the loop, which uses it to carry the goals from body space
    // into motion space.
    pose.rootX = Xform{currentBodyRel.t, currentBodyRel.q, Splat(1.0f)};
    for (HumanGoal& g : pose.goals)
        g.goalX = RigidMulKeepScale(pose.rootX, g.goalX);
    output.leftFootXform = RigidMulKeepScale(previousBodyRel, output.leftFootXform);
    output.rightFootXform = RigidMulKeepScale(previousBodyRel, output.rightFootXform);

    Xform delta = MotionDelta(constant, input, previous, current, start, stop);
    if (!motionCurves && constant.bakeHeight)
        delta.t[1] = 0;
    if (!motionCurves && constant.bakeHorizontal)
        delta.t[0] = delta.t[2] = 0;
    // Motion curves keep their full rotation; a delta from flattened body curves keeps only the
    // heading, and not even that when the rotation is baked.
    delta.q = DeltaTurn(delta, !motionCurves, !motionCurves && constant.bakeRotation);

    // Builds a chain from the current motion transform to the target motion, then to the body,
    // then to the goal. Each link is relative to the one before it, so the order matters.
    output.targetXform = RelativeXform(current, targetMotion);
    if (input.matchTarget >= 1)
        output.targetXform = XformMul(output.targetXform, targetBodyRel);
    if (goal >= 0)
        output.targetXform = XformMul(output.targetXform, targetGoal);

    // Everything above works on the clip's own sides, so mirroring waits until the pose, delta,
    // feet and target are final. The feet also trade places, as a reflected left foot becomes the
    // right one.
    if (mirror)
    {
        MirrorHumanPose(pose);
        delta.t[0] = -delta.t[0];
        delta.q[1] = -delta.q[1];
        delta.q[2] = -delta.q[2];
        std::swap(output.leftFootXform, output.rightFootXform);
        for (Xform* foot : {&output.leftFootXform, &output.rightFootXform})
        {
            foot->t[0] = -foot->t[0];
            // The extra quaternion is a half turn about the foot's own y axis. The goal target
            // below gets the same for a foot, and a half turn about z for a hand.
            foot->q = Normalize(QuatMul(MirroredRotation(foot->q), float4{0, 1, 0, 0}));
        }
        Xform& target = output.targetXform;
        target.t[0] = -target.t[0];
        target.q = MirroredRotation(target.q);
        if (goal >= 0)
            target.q =
                Normalize(QuatMul(target.q, goal < kLeftHandGoal ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0}));
    }
    output.motionXform = current;
    SetElapsedAndVelocities(constant, input, delta.t, delta.q, output);

    // Foot speeds: how fast each foot moves against where it was, measured
    // as magnitudes whichever way the clip runs.
    const float elapsed = std::fabs(output.elapsedTime);
    // The step brings the current feet into the previous motion space, where the earlier feet
    // already are. With a previous foot at z = 0.2, a step of 0.5 and a current foot at -0.3, the
    // two coincide and the planted foot has speed 0.
    const Xform step{delta.t, delta.q, Splat(1.0f)};
    const Xform* previousFeet[2] = {&output.leftFootXform, &output.rightFootXform};
    for (int32_t side = 0; side < 2; ++side)
    {
        if (elapsed == 0)
        {
            output.footSpeeds[2 * side] = output.footSpeeds[2 * side + 1] = 0;
            continue;
        }
        const Xform r = XformInvMul(*previousFeet[side], XformMul(step, pose.goals[side].goalX));
        const float w = r.q[3] == 0.0f ? 1e-6f : r.q[3];
        const float4 turn{2 * std::atan(r.q[0] / w), 2 * std::atan(r.q[1] / w), 2 * std::atan(r.q[2] / w), 0};
        // Each side fills two slots, the linear speed and then the angular speed in radians over
        // the same elapsed time.
        output.footSpeeds[2 * side] = Length3(r.t) / elapsed;
        output.footSpeeds[2 * side + 1] = Length3(turn) / elapsed;
    }
}
} // namespace kinrova
