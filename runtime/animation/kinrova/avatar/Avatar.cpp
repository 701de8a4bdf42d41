/*
 * Builds and frees the records one animator works with, and turns a human pose plus a motion delta
 * into a pose of the avatar's own skeleton. Each frame the delta in the motion output is corrected
 * and added to the avatar transform in AvatarMemory, the human pose is written to the workspace
 * poses, IK adjusts them, and the result is mapped node by node into the output. The steps talk
 * through shared records rather than return values, so their order matters: each one reads what an
 * earlier one left in the motion output, the human poses or the workspace. AvatarMemory alone
 * carries state from frame to frame, namely the avatar transform, the feet and the pivot. The
 * creation functions return null on failure after releasing what they had built.
 */
#include "runtime/animation/kinrova/avatar/Avatar.h"

#include <algorithm>
#include <cmath>

#include "runtime/animation/kinrova/human/HumanIK.h"
#include "runtime/animation/kinrova/human/HumanRetarget.h"
#include "runtime/animation/kinrova/human/LimbSolvers.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/memory/BlobAllocation.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"

namespace kinrova
{
using namespace math;
using memory::Allocator;

namespace
{
// Marks for ShapedSpeed. The turn marks are in radians per second, equal to 10 and 100 degrees.
constexpr float kStillSpeed = 0.1f, kFastSpeed = 1.0f;
constexpr float kStillTurn = 0.17453292f, kFastTurn = 1.7453293f;
// Deeper chains above the hips than this are not walked.
constexpr uint32_t kScratchDepth = 64;

template <class T> bool NewMap(Allocator& allocator, BlobArray<T>& array, uint32_t count)
{
    // The count stays 0 until the allocation has succeeded, so a failed map reads as empty and the
    // owner's destroy function can still run over it.
    array.count = 0;
    if (!memory::NewArray(allocator, array.data, count))
        return false;
    array.count = count;
    return true;
}

template <class T> void FreeMap(Allocator& allocator, BlobArray<T>& array)
{
    memory::FreePiece(allocator, array.data);
    array.count = 0;
}

// 2·atan(xyz / w): the rotation vector of q (1e-6 for a w of 0).
float4 RotationVector(float4 q)
{
    // For a turn about one axis the result is exact: 90 degrees about y has y = w = 0.7071, so
    // 2·atan(1) = 1.5708. With several axes mixed it is a per-component approximation. Because q
    // and -q have the same quotients, both give the same vector.
    const float w = q[3] == 0.0f ? 1e-6f : q[3];
    return float4{2 * std::atan(q[0] / w), 2 * std::atan(q[1] / w), 2 * std::atan(q[2] / w), 0};
}

// Takes the length of v as the angle and its direction as the axis. The negated test sends a zero
// or NaN length to the identity, which also keeps the division below from dividing by zero.
float4 FromRotationVector(float4 v)
{
    const float angle = Length3(v);
    if (!(angle > 0))
        return QuatIdentity();
    float4 q = v * Splat(std::sin(0.5f * angle) / angle);
    q[3] = std::cos(0.5f * angle);
    return Normalize(q);
}

// Below the low mark a speed counts as standing, above the high one double.
float ShapedSpeed(float speed, float low, float high)
{
    // With marks 0.1 and 1.0, a speed of 0.05 gives 0, 0.5 stays 0.5 and 1.5 becomes 3. A speed
    // exactly on a mark passes unchanged.
    return speed < low ? 0.0f : (speed > high ? 2 * speed : speed);
}

// Applies the delta d in the local frame of x: its translation is scaled by k and by the scale of
// x before being rotated. The factor k touches the translation alone. With k = 1 and x at scale 2,
// a delta of 1 unit moves x by 2.
Xform Integrated(const Xform& x, const Xform& d, float k)
{
    return Xform{x.t + QuatRotate(x.q, d.t * Splat(k) * x.s), Normalize(QuatMul(x.q, d.q)), x.s * d.s};
}

// The stored foot moves toward the goal by what the body's and the foot's
// own speeds cover this frame, and the goal takes the foot.
void StabiliseFoot(Xform& foot, Xform& goal, const AvatarMemory& memory, const AvatarWorkspace& workspace,
                   float dt, float footSpeedT, float footSpeedQ)
{
    // No time passed: the foot cannot have moved.
    if (!(dt > 0))
    {
        goal = foot;
        return;
    }
    // The goal as seen from the stored foot. The length of its translation and its rotation are
    // the gaps still to be closed.
    const Xform relative = XformInvMul(foot, goal);
    const float distance = Length3(relative.t);
    const float4 bodyMove = QuatRotate(QuatConj(memory.m_AvatarX.q), workspace.bodyX.t - memory.m_AvatarX.t);
    const float speed = ShapedSpeed(Length3(bodyMove) / dt + footSpeedT, kStillSpeed, kFastSpeed);
    // The cap at distance keeps the foot from overshooting its goal. At a shaped speed of 0.5 with
    // dt 0.02 the step is 0.01, so a foot 0.03 away covers a third of the gap. A shaped speed of 0
    // leaves the foot planted however far the goal has drifted.
    const float step = std::fmin(speed * dt, distance);
    if (distance > 0)
    {
        // The step is applied as a fraction of the full difference between the two positions.
        // Zeroing the fourth lane keeps that lane of foot.t unchanged.
        float4 move = (goal.t - foot.t) * Splat(step / distance);
        move[3] = 0;
        foot.t = foot.t + move;
    }
    // The rotation follows the same scheme as the position: a gap, a shaped speed, and a step
    // capped at the gap. The partial turn is multiplied on the right of foot.q because relative.q
    // is expressed in the foot's own frame.
    const float4 turnVector = RotationVector(relative.q);
    const float turn = Length3(turnVector);
    const float bodyTurn = Length3(RotationVector(QuatMul(QuatConj(memory.m_AvatarX.q), workspace.bodyX.q)));
    const float turnSpeed = ShapedSpeed(bodyTurn / dt + footSpeedQ, kStillTurn, kFastTurn);
    const float turnStep = std::fmin(turnSpeed * dt, turn);
    if (turn > 0)
        foot.q = Normalize(QuatMul(foot.q, FromRotationVector(turnVector * Splat(turnStep / turn))));
    goal = foot;
}
} // namespace

// Stores the given pointers and derives the index maps from them. A human gets the two maps
// between human and avatar nodes; the root motion map is built just for an avatar without a human,
// so the two kinds do not occur together.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionIndex, const Xform& rootMotionX, Allocator& allocator)
{
    AvatarConstant* constant = memory::NewRecord<AvatarConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton = avatarSkeleton;
    constant->m_AvatarSkeletonPose = avatarPose;
    constant->m_DefaultPose = defaultPose;
    constant->m_Human = human;
    constant->m_RootMotionBoneIndex = rootMotionIndex;
    constant->m_RootMotionBoneX = rootMotionX;
    constant->m_RootMotionSkeleton = rootMotionSkeleton;
    const Skeleton* humanSkeleton = human != nullptr ? human->skeleton.Get() : nullptr;
    if (avatarSkeleton != nullptr && humanSkeleton != nullptr)
    {
        // The forward map has one entry per human node and the reverse map one per avatar node,
        // hence the different sizes.
        if (!NewMap(allocator, constant->m_HumanSkeletonIndexArray, humanSkeleton->NodeCount()) ||
            !NewMap(allocator, constant->m_HumanSkeletonReverseIndexArray, avatarSkeleton->NodeCount()))
        {
            DestroyAvatarConstant(constant, allocator);
            return nullptr;
        }
        // The forward map must be filled first, since the reverse map is derived from it.
        BuildNodeIndexMap(constant->m_HumanSkeletonIndexArray.begin(), *humanSkeleton, *avatarSkeleton);
        BuildReverseIndexMap(constant->m_HumanSkeletonReverseIndexArray.begin(),
                             constant->m_HumanSkeletonIndexArray.begin(), *humanSkeleton, *avatarSkeleton);
    }
    // An index of -1 means there is no root motion node, and then no map is needed.
    if (human == nullptr && rootMotionIndex != -1 && rootMotionSkeleton != nullptr &&
        avatarSkeleton != nullptr)
    {
        if (!NewMap(allocator, constant->m_RootMotionSkeletonIndexArray, rootMotionSkeleton->NodeCount()))
        {
            DestroyAvatarConstant(constant, allocator);
            return nullptr;
        }
        BuildNodeIndexMap(constant->m_RootMotionSkeletonIndexArray.begin(), *rootMotionSkeleton,
                          *avatarSkeleton);
    }
    return constant;
}

// Frees the maps and the record itself. The skeletons, poses and human it points to are left to
// their owner. It also serves as the cleanup for a half-built constant.
void DestroyAvatarConstant(AvatarConstant* constant, Allocator& allocator)
{
    if (constant == nullptr)
        return;
    FreeMap(allocator, constant->m_RootMotionSkeletonIndexArray);
    FreeMap(allocator, constant->m_HumanSkeletonReverseIndexArray);
    FreeMap(allocator, constant->m_HumanSkeletonIndexArray);
    FreeMap(allocator, constant->m_SkeletonNameIDArray);
    allocator.Deallocate(constant);
}

AvatarInput* CreateAvatarInput(Allocator& allocator)
{
    AvatarInput* input = memory::NewRecord<AvatarInput>(allocator);
    // The defaults are no elapsed time, no target, and foot stabilising and foot IK off.
    // feetPivotActive starts at 1, so the pivot correction applies in full, subject to the
    // motion's horizontal weight.
    if (input != nullptr)
        *input = AvatarInput{0, -1, 1.0f, 1.0f, 0, {0, 0}, 0};
    return input;
}

void DestroyAvatarInput(AvatarInput* input, Allocator& allocator)
{
    memory::FreeRecord(allocator, input);
}

AvatarMemory* CreateAvatarMemory(Allocator& allocator)
{
    AvatarMemory* memory = memory::NewRecord<AvatarMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_AvatarX = memory->m_LeftFootX = memory->m_RightFootX = XformIdentity();
    // A weight of 0.5 puts the pivot midway between the feet. m_FirstEval marks that the pivot and
    // feet stored here come from no real frame yet, so the pivot correction and the foot
    // stabilising are skipped while it is set.
    memory->m_Pivot = Zero4();
    memory->m_PivotWeight = 0.5f;
    memory->m_FirstEval = true;
    memory->m_SkeletonPoseOutputReady = false;
    return memory;
}

void DestroyAvatarMemory(AvatarMemory* memory, Allocator& allocator)
{
    memory::FreeRecord(allocator, memory);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, Allocator& allocator)
{
    AvatarWorkspace* workspace = memory::NewRecord<AvatarWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    workspace->bodyX = XformIdentity();
    if (constant.HasHuman())
        for (SkeletonPose*& pose : workspace->poses)
            if ((pose = CreateSkeletonPose(*constant.m_Human->skeleton, allocator)) == nullptr)
            {
                DestroyAvatarWorkspace(workspace, allocator);
                return nullptr;
            }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // After a failed creation some entries are still null, so this loop passes null poses on as
    // well.
    for (SkeletonPose* pose : workspace->poses)
        DestroySkeletonPose(pose, allocator);
    allocator.Deallocate(workspace);
}

namespace
{
ClipMotionOutput* NewMotionOutput(Allocator& allocator)
{
    ClipMotionOutput* motion = memory::NewRecord<ClipMotionOutput>(allocator);
    if (motion != nullptr)
        ResetMotionOutput(*motion);
    return motion;
}

HumanPose* NewHumanPose(Allocator& allocator)
{
    HumanPose* pose = memory::NewRecord<HumanPose>(allocator);
    if (pose != nullptr)
        InitHumanPose(*pose);
    return pose;
}
} // namespace

// Allocates just the pieces this avatar can use. Each step is skipped once ok is false, and the
// shared cleanup at the end then frees whatever exists, relying on pointers not yet reached being
// null.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, const ValueArrayConstant* values,
                                 bool poseFlag, bool motion, Allocator& allocator)
{
    AvatarOutput* output = memory::NewRecord<AvatarOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    bool ok = true;
    if (values != nullptr)
        ok = (output->values = CreateValueArray(*values, allocator)) != nullptr &&
             (output->valueMask = CreateValueArrayMask(*values, allocator)) != nullptr;
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    const bool human = constant.HasHuman();
    if (ok && skeleton != nullptr)
    {
        // The pose flag with a human gives a transform pose, and no flag gives a matrix pose if
        // the skeleton has nodes. The flag without a human gives neither.
        if (poseFlag && human)
            ok = (output->skeletonPose = CreateSkeletonPose(*skeleton, allocator)) != nullptr;
        else if (!poseFlag && skeleton->NodeCount() > 0)
            ok = (output->skeletonMatrixPose = CreateSkeletonMatrixPose(*skeleton, allocator)) != nullptr;
    }
    if (ok && (human || constant.m_RootMotionBoneIndex != -1 || motion))
        ok = (output->motionOutput = NewMotionOutput(allocator)) != nullptr;
    // A human needs both poses, because EvaluateHumanPoseToSkeleton does nothing when either one
    // is null.
    if (ok && human)
        for (HumanPose*& pose : output->humanPoses)
            ok = ok && (pose = NewHumanPose(allocator)) != nullptr;
    if (!ok)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, Allocator& allocator)
{
    if (output == nullptr)
        return;
    for (HumanPose* pose : output->humanPoses)
        memory::FreeRecord(allocator, pose);
    memory::FreeRecord(allocator, output->motionOutput);
    DestroySkeletonMatrixPose(output->skeletonMatrixPose, allocator);
    DestroySkeletonPose(output->skeletonPose, allocator);
    DestroyValueArrayMask(output->valueMask, allocator);
    DestroyValueArray(output->values, allocator);
    allocator.Deallocate(output);
}

