/*
 * Exercises the storage behind procedural materials: an archive takes package bytes and one block
 * of linked data per prototype name, and the tests look that data up again by name. Reference
 * counts decide how long package data and linked data live, so one test lets the archive die first
 * and another counts references by hand. The budget test stands apart and needs no archive.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/shaders/substance/SubstanceLinkedData.h"
#include "runtime/shaders/substance/SubstancePackageData.h"
#include "tests/support/ReportCapture.h"

namespace
{
TEST(SubstancePackageData, SavesEachPrototypeOnceAsAPrivateCopy)
{
    SubstanceArchive archive;
    const char package[] = "package bytes";
    ASSERT_TRUE(archive.SetPackage(package, sizeof(package)));
    EXPECT_EQ(std::memcmp(archive.GetPackageData()->GetPackageBytes(), package, sizeof(package)), 0);

    char linked[] = "first";
    EXPECT_FALSE(archive.HasLinkedBinaryData("Brick"));
    ASSERT_TRUE(archive.SaveLinkedBinaryData("Brick", linked, sizeof(linked)));
    // Overwriting the source after the save proves that the archive holds bytes of its own.
    // "later" is as long as "first", so it fits the six-byte array.
    std::strcpy(linked, "later");
    ASSERT_TRUE(archive.HasLinkedBinaryData("Brick"));
    EXPECT_STREQ(static_cast<const char*>(archive.GetLinkedBinaryData("Brick")), "first");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(archive.GetLinkedBinaryData("Brick")) % 32, 0u);

    ReportCapture capture;
    // A second save under a taken name is refused with one report, and the bytes saved first stay
    // in place.
    EXPECT_FALSE(archive.SaveLinkedBinaryData("Brick", "other", 6));
    EXPECT_EQ(
        capture.CountContaining("Trying to save linked substance data to a package that already has it"), 1);
    EXPECT_EQ(capture.Reports()[0].mode, 512u);
    EXPECT_STREQ(static_cast<const char*>(archive.GetLinkedBinaryData("Brick")), "first");
}

TEST(SubstancePackageData, NamesCompareAsBytesOfTheirOwnLength)
{
    SubstanceArchive archive;
    ASSERT_TRUE(archive.SetPackage("p", 1));
    // The explicit length keeps the zero byte and the "c" in the name. Cut at the zero, it would
    // equal "ab" and the two entries would collide.
    ASSERT_TRUE(archive.SaveLinkedBinaryData(EngineString("ab\0c", 4), "x", 2));
    EXPECT_FALSE(archive.HasLinkedBinaryData("ab"));
    EXPECT_TRUE(archive.HasLinkedBinaryData(EngineString("ab\0c", 4)));
    ASSERT_TRUE(archive.SaveLinkedBinaryData("ab", "y", 2));
    EXPECT_STREQ(static_cast<const char*>(archive.GetLinkedBinaryData("ab")), "y");
}

TEST(SubstancePackageData, MaterialsKeepThePackageAliveByReference)
{
    SubstancePackageData* kept = nullptr;
    {
        SubstanceArchive archive;
        ASSERT_TRUE(archive.SetPackage("pkg", 3));
        kept = archive.GetPackageData();
        // The archive drops its own reference when the block ends, so this added one is what is
        // left: the count below is 1.
        kept->AddRef();
    }
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(std::memcmp(kept->GetPackageBytes(), "pkg", 3), 0);
    SubstancePackageData::Release(kept);
}

TEST(SubstanceLinkedData, BudgetLevels)
{
    // Levels 0 to 2 double from 64 MiB to 256 MiB, level 3 gives 0, and values outside 0 to 3 give
    // 1.
    const uint64_t budgets[][2] = {{0, 0x4000000}, {1, 0x8000000}, {2, 0x10000000}, {3, 0}, {4, 1}, {9, 1}};
    for (const auto& row : budgets)
        EXPECT_EQ(GetSubstanceMemoryBudget(int32_t(row[0])), row[1]) << row[0];
    EXPECT_EQ(GetSubstanceMemoryBudget(-1), 1u);
    SubstanceLinkedData* data = SubstanceLinkedData::Create();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->budgetLevel, 4);
    EXPECT_EQ(GetSubstanceMemoryBudget(data->budgetLevel), 1u) << "the inactive budget of new linked data";
    data->AddReference();
    data->Release();
    EXPECT_EQ(data->references.load(), 1);
    data->Release();
}
} // namespace
