#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include <cstring>

#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/GenerateIDFunctor.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"

namespace AssetBundleTests
{
namespace
{
using AssetBundleTest = PersistentManagerTest;

void AddAsset(AssetBundle& bundle, const char* name, int32_t index, int32_t size, int32_t instanceID)
{
    // Changes the container only and leaves the lookups as they were. Neither range nor ID is
    // checked, which lets the tests enter damaged values, and a repeated name adds a further entry
    // instead of replacing the first.
    AssetInfo info;
    info.preloadIndex = index;
    info.preloadSize = size;
    info.asset = PPtr<Object>(instanceID);
    bundle.m_Container.emplace(EngineString(name), info);
}

dynamic_array<uint8_t> WriteNative(AssetBundle& bundle)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    // Writes the object's fields with no serialized file around them, so the result has no header
    // or type data and can be compared byte by byte.
    BinaryWriteTransfer writer(0);
    writer.SetupWrite(cache);
    bundle.Transfer(writer);
    writer.EndWriting();
    return bytes;
}

// The first stored layout: assets and the main asset as bare references.
struct VersionOneBundle
{
    EngineString m_Name;
    std::map<EngineString, PPtr<Object>> m_Container;
    PPtr<Object> m_MainAsset;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is what leads the reader to the conversion for this layout. The container
        // and the main asset keep their current names but hold plain references, so the same names
        // mean a different shape here.
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
    }
};

// The second: the current fields less the compatibility word.
struct VersionTwoBundle
{
    EngineString m_Name;
    std::vector<PPtr<Object>> m_PreloadTable;
    std::map<EngineString, AssetInfo> m_Container;
    AssetInfo m_MainAsset;
    EngineString m_AssetBundleName;
    std::vector<EngineString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The sequence of transfers below is the stored order and need not follow the order of
        // declaration; moving a line would change the layout that this struct stands for.
        transfer.SetVersion(2);
        TRANSFER(m_Name);
        TRANSFER(m_PreloadTable);
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
        TRANSFER(m_AssetBundleName);
        TRANSFER(m_Dependencies);
        TRANSFER(m_IsStreamedSceneAssetBundle);
        // The flag takes one byte, and the alignment pads it to a multiple of four, as in the
        // current layout.
        transfer.Align();
    }
};

template <class T> AssetBundle* WriteAndLoad(AssetBundleTest& test, const std::string& path, T& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        // The fixture's references exist only while the file is being written. The block ends them
        // before the load, so references in the loaded bundle are resolved by the persistent
        // manager.
        FixtureReferences references;
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        // Whatever the type of stored, it goes in under the class ID and name of AssetBundle. That
        // is why the load creates an AssetBundle and converts the older layouts.
        writer.AddValue(1, AssetBundle::kClassID, "AssetBundle", stored);
        EXPECT_TRUE(writer.Write(bytes));
    }
    EXPECT_TRUE(WriteBytes(path, bytes));
    (void)test;
    // Asks for local identifier 1, the one used when writing. The result is null if the object
    // cannot be loaded or is of another class, so callers check it before use.
    return dynamic_object_cast<AssetBundle>(
        InstanceIDToObject(GetPersistentManager().InstanceIDForPathAndLocalID(path.c_str(), 1)));
}

class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        // Records the old ID before answering with a new one, so seen keeps the order of visits.
        // The fixed offset makes results easy to trace: 2 becomes 1002.
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int32_t> seen;
};
} // namespace

TEST_F(AssetBundleTest, ANewBundleIsHiddenCompatibleAndMadeByItsFactory)
{
    Object* made = CreateObjectOfClass(AssetBundle::kClassID);
    ASSERT_NE(made, nullptr);
    auto* bundle = dynamic_object_cast<AssetBundle>(made);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetHideFlags(), 61);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    EXPECT_TRUE(bundle->HasClassTrait());
    EXPECT_EQ(bundle->GetArchive(), nullptr);
    EXPECT_TRUE(bundle->GetExtractionFolder().empty());
    EXPECT_EQ(GetObjectRegistry().BaseClassIDOf(AssetBundle::kClassID), 130);
    EXPECT_STREQ(GetObjectRegistry().FindClassRecord(AssetBundle::kClassID)->className, "AssetBundle");
    // The object was made directly and no fixture list holds it, so the test has to delete it.
    DeleteObjectLocked(bundle);
}

