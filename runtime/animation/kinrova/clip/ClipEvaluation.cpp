/*
 * Turns a playable's time into clip time, samples every curve once into the value buffer, and
 * derives the pose and root motion around that sampling. The sample memory carries the stream
 * position from one evaluation to the next, so calls for one playing instance must share it.
 * Adjusting a value array is a separate, later step: AdjustClipValues works on an array that
 * already holds the clip's values and gets its operands from ClipStartStopReferenceValues.
 */
#include "runtime/animation/kinrova/clip/ClipEvaluation.h"

#include <algorithm>
#include <vector>

#include "runtime/animation/kinrova/values/ValueArrayBlend.h"

namespace kinrova
{
using namespace math;

// The body must take in output.motionXform before the output is reset at the end. The subtraction
// writes back into pose, and the goals are set to identity after it, replacing whatever it left
// there.
void MakeHumanPoseAdditive(const ClipMotionConstant& constant, ClipMotionOutput& output, HumanPose& pose)
{
    HumanPose reference;
    InitHumanPose(reference);
    if (!constant.referenceValues.IsNull())
        ReadHumanPoseFromValues(constant, constant.referenceValues.Get(), reference);
    else
        ReadHumanPoseFromStartValues(constant, reference);
    // The readers above take the values as stored and ignore the mirrored setting, so it has to be
    // applied before the subtraction.
    if (constant.mirrored)
        MirrorHumanPose(reference);
    pose.rootX = XformMul(output.motionXform, pose.rootX);
    SubtractHumanPose(pose, pose, reference);
    for (HumanGoal& goal : pose.goals)
        goal.goalX = XformIdentity();
    ResetMotionOutput(output);
}

// The first source that applies wins. A curve value is used as it is, even 0, and bakeHeight then
// counts only for a human pose or an avatar with a root: with bakeHeight false those get 0, while
// other clips get 1.
float ClipGravityFactor(const ClipMotionConstant& constant, const ClipEvaluationRequest& request)
{
    if (request.gravityWeight)
        return *request.gravityWeight;
    if (request.humanPose || request.avatarHasRoot)
        return constant.bakeHeight ? 1.0f : 0.0f;
    return 1.0f;
}

void EvaluateClipMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                        const ClipEvaluationRequest& request, ClipSampleMemory& memory,
                        ClipValueBuffer& values, ClipMotionOutput& output, HumanPose* pose,
                        HumanPose* secondPose)
{
    // A human request without a pose to fill is not treated as human here; it gets generic root
    // motion if that was asked for.
    const bool human = request.humanPose && pose != nullptr;
    const float clipTime =
        ComputeClipSampleTime(constant.looping, input.time < 0, input.time, constant.windowStart,
                              constant.windowEnd, constant.phaseOffset + input.extraPhaseOffset, input.speed)
            .clipTime;
    // Both helpers use the same sample memory as the sampling below. Reading an earlier time
    // restarts the key stream from its first frame, so changing this order can cost extra stream
    // reads.
    if (human)
        SamplePreviousHumanMotion(constant, input, output, memory);
    else if (request.rootMotion)
        EvaluateGenericRootMotion(constant, input, output, memory);

    SampleClipCurves(*constant.curves, clipTime, memory, values);

    if (human)
    {
        EvaluateHumanRootMotion(constant, input, values, output, *pose, memory);
        if (request.additive)
            MakeHumanPoseAdditive(constant, output, *pose);
        // Copied after the additive step, so the second pose is relative to the reference too.
        if (secondPose)
            CopyHumanPose(*secondPose, *pose);
    }
    else if (request.additive && request.avatarHasRoot)
        ResetMotionOutput(output);

    // Without human or root motion, the gravity factor and the velocities are left as they are.
    if (!human && !request.rootMotion)
        return;
    output.gravityFactor = ClipGravityFactor(constant, request);
    // Scales the rates by the elapsed time: a velocity of 2 over 0.5 seconds becomes a delta of 1.
    if (!request.velocities)
    {
        output.velocity = output.velocity * Splat(output.elapsedTime);
        output.angularVelocity = output.angularVelocity * Splat(output.elapsedTime);
    }
}

void ClipStartStopReferenceValues(const ClipMotionConstant& constant, const ValueArrayCurveMap& map,
                                  ValueArray& start, ValueArray& stop, ValueArray& reference,
                                  ValueArrayMask& scratchMask, float* scratch)
{
    const uint32_t curveCount = GetClipCurveCount(constant);
    const StartStopValue* pairs = constant.startStopValues.Get();
    // Curves past the stored count read as 0: with 10 curves and 8 pairs, curves 8 and 9 start and
    // stop at 0.
    const uint32_t pairCount = pairs != nullptr ? std::min(constant.startStopCount, curveCount) : 0;
    const float* references = constant.referenceValues.Get();
    const uint32_t referenceCount = references != nullptr ? std::min(constant.referenceCount, curveCount) : 0;
    const ValueObjectTable noObjects;
    // Each read refills scratch completely before converting it, so one buffer serves all three
    // arrays in turn.
    auto read = [&](ValueArray& destination, auto valueOf)
    {
        for (uint32_t c = 0; c < curveCount; ++c)
            scratch[c] = valueOf(c);
        ValueArrayFromClipCurves(destination, scratch, map, destination, scratchMask, 0, noObjects);
    };
    read(start, [&](uint32_t c) { return c < pairCount ? pairs[c].start : 0.0f; });
    read(stop, [&](uint32_t c) { return c < pairCount ? pairs[c].stop : 0.0f; });
    // The test is on the pointer, not the count: an existing but empty reference array gives
    // zeros, not the start values.
    if (references != nullptr)
        read(reference, [&](uint32_t c) { return c < referenceCount ? references[c] : 0.0f; });
    else
        ValueArrayCopy(start, reference);
}

bool AdjustClipValues(const ClipMotionConstant& constant, const ValueArrayConstant& valueConstant,
                      const ValueArrayCurveMap& map, const ValueArrayMask& mask, float normalizedTime,
                      bool additive, ValueArray& values, memory::Allocator& allocator)
{
    const bool loopBlend = constant.looping && constant.blendLoop;
    // Returning early spares the usual clip the four allocations below.
    if (!loopBlend && !additive)
        return true;
    ValueArray* start = CreateValueArray(valueConstant, allocator);
    ValueArray* stop = CreateValueArray(valueConstant, allocator);
    ValueArray* reference = CreateValueArray(valueConstant, allocator);
    ValueArrayMask* scratchMask = CreateValueArrayMask(valueConstant, allocator);
    std::vector<float> scratch(GetClipCurveCount(constant));
    const bool ready = start != nullptr && stop != nullptr && reference != nullptr && scratchMask != nullptr;
    if (ready)
    {
        ClipStartStopReferenceValues(constant, map, *start, *stop, *reference, *scratchMask, scratch.data());
        if (additive)
            ValueArraySubtractReference(*reference, values, mask);
        // At time 1 the whole difference is added: a float that starts at 2 and stops at 5 gets -3
        // and ends at 2 again. At time 0.5 it gets -1.5.
        if (loopBlend)
            ValueArrayAddWeightedDifference(*start, *stop, values, mask, normalizedTime);
    }
    // Reached on success and failure alike; the arrays live only for this call.
    DestroyValueArrayMask(scratchMask, allocator);
    DestroyValueArray(reference, allocator);
    DestroyValueArray(stop, allocator);
    DestroyValueArray(start, allocator);
    return ready;
}
} // namespace kinrova
