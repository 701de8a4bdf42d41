/*
 * Checks the build settings object from three sides: its state after construction, its lookups by
 * scene name, class and script hash, and the bytes it is stored as. The storage tests write one
 * object into a file image in memory, read it into a second object and compare the bytes both
 * write. Each test builds its own objects, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/strings/VersionNumber.h"
#include "runtime/settings/BuildSettings.h"
#include "tests/settings/support/SettingsTestSupport.h"

namespace
{
TEST(BuildSettings, ConstructionSwitchesVersionAndEmptyLists)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_TRUE(settings.scenes.empty());
    EXPECT_TRUE(settings.m_GraphicsAPIs.empty());
    EXPECT_TRUE(settings.hasShadows && settings.hasSoftShadows && settings.hasLocalLightShadows);
    EXPECT_TRUE(settings.enableDynamicBatching && settings.isDebugBuild && settings.usesOnMouseEvents);
    EXPECT_FALSE(settings.hasClusterRendering);
    EXPECT_EQ(settings.m_Version, "1.6.0");
    // The packed version already agrees with the text right after construction, without a call to
    // OnLoaded.
    EXPECT_EQ(settings.GetPackedVersion(), PackVersionString("1.6.0"));
    // -1 is the answer for a name that is not found, and an empty list gives it too.
    EXPECT_EQ(settings.FindSceneIndex("anything"), -1);
}

TEST(BuildSettings, FindSceneIndexTriesTheShortNameThenThePathBelowTheFirstFolder)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The position in this list is the index returned. Two scenes share the short name Main, so
    // the first must win.
    settings.scenes = {"Assets/Scenes/Main.scene", "Assets/Levels/Main.scene", "Loose.scene",
                       "Assets/Scenes/Ünï.scene"};
    struct Row
    {
        const char* name;
        int32_t index;
    };
    // For levels/main, the path Assets/Levels/Main.scene loses its first folder and its extension,
    // which leaves Levels/Main and a match at 1 whatever the case. Assets/Scenes/Main fails
    // because the first folder is never part of the compared name.
    const Row rows[] = {
        {"main", 0},        // short name, first match in build order
        {"MAIN", 0},        //
        {"levels/main", 1}, // relative name
        {"Scenes/Main", 0}, //
        {"Assets/Scenes/Main", -1},
        {"Main.scene", -1}, // extensions are not part of either name
        {"loose", 2},       // a path without folders matches by its short name only
        {"", -1},           //
        {"ünï", -1},        // only A-Z fold
        {"Ünï", 3},
    };
    for (const Row& row : rows)
        EXPECT_EQ(settings.FindSceneIndex(row.name), row.index) << row.name;
}

TEST(BuildSettings, LoadingNamesTheLevelFilesAndPacksTheVersion)
{
    BuildSettings stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSampleBuildSettings(stored);
    std::vector<uint8_t> file = SingleObjectFile(stored, BuildSettings::kClassID, "BuildSettings");

    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_TRUE(ReadObjectFromFileBytes(file, settings));
    // The level file names and the packed version are checked after this call, which follows the
    // read because it works on the values just loaded.
    settings.OnLoaded(kAwakeFromLoadFromFile);
    EXPECT_EQ(settings.GetLevelFileName(0), "level0");
    EXPECT_EQ(settings.GetLevelFileName(2), "level2");
    // An index past the last scene or below 0 gives an empty name instead of failing.
    EXPECT_EQ(settings.GetLevelFileName(3), "");
    EXPECT_EQ(settings.GetLevelFileName(-1), "");
    EXPECT_EQ(settings.GetPackedVersion(), PackVersionString("2.6.1f3"));
    // Packed versions can be compared as numbers: the higher version has to give the larger one.
    EXPECT_GT(settings.GetPackedVersion(), PackVersionString("1.6.0"));

    // Every stored field comes back, the unused flags included.
    EXPECT_EQ(WrittenBytes(settings), WrittenBytes(stored));
    EXPECT_TRUE(settings.reservedFlags[0] && !settings.reservedFlags[1] && settings.reservedFlag6);
    EXPECT_EQ(settings.m_GraphicsAPIs, (BuildSettings::IntList{16, 11, 8}));
}

TEST(BuildSettings, TheRecordIsFourteenFlagsThenTwoPaddingBytes)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    // An empty text takes just its 4 bytes of length, which makes the total below 44 bytes.
    settings.m_Version.clear();
    std::vector<uint8_t> bytes = WrittenBytes(settings);
    // Two empty lists, 14 flags, 2 padding, two empty texts, two empty maps, an empty list.
    ASSERT_EQ(bytes.size(), 4u + 4u + 14u + 2u + 4u + 4u + 4u + 4u + 4u);
    // The two empty lists take bytes 0 to 7, so flag i sits at 8 + i and the padding at 22 and 23.
    // Flags stored in another order would shift these values and misread existing data.
    const uint8_t flags[14] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(bytes[8 + i], flags[i]) << i;
    EXPECT_EQ(bytes[22], 0);
    EXPECT_EQ(bytes[23], 0);
}

TEST(BuildSettings, HashLookupsFindStoredKeysAndAnswerZerosOtherwise)
{
    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSampleBuildSettings(settings);
    // The sample holds key 4 at position 1 and key 129 at position 2. The keys 5 and -1 are not
    // stored and give a default Hash128.
    EXPECT_EQ(settings.GetRuntimeClassHash(4), settings.runtimeClassHashes[1].second);
    EXPECT_EQ(settings.GetRuntimeClassHash(129), settings.runtimeClassHashes[2].second);
    EXPECT_EQ(settings.GetRuntimeClassHash(5), Hash128());
    EXPECT_EQ(settings.GetRuntimeClassHash(-1), Hash128());
    for (const auto& entry : settings.scriptHashes)
        EXPECT_EQ(settings.GetScriptHash(entry.first), entry.second);
    EXPECT_EQ(settings.GetScriptHash(Hash128()), Hash128());
}

TEST(BuildSettings, ScriptHashesOrderByTheirLittleEndianWordsUnsigned)
{
    // Builds a hash from two words, lowest byte first: 0x100 puts 1 into byte 1 and leaves byte 0
    // at 0. Comparing byte by byte from the front would then order it below 1, the reverse of what
    // is expected.
    auto hash = [](uint64_t low, uint64_t high)
    {
        Hash128 value;
        for (int i = 0; i < 8; ++i)
        {
            value.bytes[i] = uint8_t(low >> (8 * i));
            value.bytes[8 + i] = uint8_t(high >> (8 * i));
        }
        return value;
    };
    EXPECT_TRUE(ScriptHashLess(hash(1, 0), hash(0x100, 0)));                 // byte 1 outweighs byte 0
    EXPECT_TRUE(ScriptHashLess(hash(1, 0), hash(0x8000000000000000ull, 0))); // unsigned
    EXPECT_TRUE(ScriptHashLess(hash(5, 1), hash(5, 2)));                     // then the second word
    // Equal hashes are not less than each other, as sorting and binary search require of a
    // comparison.
    EXPECT_FALSE(ScriptHashLess(hash(5, 2), hash(5, 2)));
}

TEST(BuildSettings, ReadingKeepsTheStoredOrderOfTheTables)
{
    // A builder that stored keys out of order gets them back as stored.
    BuildSettings stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The keys 129, 4, 4 are both unsorted and doubled, so a read that sorts or merges them would
    // fail the size, the first key or the byte comparison.
    stored.runtimeClassHashes.push_back({129, Hash128()});
    stored.runtimeClassHashes.push_back({4, Hash128()});
    stored.runtimeClassHashes.push_back({4, Hash128()});
    std::vector<uint8_t> file = SingleObjectFile(stored, BuildSettings::kClassID, "BuildSettings");
    BuildSettings settings(kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_TRUE(ReadObjectFromFileBytes(file, settings));
    ASSERT_EQ(settings.runtimeClassHashes.size(), 3u);
    EXPECT_EQ(settings.runtimeClassHashes[0].first, 129);
    EXPECT_EQ(WrittenBytes(settings), WrittenBytes(stored));
}
} // namespace
