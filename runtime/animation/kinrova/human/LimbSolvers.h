#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/human/Human.h"

// Solvers on a three-bone limb (top, middle, end: upper arm, forearm, hand or
// upper leg, lower leg, foot). They read global transforms, write local ones
// and refresh the global transforms of the chain they change. A limb that
// cannot be solved (bones of no length, a goal on the top joint, goals or
// weights that are not finite) is left as it was; a NaN weight counts as 0.
namespace kinrova
{
// Lengthens the lower two bones by up to the fraction stretch when the target
// lies beyond 1 - stretch of the limb's length.
void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 target,
                 float stretch, SkeletonPose& local, SkeletonPose& global);
// Bends the middle joint and turns the top one so that the end reaches the
// goal, by the weight (0 keeps the limb, 1 reaches).
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 goal,
                      SkeletonPose& local, SkeletonPose& global, float weight);
// Turns the limb about its top-to-end axis so that the middle joint points to
// the hint; limbs bent by less than threshold of their length are left.
void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 hint,
                   SkeletonPose& local, SkeletonPose& global, float weight, float threshold);

// The global pose given to these is scratch: afterwards the entries of the
// parent bone's parent, the parent and the child are not in skeleton space.
//
// Moves the child bone's twist into the parent bone, iterating until the
// child's twist is below tolerance degrees, the error grows, or iterations ran.
void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t parentBone,
                      int32_t childBone, int32_t iterations, float toleranceDegrees);
// The parent bone keeps the share of its twist, the rest passes to the child,
// whose orientation relative to the parent's parent does not change.
void TwistSolve(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t parentBone,
                int32_t childBone, float share);
// The twist shares of the avatar over both arms and legs.
void DistributeLimbTwist(const Human& human, SkeletonPose& local, SkeletonPose& global);

// (1 - w)^4 through the fixed log2 and exp2 polynomials.
float FourthPowerOfRest(float w);
} // namespace kinrova
