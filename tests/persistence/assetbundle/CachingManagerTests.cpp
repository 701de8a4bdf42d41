#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/foundation/system/SHA1.h"
#include "runtime/persistence/files/File.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "tests/persistence/assetbundle/CacheTestSupport.h"

namespace
{
std::string Sha1Hex(const std::string& text)
{
    return std::string(ComputeSHA1Hex(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())));
}

const CacheEntryRecord* FindRecord(const std::vector<CacheEntryRecord>& records, const std::string& folder)
{
    for (const CacheEntryRecord& record : records)
        if (std::string(record.folder) == folder)
            return &record;
    return nullptr;
}

Cache& IndexedCache()
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.WaitForIndex();
    return cache;
}
} // namespace

TEST(CachingManager, EntryNamesHashTheURLsLastComponent)
{
    Hash128 zero;
    EXPECT_EQ(std::string(GetCacheEntryName("http://host/a/b.bundle?x=1", zero)), Sha1Hex("b.bundle"));
    EXPECT_EQ(std::string(GetCacheEntryName("b.bundle", zero)), Sha1Hex("b.bundle"));
    Hash128 hash;
    hash.bytes[0] = 0xab;
    hash.bytes[15] = 0x01;
    EXPECT_EQ(std::string(GetCacheEntryName("http://host/b.bundle?x=1", hash)),
              Sha1Hex("b.bundle" + std::string(Hash128ToHexString(hash))));
    EXPECT_EQ(std::string(GetCacheEntryName("http://host/dir/", zero)), Sha1Hex(""));
}

TEST(CachingManager, FolderLayoutUnderTheLibrary)
{
    TemporaryLibrary library;
    EXPECT_EQ(std::string(GetCachingRoot()), library.Root());
    EXPECT_EQ(std::string(GetCacheFolderPath("", false)), library.Root());
    EXPECT_FALSE(DirectoryExistsAtPath((library.Root() + "/Temp").c_str()));
    EXPECT_EQ(std::string(GetCacheFolderPath("Temp", true)), library.Root() + "/Temp");
    EXPECT_TRUE(DirectoryExistsAtPath((library.Root() + "/Temp").c_str()));

    Cache& cache = IndexedCache();
    EXPECT_EQ(std::string(cache.GetName()), "Shared");
    EXPECT_EQ(std::string(cache.GetEntryPath("abc", false)), library.Entry("abc"));
    EXPECT_EQ(std::string(cache.GetEntryPath("", true)), library.SharedFolder());
    EXPECT_EQ(cache.GetMaximumBytes(), INT64_MAX);
    EXPECT_TRUE(GetCachingManager().GetCompressionEnabled());

    // A file where a folder must go: the path cannot be had.
    WriteTestFile(library.Root() + "/Blocked", "x");
    ReportCapture log;
    EXPECT_EQ(std::string(GetCacheFolderPath("Blocked/below", true)), "");
}

TEST(CachingManager, IndexingExpiresOldEntriesAndCountsTheRest)
{
    TemporaryLibrary library;
    uint64_t now = SecondsNow();
    library.MakeEntry("old", 10, int64_t(now - 151 * kSecondsPerDay));
    std::string recent = library.MakeEntry("recent", 20, int64_t(now - 149 * kSecondsPerDay));
    std::string unstamped = library.MakeEntry("unstamped", 30, 0);
    std::string noInfo = library.MakeEntry("abc@7", 40, -1);
    std::string plain = library.MakeEntry("abc", 50, int64_t(now - 10));
    WriteTestFile(library.SharedFolder() + "/stray-file", "not an entry");

    Cache& cache = IndexedCache();
    EXPECT_TRUE(cache.IsIndexReady());
    EXPECT_FALSE(DirectoryExistsAtPath(library.Entry("old").c_str()));
    std::vector<CacheEntryRecord> records = cache.GetEntries();
    ASSERT_EQ(records.size(), 4u);
    // Least recently used first: entries without a readable time come first.
    EXPECT_EQ(records[0].lastUse, 0u);
    EXPECT_EQ(records[1].lastUse, 0u);
    EXPECT_EQ(std::string(records[2].folder), recent);
    EXPECT_EQ(std::string(records[3].folder), plain);

    // Sizes are the folders' files, the info file included.
    uint64_t infoSize = GetFileLength((recent + "/__info").c_str());
    EXPECT_EQ(FindRecord(records, recent)->size, int64_t(20 + infoSize));
    EXPECT_EQ(FindRecord(records, noInfo)->size, 40);
    EXPECT_EQ(FindRecord(records, noInfo)->version, 7);
    EXPECT_EQ(FindRecord(records, plain)->version, 0);
    uint64_t total = 0;
    for (const std::string& folder : {recent, unstamped, noInfo, plain})
        total += GetFolderSizeRecursive(folder.c_str());
    EXPECT_EQ(cache.GetUsedBytes(), int64_t(total));
    ASSERT_NE(FindRecord(records, unstamped), nullptr);

    // The walk ends by writing the cache's info file with the oldest time.
    uint64_t expiration = 0;
    uint64_t oldest = 99;
    EXPECT_TRUE(ReadCacheInfo(library.SharedFolder().c_str(), expiration, oldest));
    EXPECT_EQ(oldest, 0u);
    EXPECT_GE(expiration, now + Cache::kExpirationDelaySeconds);
}

