#include "tests/persistence/assetbundle/BundleTestSupport.h"

#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/assetbundle/AssetBundleBuildInfo.h"
#include "runtime/persistence/assetbundle/AssetBundleRequest.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"

namespace
{
using AssetBundleLoadTest = BundleLoadTest;

const char kNewerRuntimeText[] = "is not compatible with this newer version of the Tavro runtime";

PersistentTestAsset* AssetNamed(AssetBundle& bundle, const char* name)
{
    auto found = bundle.GetNameIndex().find(EngineString(name));
    if (found == bundle.GetNameIndex().end())
        return nullptr;
    return dynamic_object_cast<PersistentTestAsset>(InstanceIDToObject(found->second.asset.GetInstanceID()));
}

std::vector<std::string> FolderItems(const std::string& path)
{
    EngineStringSet items;
    ListDirectory(path.c_str(), 0, items);
    std::vector<std::string> names;
    for (const EngineString& item : items)
        names.emplace_back(PathLastComponent(item).c_str());
    return names;
}
} // namespace

TEST_F(AssetBundleLoadTest, AFileBundleLoadsItsAssetsByNameRefusesASecondCopyAndUnloads)
{
    std::string path = Path("sample.bundle");
    Bytes file = SampleBundleFileBytes();
    SampleBundleArchive(path, file);

    AssetBundleLoadFromAsyncOperation operation(path.c_str());
    operation.SetExpectedCRC(DataCRC(file));
    ASSERT_EQ(operation.LoadArchive(path.c_str(), 0), kAssetBundleArchiveOpened);
    EXPECT_EQ(operation.GetAssetBundle(), nullptr);
    operation.IntegrateMainThread();
    ASSERT_EQ(operation.GetResult(), kAssetBundleLoadSucceeded) << operation.GetErrorMessage();
    AssetBundle* bundle = operation.GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindBundle("sample"), bundle);
    EXPECT_TRUE(Manager().IsStreamLoaded(kSampleBundleMount));
    EXPECT_EQ(bundle->GetInstanceID(), Manager().InstanceIDForPathAndLocalID(kSampleBundleMount, 1));

    PersistentTestAsset* first = AssetNamed(*bundle, "first");
    PersistentTestAsset* second = AssetNamed(*bundle, "second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_Value, 11);
    EXPECT_EQ(second->m_Value, 22);
    dynamic_array<int32_t> preload(kMemTempAlloc);
    ASSERT_TRUE(bundle->GetPreloadRange(first->GetInstanceID(), preload));
    EXPECT_EQ(std::vector<int32_t>(preload.begin(), preload.end()),
              (std::vector<int32_t>{second->GetInstanceID(), first->GetInstanceID()}));

    // The same files again: refused, logged, the loaded bundle untouched.
    EXPECT_EQ(LoadFile(path), kAssetBundleLoadAlreadyLoaded);
    EXPECT_EQ(m_Log.CountContaining("The AssetBundle '" + path +
                                    "' can't be loaded because another AssetBundle with the same files is "
                                    "already loaded."),
              1);
    EXPECT_EQ(GetAssetBundleManager().FindBundle("sample"), bundle);
    EXPECT_EQ(AssetNamed(*bundle, "first"), first);

    int32_t firstID = first->GetInstanceID();
    int32_t bundleID = bundle->GetInstanceID();
    UnloadAssetBundleFiles(*bundle, true);
    EXPECT_EQ(FindLiveObjectByInstanceID(firstID), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(bundleID), nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindBundle("sample"), nullptr);
    EXPECT_FALSE(Manager().IsStreamLoaded(kSampleBundleMount));
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsRegistered());

    // Unloaded, the same archive loads again.
    EXPECT_EQ(LoadFile(path), kAssetBundleLoadSucceeded);
}

TEST_F(AssetBundleLoadTest, AQueuedLoadIsIntegratedByThePreloadManagerAndFreedByItsLastHolder)
{
    std::string path = Path("queued.bundle");
    SampleBundleArchive(path, SampleBundleFileBytes());
    auto* operation = CreateAsyncOperation<AssetBundleLoadFromAsyncOperation>(kMemFile, path.c_str());
    EXPECT_EQ(operation->GetRefCount(), 2); // the creator's and the request's
    ASSERT_EQ(operation->LoadArchive(path.c_str(), 0), kAssetBundleArchiveOpened);
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    AssetBundle* bundle = Track(*operation);
    ASSERT_NE(bundle, nullptr) << operation->GetErrorMessage();
    EXPECT_EQ(AssetNamed(*bundle, "first")->m_Value, 11);
    EXPECT_EQ(operation->GetRefCount(), 2);
    operation->Release();
    operation->Release();
    DestroyPreloadManager();
}

