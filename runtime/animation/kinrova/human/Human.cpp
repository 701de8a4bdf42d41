/*
 * Holds the name and index tables of the humanoid body and the arithmetic on its poses: resetting,
 * copying, adding, subtracting, weighting, mirroring and blending. Most operations treat a pose as
 * two groups, the root and goal transforms and the plain values (muscles, fingers, translation
 * DoFs), and pass a small function to a shared walk over each group. A weighted blend takes three
 * steps in order: ClearHumanPoseForBlend, AccumulateHumanPose for each source, then
 * FinishHumanPoseBlend with the sum of the weights. The layer functions instead change a finished
 * pose in place, limited to the parts whose mask bits are set.
 */
#include "runtime/animation/kinrova/human/Human.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kinrova
{
using namespace math;

namespace
{
// Indexed by bone, in the same order as the rows of kBoneMuscles.
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw",
};

// MirrorHumanPose relies on this order by number: 0 to 17 are trunk, head, eyes and jaw, 18 to 25
// the left leg, 26 to 33 the right leg, 34 to 42 the left arm and 43 to 51 the right arm. Within a
// pair of limbs the muscles follow the same sequence.
const char* const kMuscleNames[kHumanMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

// Per bone the muscles of lanes (z, y, x), -1 for none.
const int32_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1},
    {31, 32, -1}, {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1},
    {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40}, {48, -1, 49}, {41, 42, -1},
    {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {-1, 12, 13}, {-1, 14, 15}, {-1, 16, 17},
};

// Left and right sit next to each other at 3 and 4 and at 5 and 6, the pairs MirrorHumanPose swaps
// by number.
const int32_t kTranslationDoFBones[kTranslationDoFCount] = {
    kSpine, kChest, kNeck, kLeftUpperLeg, kRightUpperLeg, kLeftShoulder, kRightShoulder};
// Entry i is the parent of entry i in kTranslationDoFBones.
const int32_t kTranslationDoFParents[kTranslationDoFCount] = {kHips, kSpine, kChest, kHips,
                                                              kHips, kChest, kChest};

// Mirror signs of muscles 0 ... 17 (spine, chest, neck, head, eyes, jaw).
const float kMirrorSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};

// Scales the offset and takes the weighted part of the rotation. The scale of x is dropped and
// becomes one.
Xform ScaledRotationXform(const Xform& x, float w)
{
    return Xform{x.t * Splat(w), QuatWeight(x.q, w), Splat(1.0f)};
}

// Applies f(destination transform, source transform) to the root and the
// four goals.
template <class F> void ForEachTransform(HumanPose& destination, const HumanPose& source, F f)
{
    f(destination.rootX, source.rootX);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        f(destination.goals[g].goalX, source.goals[g].goalX);
}

// Applies f(destination value, source value) to every muscle, finger value
// and translation-DoF lane.
template <class F> void ForEachValue(HumanPose& destination, const HumanPose& source, F f)
{
    for (int32_t m = 0; m < kHumanMuscleCount; ++m)
        f(destination.muscles[m], source.muscles[m]);
    for (int32_t i = 0; i < kHandDoFCount; ++i)
    {
        f(destination.leftHandPose.doFArray[i], source.leftHandPose.doFArray[i]);
        f(destination.rightHandPose.doFArray[i], source.rightHandPose.doFArray[i]);
    }
    for (int32_t i = 0; i < kTranslationDoFCount; ++i)
        for (int lane = 0; lane < 4; ++lane)
        {
            // f takes a float reference, so the vector's lane goes through a local and is written
            // back.
            float value = destination.translationDoF[i][lane];
            f(value, source.translationDoF[i][lane]);
            destination.translationDoF[i][lane] = value;
        }
}

// The rotation is a parameter because a rest pose needs the identity, while a blend sum has to
// start from the zero quaternion.
void SetRotationsAndIdentity(HumanPose& pose, float4 rotation)
{
    pose.rootX = Xform{Zero4(), rotation, Splat(1.0f)};
    for (HumanGoal& goal : pose.goals)
        goal.goalX = Xform{Zero4(), rotation, Splat(1.0f)};
}

