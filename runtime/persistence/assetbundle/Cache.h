#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/strings/EngineStringList.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/foundation/threads/Thread.h"

// One entry of the cache's index: an entry folder and what it costs.
struct CacheEntryRecord
{
    EngineString folder;
    int64_t size = 0;     // bytes
    int32_t version = 0;  // the number after the folder name's last "@", 0 without one
    uint64_t lastUse = 0; // seconds since 1970; 0 when the entry's info file could not be read
};

// A disk cache of downloaded data: a folder of entry folders below the
// caching root, an index of the entries ordered by last use (built by the
// "ReadCacheIndex" thread, which also deletes entries unused for longer than
// the expiration delay), a byte budget and the set of entries in use, which
// neither eviction nor expiry touches. The mutex guards the used bytes, the index and the
// in-use set; eviction holds it while it deletes folders. Nothing on disk
// changes when the object is destroyed.
class Cache
{
public:
    static constexpr int32_t kExpirationDelaySeconds = 12960000; // 150 days
    static constexpr uint64_t kUnsetExpiration = 2147483647;

    Cache();
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Names the cache and reads its info file; with indexing, starts the
    // index thread over the cache folder (the index is ready when it is done).
    void Init(const char* name, bool indexing);
    const EngineString& GetName() const { return m_Name; }

    // The entry folder of a name (the cache folder for an empty name); with
    // create, made when missing, and empty when it cannot be made.
    EngineString GetEntryPath(const char* name, bool create) const;

    // Reads the entry's last use; an entry unused for longer than the delay is
    // deleted, any other joins the index and the used bytes. A folder the
    // index holds already is counted once, with the new size (the index walk
    // and a finished download may both come across one entry).
    void RegisterEntry(const char* folder, int64_t size);
    // Deletes an entry whose data turned out unusable, in use or not.
    void RemoveEntry(const char* folder);
    void TouchEntry(const char* folder, uint64_t time);
    void MarkInUse(const char* folder);
    void ReleaseInUse(const char* folder);
    bool IsInUse(const char* folder);

    // What may still be written: the budget left, and no more than the disk
    // holds when the disk says.
    uint64_t GetAvailableBytes();
    // Evicts least recently used entries until the available bytes reach
    // bytes; false when the evictable entries run out first.
    bool MakeRoom(uint64_t bytes);
    // The same against the byte budget alone.
    bool FreeBudget(uint64_t bytes);

    // The cache info file; renewExpiration restarts the expiration delay.
    void WriteCacheInfo(bool renewExpiration);
    // The entry info file with the current time; the bytes written or 0.
    uint32_t WriteInfoFileNow(const char* folder, const EngineStringList& names);

    bool IsIndexReady() const { return m_IndexReady.load(std::memory_order_acquire); }
    // Returns once the index thread has finished (at once without one).
    void WaitForIndex();

    int64_t GetUsedBytes();
    int64_t GetMaximumBytes();
    void SetMaximumBytes(int64_t bytes);
    uint64_t GetExpirationTime();
    // A copy of the index, least recently used first.
    std::vector<CacheEntryRecord> GetEntries();

private:
    using EntryIndex = std::multimap<uint64_t, CacheEntryRecord, std::less<uint64_t>,
                                     LabelAllocator<std::pair<const uint64_t, CacheEntryRecord>, kMemFile>>;
    using InUseSet = std::set<EngineString, std::less<EngineString>, LabelAllocator<EngineString, kMemFile>>;
    using FolderIndex =
        std::map<EngineString, EntryIndex::iterator, std::less<EngineString>,
                 LabelAllocator<std::pair<const EngineString, EntryIndex::iterator>, kMemFile>>;

    static void* IndexThreadMain(void* self);
    void BuildIndex();
    // Deletes the entry's folder unless something keeps it; the caller holds the mutex.
    bool TryEvict(const CacheEntryRecord& record);
    uint64_t GetAvailableBytesLocked();
    EntryIndex::iterator Forget(EntryIndex::iterator record);

    EngineString m_Name;
    uint64_t m_Expiration;
    int64_t m_UsedBytes;
    int64_t m_MaximumBytes;
    int32_t m_ExpirationDelay;
    Thread m_IndexThread;
    Mutex m_Mutex;
    std::atomic<bool> m_IndexReady;
    EntryIndex m_Index;
    FolderIndex m_Folders; // the index's records by folder
    InUseSet m_InUse;
};
