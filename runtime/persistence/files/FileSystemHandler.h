#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/files/FileAccessorHandler.h"
#include "runtime/persistence/files/FileSystemTypes.h"

// A file handler: claims paths (IsHandled) and performs every operation on the
// entries it claims. A new handler derives from this class, answers IsHandled
// for its prefix, overrides what it serves and registers itself with
// FileSystem::RegisterHandler; what it does not override answers as below
// (mostly kFileErrorNotSupported in the entry, and false).
class FileSystemHandler : public FileAccessorHandler
{
public:
    ~FileSystemHandler() override = default;

    // I/O defaults: kFileErrorNotSupported and false (0 for Tell and Size).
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

    // Whether this handler claims the path.
    virtual bool IsHandled(const char* path) = 0;
    // Default: the path unchanged.
    virtual EngineString ToAbsolute(const char* path);
    // Default: false.
    virtual bool IsAbsolute(const char* path);
    // Default: this handler becomes the entry's handler and accessor handler.
    virtual void InitEntry(FileSystemEntry& entry);
    virtual void ReleaseEntry(FileSystemEntry& entry);
    virtual const char* GetName() = 0;
    virtual bool GetParent(const char* path, EngineString& parent);
    virtual const char* LastPathComponent(const char* path);
    virtual bool IsDir(FileSystemEntry& entry);
    // QueryEntryFlagA, QueryEntryFlagB, QueryEntryPair and QueryEntryFlagC are
    // per-entry queries of the handler interface that no handler of the system
    // answers beyond these defaults; what they would report is not known, so
    // they keep the interface's own names.
    virtual bool QueryEntryFlagA(FileSystemEntry& entry);
    virtual bool IsSymLink(FileSystemEntry& entry);
    virtual FileTime GetModificationTime(FileSystemEntry& entry);
    virtual bool IsLocked(FileSystemEntry& entry);
    virtual bool QueryEntryFlagB(FileSystemEntry& entry);
    virtual bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values);
    virtual bool CreateFile(FileSystemEntry& entry);
    virtual bool CreateDir(FileSystemEntry& entry);
    virtual bool Delete(FileSystemEntry& entry, bool recursive);
    // Default: Delete (entry, true), then true whatever it returned.
    virtual bool DeleteRecursive(FileSystemEntry& entry);
    virtual bool ResolveLink(FileSystemEntry& entry, FileSystemEntry& target);
    // FileLockMode; 8 unlocks.
    virtual bool Lock(FileSystemEntry& entry, int mode);
    virtual bool Copy(FileSystemEntry& from, FileSystemEntry& to);
    virtual bool Move(FileSystemEntry& from, FileSystemEntry& to);
    virtual FileEntryPair QueryEntryPair(FileSystemEntry& entry);
    virtual bool ExistsUnlessFlagged(FileSystemEntry& entry, uint32_t flags);
    // Appends the items below path to list; EnumerateSkipFlags filter them.
    virtual bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive,
                           void* userData, uint32_t filterFlags);
    virtual bool QueryEntryFlagC(FileSystemEntry& entry);
    virtual bool Exists(FileSystemEntry& entry);
};

// The skip rules of Enumerate, shared by every handler: true when an item of
// that name and kind is to be left out under the flags.
bool ShouldSkipEnumeratedItem(const char* name, bool isDirectory, bool isHidden, uint32_t filterFlags);
