#pragma once

#include <cstdint>

#include "runtime/persistence/files/FileSystemTypes.h"

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;
class IFile;

// A path turned into something the file system can act on: the handler that
// claims the path, the handler that performs I/O for it and, while open, the
// handler's file handle. Every operation is a call on the handler. An entry
// lives on the stack of one operation and is used by one thread.
class FileSystemEntry
{
public:
    FileSystemEntry();
    explicit FileSystemEntry(const char* path);
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    // Clears the entry and binds it to the handler claiming the path. A path of
    // kMaxPathLength characters or more is refused with an error: the entry
    // then has no handler and every operation on it fails.
    bool Set(const char* path);

    const char* Path() const { return m_Path; }

    bool Exists() const;
    bool IsDir() const;
    bool IsExistingDirectory() const;
    bool CreateDir();
    bool Delete(bool recursive);
    bool SetFileFlags(uint32_t mask, uint32_t values);
    bool IsLocked();
    uint64_t Size();
    // After the last "/" (else after the last "\"), else the whole path.
    const char* LastPathComponent() const;
    // The handler's Lock; on success a given accessor receives a copy of the
    // entry with its open file.
    bool Lock(int mode, FileAccessor* accessor);

    // Handlers read and write these directly.
    char m_Path[kMaxPathLength];
    FileSystemHandler* m_Handler;
    FileAccessorHandler* m_AccessorHandler;
    void* m_File;     // the handler's open-file handle, null when closed
    uint32_t m_Error; // FileSystemEntryError of the last failed operation
    // Set only on the entry that CreateFileEntryFromFile made: it frees the
    // adapter (and the file, when asked) with the entry. Copies do not own.
    bool m_OwnsAdapter;

private:
    void Reset();
    void ReleaseOwned();
};
