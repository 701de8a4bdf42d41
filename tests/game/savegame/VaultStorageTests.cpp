// The storage under writers and readers: block-wise files, the position
// cache, read-only resources, and writers that never save.
#include <gtest/gtest.h>

#include "game/savegame/VaultCache.h"
#include "platform/pravik/io/File.h"
#include "tests/game/savegame/VaultTest.h"
#include "tests/support/ReportCapture.h"

namespace VaultStorageTests
{
namespace
{
using game::Vault;
using game::VaultSettings;
using System::String;

using VaultStorage = VaultTest;

TEST_F(VaultStorage, BlockWiseFilesHoldTheSameBytesAndLeaveNoBufferBehind)
{
    auto* blocks = pravik::New<VaultSettings>();
    blocks->m_BufferMode = 1;
    // The text has 18 characters, so at 5 bytes a block even the text alone spans several.
    blocks->m_BufferSize = 5; // several blocks per entry
    Vault::Save<String*>(Str("a long enough text"), Id("blocks.sav", "tag=a"), blocks);
    Vault::Save<int32_t>(5, Id("blocks.sav", "tag=b"), blocks);
    Vault::Rename(Id("blocks.sav", "tag=b"), Id("blocks.sav", "tag=c"), blocks);
    // The same three steps with default settings give the reference file. Comparing whole files
    // shows that block boundaries leave no trace in the data, also after a rename.
    Vault::Save<String*>(Str("a long enough text"), Id("whole.sav", "tag=a"));
    Vault::Save<int32_t>(5, Id("whole.sav", "tag=b"));
    Vault::Rename(Id("whole.sav", "tag=b"), Id("whole.sav", "tag=c"));
    EXPECT_EQ(ReadTestFile(PathOf("blocks.sav")), ReadTestFile(PathOf("whole.sav")));
    EXPECT_EQ(Vault::Load<int32_t>(Id("blocks.sav", "tag=c"), blocks), 5);
    // Both names are the file's path with a suffix; a file left under either would mean that the
    // block-wise store did not clean up.
    EXPECT_FALSE(System::IO::File::Exists(String::New(PathOf("blocks.sav.vaultbuffer"))));
    EXPECT_FALSE(System::IO::File::Exists(String::New(PathOf("blocks.sav.vaultstore"))));
}

TEST_F(VaultStorage, AWriterDisposedWithoutSavingStoresNothing)
{
    Vault::Save<int32_t>(1, Id("kept.sav", "tag=a"));
    std::string before = ReadTestFile(PathOf("kept.sav"));
    for (int32_t mode : {0, 1})
    {
        // The settings are built anew for each buffer mode, and the writer holds a 2 for the tag
        // that has 1 on disk, so any store on Dispose would change the file.
        auto* settings = pravik::New<VaultSettings>(Id("kept.sav", "tag=a"));
        settings->m_BufferMode = mode;
        game::VaultWriter* writer = game::VaultWriter::Create(settings);
        writer->Write<int32_t>(2, Str("a"));
        writer->Dispose();
        EXPECT_EQ(ReadTestFile(PathOf("kept.sav")), before) << mode;
        EXPECT_FALSE(System::IO::File::Exists(String::New(PathOf("kept.sav.vaultbuffer")))) << mode;
    }
}

TEST_F(VaultStorage, TheCacheFindsTagsUntilTheDataSetIsStoredAgain)
{
    Vault::Save<int32_t>(1, Id("cached.sav", "tag=a"));
    Vault::Save<int32_t>(2, Id("cached.sav", "tag=b"));
    Vault::CacheFile(Id("cached.sav"));
    // The cache is looked up by the full path alone, without the parameters of the identifier.
    String* full = String::New(PathOf("cached.sav"));
    ASSERT_NE(game::VaultCache::Find(full), nullptr);
    EXPECT_TRUE(game::VaultCache::Describe()->ToUtf8().find("tag 'b'") != std::string::npos);
    EXPECT_EQ(Vault::Load<int32_t>(Id("cached.sav", "tag=b")), 2);

    Vault::Save<int32_t>(3, Id("cached.sav", "tag=c"));
    // Storing "c" drops the cached positions. A table that stayed would list "a" and "b" but not
    // the new tag.
    EXPECT_EQ(game::VaultCache::Find(full), nullptr);
    EXPECT_EQ(Vault::Load<int32_t>(Id("cached.sav", "tag=b")), 2);
    EXPECT_EQ(Vault::Load<int32_t>(Id("cached.sav", "tag=c")), 3);
}

TEST_F(VaultStorage, ResourcesAreReadOnlyAndAMissingAssetFails)
{
    ReportCapture reports;
    // Saving to a resource is logged and does not raise, while loading a missing one below does
    // both.
    Vault::Save<int32_t>(1, Str("levels/data.bytes?location=resources&tag=a"));
    EXPECT_TRUE(reports.Contains("read-only"));
    EXPECT_TRUE(Raises<System::IO::FileNotFoundException>(
        [&] { Vault::Load<int32_t>(Str("levels/data.bytes?location=resources&tag=a")); }));
    // The ".bytes" extension is taken off before the lookup, so the message names 'levels/data'.
    EXPECT_TRUE(reports.Contains("no save data in the resources at 'levels/data'"));
    EXPECT_FALSE(Vault::Exists(Str("levels/data.bytes?location=resources")));
}

TEST_F(VaultStorage, AMissingFileFailsToLoadButAMissingPreferencesKeyIsEmpty)
{
    EXPECT_TRUE(
        Raises<System::IO::FileNotFoundException>([&] { Vault::Load<int32_t>(Id("none.sav", "tag=a")); }));
    ReportCapture reports;
    // An absent key counts as an empty data set: the load logs the missing entry and returns the
    // type's zero value, where a file would raise.
    EXPECT_EQ(Vault::Load<int32_t>(Str("none?location=prefs&tag=a")), 0);
    EXPECT_TRUE(reports.Contains("no entry 'a'"));
    EXPECT_EQ(Vault::GetTags(Str("none?location=prefs"))->Length(), 0u);
}

} // namespace
} // namespace VaultStorageTests
