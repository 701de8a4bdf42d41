// Managed strings: UTF conversions, operations and composite formatting.
#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"
#include "platform/pravik/NumberFormat.h"

namespace
{

using System::String;

TEST(Strings, Utf8AndUtf16ConvertBothWays)
{
    struct Row
    {
        const char* utf8;
        std::u16string utf16;
        const char* back; // what UTF-8 comes back
    };
    // Bad input becomes U+FFFD, whose UTF-8 form is EF BF BD, so those rows do not come back as
    // they went in: three bytes with a bad one in the middle return as five. An encoded surrogate
    // gives one replacement for its three bytes, not three. The literals with \xFF and \xBD are
    // split before the b, which would otherwise be read as another hex digit.
    const Row rows[] = {
        {"", u"", ""},
        {"plain", u"plain", "plain"},
        {"caf\xC3\xA9", u"caf\u00e9", "caf\xC3\xA9"},
        {"\xE2\x82\xAC", u"\u20ac", "\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"}, // surrogate pair
        {"a\xFF"
         "b",
         u"a\ufffdb",
         "a\xEF\xBF\xBD"
         "b"},                                       // invalid byte
        {"\xC3", u"\ufffd", "\xEF\xBF\xBD"},         // truncated sequence
        {"\xED\xA0\x80", u"\ufffd", "\xEF\xBF\xBD"}, // encoded surrogate
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.utf8);
        String* s = pravik_string_new(r.utf8);
        EXPECT_EQ(std::u16string(s->View()), r.utf16);
        // The length counts UTF-16 units, so the single character U+1F600 has length 2.
        EXPECT_EQ(pravik_string_length(s), static_cast<int32_t>(r.utf16.size()));
        EXPECT_EQ(s->ToUtf8(), r.back);
    }
    // Null stays null on the way in, but reads as empty text on the way out.
    EXPECT_EQ(pravik_string_new(nullptr), nullptr);
    EXPECT_EQ(String::ToUtf8(nullptr), "");
    String* withLength = pravik_string_new_len("abcdef", 3);
    EXPECT_EQ(withLength->ToUtf8(), "abc");
    // A high surrogate with no partner has no UTF-8 form and comes out as the replacement
    // character.
    char16_t lone[] = {u'x', 0xD800};
    EXPECT_EQ(String::NewUtf16(lone, 2)->ToUtf8(), "x\xEF\xBF\xBD");
    // The caller owns this copy and gives it back with pravik_free.
    char* copy = pravik_string_to_utf8(pravik::Str("copy"));
    EXPECT_STREQ(copy, "copy");
    pravik_free(copy);
}

