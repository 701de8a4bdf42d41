#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/archive/ArchiveStorageConverter.h"
#include "runtime/persistence/assetbundle/AssetBundleLoadFromAsyncOperation.h"
#include "runtime/persistence/files/File.h"

// A bundle that arrives as a stream of downloaded bytes. The archive storage
// converter rewrites it, while it arrives, into an archive file "__data": in
// a temporary folder of the disk cache that is moved into place as a cache
// entry once complete, when the download asked for caching and the cache can
// take it, else in a folder of the in-memory file system. Once every byte is
// written the archive is opened and the bundle integrates like any other.
//
// The download feeds and finishes on its own thread; the converter calls the
// listener on the converting thread (its worker with threaded conversion,
// else the feeding thread); integration, progress and priority are asked on
// the main thread. The converter pointer is guarded by its own mutex for the
// main thread's questions; the feeding thread, which alone creates and
// destroys the converter, uses it without.
class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    static constexpr uint32_t kCacheBlockSize = 131072;

    explicit AssetBundleLoadFromStreamAsyncOperation(const char* name);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // Set by the download before the first data: the cache entry to write
    // (GetCacheEntryName; empty, the default, does not cache) and whether the
    // converter works on a thread of its own.
    void SetCacheEntryName(const char* name) { m_CacheEntryName = name != nullptr ? name : ""; }
    const EngineString& GetCacheEntryName() const { return m_CacheEntryName; }
    void SetThreadedConversion(bool threaded) { m_ThreadedConversion = threaded; }

    // Download thread: any number of FeedData, then one FinishData. False once
    // the load has failed (GetErrorMessage says why) or the archive is open.
    bool FeedData(const void* bytes, uint64_t count);
    bool FinishData();
    // The total size the incoming archive's header states; 0 before the
    // converter has read it.
    uint64_t GetArchiveSize();

    // The converter's progress fraction; 0 before it knows its total.
    float GetProgress() override;
    // Also applied to the converter's thread.
    void SetPriority(int32_t priority) override;

    // The folder the data is written to (empty before the conversion starts)
    // and whether it belongs to the disk cache.
    const EngineString& GetExtractionFolder() const { return m_ExtractionFolder; }
    bool IsExtractionFolderCached() const { return m_FolderIsCached; }

    // A new unique folder below base named after the archive's first file
    // ("TavroAssetBundle" while the directory is not known); empty when none
    // could be made.
    static EngineString MakeMemoryFolderName(const char* base, const ArchiveNodeArray* directory);

private:
    // Converter listener (converting thread). The listener's steps use the
    // converter they are handed, never the owner's pointer to it.
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& source) override;
    bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& source) override;

    // Prepares the output folder and opens the output archive.
    bool OnConversionStart(ArchiveStorageConverter& converter);
    bool PrepareCacheFolder(const ArchiveStorageConverter& converter);
    bool PrepareMemoryFolder(const ArchiveStorageConverter& converter);
    // After the converter finished: the folder becomes a registered cache entry.
    bool MoveToCache();
    void DestroyConverter();
    void CloseLockFile();
    // Downloaded names are file names: the directory's first entry must not
    // reach into other folders.
    bool CheckFirstEntryName(const ArchiveStorageConverter& converter);

    ArchiveStorageConverter* m_Converter; // owned, created by the first FeedData
    Mutex m_ConverterMutex;               // guards the pointer for the main thread
    File m_LockFile;                      // the folder's "__lock", held while "__data" is written
    EngineString m_LockFilePath;
    EngineString m_CacheEntryName;
    bool m_ThreadedConversion;
};
