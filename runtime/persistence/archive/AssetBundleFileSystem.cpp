#include "runtime/persistence/archive/AssetBundleFileSystem.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/archive/ArchiveFileSystem.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"

namespace
{
AssetBundleFileSystem* g_AssetBundleFileSystem = nullptr;
constexpr char kAssetBundlePrefix[] = "archive:/";
} // namespace

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    if (g_AssetBundleFileSystem == nullptr)
        g_AssetBundleFileSystem = TavroNew<AssetBundleFileSystem>(kMemFile, kAssetBundlePrefix);
    return g_AssetBundleFileSystem;
}

void DestroyAssetBundleFileSystem()
{
    TavroDelete(g_AssetBundleFileSystem, kMemFile);
    g_AssetBundleFileSystem = nullptr;
}

AssetBundleFileSystem::AssetBundleFileSystem(const char* prefix)
    : m_ArchiveFileSystem(nullptr), m_Prefix(prefix), m_Registered(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    if (m_Registered)
        GetFileSystem().UnregisterHandler(this);
    TavroDelete(m_ArchiveFileSystem, kMemFile);
}

void AssetBundleFileSystem::Register()
{
    if (m_Registered)
        return;
    GetFileSystem().RegisterHandler(this);
    m_Registered = true;
}

void AssetBundleFileSystem::UnregisterIfEmpty()
{
    if (m_Registered && m_ArchiveFileSystem != nullptr && !m_ArchiveFileSystem->HasReaders())
    {
        GetFileSystem().UnregisterHandler(this);
        m_Registered = false;
    }
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    Register();
    if (m_ArchiveFileSystem == nullptr)
        m_ArchiveFileSystem = TavroNew<ArchiveFileSystem>(kMemFile, m_Prefix.c_str());
    bool added = reader != nullptr && m_ArchiveFileSystem->AddReader(reader);
    if (!added)
        UnregisterIfEmpty();
    return added;
}

void AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->RemoveReader(reader);
    UnregisterIfEmpty();
}

bool AssetBundleFileSystem::IsHandled(const char* path)
{
    return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

EngineString AssetBundleFileSystem::ToAbsolute(const char* path)
{
    if (IsAbsolute(path))
        return EngineString(path);
    return PathAppend(m_Prefix, path);
}

bool AssetBundleFileSystem::IsAbsolute(const char* path)
{
    return IsHandled(path);
}

void AssetBundleFileSystem::InitEntry(FileSystemEntry& entry)
{
    // From here on the entry belongs to the handler that serves it.
    FileSystemHandler* target = m_ArchiveFileSystem;
    if (target == nullptr)
        target = GetFileSystem().GetLocalHandler();
    target->InitEntry(entry);
}

void AssetBundleFileSystem::ReleaseEntry(FileSystemEntry&) {}

// Entries never stay with this handler; what reaches it does nothing.
bool AssetBundleFileSystem::Open(FileSystemEntry&, int, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t& count)
{
    count = 0;
    return false;
}

bool AssetBundleFileSystem::Read(FileSystemEntry&, uint64_t, void*, uint64_t& count)
{
    count = 0;
    return false;
}

bool AssetBundleFileSystem::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t& count)
{
    count = 0;
    return false;
}

bool AssetBundleFileSystem::Write(FileSystemEntry&, uint64_t, const void*, uint64_t& count)
{
    count = 0;
    return false;
}

bool AssetBundleFileSystem::Close(FileSystemEntry&)
{
    return false;
}

bool AssetBundleFileSystem::Seek(FileSystemEntry&, int64_t, int)
{
    return false;
}

uint64_t AssetBundleFileSystem::Tell(FileSystemEntry&)
{
    return 0;
}

bool AssetBundleFileSystem::Truncate(FileSystemEntry&, uint64_t)
{
    return false;
}

uint64_t AssetBundleFileSystem::Size(FileSystemEntry&)
{
    return 0;
}

bool AssetBundleFileSystem::GetParent(const char*, EngineString&)
{
    return false;
}

const char* AssetBundleFileSystem::LastPathComponent(const char*)
{
    return nullptr;
}

bool AssetBundleFileSystem::IsDir(FileSystemEntry&)
{
    return false;
}

bool AssetBundleFileSystem::SetFileFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::CreateFile(FileSystemEntry&)
{
    return false;
}

bool AssetBundleFileSystem::CreateDir(FileSystemEntry&)
{
    return false;
}

bool AssetBundleFileSystem::Delete(FileSystemEntry&, bool)
{
    return false;
}

bool AssetBundleFileSystem::ExistsUnlessFlagged(FileSystemEntry&, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::Enumerate(const char*, dynamic_array<FileEntryInfo>&, bool, void*, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::Exists(FileSystemEntry&)
{
    return false;
}
