// The humanoid model's tables and the human pose algebra.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "runtime/animation/kinrova/human/Human.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "tests/support/animation/AnimationBuilder.h"

namespace HumanPoseTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::MakeTestHumanPose;

void ExpectNear4(float4 a, float4 b, float tolerance, const std::string& what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << what << " lane " << i;
}

// Covers muscles, fingers and translation offsets; root, goals and weights are left out. A
// tolerance of 0 demands equal values.
void ExpectSameValues(const HumanPose& a, const HumanPose& b, float tolerance)
{
    for (int m = 0; m < kHumanMuscleCount; ++m)
        EXPECT_NEAR(a.muscles[m], b.muscles[m], tolerance) << "muscle " << m;
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        EXPECT_NEAR(a.leftHandPose.doFArray[i], b.leftHandPose.doFArray[i], tolerance) << "left finger " << i;
        EXPECT_NEAR(a.rightHandPose.doFArray[i], b.rightHandPose.doFArray[i], tolerance)
            << "right finger " << i;
    }
    for (int i = 0; i < kTranslationDoFCount; ++i)
        ExpectNear4(a.translationDoF[i], b.translationDoF[i], tolerance,
                    "translation DoF " + std::to_string(i));
}

// The root quaternion has to match in sign too, while goal quaternions are first brought to one
// hemisphere. Scales, weights and hints are not compared.
void ExpectSameTransforms(const HumanPose& a, const HumanPose& b, float tolerance)
{
    ExpectNear4(a.rootX.t, b.rootX.t, tolerance, "root t");
    ExpectNear4(a.rootX.q, b.rootX.q, tolerance, "root q");
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        ExpectNear4(a.goals[g].goalX.t, b.goals[g].goalX.t, tolerance, "goal t " + std::to_string(g));
        ExpectNear4(SameHemisphere(a.goals[g].goalX.q, b.goals[g].goalX.q), a.goals[g].goalX.q, tolerance,
                    "goal q " + std::to_string(g));
    }
}

TEST(HumanModel, TheTablesMatchTheBoneLayout)
{
    EXPECT_EQ(offsetof(HumanPose, goals), 80u);
    EXPECT_EQ(offsetof(HumanPose, muscles), 752u);
    EXPECT_EQ(offsetof(HumanGoal, hintT), 64u);
    const int32_t bones[] = {7, 8, 9, 1, 2, 11, 12}, parents[] = {0, 7, 8, 0, 0, 8, 8};
    for (int i = 0; i < kTranslationDoFCount; ++i)
    {
        EXPECT_EQ(TranslationDoFBone(i), bones[i]);
        EXPECT_EQ(TranslationDoFParent(i), parents[i]);
    }
    EXPECT_EQ(TranslationDoFBone(7), -1);
    EXPECT_EQ(TranslationDoFBone(-1), -1);
    EXPECT_STREQ(HumanBoneName(23), "Jaw");
    EXPECT_STREQ(MuscleName(51), "Right Hand In-Out");
    EXPECT_STREQ(MuscleName(21), "Left Lower Leg Stretch");
    struct Lanes
    {
        int32_t bone, x, y, z;
    };
    // Muscle index for each rotation axis of a bone, with -1 where the axis has no muscle. The
    // upper leg counts z 18, y 19, x 20; the lower leg has no y, so its x follows z directly, 21
    // then 22.
    const Lanes lanes[] = {{kHips, -1, -1, -1},      {kLeftUpperLeg, 20, 19, 18}, {kLeftLowerLeg, 22, -1, 21},
                           {kRightFoot, -1, 32, 31}, {kLeftToes, -1, -1, 25},     {kJaw, 17, 16, -1}};
    for (const Lanes& l : lanes)
    {
        EXPECT_EQ(BoneMuscle(l.bone, 0), l.x) << l.bone;
        EXPECT_EQ(BoneMuscle(l.bone, 1), l.y) << l.bone;
        EXPECT_EQ(BoneMuscle(l.bone, 2), l.z) << l.bone;
    }
    const HumanPoseMask full = FullHumanPoseMask();
    EXPECT_EQ(full.words[0], 0xFFFFFFFFu);
    EXPECT_EQ(full.words[1], 0xFFFFFFFFu);
    // The mask has 66 bits: two full words of 32 and two bits left over, so the third word is
    // binary 11 and bit 65 is the last.
    EXPECT_EQ(full.words[2], 3u);
    EXPECT_TRUE(full.Test(65));
    EXPECT_TRUE(MaskHasLeftFootGoal(full) && MaskHasRightFootGoal(full));
}

