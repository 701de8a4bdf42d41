/*
 * Implements the local file handler on POSIX calls, with a C stream in the entry's m_File while a
 * file is open. Transfers go through that stream, except positioned reads, which use its
 * descriptor; buffered data is therefore flushed before the code looks at or changes the file
 * behind the stream's back. Questions about paths use the path alone and need no open file. Folder
 * walks remember the identities of the folders they are inside, so links cannot make them loop.
 * The application's folders derive from a path set by SetApplicationPath or from the HOME
 * variable.
 */
#include "runtime/persistence/files/LocalFileSystemPosix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/files/CopyMoveEntry.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileUtilities.h"

namespace
{
// Stream modes by FileOpenMode.
const char* const kStreamModes[] = {"rb", "wb", "r+b", "ab"};

// The text is read and written under the mutex and is always null-terminated, starting out empty.
struct ApplicationPathBuffer
{
    Mutex mutex;
    char text[kMaxPathLength] = {};
};

ApplicationPathBuffer& ApplicationPath()
{
    // Built on first use, so the path can be set or read even during static initialization.
    static ApplicationPathBuffer buffer;
    return buffer;
}

FILE* Stream(const FileSystemEntry& entry)
{
    return static_cast<FILE*>(entry.m_File);
}

// The stream's error indicator after a transfer: kFileErrorNone, or kFileErrorAccessDenied when set. The
// indicator is cleared so that a later transfer reports only its own failure.
uint32_t TakeStreamError(FILE* stream)
{
    if (std::ferror(stream) == 0)
        return kFileErrorNone;
    std::clearerr(stream);
    return kFileErrorAccessDenied;
}

// Directory identities on the path of an ongoing enumeration or lock query, so
// that symbolic links leading back into a folder being walked are not followed.
using DirectoryIdentity = std::pair<dev_t, ino_t>;
using DirectoryIdentitySet =
    std::set<DirectoryIdentity, std::less<DirectoryIdentity>, LabelAllocator<DirectoryIdentity, kMemFile>>;

// Points to the set on the stack of the outermost IsLocked call of this thread, and is null
// between queries. The recursion runs through IsPathLocked, which takes just a path, so the set
// cannot be passed as an argument.
thread_local DirectoryIdentitySet* t_LockQueryAncestors = nullptr;

// Appends to list and returns false when this folder or, in a recursive walk, one below it cannot
// be opened. Items added before the failure stay in the list.
bool EnumerateDirectory(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive,
                        uint32_t filterFlags, DirectoryIdentitySet& ancestors)
{
    DIR* directory = opendir(path);
    if (directory == nullptr)
        return false;
    struct stat own;
    bool haveIdentity = stat(path, &own) == 0;
    // Device and inode together identify a folder whatever path or link led to it.
    if (haveIdentity)
        ancestors.insert({own.st_dev, own.st_ino});

    EngineString base(path);
    // Avoids a doubled slash: "/a" becomes "/a/", while "/" stays as it is.
    if (base.empty() || base.back() != '/')
        base.push_back('/');

    bool ok = true;
    while (struct dirent* item = readdir(directory))
    {
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        EngineString itemPath = base + name;
        // The limit has to leave room for the terminator, so the longest path kept has
        // kMaxPathLength - 1 characters.
        if (itemPath.size() >= kMaxPathLength)
        {
            ReportMessageFormat(
                kLogModeError, 0, __LINE__,
                "Enumerate: leaving out an item whose path is too long (%zu characters): %.80s...",
                itemPath.size(), itemPath.c_str());
            continue;
        }
        struct stat status;
        // stat follows a link and lstat does not, so a link to a folder is marked both as a
        // directory and as a link. For a link whose target is gone stat fails, and it is listed as
        // a plain item with a default time.
        bool haveStatus = stat(itemPath.c_str(), &status) == 0;
        struct stat linkStatus;
        bool isLink = lstat(itemPath.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        bool isDirectory = haveStatus && S_ISDIR(status.st_mode);
        bool isHidden = name[0] == '.';
        // A folder skipped here is not entered either, so its contents are left out as well.
        if (ShouldSkipEnumeratedItem(name, isDirectory, isHidden, filterFlags))
            continue;

        // The new slot holds no valid values until the assignment below. The recursive call
        // further down may grow the list and move its items, so info must not be used after it.
        FileEntryInfo& info = list.emplace_back_uninitialized();
        info = FileEntryInfo();
        std::memcpy(info.path, itemPath.c_str(), itemPath.size() + 1);
        info.isDirectory = isDirectory;
        info.isLink = isLink;
        info.isHidden = isHidden;
        if (haveStatus)
            info.modificationTime = FileTimeFromSeconds(int64_t(status.st_mtime));

        if (isDirectory && recursive)
        {
            // If /a/b/link points to /a, the link itself is listed but not entered. A link to a
            // folder that is not on the current path is walked, even if that folder was listed
            // before.
            if (ancestors.count({status.st_dev, status.st_ino}) != 0)
            {
                ReportMessageFormat(kLogModeWarningWithPosition, 0, __LINE__,
                                    "Enumerate: not following '%s': it leads back into a folder being listed",
                                    itemPath.c_str());
                continue;
            }
            if (!EnumerateDirectory(itemPath.c_str(), list, recursive, filterFlags, ancestors))
            {
                ok = false;
                // Leaves the loop rather than the function, so that the identity is removed and
                // the directory closed below.
                break;
            }
        }
    }
    // The set holds just the folders now being walked; leaving this one in would block other links
    // to it later in the walk.
    if (haveIdentity)
        ancestors.erase({own.st_dev, own.st_ino});
    closedir(directory);
    return ok;
}
} // namespace

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeLookedUp(false) {}

uint32_t LocalFileSystemPosix::ErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return kFileErrorNone;
    case EPERM:
    case EACCES:
        return kFileErrorAccessDenied;
    case ENOENT:
        return kFileErrorNotFound;
    // rename gives this error when source and destination are on different volumes.
    case EXDEV:
        return kFileErrorCrossHandler;
    default:
        return kFileErrorOther;
    }
}