// The index thread runs while the game already reads and writes entries: an
// expired one in use or locked must survive it, as it survives eviction.
TEST(CachingManager, ExpiredEntriesInUseOrLockedAreKept)
{
    TemporaryLibrary library;
    Cache& cache = IndexedCache();
    int64_t expired = int64_t(SecondsNow() - 151 * kSecondsPerDay);
    std::string inUse = library.MakeEntry("in-use", 10, expired);
    std::string locked = library.MakeEntry("locked", 20, expired);
    std::string idle = library.MakeEntry("idle", 30, expired);
    cache.MarkInUse(inUse.c_str());
    File lockFile;
    ASSERT_TRUE(lockFile.Open((locked + "/__lock").c_str(), kFileOpenWrite));
    ASSERT_TRUE(lockFile.Lock(kFileLockExclusive));

    for (const std::string& folder : {inUse, locked, idle})
        cache.RegisterEntry(folder.c_str(), int64_t(GetFolderSizeRecursive(folder.c_str())));
    EXPECT_TRUE(DirectoryExistsAtPath(inUse.c_str()));
    EXPECT_TRUE(DirectoryExistsAtPath(locked.c_str()));
    EXPECT_FALSE(DirectoryExistsAtPath(idle.c_str()));
    std::vector<CacheEntryRecord> records = cache.GetEntries();
    EXPECT_EQ(records.size(), 2u);
    EXPECT_NE(FindRecord(records, inUse), nullptr);
    EXPECT_NE(FindRecord(records, locked), nullptr);
}

TEST(CachingManager, ACacheInfoFileKeepsItsExpiration)
{
    TemporaryLibrary library;
    ASSERT_TRUE(CreateDirectoryRecursive(library.SharedFolder().c_str()));
    WriteTestFile(library.SharedFolder() + "/__info", "12345\n");
    Cache& cache = IndexedCache();
    EXPECT_EQ(cache.GetExpirationTime(), 12345u);
    EXPECT_EQ(ReadTestFile(library.SharedFolder() + "/__info"), "12345\n1\n0\n");
    cache.WriteCacheInfo(true);
    EXPECT_GE(cache.GetExpirationTime(), SecondsNow() + Cache::kExpirationDelaySeconds - 1);
}

TEST(CachingManager, MakeRoomSkipsEntriesInUseAndLockedOnes)
{
    TemporaryLibrary library;
    uint64_t now = SecondsNow();
    std::string inUse = library.MakeEntry("in-use", 100, int64_t(now - 400));
    std::string locked = library.MakeEntry("locked", 100, int64_t(now - 300));
    std::string older = library.MakeEntry("older", 100, int64_t(now - 200));
    std::string newest = library.MakeEntry("newest", 100, int64_t(now - 100));
    Cache& cache = IndexedCache();
    cache.MarkInUse(inUse.c_str());
    File lockFile;
    ASSERT_TRUE(lockFile.Open((locked + "/__lock").c_str(), kFileOpenWrite));
    ASSERT_TRUE(lockFile.Lock(kFileLockExclusive));

    int64_t used = cache.GetUsedBytes();
    cache.SetMaximumBytes(used);
    EXPECT_EQ(cache.GetAvailableBytes(), 0u);
    EXPECT_TRUE(cache.MakeRoom(50));
    EXPECT_TRUE(DirectoryExistsAtPath(inUse.c_str()));
    EXPECT_TRUE(DirectoryExistsAtPath(locked.c_str()));
    EXPECT_FALSE(DirectoryExistsAtPath(older.c_str()));
    EXPECT_TRUE(DirectoryExistsAtPath(newest.c_str()));
    EXPECT_EQ(cache.GetEntries().size(), 3u);
    EXPECT_LT(cache.GetUsedBytes(), used);

    // More than the evictable entries hold: everything evictable goes, and
    // the answer says it was not enough.
    EXPECT_FALSE(cache.MakeRoom(uint64_t(used) * 4));
    EXPECT_FALSE(DirectoryExistsAtPath(newest.c_str()));
    EXPECT_EQ(cache.GetEntries().size(), 2u);

    lockFile.Lock(kFileLockUnlock);
    cache.ReleaseInUse(inUse.c_str());
    EXPECT_FALSE(cache.IsInUse(inUse.c_str()));
    EXPECT_TRUE(cache.FreeBudget(uint64_t(cache.GetMaximumBytes())));
    EXPECT_TRUE(cache.GetEntries().empty());
    EXPECT_EQ(cache.GetUsedBytes(), 0);
}