TEST_F(AssetBundleTest, NativeBytesFollowTheFieldOrderWithTheTrailingAlignment)
{
    AssetBundle bundle(kMemBaseObject, kCreateObjectFromNonMainThread);
    bundle.m_PreloadTable.push_back(PPtr<Object>(7));
    AddAsset(bundle, "ab", 0, 1, 9);
    bundle.m_MainAsset.asset = PPtr<Object>(9);
    bundle.m_AssetBundleName.Assign("n", kMemString);
    bundle.m_Dependencies.resize(1);
    bundle.m_Dependencies[0].Assign("dep", kMemString);
    bundle.m_IsStreamedSceneAssetBundle = true;
    dynamic_array<uint8_t> bytes = WriteNative(bundle);

    // Strings and arrays start with a four-byte count, and strings are padded to four bytes: "ab"
    // takes 4 + 2 + 2. A PPtr takes twelve bytes, here the ID followed by eight zeros, and an
    // AssetInfo twenty, as index and size come first. The rows add up to 100 bytes.
    const uint8_t expected[] = {
        0, 0, 0, 0,                                                         // m_Name: empty
        1, 0, 0, 0, 7,   0, 0, 0, 0,   0,   0,   0, 0, 0, 0, 0,             // m_PreloadTable: one PPtr
        1, 0, 0, 0, 2,   0, 0, 0, 'a', 'b', 0,   0,                         // m_Container: one name, aligned
        0, 0, 0, 0, 1,   0, 0, 0, 9,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, // its AssetInfo
        0, 0, 0, 0, 0,   0, 0, 0, 9,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, // m_MainAsset
        1, 0, 0, 0,                                                         // m_RuntimeCompatibility
        1, 0, 0, 0, 'n', 0, 0, 0,                                           // m_AssetBundleName
        1, 0, 0, 0, 3,   0, 0, 0, 'd', 'e', 'p', 0,                         // m_Dependencies
        1, 0, 0, 0, // the flag and three alignment bytes
    };
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);
}

TEST_F(AssetBundleTest, ReadingBuildsTheNameAndAssetIndexes)
{
    AssetBundle stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    stored.SetName("bundle");
    // The table holds locals 3 and 4 at positions 0 and 1; the ranges below are cut from these two
    // entries.
    stored.m_PreloadTable.push_back(PPtr<Object>(FixtureReferences::Ref(0, 3)));
    stored.m_PreloadTable.push_back(PPtr<Object>(FixtureReferences::Ref(0, 4)));
    // This is the first of two entries for local 2 and covers both table positions. The later one
    // covers only position 1, so the size of the range read back shows which entry was used.
    AddAsset(stored, "Assets/A/Tree.prefab", 0, 2, FixtureReferences::Ref(0, 2));
    AddAsset(stored, "Assets/B/tree.mat", 1, 0, FixtureReferences::Ref(0, 3));
    AddAsset(stored, "Assets/C/again.prefab", 1, 1, FixtureReferences::Ref(0, 2)); // the same asset again
    AddAsset(stored, "Assets/C/again.prefab", 0, 1, FixtureReferences::Ref(0, 4));
    stored.m_AssetBundleName.Assign("trees", kMemString);
    AssetBundle* bundle = WriteAndLoad(*this, Path("bundle"), stored);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    EXPECT_STREQ(bundle->m_AssetBundleName.c_str(), "trees");
    EXPECT_EQ(bundle->m_Container.size(), 4u);
    EXPECT_EQ(bundle->m_Container.count(EngineString("Assets/C/again.prefab")), 2u);

    // The file names compare as bytes: Tree and tree are two keys.
    EXPECT_EQ(bundle->GetNameIndex().count(EngineString("Tree")), 1u);
    EXPECT_EQ(bundle->GetNameIndex().count(EngineString("tree")), 1u);
    // Two entries under one full name also stay two in the name index, although they point to
    // different assets.
    EXPECT_EQ(bundle->GetNameIndex().count(EngineString("again")), 2u);

    int32_t asset2 = Manager().InstanceIDForPathAndLocalID(Path("bundle").c_str(), 2);
    int32_t asset3 = Manager().InstanceIDForPathAndLocalID(Path("bundle").c_str(), 3);
    int32_t asset4 = Manager().InstanceIDForPathAndLocalID(Path("bundle").c_str(), 4);
    dynamic_array<int32_t> range(kMemTempAlloc);
    // The first entry of an asset in name order wins.
    EXPECT_TRUE(bundle->GetPreloadRange(asset2, range));
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0], asset3);
    EXPECT_EQ(range[1], asset4);
    range.clear();
    // A listed asset with an empty range still returns true; false is kept for IDs the bundle does
    // not list. Callers can therefore tell "nothing to preload" from "not in this bundle".
    EXPECT_TRUE(bundle->GetPreloadRange(asset3, range));
    EXPECT_TRUE(range.empty());
    EXPECT_FALSE(bundle->GetPreloadRange(asset2 + 1000, range));
    EXPECT_FALSE(bundle->GetPreloadRange(0, range));
    EXPECT_FALSE(bundle->GetPreloadRange(-1, range));
    // The three failed lookups left the output untouched.
    EXPECT_TRUE(range.empty());
}