// The entry is claimed and its m_File cleared before anything can fail. An entry that is still
// open must be closed first, or its stream is lost.
bool LocalFileSystemPosix::Open(FileSystemEntry& entry, int mode, uint32_t)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    entry.m_File = nullptr;
    // The mode is used as an index into kStreamModes, so it must be checked before use.
    if (mode < kFileOpenRead || mode > kFileOpenAppend)
    {
        entry.m_Error = kFileErrorOther;
        return false;
    }
    FILE* stream = std::fopen(entry.m_Path, kStreamModes[mode]);
    // "r+b" does not create a missing file, so "w+b" is tried after it. It must come second,
    // because it empties a file that exists.
    if (stream == nullptr && mode == kFileOpenReadWrite)
        stream = std::fopen(entry.m_Path, "w+b");
    if (stream == nullptr)
    {
        entry.m_Error = ErrorFromErrno(errno);
        return false;
    }
    // Where a stream opened for appending starts out is up to the C library; the seek makes Tell
    // report the end of the file before the first write.
    if (mode == kFileOpenAppend)
        fseeko(stream, 0, SEEK_END);
    entry.m_File = stream;
    entry.m_Error = kFileErrorNone;
    return true;
}

bool LocalFileSystemPosix::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer,
                                  uint64_t& count)
{
    count = 0;
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    // Positioned reads go straight to the descriptor; the stream's buffer is
    // flushed first and its position left after the bytes read, as a seek and
    // read would leave it.
    std::fflush(stream);
    int descriptor = fileno(stream);
    char* out = static_cast<char*>(buffer);
    bool failed = false;
    // pread may deliver less than asked, for example 6 bytes of 10, and the loop then asks for the
    // other 4 at offset + 6.
    while (count < length)
    {
        ssize_t got = pread(descriptor, out + count, size_t(length - count), off_t(offset + count));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        // The end of the file is not an error: reading 20 bytes at offset 90 of a 100-byte file
        // succeeds with a count of 10. A read that starts at the end succeeds with 0.
        if (got == 0)
            break;
        count += uint64_t(got);
    }
    fseeko(stream, off_t(offset + count), SEEK_SET);
    entry.m_Error = failed ? uint32_t(kFileErrorAccessDenied) : uint32_t(kFileErrorNone);
    return !failed;
}

