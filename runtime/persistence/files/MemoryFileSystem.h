#pragma once

#include <map>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/files/EntryFileAccess.h"
#include "runtime/persistence/files/FileSystemHandler.h"

class MemoryFileData;

// Files and folders that live only in memory, under a path prefix ("mem:/" for
// the one the file system owns). Paths fold to keys: the text after the
// prefix, leading "/" and one trailing "/" removed, A-Z lowered, so
// "mem:/Data/A.bin" and "mem:data/a.bin" name one file. Several readers may
// share a file; a writer excludes new readers and other writers. Backings are
// reference counted, so deleting or replacing a file never invalidates an
// open one. One mutex guards the tree; I/O on open files does not take it.
class MemoryFileSystem : public EntryFileAccess<FileSystemHandler>
{
public:
    // One trailing "/" of the prefix is dropped ("mem:/" is stored as "mem:").
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    bool Open(FileSystemEntry& entry, int mode, uint32_t flags) override;
    bool Close(FileSystemEntry& entry) override;
    uint64_t Size(FileSystemEntry& entry) override;

    bool IsHandled(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void InitEntry(FileSystemEntry& entry) override;
    void ReleaseEntry(FileSystemEntry& entry) override;
    const char* GetName() override { return "Memory"; }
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
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    FileEntryPair QueryEntryPair(FileSystemEntry& entry) override;
    bool ExistsUnlessFlagged(FileSystemEntry& entry, uint32_t flags) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, void* userData,
                   uint32_t filterFlags) override;
    bool QueryEntryFlagC(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

    // The key a path names.
    EngineString MakeKey(const char* path) const;
    const EngineString& Prefix() const { return m_Prefix; }

private:
    enum NodeState : int
    {
        kNodeOpenForReading = 1,
        kNodeOpenForWriting = 2,
        kNodeIdle = 8,
    };
    struct Node
    {
        MemoryFileData* data = nullptr; // null for a folder
        FileTime time;
        int state = kNodeIdle;
    };
    using NodeMap = std::map<EngineString, Node, std::less<EngineString>,
                             LabelAllocator<std::pair<const EngineString, Node>, kMemFile>>;

    Node* FindNode(const EngineString& key);
    // Erases the node and drops its backing reference.
    void EraseNode(NodeMap::iterator it);

    NodeMap m_Nodes;
    Mutex m_Mutex;
    EngineString m_Prefix;
};