TEST_F(AssetBundleTest, ReservedAndDamagedEntriesAreKeptOutOfTheLookups)
{
    AssetBundle bundle(kMemBaseObject, kCreateObjectFromNonMainThread);
    bundle.m_PreloadTable.push_back(PPtr<Object>(101));
    bundle.m_PreloadTable.push_back(PPtr<Object>(102));
    AddAsset(bundle, "null", 0, 1, 0);
    AddAsset(bundle, "deleted", 0, 1, -1);
    AddAsset(bundle, "past", 1, 5, 50);
    AddAsset(bundle, "before", -3, 4, 51);
    AddAsset(bundle, "huge", 2147483647, 2147483647, 52);
    bundle.BuildLookups();
    // Five entries went in, but those with the IDs 0 and -1 are left out of the index, while
    // damaged ranges stay in and are cut only when queried.
    EXPECT_EQ(bundle.GetAssetIndex().size(), 3u);

    struct Case
    {
        int32_t instanceID;
        std::vector<int32_t> range;
    };
    // The table has positions 0 and 1. For 50, start 1 and size 5 would end at 6 and are cut to
    // position 1. For 51, -3 + 4 ends at 1, which leaves position 0. For 52 the start lies past
    // the table, and start plus size exceeds 32 bits, so the sum must not be formed in int32_t.
    const Case cases[] = {{50, {102}}, {51, {101}}, {52, {}}};
    for (const Case& c : cases)
    {
        ReportCapture log;
        dynamic_array<int32_t> range(kMemTempAlloc);
        EXPECT_TRUE(bundle.GetPreloadRange(c.instanceID, range));
        EXPECT_EQ(std::vector<int32_t>(range.begin(), range.end()), c.range) << c.instanceID;
        EXPECT_TRUE(log.Contains("reaches past its preload table")) << c.instanceID;
    }
}

