#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/human/Human.h"

// The IK pass over a retargeted human pose: look-at for the spine, chest,
// neck, head and eyes, then per hand and foot a stretch, a two-bone solve and
// a hint, then end rotations whose twist moves into the forearm or lower leg.
namespace kinrova
{
// The fixed rotation per goal that goal frames are combined with.
float4 GoalAxisRotation(int32_t goal);
// The goal's chain: end bone, top, middle, end (top, middle and end are bones).
struct GoalChain
{
    int32_t top, middle, end;
};
GoalChain GoalChainOf(int32_t goal);

// Hands: the elbow's position; feet: the knee's, 0.25 × scale down the foot
// frame's Y axis.
float4 DefaultHintPosition(const Human& human, const SkeletonPose& global, int32_t goal);
// The rotation turning the facing D of frame Q, seen from E, toward target T
// about the bone at B, scaled toward the identity by the weight.
float4 LookAtRotation(float4 bone, float4 lookFrom, float4 frame, float4 facing, float4 target, float weight);
// The end bone of the goal gets the global rotation desired; its twist then
// moves into the middle bone (the scratch pose serves that step).
void SetEndRotation(const Human& human, float4 desired, int32_t goal, SkeletonPose& local,
                    SkeletonPose& global, SkeletonPose& scratch);
// The whole pass on pose (avatar space); local and global (valid on entry)
// are updated.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch);
} // namespace kinrova
