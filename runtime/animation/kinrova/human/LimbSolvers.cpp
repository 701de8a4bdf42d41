/*
 * Adjusts a posed limb: it lengthens the limb, bends it to a goal, turns it towards a hint, and
 * moves twist between neighbouring bones. Each solver measures the limb from the global pose,
 * edits local transforms and then refreshes the global entries it made stale, so global must match
 * local along the limb on entry. Where a rotation is worked out in global space, it is written
 * there first and the local one is derived from it through the parent. The twist functions replace
 * one global rotation by identity to work relative to it, so the global pose has to be rebuilt
 * before it is read as skeleton space again.
 */
#include "runtime/animation/kinrova/human/LimbSolvers.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "runtime/animation/kinrova/math/Approximations.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"

namespace kinrova
{
using namespace math;

namespace
{
constexpr float kDegreesPerRadian = 57.29578f;

float Length(float4 v)
{
    return Length3(v);
}

// Lane w is not tested, so a goal may carry anything there.
bool IsFinite(float4 v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool IsNode(const Skeleton& skeleton, int32_t node)
{
    return node >= 0 && uint32_t(node) < skeleton.NodeCount();
}

bool IsLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end)
{
    return IsNode(skeleton, top) && IsNode(skeleton, middle) && IsNode(skeleton, end);
}

// b, or -b when it lies on the other hemisphere from a.
float4 Near(float4 a, float4 b)
{
    return SameHemisphere(a, b);
}

// Splits x into exponent and mantissa, 2^e · (1 + f), and fits log2(1 + f) with a cubic that is 0
// at f = 0 and about 1 at f = 1, so neighbouring exponents join up. Zero has exponent bits 0 and
// gives -127 rather than minus infinity.
float Log2Approx(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const float e = float(int32_t((bits >> 23) & 0xFF) - 127);
    const uint32_t mantissaBits = (bits & 0x7FFFFF) | 0x3F800000;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, sizeof(mantissa));
    const float f = mantissa - 1;
    return e + f * 1.4379071f + f * f * (0.19438113f * f - 0.6322882f);
}

// Builds 2^floor(y) directly in the exponent bits and multiplies by a quadratic that runs from 1
// to about 2 over the fraction. The caller must keep y at -127 or above, or the exponent field
// would go negative; at exactly -127 the bits are all 0 and so is the result.
float Exp2Approx(float y)
{
    const float whole = std::floor(y);
    const float r = y - whole;
    const uint32_t bits = uint32_t(int32_t(whole) + 127) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    return power * (1 + 0.6822701f * r + 0.31772992f * r * r);
}

void Refresh(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t upper,
             int32_t lower)
{
    ComputeGlobalChain(skeleton, local, global, lower, upper);
}

// The node's local rotation from its (changed) global one.
void LocalRotationFromGlobal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                             int32_t node)
{
    ComputeLocalRotationChain(skeleton, global, local, node, node);
}
} // namespace

// The ends are exact: w = 0 gives log2(1) = 0 and returns 1, while w = 1 gives 4 · -127, is held
// at -127 and returns 0. In between, w = 0.5 gives 2^-4 = 0.0625.
float FourthPowerOfRest(float w)
{
    const float y = 4 * Log2Approx(1 - w);
    return Exp2Approx(y < -127.0f ? -127.0f : y);
}

void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 target,
                 float stretch, SkeletonPose& local, SkeletonPose& global)
{
    // A positive stretch is also what makes the division by 2 · stretch below possible.
    if (!IsLimb(skeleton, top, middle, end) || !IsFinite(target) || !std::isfinite(stretch) || stretch <= 0)
        return;
    const float4 topT = global[size_t(top)].t;
    const float upper = Length(global[size_t(middle)].t - topT);
    const float lower = Length(global[size_t(end)].t - global[size_t(middle)].t);
    if (!(upper > 0) || !(lower > 0))
        return;
    const float ratio = Length(target - topT) / (upper + lower);
    if (!(ratio > 1 - stretch))
        return;
    // x runs from 0 at ratio 1 - stretch to 1 at ratio 1 + stretch, and its square makes the
    // lengthening start without a jump. With stretch 0.1, a target at ratio 1.0 gives x = 0.5 and
    // factor 1.025; at 1.1 or beyond the factor stays at 1.1.
    const float x = Clamp((ratio - (1 - stretch)) / (2 * stretch), 0.0f, 1.0f);
    const float4 factor = Splat(1 + stretch * x * x);
    const float4 keepW{1, 1, 1, 0};
    const float4 wOnly{0, 0, 0, 1};
    for (int32_t node : {middle, end})
    {
        // Scaling the local offsets lengthens the bones without touching a rotation; lane w of the
        // translation is put back unscaled.
        float4& t = local[size_t(node)].t;
        t = t * factor * keepW + t * wOnly;
    }
    Refresh(skeleton, local, global, middle, end);
}