TEST(CachingManager, FreeBudgetLooksAtTheBudgetOnly)
{
    TemporaryLibrary library;
    uint64_t now = SecondsNow();
    std::string first = library.MakeEntry("first", 100, int64_t(now - 20));
    std::string second = library.MakeEntry("second", 100, int64_t(now - 10));
    Cache& cache = IndexedCache();
    int64_t used = cache.GetUsedBytes();
    cache.SetMaximumBytes(used + 10);
    EXPECT_TRUE(cache.FreeBudget(10));
    EXPECT_EQ(cache.GetEntries().size(), 2u);
    EXPECT_TRUE(cache.FreeBudget(20));
    EXPECT_FALSE(DirectoryExistsAtPath(first.c_str()));
    EXPECT_TRUE(DirectoryExistsAtPath(second.c_str()));
    EXPECT_FALSE(cache.FreeBudget(uint64_t(used) * 2));
}

TEST(CachingManager, TouchedEntriesMoveToTheirNewTime)
{
    TemporaryLibrary library;
    uint64_t now = SecondsNow();
    std::string a = library.MakeEntry("a", 1, int64_t(now - 30));
    std::string b = library.MakeEntry("b", 1, int64_t(now - 20));
    Cache& cache = IndexedCache();
    cache.TouchEntry(a.c_str(), now);
    cache.TouchEntry((library.Path() + "/absent").c_str(), 1);
    std::vector<CacheEntryRecord> records = cache.GetEntries();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].folder), b);
    EXPECT_EQ(std::string(records[1].folder), a);
    EXPECT_EQ(records[1].lastUse, now);
}

