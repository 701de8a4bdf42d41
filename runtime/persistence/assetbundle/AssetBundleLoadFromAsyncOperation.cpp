/*
 * Takes a bundle archive from a file to a registered bundle object in two stages. LoadArchive
 * opens and checks the archive and leaves it in m_Archive; IntegrateMainThread later mounts it,
 * opens its serialized files and creates the bundle. CreateBundle passes ownership of the archive
 * and its folder to the bundle; a step that fails before that undoes the mount and leaves the rest
 * to DestroyArchive and the destructor. The atomic result links the stages: once it is nonzero,
 * integration skips to clean-up and reporting.
 */
#include "runtime/persistence/assetbundle/AssetBundleLoadFromAsyncOperation.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/archive/AssetBundleFileSystem.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/assetbundle/AssetBundleCRC.h"
#include "runtime/persistence/assetbundle/AssetBundleManager.h"
#include "runtime/persistence/assetbundle/AssetBundleUnload.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"

namespace
{
struct ResultText
{
    int32_t code;
    const char* format;
};

// Searched by code, so the order of rows is free. Each format must take exactly one "%s", because
// SetResult passes the bundle's name and nothing else.
const ResultText kResultTexts[] = {
    {kAssetBundleLoadCancelled, "Cancelled loading AssetBundle '%s'."},
    {kAssetBundleLoadInvalidCRC, "AssetBundle '%s' has invalid crc!"},
    {kAssetBundleLoadCacheFailed, "Failed to initialize cache for the AssetBundle '%s'."},
    {kAssetBundleLoadNotABundle, "The '%s' file is not a valid AssetBundle."},
    {kAssetBundleLoadNoSerializedData,
     "The AssetBundle '%s' can't be loaded because it doesn't have serialized data."},
    {kAssetBundleLoadIncompatible,
     "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target."},
    {kAssetBundleLoadAlreadyLoaded,
     "The AssetBundle '%s' can't be loaded because another AssetBundle with the "
     "same files is already loaded."},
    {kAssetBundleLoadReadFailed, "Failed to read data for the AssetBundle '%s'."},
    {kAssetBundleLoadDecompressFailed, "Failed to decompress data for the AssetBundle '%s'."},
};
// Text for a code without a row, such as the -1 that CreateBundle sets.
constexpr char kInternalErrorFormat[] = "The AssetBundle '%s' can't be loaded because of internal error.";

// The serialized flag of a compressed block the converter must turn into
// chunks before the archive can be read at random.
constexpr uint32_t kStreamedBlockFlag = 0x40;
constexpr uint32_t kBlockCompressionMask = 0x3F;

// Both conditions must hold for the same block. Flags 0x41 need conversion; 0x40 alone has no
// compression bits and 0x02 is compressed but not streamed, so neither does.
bool HasBlocksThatNeedConversion(const ArchiveStorageReader& reader)
{
    for (const ArchiveBlockInfo& block : reader.GetBlocksInfo().m_Blocks)
        if ((block.m_Flags & kBlockCompressionMask) != 0 && (block.m_Flags & kStreamedBlockFlag) != 0)
            return true;
    return false;
}
} // namespace

const char* GetAssetBundleLoadResultFormat(int32_t code)
{
    if (code == kAssetBundleLoadSucceeded)
        return nullptr;
    for (const ResultText& row : kResultTexts)
        if (row.code == code)
            return row.format;
    return kInternalErrorFormat;
}

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const char* name)
    : m_FolderIsCached(false), m_Archive(nullptr), m_Bundle(0), m_ExpectedCRC(0), m_Result(0),
      m_Name(name != nullptr ? name : ""), m_CompatibilityChecks(true)
{
    // Adds the second starting reference, so that one holder's release does not destroy the
    // operation under the other.
    Retain();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    // The archive goes first, since its data file may lie in the folder deleted next. After a
    // successful hand-over to the bundle both calls find nothing to do.
    DestroyArchive();
    ReleaseExtractionFolder();
}

void AssetBundleLoadFromAsyncOperation::SetResult(int32_t code, const char* message)
{
    // The exchange succeeds only while the result is still 0. If code 8 is set first, a later 2
    // returns here and changes neither code nor message. Passing 0 cannot clear a failure.
    int32_t expected = kAssetBundleLoadSucceeded;
    if (code == kAssetBundleLoadSucceeded || !m_Result.compare_exchange_strong(expected, code))
        return;
    AutoLock lock(m_Mutex);
    m_ErrorMessage = message != nullptr
                         ? EngineString(message)
                         : PrintfToString(GetAssetBundleLoadResultFormat(code), m_Name.c_str());
}

