#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/persistence/files/FileSystemHandler.h"

// The read-only file handler of the asset catalog's data assets, serving the
// paths that begin with its prefix ("res:"): res:config/items, res:/config/items
// and res://config/items all read the asset config/items. Start-up registers
// one before the player initialises. It takes no lock: each open file is used
// by one thread at a time, as the file system asks of every handler.
class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);
    ~AssetCatalogFileSystemHandler() override = default;

    bool Open(FileSystemEntry& entry, int mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                uint64_t& count) override;
    bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                 uint64_t& count) override;
    bool Write(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count) override;
    bool Truncate(FileSystemEntry& entry, uint64_t size) override;
    bool Close(FileSystemEntry& entry) override;
    // Origin 1 start, 2 current, 3 end (the length minus the offset); any
    // other origin rewinds to 0 and succeeds. A target past the end fails and
    // keeps the position.
    bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override;
    uint64_t Tell(FileSystemEntry& entry) override;
    // The open file's length, else the length of the asset the path names.
    uint64_t Size(FileSystemEntry& entry) override;

    bool IsHandled(const char* path) override;
    bool IsAbsolute(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry& entry) override;
    const char* GetName() override { return "AssetCatalog"; }
    bool IsDir(FileSystemEntry& entry) override;
    bool CreateDir(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, void* userData,
                   uint32_t filterFlags) override;
    bool Lock(FileSystemEntry& entry, int mode) override;
    bool Exists(FileSystemEntry& entry) override;

    // The asset a path names: the path after what it shares with the prefix,
    // less the "/" that follow.
    const char* AssetName(const char* path) const;
    const EngineString& Prefix() const { return m_Prefix; }

private:
    EngineString m_Prefix;
};

// The handler start-up registers (null before it did).
AssetCatalogFileSystemHandler* GetAssetCatalogFileSystemHandler();
// Registers the "res:" handler (made on the first call) with the current
// file system; registering again does not add it twice.
void RegisterAssetCatalogFileSystemHandler();
