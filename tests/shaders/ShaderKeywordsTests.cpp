/*
 * Checks how shader keyword names become indices in a 128-entry map, and how sets of those indices
 * turn into text and back. The fixture rebuilds the process-wide map around its tests, so indices
 * start from the 32 built-ins and then follow the order of registration. Parsing a string also
 * registers the names it doesn't know, so converting text can grow the map. The limit tests fill
 * the map first and then read what ReportCapture collected. The last test works on the bits of a
 * set alone and needs no map.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/shaders/ShaderKeywords.h"
#include "tests/support/ReportCapture.h"

namespace
{
// The map is process-wide; tests that fill it to the limit rebuild it after.
class ShaderKeywords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShaderKeywordMap::Cleanup();
        ShaderKeywordMap::Initialize();
    }
    void TearDown() override
    {
        // Tests outside this fixture don't run its SetUp, so without the rebuild they would meet
        // the names left here.
        ShaderKeywordMap::Cleanup();
        ShaderKeywordMap::Initialize();
    }
};

TEST_F(ShaderKeywords, BuiltinsComeFirstInTheirOrder)
{
    ASSERT_EQ(ShaderKeywordMap::Count(), kBuiltinShaderKeywordCount);
    for (int index = 0; index < kBuiltinShaderKeywordCount; ++index)
    {
        // Create doubles as the look-up: for a known name it returns the existing index and leaves
        // Count alone, as the check after the loop shows.
        EXPECT_EQ(ShaderKeywordMap::Create(kBuiltinShaderKeywordNames[index]), index);
        EXPECT_STREQ(ShaderKeywordMap::GetName(index), kBuiltinShaderKeywordNames[index]);
    }
    EXPECT_EQ(ShaderKeywordMap::Create("SPOT"), 0);
    EXPECT_EQ(ShaderKeywordMap::Create("ETC1_EXTERNAL_ALPHA"), 31);
    EXPECT_EQ(ShaderKeywordMap::Count(), kBuiltinShaderKeywordCount);

    EXPECT_EQ(ShaderKeywordMap::Create("MY_KEYWORD"), 32);
    EXPECT_EQ(ShaderKeywordMap::Create("MY_KEYWORD"), 32);
    EXPECT_EQ(ShaderKeywordMap::Count(), 33);
}

TEST_F(ShaderKeywords, NamesOfUnusedIndicesAreEmptyAndGetNameCreatesTheMap)
{
    // Index 100 is within the limit but unregistered, -1 is outside it; both give an empty string
    // rather than null.
    EXPECT_STREQ(ShaderKeywordMap::GetName(100), "");
    EXPECT_STREQ(ShaderKeywordMap::GetName(-1), "");
    ShaderKeywordMap::Cleanup();
    EXPECT_FALSE(ShaderKeywordMap::Exists());
    EXPECT_STREQ(ShaderKeywordMap::GetName(1), "DIRECTIONAL");
    EXPECT_TRUE(ShaderKeywordMap::Exists());
    EXPECT_EQ(ShaderKeywordMap::Count(), kBuiltinShaderKeywordCount);
}

TEST_F(ShaderKeywords, NamesPastTheLimitShareTheLastIndexAndReportOnce)
{
    // Names that sort before and after the built-ins, so the listing's byte order shows.
    for (int index = kBuiltinShaderKeywordCount; index < kMaxShaderKeywords; ++index)
    {
        // Even indices give names such as a32, odd ones such as Z33, up to Z127, which takes the
        // last free index.
        std::string name = (index % 2 == 0 ? "a" : "Z") + std::to_string(index);
        ASSERT_EQ(ShaderKeywordMap::Create(name.c_str()), index);
    }
    ReportCapture capture;
    // The map is full, so the new name gets 127, the index Z127 already holds. Names registered
    // earlier, such as FOG_EXP, still resolve to their own index.
    EXPECT_EQ(ShaderKeywordMap::Create("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderKeywordMap::Create("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderKeywordMap::Create("FOG_EXP"), kKeywordFogExp);
    EXPECT_EQ(ShaderKeywordMap::Count(), kMaxShaderKeywords);

    auto reports = capture.Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& message = reports[0].message;
    EXPECT_EQ(reports[0].mode, 256u);
    EXPECT_EQ(reports[0].instanceID, 0);
    const std::string head =
        "Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be "
        "ignored.\nYou will have to delete some shaders or make them use less keywords.\n"
        "Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE ";
    EXPECT_EQ(message.substr(0, head.size()), head);
    // Byte order: upper-case names, then "Z…", then "_EMISSION", then "a…".
    size_t z = message.find(" Z33 ");
    size_t emission = message.find(" _EMISSION ");
    size_t a = message.find(" a100 ");
    ASSERT_NE(z, std::string::npos);
    EXPECT_LT(message.find(" VERTEXLIGHT_ON "), z);
    EXPECT_LT(z, emission);
    EXPECT_LT(emission, a);
    // Names compare as text, not as numbers: a98 sorts after a126 because '9' is greater than '1',
    // so it closes the list, with no space after it.
    EXPECT_EQ(message.substr(message.size() - 4), " a98");

    // Another new name makes another message.
    EXPECT_EQ(ShaderKeywordMap::Create("ANOTHER"), 127);
    EXPECT_EQ(capture.CountContaining("keyword ANOTHER will be ignored"), 1);
}

// A file of endless new names past the limit must not grow the log's memory
// of messages: the first few are reported, each once.
TEST_F(ShaderKeywords, OnlyTheFirstNamesPastTheLimitAreReported)
{
    for (int index = kBuiltinShaderKeywordCount; index < kMaxShaderKeywords; ++index)
        ASSERT_EQ(ShaderKeywordMap::Create(("K" + std::to_string(index)).c_str()), index);
    ReportCapture capture;
    for (int extra = 0; extra < 100; ++extra)
        EXPECT_EQ(ShaderKeywordMap::Create(("EXTRA" + std::to_string(extra)).c_str()),
                  kMaxShaderKeywords - 1);
    // EXTRA0 to EXTRA31 use up the 32 reports. The other 68 names still get index 127, but
    // silently.
    EXPECT_EQ(capture.CountContaining("shader keywords exceeded"), 32);
    EXPECT_EQ(capture.CountContaining("keyword EXTRA31 will be ignored"), 1);
    EXPECT_EQ(capture.CountContaining("keyword EXTRA32 will be ignored"), 0);
    EXPECT_EQ(ShaderKeywordMap::Count(), kMaxShaderKeywords);
}

TEST_F(ShaderKeywords, StringsToSets)
{
    struct Case
    {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"SPOT", "SPOT"},
        {" FOG_EXP  SHADOWS_SOFT ", "FOG_EXP SHADOWS_SOFT"},
        {"SHADOWS_SOFT FOG_EXP", "FOG_EXP SHADOWS_SOFT"},
        // Only the space separates: a tab is part of a name.
        {"SPOT\tPOINT", "SPOT\tPOINT"},
        {"SPOT SPOT", "SPOT"},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet set;
        // A bit set beforehand shows that parsing replaces the contents of the set: no expected
        // text has room for keyword 100.
        set.Enable(100);
        KeywordStringToSet(c.text, set);
        EngineString text;
        KeywordSetToString(set, text);
        EXPECT_EQ(std::string(text.c_str()), c.expected) << "text \"" << c.text << "\"";
    }

    // The tab case has just registered a name of its own, so the count is read here instead of
    // assumed to be 32.
    int registered = ShaderKeywordMap::Count();
    ShaderKeywordSet set;
    KeywordStringToSet(" NEW_ONE  NEW_TWO ", set);
    EXPECT_EQ(ShaderKeywordMap::Count(), registered + 2);
    int one = ShaderKeywordMap::Create("NEW_ONE");
    int two = ShaderKeywordMap::Create("NEW_TWO");
    EXPECT_EQ(one, registered);
    EXPECT_EQ(two, registered + 1);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(set.IsEnabled(one) && set.IsEnabled(two));
}

TEST_F(ShaderKeywords, LongNamesAreCopiedWhole)
{
    std::string longName(5000, 'K');
    ShaderKeywordSet set;
    KeywordStringToSet(("A " + longName + " B").c_str(), set);
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(std::string(ShaderKeywordMap::GetName(ShaderKeywordMap::Create(longName.c_str()))), longName);
}

TEST_F(ShaderKeywords, SetsAreSortedByNameNotIndex)
{
    ShaderKeywordSet set;
    set.Enable(kKeywordShadowsSoft);
    set.Enable(kKeywordFogExp);
    EngineString text;
    KeywordSetToString(set, text);
    EXPECT_STREQ(text.c_str(), "FOG_EXP SHADOWS_SOFT");
    KeywordNames names;
    KeywordSetToNames(set, names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].c_str(), "FOG_EXP");

    // The text still holds the two names from above, so this also checks that an empty set
    // overwrites it.
    KeywordSetToString(ShaderKeywordSet(), text);
    EXPECT_STREQ(text.c_str(), "");
}

TEST(ShaderKeywordSetBits, WordsAndOperations)
{
    ShaderKeywordSet set;
    EXPECT_TRUE(set.IsEmpty());
    set.Enable(0);
    set.Enable(63);
    set.Enable(64);
    set.Enable(127);
    // Keyword k sits in word k / 64 at bit k % 64: 0 and 63 are the two ends of word 0, 64 and 127
    // those of word 1.
    EXPECT_EQ(set.words[0], 0x8000000000000001ull);
    EXPECT_EQ(set.words[1], 0x8000000000000001ull);
    EXPECT_EQ(set.Count(), 4);
    set.Disable(63);
    EXPECT_FALSE(set.IsEnabled(63));
    ShaderKeywordSet other;
    other.Enable(5);
    set.Add(other);
    EXPECT_TRUE(set.IsEnabled(5));
    EXPECT_EQ(set.Count(), 4);
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
}
} // namespace
