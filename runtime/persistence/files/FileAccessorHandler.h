#pragma once

#include <cstdint>

class FileSystemEntry;

// The I/O half of a file handler: operations on an entry's open file. Offsets
// and counts are bytes; results report success; failures leave the reason in
// the entry's error code.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() = default;

    // Opens the entry's file (FileOpenMode); the handler becomes the entry's
    // handler and accessor handler and stores its file handle in the entry.
    virtual bool Open(FileSystemEntry& entry, int mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                        uint64_t& count) = 0;
    virtual bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count) = 0;
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                         uint64_t& count) = 0;
    virtual bool Write(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count) = 0;
    virtual bool Close(FileSystemEntry& entry) = 0;
    // FileSeekOrigin: 1 start, 2 current, 3 end.
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, int origin) = 0;
    virtual uint64_t Tell(FileSystemEntry& entry) = 0;
    virtual bool Truncate(FileSystemEntry& entry, uint64_t size) = 0;
    virtual uint64_t Size(FileSystemEntry& entry) = 0;
};
