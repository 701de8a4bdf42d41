#pragma once

#include "runtime/animation/kinrova/clip/RootMotion.h"
#include "runtime/animation/kinrova/values/ValueArrayConversions.h"

// One evaluation of a clip as its playable runs it: the root motion and the
// human pose around the sampling of the curves, then the additive reference,
// the gravity weight and the choice between velocities and a delta. Writing
// the sampled values into a value array is the caller's, through its bindings.
namespace kinrova
{
struct ClipEvaluationRequest
{
    bool humanPose;
    bool rootMotion;
    bool additive;
    bool velocities; // false: the output carries this evaluation's delta instead
    bool avatarHasRoot;
    // The clip's gravity-weight curve value when its binding provides one
    // and the mask lets it through; null otherwise.
    const float* gravityWeight;
};

// Makes the pose relative to the clip's reference pose (its reference values,
// or its start values when it has none), the body carried by the motion
// transform, the goals left at identity; the root-motion output is reset.
void MakeHumanPoseAdditive(const ClipMotionConstant& constant, ClipMotionOutput& output, HumanPose& pose);

float ClipGravityFactor(const ClipMotionConstant& constant, const ClipEvaluationRequest& request);

// Samples the clip at the input's time into values (made for the clip's
// curves) and fills the output and, for a human evaluation, the pose; a
// second pose, when given, receives a copy of the pose.
void EvaluateClipMotion(const ClipMotionConstant& constant, const ClipTimeInput& input,
                        const ClipEvaluationRequest& request, ClipSampleMemory& memory,
                        ClipValueBuffer& values, ClipMotionOutput& output, HumanPose* pose,
                        HumanPose* secondPose);

// The clip's start, stop and reference values of every value it animates,
// read through the map as its samples are (an Euler-only rotation is
// converted from its angles, scales get a w of 1); the reference is the
// clip's additive reference, or its start values when it has none.
// scratch holds one float per clip curve.
void ClipStartStopReferenceValues(const ClipMotionConstant& constant, const ValueArrayCurveMap& map,
                                  ValueArray& start, ValueArray& stop, ValueArray& reference,
                                  ValueArrayMask& scratchMask, float* scratch);

// The value adjustments after a clip's values are written: a looping clip
// that blends its loop adds its start-stop difference weighted by the
// normalised time, so its values meet at the seam; an additive evaluation
// makes them relative to the reference. Only values in the mask change.
// False, with nothing changed, when the allocator runs out.
bool AdjustClipValues(const ClipMotionConstant& constant, const ValueArrayConstant& valueConstant,
                      const ValueArrayCurveMap& map, const ValueArrayMask& mask, float normalizedTime,
                      bool additive, ValueArray& values, memory::Allocator& allocator);
} // namespace kinrova