// Works in two stages: the middle joint sets the top-to-end distance, then the top joint swings
// the end onto the line to the goal. The order matters, because the swing is measured from where
// the end lies after the weighted bend.
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 goal,
                      SkeletonPose& local, SkeletonPose& global, float weight)
{
    if (!IsLimb(skeleton, top, middle, end) || !IsFinite(goal))
        return;
    const float w = std::isnan(weight) ? 0.0f : Clamp(weight, 0.0f, 1.0f);
    const float4 topT = global[size_t(top)].t;
    const float a = Length(global[size_t(middle)].t - topT);
    const float b = Length(global[size_t(end)].t - global[size_t(middle)].t);
    const float l = Length(goal - topT);
    if (!(a > 0) || !(b > 0) || !(l > 0))
        return;

    // Both rotations are kept because the weight blends between them and the solved ones at the
    // end of each stage.
    const float4 savedTop = local[size_t(top)].q;
    const float4 savedMiddle = local[size_t(middle)].q;
    const float4 bend = GetJointDoF(skeleton, local, middle);
    // The middle joint starts from an adjusted bend: lane 1 is cleared and lane 2 reduced. The
    // refresh must follow before the end position is read; a and b stay valid, since a rotation
    // does not change bone lengths.
    SetJointDoF(skeleton, local, float4{bend[0], 0, 0.9f * bend[2], 0}, middle);
    Refresh(skeleton, local, global, middle, end);

    const float4 upper = global[size_t(middle)].t - topT;
    const float4 lower = global[size_t(end)].t - global[size_t(middle)].t;
    const float c = Length(global[size_t(end)].t - topT);
    // Law of cosines for the inner angle at the middle joint, now and as the goal needs it. With a
    // = b = 1, c² = 3 and l = 1 the angles are 120 and 60 degrees, so theta is 60 degrees and
    // closes the joint further. The clamp turns a goal beyond a + b into a straight limb, and one
    // nearer than |a - b| into a fully folded one.
    const float cosNow = Clamp((a * a + b * b - c * c) / (a * b) / 2, -1.0f, 1.0f);
    const float cosGoal = Clamp((a * a + b * b - l * l) / (a * b) / 2, -1.0f, 1.0f);
    const float theta = AcosApprox(cosNow) - AcosApprox(cosGoal);
    const float4 axis = Normalize(Cross(upper, lower));
    float4 turn = axis * Splat(SinApprox(theta / 2));
    turn[3] = CosApprox(theta / 2);
    global[size_t(middle)].q = Normalize(QuatMul(turn, global[size_t(middle)].q));
    LocalRotationFromGlobal(skeleton, global, local, middle);

    // Normalised linear blend from the saved bend to the solved one; the sign is matched first
    // because q and -q are the same rotation but would blend the long way round.
    const float4 bent = Near(savedMiddle, local[size_t(middle)].q);
    local[size_t(middle)].q = Normalize(savedMiddle + (bent - savedMiddle) * Splat(w));
    Refresh(skeleton, local, global, middle, end);

    const float4 reach = QuatShortestArc(global[size_t(end)].t - topT, goal - topT);
    global[size_t(top)].q = Normalize(QuatMul(reach, global[size_t(top)].q));
    LocalRotationFromGlobal(skeleton, global, local, top);
    const float4 turned = local[size_t(top)].q;
    const float4 saved = Near(turned, savedTop);
    // The top joint follows the weight much faster than the middle one: at w = 0.5 only 0.0625 of
    // the saved rotation is left in the blend, so the end already points nearly at the goal.
    local[size_t(top)].q = Normalize(turned + (saved - turned) * Splat(FourthPowerOfRest(w)));
    Refresh(skeleton, local, global, top, end);
}

