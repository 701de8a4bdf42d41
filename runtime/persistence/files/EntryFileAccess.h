#pragma once

#include "runtime/persistence/files/IFile.h"

class FileSystemEntry;

// The accessor operations of a handler whose open entries carry a file object
// (entry.m_File): each one goes straight to that object. Handlers that keep
// their data in file objects (memory files, archive nodes, adapted files)
// derive through this and write only what differs.
template <class Base> class EntryFileAccess : public Base
{
public:
    using Base::Base;

    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                uint64_t& count) override
    {
        return ReadEntryFileAt(entry, offset, length, buffer, count);
    }
    bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count) override
    {
        return ReadEntryFile(entry, length, buffer, count);
    }
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                 uint64_t& count) override
    {
        return WriteEntryFileAt(entry, offset, length, data, count);
    }
    bool Write(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count) override
    {
        return WriteEntryFile(entry, length, data, count);
    }
    bool Seek(FileSystemEntry& entry, int64_t offset, int origin) override
    {
        return SeekEntryFile(entry, offset, origin);
    }
    uint64_t Tell(FileSystemEntry& entry) override { return TellEntryFile(entry); }
    bool Truncate(FileSystemEntry& entry, uint64_t size) override { return TruncateEntryFile(entry, size); }
};