// Clears the same values that ForEachValue visits; the hands' grab transforms and overrides are
// left alone.
void ClearValues(HumanPose& pose)
{
    std::fill(std::begin(pose.muscles), std::end(pose.muscles), 0.0f);
    std::fill(std::begin(pose.leftHandPose.doFArray), std::end(pose.leftHandPose.doFArray), 0.0f);
    std::fill(std::begin(pose.rightHandPose.doFArray), std::end(pose.rightHandPose.doFArray), 0.0f);
    for (float4& dof : pose.translationDoF)
        dof = Zero4();
}

// Copies (when set) or resets (when clear) every part by its mask bit.
void CopyOrResetParts(HumanPose& destination, const HumanPose* source, const HumanPoseMask& mask)
{
    // Without a source the parts whose bit is set stay as they are and just the others are reset,
    // which is how ApplyHumanPoseMask uses this.
    if (mask.Test(kMaskRootBit))
    {
        if (source != nullptr)
            destination.rootX = source->rootX;
    }
    else
        destination.rootX = XformIdentity();
    for (int32_t m = 0; m < kHumanMuscleCount; ++m)
        if (mask.Test(kMaskFirstMuscleBit + m))
        {
            if (source != nullptr)
                destination.muscles[m] = source->muscles[m];
        }
        else
            destination.muscles[m] = 0.0f;
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        if (mask.Test(kMaskFirstGoalBit + g))
        {
            if (source != nullptr)
                destination.goals[g].goalX = source->goals[g].goalX;
        }
        else
            destination.goals[g].goalX = XformIdentity();
    const std::pair<HandPose*, const HandPose*> hands[2] = {
        {&destination.leftHandPose, source != nullptr ? &source->leftHandPose : nullptr},
        {&destination.rightHandPose, source != nullptr ? &source->rightHandPose : nullptr}};
    // h = 1 stands for the right hand, so its mask bit has to follow the left hand's directly.
    for (int32_t h = 0; h < 2; ++h)
        if (mask.Test(kMaskLeftHandBit + h))
        {
            if (hands[h].second != nullptr)
                HandPoseCopy(*hands[h].second, *hands[h].first);
        }
        else
            std::fill(std::begin(hands[h].first->doFArray), std::end(hands[h].first->doFArray), 0.0f);
    for (int32_t i = 0; i < kTranslationDoFCount; ++i)
        if (mask.Test(kMaskFirstTranslationDoFBit + i))
        {
            if (source != nullptr)
                destination.translationDoF[i] = source->translationDoF[i];
        }
        else
            destination.translationDoF[i] = Zero4();
}

// Calls f(destination, source) per masked part of each group: transforms,
// single values (muscles, finger values) and translation DoFs.
template <class TransformF, class ValueF, class VectorF>
void ForEachMaskedPart(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask,
                       TransformF transform, ValueF value, VectorF vector)
{
    // Parts whose bit is clear are left untouched here, where CopyOrResetParts would reset them. A
    // layer must not disturb the parts it does not cover.
    if (mask.Test(kMaskRootBit))
        transform(destination.rootX, source.rootX);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        if (mask.Test(kMaskFirstGoalBit + g))
            transform(destination.goals[g].goalX, source.goals[g].goalX);
    for (int32_t m = 0; m < kHumanMuscleCount; ++m)
        if (mask.Test(kMaskFirstMuscleBit + m))
            value(destination.muscles[m], source.muscles[m]);
    if (mask.Test(kMaskLeftHandBit))
        for (int32_t i = 0; i < kHandDoFCount; ++i)
            value(destination.leftHandPose.doFArray[i], source.leftHandPose.doFArray[i]);
    if (mask.Test(kMaskRightHandBit))
        for (int32_t i = 0; i < kHandDoFCount; ++i)
            value(destination.rightHandPose.doFArray[i], source.rightHandPose.doFArray[i]);
    for (int32_t i = 0; i < kTranslationDoFCount; ++i)
        if (mask.Test(kMaskFirstTranslationDoFBit + i))
            vector(destination.translationDoF[i], source.translationDoF[i]);
}

