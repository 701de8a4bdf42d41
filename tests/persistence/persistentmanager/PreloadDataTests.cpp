/*
 * Checks the stored form of a PreloadData object and what it becomes when loaded. One test writes
 * an empty object straight to memory with WriteNative; the other builds a bundle file, loads the
 * object through the manager and compares its asset list with the IDs the manager gives for the
 * same places. The reference hook used while writing has to be gone before that load.
 */
#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"

namespace PreloadDataTests
{
namespace
{
using PreloadDataTest = PersistentManagerTest;

dynamic_array<uint8_t> WriteNative(PreloadData& preload)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer writer(0);
    writer.SetupWrite(cache);
    preload.Transfer(writer);
    writer.EndWriting();
    return bytes;
}

TEST_F(PreloadDataTest, AnEmptyListIsTheNamePartAndTwoZeroCounts)
{
    PreloadData preload(kMemBaseObject, kCreateObjectFromNonMainThread);
    dynamic_array<uint8_t> bytes = WriteNative(preload);
    // Empty name (a zero length), then the two counts.
    ASSERT_EQ(bytes.size(), 12u);
    for (uint8_t byte : bytes)
        EXPECT_EQ(byte, 0);
    EXPECT_TRUE(preload.HasClassTrait());
    EXPECT_EQ(GetObjectRegistry().BaseClassIDOf(PreloadData::kClassID), 130);
}

TEST_F(PreloadDataTest, ReadingGivesInstanceIDsInStoredOrderWithDuplicatesAndTheDependencies)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        // Declared first in this scope, so it is destroyed last and outlives the write. Leaving
        // the scope puts the previous persistence back before the manager loads anything.
        FixtureReferences references;
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        FileIdentifier external;
        external.pathName = Path("shared").c_str();
        writer.AddExternal(external);
        PreloadData preload(kMemBaseObject, kCreateObjectFromNonMainThread);
        // Ref(1, 5) is 10005, which the hook splits back into file 1, path 5. File 1 is the
        // external added above; file 0 is the bundle itself.
        preload.m_Assets.push_back(PPtr<Object>(FixtureReferences::Ref(1, 5)));
        preload.m_Assets.push_back(PPtr<Object>(FixtureReferences::Ref(0, 2)));
        preload.m_Assets.push_back(PPtr<Object>(FixtureReferences::Ref(1, 5)));
        preload.m_Dependencies.resize(2);
        preload.m_Dependencies[0].Assign("textures", kMemString);
        preload.m_Dependencies[1].Assign("characters/heroes", kMemString);
        writer.AddValue(1, PreloadData::kClassID, "PreloadData", preload);
        ASSERT_TRUE(writer.Write(bytes));
    }
    ASSERT_TRUE(WriteBytes(Path("bundle"), bytes));

    auto* preload = dynamic_object_cast<PreloadData>(
        InstanceIDToObject(Manager().InstanceIDForPathAndLocalID(Path("bundle").c_str(), 1)));
    ASSERT_NE(preload, nullptr);
    dynamic_array<int32_t> assets(kMemTempAlloc);
    preload->GetAssets(assets);
    int32_t shared5 = Manager().InstanceIDForPathAndLocalID(Path("shared").c_str(), 5);
    int32_t own2 = Manager().InstanceIDForPathAndLocalID(Path("bundle").c_str(), 2);
    ASSERT_EQ(assets.size(), 3u);
    // Order and repetition survive: the stored pairs (1, 5), (0, 2), (1, 5) come back as shared5,
    // own2, shared5, with nothing merged.
    EXPECT_EQ(assets[0], shared5);
    EXPECT_EQ(assets[1], own2);
    EXPECT_EQ(assets[2], shared5);
    ASSERT_EQ(preload->m_Dependencies.size(), 2u);
    EXPECT_STREQ(preload->m_Dependencies[0].c_str(), "textures");
    EXPECT_STREQ(preload->m_Dependencies[1].c_str(), "characters/heroes");
}
} // namespace
} // namespace PreloadDataTests
