#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/clip/ClipMotionConstant.h"
#include "runtime/animation/kinrova/motion/ClipMotionOutput.h"

// Root motion from a clip: how far the character moved and turned between
// the previous and the current evaluation, from the clip's motion curves or,
// failing those, its body curves flattened to a heading.
namespace kinrova
{
// One evaluation's times, from the clip playable.
struct ClipTimeInput
{
    float time;         // normalised: playable time over the clip length
    float previousTime; // the same for the previous evaluation
    int32_t matchTarget;
    float matchTargetTime;
    float speed;
    bool mirrored;
    float extraPhaseOffset;
};

// The rigid relative transform A⁻¹ · B (scale ignored).
Xform RelativeXform(const Xform& a, const Xform& b);
// The rotation about the vertical axis nearest to q.
float4 HeadingRotation(float4 q);
// The heading offset as a rotation about the vertical axis (any whole turns dropped).
float4 OffsetRotation(float degrees);
// X composed with itself k times (rigid; k < 1 gives the identity).
Xform RepeatXform(const Xform& x, int32_t k);
// The movement from previous to current with n loop boundaries between them.
Xform ComputeLoopDelta(const Xform& current, const Xform& previous, const Xform& start, const Xform& stop,
                       int32_t n);

// Fills the output's motion transforms, velocities and elapsed time for a
// clip without human pose.
void EvaluateGenericRootMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                               ClipMotionOutput& output, ClipSampleMemory& memory);

// A human clip's motion, body and feet at the previous time; runs before the
// current time is sampled.
void SamplePreviousHumanMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                               ClipMotionOutput& output, ClipSampleMemory& memory);
// Reads the pose from the sampled values and expresses its body and goals
// relative to the motion transform; fills the delta, feet, match target and
// foot speeds of the output. A goal target beyond the four goals counts as a
// body target.
void EvaluateHumanRootMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                             const ClipValueBuffer& values, ClipMotionOutput& output, HumanPose& pose,
                             ClipSampleMemory& memory);
} // namespace kinrova
