/*
 * Works out where the download cache lives on disk and owns the one process-wide manager of the
 * current cache. GetCachingManager builds the manager under a lock; its Initialize replaces the
 * current cache and then clears abandoned download folders. The path functions build on
 * GetCachingRoot: CreateTemporaryCacheFolder hands out a folder under "Temp", and MoveCacheFolder
 * later renames a finished one into its place. CleanTemporaryFolder deletes recursively, and only
 * what IsInsideCachingRoot accepts.
 */
#include "runtime/persistence/assetbundle/CachingManager.h"

#include <cstring>
#include <limits>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/foundation/system/SHA1.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/assetbundle/Cache.h"
#include "runtime/persistence/files/CopyMoveEntry.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileSystemHandler.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"

namespace
{
constexpr char kCachingRootName[] = "TavroCache";
constexpr char kTemporaryFolderName[] = "Temp";
constexpr char kCacheLockFileName[] = "__lock";
constexpr int kTemporaryFolderAttempts = 100;
// A cache folder tree deeper than this is not one the cache made.
constexpr int kMaxFolderDepth = 64;

CachingManager* g_CachingManager = nullptr;

Mutex& ManagerMutex()
{
    static Mutex mutex;
    return mutex;
}

// Serializes the creation of cache folders across threads.
Mutex& FolderCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

// Splits at both kinds of slash and compares whole components, so "a/../b" matches while "a..b"
// and "..." do not.
bool HasParentComponent(const char* path)
{
    for (const char* p = path; *p != '\0';)
    {
        const char* end = p;
        while (*end != '\0' && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return true;
        // Steps over a separator but stays on the terminator, so the loop never reads past the end
        // of the string.
        p = *end != '\0' ? end + 1 : end;
    }
    return false;
}

// Links are skipped because one could lead out of the cache or back to a parent folder. A folder
// beyond the depth limit adds 0 to the total instead of failing it.
uint64_t FolderSize(const char* path, int depth)
{
    if (depth > kMaxFolderDepth || !DirectoryExistsAtPath(path))
        return 0;
    EngineStringSet items;
    ListDirectory(path, 0, items);
    uint64_t total = 0;
    for (const EngineString& item : items)
    {
        FileSystemEntry entry(item.c_str());
        if (entry.m_Handler == nullptr || entry.m_Handler->IsSymLink(entry))
            continue;
        if (entry.IsDir())
            total += FolderSize(item.c_str(), depth + 1);
        else
            total += entry.Size();
    }
    return total;
}
} // namespace

// There is no cache until Initialize has run, and GetCurrentCache and ReleaseInUse both
// dereference the pointer, so Initialize must come first.
CachingManager::CachingManager() : m_CurrentCache(nullptr), m_CompressionEnabled(true) {}

CachingManager::~CachingManager()
{
    TavroDelete(m_CurrentCache, kMemFile);
}

void CachingManager::Initialize()
{
    TavroDelete(m_CurrentCache, kMemFile);
    // SelectCache deletes whatever this pointer holds, so it must not keep the address of the
    // cache just deleted.
    m_CurrentCache = nullptr;
    SelectCache(GetDefaultCacheFolderName());
    CleanTemporaryFolder();
    m_CompressionEnabled = true;
}

void CachingManager::SelectCache(const char* name)
{
    TavroDelete(m_CurrentCache, kMemFile);
    m_CurrentCache = TavroNew<Cache>(kMemFile);
    // The largest int64_t means the budget does not limit the cache in practice. It is set before
    // Init because Init starts the index thread.
    m_CurrentCache->SetMaximumBytes(std::numeric_limits<int64_t>::max());
    m_CurrentCache->Init(name, true);
}

void CachingManager::ReleaseInUse(const char* folder)
{
    m_CurrentCache->ReleaseInUse(folder);
}

CachingManager& GetCachingManager()
{
    // The lock is held through Initialize, so a second thread waits for a finished manager instead
    // of getting one without a cache. Initialize must therefore not call back into this function.
    AutoLock lock(ManagerMutex());
    if (g_CachingManager == nullptr)
    {
        g_CachingManager = TavroNew<CachingManager>(kMemFile);
        g_CachingManager->Initialize();
    }
    return *g_CachingManager;
}

void DestroyCachingManager()
{
    AutoLock lock(ManagerMutex());
    // References handed out by GetCachingManager dangle from here on; clearing the pointer makes
    // the next call build a new manager.
    TavroDelete(g_CachingManager, kMemFile);
    g_CachingManager = nullptr;
}

const char* GetDefaultCacheFolderName()
{
    return "Shared";
}

EngineString GetCachingRoot()
{
    EngineString library;
    // Only a false answer from the shell leads to the local handler's folder. A true answer with a
    // null folder counts as no Library folder and gives an empty root.
    if (const char* folder = nullptr; GetFileSystemShell().LibraryFolder(folder))
    {
        library = folder != nullptr ? folder : "";
    }
    else
    {
        library = GetFileSystem().GetLocalHandler()->GetLocalPersistentPath();
    }
    if (library.empty())
        return EngineString();
    return PathAppend(library, kCachingRootName);
}

EngineString GetCacheFolderPath(const char* name, bool create)
{
    EngineString root = GetCachingRoot();
    // Without create, no name means the root itself. With create, the call goes on, so that the
    // root is made when missing.
    if ((name == nullptr || name[0] == '\0') && !create)
        return root;
    EngineString path = PathAppend(root, name != nullptr ? name : "");
    if (create && !DirectoryExistsAtPath(path.c_str()))
    {
        // The existence check runs outside the lock, so two threads may both find the folder
        // missing; they then make it one after the other.
        AutoLock lock(FolderCreationMutex());
        if (!CreateDirectoryRecursive(path.c_str()))
            return EngineString();
    }
    return path;
}

bool IsInsideCachingRoot(const char* path)
{
    EngineString root = GetCachingRoot();
    if (path == nullptr || root.empty())
        return false;
    size_t length = root.size();
    // The character after the prefix must be a slash, which rejects a sibling such as
    // "TavroCache2", and something must follow it, which rejects the root itself. The indexing
    // stays in bounds because a matching prefix proves the path is at least that long.
    if (std::strncmp(path, root.c_str(), length) != 0 || path[length] != '/' || path[length + 1] == '\0')
        return false;
    return !HasParentComponent(path + length);
}

EngineString GetCacheEntryName(const char* url, const Hash128& hash)
{
    // For "files/a.bundle?v=2" the name becomes "a.bundle", so neither the folders nor the query
    // tell entries apart; only a non-zero hash does.
    EngineString name = PathLastComponent(url != nullptr ? url : "");
    size_t query = name.find('?');
    if (query != EngineString::npos)
        name.resize(query);
    if (hash != Hash128())
        name += Hash128ToHexString(hash);
    return ComputeSHA1Hex(reinterpret_cast<const uint8_t*>(name.data()), uint32_t(name.size()));
}

uint64_t GetFolderSizeRecursive(const char* path)
{
    return FolderSize(path, 0);
}

// The destination is checked first so that an existing entry is neither overwritten nor merged. On
// a failed move the error code comes from the source entry.
bool MoveCacheFolder(const char* from, const char* to)
{
    FileSystemEntry source(from);
    FileSystemEntry destination(to);
    if (destination.Exists())
    {
        ErrorFormat("Unable to move cache folder '%s' to '%s': destination exists", from, to);
        return false;
    }
    if (!MoveEntry(source, destination, 0))
    {
        ErrorFormat("Unable to move cache folder '%s' to '%s': error code - %d", from, to,
                    int(source.m_Error));
        return false;
    }
    // Only the data files inside stay out of device backups.
    SetFileFlagsAtPath(to, 1, 0);
    return true;
}

// failedPath is filled here when "Temp" itself cannot be made; otherwise it is passed on to the
// call that picks a unique folder name, which gets a limited number of attempts.
EngineString CreateTemporaryCacheFolder(EngineString* failedPath)
{
    EngineString temporary = GetCacheFolderPath(kTemporaryFolderName, true);
    if (temporary.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        if (failedPath != nullptr)
            *failedPath = PathAppend(GetCachingRoot(), kTemporaryFolderName);
        return EngineString();
    }
    return CreateUniqueTemporaryDirectory((temporary + "/").c_str(), kTemporaryFolderAttempts, failedPath);
}

bool IsTemporaryCacheFolder(const char* path)
{
    if (!IsInsideCachingRoot(path))
        return false;
    EngineString temporary = PathAppend(GetCachingRoot(), kTemporaryFolderName);
    size_t length = temporary.size();
    // Accepts paths at any level below "Temp", but not "Temp" itself or a sibling such as "Temp2".
    return std::strncmp(path, temporary.c_str(), length) == 0 && path[length] == '/' &&
           path[length + 1] != '\0';
}

void CleanTemporaryFolder()
{
    EngineString temporary = PathAppend(GetCachingRoot(), kTemporaryFolderName);
    // With an empty root the path would be a relative "Temp", so the function stops before it
    // deletes anything there.
    if (GetCachingRoot().empty() || !DirectoryExistsAtPath(temporary.c_str()))
        return;
    EngineStringSet items;
    ListDirectory(temporary.c_str(), 0, items);
    for (const EngineString& item : items)
    {
        // A download still writing holds its lock file locked.
        EngineString lockFile = PathAppend(item, kCacheLockFileName);
        if (FileExistsAtPath(lockFile.c_str()) && IsPathLocked(item.c_str()))
            continue;
        // Each listed path is tested again just before the recursive delete, so an item outside
        // the root is left alone.
        if (IsInsideCachingRoot(item.c_str()))
            DeletePathRecursive(item.c_str());
    }
}
