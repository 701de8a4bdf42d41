#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/human/Human.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/motion/ClipMotionOutput.h"
#include "runtime/animation/kinrova/values/ValueArray.h"

// An animated character as the runtime sees it: its skeleton and, for a
// humanoid, the human skeleton mapped onto it (the constant), and the records
// of one animator: input, memory kept between frames, workspace and output.
// The evaluation steps run in the order declared below.
namespace kinrova
{
struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    BlobArray<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    BlobArray<int32_t> m_HumanSkeletonIndexArray;        // per human node, its avatar node or -1
    BlobArray<int32_t> m_HumanSkeletonReverseIndexArray; // per avatar node, its human node or -1
    int32_t m_RootMotionBoneIndex;
    Xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    BlobArray<int32_t> m_RootMotionSkeletonIndexArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Pointer(m_AvatarSkeleton, "m_AvatarSkeleton");
        transfer.Pointer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
        transfer.Pointer(m_DefaultPose, "m_DefaultPose");
        transfer.Array(m_SkeletonNameIDArray, "m_SkeletonNameIDCount", "m_SkeletonNameIDArray");
        transfer.Pointer(m_Human, "m_Human");
        transfer.Array(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexCount", "m_HumanSkeletonIndexArray");
        transfer.Array(m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexCount",
                       "m_HumanSkeletonReverseIndexArray");
        transfer.Scalar(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
        transfer.Record(m_RootMotionBoneX, "m_RootMotionBoneX");
        transfer.Pointer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
        transfer.Pointer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
        transfer.Array(m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexCount",
                       "m_RootMotionSkeletonIndexArray");
    }

    bool HasHuman() const
    {
        return !m_Human.IsNull() && !m_Human->skeleton.IsNull() && m_Human->skeleton->NodeCount() > 0;
    }
};

// The maps are built from the skeletons given, which stay the caller's. With
// no skeleton at all (an animator without avatar): every offset null, root
// motion index -1. Null when the allocator runs out.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionIndex, const Xform& rootMotionX,
                                     memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

struct AvatarInput
{
    float deltaTime;
    int32_t targetIndex; // -1 for none
    float factor;
    float feetPivotActive;
    uint8_t stabilizeFeet;
    uint8_t reserved[2];
    uint8_t footIK;
};
static_assert(sizeof(AvatarInput) == 20);
AvatarInput* CreateAvatarInput(memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);

struct alignas(16) AvatarMemory
{
    Xform m_AvatarX; // the avatar's root in world space
    Xform m_LeftFootX;
    Xform m_RightFootX;
    float4 m_Pivot;
    float m_PivotWeight;
    bool m_FirstEval;
    bool m_SkeletonPoseOutputReady;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Record(m_AvatarX, "m_AvatarX");
        transfer.Record(m_LeftFootX, "m_LeftFootX");
        transfer.Record(m_RightFootX, "m_RightFootX");
        transfer.Vector(m_Pivot, "m_Pivot");
        transfer.Scalar(m_PivotWeight, "m_PivotWeight");
        transfer.Scalar(m_FirstEval, "m_FirstEval");
        transfer.Scalar(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
    }
};
AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);

struct AvatarWorkspace
{
    SkeletonPose* poses[3]; // of the human skeleton: local, then two scratch
    Xform bodyX;            // this frame's avatar transform from the humanoid root motion
    int32_t reserved[2];
};
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);

struct AvatarOutput
{
    ValueArray* values;
    ValueArrayMask* valueMask;
    SkeletonPose* skeletonPose;             // with the pose flag and a human
    SkeletonMatrixPose* skeletonMatrixPose; // without the pose flag
    ClipMotionOutput* motionOutput;
    HumanPose* humanPoses[2];
};
// values may be null (no values). motion asks for a motion output even
// without human or root motion node.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, const ValueArrayConstant* values,
                                 bool poseFlag, bool motion, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

// What one evaluating playable hands the next.
struct AnimationNodeOutput
{
    ValueArray* values;
    ValueArrayMask* valueMask;
    ClipMotionOutput* motionOutput;
    HumanPose* humanPoses[2];
};
AnimationNodeOutput* CreateAnimationNodeOutput(const ValueArrayConstant& values, bool rootMotion, bool human,
                                               bool secondHumanPose, memory::Allocator& allocator);
void DestroyAnimationNodeOutput(AnimationNodeOutput* output, memory::Allocator& allocator);
void CopyAnimationNodeOutput(const AnimationNodeOutput& source, AnimationNodeOutput& destination,
                             bool rootMotion, bool human, const HumanPoseMask& mask);

// 1. The humanoid's delta corrected for the pivot between the feet; the new
// avatar transform goes to the workspace.
void EvaluateHumanRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                             AvatarWorkspace& workspace, AvatarOutput& output);
// 2. The motion output's delta into the memory's avatar transform.
void IntegrateRootMotion(const AvatarConstant& constant, const AvatarInput& input, const AvatarOutput& output,
                         AvatarMemory& memory);
// 3. The output's human pose onto the workspace pose, with the feet held.
void EvaluateHumanPoseToSkeleton(const AvatarConstant& constant, const AvatarInput& input,
                                 AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
                                 bool keepRetarget);
// 4. The IK pass; the feet reached are kept for the next frame.
void EvaluateAvatarIK(const AvatarConstant& constant, AvatarOutput& output, AvatarMemory& memory,
                      AvatarWorkspace& workspace, bool goalsFromSkeleton);
// 5. The avatar skeleton's pose from the human one.
void EvaluateSkeletonPoseOutput(const AvatarConstant& constant, AvatarOutput& output, const Xform& rootX,
                                AvatarWorkspace& workspace);
} // namespace kinrova
