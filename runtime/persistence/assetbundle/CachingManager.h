#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/system/Hash128.h"

class Cache;

// The disk cache of downloaded asset bundles, kept between runs under the
// application's Library folder:
//
//   <Library>/TavroCache/             the caching root
//   <Library>/TavroCache/Shared/      the cache folder, with the cache's "__info"
//   <Library>/TavroCache/Shared/<e>/  an entry: its "__info" and its files ("__data")
//   <Library>/TavroCache/Temp/<id>/   a download in progress, holding a locked "__lock"
//
// The manager owns the one current cache. Nothing here deletes a path that
// is not inside the caching root.
class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Selects the default cache ("Shared") with its index thread, and clears
    // the temporary folder of downloads that no longer hold their lock.
    void Initialize();

    Cache& GetCurrentCache() { return *m_CurrentCache; }
    void ReleaseInUse(const char* folder);

    // Whether newly cached bundles are recompressed with LZ4 (true at start).
    bool GetCompressionEnabled() const { return m_CompressionEnabled; }
    void SetCompressionEnabled(bool enabled) { m_CompressionEnabled = enabled; }

private:
    void SelectCache(const char* name);

    Cache* m_CurrentCache;
    bool m_CompressionEnabled;
};

// The manager, created and initialized on the first call (from any thread).
CachingManager& GetCachingManager();
// Destroys the manager (its index thread stops); the next call makes a new
// one, which rereads the root. Engine shutdown and tests.
void DestroyCachingManager();

// "Shared".
const char* GetDefaultCacheFolderName();
// The Library folder (the shell's, else the local handler's persistent
// folder) joined with "TavroCache"; empty when there is no Library folder
// (the cache paths are then relative).
EngineString GetCachingRoot();
// The root joined with name; with create, the folder is made (under one
// process-wide lock) when missing, and the answer is empty when it cannot be.
EngineString GetCacheFolderPath(const char* name, bool create);
// Whether a path lies strictly inside the caching root (no ".." component),
// so that a recursive delete of it cannot reach anything else.
bool IsInsideCachingRoot(const char* path);

// The name of the entry for a download: the SHA-1 hex of the URL's last
// component up to its first "?", with the hash's 32 hex digits appended when
// the hash is not zero. Versions of one file are told apart by the hash.
EngineString GetCacheEntryName(const char* url, const Hash128& hash);

// The bytes of the files below a folder; 0 for anything that is not a
// folder. Symbolic links are not followed.
uint64_t GetFolderSizeRecursive(const char* path);
// Moves a finished download into place; refuses an existing destination.
// Errors are logged.
bool MoveCacheFolder(const char* from, const char* to);
// A fresh folder inside the root's "Temp"; empty (logged) when there is none,
// with the path that could not be made in failedPath when one is given.
EngineString CreateTemporaryCacheFolder(EngineString* failedPath = nullptr);
// Whether a path is a download folder inside the root's "Temp".
bool IsTemporaryCacheFolder(const char* path);
// Deletes every download folder in "Temp" that does not hold a locked "__lock".
void CleanTemporaryFolder();