EngineString AssetBundleLoadFromAsyncOperation::GetErrorMessage()
{
    AutoLock lock(m_Mutex);
    return m_ErrorMessage;
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundle() const
{
    // Looks the bundle up by ID instead of keeping a pointer, which would dangle once the bundle
    // is unloaded.
    int32_t instanceID = GetAssetBundleInstanceID();
    return instanceID != 0 ? dynamic_object_cast<AssetBundle>(InstanceIDToObject(instanceID)) : nullptr;
}

int AssetBundleLoadFromAsyncOperation::LoadArchive(const char* path, uint64_t offset)
{
    DestroyArchive();
    m_Archive = TavroNew<ArchiveStorageReader>(kMemFile);
    if (m_Archive->OpenArchive(path, offset) != 0)
    {
        DestroyArchive();
        return kAssetBundleArchiveUnreadable;
    }
    // Tested before the CRC, which has to read the blocks at random. No result is set here, so the
    // caller can still have the archive converted and the operation can still succeed.
    if (!m_Archive->IsDirectoryReady() || HasBlocksThatNeedConversion(*m_Archive))
    {
        DestroyArchive();
        return kAssetBundleArchiveNeedsConversion;
    }
    // A mismatch has already set result 2, whereas a file that fails to open above leaves the
    // result at 0 for the caller to decide.
    if (!CheckCRC())
    {
        DestroyArchive();
        return kAssetBundleArchiveUnreadable;
    }
    // The file stays closed until a node of the archive is opened.
    m_Archive->Close();
    return kAssetBundleArchiveOpened;
}

bool AssetBundleLoadFromAsyncOperation::CheckCRC()
{
    if (m_Archive == nullptr)
        return false;
    // Skips reading the whole archive when no CRC was asked for.
    if (m_ExpectedCRC == 0)
        return true;
    uint32_t computed = ComputeArchiveDataCRC(*m_Archive);
    if (computed == m_ExpectedCRC)
        return true;
    EngineString message =
        PrintfToString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                       m_ExpectedCRC, computed, m_Name.c_str());
    SetResult(kAssetBundleLoadInvalidCRC, message.c_str());
    return false;
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    // With result 0 there are two cases: an archive is integrated, and no archive means there is
    // nothing to integrate and nothing to report. A failure from an earlier stage passes both
    // branches and reaches the clean-up below.
    if (GetResult() == kAssetBundleLoadSucceeded && m_Archive != nullptr)
    {
        const ArchiveNodeArray& directory = m_Archive->GetDirectory();
        const char* firstPath = directory.empty() ? "" : directory.front().m_Path.c_str();
        // The mount name must be set before OpenSerializedFiles mounts the archive, because the
        // paths built below start with the matching prefix.
        m_Archive->SetMountName(GetBundleFolderName(firstPath).c_str());
        EngineString mount = GetBundleMountPrefix(firstPath);

        EngineStringList files;
        for (const ArchiveNode& node : directory)
            if ((node.m_Flags & kArchiveNodeSerializedFile) != 0)
                files.push_back(PathAppend(mount, node.m_Path));

        if (files.empty())
            SetResult(kAssetBundleLoadNoSerializedData);
        else if (OpenSerializedFiles(files) && CreateBundle(files))
            return;
    }
    else if (GetResult() == kAssetBundleLoadSucceeded)
    {
        return;
    }

    // Does nothing if CreateBundle already gave the archive to the bundle before failing.
    DestroyArchive();
    // Read again, because the steps above may have set a failure since the first test.
    int32_t result = GetResult();
    if (result != kAssetBundleLoadSucceeded && result != kAssetBundleLoadCancelled)
        ReportMessage(GetErrorMessage().c_str(), 0, "", __LINE__, kLogModeError, 0);
}

