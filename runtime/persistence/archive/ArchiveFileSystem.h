#pragma once

#include <map>
#include <string_view>
#include <unordered_map>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/files/EntryFileAccess.h"
#include "runtime/persistence/files/FileSystemHandler.h"

class ArchiveStorageReader;
struct ArchiveNode;

// Read-only handler that serves the nodes of mounted archives as files. A
// node answers to its reader's mount name followed by its path, and to that
// name behind the handler's prefix: with prefix "<data>" and an empty mount
// name, "<data>/level0", "level0" and "/level0" all open node "level0".
// Every changing operation is refused. One recursive lock guards the reader
// list, the mounted paths and the node names; reading an open file takes
// only the reader's own locks.
class ArchiveFileSystem : public EntryFileAccess<FileSystemHandler>
{
public:
    // One trailing "/" of the prefix is dropped.
    explicit ArchiveFileSystem(const char* prefix);
    // Releases the readers mounted by path (not those added with AddReader).
    ~ArchiveFileSystem() override;

    // Opens the archive at path and registers its nodes under mountName (null:
    // none). False, keeping nothing, when the archive cannot be read or the
    // path is mounted already.
    bool MountArchive(const char* archivePath, const char* mountName);
    // Registers the nodes of an opened reader; the caller keeps it alive until
    // RemoveReader.
    bool AddReader(ArchiveStorageReader* reader);
    bool RemoveReader(ArchiveStorageReader* reader);
    bool HasReaders();
    // The node name an entry path stands for.
    EngineString GetNodeName(const char* path) const;
    const EngineString& GetPrefix() const { return m_Prefix; }

    bool Open(FileSystemEntry& entry, int mode, uint32_t flags) override;
    bool Close(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry& entry, uint64_t size) override;
    uint64_t Size(FileSystemEntry& entry) override;

    // Only paths that begin with the prefix, as a whole path component.
    bool IsHandled(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry& entry) override;
    const char* GetName() override { return "Archive"; }
    bool GetParent(const char* path, EngineString& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDir(FileSystemEntry& entry) override;
    bool QueryEntryFlagA(FileSystemEntry& entry) override;
    bool IsSymLink(FileSystemEntry& entry) override;
    FileTime GetModificationTime(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override;
    bool QueryEntryFlagB(FileSystemEntry& entry) override;
    bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool CreateFile(FileSystemEntry& entry) override;
    bool CreateDir(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, int mode) override;
    bool Copy(FileSystemEntry& from, FileSystemEntry& to) override;
    // Error 15, so that a move falls back to copying.
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    FileEntryPair QueryEntryPair(FileSystemEntry& entry) override;
    bool ExistsUnlessFlagged(FileSystemEntry& entry, uint32_t flags) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, void* userData,
                   uint32_t filterFlags) override;
    bool QueryEntryFlagC(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader = nullptr;
        const ArchiveNode* node = nullptr;
    };
    // False for a node name that leaves the archive: empty, rooted, or with a
    // ".." component.
    static bool IsContainedNodeName(const char* name);

    void RegisterNodes(ArchiveStorageReader* reader);
    const NodeRef* FindNode(const char* path) const;
    bool StartsWithPrefix(const char* path) const;

    using NodeNames = std::map<EngineString, NodeRef, std::less<EngineString>,
                               LabelAllocator<std::pair<const EngineString, NodeRef>, kMemFile>>;
    struct PathHash
    {
        size_t operator()(const EngineString& text) const { return std::hash<std::string_view>()(text); }
    };
    using MountedPaths =
        std::unordered_map<EngineString, ArchiveStorageReader*, PathHash, std::equal_to<EngineString>,
                           LabelAllocator<std::pair<const EngineString, ArchiveStorageReader*>, kMemFile>>;

    EngineString m_Prefix;
    dynamic_array<ArchiveStorageReader*> m_Readers;
    MountedPaths m_MountedPaths;
    NodeNames m_NodeNames;
    mutable Mutex m_Lock;
};

// The handler FileSystem::MountPlayerDataArchive mounts "data.tavro3d"
// through: an ArchiveFileSystem allocated under kMemFile, or null (nothing
// left allocated) when the archive cannot be read.
FileSystemHandler* MountDataArchive(const char* mountPoint, const char* archivePath);
