#include <gtest/gtest.h>

#include <cmath>

#include "runtime/animation/kinrova/clip/ClipEvaluation.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace ClipValueAdjustmentTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::TestClip;

// A one-second clip of a float (1 to 3) and a rotation held only by Euler
// curves (0 to 90 degrees about y), sampled at its two ends.
class ClipValueAdjustment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Constant = CreateValueArrayConstant(kFloatType, 2, m_Allocator);
        m_Constant->m_ValueArray[1] = ValueConstant{2, 0, kQuaternionType, 0};
        m_Values = CreateValueArray(*m_Constant, m_Allocator);
        m_Mask = CreateValueArrayMask(*m_Constant, m_Allocator);
        ValueArrayMaskFill(*m_Mask, 1);
        m_Map = ValueArrayCurveMap{nullptr, &m_NoCurve,    &m_EulerCurve, &m_EulerOrder,
                                   nullptr, &m_FloatCurve, nullptr};
    }
    void TearDown() override
    {
        DestroyValueArrayMask(m_Mask, m_Allocator);
        DestroyValueArray(m_Values, m_Allocator);
        DestroyValueArrayConstant(m_Constant, m_Allocator);
    }
    static TestClip::Description Clip(bool references)
    {
        TestClip::Description d;
        d.denseCount = 4;
        d.framesPerSecond = 1;
        d.denseSamples = {1, 0, 0, 0, 3, 0, 90, 0};
        d.references = references;
        return d;
    }

    CountingAllocator m_Allocator;
    ValueArrayConstant* m_Constant = nullptr;
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_Mask = nullptr;
    int16_t m_FloatCurve = 0, m_NoCurve = -1, m_EulerCurve = 1, m_EulerOrder = 0;
    ValueArrayCurveMap m_Map{};
};

TEST_F(ClipValueAdjustment, ALoopBlendAddsTheStartStopDifferenceByTheNormalisedTime)
{
    TestClip clip(Clip(false));
    clip.Constant().looping = true;
    clip.Constant().blendLoop = true;
    m_Values->m_FloatValues[0] = 2.0f;
    const size_t live = m_Allocator.LiveCount();
    ASSERT_TRUE(
        AdjustClipValues(clip.Constant(), *m_Constant, m_Map, *m_Mask, 0.5f, false, *m_Values, m_Allocator));
    EXPECT_FLOAT_EQ(m_Values->m_FloatValues[0], 1.0f);
    // The rotation's start and stop come from its angles like its samples:
    // half of the way from the stop back to the start, about y.
    const float4 stop = EulerToQuaternion(float4{0, 90, 0, 0}, 0);
    float4 half = QuatConj(stop) * float4{0.5f, 0.5f, 0.5f, 1};
    half = Normalize(half);
    const float4 q = m_Values->m_QuaternionValues[0];
    EXPECT_NEAR(q[1], half[1], 1e-5f);
    EXPECT_NEAR(q[3], half[3], 1e-5f);
    EXPECT_LT(q[1], -0.4f);

    // Without the loop blend, or not looping, nothing moves.
    clip.Constant().blendLoop = false;
    m_Values->m_FloatValues[0] = 2.0f;
    EXPECT_TRUE(
        AdjustClipValues(clip.Constant(), *m_Constant, m_Map, *m_Mask, 0.5f, false, *m_Values, m_Allocator));
    EXPECT_EQ(m_Values->m_FloatValues[0], 2.0f);
    EXPECT_EQ(m_Allocator.LiveCount(), live);
}

TEST_F(ClipValueAdjustment, AnAdditiveEvaluationSubtractsTheReferenceInsideTheMask)
{
    TestClip clip(Clip(true)); // reference values equal to the start values
    const float4 stop = EulerToQuaternion(float4{0, 90, 0, 0}, 0);
    m_Values->m_FloatValues[0] = 2.5f;
    m_Values->m_QuaternionValues[0] = stop;
    ASSERT_TRUE(
        AdjustClipValues(clip.Constant(), *m_Constant, m_Map, *m_Mask, 0.5f, true, *m_Values, m_Allocator));
    EXPECT_FLOAT_EQ(m_Values->m_FloatValues[0], 1.5f);
    // The reference is the identity: the rotation only comes out normalised.
    EXPECT_NEAR(m_Values->m_QuaternionValues[0][1], Normalize(stop)[1], 1e-6f);

    // A clip without reference values subtracts its start; an unmasked value stays.
    TestClip plain(Clip(false));
    m_Mask->m_QuaternionValues[0] = 0;
    m_Values->m_FloatValues[0] = 2.5f;
    m_Values->m_QuaternionValues[0] = float4{0, 0, 0, 2};
    ASSERT_TRUE(
        AdjustClipValues(plain.Constant(), *m_Constant, m_Map, *m_Mask, 0, true, *m_Values, m_Allocator));
    EXPECT_FLOAT_EQ(m_Values->m_FloatValues[0], 1.5f);
    EXPECT_EQ(m_Values->m_QuaternionValues[0][3], 2.0f);
}

TEST_F(ClipValueAdjustment, AnAllocatorThatRunsOutChangesNothing)
{
    TestClip clip(Clip(true));
    m_Values->m_FloatValues[0] = 2.5f;
    const size_t live = m_Allocator.LiveCount();
    for (int64_t step = 0; step < 4; ++step)
    {
        m_Allocator.FailFrom(step);
        EXPECT_FALSE(
            AdjustClipValues(clip.Constant(), *m_Constant, m_Map, *m_Mask, 0, true, *m_Values, m_Allocator));
        EXPECT_EQ(m_Values->m_FloatValues[0], 2.5f);
        EXPECT_EQ(m_Allocator.LiveCount(), live);
    }
    m_Allocator.NeverFail();
}
} // namespace
} // namespace ClipValueAdjustmentTests
