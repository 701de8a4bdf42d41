#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/files/FileSystemTypes.h"

// The files folder's names, and how they fit together:
//   FileSystem          the one router: picks the handler that claims a path.
//   FileSystemEntry     a path and what the router found for it (its handler,
//                       its accessor handler, an open file object, an error).
//   FileSystemHandler   serves the entries it claims: local files
//                       (LocalFileSystemHandler, LocalFileSystemPosix), memory
//                       files (MemoryFileSystem), chained handlers (HandlerChain).
//   FileAccessorHandler the I/O half of a handler (read, write, seek on an
//                       open entry); EntryFileAccess forwards it to the entry's
//                       file object.
//   FileAccessor        an open file by entry, as engine code holds it for one
//                       transfer after another.
//   File                an owned open file by path, kept between transfers
//                       (asynchronous reads, block readers, caches).
//   IFile               a file object no local path names (MemoryFile over a
//                       MemoryFileData backing, archive members); IFileAdapter
//                       lets a FileAccessor use one directly.
//   IFileSystemShell    what the shell installs: its local handler and its
//                       documents and Library folders.

class FileSystemHandler;
class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;

// Builds the handler that serves the members of the player data archive under
// mountPoint, mounted from archivePath: a handler allocated with TavroNew under
// kMemFile, or null when the archive cannot be read (the function frees what it
// made). Tests pass their own to MountPlayerDataArchive.
using PlayerDataArchiveMounter = FileSystemHandler* (*)(const char* mountPoint, const char* archivePath);

// The one process-wide router of file access. Registered handlers are asked,
// last registered first, whether they claim a path; a path nobody claims goes
// to the default handler (the local handler, or the chain of data archive and
// local handler once the archive is mounted). Registration and the mount
// happen on the main thread at start-up and shutdown; lookups take no lock.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Appends a handler (not owned; null is ignored) / removes every occurrence.
    void RegisterHandler(FileSystemHandler* handler);
    void UnregisterHandler(FileSystemHandler* handler);
    FileSystemHandler* FindHandler(const char* path);

    // Unchanged when a registered handler calls it absolute, else the local
    // handler's absolute form.
    EngineString ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // The process-wide current directory (empty at start).
    static EngineString CurrentDirectory();
    // Returns the previous directory. A path too long for an entry is refused
    // with an error and the current directory stays as it was.
    static EngineString SetCurrentDirectory(const char* path);

    // Mounts the player data archive once, through an ArchiveFileSystem (or
    // what mount builds): archived files then shadow loose files of the same
    // path.
    void MountPlayerDataArchive(const char* mountPoint, const char* archivePath);
    void MountPlayerDataArchive(const char* mountPoint, const char* archivePath,
                                PlayerDataArchiveMounter mount);
    FileSystemHandler* GetDataArchiveHandler() const { return m_DataArchive; }

    // The "mem:/" file system; the first call registers it as a handler.
    MemoryFileSystem* AcquireMemoryFileSystem();

    bool Delete(const char* path, bool recursive);
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive,
                   uint32_t filterFlags);

    LocalFileSystemHandler* GetLocalHandler() const { return m_Local; }
    FileSystemHandler* GetDefaultHandler() const { return m_Default; }
    EngineString GetApplicationContentsPath();
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes);
    EngineString GetLocalAuxiliaryPath();

private:
    FileSystemHandler* m_Default;
    LocalFileSystemHandler* m_Local;
    FileSystemHandler* m_DataArchive;
    HandlerChain* m_Chain;
    MemoryFileSystem* m_MemoryFileSystem;
    dynamic_array<FileSystemHandler*> m_Handlers;
    Mutex m_Mutex;
    int32_t m_MemoryFileSystemUseCount;
};

// Creates the global file system (idempotent) / destroys it. GetFileSystem
// creates it on first use, so tools and tests need no start-up step.
void CreateFileSystem();
void DestroyFileSystem();
FileSystem& GetFileSystem();