// Unlike CreateAvatarOutput, values are mandatory here, no skeleton pose is made, and the second
// human pose is optional. A request for it has no effect unless human is set too.
AnimationNodeOutput* CreateAnimationNodeOutput(const ValueArrayConstant& values, bool rootMotion, bool human,
                                               bool secondHumanPose, Allocator& allocator)
{
    AnimationNodeOutput* output = memory::NewRecord<AnimationNodeOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    bool ok = (output->values = CreateValueArray(values, allocator)) != nullptr &&
              (output->valueMask = CreateValueArrayMask(values, allocator)) != nullptr;
    if (ok && (rootMotion || human))
        ok = (output->motionOutput = NewMotionOutput(allocator)) != nullptr;
    if (ok && human)
        ok = (output->humanPoses[0] = NewHumanPose(allocator)) != nullptr &&
             (!secondHumanPose || (output->humanPoses[1] = NewHumanPose(allocator)) != nullptr);
    if (!ok)
    {
        DestroyAnimationNodeOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAnimationNodeOutput(AnimationNodeOutput* output, Allocator& allocator)
{
    if (output == nullptr)
        return;
    for (HumanPose* pose : output->humanPoses)
        memory::FreeRecord(allocator, pose);
    memory::FreeRecord(allocator, output->motionOutput);
    DestroyValueArrayMask(output->valueMask, allocator);
    DestroyValueArray(output->values, allocator);
    allocator.Deallocate(output);
}

// Copies each piece that exists on both sides; where either side lacks it, the destination keeps
// what it had. The mask limits the motion output alone, while the human poses are copied whole.
void CopyAnimationNodeOutput(const AnimationNodeOutput& source, AnimationNodeOutput& destination,
                             bool rootMotion, bool human, const HumanPoseMask& mask)
{
    if (source.values != nullptr && destination.values != nullptr)
        ValueArrayCopy(*source.values, *destination.values);
    if (source.valueMask != nullptr && destination.valueMask != nullptr)
        ValueArrayMaskCopy(*source.valueMask, *destination.valueMask);
    if (source.motionOutput != nullptr && destination.motionOutput != nullptr)
        CopyMotionOutput(*destination.motionOutput, *source.motionOutput,
                         MotionParts{rootMotion, human, mask});
    if (human)
        for (int i = 0; i < 2; ++i)
            if (source.humanPoses[i] != nullptr && destination.humanPoses[i] != nullptr)
                CopyHumanPose(*destination.humanPoses[i], *source.humanPoses[i]);
}

// Works in three stages: measure how fast each foot moves, shift the delta so that the pivot from
// the last evaluation stays in place, then choose the pivot for the next one. It reads the avatar
// transform but does not change it, leaving that to IntegrateRootMotion.
void EvaluateHumanRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                             AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (!constant.HasHuman() || output.motionOutput == nullptr || output.humanPoses[0] == nullptr)
        return;
    ClipMotionOutput& motion = *output.motionOutput;
    const HumanPose& pose = *output.humanPoses[0];
    // The speeds use the motion's own elapsed time, not the deltaTime of the input.
    const float dt = motion.elapsedTime;
    const float h = motion.horizontalWeight;
    const float4 left = pose.goals[kLeftFootGoal].goalX.t, right = pose.goals[kRightFootGoal].goalX.t;
    Xform d = MotionDeltaXform(motion);

    float speeds[2] = {0, 0};
    // With no elapsed time both speeds stay 0, which avoids a division by zero and later puts the
    // pivot weight back at 0.5.
    if (dt != 0)
    {
        const Xform* feet[2] = {&motion.leftFootXform, &motion.rightFootXform};
        const float4 goals[2] = {left, right};
        for (int i = 0; i < 2; ++i)
        {
            // Carries the current goal through the delta, then expresses it in the frame of the
            // foot transform in the motion output. The length of what remains is the distance that
            // foot has slid.
            const float4 moved = d.t + QuatRotate(d.q, goals[i] * d.s);
            const float4 relative = QuatRotate(QuatConj(feet[i]->q), moved - feet[i]->t) / feet[i]->s;
            speeds[i] = Length3(relative) / dt;
        }
    }
    if (!memory.m_FirstEval)
    {
        // Rebuilds the pivot from the motion's foot transforms with the stored weight. Its
        // distance from the stored pivot is the slip to be added to the delta.
        const float4 oldPivot = motion.leftFootXform.t + (motion.rightFootXform.t - motion.leftFootXform.t) *
                                                             Splat(memory.m_PivotWeight);
        const float4 c = memory.m_Pivot - oldPivot;
        // The correction is scaled by both factors, so a horizontal weight of 0.5 removes half of
        // the slip. Just x and z are used, which leaves the vertical motion alone.
        const float f = input.feetPivotActive * h;
        d.t = d.t + QuatRotate(d.q, float4{f * c[0], 0, f * c[2], 0} * d.s);
        // Writes the corrected delta back to the motion output, where IntegrateRootMotion reads
        // it. Without this the correction would reach bodyX but not the avatar transform.
        SetVelocitiesFromDelta(motion, d);
    }
    const float sum = speeds[0] + speeds[1];
    float term = 0;
    if (sum != 0)
    {
        // The pivot leans toward the slower foot. Speeds of 3 left and 1 right give w = 0.75 and
        // term = 0.25, so at a horizontal weight of 1 the pivot weight is 0.75, three quarters of
        // the way to the right foot. At 0.5 it would be 0.625.
        const float w = std::fmax(speeds[0] / sum, 0.0f);
        term = w > 1 ? 0.5f : w - 0.5f;
    }
    memory.m_PivotWeight = term * h + 0.5f;
    memory.m_Pivot = left + (right - left) * Splat(memory.m_PivotWeight);
    workspace.bodyX = Integrated(memory.m_AvatarX, d, constant.m_Human->scale);
}

// Adds the delta to the transform on every call, so it must run once per frame, and after
// EvaluateHumanRootMotion has corrected that delta. The human scale affects the translation;
// without a human the factor is 1.
void IntegrateRootMotion(const AvatarConstant& constant, const AvatarInput&, const AvatarOutput& output,
                         AvatarMemory& memory)
{
    if (output.motionOutput == nullptr)
        return;
    const Xform d = MotionDeltaXform(*output.motionOutput);
    memory.m_AvatarX = Integrated(memory.m_AvatarX, d, constant.HasHuman() ? constant.m_Human->scale : 1.0f);
}

void EvaluateHumanPoseToSkeleton(const AvatarConstant& constant, const AvatarInput& input,
                                 AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
                                 bool keepRetarget)
{
    if (!constant.HasHuman() || output.humanPoses[0] == nullptr || output.humanPoses[1] == nullptr ||
        workspace.poses[0] == nullptr)
        return;
    const Human& human = *constant.m_Human;
    HumanPose& first = *output.humanPoses[0];
    HumanPose& second = *output.humanPoses[1];
    HumanPose copied;
    const HumanPose* b = nullptr;
    // With keepRetarget the second pose replaces the first and no separate second input is passed.
    // Otherwise the second pose goes in as a local copy, because the same call also receives
    // second itself and the two must not alias.
    if (keepRetarget)
        CopyHumanPose(first, second);
    else
    {
        InitHumanPose(copied);
        CopyHumanPose(copied, second);
        b = &copied;
    }
    HumanPoseToSkeleton(human, first, b, memory.m_AvatarX, second, *workspace.poses[0], *workspace.poses[1]);

    HumanPose& pose = second;
    // Clears every weight so that nothing pulls on the pose unless it is switched on below.
    // EvaluateAvatarIK takes all-zero weights to mean there is nothing to solve.
    for (HumanGoal& goal : pose.goals)
        goal.weightT = goal.weightR = goal.hintWeight = 0;
    pose.lookAtWeight = Zero4();
    if (!input.footIK)
        return;
    const ClipMotionOutput* motion = output.motionOutput;
    for (int32_t side = 0; side < 2; ++side)
    {
        HumanGoal& goal = pose.goals[side == 0 ? kLeftFootGoal : kRightFootGoal];
        goal.weightT = goal.weightR = 1;
        // Stabilising starts from the foot EvaluateAvatarIK stored at the last evaluation, so it
        // has to wait until there is one.
        if (input.stabilizeFeet && !memory.m_FirstEval)
        {
            Xform& foot = side == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
            // footSpeeds holds a pair per foot, translation then rotation: entries 0 and 1 for the
            // left, 2 and 3 for the right.
            const float speedT = motion != nullptr ? motion->footSpeeds[2 * side] : 0.0f;
            const float speedQ = motion != nullptr ? motion->footSpeeds[2 * side + 1] : 0.0f;
            StabiliseFoot(foot, goal.goalX, memory, workspace, input.deltaTime, speedT, speedQ);
        }
        // Pushes each foot along the z axis of its goal, the left by minus and the right by plus
        // the spacing. The vertical part is dropped, so a tilted foot is not raised or lowered.
        const float spacing = (side == 0 ? -1.0f : 1.0f) * human.scale * human.feetSpacing;
        float4 offset = QuatRotate(goal.goalX.q, float4{0, 0, spacing, 0});
        offset[1] = 0;
        offset[3] = 0;
        goal.goalX.t = goal.goalX.t + offset * memory.m_AvatarX.s;
    }
}

void EvaluateAvatarIK(const AvatarConstant& constant, AvatarOutput& output, AvatarMemory& memory,
                      AvatarWorkspace& workspace, bool goalsFromSkeleton)
{
    if (!constant.HasHuman() || output.humanPoses[1] == nullptr || workspace.poses[0] == nullptr)
        return;
    const Human& human = *constant.m_Human;
    HumanPose& pose = *output.humanPoses[1];
    // Looks for a weight above zero, so that the solve, and the global pose if nothing else wants
    // it, can be skipped.
    bool needed = false;
    for (int i = 0; i < 4; ++i)
        needed = needed || pose.lookAtWeight[i] > 0;
    for (const HumanGoal& goal : pose.goals)
        needed = needed || goal.weightT > 0 || goal.weightR > 0 || goal.hintWeight > 0;
    SkeletonPose& local = *workspace.poses[0];
    SkeletonPose& global = *workspace.poses[1];
    // Must happen even without IK, because EvaluateSkeletonPoseOutput later places the hips from
    // this root node.
    local[0] = pose.rootX;
    if (needed || goalsFromSkeleton)
    {
        ComputeGlobalPose(*human.skeleton, local, global);
        // Replaces each goal by where the end bone of its chain stands now, with the joint's postQ
        // added where it has axes. A goal whose bone this human lacks keeps its value. This runs
        // before the solve, which therefore sees the replaced goals.
        if (goalsFromSkeleton)
            for (int32_t g = 0; g < kHumanGoalCount; ++g)
            {
                const int32_t bone = GoalChainOf(g).end;
                if (!human.HasBone(bone))
                    continue;
                const int32_t node = human.boneIndex[bone];
                const JointAxes* axes = NodeAxes(*human.skeleton, node);
                pose.goals[g].goalX =
                    Xform{global[size_t(node)].t,
                          Normalize(QuatMul(global[size_t(node)].q,
                                            axes != nullptr ? axes->postQ : QuatIdentity())),
                          Splat(1.0f)};
            }
        if (needed)
            SolveHumanIK(human, pose, local, global, *workspace.poses[2]);
    }
    // Kept whether or not a solve ran, since StabiliseFoot starts from these transforms next time.
    memory.m_LeftFootX = pose.goals[kLeftFootGoal].goalX;
    memory.m_RightFootX = pose.goals[kRightFootGoal].goalX;
    for (HumanGoal& goal : pose.goals)
        goal.weightT = goal.weightR = goal.hintWeight = 0;
    pose.lookAtWeight = Zero4();
}

void EvaluateSkeletonPoseOutput(const AvatarConstant& constant, AvatarOutput& output, const Xform& rootX,
                                AvatarWorkspace& workspace)
{
    if (!constant.HasHuman() || workspace.poses[0] == nullptr || constant.m_AvatarSkeleton.IsNull() ||
        constant.m_AvatarSkeletonPose.IsNull())
        return;
    const Human& human = *constant.m_Human;
    const Skeleton& avatar = *constant.m_AvatarSkeleton;
    const SkeletonPose& defaults = *constant.m_AvatarSkeletonPose;
    // Works on a copy in poses[1], so spreading the twist does not alter the solved pose in
    // poses[0]. The global pose held there before is overwritten.
    SkeletonPose& local = *workspace.poses[1];
    CopySkeletonPose(*workspace.poses[0], local);
    DistributeLimbTwist(human, local, *workspace.poses[2]);

    const int32_t hips = human.boneIndex[kHips];
    const BlobArray<int32_t>& fromAvatar = constant.m_HumanSkeletonReverseIndexArray;
    const BlobArray<int32_t>& toAvatar = constant.m_HumanSkeletonIndexArray;
    // Stays -1 if the human has no hips or the map does not cover them; the hips then get no
    // special placement.
    const int32_t avatarHips = hips >= 0 && uint32_t(hips) < toAvatar.count ? toAvatar[size_t(hips)] : -1;
    const uint32_t count = std::min(avatar.NodeCount(), defaults.Count());
    // An avatar node's local transform: the root transform at node 0, its
    // human node's where it has one (the hips are placed apart), else its
    // default.
    const auto nodeLocal = [&](uint32_t n) -> Xform
    {
        if (n == 0)
            return rootX;
        const int32_t h = n < fromAvatar.count ? fromAvatar[n] : -1;
        // Requiring h > 0 also leaves out the human root, whose transform enters through the hips
        // placement instead.
        return h > 0 && h != hips && uint32_t(h) < local.Count() ? local[size_t(h)] : defaults[n];
    };
    Xform placedHips{};
    const bool placeHips = avatarHips > 0 && uint32_t(avatarHips) < count;
    if (placeHips)
    {
        // The hips' avatar-space transform from the human root, expressed
        // under their parents in the avatar skeleton.
        Xform parent = XformIdentity();
        // The walk collects parents from the hips upward, and the loop after it takes them from
        // the end, so the product runs from the root down. Parents 3 then 0 are stored as {3, 0}
        // and multiplied as node 0 times node 3.
        uint32_t chain[kScratchDepth];
        uint32_t depth = 0;
        for (int32_t n = avatar.Parent(avatarHips); n >= 0 && uint32_t(n) < count && depth < kScratchDepth;
             n = avatar.Parent(n))
            chain[depth++] = uint32_t(n);
        while (depth > 0)
            parent = XformMul(parent, nodeLocal(chain[--depth]));
        // Solves for the local transform that, put under the avatar parents, lands the hips where
        // the human skeleton has them below rootX. Avatar nodes between root and hips that have no
        // human counterpart are thereby compensated.
        placedHips = XformInvMul(parent, XformMul(rootX, XformMul(local[0], local[size_t(hips)])));
    }
    for (uint32_t n = 0; n < count; ++n)
    {
        const Xform x = placeHips && n == uint32_t(avatarHips) ? placedHips : nodeLocal(n);
        if (output.skeletonPose != nullptr && n < output.skeletonPose->Count())
            (*output.skeletonPose)[n] = x;
        if (output.skeletonMatrixPose != nullptr && n < output.skeletonMatrixPose->Count())
            (*output.skeletonMatrixPose)[n] = XformToMatrix(x);
    }
}
} // namespace kinrova
