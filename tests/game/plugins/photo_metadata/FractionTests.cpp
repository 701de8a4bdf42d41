// Exact fractions: reduced, compared without wrapping, converted from
// floating point at eight digits (fewer when those do not fit), parsed.
#include <gtest/gtest.h>

#include <limits>

#include "game/plugins/photo_metadata/Fractions.h"
#include "tests/game/plugins/photo_metadata/PhotoTestSupport.h"

namespace FractionTests
{
namespace
{
using game::SignedFraction;
using game::UnsignedFraction;
using photo_test::Raises;

// The tests compare text because it shows the stored numerator and denominator. Comparing values
// alone would let an unreduced 2/4 pass for 1/2.
std::string Text(SignedFraction f)
{
    return f.ToString()->ToUtf8();
}
std::string Text(UnsignedFraction f)
{
    return f.ToString()->ToUtf8();
}

// A negative denominator hands its sign to the numerator, so 2/-4 becomes -1/2. Zero over 7 is
// reduced by 7 to 0/1, while New leaves 5/0 as it is given.
TEST(Fractions, ConstructionReducesAndKeepsTheSign)
{
    struct Case
    {
        int32_t num, den;
        const char* text;
    } cases[] = {
        {2, 4, "1/2"}, {-2, 4, "-1/2"}, {2, -4, "-1/2"}, {-2, -4, "1/2"},
        {5, 0, "5/0"}, {0, 0, "0/0"},   {0, 7, "0/1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(SignedFraction::New(c.num, c.den)), c.text) << c.num << "/" << c.den;
    SignedFraction set = SignedFraction::New(1);
    // The greatest common divisor of 5 and 0 is 5, so the pair shrinks to 1/0, unlike the 5/0 that
    // New keeps.
    set.Set(5, 0);
    EXPECT_EQ(Text(set), "1/0") << "Set reduces over a zero denominator";
    EXPECT_EQ(Text(UnsignedFraction::New(6, 0)), "6/0");
    EXPECT_TRUE(SignedFraction::IsNegativeInfinity(SignedFraction::NegativeInfinity()));
    EXPECT_TRUE(SignedFraction::IsNaN(SignedFraction::NaN()));
}

TEST(Fractions, ArithmeticGivesReducedResults)
{
    SignedFraction half = SignedFraction::New(1, 2), third = SignedFraction::New(1, 3);
    EXPECT_EQ(Text(half + third), "5/6");
    EXPECT_EQ(Text(half - third), "1/6");
    EXPECT_EQ(Text(2 * third), "2/3");
    EXPECT_EQ(Text(third / 2), "1/6");
    EXPECT_EQ(Text(third / -2), "-1/6");
    EXPECT_EQ(Text(half / third), "3/2");
    SignedFraction minusHalf = SignedFraction::New(-1, 2);
    EXPECT_TRUE(minusHalf.Equals(SignedFraction::New(1, -2)));
    EXPECT_TRUE(minusHalf == SignedFraction::New(-1, 2));
    EXPECT_EQ(UnsignedFraction::New(1, 2) + UnsignedFraction::New(1, 3), UnsignedFraction::New(5, 6));
    UnsignedFraction u = UnsignedFraction::New(1, 2);
    // The increment adds a whole one, not one to the numerator: 1/2 + 2/2 = 3/2.
    ++u;
    EXPECT_EQ(Text(u), "3/2");
    EXPECT_EQ(SignedFraction::New(7, 2).ToInt32(), 3);
    // Conversion to an integer cuts towards zero, so -3.5 gives -3 and not -4. A zero denominator
    // gives 0 instead of a division error.
    EXPECT_EQ(SignedFraction::New(-7, 2).ToInt32(), -3);
    EXPECT_EQ(SignedFraction::New(1, 0).ToInt32(), 0);
    EXPECT_EQ(UnsignedFraction::New(7, 2).ToUInt32(), 3u);
}

TEST(Fractions, ComparisonsDoNotWrapAt32Bits)
{
    // 50000 x 50000 wraps a 32-bit product; the comparison must not.
    EXPECT_TRUE(UnsignedFraction::New(50000, 1) > UnsignedFraction::New(1, 50000));
    // The cross product is 2,500,000,000, above the signed 32-bit limit of 2,147,483,647. Wrapped,
    // it would turn negative and reverse the result.
    EXPECT_TRUE(SignedFraction::New(50000, 1) > SignedFraction::New(1, 50000));
    EXPECT_TRUE(SignedFraction::New(-50000, 1) < SignedFraction::New(1, 50000));
    // Here the product is 1.6 x 10^19, which fits an unsigned 64-bit integer but not a signed one.
    EXPECT_EQ(UnsignedFraction::New(4000000000u, 3).CompareTo(UnsignedFraction::New(3, 4000000000u)), 1);
    EXPECT_EQ(SignedFraction::New(1, 2).CompareTo(SignedFraction::New(2, 4)), 0);
    // The overload for objects takes a boxed fraction only; text is refused, not parsed.
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [] { SignedFraction::New(1, 2).CompareTo(System::String::New("1/2")); }));
}

TEST(Fractions, FloatingPointConvertsAtEightDigitsOrTheMostThatFit)
{
    EXPECT_EQ(Text(SignedFraction::FromDouble(0.1)), "1/10");
    // The value is scaled by 10^8 and then reduced. 33333333 and 10^8 share no factor, so this
    // pair stays as it is, whereas 0.1 gives 10000000/10^8 and shrinks to 1/10.
    EXPECT_EQ(Text(SignedFraction::FromDouble(1.0 / 3.0)), "33333333/100000000");
    EXPECT_EQ(Text(SignedFraction::FromDouble(-0.25)), "-1/4");
    EXPECT_EQ(Text(UnsignedFraction::FromDouble(0.5)), "1/2");
    // Too large for 10^8: the largest power of ten that still fits.
    EXPECT_EQ(Text(UnsignedFraction::FromDouble(100.25)), "401/4");
    // The signed limit is about 2.147 x 10^9, so 10^7 is too large a scale and 10^6 fits:
    // -1000500000/10^6 reduces to -2001/2. In the unsigned case above, 10^7 fits and
    // 1002500000/10^7 reduces to 401/4.
    EXPECT_EQ(Text(SignedFraction::FromDouble(-1000.5)), "-2001/2");
    EXPECT_EQ(Text(UnsignedFraction::FromDouble(1e12)), "4294967295/1") << "beyond every scale: the largest";
    EXPECT_TRUE(SignedFraction::IsPositiveInfinity(
        SignedFraction::FromDouble(std::numeric_limits<double>::infinity())));
    // A negative number has no unsigned form, and it raises instead of being clamped to zero.
    EXPECT_TRUE(Raises<System::ArgumentException>([] { UnsignedFraction::FromDouble(-0.5); }));
}

TEST(Fractions, MixedOperatorsTakeTheFractionInThePrecisionOfTheirOperand)
{
    // (1/3) in single precision is 0.33333334f, which converts to 33333334/10^8.
    const SignedFraction third = SignedFraction::New(1, 3);
    const UnsignedFraction uthird = UnsignedFraction::New(1, 3);
    struct Case
    {
        // 33333334/10^8 halves to 16666667/50000000, which marks single precision; 33333333/10^8
        // marks double. With the float on the left of a subtraction the result stays exact: 1/1 -
        // 1/3 = 2/3.
        std::string result, expected;
    } cases[] = {
        {Text(third * 1.0f), "16666667/50000000"},
        {Text(1.0f * third), "16666667/50000000"},
        {Text(third / 1.0f), "16666667/50000000"},
        {Text(third + 0.0f), "16666667/50000000"},
        {Text(third - 0.0f), "16666667/50000000"},
        {Text(uthird * 1.0f), "16666667/50000000"},
        {Text(uthird / 1.0f), "16666667/50000000"},
        {Text(uthird + 0.0f), "16666667/50000000"},
        {Text(third * 1.0), "33333333/100000000"},
        {Text(uthird - 0.0), "33333333/100000000"},
        {Text(1.0f - third), "2/3"},
        {Text(1.0f - uthird), "2/3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(Fractions, ParsingTakesPairsIntegersAndDecimals)
{
    struct Case
    {
        const char* text;
        const char* expected; // null: fails
    } cases[] = {
        {"3/4", "3/4"},     {"7", "7/1"},     {"0.5", "1/2"},   {"-6/8", "-3/4"},
        {"1/2/3", nullptr}, {"abc", nullptr}, {"1/x", nullptr},
    };
    // Each text must either parse completely or fail. A second slash or a letter in the
    // denominator spoils the whole text, even though a valid number stands in front.
    for (const Case& c : cases)
    {
        SignedFraction f{};
        bool ok = SignedFraction::TryParse(System::String::New(c.text), &f);
        EXPECT_EQ(ok, c.expected != nullptr) << c.text;
        if (c.expected)
            EXPECT_EQ(Text(f), c.expected) << c.text;
        else
            EXPECT_EQ(Text(f), "0/0") << "a failed parse leaves an all-zero fraction";
    }
    // Where TryParse reports false, Parse raises, and it tells null apart from malformed text by
    // the type of the exception.
    EXPECT_TRUE(Raises<System::FormatException>([] { SignedFraction::Parse(System::String::New("1/2/3")); }));
    EXPECT_TRUE(Raises<System::ArgumentNullException>([] { UnsignedFraction::Parse(nullptr); }));
    EXPECT_EQ(Text(UnsignedFraction::Parse(System::String::New("10/4"))), "5/2");
}

} // namespace
} // namespace FractionTests