// Reflects a rotation across the plane x = 0: a turn about x stays, while 30 degrees about y or z
// becomes -30.
float4 MirrorRotation(float4 q)
{
    return q * float4{1, -1, -1, 1};
}
} // namespace

// The index is not checked; it must lie from 0 to kHumanBoneCount - 1.
const char* HumanBoneName(int32_t bone)
{
    return kHumanBoneNames[bone];
}

// Unchecked as well: muscle must lie from 0 to kHumanMuscleCount - 1.
const char* MuscleName(int32_t muscle)
{
    return kMuscleNames[muscle];
}

// The table stores lanes as z, y, x, so the lane is turned round: bone 1 with lane 0 (x) reads
// column 2 and gives 20, "Left Upper Leg Twist In-Out". A lane without a muscle gives -1. Neither
// index is checked.
int32_t BoneMuscle(int32_t bone, int32_t lane)
{
    return kBoneMuscles[bone][2 - lane];
}

// Gives -1 out of range, as TranslationDoFParent does. Index 3 is the left upper leg, and its
// parent is the hips.
int32_t TranslationDoFBone(int32_t i)
{
    return i >= 0 && i < kTranslationDoFCount ? kTranslationDoFBones[i] : -1;
}

int32_t TranslationDoFParent(int32_t i)
{
    return i >= 0 && i < kTranslationDoFCount ? kTranslationDoFParents[i] : -1;
}

HumanPoseMask FullHumanPoseMask()
{
    // 66 bits: the root, 4 goals, 52 muscles, 2 hands and 7 translation DoFs. Two full words hold
    // 64 of them and the 3 holds the last two.
    return HumanPoseMask{{0xFFFFFFFFu, 0xFFFFFFFFu, 3u}};
}

void HandPoseReset(HandPose& hand)
{
    hand.grabX = XformIdentity();
    std::fill(std::begin(hand.doFArray), std::end(hand.doFArray), 0.0f);
    std::fill(std::begin(hand.override), std::end(hand.override), 0.0f);
}

// Copies the finger values alone; the destination keeps its own grab transform and overrides.
void HandPoseCopy(const HandPose& source, HandPose& destination)
{
    std::copy(std::begin(source.doFArray), std::end(source.doFArray), destination.doFArray);
}

// Sets the whole pose, including goal weights, hints, look-at and the hands' grab transforms and
// overrides. The two clear functions below leave those as they are, so a new pose has to come
// through here first.
void InitHumanPose(HumanPose& pose)
{
    SetRotationsAndIdentity(pose, QuatIdentity());
    for (HumanGoal& goal : pose.goals)
    {
        goal.weightT = 0;
        goal.weightR = 0;
        goal.hintT = Zero4();
        goal.hintWeight = 0;
    }
    HandPoseReset(pose.leftHandPose);
    HandPoseReset(pose.rightHandPose);
    pose.lookAtPosition = Zero4();
    pose.lookAtWeight = Zero4();
    ClearValues(pose);
}

// Leaves a valid rest pose: identity transforms and zero values.
void ClearHumanPose(HumanPose& pose)
{
    SetRotationsAndIdentity(pose, QuatIdentity());
    ClearValues(pose);
}

// The rotations are zero quaternions afterwards, which are no rotations yet. They become usable
// once FinishHumanPoseBlend has normalised them.
void ClearHumanPoseForBlend(HumanPose& pose)
{
    SetRotationsAndIdentity(pose, Zero4());
    ClearValues(pose);
}

// skipTransforms lets the arithmetic below store its values without overwriting the transforms it
// has already computed. Goal weights, hints and look-at are not copied in either case.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool skipTransforms)
{
    ForEachValue(destination, source, [](float& to, float from) { to = from; });
    if (!skipTransforms)
        ForEachTransform(destination, source, [](Xform& to, const Xform& from) { to = from; });
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // With every bit set nothing would be reset, so the plain copy gives the same result without
    // testing bits.
    if (mask == FullHumanPoseMask())
        CopyHumanPose(destination, source);
    else
        CopyOrResetParts(destination, &source, mask);
}

