/*
 * Checks the string helpers with literal inputs: comparisons, joining, trimming, splitting, number
 * conversion, formatted output and hex text. The split and float tests walk a table of cases and
 * put the input into the failure message, so a broken row can be told from the others. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/strings/StringUtilities.h"

TEST(StringUtilities, ComparisonsFoldOnlyASCIILetters)
{
    EXPECT_EQ(StrICompare("Data", "DATA"), 0);
    EXPECT_LT(StrICompare("abc", "abd"), 0);
    EXPECT_GT(StrICompare("b", "A"), 0);
    EXPECT_NE(StrICompare("\xc4", "\xe4"), 0); // bytes above 127 compare as they are
    EXPECT_EQ(StrCompare("same", "same"), 0);
    EXPECT_GT(StrCompare("\xff", "a"), 0); // unsigned bytes
    EXPECT_LT(StrCompare("a", "ab"), 0);

    EXPECT_TRUE(StrBeginsWith("prefix-text", "prefix"));
    EXPECT_TRUE(StrBeginsWith("anything", ""));
    EXPECT_FALSE(StrBeginsWith("pre", "prefix"));

    EXPECT_TRUE(StrIEndsWith("file.PNG", 8, ".png", 4));
    EXPECT_FALSE(StrEndsWith("file.PNG", 8, ".png", 4));
    EXPECT_TRUE(StrEndsWith("file.png", 8, ".png", 4));
    // The suffix is longer than the text, so the answer has to be false without comparing from a
    // position before the start of "png".
    EXPECT_FALSE(StrEndsWith("png", 3, ".png", 4));
    EXPECT_EQ(ToLowerCopy("MiXeD 1"), "mixed 1");
}

TEST(StringUtilities, JoinTrimAndConcat)
{
    EXPECT_EQ(JoinWithSeparator("", ",", "b"), "b");
    EXPECT_EQ(JoinWithSeparator("a", ",", ""), "a");
    EXPECT_EQ(JoinWithSeparator("a", ", ", "b"), "a, b");
    EXPECT_EQ(TrimChars("  x\n", " \n\t"), "x");
    EXPECT_EQ(TrimChars(" \t ", " \t"), "");
    EXPECT_EQ(TrimChars(" x ", ""), " x ");
    EXPECT_EQ(TrimChars("axa", "a"), "x");
    EXPECT_EQ(ConcatStrings("ab", "cd"), "abcd");
    EXPECT_EQ(AppendCString("ab", "cd"), "abcd");
}

TEST(StringUtilities, SplitWithLimit)
{
    struct Case
    {
        const char* text;
        int maxParts;
        std::vector<const char*> pieces;
    };
    // A limit of 0 or less means no limit, and a positive one leaves the rest unsplit in the last
    // piece. "a,b,,c" with 3 gives "a", "b" and the remainder ",c", comma included. In ",,a,b"
    // with 2 the leading empty pieces are dropped and do not count towards the limit.
    const Case cases[] = {
        {"a,b,,c", 0, {"a", "b", "c"}},
        {"a,b,,c", -1, {"a", "b", "c"}},
        {"a,b,,c", 2, {"a", "b,,c"}},
        {"a,b,,c", 1, {"a,b,,c"}},
        {"a,b,,c", 3, {"a", "b", ",c"}},
        {",,a,b", 2, {"a", "b"}},
        {"a,", 0, {"a"}},
        {"", 0, {}},
    };
    for (const Case& c : cases)
    {
        EngineStringList out;
        SplitStringWithLimit(c.text, ',', out, c.maxParts);
        // Must stop the test on a mismatch, because the loop below indexes c.pieces by the size of
        // out.
        ASSERT_EQ(out.size(), c.pieces.size()) << c.text << " / " << c.maxParts;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], c.pieces[i]) << c.text << " / " << c.maxParts;
    }
}

TEST(StringUtilities, NumberConversions)
{
    struct FloatCase
    {
        const char* text;
        float value;
        int consumed;
    };
    // The last number is how many characters were taken. An exponent is not read, so "1e3" stops
    // after one character with the value 1, and a lone "+" counts as taken although the value is
    // 0.
    const FloatCase cases[] = {
        {"-12.5abc", -12.5f, 5}, {"7.", 7.0f, 2},   {"1e3", 1.0f, 1}, {"+", 0.0f, 1},
        {"", 0.0f, 0},           {".25", 0.25f, 3}, {"abc", 0.0f, 0},
    };
    for (const FloatCase& c : cases)
    {
        int consumed = -1;
        EXPECT_FLOAT_EQ(StringToFloatSimple(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_FLOAT_EQ(StringToFloatSimple("3.5"), 3.5f);

    EXPECT_EQ(StringToInt("42x"), 42);
    EXPECT_EQ(StringToInt("x"), 0);
    EXPECT_EQ(StringToInt("-7"), -7);
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
}

TEST(StringUtilities, PrintfToStringCutsLongOutput)
{
    EXPECT_EQ(PrintfToString("%s=%d", "x", 5), "x=5");
    // The width gives 19999 spaces before the digit, so the cut removes the "1" and only spaces
    // are left.
    EngineString longText = PrintfToString("%20000d", 1);
    EXPECT_EQ(longText.size(), kPrintfToStringBufferSize - 1);
    EXPECT_EQ(longText.find_first_not_of(' '), EngineString::npos);
}

TEST(StringUtilities, HexDumps)
{
    const unsigned char bytes[] = {0x00, 0x7f, 0xab, 0xff};
    // Two digits for each of four bytes and the terminator make 9.
    char out[9] = {};
    BytesToHexString(bytes, 4, out);
    EXPECT_STREQ(out, "007fabff");
    EXPECT_EQ(BytesToHex(bytes, 4), "007fabff");
    EXPECT_EQ(BytesToHex(bytes, 0), "");
    EXPECT_STREQ(GetSharedFolderName(), "Shared");
}
