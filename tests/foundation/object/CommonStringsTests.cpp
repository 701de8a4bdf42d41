/*
 * Checks the table of shared names that is packed into one block of zero-terminated strings and
 * addressed by byte offset. Fixed offsets are tested first, then the layout of the block, then
 * lookup by text with and without a length, and last the hash. A name goes from text to block
 * pointer through FindCommonString, from text to flagged offset through CommonStringOffsetOf, and
 * from offset back to text through CommonStringAtOffset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/object/CommonStrings.h"

TEST(CommonStrings, OffsetsAreThoseTheFileFormatFixes)
{
    struct Case
    {
        const char* text;
        uint32_t offset;
    };
    const Case cases[] = {
        {"AABB", 0},
        {"Array", 49},
        {"Base", 55},
        {"GameObject", 172},
        {"GradientNEW", 196},
        {"int", 222},
        {"m_ByteSize", 288},
        {"m_Name", 427},
        {"Object", 536},
        {"PPtr<Component>", 548},
        {"PPtr<Object>", 633},
        {"Prefab", 734},
        {"SInt32", 807},
        {"string", 840},
        {"Transform", 884},
        {"unsigned int", 934},
        {"vector", 981},
        {"Vector4f", 1006},
        {"m_ScriptingClassIdentifier", 1015},
        {"", 1042},
    };
    for (const Case& c : cases)
    {
        // The returned offset carries kCommonStringBit, so "AABB" at offset 0 gives 0x80000000 and
        // stays distinct from the plain 0 that an unknown name gets.
        EXPECT_EQ(CommonStringOffsetOf(c.text), c.offset | kCommonStringBit) << c.text;
        EXPECT_STREQ(CommonStringAtOffset(c.offset), c.text);
    }
    EXPECT_EQ(CommonStringOffsetOf("m_Name"), 427u | 0x80000000u);
}

TEST(CommonStrings, EveryEntryFollowsThePreviousOneAndTheBlockEndsWithTheEmptyString)
{
    const CommonStringEntry* entries = GetCommonStringEntries();
    uint32_t expected = 0;
    for (uint32_t i = 0; i < kCommonStringCount; ++i)
    {
        EXPECT_EQ(entries[i].offset, expected) << i;
        EXPECT_EQ(entries[i].text, GetCommonStringBlockBegin() + expected);
        // The copy gives the lookup a text outside the block, so a match must come from comparing
        // bytes and not from the pointer.
        EXPECT_EQ(FindCommonString(std::string(entries[i].text).c_str()), entries[i].text) << entries[i].text;
        expected += uint32_t(std::strlen(entries[i].text)) + 1;
    }
    // The closing empty string at 1042 adds only its terminator, which makes 1043.
    EXPECT_EQ(expected, kCommonStringBlockSize);
    EXPECT_EQ(GetCommonStringBlockEnd() - GetCommonStringBlockBegin(), 1043);
    EXPECT_EQ(*(GetCommonStringBlockEnd() - 1), 0);
}

TEST(CommonStrings, FindReturnsBlockPointersUnchangedAndNullForOtherNames)
{
    const char* inside = CommonStringAtOffset(kCommonString_float);
    EXPECT_EQ(FindCommonString(inside), inside);
    EXPECT_EQ(FindCommonString(nullptr), nullptr);
    EXPECT_EQ(FindCommonString("m_LocalPosition"), nullptr);
    EXPECT_EQ(FindCommonString("Int"), nullptr) << "comparison is byte-exact";
    EXPECT_EQ(CommonStringOffsetOf("m_LocalPosition"), 0u);
    EXPECT_EQ(CommonStringAtOffset(1043), nullptr);
    EXPECT_EQ(CommonStringAtOffset(kCommonStringBit | 222), CommonStringAtOffset(222));
}

TEST(CommonStrings, NearMissesOfEveryNameAreRefusedAndTheLengthFormAgrees)
{
    const CommonStringEntry* entries = GetCommonStringEntries();
    // Plain scan that serves as the reference answer, since a changed name may happen to be
    // another entry.
    auto nameOf = [&](const std::string& text) -> const char*
    {
        for (uint32_t i = 0; i < kCommonStringCount; ++i)
            if (text == entries[i].text)
                return entries[i].text;
        return nullptr;
    };
    for (uint32_t i = 0; i < kCommonStringCount; ++i)
    {
        std::string name = entries[i].text;
        EXPECT_EQ(FindCommonString(name.c_str(), name.size()), entries[i].text) << name;
        // Longer, shorter, and with another first byte: the refusal by length
        // and first byte must not hide a name, nor let a non-name through.
        std::vector<std::string> misses = {name + "x", name + std::string(70, 'y')};
        // The empty entry has no first byte to change, and substr(1) on it would throw
        // std::out_of_range.
        if (!name.empty())
        {
            misses.push_back(name.substr(0, name.size() - 1));
            misses.push_back("\x01" + name.substr(1));
            misses.push_back(std::string(1, char(0xE9)) + name.substr(1));
        }
        for (const std::string& miss : misses)
        {
            const char* expected = nameOf(miss);
            EXPECT_EQ(FindCommonString(miss.c_str()), expected) << miss;
            EXPECT_EQ(FindCommonString(miss.c_str(), miss.size()), expected) << miss;
        }
    }
}

TEST(CommonStrings, HashIsTheElfHashOverSignedCharacters)
{
    struct Case
    {
        const char* text;
        uint32_t hash;
    };
    // "ab" gives 0x61 * 16 + 0x62 = 0x672. In the long text the first fold comes at 'g', where
    // 0x6789ABC7 becomes 0x0789ABA7. For "\xff", adding -1 gives 0xFFFFFFFF and folding the top
    // nibble leaves 0x0FFFFF0F; an unsigned byte would give 0xFF.
    const Case cases[] = {
        {"", 0},
        {"a", 0x61},
        {"ab", 0x672},
        // Long enough that the top nibble folds back in.
        {"abcdefghi", 0x09ABAA69},
        // A byte above 127 counts as negative.
        {"\xff", 0x0FFFFF0F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonStringHash(c.text), c.hash) << c.text;
}