void ApplyHumanPoseMask(HumanPose& pose, const HumanPoseMask& mask)
{
    CopyOrResetParts(pose, nullptr, mask);
}

// Transforms are composed, a first and then b, so the order of the arguments matters for them; the
// values are simply summed.
void AddHumanPose(HumanPose& result, const HumanPose& a, const HumanPose& b)
{
    result.rootX = XformMul(a.rootX, b.rootX);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        result.goals[g].goalX = XformMul(a.goals[g].goalX, b.goals[g].goalX);
    // The sum is built in a copy and written to result last, so result may be a or b itself.
    HumanPose sum = a;
    ForEachValue(sum, b, [](float& to, float from) { to = to + from; });
    CopyHumanPose(result, sum, true);
}

// Gives a relative to b. The offset is expressed in b's own frame: with b turned 90 degrees about
// z, a difference of (0, 2, 0) becomes (2, 0, 0). Scale is not compared and comes out as one.
void SubtractHumanPose(HumanPose& result, const HumanPose& a, const HumanPose& b)
{
    auto relative = [](const Xform& x, const Xform& reference)
    {
        const float4 conj = QuatConj(reference.q);
        return Xform{QuatRotate(conj, x.t - reference.t), Normalize(QuatMul(conj, x.q)), Splat(1.0f)};
    };
    result.rootX = relative(a.rootX, b.rootX);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        result.goals[g].goalX = relative(a.goals[g].goalX, b.goals[g].goalX);
    HumanPose difference = a;
    ForEachValue(difference, b, [](float& to, float from) { to = to - from; });
    CopyHumanPose(result, difference, true);
}

// Weight 0.5 turns a muscle value of 0.8 into 0.4 and halves the root and goal offsets; their
// rotations go through QuatWeight, since scaling a quaternion's lanes would not give a smaller
// turn.
void WeightHumanPose(HumanPose& result, const HumanPose& pose, float w)
{
    result.rootX = ScaledRotationXform(pose.rootX, w);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        result.goals[g].goalX = ScaledRotationXform(pose.goals[g].goalX, w);
    HumanPose weighted = pose;
    ForEachValue(weighted, pose, [w](float& to, float from) { to = from * w; });
    CopyHumanPose(result, weighted, true);
}

void MirrorHumanPose(HumanPose& pose)
{
    // These 18 muscles keep their slots and change sign where the movement has a side: a bend to
    // the front stays, a bend or twist to one side flips.
    for (int32_t m = 0; m < 18; ++m)
        pose.muscles[m] *= kMirrorSigns[m];
    // Arms, 9 muscles a side, and then legs, 8 a side, trade places without a change of sign.
    std::swap_ranges(pose.muscles + 34, pose.muscles + 43, pose.muscles + 43);
    std::swap_ranges(pose.muscles + 18, pose.muscles + 26, pose.muscles + 26);

    std::swap(pose.goals[kLeftFootGoal].goalX, pose.goals[kRightFootGoal].goalX);
    std::swap(pose.goals[kLeftHandGoal].goalX, pose.goals[kRightHandGoal].goalX);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
    {
        Xform& x = pose.goals[g].goalX;
        x.t[0] = -x.t[0];
        // Feet come before hands in the goal order. After the reflection each goal is turned by
        // half a turn about its own axis, y for feet and z for hands. The reflection turns that
        // half turn into its inverse, so mirroring twice gives the first rotation back.
        const float4 axis = g < kLeftHandGoal ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
        x.q = Normalize(QuatMul(MirrorRotation(x.q), axis));
    }
    // The root has no partner to swap with and takes no extra half turn; it is just reflected.
    pose.rootX.t[0] = -pose.rootX.t[0];
    pose.rootX.q = MirrorRotation(pose.rootX.q);

    std::swap_ranges(pose.leftHandPose.doFArray, pose.leftHandPose.doFArray + kHandDoFCount,
                     pose.rightHandPose.doFArray);
    // The x lane flips for every entry; the spine, chest and neck entries then keep their slots
    // while the leg and shoulder pairs are exchanged.
    for (float4& dof : pose.translationDoF)
        dof[0] = -dof[0];
    std::swap(pose.translationDoF[3], pose.translationDoF[4]);
    std::swap(pose.translationDoF[5], pose.translationDoF[6]);
}

