/*
 * Turns the avatar-independent human pose into local transforms of one avatar's skeleton.
 * HumanPoseToSkeleton brings root and goals to avatar scale and space, applies the muscles to the
 * reference pose, and measures the resulting centre of mass and body orientation. It then
 * expresses the hips relative to that body frame, so that the pose's root transform drives the
 * body rather than the hips joint. A second pose can replace the muscles and goals afterwards, and
 * translation offsets come after all rotations because they follow the rotated frames.
 */
#include "runtime/animation/kinrova/human/HumanRetarget.h"

#include <cmath>

#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"

namespace kinrova
{
using namespace math;

namespace
{
// The bone must exist: an index of -1 would read outside the pose.
float4 Position(const Human& human, const SkeletonPose& global, int32_t bone)
{
    return global[size_t(human.boneIndex[bone])].t;
}

float4 Midpoint(float4 a, float4 b)
{
    return (a + b) * Splat(0.5f);
}

// The rotation whose matrix has the columns x, y, z (near orthogonal).
float4 RotationOfColumns(float4 x, float4 y, float4 z)
{
    const float m00 = x[0], m10 = x[1], m20 = x[2];
    const float m01 = y[0], m11 = y[1], m21 = y[2];
    const float m02 = z[0], m12 = z[1], m22 = z[2];
    // Each branch divides by a root that is well away from zero for its case, which keeps half
    // turns accurate. For the identity the trace is 3, s is 0.25 and w is 0.25 / 0.25 = 1.
    const float trace = m00 + m11 + m22;
    float4 q;
    if (trace > 0)
    {
        const float s = 0.5f / std::sqrt(trace + 1);
        q = float4{(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = 2 * std::sqrt(1 + m00 - m11 - m22);
        q = float4{0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    else if (m11 > m22)
    {
        const float s = 2 * std::sqrt(1 + m11 - m00 - m22);
        q = float4{(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    else
    {
        const float s = 2 * std::sqrt(1 + m22 - m00 - m11);
        q = float4{(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Normalize(q);
}

// Only the position is scaled: at scale 1.1 a goal 1 unit high moves to 1.1 before the avatar
// transform applies. The factor 1 leaves the fourth lane alone.
Xform ScaledGoal(const Xform& goal, float scale, const Xform& avatarX)
{
    Xform scaled = goal;
    scaled.t = goal.t * float4{scale, scale, scale, 1};
    return XformMul(avatarX, scaled);
}
} // namespace

// Gathers the bone's muscle values by lane; a lane without a muscle stays 0.
float4 BoneDoF(const HumanPose& pose, int32_t bone)
{
    float4 dof{0, 0, 0, 0};
    for (int32_t lane = 0; lane < 3; ++lane)
    {
        const int32_t muscle = BoneMuscle(bone, lane);
        if (muscle >= 0)
            dof[lane] = pose.muscles[muscle];
    }
    return dof;
}

// Estimates where a bone's mass sits, mostly halfway to the next joint. Bones without a case, such
// as head, hands and feet, use their own joint. Neighbours that are not tested with HasBone here
// must exist.
float4 BodyMassPoint(const Human& human, const SkeletonPose& global, int32_t bone)
{
    const auto at = [&](int32_t b) { return Position(human, global, b); };
    const float third = 0.33333334f;
    switch (bone)
    {
    case kHips:
        return (at(kLeftUpperLeg) + at(kRightUpperLeg) + at(kSpine)) * Splat(third);
    case kLeftUpperLeg:
        return Midpoint(at(kLeftUpperLeg), at(kLeftLowerLeg));
    case kRightUpperLeg:
        return Midpoint(at(kRightUpperLeg), at(kRightLowerLeg));
    case kLeftLowerLeg:
        return Midpoint(at(kLeftLowerLeg), at(kLeftFoot));
    case kRightLowerLeg:
        return Midpoint(at(kRightLowerLeg), at(kRightFoot));
    case kSpine:
        // Without a chest the spine's point stands for the whole trunk: 0.1 of the spine and 0.45
        // of each upper arm, which add up to 1.
        return human.HasBone(kChest)
                   ? Midpoint(at(kSpine), at(kChest))
                   : at(kSpine) * Splat(0.1f) + (at(kLeftUpperArm) + at(kRightUpperArm)) * Splat(0.45f);
    case kChest:
        if (human.HasBone(kNeck) && human.HasBone(kLeftShoulder) && human.HasBone(kRightShoulder))
            return (at(kChest) + at(kNeck) + at(kLeftShoulder) + at(kRightShoulder)) * Splat(0.25f);
        return (at(kChest) + at(kLeftUpperArm) + at(kRightUpperArm)) * Splat(third);
    case kNeck:
        return Midpoint(at(kNeck), at(kHead));
    case kLeftShoulder:
        return Midpoint(at(kLeftShoulder), at(kLeftUpperArm));
    case kRightShoulder:
        return Midpoint(at(kRightShoulder), at(kRightUpperArm));
    case kLeftUpperArm:
        return Midpoint(at(kLeftUpperArm), at(kLeftLowerArm));
    case kRightUpperArm:
        return Midpoint(at(kRightUpperArm), at(kRightLowerArm));
    // The forearm's point lies between its own joint and the hand on both
    // sides (the left one once took the upper arm's joint, shifting the
    // centre of mass of every left-handed pose).
    case kLeftLowerArm:
        return Midpoint(at(kLeftLowerArm), at(kLeftHand));
    case kRightLowerArm:
        return Midpoint(at(kRightLowerArm), at(kRightHand));
    default:
        return at(bone);
    }
}

// Up runs from the middle of the hip joints to the middle of the upper arm joints, and side from
// left to right over both pairs. Up is kept exactly while x is rebuilt at right angles to it.
// Multiplying by the conjugate of rootX.q removes the avatar's own orientation, so a body turned
// exactly like rootX gives the identity.
float4 BodyOrientation(const Human& human, const SkeletonPose& global)
{
    const auto at = [&](int32_t b) { return Position(human, global, b); };
    const float4 up = Normalize(Midpoint(at(kLeftUpperArm), at(kRightUpperArm)) -
                                Midpoint(at(kLeftUpperLeg), at(kRightUpperLeg)));
    const float4 side =
        Normalize((at(kRightUpperLeg) - at(kLeftUpperLeg)) + (at(kRightUpperArm) - at(kLeftUpperArm)));
    const float4 z = Cross(side, up);
    const float4 x = Cross(up, z);
    return Normalize(QuatMul(RotationOfColumns(x, up, z), QuatConj(human.rootX.q)));
}

// Absent bones add neither position nor mass, so the rest still form a true average. With 10 at
// height 1 and 30 at height 0.6 the centre is at 0.7. No mass at all gives the origin.
Xform ComputeBodyX(const Human& human, const SkeletonPose& global)
{
    float4 sum = Zero4();
    float mass = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (human.HasBone(bone))
        {
            sum = sum + BodyMassPoint(human, global, bone) * Splat(human.boneMass[bone]);
            mass += human.boneMass[bone];
        }
    float4 centre = mass > 0 ? sum / Splat(mass) : Zero4();
    centre[3] = 0;
    return Xform{centre, BodyOrientation(human, global), Splat(1.0f)};
}

// Hands the motion of absent optional bones to muscles that can still show it. It edits the pose
// in place, so callers pass a working copy.
void MergeMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    float* m = pose.muscles;
    const auto fold = [m](int32_t into, int32_t from, float share)
    {
        m[into] += share * m[from];
        // Clearing the source keeps a second merge of the same pose from adding it again.
        m[from] = 0;
    };
    if (!human.HasBone(kNeck))
        for (int32_t i = 0; i < 3; ++i)
            fold(9 + i, 6 + i, 1);
    if (!human.HasBone(kChest))
        for (int32_t i = 0; i < 3; ++i)
            fold(0 + i, 3 + i, 1);
    if (!human.HasBone(kLeftShoulder))
    {
        // Only part carries over: a value of 1 in muscle 34 adds 0.15 to muscle 36.
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
    }
    if (!human.HasBone(kRightShoulder))
    {
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
    }
}

// Finger 2 reads values 8 to 11 and bones 6 to 8. Spread acts on the first phalange only.
void HandPoseToSkeleton(const int32_t* handBoneIndex, const Skeleton& skeleton, const HandPose& hand,
                        SkeletonPose& local)
{
    for (int32_t finger = 0; finger < 5; ++finger)
    {
        const float* dof = hand.doFArray + finger * 4;
        for (int32_t phalange = 0; phalange < 3; ++phalange)
        {
            const int32_t node = handBoneIndex[finger * 3 + phalange];
            // Skips absent phalanges and indices beyond the skeleton.
            if (node < 0 || uint32_t(node) >= skeleton.NodeCount())
                continue;
            const float spread = phalange == 0 ? dof[1] : 0.0f;
            // Value 1 is the spread, so the phalanges take their stretch from values 0, 2 and 3.
            const float stretch = dof[phalange == 0 ? 0 : phalange + 1];
            SetJointDoF(skeleton, local, float4{0, spread, stretch, 0}, node);
        }
    }
}

void ApplyMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    const Skeleton& skeleton = *human.skeleton;
    // Starts after the hips, which HumanPoseToSkeleton places from the body frame instead.
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
        if (human.HasBone(bone))
            SetJointDoF(skeleton, local, BoneDoF(pose, bone), human.boneIndex[bone]);
    if (human.hasLeftHand && !human.leftHand.IsNull())
        HandPoseToSkeleton(human.leftHand->handBoneIndex, skeleton, pose.leftHandPose, local);
    if (human.hasRightHand && !human.rightHand.IsNull())
        HandPoseToSkeleton(human.rightHand->handBoneIndex, skeleton, pose.rightHandPose, local);
}

// Uses global as workspace, so afterwards it is no longer a consistent pose; only local holds the
// result. Muscles must already be applied, since the offsets follow the parent's rotated axes.
void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.skeleton;
    for (int32_t i = 0; i < kTranslationDoFCount; ++i)
    {
        const int32_t bone = TranslationDoFBone(i), parentBone = TranslationDoFParent(i);
        if (!human.HasBone(bone) || !human.HasBone(parentBone))
            continue;
        const int32_t node = human.boneIndex[bone], parent = human.boneIndex[parentBone];
        // In the frame of the parent bone's parent.
        const int32_t frame = skeleton.Parent(parent);
        // An identity here makes the parent's local transform serve as its global one, so nothing
        // higher up needs computing.
        if (frame >= 0)
            global[size_t(frame)] = XformIdentity();
        global[size_t(parent)] = local[size_t(parent)];
        ComputeGlobalChain(skeleton, local, global, node, parent);
        const float4 offset = global[size_t(parent)].s * pose.translationDoF[i] * Splat(human.scale);
        const JointAxes* axes = NodeAxes(skeleton, parent);
        const float4 post = axes != nullptr ? axes->postQ : QuatIdentity();
        const float4 frameQ = Normalize(QuatMul(global[size_t(parent)].q, post));
        float4 moved = QuatRotate(frameQ, offset);
        moved[3] = 0;
        global[size_t(node)].t = global[size_t(node)].t + moved;
        // Turns the moved position back into a local transform, so the next offset sees it if its
        // chain passes through this node.
        ComputeLocalChain(skeleton, global, local, node, node);
    }
}

// Pose a supplies the root and the muscles that fix the hips; b, when given, supplies the goals
// and final muscles. If the skeleton, its reference pose or the hips are missing, nothing is
// written.
void HumanPoseToSkeleton(const Human& human, const HumanPose& a, const HumanPose* b, const Xform& avatarX,
                         HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    if (human.skeleton.IsNull() || human.skeletonPose.IsNull() || !human.HasBone(kHips))
        return;
    const Skeleton& skeleton = *human.skeleton;
    work = a;
    // Scaled before the avatar transform, so the avatar's own position is not scaled with it.
    work.rootX.t = work.rootX.t * float4{human.scale, human.scale, human.scale, 1};
    work.rootX = XformMul(avatarX, work.rootX);
    const HumanPose& goals = b != nullptr ? *b : a;
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
    {
        Xform x = ScaledGoal(goals.goals[g].goalX, human.scale, avatarX);
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            const JointAxes* foot =
                NodeAxes(skeleton, human.boneIndex[g == kLeftFootGoal ? kLeftFoot : kRightFoot]);
            const float length = foot != nullptr ? foot->length : 0.0f;
            // Steps back from the goal along the foot's X axis by its length: a length of 0.1 at
            // scale 2 moves it 0.2.
            x.t = x.t - QuatRotate(x.q, float4{x.s[0] * length, 0, 0, 0});
        }
        work.goals[g].goalX = x;
    }

    // Starting from the reference pose gives nodes without muscles a defined transform.
    CopySkeletonPose(*human.skeletonPose, local);
    MergeMissingBoneMuscles(human, work);
    ApplyMusclesToSkeleton(human, work, local);
    ComputeGlobalPose(skeleton, local, global);
    const Xform body = ComputeBodyX(human, global);
    const int32_t hips = human.boneIndex[kHips];
    const float4 toBody = QuatConj(body.q);
    // The hips as seen from the body frame. Once node 0 holds the root transform, the centre of
    // mass falls on it, which relies on the hips being local to node 0.
    local[size_t(hips)] = Xform{QuatRotate(toBody, global[size_t(hips)].t - body.t),
                                Normalize(QuatMul(toBody, global[size_t(hips)].q)), global[size_t(hips)].s};
    if (b != nullptr)
    {
        // Skipping transforms keeps the root and goals prepared above. The muscles arrive
        // unmerged, so absent bones are folded again, while the hips stay as pose a placed them.
        CopyHumanPose(work, *b, true);
        MergeMissingBoneMuscles(human, work);
        ApplyMusclesToSkeleton(human, work, local);
    }
    if (human.hasTranslationDoF)
        ApplyTranslationDoF(human, work, local, global);
    // Global is not recomputed after this, so it must be rebuilt from local before it is read as
    // the final pose.
    local[0] = work.rootX;
}
} // namespace kinrova
