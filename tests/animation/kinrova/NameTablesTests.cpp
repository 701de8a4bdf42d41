// The runtime's name tables and the display names of human muscles and bones.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/animation/kinrova/human/HumanNameLists.h"
#include "runtime/animation/kinrova/names/NameTables.h"
#include "runtime/foundation/system/Checksums.h"

namespace NameTablesTests
{
namespace
{
using namespace kinrova;

TEST(KinrovaNameTables, PlugIdentifiersAreTheNamesCrc)
{
    EXPECT_STREQ(PlugName(0), "T");
    EXPECT_STREQ(PlugName(kGravityWeightPlug), "GravityWeight");
    EXPECT_STREQ(PlugName(kPlugNameCount - 1), "DynamicCurve");
    // The literal pins the result itself. The loop below compares two calls that could both change
    // together and still agree.
    EXPECT_EQ(PlugIdentifier(kGravityWeightPlug), 0x7D7FBE84u);
    // The length of 1 covers the letter alone, so the terminating zero is not part of the
    // checksum.
    EXPECT_EQ(PlugIdentifier(0), CRC32Finalize(CRC32Update(CRC32Init(), "T", 1)));
    for (int32_t i = 0; i < kPlugNameCount; ++i)
        EXPECT_EQ(PlugIdentifier(i), NameIdentifier(PlugName(i))) << PlugName(i);
    EXPECT_STREQ(FingerName(4), "Little");
    EXPECT_STREQ(PhalangeName(1), "Intermediate");
    EXPECT_STREQ(FingerDoFName(1), "Spread");
}

TEST(KinrovaNameTables, ThreadsArrivingTogetherSeeOneTable)
{
    // The vector gets its full size before any thread starts. Each thread then writes only its own
    // element, here for plugs 50 to 53, and the joins finish before the elements are read, so the
    // test needs no lock.
    std::vector<uint32_t> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = PlugIdentifier(int32_t(50 + t)); });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < seen.size(); ++t)
        EXPECT_EQ(seen[t], NameIdentifier(PlugName(int32_t(50 + t))));
}

TEST(HumanNameListsTest, TheListsNameBodyThenLeftThenRightHand)
{
    // The lists are null until they are built, so this line needs a process in which no lists are
    // standing. The free at the end restores that state.
    EXPECT_EQ(HumanMuscleNames(), nullptr);
    BuildHumanNameLists();
    // These references are used only before the second build, which replaces the lists; the later
    // check asks for the list again.
    const std::vector<EngineString>& muscles = *HumanMuscleNames();
    const std::vector<EngineString>& bones = *HumanBoneNames();
    ASSERT_EQ(muscles.size(), size_t(kHumanMuscleNameCount));
    ASSERT_EQ(bones.size(), size_t(kHumanBoneNameCount));
    struct Row
    {
        const std::vector<EngineString>& list;
        size_t index;
        const char* name;
    };
    // The rows sit on the borders of the blocks. Muscles 0 to 51 are the body, followed by 20 for
    // each hand (5 fingers by 4): 52 to 71 left, 72 to 91 right. Bones 0 to 23 are the body,
    // followed by 15 for each hand (5 by 3): 24 to 38 and 39 to 53.
    const Row rows[] = {
        {muscles, 0, "Spine Front-Back"},
        {muscles, 51, "Right Hand In-Out"},
        {muscles, 52, "Left Thumb 1 Stretched"},
        {muscles, 53, "Left Thumb Spread"},
        {muscles, 71, "Left Little 3 Stretched"},
        {muscles, 72, "Right Thumb 1 Stretched"},
        {muscles, 91, "Right Little 3 Stretched"},
        {bones, 0, "Hips"},
        {bones, 23, "Jaw"},
        {bones, 24, "Left Thumb Proximal"},
        {bones, 38, "Left Little Distal"},
        {bones, 39, "Right Thumb Proximal"},
        {bones, 53, "Right Little Distal"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.list[row.index], row.name) << row.index;
    // A hand has finger muscles 0 to 19, so 20 is one past the end. An index out of range, on
    // either side, yields the side's prefix alone.
    EXPECT_EQ(FingerMuscleName(20, true), "Left ");
    EXPECT_EQ(FingerBoneName(-1, false), "Right ");
    BuildHumanNameLists(); // rebuilding replaces the lists
    EXPECT_EQ(HumanBoneNames()->size(), size_t(kHumanBoneNameCount));
    FreeHumanNameLists();
    EXPECT_EQ(HumanMuscleNames(), nullptr);
    EXPECT_EQ(HumanBoneNames(), nullptr);
}
} // namespace
} // namespace NameTablesTests