TEST(HumanPoseAlgebra, InitAndClearSetWhatTheyOwn)
{
    HumanPose pose = MakeTestHumanPose(1);
    ClearHumanPose(pose);
    EXPECT_EQ(pose.goals[2].weightT, 0.75f) << "weights survive a clear";
    EXPECT_EQ(pose.muscles[5], 0.0f);
    EXPECT_EQ(pose.goals[1].goalX.q[3], 1.0f);
    // For a blend the quaternions start at all zeros, w included, because weighted rotations are
    // summed onto them; an identity start would add a rotation that no input supplied.
    ClearHumanPoseForBlend(pose);
    EXPECT_EQ(pose.rootX.q[3], 0.0f);
    InitHumanPose(pose);
    EXPECT_EQ(pose.goals[2].weightT, 0.0f);
    EXPECT_EQ(pose.lookAtWeight[3], 0.0f);
    EXPECT_EQ(pose.leftHandPose.grabX.q[3], 1.0f);
}

TEST(HumanPoseAlgebra, AFullMaskCopiesWhatCopyCopiesAndAClearHandBitZeroesItsFingers)
{
    const HumanPose source = MakeTestHumanPose(2);
    // Both targets start from the same seed, so fields that neither copy writes are equal too and
    // the whole structs can be compared byte for byte.
    HumanPose copied = MakeTestHumanPose(3), masked = MakeTestHumanPose(3);
    CopyHumanPose(copied, source);
    CopyHumanPoseMasked(masked, source, FullHumanPoseMask());
    EXPECT_EQ(std::memcmp(&copied, &masked, sizeof(HumanPose)), 0);
    EXPECT_EQ(copied.goals[0].weightT, MakeTestHumanPose(3).goals[0].weightT) << "weights are never copied";

    HumanPoseMask noLeftHand = FullHumanPoseMask();
    noLeftHand.Set(kMaskLeftHandBit, false);
    noLeftHand.Set(kMaskFirstMuscleBit + 4, false);
    noLeftHand.Set(kMaskFirstGoalBit + kRightHandGoal, false);
    // The target already holds the source's values from the first copy, so the zeros below prove
    // that a clear bit writes zero instead of leaving the target as it was.
    CopyHumanPoseMasked(masked, source, noLeftHand);
    EXPECT_EQ(masked.leftHandPose.doFArray[7], 0.0f);
    EXPECT_EQ(masked.rightHandPose.doFArray[7], source.rightHandPose.doFArray[7]);
    EXPECT_EQ(masked.muscles[4], 0.0f);
    EXPECT_EQ(masked.muscles[5], source.muscles[5]);
    EXPECT_EQ(masked.goals[kRightHandGoal].goalX.t[0], 0.0f);

    HumanPose applied = source;
    ApplyHumanPoseMask(applied, noLeftHand);
    EXPECT_EQ(applied.leftHandPose.doFArray[0], 0.0f);
    EXPECT_EQ(applied.muscles[5], source.muscles[5]);
}

TEST(HumanPoseAlgebra, MirroringTwiceRestoresThePose)
{
    const HumanPose original = MakeTestHumanPose(4);
    HumanPose pose = original;
    MirrorHumanPose(pose);
    // Left leg muscle 18 pairs with right leg muscle 26, eight further on. Partners swap without a
    // sign change, whereas muscle 1 has no partner and is negated.
    EXPECT_EQ(pose.muscles[18], original.muscles[26]) << "legs swap sides";
    EXPECT_EQ(pose.muscles[1], -original.muscles[1]);
    EXPECT_EQ(pose.goals[kLeftHandGoal].goalX.t[0], -original.goals[kRightHandGoal].goalX.t[0]);
    EXPECT_EQ(pose.leftHandPose.doFArray[3], original.rightHandPose.doFArray[3]);
    MirrorHumanPose(pose);
    ExpectSameValues(pose, original, 0.0f);
    ExpectSameTransforms(pose, original, 1e-6f);
}