TEST_F(AssetBundleTest, TheFirstLayoutReadsWithEmptyRangesAndNoCompatibility)
{
    VersionOneBundle stored;
    stored.m_Name = "old";
    stored.m_Container[EngineString("Assets/x.prefab")] = PPtr<Object>(FixtureReferences::Ref(0, 2));
    stored.m_Container[EngineString("Assets/y.mat")] = PPtr<Object>(FixtureReferences::Ref(0, 3));
    stored.m_MainAsset = PPtr<Object>(FixtureReferences::Ref(0, 2));
    AssetBundle* bundle = WriteAndLoad(*this, Path("old"), stored);
    ASSERT_NE(bundle, nullptr);
    EXPECT_STREQ(bundle->GetName(), "old");
    // Zero replaces the default of 1 that a new bundle has, so old data is not mistaken for
    // compatible data.
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
    int32_t asset2 = Manager().InstanceIDForPathAndLocalID(Path("old").c_str(), 2);
    ASSERT_EQ(bundle->m_Container.size(), 2u);
    for (const auto& [name, info] : bundle->m_Container)
    {
        EXPECT_EQ(info.preloadIndex, 0);
        EXPECT_EQ(info.preloadSize, 0);
    }
    // The map is ordered by name, so the first entry is Assets/x.prefab with local 2.
    EXPECT_EQ(bundle->m_Container.begin()->second.asset.GetInstanceID(), asset2);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), asset2);
    EXPECT_EQ(bundle->m_MainAsset.preloadSize, 0);
    dynamic_array<int32_t> range(kMemTempAlloc);
    // The asset is indexed even though its layout had no preload data, hence true with an empty
    // range.
    EXPECT_TRUE(bundle->GetPreloadRange(asset2, range));
    EXPECT_TRUE(range.empty());
}

TEST_F(AssetBundleTest, TheSecondLayoutReadsEverythingButCompatibility)
{
    VersionTwoBundle stored;
    stored.m_Name = "second";
    stored.m_PreloadTable.push_back(PPtr<Object>(FixtureReferences::Ref(0, 3)));
    AssetInfo info;
    // The index stays at its default, so the range is the single table entry at position 0, which
    // is local 3.
    info.preloadSize = 1;
    info.asset = PPtr<Object>(FixtureReferences::Ref(0, 2));
    stored.m_Container[EngineString("Assets/Level1.scene")] = info;
    stored.m_MainAsset = info;
    stored.m_AssetBundleName = "levels";
    stored.m_Dependencies = {EngineString("shared")};
    stored.m_IsStreamedSceneAssetBundle = true;
    AssetBundle* bundle = WriteAndLoad(*this, Path("second"), stored);
    ASSERT_NE(bundle, nullptr);
    // This layout has no such field, so the value has to come from the conversion and not from the
    // file.
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
    EXPECT_STREQ(bundle->m_AssetBundleName.c_str(), "levels");
    ASSERT_EQ(bundle->m_Dependencies.size(), 1u);
    EXPECT_STREQ(bundle->m_Dependencies[0].c_str(), "shared");
    EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);
    ASSERT_EQ(bundle->m_PreloadTable.size(), 1u);
    int32_t asset2 = Manager().InstanceIDForPathAndLocalID(Path("second").c_str(), 2);
    int32_t asset3 = Manager().InstanceIDForPathAndLocalID(Path("second").c_str(), 3);
    dynamic_array<int32_t> range(kMemTempAlloc);
    EXPECT_TRUE(bundle->GetPreloadRange(asset2, range));
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0], asset3);
}

TEST_F(AssetBundleTest, RemappingVisitsThePreloadTableTheAssetsAndTheMainAsset)
{
    AssetBundle bundle(kMemBaseObject, kCreateObjectFromNonMainThread);
    bundle.m_PreloadTable.push_back(PPtr<Object>(1));
    AddAsset(bundle, "a", 0, 1, 2);
    AddAsset(bundle, "b", 0, 0, 3);
    bundle.m_MainAsset.asset = PPtr<Object>(4);
    RecordingRemap remap;
    ReferenceRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    // BuildLookups was not called on this bundle; the lookups queried below come from this
    // transfer, which builds them after the IDs have been replaced.
    bundle.Transfer(transfer);
    // The order is table, container by name, then main asset. The distinct IDs 1 to 4 make a
    // skipped, repeated or reordered visit show up.
    EXPECT_EQ(remap.seen, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(bundle.m_PreloadTable[0].GetInstanceID(), 1001);
    EXPECT_EQ(bundle.m_MainAsset.asset.GetInstanceID(), 1004);
    dynamic_array<int32_t> range(kMemTempAlloc);
    EXPECT_TRUE(bundle.GetPreloadRange(1002, range)); // the lookups follow the new IDs
    EXPECT_FALSE(bundle.GetPreloadRange(2, range));
}
} // namespace AssetBundleTests
