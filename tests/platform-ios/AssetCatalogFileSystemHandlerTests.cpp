#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform-ios/AssetCatalogFileSystemHandler.h"
#include "platform-ios/SystemFontInfo.h"
#include "platform/uikit/UIKitDataAsset.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "runtime/persistence/files/File.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// A bundle of the test's own whose catalog holds the 120-byte asset
// config/items (bytes 0, 1, 2, ...), an empty asset and, beside the catalog,
// a file no asset name may reach.
class AssetCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousBundle = UIKitGetBundlePath();
        std::filesystem::create_directories(m_Bundle / "AssetCatalog/config");
        std::string bytes;
        for (int i = 0; i < 120; ++i)
            bytes += char(i);
        WriteTestFile(m_Bundle / "AssetCatalog/config/items", bytes);
        WriteTestFile(m_Bundle / "AssetCatalog/empty", "");
        WriteTestFile(m_Bundle / "secret", "outside the catalog");
        UIKitSetBundlePath(m_Bundle.Path().c_str());
        RegisterAssetCatalogFileSystemHandler();
    }
    void TearDown() override
    {
        UIKitSetDataAssetsAvailable(true);
        GetFileSystem().UnregisterHandler(GetAssetCatalogFileSystemHandler());
        UIKitSetBundlePath(m_PreviousBundle.c_str());
    }

    TemporaryFolder m_Bundle;
    std::string m_PreviousBundle;
};
} // namespace

TEST_F(AssetCatalogTest, PathsNameTheAssetAfterThePrefixAndItsSlashes)
{
    AssetCatalogFileSystemHandler* handler = GetAssetCatalogFileSystemHandler();
    ASSERT_NE(handler, nullptr);
    for (const char* path : {"res:config/items", "res:/config/items", "res://config/items"})
    {
        SCOPED_TRACE(path);
        EXPECT_STREQ(handler->AssetName(path), "config/items");
        EXPECT_EQ(GetFileSystem().FindHandler(path), handler);
        FileSystemEntry entry(path);
        EXPECT_TRUE(entry.Exists());
        EXPECT_EQ(entry.Size(), 120u);
    }
    EXPECT_EQ(std::string(handler->ToAbsolute("config/items")), "res:/config/items");
    EXPECT_TRUE(handler->IsAbsolute("res:x"));
    EXPECT_FALSE(handler->IsAbsolute("/tmp/x"));
    EXPECT_NE(GetFileSystem().FindHandler("/tmp/res:x"), handler);
}

TEST_F(AssetCatalogTest, ReadsStopAtTheEndAndMoveThePosition)
{
    File file;
    ASSERT_TRUE(file.Open("res:config/items", kFileOpenRead));
    EXPECT_EQ(file.GetSize(), 120u);
    unsigned char buffer[100] = {};
    EXPECT_EQ(file.ReadAt(90, buffer, 100), 30u);
    EXPECT_EQ(buffer[0], 90);
    EXPECT_EQ(buffer[29], 119);
    EXPECT_EQ(file.GetPosition(), 120u);
    EXPECT_EQ(file.Read(buffer, 10), 0u); // past the end: nothing, no failure
    EXPECT_EQ(file.ReadAt(0, buffer, 4), 4u);
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_TRUE(file.Close());
}