// sum has to start from ClearHumanPoseForBlend. Scale is not accumulated and stays at the one set
// there.
void AccumulateHumanPose(HumanPose& sum, const HumanPose& pose, float w)
{
    ForEachValue(sum, pose, [w](float& to, float from) { to += w * from; });
    ForEachTransform(sum, pose,
                     [w](Xform& to, const Xform& from)
                     {
                         to.t += Splat(w) * from.t;
                         // q and -q are the same rotation but would cancel in a sum, so each
                         // source is first brought to the side of what has been gathered so far.
                         to.q += Splat(w) * SameHemisphere(to.q, from.q);
                     });
}

// Weight missing from 1 is filled with the identity rotation: a total of 0.75 adds 0.25 to w
// before normalising, and a total of 0 leaves the identity. Offsets and values need no filling, as
// their rest is zero, and they are not divided by the total, so a total above 1 leaves them
// enlarged.
void FinishHumanPoseBlend(HumanPose& pose, float totalWeight)
{
    const float4 rest = float4{0, 0, 0, Clamp(1.0f - totalWeight, 0.0f, 1.0f)};
    pose.rootX.q = Normalize(pose.rootX.q + rest);
    for (HumanGoal& goal : pose.goals)
        goal.goalX.q = Normalize(goal.goalX.q + rest);
}

void BlendHumanPoseLayer(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w)
{
    // Written this way round so that a weight that is not a number also leaves the pose alone.
    if (!(w > 0.0f))
        return;
    // Full weight copies the parts exactly, and a weight above 1 does not overshoot the source.
    if (w >= 1.0f)
    {
        ForEachMaskedPart(
            destination, source, mask, [](Xform& to, const Xform& from) { to = from; },
            [](float& to, float from) { to = from; }, [](float4& to, float4 from) { to = from; });
        return;
    }
    const float4 wv = Splat(w);
    // Moves each masked part towards the source: a muscle at 0.2 with source 0.6 and w = 0.25
    // becomes 0.15 + 0.15 = 0.3.
    ForEachMaskedPart(
        destination, source, mask,
        [wv](Xform& to, const Xform& from)
        {
            to.t = to.t + wv * (from.t - to.t);
            to.s = to.s + wv * (from.s - to.s);
            // Interpolates lane by lane along the shorter way round; the result is no longer of
            // unit length, hence the Normalize.
            to.q = Normalize(to.q + wv * (SameHemisphere(to.q, from.q) - to.q));
        },
        [w](float& to, float from) { to = (1.0f - w) * to + w * from; },
        [w](float4& to, float4 from) { to = Splat(1.0f - w) * to + Splat(w) * from; });
}

// Adds the source as an offset on top of the destination. The weight is not capped, so w = 2 adds
// a muscle value twice.
void AddHumanPoseLayer(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w)
{
    if (!(w > 0.0f))
        return;
    const float4 wv = Splat(w);
    ForEachMaskedPart(
        destination, source, mask,
        [w, wv](Xform& to, const Xform& from)
        {
            // The source's offset lies in the destination's frame, so it is scaled and rotated by
            // it. This must come before the next line, which changes the rotation used here.
            to.t = to.t + QuatRotate(to.q, wv * from.t * to.s);
            to.q = Normalize(QuatMul(to.q, QuatWeight(from.q, w)));
        },
        [w](float& to, float from) { to += w * from; }, [wv](float4& to, float4 from) { to += wv * from; });
}
} // namespace kinrova
