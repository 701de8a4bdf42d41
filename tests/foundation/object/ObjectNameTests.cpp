#include <gtest/gtest.h>

#include <string>

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/CommonStrings.h"
#include "runtime/foundation/object/ObjectName.h"

namespace ObjectNameTests
{
namespace
{
int LiveBlocks(MemLabelId label)
{
    return GetMemoryManager().GetAllocator(label)->GetNumberOfAllocations();
}
} // namespace

TEST(ObjectName, EachKindOfNameGoesWhereItCostsLeast)
{
    const std::string longest(ObjectName::kInlineCapacity - 1, 'k');
    const std::string tooLong(ObjectName::kInlineCapacity, 'k');
    const struct
    {
        const char* text;
        bool inside;
        bool builtIn;
        int blocks;
    } cases[] = {
        {"", false, true, 0},
        {"GameObject", false, true, 0},
        {"record_4711", true, false, 0},
        {longest.c_str(), true, false, 0},
        {tooLong.c_str(), false, false, 1},
        {"A name far too long to be kept inside any object", false, false, 1},
    };
    for (const auto& c : cases)
    {
        int before = LiveBlocks(kMemAnimation);
        {
            ObjectName name;
            name.Assign(c.text, kMemAnimation);
            EXPECT_STREQ(name.c_str(), c.text);
            EXPECT_EQ(name.IsInline(), c.inside) << c.text;
            EXPECT_EQ(IsCommonString(name.c_str()), c.builtIn) << c.text;
            EXPECT_EQ(LiveBlocks(kMemAnimation), before + c.blocks) << c.text;
            if (c.blocks != 0)
            {
                EXPECT_EQ(name.GetShared().GetHeapLabel(), kMemAnimation);
            }
        }
        EXPECT_EQ(LiveBlocks(kMemAnimation), before) << c.text;
    }
}

TEST(ObjectName, ReassigningMovesBetweenTheFormsAndKeepsItsOwnText)
{
    int before = LiveBlocks(kMemString);
    ObjectName name;
    const char* sequence[] = {"Short one",     "A considerably longer name for a thing", "Transform",
                              "Back to short", "Another quite long name for the test",   "",
                              "Last"};
    for (const char* text : sequence)
    {
        name.Assign(text, kMemString);
        EXPECT_STREQ(name.c_str(), text);
        // Its own text, inside or shared, survives being assigned again.
        name.Assign(name.c_str(), kMemString);
        EXPECT_STREQ(name.c_str(), text);
    }
    name.Assign(nullptr, kMemString);
    EXPECT_STREQ(name.c_str(), "");
    EXPECT_EQ(LiveBlocks(kMemString), before);

    name.Assign("Gatehouse lever, northern wall", kMemString);
    ObjectName copy(name);
    EXPECT_EQ(copy.c_str(), name.c_str()) << "a long name is shared by copies";
    EXPECT_EQ(name.GetShared().GetReferenceCount(), 2u);
    name.Assign("Gate", 4, kMemString);
    ObjectName other(name);
    EXPECT_NE(other.c_str(), name.c_str());
    EXPECT_STREQ(other.c_str(), "Gate");
    EXPECT_EQ(copy.GetShared().GetReferenceCount(), 1u);
}

TEST(ObjectName, StoredCharactersMakeTheNameUpToTheirFirstZero)
{
    // Stored characters are not terminated: each case's bytes run on into
    // characters that must not become part of the name.
    const std::string longest(ObjectName::kInlineCapacity - 1, 'k');
    const std::string tooLong(ObjectName::kInlineCapacity + 9, 'k');
    const struct
    {
        std::string stored;
        const char* expected;
        bool inside;
        bool builtIn;
    } cases[] = {
        {"", "", false, true},
        {"GameObject", "GameObject", false, true},
        {"record_4711", "record_4711", true, false},
        {std::string("ab\0cd", 5), "ab", true, false},
        {std::string("\0cd", 3), "", false, true},
        {longest, longest.c_str(), true, false},
        // Every width a short name is copied in, with a zero in each part of it.
        {"q", "q", true, false},
        {"qr", "qr", true, false},
        {"qrs", "qrs", true, false},
        {"qrst", "qrst", true, false},
        {"qrstuvw", "qrstuvw", true, false},
        {"qrstuvwx", "qrstuvwx", true, false},
        {"record_123456789", "record_123456789", true, false},
        {"record_1234567890", "record_1234567890", true, false},
        {std::string("record_1") + '\0' + "345678", "record_1", true, false},
        {std::string("record_12345678901\0yz", 21), "record_12345678901", true, false},
        {tooLong, tooLong.c_str(), false, false},
        {tooLong + std::string("\0tail", 5), tooLong.c_str(), false, false},
    };
    int before = LiveBlocks(kMemString);
    for (const auto& c : cases)
    {
        std::string bytes = c.stored + "#trailing bytes";
        ObjectName name;
        name.Assign("A previous name too long to be kept inside", kMemString);
        name.AssignStored(bytes.data(), c.stored.size(), kMemString);
        EXPECT_STREQ(name.c_str(), c.expected) << c.expected;
        EXPECT_EQ(name.IsInline(), c.inside) << c.expected;
        EXPECT_EQ(IsCommonString(name.c_str()), c.builtIn) << c.expected;
    }
    EXPECT_EQ(LiveBlocks(kMemString), before);
}

TEST(ObjectName, StoredNamesOfEveryShortLengthEndAtTheirFirstZero)
{
    // Every length a name is kept inside at, with no zero and with a zero at
    // each position: the name is the characters before the first zero, and
    // no byte past the stored ones (here non-zero) leaks into it.
    int before = LiveBlocks(kMemString);
    for (size_t length = 0; length < ObjectName::kInlineCapacity; ++length)
    {
        for (size_t zeroAt = 0; zeroAt <= length; ++zeroAt)
        {
            std::string stored;
            for (size_t i = 0; i < length; ++i)
                stored += char('q' + i % 8);
            if (zeroAt < length)
                stored[zeroAt] = '\0';
            const std::string expected = stored.substr(0, zeroAt);
            std::string bytes = stored + "#trailing bytes";
            ObjectName name;
            name.Assign("A previous name too long to be kept inside", kMemString);
            name.AssignStored(bytes.data(), length, kMemString);
            EXPECT_EQ(std::string(name.c_str()), expected) << length << " " << zeroAt;
            EXPECT_EQ(name.IsInline(), !expected.empty()) << length << " " << zeroAt;
        }
    }
    EXPECT_EQ(LiveBlocks(kMemString), before);
}

TEST(ObjectName, StoredCharactersMayBeTheNamesOwn)
{
    // A short name is built inside the object; characters taken from the
    // name's own text must still be read before they are overwritten.
    const struct
    {
        const char* before;
        size_t from;
        size_t length;
        const char* expected;
    } cases[] = {
        {"record_4711", 0, 11, "record_4711"},
        {"record_4711", 1, 5, "ecord"},
        {"record_4711", 7, 4, "4711"},
        {"abcdefghijklmnopqrstuvw", 2, 21, "cdefghijklmnopqrstuvw"},
    };
    for (const auto& c : cases)
    {
        ObjectName name;
        name.Assign(c.before, kMemString);
        ASSERT_TRUE(name.IsInline()) << c.before;
        name.AssignStored(name.c_str() + c.from, c.length, kMemString);
        EXPECT_STREQ(name.c_str(), c.expected) << c.expected;
        EXPECT_TRUE(name.IsInline()) << c.expected;
    }
}
} // namespace ObjectNameTests
