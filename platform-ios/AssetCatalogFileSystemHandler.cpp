/*
 * Serves read-only files to the engine's file system out of the application's UIKit data assets. A
 * path is cut down to an asset name and looked up; Open then hangs a heap record with the asset,
 * its length and a read position on the entry's m_File. Reading, seeking and Tell work on that
 * record until Close frees it, and a null m_File means that the entry is not open. Calls that
 * would change content are refused. One handler, made at the first registration and kept in a
 * global, does the work.
 */
#include "platform-ios/AssetCatalogFileSystemHandler.h"

#include <cstring>

#include "platform/uikit/UIKitDataAsset.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"

namespace
{
// The record of one open asset, attached to its entry while open.
struct AssetCatalogOpenFile
{
    UIKitDataAsset* asset = nullptr; // held while open
    uint64_t length = 0;
    // Where the next Read starts. ReadAt moves it too, and may leave it beyond length when asked
    // for an offset past the end.
    uint64_t position = 0;
};

AssetCatalogFileSystemHandler* g_AssetCatalogHandler = nullptr;

// The asset of that name, or null; on a system without data assets every
// lookup says so on the console.
UIKitDataAsset* FindAsset(const char* name)
{
    if (!UIKitDataAssetsAvailable())
    {
        ConsolePrintf("Asset catalog file system is since iOS9 (path: \"%s\")", name);
        return nullptr;
    }
    return UIKitDataAssetCreate(name);
}

AssetCatalogOpenFile* OpenRecord(FileSystemEntry& entry)
{
    return static_cast<AssetCatalogOpenFile*>(entry.m_File);
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix)
    : m_Prefix(prefix != nullptr ? prefix : "")
{
}

const char* AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    while (*path != '\0' && *prefix != '\0' && *path == *prefix)
    {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

bool AssetCatalogFileSystemHandler::Open(FileSystemEntry& entry, int mode, uint32_t)
{
    if (mode != kFileOpenRead)
    {
        entry.m_Error = kFileErrorAccessDenied;
        return false;
    }
    // The lookup comes before the record is allocated, so a missing asset leaves nothing to free
    // and m_File untouched.
    UIKitDataAsset* asset = FindAsset(AssetName(entry.m_Path));
    if (asset == nullptr)
    {
        entry.m_Error = kFileErrorNotFound;
        return false;
    }
    auto* record = TavroNew<AssetCatalogOpenFile>(kMemFile);
    record->asset = asset;
    // The length is taken once here; the bounds checks of ReadAt and Seek rest on this copy.
    record->length = UIKitDataAssetLength(asset);
    record->position = 0;
    InitEntry(entry);
    entry.m_File = record;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length,
                                           void* buffer, uint64_t& count)
{
    AssetCatalogOpenFile* record = OpenRecord(entry);
    if (record == nullptr || record->asset == nullptr)
        return false;
    // Clamps the request to what is left. In an asset of 10 bytes, offset 8 with length 5 gives 2
    // bytes; offset 12 gives none. Testing the offset first keeps the unsigned subtraction from
    // wrapping.
    uint64_t available = 0;
    if (offset <= record->length)
        available = std::min(length, record->length - offset);
    if (available > 0)
        std::memcpy(buffer, UIKitDataAssetBytes(record->asset) + offset, size_t(available));
    // Reading at or past the end is a success with a count of 0, so callers must look at the count
    // and not only at the result.
    count = available;
    // A positioned read also moves the sequential position: a Read that follows goes on from here,
    // not from where the last Read stopped.
    record->position = offset + available;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileSystemEntry& entry, uint64_t length, void* buffer,
                                         uint64_t& count)
{
    AssetCatalogOpenFile* record = OpenRecord(entry);
    if (record == nullptr)
        return false;
    return ReadAt(entry, record->position, length, buffer, count);
}

bool AssetCatalogFileSystemHandler::WriteAt(FileSystemEntry& entry, uint64_t, uint64_t, const void*,
                                            uint64_t&)
{
    entry.m_Error = kFileErrorAccessDenied;
    return false;
}

bool AssetCatalogFileSystemHandler::Write(FileSystemEntry& entry, uint64_t, const void*, uint64_t&)
{
    entry.m_Error = kFileErrorAccessDenied;
    return false;
}

bool AssetCatalogFileSystemHandler::Truncate(FileSystemEntry& entry, uint64_t)
{
    entry.m_Error = kFileErrorAccessDenied;
    return false;
}

bool AssetCatalogFileSystemHandler::Close(FileSystemEntry& entry)
{
    AssetCatalogOpenFile* record = OpenRecord(entry);
    if (record == nullptr)
        return false;
    // The asset is released while the record that points to it still exists. Clearing m_File
    // afterwards makes a second Close return false instead of freeing twice.
    UIKitDataAssetRelease(record->asset);
    TavroDelete(record, kMemFile);
    entry.m_File = nullptr;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileSystemEntry& entry, int64_t offset, int origin)
{
    AssetCatalogOpenFile* record = OpenRecord(entry);
    if (record == nullptr || record->asset == nullptr)
        return false;
    // Unsigned arithmetic: a target before the start wraps past the end and
    // is refused like one beyond it.
    uint64_t target = 0;
    switch (origin)
    {
    case kFileSeekBegin:
        target = uint64_t(offset);
        break;
    case kFileSeekCurrent:
        target = record->position + uint64_t(offset);
        break;
    case kFileSeekEnd:
        target = record->length - uint64_t(offset);
        break;
    default:
        record->position = 0;
        return true;
    }
    // With a length of 100, moving by -5 from position 3 wraps to a huge number and fails, while
    // 10 from the end gives 90. A target equal to the length is accepted; the next Read then
    // returns no bytes.
    if (target > record->length)
        return false;
    record->position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Tell(FileSystemEntry& entry)
{
    AssetCatalogOpenFile* record = OpenRecord(entry);
    return record != nullptr ? record->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileSystemEntry& entry)
{
    if (AssetCatalogOpenFile* record = OpenRecord(entry))
        return record->length;
    // A closed entry has no record, so the asset is created just to be measured and is released
    // again before returning.
    UIKitDataAsset* asset = FindAsset(AssetName(entry.m_Path));
    const uint64_t length = UIKitDataAssetLength(asset);
    UIKitDataAssetRelease(asset);
    return length;
}

bool AssetCatalogFileSystemHandler::IsHandled(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

bool AssetCatalogFileSystemHandler::IsAbsolute(const char* path)
{
    return IsHandled(path);
}

EngineString AssetCatalogFileSystemHandler::ToAbsolute(const char* path)
{
    // A null path is treated as an empty one, so the prefix alone is joined.
    return PathAppend(m_Prefix.c_str(), path != nullptr ? path : "");
}

void AssetCatalogFileSystemHandler::InitEntry(FileSystemEntry& entry)
{
    // Both handler fields point here, so that later operations on the entry come back to this
    // object; Open does this before it attaches the record.
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

void AssetCatalogFileSystemHandler::ReleaseEntry(FileSystemEntry&) {}

bool AssetCatalogFileSystemHandler::IsDir(FileSystemEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateDir(FileSystemEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileSystemEntry&, bool)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Enumerate(const char*, dynamic_array<FileEntryInfo>&, bool, void*,
                                              uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Lock(FileSystemEntry&, int)
{
    // Reports success without locking anything; the handler opens files for reading only.
    return true;
}

bool AssetCatalogFileSystemHandler::Exists(FileSystemEntry& entry)
{
    UIKitDataAsset* asset = FindAsset(AssetName(entry.m_Path));
    const bool exists = asset != nullptr;
    UIKitDataAssetRelease(asset);
    return exists;
}

AssetCatalogFileSystemHandler* GetAssetCatalogFileSystemHandler()
{
    return g_AssetCatalogHandler;
}

void RegisterAssetCatalogFileSystemHandler()
{
    // The handler lives to the end of the process; each start of the engine
    // makes a new file system, which it joins once.
    if (g_AssetCatalogHandler == nullptr)
        g_AssetCatalogHandler = new AssetCatalogFileSystemHandler("res:");
    FileSystem& fileSystem = GetFileSystem();
    fileSystem.UnregisterHandler(g_AssetCatalogHandler);
    fileSystem.RegisterHandler(g_AssetCatalogHandler);
}
