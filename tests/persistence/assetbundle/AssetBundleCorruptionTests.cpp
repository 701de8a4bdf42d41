#include "tests/persistence/assetbundle/BundleTestSupport.h"

#include <random>

#include "runtime/persistence/persistentmanager/PersistentManager.h"

namespace
{
// Damaged bundles, loaded from a file and streamed: each load either fails
// with a code and leaves nothing loaded, mounted or cached behind it, or loads
// a bundle that then unloads cleanly.
class AssetBundleCorruptionTest : public BundleLoadTest
{
protected:
    void LoadFromFile(const Bytes& archive)
    {
        std::string path = Path("damaged.bundle");
        ASSERT_TRUE(WriteWholeFile(path, archive));
        AssetBundleLoadFromAsyncOperation operation(path.c_str());
        // An archive that does not open is refused by LoadArchive's answer.
        if (operation.LoadArchive(path.c_str(), 0) != kAssetBundleArchiveOpened)
            operation.SetResult(kAssetBundleLoadReadFailed);
        operation.IntegrateMainThread();
        Finish(operation);
    }
    void LoadStreamed(const Bytes& archive, bool caching)
    {
        {
            AssetBundleLoadFromStreamAsyncOperation operation("damaged.bundle");
            if (caching)
                operation.SetCacheEntryName("0123456789abcdef0123456789abcdef01234567");
            if (FeedAndFinish(operation, archive, 1024))
                operation.IntegrateMainThread();
            else
                EXPECT_NE(operation.GetResult(), kAssetBundleLoadSucceeded);
            Finish(operation);
        }
        EXPECT_TRUE(FolderEmpty(m_Library->Root() + "/Temp"));
    }
    void Finish(AssetBundleLoadFromAsyncOperation& operation)
    {
        if (AssetBundle* bundle = operation.GetAssetBundle())
        {
            EXPECT_EQ(operation.GetResult(), kAssetBundleLoadSucceeded);
            UnloadAssetBundleFiles(*bundle, true);
        }
        else
        {
            EXPECT_NE(operation.GetResult(), kAssetBundleLoadSucceeded);
        }
        EXPECT_FALSE(Manager().IsStreamLoaded(kSampleBundleMount));
        EXPECT_FALSE(GetAssetBundleFileSystem()->IsRegistered());
        EXPECT_EQ(GetAssetBundleManager().FindBundle("sample"), nullptr);
    }
    static bool FolderEmpty(const std::string& path)
    {
        EngineStringSet items;
        ListDirectory(path.c_str(), 0, items);
        return items.empty();
    }
    // Every truncation, then seeded flips of one to three bits.
    template <class Load> void DamageAndLoad(const Bytes& archive, uint32_t seed, Load load)
    {
        for (size_t size = 0; size < archive.size(); ++size)
        {
            SCOPED_TRACE("truncated to " + std::to_string(size));
            load(Bytes(archive.begin(), archive.begin() + size));
            if (HasFatalFailure())
                return;
        }
        std::mt19937 random(seed);
        for (int round = 0; round < 300; ++round)
        {
            Bytes damaged = archive;
            int flips = 1 + int(random() % 3);
            for (int i = 0; i < flips; ++i)
                damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
            SCOPED_TRACE("flip round " + std::to_string(round));
            load(damaged);
            if (HasFatalFailure())
                return;
        }
    }
};

TEST_F(AssetBundleCorruptionTest, DamagedFileBundlesFailCleanlyOrLoad)
{
    ReportCapture quiet;
    Bytes archive = SampleBundleArchive(Path("source.bundle"), SampleBundleFileBytes());
    DamageAndLoad(archive, 17, [&](const Bytes& damaged) { LoadFromFile(damaged); });
}

TEST_F(AssetBundleCorruptionTest, DamagedDownloadsFailCleanlyOrLoad)
{
    ReportCapture quiet;
    Bytes file = SampleBundleFileBytes();
    Bytes stored = SampleBundleArchive(Path("stored.bundle"), file);
    Bytes lzma = SampleBundleArchive(Path("lzma.bundle"), file, 4, true);
    DamageAndLoad(stored, 23, [&](const Bytes& damaged) { LoadStreamed(damaged, true); });
    DamageAndLoad(lzma, 29, [&](const Bytes& damaged) { LoadStreamed(damaged, false); });
}
} // namespace
