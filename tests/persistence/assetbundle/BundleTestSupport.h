#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/archive/AssetBundleFileSystem.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/assetbundle/AssetBundleLoadFromStreamAsyncOperation.h"
#include "runtime/persistence/assetbundle/AssetBundleManager.h"
#include "runtime/persistence/assetbundle/AssetBundleUnload.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"
#include "tests/persistence/assetbundle/CacheTestSupport.h"
#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

// The sample bundle's first (and only) file.
constexpr char kSampleBundleFile[] = "CAB-5e1f0a2b";
constexpr char kSampleBundleMount[] = "archive:/CAB-5e1f0a2b/CAB-5e1f0a2b";

// How the sample bundle's serialized file is made.
struct SampleBundleOptions
{
    bool bundleObject = true;          // an AssetBundle at local identifier 1
    uint32_t runtimeCompatibility = 1; // its m_RuntimeCompatibility
    bool streamedScenes = false;
};

// A serialized file of the sample bundle, written by the serialized-file
// writer: the AssetBundle (local 1) listing two test assets (locals 2 and 3,
// values 11 and 22) with a preload table of both, the second first.
inline Bytes SampleBundleFileBytes(const SampleBundleOptions& options = SampleBundleOptions())
{
    FixtureReferences references;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    if (options.bundleObject)
    {
        AssetBundle bundle(kMemBaseObject, kCreateObjectFromNonMainThread);
        bundle.m_PreloadTable.push_back(PPtr<Object>(FixtureReferences::Ref(0, 3)));
        bundle.m_PreloadTable.push_back(PPtr<Object>(FixtureReferences::Ref(0, 2)));
        AssetInfo first;
        first.preloadIndex = 0;
        first.preloadSize = 2;
        first.asset = PPtr<Object>(FixtureReferences::Ref(0, 2));
        AssetInfo second;
        second.preloadIndex = 0;
        second.preloadSize = 1;
        second.asset = PPtr<Object>(FixtureReferences::Ref(0, 3));
        bundle.m_Container.emplace(EngineString("assets/things/first.asset"), first);
        bundle.m_Container.emplace(EngineString("assets/second.asset"), second);
        bundle.m_MainAsset = first;
        bundle.m_RuntimeCompatibility = options.runtimeCompatibility;
        bundle.m_AssetBundleName.Assign("sample", kMemString);
        bundle.m_IsStreamedSceneAssetBundle = options.streamedScenes;
        writer.AddValue(1, AssetBundle::kClassID, "AssetBundle", bundle);
    }
    for (int64_t local : {int64_t(2), int64_t(3)})
    {
        PersistentTestAsset asset(kMemBaseObject, kCreateObjectFromNonMainThread);
        asset.m_Value = int32_t(local == 2 ? 11 : 22);
        asset.SetName(local == 2 ? "first" : "second");
        writer.AddValue(local, PersistentTestAsset::kClassID,
                        GetObjectRegistry().ClassNameOf(PersistentTestAsset::kClassID), asset);
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(writer.Write(bytes));
    return Bytes(bytes.begin(), bytes.end());
}

// The sample bundle as an archive written to path: its file flagged
// serialized (or not), in 4 KiB LZ4 chunks by the archive writer, or, with
// streamed, as one streamed LZMA block.
inline Bytes SampleBundleArchive(const std::string& path, const Bytes& file, uint32_t nodeFlags = 4,
                                 bool streamed = false, const std::string& firstName = kSampleBundleFile)
{
    if (streamed)
    {
        Bytes archive = CurrentFormArchive({{0x41, LzmaBlock(file), uint32_t(file.size())}},
                                           {{firstName, 0, file.size(), nodeFlags}});
        EXPECT_TRUE(WriteWholeFile(path, archive));
        return archive;
    }
    WriterLayout layout;
    layout.blocksInfoAtStart = true;
    EXPECT_TRUE(WriteTestArchive(path, {TestNode{firstName, file, nodeFlags}}, layout));
    return ReadWholeFile(path);
}

// The CRC-32 of an archive's data as the load checks it.
inline uint32_t DataCRC(const Bytes& file)
{
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), file.data(), uInt(file.size())));
}

// Feeds a stream operation in pieces of at most chunk bytes and finishes it.
inline bool FeedAndFinish(AssetBundleLoadFromStreamAsyncOperation& operation, const Bytes& archive,
                          size_t chunk)
{
    for (size_t at = 0; at < archive.size(); at += chunk)
        if (!operation.FeedData(archive.data() + at, std::min(chunk, archive.size() - at)))
            return false;
    return operation.FinishData();
}

// A persistent-manager test with a Library folder of its own, whose bundles
// are unloaded at the end.
class BundleLoadTest : public PersistentManagerTest
{
protected:
    void TearDown() override
    {
        for (int32_t id : m_Loaded)
            if (auto* bundle = dynamic_object_cast<AssetBundle>(FindLiveObjectByInstanceID(id)))
                UnloadAssetBundleFiles(*bundle, true);
        m_Library.reset();
        PersistentManagerTest::TearDown();
    }
    // Remembers a loaded bundle for the clean-up.
    AssetBundle* Track(AssetBundleLoadFromAsyncOperation& operation)
    {
        AssetBundle* bundle = operation.GetAssetBundle();
        if (bundle != nullptr)
            m_Loaded.push_back(bundle->GetInstanceID());
        return bundle;
    }
    // Loads the archive file through the operation's file path.
    int32_t LoadFile(const std::string& path, uint32_t crc = 0, bool checks = true)
    {
        AssetBundleLoadFromAsyncOperation operation(path.c_str());
        operation.SetExpectedCRC(crc);
        if (!checks)
            operation.DisableCompatibilityChecks();
        operation.LoadArchive(path.c_str(), 0);
        operation.IntegrateMainThread();
        Track(operation);
        return operation.GetResult();
    }

    std::unique_ptr<TemporaryLibrary> m_Library = std::make_unique<TemporaryLibrary>();
    std::vector<int32_t> m_Loaded;
};
