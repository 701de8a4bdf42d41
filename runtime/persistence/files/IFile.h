#pragma once

#include <cstdint>

// An open file object that is not a stream of the local file system: memory
// files and archive members. Positions and counts are bytes.
class IFile
{
public:
    virtual ~IFile() = default;

    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t& bytesRead) = 0;
    virtual bool Read(uint64_t size, void* destination, uint64_t& bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t& bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* source, uint64_t& bytesWritten) = 0;
    // FileSeekOrigin: 1 start, 2 current, 3 end (the offset counts back from the end).
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual uint64_t Tell() = 0;
    virtual bool SetSize(uint64_t size) = 0;
    virtual uint64_t Size() = 0;
    virtual bool Flush() = 0;
};