TEST(HumanPoseAlgebra, ABlendAfterOneQuarterIsThreeQuartersIdentity)
{
    const HumanPose input = MakeTestHumanPose(5);
    HumanPose sum;
    InitHumanPose(sum);
    ClearHumanPoseForBlend(sum);
    AccumulateHumanPose(sum, input, 0.25f);
    FinishHumanPoseBlend(sum, 0.25f);
    // The 0.75 of weight that no input supplied counts as identity. For q = (0, 0, 0.6, 0.8) the
    // sum is (0, 0, 0.15, 0.95), normalised to about (0, 0, 0.156, 0.988).
    const float4 expected = Normalize(Splat(0.25f) * input.rootX.q + float4{0, 0, 0, 0.75f});
    ExpectNear4(sum.rootX.q, expected, 1e-6f, "root");
    EXPECT_FLOAT_EQ(sum.muscles[10], 0.25f * input.muscles[10]);
    EXPECT_FLOAT_EQ(sum.rootX.t[0], 0.25f * input.rootX.t[0]);

    // Opposite rotations on one hemisphere; a total of 1 only normalises.
    HumanPose opposite = input;
    // Negating all four lanes keeps the rotation. Summed as they stand, 0.5q and -0.5q would
    // cancel to zero and leave nothing to normalise, so the second has to be flipped onto the side
    // of the first.
    opposite.rootX.q = -input.rootX.q;
    ClearHumanPoseForBlend(sum);
    AccumulateHumanPose(sum, input, 0.5f);
    AccumulateHumanPose(sum, opposite, 0.5f);
    FinishHumanPoseBlend(sum, 1.0f);
    ExpectNear4(sum.rootX.q, input.rootX.q, 1e-6f, "hemisphere");
}

TEST(HumanPoseAlgebra, SubtractingAPoseFromItselfGivesIdentityAndAddingItBackRestores)
{
    const HumanPose a = MakeTestHumanPose(6), b = MakeTestHumanPose(7);
    HumanPose zero;
    InitHumanPose(zero);
    SubtractHumanPose(zero, a, a);
    ExpectNear4(zero.rootX.t, Zero4(), 1e-6f, "root t");
    ExpectNear4(zero.rootX.q, QuatIdentity(), 1e-6f, "root q");
    EXPECT_EQ(zero.muscles[3], 0.0f);

    HumanPose difference = a, restored = a;
    // The difference is a relative to b, so b is the base when adding it back. Quaternion products
    // depend on their order, so the add must put the rotation back on the side where the
    // subtraction took it off.
    SubtractHumanPose(difference, a, b);
    AddHumanPose(restored, b, difference);
    ExpectSameValues(restored, a, 1e-6f);
    ExpectSameTransforms(restored, a, 1e-5f);

    HumanPose weighted = a;
    WeightHumanPose(weighted, a, 0.0f);
    ExpectNear4(weighted.goals[1].goalX.q, QuatIdentity(), 1e-6f, "weight 0");
    EXPECT_EQ(weighted.muscles[1], 0.0f);
}

TEST(HumanPoseAlgebra, LayersBlendAndAddOnlyTheirMaskedParts)
{
    const HumanPose source = MakeTestHumanPose(8);
    const HumanPose base = MakeTestHumanPose(9);
    HumanPose exact = base;
    BlendHumanPoseLayer(exact, source, FullHumanPoseMask(), 1.0f);
    ExpectSameValues(exact, source, 0.0f);
    // A weighted sum that is then normalised could differ in the last bits, so bytes are compared
    // to show that weight 1 takes the source as it is.
    EXPECT_EQ(std::memcmp(&exact.rootX, &source.rootX, sizeof(Xform)), 0) << "weight 1 copies exactly";

    HumanPoseMask muscles{{0, 0, 0}};
    muscles.Set(kMaskFirstMuscleBit + 2, true);
    HumanPose half = base;
    BlendHumanPoseLayer(half, source, muscles, 0.5f);
    EXPECT_FLOAT_EQ(half.muscles[2], 0.5f * base.muscles[2] + 0.5f * source.muscles[2]);
    // Parts outside the mask keep the base value here, whereas CopyHumanPoseMasked zeroes them.
    EXPECT_EQ(half.muscles[3], base.muscles[3]);
    EXPECT_EQ(half.rootX.t[0], base.rootX.t[0]);

    HumanPose none = base;
    BlendHumanPoseLayer(none, source, FullHumanPoseMask(), 0.0f);
    AddHumanPoseLayer(none, source, FullHumanPoseMask(), -1.0f);
    EXPECT_EQ(std::memcmp(&none, &base, sizeof(HumanPose)), 0);

    HumanPose added = base;
    AddHumanPoseLayer(added, source, muscles, 0.5f);
    // An additive layer leaves the base at full strength: base 0.4 and source 0.2 at weight 0.5
    // give 0.5, where a blend gives 0.3.
    EXPECT_FLOAT_EQ(added.muscles[2], base.muscles[2] + 0.5f * source.muscles[2]);
}
} // namespace
} // namespace HumanPoseTests
