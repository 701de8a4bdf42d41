/*
 * Bends an already posed skeleton towards the look-at target and the hand and foot goals of a
 * human pose. SolveHumanIK turns the spine, chest, neck, head and eyes first, then places the limb
 * ends, and sets their rotations last, because each stage moves what the next one measures. The
 * helpers share one local and one global skeleton pose. Turning a bone leaves the globals below it
 * stale, so the chain concerned is recomputed before a later step reads it. Absent bones and zero
 * weights skip their step.
 */
#include "runtime/animation/kinrova/human/HumanIK.h"

#include <cmath>
#include <initializer_list>

#include "runtime/animation/kinrova/human/LimbSolvers.h"
#include "runtime/animation/kinrova/math/Approximations.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"

namespace kinrova
{
using namespace math;

namespace
{
// Indexed by HumanGoalIndex, so the rows must keep that enum's order: feet, then hands.
const GoalChain kGoalChains[kHumanGoalCount] = {
    {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightUpperArm, kRightLowerArm, kRightHand},
};

// Holds references, so its const methods still write into the caller's poses. At and the methods
// built on it index by node, and an absent bone has node -1, so test HasBone first.
struct Pass
{
    const Human& human;
    const Skeleton& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;

    int32_t Node(int32_t bone) const { return human.boneIndex[bone]; }
    Xform& At(int32_t bone) const { return global[size_t(Node(bone))]; }
    // Rebuilds globals from locals between the two bones; ComputeGlobalChain takes the lower node
    // first.
    void Refresh(int32_t upperBone, int32_t lowerBone) const
    {
        ComputeGlobalChain(skeleton, local, global, Node(lowerBone), Node(upperBone));
    }
    // Sets a global rotation and derives the local one of that node alone. Bones below keep their
    // old globals until Refresh runs.
    void Store(int32_t bone, float4 q) const
    {
        At(bone).q = q;
        ComputeLocalRotationChain(skeleton, global, local, Node(bone), Node(bone));
    }
    // The node's global rotation times the postQ of its joint axes, or the plain rotation when it
    // has none. To get back to a node rotation, multiply by the conjugate of postQ.
    float4 Frame(int32_t bone) const
    {
        const JointAxes* axes = NodeAxes(skeleton, Node(bone));
        return Normalize(QuatMul(At(bone).q, axes != nullptr ? axes->postQ : QuatIdentity()));
    }
    // The head position, plus the midpoint of the eyes when both exist.
    float4 LookFrom() const
    {
        const Xform& head = At(kHead);
        if (!human.HasBone(kLeftEye) || !human.HasBone(kRightEye))
            return head.t;
        // The eyes' local positions come from the reference pose, so the look-from point moves
        // with the head but not with the eyes' own pose.
        const SkeletonPose& reference = *human.skeletonPose;
        const float4 eyes =
            (reference[size_t(Node(kLeftEye))].t + reference[size_t(Node(kRightEye))].t) * Splat(0.5f);
        float4 offset = QuatRotate(head.q, head.s * eyes);
        offset[3] = 0;
        return head.t + offset;
    }
    void LookAt(int32_t bone, float4 lookFrom, float4 frame, float4 facing, float4 target, float weight) const
    {
        const float4 r = LookAtRotation(At(bone).t, lookFrom, frame, facing, target, weight);
        Store(bone, Normalize(QuatMul(r, At(bone).q)));
    }
};

// Limits how far the target may lie off the head's facing direction, the -Y axis of its frame, and
// returns a point at the same distance from the look-from point.
float4 ClampedTarget(const Pass& pass, float4 target, float clamp)
{
    const float4 eye = pass.LookFrom();
    const float distance = Length3(target - eye);
    const float4 facing = QuatRotate(pass.Frame(kHead), float4{0, -distance, 0, 0});
    float4 u = QuatShortestArc(facing, target - eye);
    // Both signs mean the same rotation; a non-negative w is the cosine of half the turn and can
    // be compared with k.
    if (u[3] < 0)
        u = -u;
    // Half the allowed angle, in radians. A clamp of 0.5 allows 90 degrees, so k is cos 45
    // degrees, about 0.707.
    const float k = CosApprox((1 - clamp) * 180 * 0.017453292f * 0.5f);
    if (k > u[3])
    {
        // Beyond the limit the turn fades back instead of stopping there. At the limit f is 0 and
        // u is unchanged; for a target straight behind, u[3] is 0, f is 1 and u becomes the
        // identity, so the gaze stays ahead.
        const float f = (k - u[3]) / k;
        u = u * float4{1 - f, 1 - f, 1 - f, 0};
        u[3] = k + (1 - k) * f;
    }
    float4 turned = QuatRotate(u, facing);
    turned[3] = 0;
    return eye + turned;
}

// Works from the spine outwards, since each turn carries the bones above it. The clamped target is
// fixed once, from the pose before any turn.
void LookAtPass(const Pass& pass, const HumanPose& pose)
{
    const Human& human = pass.human;
    float weights[4];
    for (int i = 0; i < 4; ++i)
        weights[i] = Clamp(pose.lookAtWeight[i], 0.0f, 1.0f);
    const float clamp = weights[0], body = weights[1], head = weights[2], eyes = weights[3];
    float4 target = pose.lookAtPosition;
    target[3] = 0;
    // A target that is not finite would spread into every bone turned here. The head is read
    // throughout and the spine starts the refreshed chains, so both must exist.
    if (!std::isfinite(target[0]) || !std::isfinite(target[1]) || !std::isfinite(target[2]) ||
        !human.HasBone(kHead) || !human.HasBone(kSpine))
        return;
    const float4 up{0, 1, 0, 0};
    if (clamp > 0)
        target = ClampedTarget(pass, target, clamp);
    if (body > 0)
    {
        const bool chest = human.HasBone(kChest);
        // With a chest the spine takes half the weight and the chest then turns what remains: body
        // 0.8 gives 0.4 and 0.8.
        pass.LookAt(kSpine, pass.At(kHead).t, pass.Frame(kHead), up, target, chest ? 0.5f * body : body);
        if (chest)
        {
            pass.Refresh(kSpine, kHead);
            pass.LookAt(kChest, pass.At(kHead).t, pass.Frame(kHead), up, target, body);
        }
    }
    if (head > 0)
    {
        pass.Refresh(kSpine, kHead);
        if (human.HasBone(kNeck))
        {
            pass.LookAt(kNeck, pass.LookFrom(), pass.Frame(kHead), up, target, 0.5f * head);
            pass.Refresh(kNeck, kHead);
        }
        // Each turn moves the look-from point and a partial weight leaves some angle, so the head
        // closes in over three steps. Squaring softens low weights: 0.5 becomes 0.25 per step.
        for (int i = 0; i < 3; ++i)
        {
            pass.LookAt(kHead, pass.LookFrom(), pass.Frame(kHead), up, target, head * head);
            pass.Refresh(kHead, kHead);
        }
    }
    if (eyes > 0)
        for (int32_t eye : {kLeftEye, kRightEye})
            if (human.HasBone(eye))
            {
                pass.Refresh(kSpine, eye);
                // Eyes look along +X of their frame, hence the negated facing; each turns about
                // its own position.
                pass.LookAt(eye, pass.At(eye).t, pass.Frame(eye), float4{-1, 0, 0, 0}, target, eyes);
            }
}

bool HasChain(const Human& human, int32_t goal)
{
    const GoalChain& chain = kGoalChains[goal];
    return human.HasBone(chain.top) && human.HasBone(chain.middle) && human.HasBone(chain.end);
}
} // namespace

// Unit quaternions in x, y, z, w order. Both feet share a 120 degree turn, while the left hand has
// a half turn and the right hand a quarter turn about Y.
float4 GoalAxisRotation(int32_t goal)
{
    switch (goal)
    {
    case kLeftFootGoal:
    case kRightFootGoal:
        return float4{0.5f, -0.5f, 0.5f, 0.5f};
    case kLeftHandGoal:
        return float4{0.7071068f, 0, 0.7071068f, 0};
    case kRightHandGoal:
        return float4{0, 0.7071068f, 0, 0.7071068f};
    default:
        return QuatIdentity();
    }
}

GoalChain GoalChainOf(int32_t goal)
{
    return goal >= 0 && goal < kHumanGoalCount ? kGoalChains[goal] : GoalChain{-1, -1, -1};
}

float4 DefaultHintPosition(const Human& human, const SkeletonPose& global, int32_t goal)
{
    const GoalChain chain = GoalChainOf(goal);
    if (chain.middle < 0 || !human.HasBone(chain.middle))
        return Zero4();
    const float4 middle = global[size_t(human.boneIndex[chain.middle])].t;
    // Without a foot there is no frame to offset along, so the knee position itself is returned,
    // as for the elbows.
    if (goal == kLeftHandGoal || goal == kRightHandGoal || !human.HasBone(chain.end))
        return middle;
    const int32_t foot = human.boneIndex[chain.end];
    const JointAxes* axes = NodeAxes(*human.skeleton, foot);
    const float4 frame =
        Normalize(QuatMul(global[size_t(foot)].q, axes != nullptr ? axes->postQ : QuatIdentity()));
    float4 down = QuatRotate(frame, float4{0, 1, 0, 0}) * Splat(0.25f * human.scale);
    down[3] = 0;
    return middle - down;
}

// Directions are taken from the bone, not from the look-from point, because the rotation pivots
// there. Scaling only the vector part is not linear in angle: a 90 degree turn at weight 0.5 gives
// about 53 degrees, and weight 0 gives none.
float4 LookAtRotation(float4 bone, float4 lookFrom, float4 frame, float4 facing, float4 target, float weight)
{
    const float4 reach = QuatRotate(frame, facing * Splat(Length3(lookFrom - target)));
    const float4 r = QuatShortestArc((lookFrom - reach) - bone, target - bone);
    return Normalize(r * float4{weight, weight, weight, 1});
}

// Takes the node's own rotation, without postQ. The global of the end bone's parent must be
// current, since the local rotation is derived from it.
void SetEndRotation(const Human& human, float4 desired, int32_t goal, SkeletonPose& local,
                    SkeletonPose& global, SkeletonPose& scratch)
{
    const GoalChain chain = GoalChainOf(goal);
    if (chain.end < 0 || !human.HasBone(chain.end) || !human.HasBone(chain.middle))
        return;
    const Skeleton& skeleton = *human.skeleton;
    const int32_t end = human.boneIndex[chain.end];
    const int32_t parent = skeleton.Parent(end);
    const float4 parentQ = parent >= 0 ? global[size_t(parent)].q : QuatIdentity();
    local[size_t(end)].q = Normalize(QuatMul(QuatConj(parentQ), desired));
    TransferEndTwist(human, local, scratch, chain.middle, chain.end, 1, 0.05f);
    // The twist transfer works on locals, so the globals from the middle bone down are rebuilt.
    ComputeGlobalChain(skeleton, local, global, end, human.boneIndex[chain.middle]);
}

void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch)
{
    if (human.skeleton.IsNull() || human.skeletonPose.IsNull() || !human.HasBone(kHips))
        return;
    const Pass pass{human, *human.skeleton, local, global};
    LookAtPass(pass, pose);

    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        if (!HasChain(human, goal))
            continue;
        const GoalChain& chain = kGoalChains[goal];
        const HumanGoal& request = pose.goals[goal];
        const int32_t top = pass.Node(chain.top), middle = pass.Node(chain.middle),
                      end = pass.Node(chain.end);
        if (request.weightT > 0)
        {
            const float w = Clamp(request.weightT, 0.0f, 1.0f);
            // The look-at pass may have turned the spine under the arms, so the chain is rebuilt
            // from the hips.
            pass.Refresh(kHips, chain.end);
            const float4 at = pass.At(chain.end).t;
            // The stretch gets a target already blended by w, while the two-bone solve gets the
            // full goal and w separately.
            const float4 target = at + (request.goalX.t - at) * Splat(w);
            const float stretch = (goal < kLeftHandGoal ? human.legStretch : human.armStretch) * w;
            StretchLimb(pass.skeleton, top, middle, end, target, stretch, local, global);
            pass.Refresh(chain.top, chain.end);
            SolveTwoBoneLimb(pass.skeleton, top, middle, end, request.goalX.t, local, global, w);
        }
        if (request.hintWeight > 0)
        {
            pass.Refresh(chain.top, chain.end);
            ApplyLimbHint(pass.skeleton, top, middle, end, request.hintT, local, global,
                          Clamp(request.hintWeight, 0.0f, 1.0f), 0.05f);
        }
    }

    // Rotations wait for a second loop because placing a limb turns the bones above its end.
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        const HumanGoal& request = pose.goals[goal];
        // Written as a negated comparison so that a NaN weight is skipped too.
        if (!HasChain(human, goal) || !(request.weightR > 0))
            continue;
        const GoalChain& chain = kGoalChains[goal];
        const float wr = Clamp(request.weightR, 0.0f, 1.0f);
        pass.Refresh(kHips, chain.end);
        const float4 current = pass.Frame(chain.end);
        // Picking the sign nearer to the current frame makes the blend below take the shorter way
        // round.
        const float4 wanted = SameHemisphere(current, request.goalX.q);
        const float4 frame = Normalize(current + (wanted - current) * Splat(wr));
        const JointAxes* axes = NodeAxes(pass.skeleton, pass.Node(chain.end));
        const float4 post = axes != nullptr ? axes->postQ : QuatIdentity();
        if (Dot(frame, frame) > 0)
            SetEndRotation(human, Normalize(QuatMul(frame, QuatConj(post))), goal, local, global, scratch);
    }
}
} // namespace kinrova