TEST_F(AssetCatalogTest, SeeksFromEachOriginAndRefuseTargetsPastTheEnd)
{
    FileSystemEntry entry("res:config/items");
    AssetCatalogFileSystemHandler* handler = GetAssetCatalogFileSystemHandler();
    EXPECT_FALSE(handler->Seek(entry, 0, kFileSeekBegin)); // not open
    EXPECT_EQ(handler->Tell(entry), 0u);
    ASSERT_TRUE(handler->Open(entry, kFileOpenRead, 0));
    struct Case
    {
        int64_t offset;
        int origin;
        bool succeeds;
        uint64_t position;
    };
    const Case cases[] = {
        {10, kFileSeekEnd, true, 110},
        {5, kFileSeekCurrent, true, 115},
        {121, kFileSeekBegin, false, 115},
        {120, kFileSeekBegin, true, 120},
        {-200, kFileSeekCurrent, false, 120},
        {-1, kFileSeekEnd, false, 120},
        {7, 0, true, 0},
        {7, 9, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(handler->Seek(entry, c.offset, c.origin), c.succeeds);
        EXPECT_EQ(handler->Tell(entry), c.position);
    }
    EXPECT_TRUE(handler->Close(entry));
    EXPECT_FALSE(handler->Close(entry)); // nothing open any more
}

TEST_F(AssetCatalogTest, OnlyReadingOpensAndNothingIsWritten)
{
    AssetCatalogFileSystemHandler* handler = GetAssetCatalogFileSystemHandler();
    for (int mode : {kFileOpenWrite, kFileOpenReadWrite, kFileOpenAppend})
    {
        FileSystemEntry entry("res:config/items");
        EXPECT_FALSE(handler->Open(entry, mode, 0)) << mode;
        EXPECT_EQ(entry.m_File, nullptr);
    }
    FileSystemEntry entry("res:config/items");
    ASSERT_TRUE(handler->Open(entry, kFileOpenRead, 0));
    uint64_t count = 0;
    EXPECT_FALSE(handler->Write(entry, 1, "x", count));
    EXPECT_FALSE(handler->WriteAt(entry, 0, 1, "x", count));
    EXPECT_FALSE(handler->Truncate(entry, 0));
    EXPECT_FALSE(handler->IsDir(entry));
    EXPECT_FALSE(handler->CreateDir(entry));
    EXPECT_FALSE(handler->Delete(entry, true));
    EXPECT_TRUE(handler->Lock(entry, 0));
    EXPECT_TRUE(handler->Close(entry));
    EXPECT_EQ(ReadTestFile(m_Bundle / "AssetCatalog/config/items").size(), 120u);
}

// Names are asset names, not paths: none leaves the catalog folder.
TEST_F(AssetCatalogTest, MissingAssetsAndNamesLeavingTheCatalogAreNotFound)
{
    for (const char* path : {"res:missing", "res:../secret", "res:config/../../secret", "res:./config/items",
                             "res:config//items", "res:config/", "res:"})
    {
        SCOPED_TRACE(path);
        FileSystemEntry entry(path);
        EXPECT_FALSE(entry.Exists());
        EXPECT_EQ(entry.Size(), 0u);
        EXPECT_FALSE(GetAssetCatalogFileSystemHandler()->Open(entry, kFileOpenRead, 0));
        EXPECT_EQ(entry.m_File, nullptr);
    }
    // An absolute name: "res:" then the slashes go, so the rest is relative.
    EXPECT_FALSE(UIKitIsValidDataAssetName("/etc/passwd"));
    EXPECT_TRUE(FileSystemEntry("res:empty").Exists());
    EXPECT_EQ(FileSystemEntry("res:empty").Size(), 0u);
}

TEST_F(AssetCatalogTest, WithoutDataAssetsEveryLookupSaysSoAndFindsNothing)
{
    UIKitSetDataAssetsAvailable(false);
    ReportCapture capture;
    FileSystemEntry entry("res:config/items");
    EXPECT_FALSE(entry.Exists());
    EXPECT_TRUE(capture.ConsoleContains("Asset catalog file system is since iOS9 (path: \"config/items\")"));
}

TEST(SystemFontInfoTest, AnInstalledFamilyAnswersItsFileAndTraitsAndAnUnknownOneNothing)
{
    const SystemFontInfo bold = FindSystemFont("DejaVu Sans", true, false);
    EXPECT_EQ(std::string(bold.family), "DejaVu Sans");
    EXPECT_TRUE(std::filesystem::exists(std::string(bold.path)));
    EXPECT_EQ(bold.bold, 1);
    EXPECT_EQ(bold.italic, 0);
    EXPECT_FALSE(bold.name.empty());

    const SystemFontInfo none = FindSystemFont("No Such Family Anywhere", true, true);
    EXPECT_TRUE(none.name.empty() && none.family.empty() && none.style.empty() && none.path.empty());
    EXPECT_EQ(none.bold, 0);
    EXPECT_EQ(none.italic, 0);
}
