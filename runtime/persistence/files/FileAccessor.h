#pragma once

#include <cstdint>

#include "runtime/persistence/files/FileSystemEntry.h"

// An open file: a copy of the opened entry and whether it is open. Every
// operation goes to the entry's accessor handler; without one it fails. The
// destructor closes what is still open.
class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // FileOpenMode; the flags go to the handler.
    bool Open(const FileSystemEntry& entry, int mode, uint32_t flags = 0);
    bool Open(const char* path, int mode, uint32_t flags = 0);

    bool Read(uint64_t length, void* buffer, uint64_t& count);
    bool Write(uint64_t length, const void* data, uint64_t& count);
    bool ReadAt(uint64_t offset, uint64_t length, void* buffer, uint64_t& count);
    bool WriteAt(uint64_t offset, uint64_t length, const void* data, uint64_t& count);
    bool Seek(int64_t offset, int origin);
    uint64_t Tell();
    bool Truncate(uint64_t size);
    uint64_t Size();
    // True when not open.
    bool Close();

    bool IsOpen() const { return m_Open; }
    FileSystemEntry& Entry() { return m_Entry; }
    uint32_t Error() const { return m_Entry.m_Error; }

    // Takes a copy of an entry that a successful Lock left with an open file.
    void AdoptLockedEntry(const FileSystemEntry& entry);

private:
    FileSystemEntry m_Entry;
    bool m_Open;
};
