/*
 * Declares the POSIX implementation of the LocalFileSystemHandler interface. State travels in the
 * FileSystemEntry: Open leaves the stream there, the read, write and seek calls work on it, and
 * Close ends its use. Most calls answer with a bool and hand back sizes or counts through
 * reference parameters. Beyond its base, the object holds only the home folder lookup, while the
 * application path is static and shared by the whole process.
 */
#pragma once

#include "runtime/foundation/threads/Mutex.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"

// Local files over the POSIX C library: stdio streams for open files (the
// entry's file handle is the FILE*), stat, opendir, flock, statvfs, rename.
// Failures leave the reason in the entry's error code (see
// ErrorFromErrno); nothing is logged except the folder-creation and statvfs
// console lines.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();
    // Open streams belong to their entries, not to this object, so destroying it closes none of
    // them.
    ~LocalFileSystemPosix() override = default;

    bool Open(FileSystemEntry& entry, int mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                uint64_t& count) override;
    // On a stream open for both directions, C requires a flush or a seek between a write and a
    // following read.
    bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                 uint64_t& count) override;
    // stdio buffers output, so a write can succeed here and its disk error first show when the
    // stream is flushed or closed.
    bool Write(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count) override;
    // fclose ends the stream even when it reports an error, so the old FILE* must not be used
    // again either way.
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
    const char* GetName() override { return "Local"; }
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
    // flock locks are advisory: they bind only those who also call flock, and they end with the
    // open file they were taken on.
    bool Lock(FileSystemEntry& entry, int mode) override;
    bool Copy(FileSystemEntry& from, FileSystemEntry& to) override;
    // rename works within one file system; across two it fails with EXDEV, which ErrorFromErrno
    // turns into 10.
    bool Move(FileSystemEntry& from, FileSystemEntry& to) override;
    FileEntryPair QueryEntryPair(FileSystemEntry& entry) override;
    bool ExistsUnlessFlagged(FileSystemEntry& entry, uint32_t flags) override;
    // Directory reads come in no fixed order, so a caller that needs sorted results must sort the
    // list.
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, void* userData,
                   uint32_t filterFlags) override;
    bool QueryEntryFlagC(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

    EngineString GetLocalApplicationPath() override;
    EngineString GetLocalContentsPath() override;
    EngineString GetLocalManagedPath() override;
    EngineString GetLocalDataPath() override;
    EngineString GetLocalCachePath() override;
    EngineString GetLocalPersistentPath() override;
    EngineString GetLocalUserConfigPath() override;
    EngineString GetLocalAuxiliaryPath() override;
    bool GetLocalAuxiliaryFlag() override;
    // statvfs counts in blocks, so bytes are a product: 1000 blocks of 4096 bytes make 4096000.
    bool GetLocalFreeSpace(const char* path, uint64_t& bytes) override;

    // The process-wide application path that GetLocalApplicationPath answers.
    static void SetApplicationPath(const char* path);
    // HOME, else the user database's home folder; looked up once.
    EngineString GetHomeFolder();

    // errno to FileSystemEntryError: EPERM/EACCES 9, ENOENT 1, EXDEV 10, others 14.
    static uint32_t ErrorFromErrno(int error);

private:
    Mutex m_HomeMutex;
    // Kept apart from the string, so an empty folder can be told from one not looked up yet.
    bool m_HomeLookedUp;
    EngineString m_HomeFolder;
};