// Compares the middle joint and the hint by their offsets perpendicular to the top-to-end axis.
// The turn between two such offsets is about that axis, so the end joint keeps its position.
// Weight is used unclamped.
void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 hint,
                   SkeletonPose& local, SkeletonPose& global, float weight, float threshold)
{
    if (!IsLimb(skeleton, top, middle, end) || !IsFinite(hint))
        return;
    const float d = std::isnan(weight) ? 0.0f : weight;
    const float4 topT = global[size_t(top)].t;
    const float4 reach = global[size_t(end)].t - topT;
    const float u = Length(reach);
    if (!(u > 0))
        return;
    const float4 axis = reach / Splat(u);
    const float4 toMiddle = global[size_t(middle)].t - topT;
    const float4 bendOffset = toMiddle - axis * Splat(Dot3(toMiddle, axis));
    const float k = Length(bendOffset);
    if (!(k > 0))
        return;
    const float4 toHint = hint - topT;
    const float4 hintOffset = toHint - axis * Splat(Dot3(toHint, axis));
    if (!(Length(hintOffset) > 0))
        return;
    const float limit =
        (Length(toMiddle) + Length(global[size_t(end)].t - global[size_t(middle)].t)) * threshold;
    if (!(k > limit))
        return;
    // Fades the turn in as the bend k grows from limit to 2 · limit, where a nearly straight limb
    // has no steady bend direction: limit 0.1 and k 0.15 give half the weight. A threshold of 0
    // gives the full weight for any bend.
    const float share = d * (k > 2 * limit ? 1.0f : 1.0f - (2 * limit - k) / limit);
    const float lengths = Sqrt(Dot3(bendOffset, bendOffset) * Dot3(hintOffset, hintOffset));
    // Unnormalised half-angle quaternion. The share scales the tangent of the half angle, not the
    // angle: a hint 90 degrees away with share 0.5 turns by about 53 degrees.
    float4 r = Cross(bendOffset, hintOffset) * Splat(share);
    r[3] = Dot3(bendOffset, hintOffset) + lengths;
    if (!(r[3] > 1e-6f * lengths))
    {
        // A hint straight opposite the bend: the half turn about the limb's
        // axis, which the sum above tends to but cannot reach.
        if (!(share > 0))
            return;
        // Any positive share takes this half turn whole.
        r = axis;
        r[3] = 0;
    }
    global[size_t(top)].q = Normalize(QuatMul(Normalize(r), global[size_t(top)].q));
    LocalRotationFromGlobal(skeleton, global, local, top);
    Refresh(skeleton, local, global, top, end);
}

namespace
{
// The nodes one twist step works on, filled by FindTwistPair; the skeleton pointer is borrowed
// from the human.
struct TwistPair
{
    const Skeleton* skeleton = nullptr;
    int32_t parent = -1;
    int32_t child = -1;
    int32_t frame = -1; // the parent's parent, -1 at a root
};

// False when the human lacks either bone.
bool FindTwistPair(const Human& human, int32_t parentBone, int32_t childBone, TwistPair& pair)
{
    if (parentBone < 0 || parentBone >= kHumanBoneCount || childBone < 0 || childBone >= kHumanBoneCount)
        return false;
    pair.skeleton = human.skeleton.Get();
    if (pair.skeleton == nullptr)
        return false;
    pair.parent = human.boneIndex[parentBone];
    pair.child = human.boneIndex[childBone];
    if (!IsNode(*pair.skeleton, pair.parent) || !IsNode(*pair.skeleton, pair.child))
        return false;
    pair.frame = pair.skeleton->Parent(pair.parent);
    return true;
}

// The parent's parent becomes an unrotated frame and the pair is refreshed
// below it.
void EnterFrame(const TwistPair& pair, const SkeletonPose& local, SkeletonPose& global)
{
    if (pair.frame >= 0)
        global[size_t(pair.frame)].q = QuatIdentity();
    Refresh(*pair.skeleton, local, global, pair.parent, pair.child);
}

// The child is turned back to h in the frame and its local rotation follows.
void RestoreChild(const TwistPair& pair, SkeletonPose& local, SkeletonPose& global, float4 h)
{
    global[size_t(pair.child)].q = h;
    LocalRotationFromGlobal(*pair.skeleton, global, local, pair.child);
}
} // namespace

// Scales lane 0 of the parent's degrees of freedom, then gives the child the global rotation it
// had before, so what the parent lost appears in the child's local rotation. Share 1 keeps the
// parent's twist and 0 removes it.
void TwistSolve(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t parentBone,
                int32_t childBone, float share)
{
    TwistPair pair;
    if (!FindTwistPair(human, parentBone, childBone, pair) || !std::isfinite(share))
        return;
    const Skeleton& skeleton = *pair.skeleton;
    EnterFrame(pair, local, global);
    // Taken after EnterFrame and before the parent changes, so h is the child's orientation
    // relative to the frame.
    const float4 h = global[size_t(pair.child)].q;
    const float4 entry = local[size_t(pair.parent)].q;
    float4 dof = GetJointDoF(skeleton, local, pair.parent);
    dof[0] *= share;
    SetJointDoF(skeleton, local, dof, pair.parent);
    AlignTwistAxis(skeleton, entry, local[size_t(pair.parent)].q, pair.parent);
    Refresh(skeleton, local, global, pair.parent, pair.child);
    RestoreChild(pair, local, global, h);
}

