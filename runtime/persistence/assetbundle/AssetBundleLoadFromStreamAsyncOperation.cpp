/*
 * Passes downloaded bytes to a converter, which calls back into this class to pick an output
 * folder and open the output file. FeedData creates the converter on first use; FinishData must
 * follow the last piece and destroys the converter before MoveToCache and LoadArchive work on the
 * written file. The inherited folder path and cached flag record what must be cleaned up: a failed
 * step leaves them set, so the base destructor can remove a half-written folder. The first failure
 * set is kept, so the general codes set at the end do not hide a specific one.
 */
#include "runtime/persistence/assetbundle/AssetBundleLoadFromStreamAsyncOperation.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/assetbundle/Cache.h"
#include "runtime/persistence/assetbundle/CacheInfoFiles.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "runtime/persistence/files/FileUtilities.h"

namespace
{
constexpr char kDataFileName[] = "__data";
constexpr char kLockFileName[] = "__lock";
constexpr char kUnnamedBundleFolder[] = "TavroAssetBundle";
constexpr char kMemoryFolderBase[] = "mem:/";
constexpr int kMemoryFolderAttempts = 100;
// Flag 1 keeps the folder out of device backups.
constexpr uint32_t kOutputFolderFlags = 1 | 2;
constexpr uint32_t kExcludedFromBackupFlag = 1;
constexpr uint32_t kStoredBlocks = 0;
constexpr uint32_t kLz4Blocks = 2;

void CacheWarning(const char* message)
{
    ReportMessage(message, 0, "", __LINE__, kLogModeWarningWithPosition, 0);
}

// Refuses both kinds of separator and any "..", even inside a name: "data1" passes, "x/data1" and
// "a..b" do not.
bool IsPlainFileName(const char* name)
{
    return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strstr(name, "..") == nullptr;
}
} // namespace

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* name)
    : AssetBundleLoadFromAsyncOperation(name), m_Converter(nullptr), m_ThreadedConversion(false)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    // The converter goes first, because it holds a pointer to this object as its listener and may
    // still be writing. The lock file is closed before the base destructor deletes the folder it
    // lies in.
    DestroyConverter();
    CloseLockFile();
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* bytes, uint64_t count)
{
    // An archive that is already open must not be replaced by further data.
    if (GetResult() != kAssetBundleLoadSucceeded || m_Archive != nullptr)
        return false;
    // Read without the mutex, because this thread is the only one that changes the pointer.
    if (m_Converter == nullptr)
    {
        ArchiveStorageConverter* converter =
            TavroNew<ArchiveStorageConverter>(kMemFile, this, m_ThreadedConversion);
        // Under the lock, so that a priority set meanwhile is not lost.
        AutoLock lock(m_ConverterMutex);
        m_Converter = converter;
        converter->SetPriority(GetPriority());
    }
    // An empty call still creates the converter but feeds nothing. If a listener callback caused
    // the failure, its more exact code is already set and this one is ignored.
    if (bytes != nullptr && count != 0 && m_Converter->Feed(bytes, count) < 0)
    {
        SetResult(kAssetBundleLoadDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishData()
{
    if (GetResult() != kAssetBundleLoadSucceeded || m_Archive != nullptr)
        return false;
    uint32_t computed = 0;
    // Without any earlier FeedData there is no converter, so the load ends as a decompression
    // failure below.
    bool finished = m_Converter != nullptr && m_Converter->Finish(computed);
    // Done before the folder is moved and the archive opened, so that nothing is still writing
    // there. From here on GetProgress and GetArchiveSize answer 0.
    DestroyConverter();
    bool opened = false;
    if (finished)
    {
        // A computed value of 0 is taken as no checksum from the converter. The expected CRC then
        // stays set, and LoadArchive checks it by reading the written file.
        if (m_ExpectedCRC != 0 && computed != 0)
        {
            if (computed != m_ExpectedCRC)
            {
                EngineString message = PrintfToString(
                    "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                    m_ExpectedCRC, computed, GetName().c_str());
                SetResult(kAssetBundleLoadInvalidCRC, message.c_str());
                return false;
            }
            // The re-encoded data was checked on its way through.
            m_ExpectedCRC = 0;
        }
        // Sets its own result when it fails. The archive is opened afterwards, so its path already
        // points at the final location.
        if (!MoveToCache())
            return false;
        opened = LoadArchive(PathAppend(m_ExtractionFolder, kDataFileName).c_str(), 0) ==
                 kAssetBundleArchiveOpened;
        // Data that fails its checks is not kept for the next load to find.
        if (!opened && m_FolderIsCached && !IsTemporaryCacheFolder(m_ExtractionFolder.c_str()))
        {
            // Clearing the path afterwards stops the base destructor from releasing an entry that
            // was just removed.
            GetCachingManager().GetCurrentCache().RemoveEntry(m_ExtractionFolder.c_str());
            m_ExtractionFolder.clear();
            m_FolderIsCached = false;
        }
    }
    // Has no effect if LoadArchive already recorded a CRC mismatch.
    if (!opened)
        SetResult(kAssetBundleLoadDecompressFailed);
    return opened;
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetArchiveSize()
{
    // Holding the mutex during the call keeps DestroyConverter from deleting the converter while
    // it is being asked.
    AutoLock lock(m_ConverterMutex);
    return m_Converter != nullptr ? m_Converter->GetSourceSize() : 0;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    AutoLock lock(m_ConverterMutex);
    return m_Converter != nullptr ? m_Converter->GetProgress() : 0.0f;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    // The value is stored before the mutex is taken. If the converter is not installed yet,
    // FeedData picks up the stored value; if it is, the call below passes it on.
    PreloadManagerOperation::SetPriority(priority);
    AutoLock lock(m_ConverterMutex);
    if (m_Converter != nullptr)
        m_Converter->SetPriority(priority);
}

bool AssetBundleLoadFromStreamAsyncOperation::OnHeaderRead(ArchiveStorageConverter& converter,
                                                           ArchiveStorageReader&)
{
    return OnConversionStart(converter);
}

// An archive without a single serialized file is rejected as not being a bundle. Otherwise the
// directory's first entry has its name checked, whichever entry matched here.
bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter& converter,
                                                              ArchiveStorageReader& source)
{
    for (const ArchiveNode& node : source.GetDirectory())
        if ((node.m_Flags & kArchiveNodeSerializedFile) != 0)
            return CheckFirstEntryName(converter);
    SetResult(kAssetBundleLoadNotABundle);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::CheckFirstEntryName(const ArchiveStorageConverter& converter)
{
    const ArchiveNodeArray* directory = converter.GetDirectory();
    // An unknown directory passes, as the output may be started before it has been read;
    // OnDirectoryRead repeats the check once it is there.
    if (directory == nullptr || directory->empty() || IsPlainFileName(directory->front().m_Path.c_str()))
        return true;
    SetResult(kAssetBundleLoadNotABundle);
    return false;
}

// The name is checked before any folder is made, since the memory folder is named after it.
// Returning false after that leaves the folder and lock file to the destructors.
bool AssetBundleLoadFromStreamAsyncOperation::OnConversionStart(ArchiveStorageConverter& converter)
{
    if (!CheckFirstEntryName(converter))
        return false;
    // The cache is tried first and memory is the fallback, so the load fails only if neither can
    // provide a folder.
    if (!PrepareCacheFolder(converter) && !PrepareMemoryFolder(converter))
    {
        SetResult(kAssetBundleLoadCacheFailed);
        return false;
    }
    SetFileFlagsAtPath(m_ExtractionFolder.c_str(), kOutputFolderFlags, kOutputFolderFlags);

    m_LockFilePath = PathAppend(m_ExtractionFolder, kLockFileName);
    if (!m_LockFile.Open(m_LockFilePath.c_str(), kFileOpenWrite))
    {
        SetResult(kAssetBundleLoadCacheFailed);
        return false;
    }
    // Held while "__data" is written, so that clean-up leaves the folder alone.
    m_LockFile.Lock(kFileLockExclusive);

    uint32_t kind = GetCachingManager().GetCompressionEnabled() ? kLz4Blocks : kStoredBlocks;
    EngineString output = PathAppend(m_ExtractionFolder, kDataFileName);
    if (!converter.BeginOutput(output.c_str(), kind, kCacheBlockSize))
    {
        SetResult(kAssetBundleLoadDecompressFailed);
        return false;
    }
    return true;
}

// Returning false does not fail the load: the caller turns to memory, and problems are logged as
// warnings. The space check and the removal of an old entry come before the temporary folder is
// made, so no exit here leaves one behind.
bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder(const ArchiveStorageConverter& converter)
{
    if (m_CacheEntryName.empty())
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    EngineString entry = cache.GetEntryPath(m_CacheEntryName.c_str(), false);
    if (entry.empty())
        return false;
    // The recursive delete runs only for a path inside the caching root; an existing entry
    // elsewhere makes caching fail instead.
    if (DirectoryExistsAtPath(entry.c_str()) &&
        (!IsInsideCachingRoot(entry.c_str()) || !DeletePathRecursive(entry.c_str())))
    {
        EngineString message = PrintfToString("Couldn't remove existing cached file '%s'.", entry.c_str());
        CacheWarning(message.c_str());
        return false;
    }

    uint64_t needed = converter.GetRequiredSpace();
    if (cache.GetAvailableBytes() < needed && !cache.MakeRoom(needed))
    {
        CacheWarning("Not enough space in cache to write file.");
        return false;
    }

    EngineString failed;
    EngineString folder = CreateTemporaryCacheFolder(&failed);
    if (folder.empty())
    {
        EngineString message =
            PrintfToString("Couldn't create temporary cache directory '%s'!", failed.c_str());
        CacheWarning(message.c_str());
        return false;
    }
    // Data goes to a temporary folder, not to the entry path, so an interrupted download never
    // looks like a finished entry. The flag is already true here; ReleaseExtractionFolder tells
    // the two apart by location.
    m_ExtractionFolder = folder;
    m_FolderIsCached = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder(const ArchiveStorageConverter& converter)
{
    // With the name cleared, MoveToCache returns at once and the data stays in memory.
    m_CacheEntryName.clear();
    GetFileSystem().AcquireMemoryFileSystem();
    m_ExtractionFolder = MakeMemoryFolderName(kMemoryFolderBase, converter.GetDirectory());
    m_FolderIsCached = false;
    return !m_ExtractionFolder.empty();
}

EngineString AssetBundleLoadFromStreamAsyncOperation::MakeMemoryFolderName(const char* base,
                                                                           const ArchiveNodeArray* directory)
{
    // The fixed name also replaces a first entry that is not a plain file name, so the new folder
    // stays directly below base.
    const char* name = kUnnamedBundleFolder;
    if (directory != nullptr && !directory->empty() && IsPlainFileName(directory->front().m_Path.c_str()))
        name = directory->front().m_Path.c_str();
    return CreateUniqueTemporaryDirectory(PathAppend(base, name).c_str(), kMemoryFolderAttempts);
}

// The info file is written while the folder is still temporary, so the move publishes a complete
// entry. Until the move succeeds, the extraction folder remains the temporary one, which the base
// destructor deletes.
bool AssetBundleLoadFromStreamAsyncOperation::MoveToCache()
{
    if (m_CacheEntryName.empty())
        return true;
    Cache& cache = GetCachingManager().GetCurrentCache();
    EngineStringList names;
    names.emplace_back(kDataFileName);
    uint32_t infoBytes = cache.WriteInfoFileNow(m_ExtractionFolder.c_str(), names);
    if (infoBytes == 0)
    {
        EngineString message = PrintfToString(
            "Couldn't write cache header file when caching AssetBundle '%s'.", GetName().c_str());
        SetResult(kAssetBundleLoadCacheFailed, message.c_str());
        return false;
    }

    EngineString data = PathAppend(m_ExtractionFolder, kDataFileName);
    uint64_t dataBytes = GetFileLength(data.c_str());
    // Removes the lock file before the move, so it does not end up inside the cache entry.
    CloseLockFile();

    if (cache.GetEntryPath("", true).empty())
    {
        EngineString message =
            PrintfToString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                           m_ExtractionFolder.c_str(), GetName().c_str());
        SetResult(kAssetBundleLoadCacheFailed, message.c_str());
        return false;
    }
    EngineString entry = cache.GetEntryPath(m_CacheEntryName.c_str(), false);
    if (!MoveCacheFolder(m_ExtractionFolder.c_str(), entry.c_str()))
    {
        EngineString message =
            PrintfToString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                           m_ExtractionFolder.c_str(), entry.c_str(), GetName().c_str());
        SetResult(kAssetBundleLoadCacheFailed, message.c_str());
        return false;
    }

    SetFileFlagsAtPath(PathAppend(entry, kDataFileName).c_str(), kExcludedFromBackupFlag,
                       kExcludedFromBackupFlag);
    // Marked before it is registered, so the entry is not listed without its mark.
    // ReleaseExtractionFolder gives the mark back if no bundle takes the folder over.
    cache.MarkInUse(entry.c_str());
    cache.RegisterEntry(entry.c_str(), int64_t(infoBytes) + int64_t(dataBytes));
    m_ExtractionFolder = entry;
    m_FolderIsCached = true;
    return true;
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    ArchiveStorageConverter* converter;
    {
        // The pointer is detached under the mutex but deleted outside it, so main-thread questions
        // do not wait for the converter to shut down.
        AutoLock lock(m_ConverterMutex);
        converter = m_Converter;
        m_Converter = nullptr;
    }
    TavroDelete(converter, kMemFile);
}

void AssetBundleLoadFromStreamAsyncOperation::CloseLockFile()
{
    // Runs from MoveToCache and again from the destructor; the second call finds the file closed
    // and the path empty. The file is unlocked and closed before it is deleted, because some
    // platforms refuse to delete an open file.
    if (m_LockFile.IsOpen())
    {
        m_LockFile.Lock(kFileLockUnlock);
        m_LockFile.Close();
    }
    if (!m_LockFilePath.empty())
    {
        DeletePathRecursive(m_LockFilePath.c_str());
        m_LockFilePath.clear();
    }
}
