// Value arrays: their constants, copies, masks and the blends of the mixers
// and layers, and their filling from sampled curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/values/ValueArray.h"
#include "runtime/animation/kinrova/values/ValueArrayBlend.h"
#include "runtime/animation/kinrova/values/ValueArrayConversions.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace ValueArrayTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::MakeValueConstant;

// One of each blended kind, and the arrays the blends work on.
class ValueBlend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One value of each kind, so slot 0 is the only slot in every array of the fixture and the
        // tests can index with 0 throughout.
        constant = MakeValueConstant(
            allocator,
            {{10, kFloatType}, {11, kIntType}, {12, kPositionType}, {13, kQuaternionType}, {14, kScaleType}});
        // The loops take the pointers by reference; a copy would leave the member arrays null.
        for (ValueArray*& v : values)
            v = CreateValueArray(*constant, allocator);
        for (ValueArrayMask*& m : masks)
            m = CreateValueArrayMask(*constant, allocator);
        weights = CreateValueArrayWeight(*constant, allocator);
    }
    void TearDown() override
    {
        for (ValueArray* v : values)
            DestroyValueArray(v, allocator);
        for (ValueArrayMask* m : masks)
            DestroyValueArrayMask(m, allocator);
        DestroyValueArrayWeight(weights, allocator);
        DestroyValueArrayConstant(constant, allocator);
        // A test that creates further constants or arrays with this allocator must destroy them
        // before it ends, or the count here is not zero.
        EXPECT_EQ(allocator.LiveCount(), 0u);
    }
    ValueArray& V(int i) { return *values[i]; }
    ValueArrayMask& M(int i) { return *masks[i]; }

    CountingAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    // In the accumulate and layer tests V(0) is the output, V(1) and V(2) are inputs, and V(3)
    // holds the defaults.
    ValueArray* values[4] = {};
    // M(0) goes with the output and is changed by the blends; M(1) says which values of an input
    // or layer take part.
    ValueArrayMask* masks[3] = {};
    ValueArrayWeight* weights = nullptr;
};