TEST_F(AssetBundleLoadTest, FileLoadFailuresGiveTheirCodeAndMessageOnce)
{
    struct Case
    {
        const char* name;
        SampleBundleOptions options;
        uint32_t nodeFlags;
        bool checks;
        bool wrongCRC;
        int32_t result;
        const char* message; // "" for the code's own text
    };
    const Case cases[] = {
        {"no serialized file", {}, 0, true, false, kAssetBundleLoadNoSerializedData, ""},
        {"no bundle object",
         {false, 1, false},
         4,
         true,
         false,
         kAssetBundleLoadIncompatible,
         kNewerRuntimeText},
        {"no bundle object, unchecked",
         {false, 1, false},
         4,
         false,
         false,
         kAssetBundleLoadSucceeded,
         nullptr},
        {"older runtime", {true, 0, false}, 4, true, false, kAssetBundleLoadIncompatible, kNewerRuntimeText},
        {"older runtime, unchecked", {true, 0, false}, 4, false, false, kAssetBundleLoadSucceeded, nullptr},
        {"wrong crc", {}, 4, true, true, kAssetBundleLoadInvalidCRC, "CRC Mismatch. Provided "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        std::string path = Path(std::string(c.name) + ".bundle");
        Bytes file = SampleBundleFileBytes(c.options);
        SampleBundleArchive(path, file, c.nodeFlags);
        uint32_t crc = c.wrongCRC ? DataCRC(file) ^ 0x5a5a5a5a : 0;
        AssetBundleLoadFromAsyncOperation operation(path.c_str());
        operation.SetExpectedCRC(crc);
        if (!c.checks)
            operation.DisableCompatibilityChecks();
        int opened = operation.LoadArchive(path.c_str(), 0);
        EXPECT_EQ(opened, c.wrongCRC ? kAssetBundleArchiveUnreadable : kAssetBundleArchiveOpened);
        operation.IntegrateMainThread();
        AssetBundle* bundle = Track(operation);
        EXPECT_EQ(operation.GetResult(), c.result);
        if (c.message == nullptr)
        {
            ASSERT_NE(bundle, nullptr);
            UnloadAssetBundleFiles(*bundle, true);
            continue;
        }
        EXPECT_EQ(bundle, nullptr);
        std::string expected =
            c.message[0] != '\0'
                ? std::string(c.message)
                : std::string(PrintfToString(GetAssetBundleLoadResultFormat(c.result), path.c_str()).c_str());
        EXPECT_NE(std::string(operation.GetErrorMessage()).find(expected), std::string::npos)
            << operation.GetErrorMessage();
        EXPECT_EQ(m_Log.CountContaining(expected), 1);
        EXPECT_FALSE(Manager().IsStreamLoaded(kSampleBundleMount));
        EXPECT_FALSE(GetAssetBundleFileSystem()->IsRegistered());
    }
}

TEST_F(AssetBundleLoadTest, TheFirstFailureStaysAndACancelledLoadIsNotLogged)
{
    AssetBundleLoadFromAsyncOperation operation("bundle.name");
    operation.SetResult(kAssetBundleLoadCancelled);
    operation.SetResult(kAssetBundleLoadReadFailed);
    operation.SetResult(kAssetBundleLoadReadFailed, "another text");
    EXPECT_EQ(operation.GetResult(), kAssetBundleLoadCancelled);
    EXPECT_EQ(std::string(operation.GetErrorMessage()), "Cancelled loading AssetBundle 'bundle.name'.");
    operation.IntegrateMainThread();
    EXPECT_EQ(m_Log.Count(), 0u);

    const std::pair<int32_t, const char*> texts[] = {
        {3, "Failed to initialize cache for the AssetBundle 'x'."},
        {4, "The 'x' file is not a valid AssetBundle."},
        {8, "Failed to read data for the AssetBundle 'x'."},
        {9, "Failed to decompress data for the AssetBundle 'x'."},
        {42, "The AssetBundle 'x' can't be loaded because of internal error."},
    };
    for (const auto& [code, text] : texts)
    {
        AssetBundleLoadFromAsyncOperation failed("x");
        failed.SetResult(code);
        EXPECT_EQ(std::string(failed.GetErrorMessage()), text);
        failed.IntegrateMainThread();
        EXPECT_EQ(m_Log.CountContaining(text), 1);
    }
}

TEST_F(AssetBundleLoadTest, AStreamedArchiveMustBeConvertedBeforeItOpens)
{
    std::string path = Path("streamed.bundle");
    SampleBundleArchive(path, SampleBundleFileBytes(), 4, true);
    AssetBundleLoadFromAsyncOperation operation(path.c_str());
    EXPECT_EQ(operation.LoadArchive(path.c_str(), 0), kAssetBundleArchiveNeedsConversion);
    EXPECT_EQ(operation.LoadArchive(Path("missing").c_str(), 0), kAssetBundleArchiveUnreadable);
    EXPECT_EQ(operation.GetResult(), kAssetBundleLoadSucceeded);
}

TEST_F(AssetBundleLoadTest, ADownloadFedInPiecesIsCachedAndTheNextIndexWalkFindsTheEntry)
{
    Bytes file = SampleBundleFileBytes();
    struct Case
    {
        const char* name;
        bool streamedSource;
        bool threaded;
        bool compression;
    };
    const Case cases[] = {
        {"stored source, inline", false, false, true},
        {"lzma source, threaded", true, true, true},
        {"lzma source, inline, uncompressed cache", true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes archive = SampleBundleArchive(Path("source.bundle"), file, 4, c.streamedSource);
        std::string url = std::string("https://example.org/bundles/") + c.name + ".bundle?v=3";
        EngineString entryName = GetCacheEntryName(url.c_str(), Hash128());
        std::string entry = m_Library->Entry(entryName.c_str());
        GetCachingManager().SetCompressionEnabled(c.compression);
        {
            AssetBundleLoadFromStreamAsyncOperation operation(url.c_str());
            operation.SetCacheEntryName(entryName.c_str());
            operation.SetThreadedConversion(c.threaded);
            operation.SetExpectedCRC(DataCRC(file));
            ASSERT_TRUE(FeedAndFinish(operation, archive, 1024)) << operation.GetErrorMessage();
            EXPECT_EQ(std::string(operation.GetExtractionFolder()), entry);
            EXPECT_TRUE(operation.IsExtractionFolderCached());
            operation.IntegrateMainThread();
            AssetBundle* bundle = operation.GetAssetBundle();
            ASSERT_NE(bundle, nullptr) << operation.GetErrorMessage();
            EXPECT_EQ(AssetNamed(*bundle, "second")->m_Value, 22);
            EXPECT_TRUE(GetCachingManager().GetCurrentCache().IsInUse(entry.c_str()));
            UnloadAssetBundleFiles(*bundle, true);
            EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsInUse(entry.c_str()));
        }
        std::vector<std::string> items = FolderItems(entry);
        EXPECT_EQ(items, (std::vector<std::string>{"__data", "__info"}));
        EXPECT_TRUE(FolderItems(m_Library->Root() + "/Temp").empty());
        uint64_t expectedSize =
            GetFileLength((entry + "/__data").c_str()) + GetFileLength((entry + "/__info").c_str());

        // A new manager indexes the cache folder again.
        DestroyCachingManager();
        Cache& cache = GetCachingManager().GetCurrentCache();
        cache.WaitForIndex();
        bool found = false;
        for (const CacheEntryRecord& record : cache.GetEntries())
            if (std::string(record.folder) == entry)
            {
                found = true;
                EXPECT_EQ(uint64_t(record.size), expectedSize);
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(AssetBundleLoadTest, WithoutCachingOrRoomTheBundleLoadsFromAMemoryFolder)
{
    Bytes archive = SampleBundleArchive(Path("source.bundle"), SampleBundleFileBytes());
    EngineString entryName = GetCacheEntryName("https://example.org/full.bundle", Hash128());
    struct Case
    {
        const char* name;
        bool caching;
        int64_t budget;
        int warnings;
    };
    const Case cases[] = {
        {"caching not asked", false, INT64_MAX, 0},
        {"cache full", true, 16, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        GetCachingManager().GetCurrentCache().SetMaximumBytes(c.budget);
        AssetBundleLoadFromStreamAsyncOperation operation("full.bundle");
        if (c.caching)
            operation.SetCacheEntryName(entryName.c_str());
        ASSERT_TRUE(FeedAndFinish(operation, archive, 1024)) << operation.GetErrorMessage();
        std::string folder = operation.GetExtractionFolder().c_str();
        EXPECT_EQ(folder.rfind(std::string("mem:/") + kSampleBundleFile, 0), 0u) << folder;
        EXPECT_GT(folder.size(), std::string("mem:/").size() + std::strlen(kSampleBundleFile));
        EXPECT_FALSE(operation.IsExtractionFolderCached());
        EXPECT_TRUE(operation.GetCacheEntryName().empty());
        EXPECT_EQ(m_Log.CountContaining("Not enough space in cache to write file."), c.warnings);
        operation.IntegrateMainThread();
        AssetBundle* bundle = operation.GetAssetBundle();
        ASSERT_NE(bundle, nullptr) << operation.GetErrorMessage();
        EXPECT_EQ(AssetNamed(*bundle, "first")->m_Value, 11);
        UnloadAssetBundleFiles(*bundle, true);
        EXPECT_FALSE(DirectoryExistsAtPath(folder.c_str()));
        EXPECT_FALSE(DirectoryExistsAtPath(m_Library->Entry(entryName.c_str()).c_str()));
    }
}

TEST_F(AssetBundleLoadTest, DownloadFailuresLeaveNoEntryAndNoTemporaryFolder)
{
    Bytes file = SampleBundleFileBytes();
    Bytes stored = SampleBundleArchive(Path("stored.bundle"), file);
    Bytes lzma = SampleBundleArchive(Path("lzma.bundle"), file, 4, true);
    Bytes unflagged = SampleBundleArchive(Path("unflagged.bundle"), file, 0);
    Bytes climbing = SampleBundleArchive(Path("climbing.bundle"), file, 4, false, "../CAB-escape");
    Bytes truncated(lzma.begin(), lzma.end() - 40);
    struct Case
    {
        const char* name;
        const Bytes& archive;
        bool wrongCRC;
        int32_t result;
        const char* message;
    };
    const Case cases[] = {
        {"re-encoded data with a wrong crc", lzma, true, kAssetBundleLoadInvalidCRC,
         "CRC Mismatch. Provided "},
        {"copied data with a wrong crc", stored, true, kAssetBundleLoadInvalidCRC, "CRC Mismatch. Provided "},
        {"no serialized file", unflagged, false, kAssetBundleLoadNotABundle, "is not a valid AssetBundle."},
        {"a first entry outside its folder", climbing, false, kAssetBundleLoadNotABundle,
         "is not a valid AssetBundle."},
        {"truncated download", truncated, false, kAssetBundleLoadDecompressFailed,
         "Failed to decompress data"},
    };
    for (const Case& c : cases)
    {
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (threaded ? ", threaded" : ", inline"));
            EngineString entryName = GetCacheEntryName(c.name, Hash128());
            {
                AssetBundleLoadFromStreamAsyncOperation operation(c.name);
                operation.SetCacheEntryName(entryName.c_str());
                operation.SetThreadedConversion(threaded);
                if (c.wrongCRC)
                    operation.SetExpectedCRC(DataCRC(file) + 1);
                EXPECT_FALSE(FeedAndFinish(operation, c.archive, 1024));
                EXPECT_EQ(operation.GetResult(), c.result);
                EXPECT_NE(std::string(operation.GetErrorMessage()).find(c.message), std::string::npos)
                    << operation.GetErrorMessage();
                EXPECT_FALSE(operation.FeedData(c.archive.data(), 1));
                EXPECT_FALSE(operation.FinishData());
                operation.IntegrateMainThread();
                EXPECT_EQ(operation.GetAssetBundle(), nullptr);
            }
            EXPECT_FALSE(DirectoryExistsAtPath(m_Library->Entry(entryName.c_str()).c_str()));
            EXPECT_TRUE(FolderItems(m_Library->Root() + "/Temp").empty());
        }
    }
}

TEST_F(AssetBundleLoadTest, AnExistingEntryOfTheSameNameIsReplaced)
{
    Bytes archive = SampleBundleArchive(Path("source.bundle"), SampleBundleFileBytes());
    EngineString entryName = GetCacheEntryName("https://example.org/again.bundle", Hash128());
    std::string entry = m_Library->MakeEntry(entryName.c_str(), 10, int64_t(SecondsNow()));
    WriteTestFile(entry + "/stale", "old");
    AssetBundleLoadFromStreamAsyncOperation operation("again.bundle");
    operation.SetCacheEntryName(entryName.c_str());
    ASSERT_TRUE(FeedAndFinish(operation, archive, 1024)) << operation.GetErrorMessage();
    EXPECT_EQ(FolderItems(entry), (std::vector<std::string>{"__data", "__info"}));
    EXPECT_GT(GetFileLength((entry + "/__data").c_str()), 10u);
}

TEST_F(AssetBundleLoadTest, ProgressAndArchiveSizeComeFromTheConverter)
{
    Bytes archive = SampleBundleArchive(Path("source.bundle"), SampleBundleFileBytes());
    AssetBundleLoadFromStreamAsyncOperation operation("progress.bundle");
    EXPECT_EQ(operation.GetProgress(), 0.0f);
    EXPECT_EQ(operation.GetArchiveSize(), 0u);
    operation.SetPriority(3);
    EXPECT_EQ(operation.GetPriority(), 3);
    ASSERT_TRUE(operation.FeedData(archive.data(), archive.size() / 2));
    EXPECT_EQ(operation.GetArchiveSize(), archive.size());
    ASSERT_TRUE(operation.FeedData(archive.data() + archive.size() / 2, archive.size() - archive.size() / 2));
    EXPECT_GT(operation.GetProgress(), 0.0f);
    ASSERT_TRUE(operation.FinishData());
    EXPECT_FALSE(operation.FeedData(archive.data(), 1)); // the archive is open
    EXPECT_EQ(operation.GetArchiveSize(), 0u);
}

namespace
{
// Wrappers for the request getters: only objects with an odd value have one,
// and the requested type is the value's remainder by 3 (0: any type).
class WrapperHooks : public IAssetBundleBuildInfo
{
public:
    WrapperHooks() { SetAssetBundleBuildInfo(this); }
    ~WrapperHooks() override { SetAssetBundleBuildInfo(nullptr); }
    bool HasWrapperOfType(Object& object, void* requestedType) override
    {
        auto* asset = dynamic_object_cast<PersistentTestAsset>(&object);
        if (asset == nullptr || asset->m_Value % 2 == 0)
            return false;
        intptr_t type = reinterpret_cast<intptr_t>(requestedType);
        return type == 0 || asset->m_Value % 3 == type;
    }
};
} // namespace

TEST_F(AssetBundleLoadTest, RequestResultsKeepEntryOrderAndTheRequestedType)
{
    WrapperHooks hooks;
    AssetBundle::AssetMap results;
    std::vector<PersistentTestAsset*> assets;
    for (int32_t value : {3, 4, 5, 7})
    {
        auto* asset =
            dynamic_object_cast<PersistentTestAsset>(CreateObjectOfClass(PersistentTestAsset::kClassID));
        asset->m_Value = value;
        assets.push_back(asset);
        AssetInfo info;
        info.asset = PPtr<Object>(asset);
        results.emplace(EngineString("a") + std::to_string(value).c_str(), info);
    }
    AssetInfo missing;
    missing.asset = PPtr<Object>(-424242);
    results.emplace(EngineString("a0"), missing);

    dynamic_array<Object*> out(kMemTempAlloc);
    out.push_back(nullptr);
    CollectRequestedAssets(results, false, nullptr, false, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(GetRequestedAsset(results, false, nullptr), nullptr);

    dynamic_array<Object*> all = GetAllRequestedAssets(results, true, nullptr);
    EXPECT_EQ(std::vector<Object*>(all.begin(), all.end()),
              (std::vector<Object*>{assets[0], assets[2], assets[3]}));
    EXPECT_EQ(GetRequestedAsset(results, true, nullptr), assets[0]);
    EXPECT_EQ(GetRequestedAsset(results, true, reinterpret_cast<void*>(intptr_t(1))), assets[3]);
    dynamic_array<Object*> twos = GetAllRequestedAssets(results, true, reinterpret_cast<void*>(intptr_t(2)));
    EXPECT_EQ(std::vector<Object*>(twos.begin(), twos.end()), (std::vector<Object*>{assets[2]}));
    for (PersistentTestAsset* asset : assets)
        DeleteObjectLocked(asset);
}