// Texts are read in blocks: every length around a block's size, a
// non-ASCII character at every place (the first block, the last, a short
// tail) and a length that stops inside a longer buffer must all come out as
// the byte-by-byte reading gives them.
TEST(Strings, Utf8TextsOfEveryLengthAndPlaceConvert)
{
    std::string source;
    // Every byte is ASCII and none is zero: odd places run from 0x02 at i = 1 to 0x50 at i = 79.
    // Widening a char to char16_t therefore keeps its value in the comparisons below.
    for (int i = 0; i < 80; ++i)
        source += static_cast<char>(i % 2 == 0 ? 'a' + i % 26 : 0x01 + i % 0x7E);
    // The source holds 80 bytes and the lengths stop at 70, so more text always follows the end,
    // and reading past it would show.
    for (size_t length = 0; length <= 70; ++length)
    {
        SCOPED_TRACE(length);
        String* plain = String::New(source.data(), length);
        ASSERT_EQ(plain->get_Length(), static_cast<int32_t>(length));
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ(plain->Chars()[i], static_cast<char16_t>(source[i])) << i;
        // One ASCII byte becomes a two-byte sequence, so the input grows by a byte while the
        // string keeps its length in units. With at = 15 the sequence takes bytes 15 and 16 and so
        // lies across a 16-byte boundary.
        for (size_t at = 0; at < length; ++at)
        {
            std::string mixed = source.substr(0, length);
            mixed[at] = '\xC3';
            mixed.insert(at + 1, 1, '\xA9'); // U+00E9, two bytes
            String* s = String::New(mixed.data(), mixed.size());
            std::u16string expected(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
            expected[at] = u'\u00e9';
            ASSERT_EQ(std::u16string(s->View()), expected) << at;
        }
    }
    // 0x7F is the last ASCII value, and 0x80 alone is a continuation byte with nothing to
    // continue. The 40 bytes before them put both well into the text.
    EXPECT_EQ(String::New(std::string(40, 'x') + "\x7F")->get_Chars(40), u'\x7F');
    EXPECT_EQ(String::New(std::string(40, 'x') + "\x80")->get_Chars(40), u'\ufffd');
}

TEST(Strings, EqualityAndHashingAreOrdinal)
{
    String* a = pravik::Str("Key");
    String* b = pravik::Str("Key");
    // The two strings are separate objects, so the equality below has to come from their
    // characters.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(pravik::Str("key")));
    EXPECT_FALSE(a->Equals(pravik::Box(1)));
    EXPECT_LT(String::CompareOrdinal(pravik::Str("a"), pravik::Str("b")), 0);
    EXPECT_TRUE(String::IsNullOrEmpty(nullptr));
    EXPECT_TRUE(String::IsNullOrEmpty(String::Empty()));
}

TEST(Strings, OperationsFollowTheClassLibrary)
{
    String* s = pravik::Str("  Hello, World  ");
    EXPECT_EQ(s->Trim()->ToUtf8(), "Hello, World");
    EXPECT_EQ(s->Trim()->ToUpper()->ToUtf8(), "HELLO, WORLD");
    EXPECT_EQ(s->Trim()->ToLower()->ToUtf8(), "hello, world");
    EXPECT_EQ(s->Trim()->Substring(7)->ToUtf8(), "World");
    EXPECT_EQ(s->Trim()->Substring(0, 5)->ToUtf8(), "Hello");
    // This searches the untrimmed text: two spaces plus the 7 places before "World" give 9.
    EXPECT_EQ(s->IndexOf(pravik::Str("World")), 9);
    EXPECT_EQ(s->IndexOf(u'z'), -1);
    EXPECT_TRUE(s->Trim()->StartsWith(pravik::Str("Hell")));
    EXPECT_TRUE(s->Trim()->EndsWith(pravik::Str("ld")));
    EXPECT_EQ(pravik::Str("a-b-c")->Replace(pravik::Str("-"), pravik::Str("+"))->ToUtf8(), "a+b+c");
    // The empty piece between the commas is kept, which lets Join build "x||y" with both
    // separators.
    auto* parts = pravik::Str("x,,y")->Split(u',');
    ASSERT_EQ(parts->Length(), 3u);
    EXPECT_EQ((*parts)[2]->ToUtf8(), "y");
    EXPECT_EQ(String::Join(pravik::Str("|"), parts)->ToUtf8(), "x||y");
    EXPECT_EQ(String::Concat(pravik::Str("a"), nullptr)->ToUtf8(), "a");
    EXPECT_EQ(String::Concat(pravik::Box(1), pravik::Str("b"))->ToUtf8(), "1b");
    EXPECT_THROW(s->Substring(100), pravik::ManagedException);
    EXPECT_THROW(s->get_Chars(-1), pravik::ManagedException);
    // The cast gives the null a type and so chooses the overload that takes a string, not the one
    // that takes a character.
    EXPECT_THROW(s->IndexOf(static_cast<String*>(nullptr)), pravik::ManagedException);
}

TEST(Strings, CompositeFormatting)
{
    struct Row
    {
        const char* format;
        const char* expected;
    };
    // A positive width pads on the left and a negative one on the right. An enum prints its name
    // by default and its number under D, and a null argument prints nothing.
    const Row rows[] = {
        {"{0} and {1}", "7 and text"},
        {"{{literal}} {0}", "{literal} 7"},
        {"[{0,5}]", "[    7]"},
        {"[{0,-5}]", "[7    ]"},
        {"{0:D4}", "0007"},
        {"{0:X}", "7"},
        {"{2:F2}", "3.14"},
        {"{2:0.0}", "3.1"},
        {"{2:N1}", "3.1"},
        {"{3}", "Flyer"},
        {"{3:D}", "1"},
        {"{4}", ""},
        {"{5}", "True"},
    };
    // The six arguments have indexes 0 to 5, which is why {9} is among the bad formats below.
    auto* args = pravik::Array<pravik::Object*>::New(
        {pravik::Box<int32_t>(7), pravik::Str("text"), pravik::Box(3.14159),
         pravik::Box(game::EnemyKind::Flyer), nullptr, pravik::Box(true)});
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.format);
        EXPECT_EQ(String::Format(pravik::Str(r.format), args)->ToUtf8(), r.expected);
    }
    for (const char* bad : {"{", "}", "{x}", "{0", "{9}", "{0:D", "{0,}"})
    {
        SCOPED_TRACE(bad);
        try
        {
            String::Format(pravik::Str(bad), args);
            // This failure does not end the test, so the remaining bad formats are still tried.
            ADD_FAILURE() << "no exception";
        }
        catch (const pravik::ManagedException& e)
        {
            EXPECT_NE(e.As<System::FormatException>(), nullptr);
        }
    }
    EXPECT_EQ(String::Format("{0}/{1}/{2}", 1, "two", 3.5f)->ToUtf8(), "1/two/3.5");
}

