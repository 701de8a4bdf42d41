#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/human/Human.h"

// A human pose realised on one avatar's skeleton: muscles to joint rotations,
// finger values to finger bones, the hips placed relative to the body's
// centre of mass, translation DoFs, and the root and goals in avatar space.
namespace kinrova
{
// The degrees of freedom the pose's muscles give the bone (0 where the bone
// has no muscle for a lane).
float4 BoneDoF(const HumanPose& pose, int32_t bone);
// The point of the bone in the centre-of-mass sum (global positions).
float4 BodyMassPoint(const Human& human, const SkeletonPose& global, int32_t bone);
// The body's frame relative to the human's reference root rotation.
float4 BodyOrientation(const Human& human, const SkeletonPose& global);
// t the centre of mass, q the body orientation, s 1.
Xform ComputeBodyX(const Human& human, const SkeletonPose& global);
// Folds the muscles of an absent neck, chest or shoulder into the bone that
// takes over its motion.
void MergeMissingBoneMuscles(const Human& human, HumanPose& pose);
// SetJointDoF for every present bone below the hips, then the fingers.
void ApplyMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local);
// The finger values onto the bones of one hand (a 5 × 3 table of nodes).
void HandPoseToSkeleton(const int32_t* handBoneIndex, const Skeleton& skeleton, const HandPose& hand,
                        SkeletonPose& local);
// Moves the translation-DoF bones by the pose's offsets; the global pose is scratch.
void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& local,
                         SkeletonPose& global);
// Fills local from source pose a (and, when given, the joint values and goals
// of b) under the avatar transform; leaves the avatar-space root and goals in
// work. The global pose is scratch.
void HumanPoseToSkeleton(const Human& human, const HumanPose& a, const HumanPose* b, const Xform& avatarX,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global);
} // namespace kinrova
