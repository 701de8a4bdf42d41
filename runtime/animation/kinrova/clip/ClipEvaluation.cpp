#include "runtime/animation/kinrova/clip/ClipEvaluation.h"

namespace kinrova
{
using namespace math;

void MakeHumanPoseAdditive(const ClipMotionConstant& constant, ClipMotionOutput& output, HumanPose& pose)
{
    HumanPose reference;
    InitHumanPose(reference);
    if (!constant.referenceValues.IsNull())
        ReadHumanPoseFromValues(constant, constant.referenceValues.Get(), reference);
    else
        ReadHumanPoseFromStartValues(constant, reference);
    if (constant.mirrored)
        MirrorHumanPose(reference);
    pose.rootX = XformMul(output.motionXform, pose.rootX);
    SubtractHumanPose(pose, pose, reference);
    for (HumanGoal& goal : pose.goals)
        goal.goalX = XformIdentity();
    ResetMotionOutput(output);
}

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
    const bool human = request.humanPose && pose != nullptr;
    const float clipTime =
        ComputeClipSampleTime(constant.looping, input.time < 0, input.time, constant.windowStart,
                              constant.windowEnd, constant.phaseOffset + input.extraPhaseOffset, input.speed)
            .clipTime;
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
        if (secondPose)
            CopyHumanPose(*secondPose, *pose);
    }
    else if (request.additive && request.avatarHasRoot)
        ResetMotionOutput(output);

    if (!human && !request.rootMotion)
        return;
    output.gravityFactor = ClipGravityFactor(constant, request);
    if (!request.velocities)
    {
        output.velocity = output.velocity * Splat(output.elapsedTime);
        output.angularVelocity = output.angularVelocity * Splat(output.elapsedTime);
    }
}
} // namespace kinrova