// Works in three passes: look for duplicates, open every file, then check types. The persistent
// manager stays locked throughout, so no other thread can load one of these paths between the
// duplicate check and the opening.
bool AssetBundleLoadFromAsyncOperation::OpenSerializedFiles(const EngineStringList& files)
{
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    for (const EngineString& path : files)
    {
        // Checked for all files before mounting, so this exit has only the lock to undo.
        if (manager.IsStreamLoaded(path.c_str()))
        {
            manager.Unlock();
            SetResult(kAssetBundleLoadAlreadyLoaded);
            return false;
        }
    }
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    fileSystem->MountArchive(m_Archive);

    EngineString error;
    int32_t failure = kAssetBundleLoadSucceeded;
    for (const EngineString& path : files)
    {
        if (!manager.LoadExternalStream(path.c_str(), path.c_str(), kSerializedFileOptionAlwaysSet))
        {
            failure = kAssetBundleLoadIncompatible;
            break;
        }
    }
    // Runs once every file is open, so a bundle with a file that cannot be opened fails without
    // any type check.
    if (failure == kAssetBundleLoadSucceeded && m_CompatibilityChecks)
    {
        for (const EngineString& path : files)
        {
            if (!CheckTypeCompatibility(path.c_str(), m_Name.c_str(), error))
            {
                failure = kAssetBundleLoadIncompatible;
                break;
            }
        }
    }
    manager.Unlock();
    if (failure == kAssetBundleLoadSucceeded)
        return true;

    // A failed open leaves the error empty, and the default text of the code is used; text from
    // the type check takes precedence.
    SetResult(failure, error.empty() ? nullptr : error.c_str());
    // Files are unloaded before the unmount, since they are read through the mounted archive. The
    // list may include files that were never opened, as the loop above stops at the first failure.
    UnloadSerializedFiles(files);
    fileSystem->UnmountArchive(m_Archive);
    return false;
}

// Needs a non-empty list whose files are open and mounted. Until the archive is handed over, a
// failure must unload and unmount here; after that, the bundle's own unloading does it.
bool AssetBundleLoadFromAsyncOperation::CreateBundle(const EngineStringList& serializedFiles)
{
    PersistentManager& manager = GetPersistentManager();
    const char* firstFile = serializedFiles.front().c_str();
    AssetBundle* bundle = nullptr;
    // The bundle object is looked for under local identifier 1, then 2, in the first file only.
    // The class is compared before the object is fetched, so an unrelated object with that
    // identifier is not loaded.
    for (int64_t localIdentifier : {int64_t(1), int64_t(2)})
    {
        if (manager.GetSerializedClassIDOfPath(firstFile, localIdentifier) != AssetBundle::kClassID)
            continue;
        int32_t instanceID = manager.InstanceIDForPathAndLocalID(firstFile, localIdentifier);
        bundle = dynamic_object_cast<AssetBundle>(InstanceIDToObject(instanceID));
        break;
    }
    if (bundle == nullptr)
    {
        // Without a stored bundle object the bundle is empty and, as far as
        // the checks can tell, from an older runtime.
        bundle = dynamic_object_cast<AssetBundle>(
            CreateObjectOfClass(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (bundle == nullptr)
        {
            // This code has no row in the table, so the internal error text is reported.
            SetResult(-1);
            UnloadSerializedFiles(serializedFiles);
            GetAssetBundleFileSystem()->UnmountArchive(m_Archive);
            return false;
        }
        bundle->Reset();
        bundle->OnLoaded(kAwakeFromLoadCopied);
        bundle->m_RuntimeCompatibility = 0;
    }

    // Ownership moves before the compatibility check, so that on failure UnloadAssetBundleFiles
    // finds everything through the bundle. Clearing the members keeps this operation from
    // releasing the archive or deleting the folder a second time.
    bundle->SetArchive(m_Archive);
    m_Archive = nullptr;
    bundle->SetExtractionFolder(m_ExtractionFolder, m_FolderIsCached);
    m_ExtractionFolder.clear();
    m_FolderIsCached = false;

    EngineString error;
    if (m_CompatibilityChecks && !CheckRuntimeCompatibility(*bundle, m_Name.c_str(), error))
    {
        SetResult(kAssetBundleLoadIncompatible, error.c_str());
        UnloadAssetBundleFiles(*bundle, true);
        return false;
    }
    GetAssetBundleManager().RegisterBundle(*bundle);
    // Stored last: a thread that reads a nonzero ID finds a bundle that is checked and registered.
    m_Bundle.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
    return true;
}

void AssetBundleLoadFromAsyncOperation::DestroyArchive()
{
    if (m_Archive == nullptr)
        return;
    ThreadSharedObject::Release(m_Archive, kMemFile);
    m_Archive = nullptr;
}

void AssetBundleLoadFromAsyncOperation::ReleaseExtractionFolder()
{
    if (m_ExtractionFolder.empty())
        return;
    // Three cases: a folder outside the cache is deleted, an unfinished download in the cache's
    // temporary area is deleted too, and a finished entry stays on disk and merely gives up its
    // in-use mark.
    if (!m_FolderIsCached)
        DeletePathRecursive(m_ExtractionFolder.c_str());
    else if (IsTemporaryCacheFolder(m_ExtractionFolder.c_str()))
        DeletePathRecursive(m_ExtractionFolder.c_str());
    else
        GetCachingManager().ReleaseInUse(m_ExtractionFolder.c_str());
    m_ExtractionFolder.clear();
    m_FolderIsCached = false;
}
