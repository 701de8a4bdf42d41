#pragma once

#include "runtime/persistence/files/FileSystemHandler.h"

// Several handlers answering as one, the last added asked first: with the
// local handler and then the data archive added, archived files shadow loose
// files of the same path. A successful Open leaves the handler that opened the
// file as the entry's handler, so later I/O bypasses the chain.
class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();
    ~HandlerChain() override = default;

    // Appends a handler (not owned).
    void Add(FileSystemHandler* handler);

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
    const char* GetName() override { return "Chain"; }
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

private:
    // The handler (last added first) that has the entry, or null.
    FileSystemHandler* FirstHaving(FileSystemEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers;
};
