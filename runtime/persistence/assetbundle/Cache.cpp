/*
 * Tracks cached folders in an index ordered by last use, with a second map from folder to index
 * record and a running total of bytes. Init can start a thread that scans the cache folder and
 * registers what it finds; callers also add, touch and remove entries themselves. When space is
 * short, eviction walks the index from the oldest use, skipping folders that are in use or locked.
 * One mutex guards the index, the folder map, the in-use marks and the byte total.
 */
#include "runtime/persistence/assetbundle/Cache.h"

#include <ctime>
#include <limits>

#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/assetbundle/CacheInfoFiles.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileUtilities.h"

namespace
{
uint64_t Now()
{
    std::time_t now = std::time(nullptr);
    // A failed clock reads as 0, and RegisterEntry then expires nothing, since its test needs now
    // to exceed the delay.
    return now > 0 ? uint64_t(now) : 0;
}

int32_t VersionOfFolder(const char* folder)
{
    EngineString name = PathLastComponent(folder);
    // Takes the number after the last '@' of the folder's own name: "a@b@7" gives 7, and a name
    // without '@' gives 0. Values outside the int32_t range are clamped to its ends.
    size_t at = name.rfind('@');
    if (at == EngineString::npos)
        return 0;
    int64_t version = StringToInt(name.c_str() + at + 1);
    if (version > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (version < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(version);
}
} // namespace

Cache::Cache()
    : m_Expiration(kUnsetExpiration), m_UsedBytes(0), m_MaximumBytes(std::numeric_limits<int64_t>::max()),
      m_ExpirationDelay(kExpirationDelaySeconds), m_IndexReady(true)
{
}

Cache::~Cache()
{
    // The index thread looks at the flag before each entry it registers.
    m_IndexReady.store(true, std::memory_order_release);
    m_IndexThread.WaitForExit(1);
}

void Cache::Init(const char* name, bool indexing)
{
    m_Name = name != nullptr ? name : "";
    uint64_t oldestUse = 0;
    // Given a default before the read, so the field holds a usable time even when there is no
    // stored one.
    m_Expiration = Now() + uint64_t(m_ExpirationDelay);
    ReadCacheInfo(GetEntryPath("", false).c_str(), m_Expiration, oldestUse);
    if (!indexing)
    {
        m_IndexReady.store(true, std::memory_order_release);
        return;
    }
    // Must be false before the thread starts, since BuildIndex takes a true flag as the order to
    // stop.
    m_IndexReady.store(false, std::memory_order_release);
    {
        AutoLock lock(m_Mutex);
        m_UsedBytes = 0;
        m_Index.clear();
        m_Folders.clear();
    }
    m_IndexThread.SetName("ReadCacheIndex");
    m_IndexThread.Run(&Cache::IndexThreadMain, this);
}

void* Cache::IndexThreadMain(void* self)
{
    static_cast<Cache*>(self)->BuildIndex();
    return nullptr;
}

void Cache::BuildIndex()
{
    EngineStringSet paths;
    ListDirectory(GetEntryPath("", false).c_str(), 0, paths);
    for (const EngineString& path : paths)
    {
        if (m_IndexReady.load(std::memory_order_acquire))
            break;
        // Loose files in the cache folder are not entries and are skipped.
        if (DirectoryExistsAtPath(path.c_str()))
            RegisterEntry(path.c_str(), int64_t(GetFolderSizeRecursive(path.c_str())));
        if (m_IndexThread.IsQuitSignaled())
            break;
    }
    // WriteCacheInfo locks the same mutex again, so this relies on a mutex that its own thread may
    // lock twice. The flag goes up after the info file is handled, even when the loop ended early.
    AutoLock lock(m_Mutex);
    WriteCacheInfo(false);
    m_IndexReady.store(true, std::memory_order_release);
}

void Cache::WaitForIndex()
{
    m_IndexThread.WaitForExit(0);
}

EngineString Cache::GetEntryPath(const char* name, bool create) const
{
    return GetCacheFolderPath(PathAppend(m_Name, name != nullptr ? name : "").c_str(), create);
}

void Cache::RegisterEntry(const char* folder, int64_t size)
{
    uint64_t lastUse = 0;
    if (!ReadEntryInfo(folder, lastUse, nullptr))
        lastUse = 0;
    uint64_t now = Now();
    uint64_t delay = uint64_t(m_ExpirationDelay);
    // An expired entry that is being read or written stays, as it would
    // against eviction: the index thread walks the folders while the game
    // already uses them.
    if (lastUse > 0 && now > delay && lastUse < now - delay && !IsInUse(folder) && !IsPathLocked(folder))
    {
        if (IsInsideCachingRoot(folder))
            DeletePathRecursive(folder);
        return;
    }
    CacheEntryRecord record;
    record.folder = folder;
    record.size = size;
    record.version = VersionOfFolder(folder);
    record.lastUse = lastUse;
    AutoLock lock(m_Mutex);
    FolderIndex::iterator known = m_Folders.find(record.folder);
    // Registering a folder again replaces its record. Going from 100 to 150 bytes first takes 100
    // off the total, then adds 150.
    if (known != m_Folders.end())
    {
        m_UsedBytes -= known->second->second.size;
        Forget(known->second);
    }
    m_UsedBytes += size;
    // Copied because the record, and the folder string in it, is moved into the index on the next
    // line.
    EngineString key = record.folder;
    m_Folders[key] = m_Index.emplace(lastUse, std::move(record));
}

// Drops a record from both containers and returns the next one, so eviction loops can go on. The
// folder map goes first, as its key is read from the record that the second erase destroys. The
// byte total is left to the caller.
Cache::EntryIndex::iterator Cache::Forget(EntryIndex::iterator record)
{
    m_Folders.erase(record->second.folder);
    return m_Index.erase(record);
}

void Cache::RemoveEntry(const char* folder)
{
    AutoLock lock(m_Mutex);
    EngineString key(folder);
    m_InUse.erase(key);
    FolderIndex::iterator known = m_Folders.find(key);
    // A folder missing from the index is still deleted below, as long as it lies inside the
    // caching root.
    if (known != m_Folders.end())
    {
        m_UsedBytes -= known->second->second.size;
        Forget(known->second);
    }
    if (IsInsideCachingRoot(folder))
        DeletePathRecursive(folder);
}

void Cache::TouchEntry(const char* folder, uint64_t time)
{
    AutoLock lock(m_Mutex);
    FolderIndex::iterator known = m_Folders.find(EngineString(folder));
    if (known == m_Folders.end())
        return;
    // The time is the index key and cannot be changed in place, so the record is copied out,
    // forgotten and inserted again. The byte total stays the same.
    CacheEntryRecord record = known->second->second;
    Forget(known->second);
    record.lastUse = time;
    EngineString key = record.folder;
    m_Folders[key] = m_Index.emplace(time, std::move(record));
}

void Cache::MarkInUse(const char* folder)
{
    AutoLock lock(m_Mutex);
    // Marks are not counted: a single ReleaseInUse clears a folder however often it was marked.
    m_InUse.insert(EngineString(folder));
}

void Cache::ReleaseInUse(const char* folder)
{
    AutoLock lock(m_Mutex);
    m_InUse.erase(EngineString(folder));
}

bool Cache::IsInUse(const char* folder)
{
    AutoLock lock(m_Mutex);
    return m_InUse.count(EngineString(folder)) != 0;
}

uint64_t Cache::GetAvailableBytes()
{
    AutoLock lock(m_Mutex);
    return GetAvailableBytesLocked();
}

// The smaller of the remaining budget and the free disk space. With 80 of 100 bytes used and 5
// free on disk it gives 5; if the disk cannot be queried, 20. Usage at or above the maximum counts
// as no room rather than a negative number. The caller holds m_Mutex.
uint64_t Cache::GetAvailableBytesLocked()
{
    uint64_t room = m_UsedBytes < m_MaximumBytes ? uint64_t(m_MaximumBytes - m_UsedBytes) : 0;
    EngineString root = GetCacheFolderPath("", true);
    uint64_t free = 0;
    if (!root.empty() && GetFileSystem().GetAvailableDiskSpace(root.c_str(), free))
        return free < room ? free : room;
    return room;
}

// Deletes the folder and lowers the byte total, but leaves the record for the caller to Forget.
// Any refusal or failed deletion returns false with the total unchanged. The caller holds m_Mutex.
bool Cache::TryEvict(const CacheEntryRecord& record)
{
    const char* folder = record.folder.c_str();
    if (!DirectoryExistsAtPath(folder) || m_InUse.count(record.folder) != 0 || IsPathLocked(folder))
        return false;
    if (!IsInsideCachingRoot(folder) || !DeletePathRecursive(folder))
        return false;
    m_UsedBytes -= record.size;
    return true;
}

// Counts disk space as well as budget. Starting with 50 available and 100 wanted, evicting 30 and
// then 40 bytes gives 120 and stops. Disk space is measured once and then advanced by the recorded
// sizes. A false result can still have evicted entries.
bool Cache::MakeRoom(uint64_t bytes)
{
    AutoLock lock(m_Mutex);
    uint64_t available = GetAvailableBytesLocked();
    for (EntryIndex::iterator it = m_Index.begin(); available < bytes && it != m_Index.end();)
    {
        if (!TryEvict(it->second))
        {
            ++it;
            continue;
        }
        int64_t size = it->second.size;
        available += size > 0 ? uint64_t(size) : 0;
        it = Forget(it);
    }
    return available >= bytes;
}

// Like MakeRoom but for the budget alone, ignoring disk space. Room is recomputed from
// m_UsedBytes, which TryEvict lowers, so no separate tally is needed.
bool Cache::FreeBudget(uint64_t bytes)
{
    AutoLock lock(m_Mutex);
    auto room = [this] { return m_UsedBytes < m_MaximumBytes ? uint64_t(m_MaximumBytes - m_UsedBytes) : 0; };
    for (EntryIndex::iterator it = m_Index.begin(); room() < bytes && it != m_Index.end();)
    {
        if (TryEvict(it->second))
            it = Forget(it);
        else
            ++it;
    }
    return room() >= bytes;
}

void Cache::WriteCacheInfo(bool renewExpiration)
{
    AutoLock lock(m_Mutex);
    EngineString folder = GetEntryPath("", false);
    // With no cache folder the call ends here, before the expiration is renewed.
    if (!DirectoryExistsAtPath(folder.c_str()))
        return;
    if (renewExpiration)
        m_Expiration = Now() + uint64_t(m_ExpirationDelay);
    // The index is ordered by time, so its first key is the oldest use; 0 stands for an empty
    // index.
    uint64_t oldest = m_Index.empty() ? 0 : m_Index.begin()->first;
    // Failures are silent: the file is rewritten at the next chance.
    WriteCacheInfoFile(folder.c_str(), m_Expiration, oldest);
}

uint32_t Cache::WriteInfoFileNow(const char* folder, const EngineStringList& names)
{
    return WriteEntryInfo(folder, names, Now());
}

int64_t Cache::GetUsedBytes()
{
    AutoLock lock(m_Mutex);
    return m_UsedBytes;
}

int64_t Cache::GetMaximumBytes()
{
    AutoLock lock(m_Mutex);
    return m_MaximumBytes;
}

void Cache::SetMaximumBytes(int64_t bytes)
{
    AutoLock lock(m_Mutex);
    // Lowering the limit evicts nothing by itself; available room reads as 0 until entries are
    // removed or evicted.
    m_MaximumBytes = bytes;
}

uint64_t Cache::GetExpirationTime()
{
    AutoLock lock(m_Mutex);
    return m_Expiration;
}

// Returns copies in order of last use, oldest first, which the caller can read without the lock.
std::vector<CacheEntryRecord> Cache::GetEntries()
{
    AutoLock lock(m_Mutex);
    std::vector<CacheEntryRecord> entries;
    for (const auto& [time, record] : m_Index)
        entries.push_back(record);
    return entries;
}
