// Convert.ChangeType between the primitive types and text: the invariant
// culture, rounding half to even, range checks and the failures of each.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Convert.h"
#include "platform/pravik/Exception.h"
#include "tests/support/RaisedFailure.h"

namespace
{
using System::Convert;
using System::String;

TEST(ConvertChangeType, NumbersTextsAndBooleansConvertBetweenEachOther)
{
    // The box holds 64 bits; the value is converted by its number and not by requiring the same
    // type as an unboxing would.
    EXPECT_EQ(Convert::ChangeType<int32_t>(pravik::Box<int64_t>(-5)), -5);
    // White space around the number, line breaks included, and a leading plus sign are accepted.
    EXPECT_EQ(Convert::ChangeType<int32_t>(String::New("  +42\n")), 42);
    // 254.5 lies midway between 254 and 255, and the even neighbour wins. It also keeps the result
    // inside a byte.
    EXPECT_EQ(Convert::ChangeType<uint8_t>(pravik::Box<double>(254.5)), 254) << "half to even";
    // -1.5 goes to -2, the even neighbour, where truncation would give -1.
    EXPECT_EQ(Convert::ChangeType<int16_t>(pravik::Box<double>(-1.5)), -2) << "half to even";
    EXPECT_EQ(Convert::ChangeType<int64_t>(pravik::Box<bool>(true)), 1);
    EXPECT_EQ(Convert::ChangeType<uint16_t>(pravik::Box<char16_t>(u'A')), 65);
    // The largest 64-bit value has to be read as unsigned; going through a signed integer would
    // overflow.
    EXPECT_EQ(Convert::ChangeType<uint64_t>(String::New("18446744073709551615")), UINT64_MAX);
    // A minus sign alone is no fault for an unsigned target: "-0" is zero, while "-3" below
    // overflows.
    EXPECT_EQ(Convert::ChangeType<uint32_t>(String::New("-0")), 0u);
    EXPECT_EQ(Convert::ChangeType<double>(String::New("1.25")), 1.25);
    EXPECT_EQ(Convert::ChangeType<float>(pravik::Box<int32_t>(3)), 3.0f);
    // The word is matched without regard to case or surrounding spaces.
    EXPECT_TRUE(Convert::ChangeType<bool>(String::New(" TRUE ")));
    EXPECT_FALSE(Convert::ChangeType<bool>(pravik::Box<double>(0.0)));
    EXPECT_EQ(Convert::ChangeType<String*>(pravik::Box<int64_t>(12))->ToUtf8(), "12");
}

TEST(ConvertChangeType, EachFaultRaisesItsOwnFailure)
{
    // The failures fall into three groups. InvalidCastException means the two types have no
    // conversion, FormatException that the text cannot be read, and OverflowException that the
    // value was understood but does not fit. Not-a-number counts as not fitting, and null has no
    // value to convert to an int.
    const struct
    {
        const char* what;
        std::function<void()> convert;
        const char* failure;
    } cases[] = {
        {"none", [] { Convert::ChangeType<int32_t>(nullptr); }, "InvalidCastException"},
        {"a word as a number", [] { Convert::ChangeType<int32_t>(String::New("x")); }, "FormatException"},
        {"a comma decimal", [] { Convert::ChangeType<double>(String::New("1,5e")); }, "FormatException"},
        {"a word as a bool", [] { Convert::ChangeType<bool>(String::New("yes")); }, "FormatException"},
        {"300 as a byte", [] { Convert::ChangeType<uint8_t>(pravik::Box<int32_t>(300)); },
         "OverflowException"},
        {"-1 as unsigned", [] { Convert::ChangeType<uint32_t>(pravik::Box<int64_t>(-1)); },
         "OverflowException"},
        {"a negative text as unsigned", [] { Convert::ChangeType<uint64_t>(String::New("-3")); },
         "OverflowException"},
        {"too many digits", [] { Convert::ChangeType<int64_t>(String::New("99999999999999999999")); },
         "OverflowException"},
        {"1e30 as 64 bits", [] { Convert::ChangeType<int64_t>(pravik::Box<double>(1e30)); },
         "OverflowException"},
        {"not a number as 32 bits",
         [] { Convert::ChangeType<int32_t>(pravik::Box<double>(std::numeric_limits<double>::quiet_NaN())); },
         "OverflowException"},
        {"a char as a bool", [] { Convert::ChangeType<bool>(pravik::Box<char16_t>(u'1')); },
         "InvalidCastException"},
        {"an object as a number", [] { Convert::ChangeType<int32_t>(pravik::New<pravik::Object>()); },
         "InvalidCastException"},
    };
    // The label is printed with a mismatch, since the cases share this one check.
    for (const auto& c : cases)
        EXPECT_EQ(RaisedFailure(c.convert), c.failure) << c.what;
}

} // namespace
