#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/strings/EngineStringList.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/loading/PreloadManagerOperation.h"

class ArchiveStorageReader;
class AssetBundle;

// What a bundle load ended with; every code but 0 has a message (see
// GetAssetBundleLoadResultFormat).
enum AssetBundleLoadResult : int32_t
{
    kAssetBundleLoadSucceeded = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCRC = 2,
    kAssetBundleLoadCacheFailed = 3,
    kAssetBundleLoadNotABundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
};

// The default message of a result code, with one "%s" for the bundle's name;
// null for 0.
const char* GetAssetBundleLoadResultFormat(int32_t code);

// What LoadArchive answers.
enum AssetBundleArchiveOpen : int
{
    kAssetBundleArchiveUnreadable = -1, // not an archive, or the CRC check failed
    kAssetBundleArchiveOpened = 0,
    kAssetBundleArchiveNeedsConversion = 1, // streamed compressed blocks, or no directory
};

// Turns an opened bundle archive into a loaded AssetBundle: mounts it under
// "archive:/", opens its serialized files, checks them against this build and
// creates (or reads) the bundle object, which then owns the archive and the
// folder the archive lies in. The result is set once, by the first failure;
// its message is guarded by the mutex, so a feeding thread and the main thread
// may both fail an operation. Integration runs on the main thread.
//
// The operation's work on the loading thread is empty: the archive is opened
// by the caller (LoadArchive), or by the stream operation once every byte has
// arrived. Made with CreateAsyncOperation, it starts with two references: the
// creator's and the one the script request (or the download) releases.
class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    explicit AssetBundleLoadFromAsyncOperation(const char* name);
    ~AssetBundleLoadFromAsyncOperation() override;

    // Opens the archive that begins at offset in the file at path
    // (AssetBundleArchiveOpen). Only an opened archive stays with the operation.
    int LoadArchive(const char* path, uint64_t offset);
    // Loading-thread step: nothing to do.
    void Perform() override {}
    // Main thread: mounts, opens, checks and creates the bundle, or reports
    // the failure (a cancelled load is not reported).
    void IntegrateMainThread() override;

    // The first failure wins; a null message takes the code's default text.
    void SetResult(int32_t code, const char* message = nullptr);
    int32_t GetResult() const { return m_Result.load(std::memory_order_seq_cst); }
    EngineString GetErrorMessage();

    // 0: no check; else the CRC-32 the bundle's data must have.
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }
    void DisableCompatibilityChecks() { m_CompatibilityChecks = false; }
    bool GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    const EngineString& GetName() const { return m_Name; }

    // The created bundle, null until integration succeeded (and after it was
    // unloaded).
    AssetBundle* GetAssetBundle() const;
    int32_t GetAssetBundleInstanceID() const { return m_Bundle.load(std::memory_order_seq_cst); }

protected:
    // True when the archive's data has the expected CRC (or none is
    // expected); otherwise result 2 is set.
    bool CheckCRC();
    // Under the persistent manager's lock: mounts the archive and opens and
    // checks every listed file; on failure the result is set and nothing stays
    // open or mounted.
    bool OpenSerializedFiles(const EngineStringList& serializedFiles);
    bool CreateBundle(const EngineStringList& serializedFiles);
    void DestroyArchive();
    // Releases the extraction folder: an entry to the cache, a download still
    // in the cache's temporary area or a memory folder deleted.
    void ReleaseExtractionFolder();

    EngineString m_ExtractionFolder; // empty when none
    bool m_FolderIsCached;           // the folder is a cache entry (or becomes one)
    ArchiveStorageReader* m_Archive; // owned until handed to the bundle
    std::atomic<int32_t> m_Bundle;   // instance ID, 0 until integration succeeds
    uint32_t m_ExpectedCRC;

private:
    std::atomic<int32_t> m_Result;
    EngineString m_ErrorMessage; // guarded by m_Mutex
    Mutex m_Mutex;
    EngineString m_Name;
    bool m_CompatibilityChecks;
};
