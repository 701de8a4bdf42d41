/*
 * Checks where a SharedString keeps its characters and how its reference count moves. Text found
 * among the common strings points into a built-in block and has the count 0. Other text gets a
 * heap block under the label given to Assign, and copies share that block until the last one lets
 * go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/foundation/object/CommonStrings.h"
#include "runtime/foundation/object/SharedString.h"

TEST(SharedString, StartsAsTheBuiltInEmptyString)
{
    SharedString name;
    EXPECT_STREQ(name.c_str(), "");
    EXPECT_TRUE(name.IsBuiltIn());
    // The empty string is the terminator in the last byte of the common block, one before its end
    // pointer.
    EXPECT_EQ(name.c_str(), GetCommonStringBlockEnd() - 1);
}

TEST(SharedString, CommonNamesPointIntoTheBlockAndCostNothing)
{
    for (const char* text : {"GameObject", "m_Name", "Transform", ""})
    {
        SharedString name;
        name.Assign(text, kMemString);
        EXPECT_TRUE(name.IsBuiltIn()) << text;
        EXPECT_EQ(name.c_str(), FindCommonString(text));
        EXPECT_EQ(name.GetReferenceCount(), 0u);
    }
}

TEST(SharedString, OtherNamesGetAHeapBlockUnderTheGivenLabel)
{
    SharedString name;
    name.Assign("Hero sword", kMemAnimation);
    EXPECT_FALSE(name.IsBuiltIn());
    EXPECT_STREQ(name.c_str(), "Hero sword");
    EXPECT_EQ(name.GetReferenceCount(), 1u);
    EXPECT_EQ(name.GetHeapLabel(), kMemAnimation);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(name.c_str()) % 8, 0u);
}

TEST(SharedString, CopiesShareOneBlockUntilTheLastIsReleased)
{
    SharedString original;
    original.Assign("Dungeon gate", kMemBaseObject);
    const char* chars = original.c_str();
    {
        SharedString first(original);
        SharedString second;
        second = first;
        EXPECT_EQ(first.c_str(), chars);
        EXPECT_EQ(second.c_str(), chars);
        EXPECT_EQ(original.GetReferenceCount(), 3u);
        const SharedString& same = second;
        second = same; // self-assignment keeps the count
        EXPECT_EQ(original.GetReferenceCount(), 3u);
    }
    EXPECT_EQ(original.GetReferenceCount(), 1u);
    EXPECT_EQ(original.GetHeapLabel(), kMemBaseObject);
    original.Release();
    // Release leaves a null pointer, unlike a fresh string, which points to the built-in empty
    // one.
    EXPECT_EQ(original.c_str(), nullptr);
}

TEST(SharedString, AssigningItsOwnTextKeepsTheCharacters)
{
    SharedString name;
    name.Assign("Trap of thorns", kMemString);
    // The source is the string's own buffer, so the old block must not be dropped before its text
    // has been used.
    name.Assign(name.c_str(), kMemString);
    EXPECT_STREQ(name.c_str(), "Trap of thorns");
    EXPECT_EQ(name.GetReferenceCount(), 1u);
}

TEST(SharedString, MoreThan65535CopiesKeepTheLabelIntact)
{
    SharedString original;
    original.Assign("Crowded name", kMemAnimation);
    // With the original this makes 70001 references, more than 16 bits can hold: a count that
    // narrow would wrap to 70001 - 65536 = 4465.
    std::vector<SharedString> copies(70000, original);
    EXPECT_EQ(original.GetReferenceCount(), 70001u);
    EXPECT_EQ(original.GetHeapLabel(), kMemAnimation);
    copies.clear();
    EXPECT_EQ(original.GetReferenceCount(), 1u);
    EXPECT_EQ(original.GetHeapLabel(), kMemAnimation);
}

TEST(SharedString, CopiesMadeAndDroppedOnSeveralThreadsBalance)
{
    SharedString original;
    original.Assign("Shared across threads", kMemString);
    std::vector<std::thread> threads;
    // Four threads copy and drop the same block 20000 times each. A single lost increment or
    // decrement would leave a final count other than 1.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&original]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    SharedString copy(original);
                    EXPECT_EQ(copy.c_str()[0], 'S');
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(original.GetReferenceCount(), 1u);
}
