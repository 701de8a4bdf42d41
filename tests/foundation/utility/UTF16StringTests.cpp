/*
 * Tests the conversions between UTF-8 and UTF-16 in both directions, then the string class built
 * on such text. Valid table rows are converted there and back, while invalid ones must be refused
 * with a count of zero. The second test follows ownership through construction, viewing, copying
 * and assignment.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/foundation/utility/UTF16String.h"

TEST(UTF16String, ConvertsValidTextAndRefusesInvalidText)
{
    struct Case
    {
        const char* what;
        std::string utf8;
        std::u16string utf16; // expected; empty with valid false
        bool valid;
    };
    const Case kCases[] = {
        {"ascii", "Tavro", u"Tavro", true},
        {"two-byte", "\xC3\xA9", u"\u00E9", true},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC", true},
        {"four-byte becomes a pair", "\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"mixed", "a\xC3\xA9\xF0\x9F\x98\x80z", u"a\u00E9\U0001F600z", true},
        {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        {"truncated", "\xE2\x82", u"", false},
        {"stray continuation", "a\x80", u"", false},
        {"overlong", "\xC0\xAF", u"", false},
        {"surrogate code point", "\xED\xA0\x80", u"", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"", false},
        {"bad lead byte", "\xFF", u"", false},
    };
    for (const Case& c : kCases)
    {
        // One unit per input byte is enough: sequences of one to three bytes give one unit, and
        // four bytes give two.
        std::u16string out(c.utf8.size() + 1, u'#');
        int32_t count = -1;
        EXPECT_EQ(ConvertUTF8toUTF16(c.utf8.data(), int32_t(c.utf8.size()), out.data(), &count), c.valid)
            << c.what;
        // The count starts at -1, so this shows that the call set it, on failure too, before it is
        // cast to an unsigned size.
        ASSERT_GE(count, 0) << c.what;
        // Invalid rows expect empty text, so the count must be 0 even for "a\x80", whose first
        // byte is valid.
        EXPECT_EQ(out.substr(0, size_t(count)), c.utf16) << c.what;
        if (!c.valid)
            continue;

        // Three bytes per unit is the worst case: U+20AC takes one unit and three bytes, a
        // surrogate pair two units and four bytes.
        std::string back(c.utf16.size() * 3, '#');
        int32_t bytes = -1;
        ASSERT_TRUE(ConvertUTF16toUTF8(c.utf16.data(), int32_t(c.utf16.size()), back.data(), &bytes))
            << c.what;
        EXPECT_EQ(back.substr(0, size_t(bytes)), c.utf8) << c.what;
    }

    const char16_t kUnpaired[] = {u'a', char16_t(0xD800), u'b'};
    const char16_t kLoneLow[] = {char16_t(0xDC00)};
    char out[16];
    int32_t bytes = -1;
    EXPECT_FALSE(ConvertUTF16toUTF8(kUnpaired, 3, out, &bytes));
    EXPECT_EQ(bytes, 0);
    EXPECT_FALSE(ConvertUTF16toUTF8(kLoneLow, 1, out, &bytes));
    // Length 2 ends the input right after the high surrogate, so its partner is missing rather
    // than wrong.
    EXPECT_FALSE(ConvertUTF16toUTF8(kUnpaired, 2, out, &bytes));
}

TEST(WideStringCopy, OwnsCopiesAndViews)
{
    WideStringCopy empty("");
    EXPECT_EQ(empty.GetText(), nullptr);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_FALSE(empty.IsOwned());

    WideStringCopy accented("\xC3\xA9");
    EXPECT_EQ(accented.GetLength(), 1);
    EXPECT_TRUE(accented.IsOwned());
    EXPECT_EQ(accented.GetText()[0], u'\u00E9');
    EXPECT_EQ(reinterpret_cast<uintptr_t>(accented.GetText()) % 16, 0u);

    // Text that fails to convert has length 0 but is still owned, unlike the empty string above,
    // which is not owned and has null text.
    WideStringCopy invalid("ab\xFF");
    EXPECT_EQ(invalid.GetLength(), 0);
    EXPECT_TRUE(invalid.IsOwned());

    // A view of characters owned elsewhere; copying it makes an owned copy.
    const char16_t managed[] = u"managed";
    WideStringCopy view;
    view.AssignManagedString(managed, 7);
    EXPECT_EQ(view.GetText(), managed);
    EXPECT_FALSE(view.IsOwned());
    WideStringCopy copy(view);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_NE(copy.GetText(), managed);
    EXPECT_EQ(std::u16string(copy.GetText(), size_t(copy.GetLength())), u"managed");

    copy = accented;
    EXPECT_EQ(copy.GetLength(), 1);
    EXPECT_EQ(copy.GetText()[0], u'\u00E9');
    const WideStringCopy& same = copy;
    copy = same; // self-assignment keeps the text
    EXPECT_EQ(copy.GetLength(), 1);
    EXPECT_EQ(copy.GetText()[0], u'\u00E9');
    copy = empty;
    EXPECT_EQ(copy.GetText(), nullptr);
    EXPECT_FALSE(copy.IsOwned());

    // Null text gives length 0 whatever length is passed with it.
    view.AssignManagedString(nullptr, 3);
    EXPECT_EQ(view.GetText(), nullptr);
    EXPECT_EQ(view.GetLength(), 0);
}