bool LocalFileSystemPosix::Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count)
{
    count = 0;
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    count = std::fread(buffer, 1, size_t(length), stream);
    entry.m_Error = TakeStreamError(stream);
    // Unlike ReadAt, a read that gets nothing returns false, with the error left at kFileErrorNone
    // to mark the end of the file. A short read that got some bytes returns true.
    return entry.m_Error == kFileErrorNone && count > 0;
}

bool LocalFileSystemPosix::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                                   uint64_t& count)
{
    count = 0;
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    if (fseeko(stream, off_t(offset), SEEK_SET) != 0)
    {
        entry.m_Error = ErrorFromErrno(errno);
        return false;
    }
    // Write continues from the position just set, so the stream ends up after the bytes written.
    return Write(entry, length, data, count);
}

bool LocalFileSystemPosix::Write(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count)
{
    count = 0;
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    // The bytes may still sit in the stream's buffer after this, so a full disk may show up no
    // earlier than the next flush or Close.
    count = std::fwrite(data, 1, size_t(length), stream);
    entry.m_Error = TakeStreamError(stream);
    return entry.m_Error == kFileErrorNone;
}

bool LocalFileSystemPosix::Close(FileSystemEntry& entry)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return true;
    entry.m_Error = kFileErrorNone;
    // fclose ends the stream even when it reports failure, so the entry must drop the pointer
    // first and the close must not be repeated.
    entry.m_File = nullptr;
    if (std::fclose(stream) != 0)
    {
        entry.m_Error = ErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileSystemEntry& entry, int64_t offset, int origin)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    int whence = origin == kFileSeekCurrent ? SEEK_CUR : origin == kFileSeekEnd ? SEEK_END : SEEK_SET;
    return fseeko(stream, off_t(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Tell(FileSystemEntry& entry)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return 0;
    off_t position = ftello(stream);
    return position < 0 ? 0 : uint64_t(position);
}

bool LocalFileSystemPosix::Truncate(FileSystemEntry& entry, uint64_t size)
{
    // Bytes still in the buffer would otherwise be written after the cut and could make the file
    // longer again.
    if (FILE* stream = Stream(entry))
        std::fflush(stream);
    return truncate(entry.m_Path, off_t(size)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileSystemEntry& entry)
{
    // stat sees just what has reached the file: with 100 bytes there and 20 appended ones in the
    // buffer, the answer would be 100 instead of 120.
    if (FILE* stream = Stream(entry))
        std::fflush(stream);
    struct stat status;
    if (stat(entry.m_Path, &status) != 0)
        return 0;
    return uint64_t(status.st_size);
}

bool LocalFileSystemPosix::IsHandled(const char*)
{
    return true;
}

EngineString LocalFileSystemPosix::GetHomeFolder()
{
    AutoLock lock(m_HomeMutex);
    if (!m_HomeLookedUp)
    {
        // Set before the lookup, so it happens once per handler; later changes of HOME are not
        // seen.
        m_HomeLookedUp = true;
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
        {
            struct passwd entry;
            struct passwd* found = nullptr;
            char buffer[4096];
            if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr)
                home = found->pw_dir;
        }
        if (home != nullptr)
            m_HomeFolder.assign(home);
    }
    return m_HomeFolder;
}

// With a home folder of /home/u, "~/x" becomes "/home/u/x". Other relative paths are placed under
// the file system's current directory, and null is treated as an empty path.
EngineString LocalFileSystemPosix::ToAbsolute(const char* path)
{
    if (IsAbsolute(path))
        return EngineString(path);
    if (path != nullptr && path[0] == '~')
        return GetHomeFolder() + (path + 1);
    return PathAppend(FileSystem::CurrentDirectory(), path != nullptr ? path : "");
}

bool LocalFileSystemPosix::IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemPosix::InitEntry(FileSystemEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

void LocalFileSystemPosix::ReleaseEntry(FileSystemEntry&) {}

bool LocalFileSystemPosix::GetParent(const char* path, EngineString& parent)
{
    EngineString cleaned(path != nullptr ? path : "");
    ConvertBackslashesToSlashes(cleaned);
    // Trailing slashes go first, so "/a/b/" gives "/a" and not "/a/b". For "/a" the parent is
    // empty and the result true; for "a" the result is false and parent is unchanged.
    while (!cleaned.empty() && cleaned.back() == '/')
        cleaned.pop_back();
    size_t slash = cleaned.rfind('/');
    if (slash == EngineString::npos)
        return false;
    parent.assign(cleaned, 0, slash);
    return true;
}

const char* LocalFileSystemPosix::LastPathComponent(const char* path)
{
    // A backslash counts only if there is no slash at all. The result points into path, or to its
    // terminator when the path ends in the separator, and is valid no longer than path is.
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        slash = std::strrchr(path, '\\');
    return slash != nullptr ? slash + 1 : path;
}

bool LocalFileSystemPosix::IsDir(FileSystemEntry& entry)
{
    struct stat status;
    // Follows links, so a link to a folder is a folder here; Delete also asks IsSymLink to tell
    // the two apart.
    return stat(entry.m_Path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::QueryEntryFlagA(FileSystemEntry&)
{
    return false;
}

bool LocalFileSystemPosix::IsSymLink(FileSystemEntry& entry)
{
    struct stat status;
    return lstat(entry.m_Path, &status) == 0 && S_ISLNK(status.st_mode);
}

FileTime LocalFileSystemPosix::GetModificationTime(FileSystemEntry& entry)
{
    struct stat status;
    if (stat(entry.m_Path, &status) != 0)
        return FileTime();
    return FileTimeFromSeconds(int64_t(status.st_mtime));
}

// A folder counts as locked when an item in it, at any depth, does. A file is tested by briefly
// taking an exclusive lock on it.
bool LocalFileSystemPosix::IsLocked(FileSystemEntry& entry)
{
    if (DirectoryExistsAtPath(entry.m_Path))
    {
        // Nested queries of subfolders share one ancestor set, so a link back
        // into a folder being asked about ends the walk instead of looping.
        DirectoryIdentitySet ownSet;
        bool outermost = t_LockQueryAncestors == nullptr;
        DirectoryIdentitySet& ancestors = outermost ? ownSet : *t_LockQueryAncestors;
        struct stat status;
        if (stat(entry.m_Path, &status) != 0)
            return false;
        DirectoryIdentity identity{status.st_dev, status.st_ino};
        // An enclosing query is already checking this folder. The returns up to here leave
        // t_LockQueryAncestors as it was, so there is nothing to undo.
        if (ancestors.count(identity) != 0)
            return false;
        ancestors.insert(identity);
        t_LockQueryAncestors = &ancestors;

        EngineStringSet paths;
        ListDirectory(entry.m_Path, 0, paths);
        bool locked = false;
        for (const EngineString& path : paths)
            if (IsPathLocked(path.c_str()))
            {
                locked = true;
                break;
            }
        ancestors.erase(identity);
        // The set lives in this call's frame, so the pointer must be cleared before returning.
        if (outermost)
            t_LockQueryAncestors = nullptr;
        return locked;
    }
    struct stat status;
    // A path that does not exist is not locked; without this test the failed Open below would
    // report it as locked.
    if (stat(entry.m_Path, &status) != 0)
        return false;
    // The test runs on a copy, so a stream that entry has open, and its error, are left alone.
    FileSystemEntry copy(entry);
    if (!Open(copy, kFileOpenRead, 0))
        return true;
    int descriptor = fileno(Stream(copy));
    // LOCK_NB makes the call fail at once instead of waiting for the holder. The lock belongs to
    // the opened file, so one held through another stream of this same process is noticed too.
    bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(descriptor, LOCK_UN);
    Close(copy);
    return locked;
}

bool LocalFileSystemPosix::QueryEntryFlagB(FileSystemEntry&)
{
    return false;
}

bool LocalFileSystemPosix::SetFileFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateFile(FileSystemEntry& entry)
{
    // An existing file is emptied. The stream is closed again, so the entry itself stays unopened.
    FILE* stream = std::fopen(entry.m_Path, "w");
    if (stream == nullptr)
        return false;
    std::fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateDir(FileSystemEntry& entry)
{
    // Fails when something already exists at the path or the parent is missing.
    return mkdir(entry.m_Path, 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileSystemEntry& entry, bool recursive)
{
    if (IsDir(entry))
    {
        bool isLink = IsSymLink(entry);
        // A link to a folder is not entered: the unlink below removes the link and leaves the
        // folder it points to untouched.
        if (recursive && !isLink)
        {
            dynamic_array<FileEntryInfo> children(kMemFile);
            // The children are collected before the first one is deleted, so the folder does not
            // change while it is being read.
            Enumerate(entry.m_Path, children, false, nullptr, 0);
            for (const FileEntryInfo& child : children)
            {
                FileSystemEntry childEntry(child.path);
                if (childEntry.m_Handler != nullptr)
                    childEntry.m_Handler->Delete(childEntry, true);
            }
        }
        if (!isLink)
            return rmdir(entry.m_Path) == 0;
    }
    return unlink(entry.m_Path) == 0;
}

bool LocalFileSystemPosix::DeleteRecursive(FileSystemEntry& entry)
{
    // The outcome is dropped; a caller that needs it uses Delete with recursive set.
    Delete(entry, true);
    return true;
}

bool LocalFileSystemPosix::ResolveLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    if (!IsSymLink(entry))
    {
        target.Set(entry.m_Path);
        return true;
    }
    char text[1024];
    ssize_t length = readlink(entry.m_Path, text, sizeof(text));
    // readlink adds no terminator and cuts long text silently. A result that fills the buffer may
    // be cut and leaves no room for the terminator, so 1023 bytes is the longest target accepted.
    if (length < 0 || size_t(length) >= sizeof(text))
        return false;
    text[length] = '\0';
    return target.Set(text);
}

// The lock lasts as long as the entry's stream, so a successful call leaves the entry open and
// unlocking closes it. It never waits: a lock held elsewhere makes it fail.
bool LocalFileSystemPosix::Lock(FileSystemEntry& entry, int mode)
{
    if (mode == kFileLockUnlock)
    {
        FILE* stream = Stream(entry);
        if (stream == nullptr || flock(fileno(stream), LOCK_UN) != 0)
            return false;
        return Close(entry);
    }
    // Opening for reading and writing creates a missing file, so locking a new path leaves an
    // empty file behind.
    if (Stream(entry) == nullptr && !Open(entry, kFileOpenReadWrite, 0))
        return false;
    int operation = (mode == kFileLockShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (flock(fileno(Stream(entry)), operation) == 0)
        return true;
    // Also closes a stream that was open before the call.
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::Copy(FileSystemEntry& from, FileSystemEntry& to)
{
    return StreamCopy(from, to);
}

bool LocalFileSystemPosix::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    EngineString source = ToAbsolute(from.m_Path);
    EngineString destination = ToAbsolute(to.m_Path);
    // An existing destination file is replaced. A move to another volume fails with
    // kFileErrorCrossHandler in from.m_Error, which sets it apart from other failures.
    int result = std::rename(source.c_str(), destination.c_str());
    from.m_Error = result == 0 ? uint32_t(kFileErrorNone) : ErrorFromErrno(errno);
    return from.m_Error == kFileErrorNone;
}

FileEntryPair LocalFileSystemPosix::QueryEntryPair(FileSystemEntry&)
{
    return FileEntryPair();
}

bool LocalFileSystemPosix::ExistsUnlessFlagged(FileSystemEntry& entry, uint32_t flags)
{
    // With the lowest bit set the answer is false even for a file that exists; other bits have no
    // effect, so flags of 2 give the same result as Exists.
    if ((flags & 1) != 0)
        return false;
    return Exists(entry);
}

bool LocalFileSystemPosix::Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive,
                                     void*, uint32_t filterFlags)
{
    DirectoryIdentitySet ancestors;
    return EnumerateDirectory(path, list, recursive, filterFlags, ancestors);
}

bool LocalFileSystemPosix::QueryEntryFlagC(FileSystemEntry& entry)
{
    entry.m_Error = kFileErrorNotSupported;
    return false;
}

bool LocalFileSystemPosix::Exists(FileSystemEntry& entry)
{
    // Follows links, so a link whose target is gone does not exist here although IsSymLink answers
    // true for it.
    return access(entry.m_Path, F_OK) == 0;
}

// Null clears the path. One that does not fit with its terminator is refused with an error, and
// the earlier path stays.
void LocalFileSystemPosix::SetApplicationPath(const char* path)
{
    ApplicationPathBuffer& buffer = ApplicationPath();
    AutoLock lock(buffer.mutex);
    size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length >= kMaxPathLength)
    {
        ErrorString("Application path not set: the path is too long");
        return;
    }
    std::memcpy(buffer.text, path != nullptr ? path : "", length + 1);
}

EngineString LocalFileSystemPosix::GetLocalApplicationPath()
{
    ApplicationPathBuffer& buffer = ApplicationPath();
    AutoLock lock(buffer.mutex);
    // The copy is made while the lock is held, so a later SetApplicationPath cannot change it
    // under the caller.
    return EngineString(buffer.text);
}

EngineString LocalFileSystemPosix::GetLocalContentsPath()
{
    return PathParentFolder(GetLocalApplicationPath());
}

EngineString LocalFileSystemPosix::GetLocalManagedPath()
{
    return PathAppend(GetLocalDataPath(), "Managed");
}

EngineString LocalFileSystemPosix::GetLocalDataPath()
{
    // For an application path of /apps/game/run the contents folder is /apps/game and the data
    // folder /apps/game/Data.
    return PathAppend(GetLocalContentsPath(), "Data");
}

EngineString LocalFileSystemPosix::GetLocalCachePath()
{
    EngineString persistent = GetLocalPersistentPath();
    // Without this test "Caches" would be appended to an empty path and no longer name a place
    // under the persistent folder.
    if (persistent.empty())
        return EngineString();
    EngineString caches = PathAppend(persistent, "Caches");
    CreateDirectory(caches.c_str());
    return caches;
}

EngineString LocalFileSystemPosix::GetLocalPersistentPath()
{
    return GetLocalUserConfigPath();
}

EngineString LocalFileSystemPosix::GetLocalUserConfigPath()
{
    // Reads HOME on each call and does not use GetHomeFolder, so without HOME the result is empty.
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return EngineString();
    EngineString folder = PathAppend(home, ".config/tavro3d");
    if (!DirectoryExistsAtPath(folder.c_str()))
    {
        ConsolePrintf("Creating user config folder: %s\n", folder.c_str());
        // Only the owner gets access to the folder.
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

EngineString LocalFileSystemPosix::GetLocalAuxiliaryPath()
{
    return EngineString();
}

bool LocalFileSystemPosix::GetLocalAuxiliaryFlag()
{
    return false;
}

bool LocalFileSystemPosix::GetLocalFreeSpace(const char* path, uint64_t& bytes)
{
    struct statvfs volume;
    if (statvfs(path, &volume) != 0)
    {
        ConsolePrintf("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    // f_bavail counts blocks that an ordinary user may fill, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000. Both are widened first so that the product is computed in 64 bits.
    // On failure bytes is left unchanged.
    bytes = uint64_t(volume.f_bavail) * uint64_t(volume.f_frsize);
    return true;
}
