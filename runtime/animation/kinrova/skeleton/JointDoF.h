#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/skeleton/Skeleton.h"

// A joint's local rotation as its degrees of freedom: twist about the
// anatomical X axis and two swings, each scaled into -1 ... 1 by the joint's
// limits (lane w is 0), through the node's JointAxes.
namespace kinrova
{
enum JointAxesType : uint32_t
{
    kSwingAfterTwist = 1,
    kTwistAfterSwing = 2,
    kEulerXYZ = 3,
    // any other value: tangents of the half angles
};

float4 GetJointDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);
// Replaces the node's local rotation; translation and scale stay.
void SetJointDoF(const Skeleton& skeleton, SkeletonPose& local, float4 dof, int32_t node);
// q becomes r ⊗ q, r the shortest arc carrying the twist axis of q onto that
// of the reference v (nothing for a node without axes).
void AlignTwistAxis(const Skeleton& skeleton, float4 v, float4& q, int32_t node);

// The rotation of a joint at zero degrees of freedom: normalize(preQ ⊗ conj(postQ)).
float4 ZeroDoFRotation(const JointAxes& axes);
// The node's axes, or null when it has none (or names none that exists).
const JointAxes* NodeAxes(const Skeleton& skeleton, int32_t node);
} // namespace kinrova