TEST(Strings, NumbersFormatCultureInvariantly)
{
    struct Row
    {
        double value;
        bool single;
        const char* format;
        const char* expected;
    };
    // Without a format a double shows up to 15 significant digits and a float 7, as the two rows
    // for a third tell. The default exponent has at least two digits and the one under E has
    // three.
    const Row rows[] = {
        {0.1, false, "", "0.1"},
        {1.0 / 3.0, false, "", "0.333333333333333"},
        {1.0 / 3.0, true, "", "0.3333333"},
        {1e20, false, "", "1E+20"},
        {1.5e-7, false, "", "1.5E-07"},
        {-2.5, false, "F0", "-3"}, // half away from zero
        {2.345, false, "F2", "2.35"},
        {1234567.891, false, "N2", "1,234,567.89"},
        {0.256, false, "P1", "25.6 %"},
        {12345.678, false, "E2", "1.23E+004"},
        {0.5, false, "#.##", ".5"},
        {7, false, "000", "007"},
        {100, true, "R", "100"},
        {0.1f, true, "R", "0.1"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.format);
        float single = static_cast<float>(r.value);
        // The value is passed as a bare pointer, so the class beside it must match the type it
        // points to; hence the separate float copy.
        std::string text = r.single ? pravik::FormatPrimitive(pravik::ClassOf<float>(), &single, r.format)
                                    : pravik::FormatPrimitive(pravik::ClassOf<double>(), &r.value, r.format);
        EXPECT_EQ(text, r.expected);
    }
    int32_t minus = -255;
    // Hexadecimal shows the two's complement bits: 2^32 - 255 is FFFFFF01.
    EXPECT_EQ(pravik::FormatPrimitive(pravik::ClassOf<int32_t>(), &minus, "X"), "FFFFFF01");
    EXPECT_EQ(pravik::FormatPrimitive(pravik::ClassOf<int32_t>(), &minus, "N0"), "-255");
    uint8_t byte = 0xAB;
    EXPECT_EQ(pravik::FormatPrimitive(pravik::ClassOf<uint8_t>(), &byte, "x4"), "00ab");
    EXPECT_THROW(pravik::FormatPrimitive(pravik::ClassOf<int32_t>(), &minus, "Q"), pravik::ManagedException);
}

TEST(Strings, NumbersParseWithOverflowAndFormatErrors)
{
    int64_t v;
    bool overflow;
    EXPECT_TRUE(pravik::ParseInt64(u"  -42 ", &v));
    EXPECT_EQ(v, -42);
    // The lowest value has a magnitude one above the highest, so it cannot be read as a positive
    // number and then negated.
    EXPECT_TRUE(pravik::ParseInt64(u"-9223372036854775808", &v));
    EXPECT_FALSE(pravik::ParseInt64(u"9223372036854775808", &v, &overflow));
    EXPECT_TRUE(overflow);
    // The flag is still true from the call before, so the check after this one demands that a
    // plain format error clears it.
    EXPECT_FALSE(pravik::ParseInt64(u"12a", &v, &overflow));
    EXPECT_FALSE(overflow);
    EXPECT_FALSE(pravik::ParseInt64(u"", &v));
    double d;
    EXPECT_TRUE(pravik::ParseDouble(u"2.5", &d));
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(pravik::ParseDouble(u"+1e3", &d));
    EXPECT_EQ(d, 1000.0);
    EXPECT_FALSE(pravik::ParseDouble(u"2,5", &d));
    EXPECT_FALSE(pravik::ParseDouble(u"abc", &d));
}

} // namespace
