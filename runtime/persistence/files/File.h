#pragma once

#include <cstdint>

class FileAccessor;
class FileSystemEntry;

// An owned open file by path: the object that engine code (the asynchronous
// reads, the serialized-file block reader, the caches) keeps between
// transfers. Not copied; one thread at a time.
class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // FileOpenMode. With flag 2 a failed open is retried four times, 0.2 s apart.
    bool Open(const char* path, int mode, uint32_t flags = 0);
    bool OpenEntry(const FileSystemEntry& entry, int mode, uint32_t flags = 0);

    // Bytes read at the current position (0 on failure).
    uint64_t Read(void* buffer, uint64_t size);
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    // True only when all size bytes were written.
    bool Write(const void* buffer, uint64_t size);
    // FileLockMode: 1 shared, 2 exclusive, 8 unlock.
    bool Lock(int mode);
    uint64_t GetSize();
    // The offset after the last transfer made through this object.
    uint64_t GetPosition() const { return m_Position; }
    bool IsOpen() const;
    // True unless closing the open file failed (logged).
    bool Close();

private:
    FileSystemEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
