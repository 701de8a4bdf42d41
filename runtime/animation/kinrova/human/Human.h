#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/animation/kinrova/memory/OffsetPtr.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"

// The humanoid model: 24 standard bones driven by 52 muscles, the human pose
// (muscles and end-effector goals that mean the same on every humanoid), the
// mask of its parts, and the pose algebra of blending, layering and mirroring.
namespace kinrova
{
enum HumanBone : int32_t
{
    kHips,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kHumanBoneCount
};

constexpr int32_t kHumanMuscleCount = 52;
constexpr int32_t kTranslationDoFCount = 7;
constexpr int32_t kHumanGoalCount = 4;
constexpr int32_t kHandDoFCount = 20;
constexpr int32_t kHandBoneCount = 15;

enum HumanGoalIndex : int32_t
{
    kLeftFootGoal,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal
};

const char* HumanBoneName(int32_t bone);
const char* MuscleName(int32_t muscle);
// The muscle driving lane (0 x, 1 y, 2 z) of a bone's degrees of freedom, or -1.
int32_t BoneMuscle(int32_t bone, int32_t lane);
// Bone of translation DoF i (0 ... 6), -1 otherwise; and its parent bone.
int32_t TranslationDoFBone(int32_t i);
int32_t TranslationDoFParent(int32_t i);

// Finger bone indices of one hand: finger × 3 + phalange, -1 for none.
struct Hand
{
    int32_t handBoneIndex[kHandBoneCount];

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Fixed(handBoneIndex, "m_HandBoneIndex");
    }
};

// One avatar's realisation of the humanoid model.
struct alignas(16) Human
{
    Xform rootX;
    OffsetPtr<Skeleton> skeleton;
    OffsetPtr<SkeletonPose> skeletonPose;
    OffsetPtr<Hand> leftHand;
    OffsetPtr<Hand> rightHand;
    int32_t boneIndex[kHumanBoneCount]; // skeleton node of each bone, -1 when absent
    float boneMass[kHumanBoneCount];
    float scale;
    float upperArmTwist;
    float forearmTwist;
    float upperLegTwist;
    float lowerLegTwist;
    float armStretch;
    float legStretch;
    float feetSpacing;
    uint8_t hasLeftHand;
    uint8_t hasRightHand;
    uint8_t hasTranslationDoF;

    bool HasBone(int32_t bone) const { return boneIndex[bone] != -1; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Record(rootX, "m_RootX");
        transfer.Pointer(skeleton, "m_Skeleton");
        transfer.Pointer(skeletonPose, "m_SkeletonPose");
        transfer.Pointer(leftHand, "m_LeftHand");
        transfer.Pointer(rightHand, "m_RightHand");
        transfer.Fixed(boneIndex, "m_HumanBoneIndex");
        transfer.Fixed(boneMass, "m_HumanBoneMass");
        transfer.Scalar(scale, "m_Scale");
        transfer.Scalar(upperArmTwist, "m_ArmTwist");
        transfer.Scalar(forearmTwist, "m_ForeArmTwist");
        transfer.Scalar(upperLegTwist, "m_UpperLegTwist");
        transfer.Scalar(lowerLegTwist, "m_LegTwist");
        transfer.Scalar(armStretch, "m_ArmStretch");
        transfer.Scalar(legStretch, "m_LegStretch");
        transfer.Scalar(feetSpacing, "m_FeetSpacing");
        transfer.Scalar(hasLeftHand, "m_HasLeftHand");
        transfer.Scalar(hasRightHand, "m_HasRightHand");
        transfer.Scalar(hasTranslationDoF, "m_HasTDoF");
    }
};

// A hand's transform and its 20 finger values (4 per finger, in finger
// order, each "1 Stretched", "Spread", "2 Stretched", "3 Stretched").
struct alignas(16) HandPose
{
    Xform grabX;
    float doFArray[kHandDoFCount];
    float override[4]; // stay 0
};
static_assert(sizeof(HandPose) == 144);

struct alignas(16) HumanGoal
{
    Xform goalX;
    float weightT;
    float weightR;
    float4 hintT;
    float hintWeight;
};
static_assert(sizeof(HumanGoal) == 96);

struct alignas(16) HumanPose
{
    Xform rootX;
    float4 lookAtPosition;
    float4 lookAtWeight; // clamp, body, head, eyes
    HumanGoal goals[kHumanGoalCount];
    HandPose leftHandPose;
    HandPose rightHandPose;
    float muscles[kHumanMuscleCount];
    float4 translationDoF[kTranslationDoFCount];
};
static_assert(sizeof(HumanPose) == 1072);

// 66 bits: 0 root, 1 ... 52 muscles, 53 ... 56 goals, 57 left hand, 58 right
// hand, 59 ... 65 translation DoFs.
struct HumanPoseMask
{
    uint32_t words[3];

    bool Test(int32_t bit) const { return (words[bit / 32] >> (bit % 32) & 1u) != 0; }
    void Set(int32_t bit, bool value)
    {
        const uint32_t flag = 1u << (bit % 32);
        words[bit / 32] = value ? (words[bit / 32] | flag) : (words[bit / 32] & ~flag);
    }
    bool operator==(const HumanPoseMask& other) const = default;
};

constexpr int32_t kMaskRootBit = 0;
constexpr int32_t kMaskFirstMuscleBit = 1;
constexpr int32_t kMaskFirstGoalBit = 53;
constexpr int32_t kMaskLeftHandBit = 57;
constexpr int32_t kMaskRightHandBit = 58;
constexpr int32_t kMaskFirstTranslationDoFBit = 59;

HumanPoseMask FullHumanPoseMask();
inline bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoalBit + kLeftFootGoal);
}
inline bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(kMaskFirstGoalBit + kRightFootGoal);
}

// The identity transform and zeroed values of a hand.
void HandPoseReset(HandPose& hand);
void HandPoseCopy(const HandPose& source, HandPose& destination);

void InitHumanPose(HumanPose& pose);
void ClearHumanPose(HumanPose& pose);
// Every rotation (0, 0, 0, 0): the start of a weighted sum.
void ClearHumanPoseForBlend(HumanPose& pose);
// Muscles, finger values and translation DoFs, and unless skipTransforms the
// root and goal transforms; weights, hints and look-at are never copied.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool skipTransforms = false);
// Parts whose bit is set are copied, the others reset.
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void ApplyHumanPoseMask(HumanPose& pose, const HumanPoseMask& mask);
void AddHumanPose(HumanPose& result, const HumanPose& a, const HumanPose& b);
void SubtractHumanPose(HumanPose& result, const HumanPose& a, const HumanPose& b);
void WeightHumanPose(HumanPose& result, const HumanPose& pose, float w);
void MirrorHumanPose(HumanPose& pose);
void AccumulateHumanPose(HumanPose& sum, const HumanPose& pose, float w);
// Missing weight pulls every rotation towards the identity.
void FinishHumanPoseBlend(HumanPose& pose, float totalWeight);
void BlendHumanPoseLayer(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w);
void AddHumanPoseLayer(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w);
} // namespace kinrova