void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t parentBone,
                      int32_t childBone, int32_t iterations, float toleranceDegrees)
{
    TwistPair pair;
    if (!FindTwistPair(human, parentBone, childBone, pair))
        return;
    const Skeleton& skeleton = *pair.skeleton;
    const JointAxes* childAxes = NodeAxes(skeleton, pair.child);
    if (childAxes == nullptr)
        return;
    const JointAxes* parentAxes = NodeAxes(skeleton, pair.parent);
    EnterFrame(pair, local, global);
    const float4 h = global[size_t(pair.child)].q;
    const float4 entry = local[size_t(pair.parent)].q;
    float previousError = 0;
    for (int32_t i = 0; i < iterations; ++i)
    {
        const float4 r = Normalize(
            QuatMul(QuatMul(QuatConj(childAxes->preQ), local[size_t(pair.child)].q), childAxes->postQ));
        const float rw = r[3] == 0.0f ? 1e-6f : r[3];
        const float x = r[0] / rw, y = r[1] / rw, z = r[2] / rw;
        // Splits r into swing (0, swingY, swingZ, 1) times twist (x, 0, 0, 1). For x = 1, y = z =
        // 0.5 the swing is (0, 0, 0.5) and the twist 2 · atan(1), or 90 degrees.
        const float swingY = (y - x * z) / (1 + x * x);
        const float swingZ = (z + x * y) / (1 + x * x);
        const float error = std::fabs(2 * std::atan(x)) * kDegreesPerRadian;
        // Growth counts only from the third pass, because the first one resets both joints and its
        // error says nothing about convergence.
        if (error < toleranceDegrees || (i > 1 && error > previousError))
            break;
        previousError = error;
        if (i == 0)
        {
            // The first pass starts both joints from zero degrees of freedom, so the parent takes
            // up the whole rotation. Later passes strip only the child's twist and keep its swing.
            local[size_t(pair.parent)].q =
                parentAxes != nullptr ? ZeroDoFRotation(*parentAxes) : QuatIdentity();
            local[size_t(pair.child)].q = ZeroDoFRotation(*childAxes);
            Refresh(skeleton, local, global, pair.parent, pair.child);
        }
        else
        {
            local[size_t(pair.child)].q =
                Normalize(QuatMul(QuatMul(childAxes->preQ, Normalize(float4{0, swingY, swingZ, 1})),
                                  QuatConj(childAxes->postQ)));
            Refresh(skeleton, local, global, pair.child, pair.child);
        }
        float4& parentQ = local[size_t(pair.parent)].q;
        // Turns the parent so that the child lands on h again. This can be applied to the local
        // rotation directly because the frame above it is unrotated.
        parentQ = Normalize(QuatMul(QuatMul(h, QuatConj(global[size_t(pair.child)].q)), parentQ));
        AlignTwistAxis(skeleton, entry, parentQ, pair.parent);
        Refresh(skeleton, local, global, pair.parent, pair.child);
        RestoreChild(pair, local, global, h);
    }
}

// Within each limb the outer pair goes first. In the other order, twist handed from the upper bone
// to the lower one would be split again with the hand or foot. A pair with a missing bone is
// skipped and the rest still run.
void DistributeLimbTwist(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    const struct
    {
        int32_t parent, child;
        float share;
    } steps[] = {
        {kLeftLowerArm, kLeftHand, human.forearmTwist},
        {kLeftUpperArm, kLeftLowerArm, human.upperArmTwist},
        {kRightLowerArm, kRightHand, human.forearmTwist},
        {kRightUpperArm, kRightLowerArm, human.upperArmTwist},
        {kLeftLowerLeg, kLeftFoot, human.lowerLegTwist},
        {kLeftUpperLeg, kLeftLowerLeg, human.upperLegTwist},
        {kRightLowerLeg, kRightFoot, human.lowerLegTwist},
        {kRightUpperLeg, kRightLowerLeg, human.upperLegTwist},
    };
    for (const auto& step : steps)
        TwistSolve(human, local, global, step.parent, step.child, step.share);
}
} // namespace kinrova