TEST(CachingManager, EntriesOutsideTheRootAreNeverDeleted)
{
    TemporaryLibrary library;
    TemporaryFolder outside;
    WriteTestFile(outside / "keep", "precious");
    Cache& cache = IndexedCache();
    cache.RegisterEntry(outside.Path().c_str(), 1000);
    cache.RegisterEntry((library.SharedFolder() + "/../../escape").c_str(), 1000);
    cache.SetMaximumBytes(cache.GetUsedBytes());
    EXPECT_FALSE(cache.MakeRoom(10));
    EXPECT_EQ(ReadTestFile(outside / "keep"), "precious");

    struct Case
    {
        std::string path;
        bool inside;
    };
    const Case cases[] = {
        {library.Root() + "/Shared/x", true},
        {library.Root() + "/Temp/x/y", true},
        {library.Root(), false},
        {library.Root() + "/", false},
        {library.Root() + "x/Shared", false},
        {library.Root() + "/Shared/../..", false},
        {library.Root() + "/a/..\\b", false},
        {outside.Path(), false},
        {library.Root() + "/Shared/..x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideCachingRoot(c.path.c_str()), c.inside) << c.path;
}

TEST(CachingManager, LargeEntriesAndLateTimesKeepTheirValues)
{
    TemporaryLibrary library;
    std::string late = library.MakeEntry("late", 1, 4102444800ll); // in 2100
    Cache& cache = IndexedCache();
    cache.RegisterEntry(library.Entry("huge").c_str(), int64_t(5) << 30);
    std::vector<CacheEntryRecord> records = cache.GetEntries();
    ASSERT_NE(FindRecord(records, late), nullptr);
    EXPECT_EQ(FindRecord(records, late)->lastUse, 4102444800ull);
    EXPECT_EQ(FindRecord(records, library.Entry("huge"))->size, int64_t(5) << 30);
    EXPECT_GT(cache.GetUsedBytes(), int64_t(5) << 30);
}

TEST(CachingManager, TheTemporaryFolderKeepsOnlyLockedDownloads)
{
    TemporaryLibrary library;
    std::string temp = library.Root() + "/Temp";
    ASSERT_TRUE(CreateDirectoryRecursive((temp + "/held").c_str()));
    ASSERT_TRUE(CreateDirectoryRecursive((temp + "/unlocked").c_str()));
    ASSERT_TRUE(CreateDirectoryRecursive((temp + "/nolock").c_str()));
    WriteTestFile(temp + "/unlocked/__lock", "");
    WriteTestFile(temp + "/nolock/__data", "x");
    WriteTestFile(temp + "/loose-file", "x");
    File lockFile;
    ASSERT_TRUE(lockFile.Open((temp + "/held/__lock").c_str(), kFileOpenWrite));
    ASSERT_TRUE(lockFile.Lock(kFileLockExclusive));

    GetCachingManager(); // initialization cleans the folder
    EXPECT_TRUE(DirectoryExistsAtPath((temp + "/held").c_str()));
    EXPECT_FALSE(DirectoryExistsAtPath((temp + "/unlocked").c_str()));
    EXPECT_FALSE(DirectoryExistsAtPath((temp + "/nolock").c_str()));
    EXPECT_FALSE(FileExistsAtPath((temp + "/loose-file").c_str()));

    EngineString fresh = CreateTemporaryCacheFolder();
    EXPECT_EQ(std::string(fresh).rfind(temp + "/", 0), 0u);
    EXPECT_TRUE(DirectoryExistsAtPath(fresh.c_str()));
}

TEST(CachingManager, MovingAFolderIntoPlace)
{
    TemporaryLibrary library;
    EngineString download = CreateTemporaryCacheFolder();
    WriteTestFile(std::string(download) + "/__data", "bytes");
    std::string target = library.Entry("target");
    ASSERT_TRUE(CreateDirectoryRecursive(library.SharedFolder().c_str()));
    EXPECT_TRUE(MoveCacheFolder(download.c_str(), target.c_str()));
    EXPECT_EQ(ReadTestFile(target + "/__data"), "bytes");
    EXPECT_FALSE(DirectoryExistsAtPath(download.c_str()));

    EngineString another = CreateTemporaryCacheFolder();
    ReportCapture log;
    EXPECT_FALSE(MoveCacheFolder(another.c_str(), target.c_str()));
    EXPECT_TRUE(log.Contains("Unable to move cache folder '" + std::string(another) + "' to '" + target +
                             "': destination exists"));
    EXPECT_FALSE(MoveCacheFolder((library.Path() + "/missing").c_str(), library.Entry("other").c_str()));
    EXPECT_TRUE(log.Contains("': error code - 1"));
}

TEST(CachingManager, FolderSizesCountFilesBelow)
{
    TemporaryFolder folder;
    WriteTestFile(folder / "a", "12345");
    ASSERT_TRUE(CreateDirectoryRecursive((folder / "sub/deeper").c_str()));
    WriteTestFile(folder / "sub/deeper/b", "123");
    EXPECT_EQ(GetFolderSizeRecursive(folder.Path().c_str()), 8u);
    EXPECT_EQ(GetFolderSizeRecursive((folder / "a").c_str()), 0u);
    EXPECT_EQ(GetFolderSizeRecursive((folder / "none").c_str()), 0u);
}

// The index thread registers entries while other threads register, touch and
// evict; every entry ends up counted exactly once.
TEST(CachingManagerThreads, IndexingRacesRegistrationAndEviction)
{
    TemporaryLibrary library;
    uint64_t now = SecondsNow();
    for (int i = 0; i < 24; ++i)
        library.MakeEntry("indexed" + std::to_string(i), 10, int64_t(now - 1000 + i));
    Cache& cache = GetCachingManager().GetCurrentCache();
    std::thread registering(
        [&]
        {
            for (int i = 0; i < 24; ++i)
            {
                std::string folder =
                    library.MakeEntry("added" + std::to_string(i), 10, int64_t(now - 500 + i));
                cache.RegisterEntry(folder.c_str(), 10);
                cache.TouchEntry(folder.c_str(), now - 400 + uint64_t(i));
            }
        });
    std::thread using_(
        [&]
        {
            for (int i = 0; i < 24; ++i)
            {
                std::string folder = library.Entry("indexed" + std::to_string(i));
                cache.MarkInUse(folder.c_str());
                cache.GetAvailableBytes();
                cache.ReleaseInUse(folder.c_str());
            }
        });
    registering.join();
    using_.join();
    cache.WaitForIndex();
    EXPECT_TRUE(cache.IsIndexReady());
    EXPECT_EQ(cache.GetEntries().size(), 48u);
    cache.SetMaximumBytes(cache.GetUsedBytes());
    EXPECT_TRUE(cache.FreeBudget(uint64_t(cache.GetUsedBytes())));
    EXPECT_EQ(cache.GetUsedBytes(), 0);
}

TEST(CachingManagerThreads, DestroyingTheManagerStopsItsIndexThread)
{
    TemporaryLibrary library;
    for (int i = 0; i < 64; ++i)
        library.MakeEntry("e" + std::to_string(i), 1, 0);
    GetCachingManager();
    DestroyCachingManager();
    // The next manager walks the same folder again from the start.
    Cache& cache = IndexedCache();
    EXPECT_EQ(cache.GetEntries().size(), 64u);
}
