#pragma once

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/persistence/files/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

// Claims "archive:/" paths while at least one loaded bundle's archive is
// mounted, and hands every entry it claims to a private ArchiveFileSystem of
// the same prefix at binding, so that it never does file work itself. Mounts
// and unmounts are serialized by the bundle loading code.
class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* prefix);
    ~AssetBundleFileSystem() override;

    // Registers the handler and adds the reader's nodes under its mount name.
    bool MountArchive(ArchiveStorageReader* reader);
    void UnmountArchive(ArchiveStorageReader* reader);
    bool IsRegistered() const { return m_Registered; }
    ArchiveFileSystem* GetArchiveFileSystem() const { return m_ArchiveFileSystem; }

    bool Open(FileSystemEntry& entry, int mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                uint64_t& count) override;
    bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                 uint64_t& count) override;
    bool Write(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override;
    uint64_t Tell(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry& entry, uint64_t size) override;
    uint64_t Size(FileSystemEntry& entry) override;

    bool IsHandled(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry& entry) override;
    const char* GetName() override { return "ArchiveRedirect"; }
    bool GetParent(const char* path, EngineString& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDir(FileSystemEntry& entry) override;
    bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateFile(FileSystemEntry& entry) override;
    bool CreateDir(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool ExistsUnlessFlagged(FileSystemEntry& entry, uint32_t flags) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, void* userData,
                   uint32_t filterFlags) override;
    bool Exists(FileSystemEntry& entry) override;

private:
    void Register();
    void UnregisterIfEmpty();

    ArchiveFileSystem* m_ArchiveFileSystem; // null until the first mount; owned
    EngineString m_Prefix;                  // "archive:/", trailing "/" included
    bool m_Registered;
};

// The one instance, made with the prefix "archive:/" on first use.
AssetBundleFileSystem* GetAssetBundleFileSystem();
// Engine clean-up: unregisters and destroys the instance.
void DestroyAssetBundleFileSystem();
