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

// Where a seek lands in a file of the given position and size (origin as for
// IFile::Seek). False, leaving target alone, for a place before the start or
// past the end; the end itself is a valid place.
bool ResolveSeekPosition(uint64_t position, uint64_t size, int64_t offset, int origin, uint64_t& target);

class FileSystemEntry;

// The accessor operations of a handler whose open entries hold an IFile in
// m_File (memory files, archive members, adapted file objects). Each fails
// (Tell answers 0, counts are 0) while the entry has no open file.
IFile* GetEntryFile(const FileSystemEntry& entry);
bool ReadEntryFileAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t& count);
bool ReadEntryFile(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count);
bool WriteEntryFileAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                      uint64_t& count);
bool WriteEntryFile(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count);
bool SeekEntryFile(FileSystemEntry& entry, int64_t offset, int origin);
uint64_t TellEntryFile(FileSystemEntry& entry);
bool TruncateEntryFile(FileSystemEntry& entry, uint64_t size);
