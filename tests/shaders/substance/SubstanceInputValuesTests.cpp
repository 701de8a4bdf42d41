/*
 * Checks the rules for material input values and format codes by calling free functions directly,
 * with no fixture or substance system. MakeInput builds an input and Normalized sends one number
 * through NormalizeSubstanceValue, so a test reads as value in, value out. The later tests cover
 * change detection on store, scalar counts, animation timing and the tables between kit codes and
 * texture formats.
 */
#include <gtest/gtest.h>

#include "runtime/shaders/substance/SubstanceInputValues.h"
#include "runtime/shaders/substance/SubstanceTypes.h"

namespace
{
SubstanceInput MakeInput(int32_t internalType, uint32_t flags, float minimum, float maximum)
{
    SubstanceInput input;
    input.internalType = internalType;
    input.flags = flags;
    input.minimum = minimum;
    input.maximum = maximum;
    return input;
}

float Normalized(const SubstanceInput& input, float value)
{
    SubstanceValue stored;
    stored.scalar[0] = value;
    NormalizeSubstanceValue(input, stored);
    return stored.scalar[0];
}

TEST(SubstanceInputValues, NewValuesRoundAndClampByType)
{
    struct Case
    {
        const char* what;
        int32_t internalType;
        uint32_t flags;
        float minimum, maximum, given, stored;
    };
    // Integer limits lose their fraction: 9.3 rounds to 9, and the upper limit 7.6 then counts as
    // 7, not 8. Without the flag the limits are ignored, so 2.5 becomes 3 although the maximum is
    // 1. The 1e30 of the last row has no int32 form, so clamping by way of int32 would spoil it.
    const Case cases[] = {
        {"clamped integer", 4, kSubstanceInputClamped, 0.4f, 7.6f, 9.3f, 7.0f},
        {"integer without the flag", 4, 0, 0.4f, 7.6f, 9.3f, 9.0f},
        {"clamped integer below", 4, kSubstanceInputClamped, 0.4f, 7.6f, -3.0f, 0.0f},
        {"integer rounds half up", 8, 0, 0.0f, 1.0f, 2.5f, 3.0f},
        {"clamped float above", 0, kSubstanceInputClamped, 0.0f, 1.0f, 1.5f, 1.0f},
        {"clamped float below", 0, kSubstanceInputClamped, 0.0f, 1.0f, -0.25f, 0.0f},
        {"float without the flag", 3, 0, 0.0f, 1.0f, 1.5f, 1.5f},
        {"integer under the default limits", 4, kSubstanceInputClamped, -3.4028235e38f, 3.4028235e38f, 1e30f,
         1e30f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Normalized(MakeInput(c.internalType, c.flags, c.minimum, c.maximum), c.given), c.stored)
            << c.what;
}

TEST(SubstanceInputValues, OnlyCountedScalarsAreTouched)
{
    SubstanceInput input = MakeInput(9, kSubstanceInputClamped, 0.0f, 5.0f);
    SubstanceValue value;
    for (float& scalar : value.scalar)
        scalar = 9.7f;
    NormalizeSubstanceValue(input, value);
    EXPECT_EQ(value.scalar[0], 5.0f);
    EXPECT_EQ(value.scalar[2], 5.0f);
    EXPECT_EQ(value.scalar[3], 9.7f) << "type 9 has three scalars";
}

TEST(SubstanceInputValues, EnumerationsFallBackToTheirFirstItem)
{
    SubstanceInput input = MakeInput(4, 0, 0, 0);
    input.type = 7;
    // Items are matched by the truncated value, so 4 matches neither and becomes 3, while 5.9
    // matches 5. A match skips the integer rounding of type 4, which would have given 6.
    input.enumValues = {{3, "three"}, {5, "five"}};
    EXPECT_EQ(Normalized(input, 4.0f), 3.0f);
    EXPECT_EQ(Normalized(input, 5.0f), 5.0f);
    EXPECT_EQ(Normalized(input, 5.9f), 5.9f) << "truncated, 5.9 names an item and stays as given";
}

TEST(SubstanceInputValues, StoringTheSameValueChangesNothingButTexturesAlwaysDo)
{
    SubstanceInput input = MakeInput(1, 0, 0, 0);
    SubstanceValue value;
    value.scalar[0] = 1.0f;
    value.scalar[1] = 2.0f;
    EXPECT_TRUE(StoreSubstanceValue(input, value));
    EXPECT_FALSE(StoreSubstanceValue(input, value));
    value.scalar[2] = 7.0f; // beyond the two scalars of type 1
    EXPECT_FALSE(StoreSubstanceValue(input, value));
    EXPECT_EQ(input.value.scalar[2], 0.0f);

    // A texture input has no scalars to compare, so equality can't show that nothing changed and
    // each store reports a change.
    SubstanceInput texture = MakeInput(5, 0, 0, 0);
    texture.type = 8;
    EXPECT_TRUE(StoreSubstanceValue(texture, value));
    EXPECT_TRUE(StoreSubstanceValue(texture, value));
}

TEST(SubstanceInputValues, TypesOutsideTheKitsHoldNoScalars)
{
    const int32_t counts[][2] = {{0, 1}, {3, 4}, {4, 1},  {5, 0},  {6, 0},
                                 {7, 0}, {8, 2}, {10, 4}, {11, 0}, {-1, 0}};
    for (const auto& row : counts)
        EXPECT_EQ(SubstanceScalarCount(row[0]), uint32_t(row[1])) << row[0];
    EXPECT_EQ(SubstanceScalarToInteger(-2.7f), -2);
    // A plain cast of 3e38 to int32 is undefined in C++, so the conversion has to saturate.
    EXPECT_EQ(SubstanceScalarToInteger(3e38f), 2147483647);
}

TEST(SubstanceInputValues, TimeFollowsTheUpdateRate)
{
    EXPECT_FALSE(IsSubstanceAnimationDue(42, 10.0f, 10.030f));
    EXPECT_TRUE(IsSubstanceAnimationDue(42, 10.0f, 10.050f));
    EXPECT_TRUE(IsSubstanceAnimationDue(42, 10.0f, 9.0f)) << "a time before the last one";
    EXPECT_FALSE(IsSubstanceAnimationDue(0, 10.0f, 20.0f));
    // The rate decides before the clock does: a rate below zero is not due even when time ran
    // backwards.
    EXPECT_FALSE(IsSubstanceAnimationDue(-5, 10.0f, 9.0f));
}

TEST(SubstanceFormats, TablesMapBothWays)
{
    const uint32_t codes[][2] = {{0, 4}, {1, 10}, {7, 33}, {11, 34}, {17, 12}};
    for (const auto& row : codes)
    {
        TextureFormat format;
        EXPECT_TRUE(TextureFormatOfKitCode(row[0], format));
        EXPECT_EQ(uint32_t(format), row[1]);
    }
    // Declared without a value, so the check after the failed lookup shows that the function
    // writes its fallback even when it returns false.
    TextureFormat format;
    EXPECT_FALSE(TextureFormatOfKitCode(3, format));
    EXPECT_EQ(format, kTexFormatRGBA32);
    // Several formats share a kit code, so a round trip can change the format: 32 gives 7, which
    // comes back as 33.
    const int32_t asked[][2] = {{10, 1}, {12, 17}, {32, 7}, {33, 7}, {34, 11}, {4, 0}, {5, 0}};
    for (const auto& row : asked)
        EXPECT_EQ(KitFormatOfTextureFormat(row[0]), uint32_t(row[1])) << row[0];
    const int32_t outputs[][2] = {{0, 33}, {1, 4}, {2, 32}, {3, 4}, {9, 4}};
    for (const auto& row : outputs)
        EXPECT_EQ(int32_t(GetSubstanceOutputTextureFormat(row[0])), row[1]) << row[0];
    EXPECT_EQ(EffectiveLoadingBehavior(5), 5);
    EXPECT_EQ(EffectiveLoadingBehavior(6), 1);
    EXPECT_EQ(EffectiveLoadingBehavior(-1), 1);
}
} // namespace