TEST(ValueArrayConstantTest, FindAnswersTheFirstMatchAndMinusOneOtherwise)
{
    CountingAllocator allocator;
    // A constant without entries is valid and is searched like any other; a null constant gives
    // the same -1.
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, allocator);
    EXPECT_EQ(FindValueIndex(empty, 5), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 5), -1);
    ValueArrayConstant* constant =
        MakeValueConstant(allocator, {{5, kFloatType}, {7, kIntType}, {7, kFloatType}});
    EXPECT_EQ(FindValueIndex(constant, 7), 1) << "the first of two equal identifiers";
    EXPECT_EQ(FindValueIndex(constant, 9), -1);
    // The third entry is a float, and one float precedes it, so its index is 1 although its
    // position is 2. Values are looked up by this index, not by the position.
    EXPECT_EQ(constant->m_ValueArray[2].m_Index, 1u) << "indices count within each kind";

    ValueArrayConstant* floats = CreateValueArrayConstant(kFloatType, 3, allocator);
    EXPECT_EQ(floats->m_ValueArray[2].m_Index, 2u);
    EXPECT_EQ(floats->m_ValueArray[2].m_Type, uint32_t(kFloatType));
    ValueArrayConstant* copy = CopyValueArrayConstant(*constant, allocator);
    EXPECT_EQ(copy->m_ValueArray[1].m_ID, 7u);
    for (ValueArrayConstant* c : {empty, constant, floats, copy})
        DestroyValueArrayConstant(c, allocator);
    // Destroying null is allowed, which the create functions tested below also lean on when an
    // allocation fails.
    DestroyValueArrayConstant(nullptr, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST(ValueArrayCreate, ValuesStartAtTheirKindsRestValues)
{
    CountingAllocator allocator;
    ValueArrayConstant* constant = MakeValueConstant(allocator, {{1, kBoolType},
                                                                 {2, kTriggerType},
                                                                 {3, kIntType},
                                                                 {4, kFloatType},
                                                                 {5, kPositionType},
                                                                 {6, kQuaternionType},
                                                                 {7, kScaleType}});
    ValueArray* v = CreateValueArray(*constant, allocator);
    EXPECT_EQ(v->m_BoolCount, 2u) << "triggers are bools";
    EXPECT_FALSE(v->m_BoolValues[1]);
    EXPECT_EQ(v->m_IntValues[0], 0);
    EXPECT_EQ(v->m_FloatValues[0], 0.0f);
    // The product with itself is 0 only if all four components are 0.
    EXPECT_EQ(Dot(v->m_PositionValues[0], v->m_PositionValues[0]), 0.0f);
    // The rest rotation is the identity, with w last.
    EXPECT_EQ(v->m_QuaternionValues[0][3], 1.0f);
    // Scales rest at 1 in all components checked, the fourth included, where positions have 0.
    EXPECT_EQ(v->m_ScaleValues[0][0], 1.0f);
    EXPECT_EQ(v->m_ScaleValues[0][3], 1.0f);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    EXPECT_EQ(mask->m_BoolCount, 0u) << "masks never cover bools";
    EXPECT_EQ(mask->m_IntCount, 1u);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(v, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST(ValueArrayCreate, ACreateWhoseAllocatorRunsOutKeepsNothing)
{
    // Every step of each create fails in turn; nothing stays allocated and
    // the answer is null.
    CountingAllocator allocator;
    ValueArrayConstant* constant = MakeValueConstant(allocator, {{1, kBoolType},
                                                                 {3, kIntType},
                                                                 {4, kFloatType},
                                                                 {5, kPositionType},
                                                                 {6, kQuaternionType},
                                                                 {7, kScaleType}});
    // The constant stays alive through the whole test, so a failed create must bring the count
    // back to this number, not to zero.
    const size_t baseline = allocator.LiveCount();
    // The lambdas capture nothing and therefore convert to plain function pointers. Each one
    // creates, destroys at once and reports whether it got an object, so a run leaves nothing
    // behind either way.
    struct Create
    {
        const char* name;
        bool (*run)(const ValueArrayConstant&, CountingAllocator&);
    };
    const Create creates[] = {
        {"values",
         [](const ValueArrayConstant& c, CountingAllocator& a)
         {
             // After a failed create this passes null to the destroy function, which has to accept
             // it.
             ValueArray* v = CreateValueArray(c, a);
             DestroyValueArray(v, a);
             return v != nullptr;
         }},
        {"mask",
         [](const ValueArrayConstant& c, CountingAllocator& a)
         {
             ValueArrayMask* m = CreateValueArrayMask(c, a);
             DestroyValueArrayMask(m, a);
             return m != nullptr;
         }},
        {"weights",
         [](const ValueArrayConstant& c, CountingAllocator& a)
         {
             ValueArrayWeight* w = CreateValueArrayWeight(c, a);
             DestroyValueArrayWeight(w, a);
             return w != nullptr;
         }},
        {"constant copy",
         [](const ValueArrayConstant& c, CountingAllocator& a)
         {
             ValueArrayConstant* copy = CopyValueArrayConstant(c, a);
             DestroyValueArrayConstant(copy, a);
             return copy != nullptr;
         }},
    };
    for (const Create& create : creates)
    {
        // A run without failures measures how many allocations this create makes, and that number
        // bounds the loop. A create that gains an allocation is thus covered without changing the
        // test.
        const int64_t before = allocator.AllocationCount();
        ASSERT_TRUE(create.run(*constant, allocator)) << create.name;
        const int64_t steps = allocator.AllocationCount() - before;
        // With fewer than two steps there would be no failure that leaves an earlier block to be
        // given back.
        EXPECT_GE(steps, 2) << create.name;
        for (int64_t step = 0; step < steps; ++step)
        {
            // Lets `step` allocations of the next run through and fails from there on, so every
            // allocation of the create is in turn the first to fail.
            allocator.FailFrom(step);
            EXPECT_FALSE(create.run(*constant, allocator)) << create.name << " failing at step " << step;
            // Failing stays switched on until it is cleared, and the next create in the list
            // begins with a run that must succeed.
            allocator.NeverFail();
            EXPECT_EQ(allocator.LiveCount(), baseline) << create.name << " failing at step " << step;
        }
    }
    // Catches a clean-up that frees something twice or frees what it never got, which the live
    // count alone might not show.
    EXPECT_EQ(allocator.BadFrees(), 0);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueBlend, CopiesTakeTheCommonPrefixOrFollowAMapOfOneType)
{
    // Two floats and one int against one of each in the fixture, so the number of values in common
    // differs by kind.
    ValueArrayConstant* small =
        MakeValueConstant(allocator, {{20, kFloatType}, {21, kFloatType}, {22, kIntType}});
    ValueArray* other = CreateValueArray(*small, allocator);
    other->m_FloatValues[0] = 4.0f;
    other->m_FloatValues[1] = 5.0f;
    other->m_IntValues[0] = 9;
    // The copy goes by slot within each kind and takes the smaller count: one float of the two,
    // and the int. Identifiers play no part, as 20 and 10 show.
    ValueArrayCopy(*other, V(0));
    EXPECT_EQ(V(0).m_FloatValues[0], 4.0f) << "one float in common";
    EXPECT_EQ(V(0).m_IntValues[0], 9);
    EXPECT_EQ(V(0).m_QuaternionValues[0][3], 1.0f) << "kinds the source lacks stay";

    // Destination entries of `constant` from the source entries of `small`:
    // the float takes entry 1, the int is mapped to a float (skipped), the
    // rest is unmapped.
    V(1).m_IntValues[0] = -3;
    // One element per destination entry, holding a source entry or -1. These are positions in the
    // constants, not slots within a kind.
    const int32_t fromSource[5] = {1, 0, -1, -1, -1};
    ValueArrayCopyFromSourceEntries(*small, *other, *constant, V(1), fromSource);
    EXPECT_EQ(V(1).m_FloatValues[0], 5.0f);
    EXPECT_EQ(V(1).m_IntValues[0], -3) << "a float never copies into an int";

    // The same idea from the other side, one element per source entry: the first float goes
    // nowhere, the second to entry 0, the int to entry 1.
    const int32_t toDestination[3] = {-1, 0, 1};
    V(2).m_FloatValues[0] = 1.0f;
    ValueArrayCopyToDestinationEntries(*small, *other, *constant, V(2), toDestination);
    EXPECT_EQ(V(2).m_FloatValues[0], 5.0f);
    EXPECT_EQ(V(2).m_IntValues[0], 9) << "the int of small maps to the int entry 1 of constant";

    ValueArrayConstant* flags = MakeValueConstant(allocator, {{30, kBoolType}, {31, kTriggerType}});
    ValueArray* a = CreateValueArray(*flags, allocator);
    ValueArray* b = CreateValueArray(*flags, allocator);
    a->m_BoolValues[0] = true;
    // Both values are stored among the bools, so only a comparison of the declared types can keep
    // a's true out of b's trigger.
    const int32_t crossed[2] = {1, 0};
    ValueArrayCopyFromSourceEntries(*flags, *a, *flags, *b, crossed);
    EXPECT_FALSE(b->m_BoolValues[1]) << "a bool does not copy into a trigger";

    // Freed here because TearDown expects no live blocks from this allocator.
    DestroyValueArray(a, allocator);
    DestroyValueArray(b, allocator);
    DestroyValueArrayConstant(flags, allocator);
    DestroyValueArray(other, allocator);
    DestroyValueArrayConstant(small, allocator);
}

TEST_F(ValueBlend, MasksFillCombineAndInvert)
{
    ValueArrayMaskFill(M(0), 1);
    ValueArrayMaskClear(M(1));
    M(1).m_FloatValues[0] = 1;
    M(1).m_QuaternionValues[0] = 1;
    // The first mask takes the result: float and quaternion stay set, and the int, missing from
    // M(1), is dropped.
    ValueArrayMaskAnd(M(0), M(1));
    EXPECT_EQ(M(0).m_FloatValues[0], 1);
    EXPECT_EQ(M(0).m_IntValues[0], 0);
    ValueArrayMaskInvert(M(0));
    EXPECT_EQ(M(0).m_FloatValues[0], 0);
    // Only non-zero is asked for: an inverted byte counts as set without having to be exactly 1.
    EXPECT_NE(M(0).m_IntValues[0], 0);
    ValueArrayMaskAnd(M(0), M(1));
    EXPECT_EQ(M(0).m_QuaternionValues[0], 0) << "an inverted set byte no longer reads as set";
    ValueArrayMaskCopy(M(1), M(2));
    EXPECT_EQ(M(2).m_QuaternionValues[0], 1);

    V(0).m_FloatValues[0] = 3.0f;
    V(0).m_IntValues[0] = 4;
    // Only the float is set in the mask; V(1) keeps its int at the rest value 0 instead of taking
    // the 4.
    ValueArrayMaskedCopy(V(0), V(1), M(1));
    EXPECT_EQ(V(1).m_FloatValues[0], 3.0f);
    EXPECT_EQ(V(1).m_IntValues[0], 0);
    ValueArrayWeightFill(*weights, 0.25f);
    EXPECT_EQ(weights->m_ScaleValues[0], 0.25f);
}

TEST_F(ValueBlend, IntsTakeTheHeaviestInputAndTheFirstOfEqualWeights)
{
    struct Case
    {
        float w0, w1;
        int32_t expected;
    };
    // A later input must be strictly heavier to replace an earlier one, so 0.5 against 0.5 keeps
    // the first. With both weights at 0 the first input is still taken.
    const Case cases[] = {{0.3f, 0.7f, 2}, {0.5f, 0.5f, 1}, {0.7f, 0.3f, 1}, {0.0f, 0.0f, 1}};
    V(1).m_IntValues[0] = 1;
    V(2).m_IntValues[0] = 2;
    ValueArrayMaskFill(M(1), 1);
    for (const Case& c : cases)
    {
        // A cleared mask means that nothing has been written yet, so the first input of each case
        // replaces what the previous case left in V(0).
        ValueArrayMaskClear(M(0));
        ValueArrayWeightedAccumulate(V(0), *weights, M(0), V(1), M(1), c.w0);
        ValueArrayWeightedAccumulate(V(0), *weights, M(0), V(2), M(1), c.w1);
        EXPECT_EQ(V(0).m_IntValues[0], c.expected) << c.w0 << " / " << c.w1;
    }
}

TEST_F(ValueBlend, OppositeQuaternionsAccumulateOnOneHemisphere)
{
    const float4 q = Normalize(float4{0.1f, 0.5f, -0.2f, 0.8f});
    V(1).m_QuaternionValues[0] = q;
    // q and -q are the same rotation, but added as they stand with equal weights they would cancel
    // to zero. The accumulation has to flip one of them first.
    V(2).m_QuaternionValues[0] = -q;
    V(1).m_FloatValues[0] = 2.0f;
    V(2).m_FloatValues[0] = 4.0f;
    // V(2) keeps its rest position of zero, so the expected x is 0.5 * 1 + 0.5 * 0 = 0.5.
    V(1).m_PositionValues[0] = float4{1, 0, 0, 0};
    ValueArrayMaskFill(M(1), 1);
    ValueArrayMaskClear(M(0));
    V(0).m_QuaternionValues[0] = float4{5, 5, 5, 5}; // overwritten by the first input
    ValueArrayWeightedAccumulate(V(0), *weights, M(0), V(1), M(1), 0.5f);
    ValueArrayWeightedAccumulate(V(0), *weights, M(0), V(2), M(1), 0.5f);
    // The two weights add up to 1, so no share is missing and null can be passed for the defaults.
    ValueArrayCompleteWithDefaults(V(0), M(0), *weights, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(V(0).m_QuaternionValues[0][i], q[i], 1e-6f);
    EXPECT_FLOAT_EQ(V(0).m_FloatValues[0], 3.0f);
    EXPECT_FLOAT_EQ(V(0).m_PositionValues[0][0], 0.5f);
    EXPECT_FLOAT_EQ(weights->m_FloatValues[0], 1.0f);
}

TEST_F(ValueBlend, MissingWeightIsFilledFromTheDefaults)
{
    V(1).m_FloatValues[0] = 2.0f;
    V(1).m_QuaternionValues[0] = Normalize(float4{0, 1, 0, 1});
    V(3).m_FloatValues[0] = 10.0f; // defaults
    V(3).m_IntValues[0] = 8;
    ValueArrayMaskFill(M(1), 1);
    ValueArrayMaskClear(M(0));
    ValueArrayWeightedAccumulate(V(0), *weights, M(0), V(1), M(1), 0.25f);
    // The weight reached is 0.25, so the defaults supply the other 0.75: 0.25 * 2 + 0.75 * 10 = 8
    // for the float.
    ValueArrayCompleteWithDefaults(V(0), M(0), *weights, &V(3));
    EXPECT_FLOAT_EQ(V(0).m_FloatValues[0], 0.5f + 7.5f);
    EXPECT_EQ(V(0).m_IntValues[0], 0) << "ints are left as blended";
    // The quaternion sum is brought back to unit length after the defaults are mixed in; a
    // weighted sum of two different rotations would be shorter.
    EXPECT_NEAR(Dot(V(0).m_QuaternionValues[0], V(0).m_QuaternionValues[0]), 1.0f, 1e-6f);
}

TEST_F(ValueBlend, LayersOverrideAddAndChooseIntsAboveHalfWeight)
{
    struct Case
    {
        float w;
        int32_t expectedInt;
    };
    // An int cannot be mixed, so the layer's 7 replaces the 3 only above a weight of 0.5; at
    // exactly 0.5 the output keeps its value.
    const Case cases[] = {{0.5f, 3}, {0.51f, 7}, {1.0f, 7}, {0.0f, 3}};
    ValueArrayMaskFill(M(1), 1); // the layer mask
    for (const Case& c : cases)
    {
        // Set again for each case, since the blend writes its result into the output.
        V(0).m_IntValues[0] = 3;   // output
        V(1).m_IntValues[0] = 7;   // layer
        ValueArrayMaskClear(M(0)); // nothing untouched
        ValueArrayLayerBlend(V(3), V(1), M(1), false, V(0), M(0), c.w);
        EXPECT_EQ(V(0).m_IntValues[0], c.expectedInt) << c.w;
    }

    V(0).m_FloatValues[0] = 1.0f;
    // Far from the other numbers, so a default that slips into the first blend, where M(0) is
    // clear, would show at once.
    V(3).m_FloatValues[0] = 100.0f;
    V(1).m_FloatValues[0] = 3.0f;
    V(0).m_PositionValues[0] = float4{1, 1, 1, 0};
    V(1).m_PositionValues[0] = float4{3, 3, 3, 0};
    ValueArrayMaskFill(M(0), 0);
    // Override mode: 0.25 * 3 + 0.75 * 1 = 1.5, with the output so far as the lower side.
    ValueArrayLayerBlend(V(3), V(1), M(1), false, V(0), M(0), 0.25f);
    EXPECT_FLOAT_EQ(V(0).m_FloatValues[0], 0.25f * 3 + 0.75f * 1);
    EXPECT_FLOAT_EQ(V(0).m_PositionValues[0][1], 1.5f);

    // An untouched value starts from its default; the blend clears the byte.
    ValueArrayMaskFill(M(0), 1);
    // Additive mode on an untouched value: the start is the default 100, not the 1.5 from the
    // blend above, and half of the layer's 3 is added to it.
    ValueArrayLayerBlend(V(3), V(1), M(1), true, V(0), M(0), 0.5f);
    EXPECT_FLOAT_EQ(V(0).m_FloatValues[0], 100.0f + 1.5f);
    // With the byte cleared, a further layer builds on the output instead of starting from the
    // default again.
    EXPECT_EQ(M(0).m_FloatValues[0], 0);

    // Additive rotation: the layer's rotation scaled by w after the base.
    const float4 base = Normalize(float4{0, 0, 0.3f, 1});
    const float4 layer = Normalize(float4{0.4f, 0, 0, 1});
    // The previous blend has cleared the untouched bytes, so this base is read from the output.
    // Were the byte still set, the default rotation would be used in its place.
    V(0).m_QuaternionValues[0] = base;
    V(1).m_QuaternionValues[0] = layer;
    ValueArrayLayerBlend(V(3), V(1), M(1), true, V(0), M(0), 0.5f);
    // The order of the factors matters: the weighted layer rotation stands on the right of the
    // base.
    const float4 expected = QuatMul(base, QuatWeight(layer, 0.5f));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(V(0).m_QuaternionValues[0][i], expected[i], 1e-6f);
}

TEST_F(ValueBlend, ReferencesSubtractAndWeightedDifferencesAdd)
{
    const float4 reference = Normalize(float4{0, 0.3f, 0, 1});
    const float4 value = Normalize(float4{0.2f, 0.5f, 0, 1});
    V(0).m_QuaternionValues[0] = value;
    V(1).m_QuaternionValues[0] = reference;
    V(0).m_FloatValues[0] = 5.0f;
    V(1).m_FloatValues[0] = 2.0f;
    ValueArrayMaskFill(M(0), 1);
    // The result replaces V(0): 5 - 2 = 3 for the float, and for the rotation the part that
    // follows the reference.
    ValueArraySubtractReference(V(1), V(0), M(0));
    EXPECT_FLOAT_EQ(V(0).m_FloatValues[0], 3.0f);
    // Putting the reference back on the left must give the original value, which fixes the side on
    // which it was removed.
    const float4 back = QuatMul(reference, V(0).m_QuaternionValues[0]);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i], value[i], 1e-6f);

    // output += w (a - b); at w = 1 the rotation difference is applied whole.
    V(2).m_FloatValues[0] = 1.0f;
    V(2).m_QuaternionValues[0] = QuatIdentity();
    // V(0) now holds the difference 3 from above, not the original 5, so the float becomes 1 + 0.5
    // * (3 - 2) = 1.5.
    ValueArrayAddWeightedDifference(V(0), V(1), V(2), M(0), 0.5f);
    EXPECT_FLOAT_EQ(V(2).m_FloatValues[0], 1.5f);
    EXPECT_NEAR(Dot(V(2).m_QuaternionValues[0], V(2).m_QuaternionValues[0]), 1.0f, 1e-6f);
}

TEST(ValueArrayConversion, EachEulerOrderIsOneDistinctOrderOfAxisRotations)
{
    // Three different angles, none of them zero, so that changing the order of the axes gives a
    // different rotation.
    const float4 degrees{30, -50, 70, 0};
    // Builds the exact rotation about one axis as the yardstick. A quaternion uses half the angle,
    // hence 360 and not 180: 30 degrees give the sine and cosine of 15.
    auto axis = [&](int a)
    {
        const float half = degrees[a] * 3.14159265f / 360.0f;
        float4 q{0, 0, 0, std::cos(half)};
        q[a] = std::sin(half);
        return q;
    };
    const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    // Collects which permutation each order matched. Two orders that mean the same rotation
    // sequence would leave fewer than six entries.
    std::set<int> matched;
    for (int order = 0; order < 6; ++order)
    {
        // The approximated sines leave the result a little off unit length.
        const float4 q = Normalize(EulerToQuaternion(degrees, order));
        int found = -1;
        for (int p = 0; p < 6; ++p)
        {
            // Applied first to last: the last-applied rotation on the left.
            const float4 r = QuatMul(axis(permutations[p][2]),
                                     QuatMul(axis(permutations[p][1]), axis(permutations[p][0])));
            // The absolute value accepts q and -q alike, since both are the same rotation. The
            // margin allows for the approximated sines.
            if (std::fabs(Dot(r, q)) > 1.0f - 1e-5f)
                found = p;
        }
        EXPECT_NE(found, -1) << "order " << order;
        matched.insert(found);
    }
    // Together with the check that each order found a match, this makes the six orders and the six
    // permutations correspond one to one.
    EXPECT_EQ(matched.size(), 6u);
    // Order 0 applies X, then Y, then Z.
    const float4 xyz = QuatMul(axis(2), QuatMul(axis(1), axis(0)));
    EXPECT_NEAR(std::fabs(Dot(Normalize(EulerToQuaternion(degrees, 0)), xyz)), 1.0f, 1e-5f);
}

TEST(ValueArrayConversion, CurvesFillAnimatedValuesAndDefaultsTheRest)
{
    CountingAllocator allocator;
    ValueArrayConstant* constant = MakeValueConstant(allocator, {{1, kPositionType},
                                                                 {2, kPositionType},
                                                                 {3, kQuaternionType},
                                                                 {4, kQuaternionType},
                                                                 {5, kScaleType},
                                                                 {6, kFloatType},
                                                                 {7, kIntType},
                                                                 {8, kIntType}});
    ValueArray* defaults = CreateValueArray(*constant, allocator);
    ValueArray* out = CreateValueArray(*constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
    defaults->m_PositionValues[1] = float4{7, 8, 9, 0};
    defaults->m_IntValues[1] = 55;
    // All curves lie in one flat array: a position at 0, a quaternion at 3, Euler angles at 7, a
    // scale at 10, a float at 13 and two ints at 14 and 15.
    const float samples[] = {1, 2, 3, 0.6f, 0, 0, 0.8f, 90, 0, 0, 4, 5, 6, 0.5f, 1, 9};
    // Each element gives the first sample of a value, or -1 for no curve. A rotation has an entry
    // in both quaternions and eulers: the first reads four samples from 3, the second three angles
    // from 7.
    const int16_t positions[] = {0, -1}, quaternions[] = {3, -1}, eulers[] = {-1, 7}, orders[] = {0, 0},
                  scales[] = {10}, floats[] = {13}, ints[] = {14, 15};
    const ValueArrayCurveMap map{positions, quaternions, eulers, orders, scales, floats, ints};
    // Rows of two 32-bit ints, which is the 8 given with the table below; the first int of a row
    // is the object returned.
    const int32_t table[3][2] = {{100, 0}, {101, 0}, {102, 0}};
    ValueObjectTable objects{reinterpret_cast<const uint8_t*>(table), 3, 8};
    ValueArrayFromClipCurves(*defaults, samples, map, *out, *mask, 0, objects);

    EXPECT_EQ(out->m_PositionValues[0][2], 3.0f);
    EXPECT_EQ(out->m_PositionValues[0][3], 0.0f);
    EXPECT_EQ(out->m_PositionValues[1][0], 7.0f) << "no curve: the default";
    EXPECT_EQ(mask->m_PositionValues[0], 1);
    EXPECT_EQ(mask->m_PositionValues[1], 0);
    // Copied as sampled; 0.6 and 0.8 already make a unit quaternion.
    EXPECT_EQ(out->m_QuaternionValues[0][0], 0.6f);
    EXPECT_NEAR(out->m_QuaternionValues[1][0], std::sqrt(0.5f), 1e-4f) << "90 degrees about X";
    EXPECT_NEAR(out->m_QuaternionValues[1][3], std::sqrt(0.5f), 1e-4f);
    EXPECT_EQ(out->m_ScaleValues[0][1], 5.0f);
    // The curve has three components only, so the fourth is filled in: 1 for a scale, 0 for a
    // position.
    EXPECT_EQ(out->m_ScaleValues[0][3], 1.0f);
    EXPECT_EQ(out->m_FloatValues[0], 0.5f);
    EXPECT_EQ(out->m_IntValues[0], 101) << "entry 1 of the object table";
    // The value has a curve, so its default of 55 is not used either: sample 9 lies beyond the
    // three rows and gives 0.
    EXPECT_EQ(out->m_IntValues[1], 0) << "an entry past the table is no object";

    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(out, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST(ValueArrayConversion, PosesAndValuesConvertAlongAChain)
{
    CountingAllocator allocator;
    // Root, A, B (child of A), C (child of B).
    Skeleton* skeleton = CreateSkeleton(4, 0, allocator);
    // Each node's parent is the one before it, which makes a single chain from node 3 up to the
    // root 0.
    for (int i = 1; i < 4; ++i)
        skeleton->nodes[size_t(i)].parentIndex = i - 1;
    ValueArrayConstant* constant = MakeValueConstant(
        allocator, {{1, kPositionType}, {2, kPositionType}, {3, kQuaternionType}, {4, kScaleType}});
    ValueArray* values = CreateValueArray(*constant, allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* defaults = CreateSkeletonPose(*skeleton, allocator);
    // Only B gets a marked default, because B has no value slots and lies between the two nodes of
    // the first walk.
    defaults->transforms[2].t = float4{9, 9, 9, 0};
    values->m_PositionValues[0] = float4{1, 0, 0, 0};
    values->m_PositionValues[1] = float4{2, 0, 0, 0};
    // Per binding the slots of position, rotation and scale, -1 for none. A has all three and C
    // only a position. The slots count within each kind, so C's 1 is the second position.
    const NodeValueSlots slots[4] = {{-1, -1, -1}, {0, 0, 0}, {-1, -1, -1}, {1, -1, -1}};
    const int32_t nodeToBinding[4] = {0, 1, 2, 3};
    // Walks from node 3 through the parents and stops before node 1, so nodes 3 and 2 are written.
    // A's value of 1 would show up in transforms[1] if the stop node were included.
    ValuesToSkeletonPoseChain(*skeleton, *defaults, *values, slots, nodeToBinding, *pose, 3, 1);
    EXPECT_EQ(pose->transforms[3].t[0], 2.0f);
    EXPECT_EQ(pose->transforms[2].t[0], 9.0f) << "an unbound node takes its binding's default";
    EXPECT_EQ(pose->transforms[1].t[0], 0.0f) << "the stop node itself is left";

    pose->transforms[1].t = float4{5, 0, 0, 0};
    pose->transforms[3].t = float4{6, 0, 0, 0};
    // No node has index -1, so the walk runs through A up to the root, and A's position reaches
    // value slot 0.
    SkeletonPoseChainToValues(*skeleton, *pose, slots, nodeToBinding, *values, 3, -1);
    EXPECT_EQ(values->m_PositionValues[0][0], 5.0f) << "a stop node off the chain walks to the root";
    EXPECT_EQ(values->m_PositionValues[1][0], 6.0f);
    // Cleared so that the 5 expected below must come from the next call and not from the chain
    // walk.
    values->m_PositionValues[0] = Zero4();
    // Converts the whole pose by its slots, with neither the skeleton nor a start and stop node.
    SkeletonPoseToValues(*pose, slots, *values);
    EXPECT_EQ(values->m_PositionValues[0][0], 5.0f);

    DestroySkeletonPose(defaults, allocator);
    DestroySkeletonPose(pose, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
    DestroySkeleton(skeleton, allocator);
}
} // namespace
} // namespace ValueArrayTests
