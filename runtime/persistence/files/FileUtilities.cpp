/*
 * Offers path-based helpers for callers that do not want to handle entries or accessors
 * themselves. Each call builds a short-lived FileSystemEntry or FileAccessor, or asks the global
 * file system directly, and keeps nothing afterwards. The existence checks and CreateDirectory
 * first make the path absolute, while the read, write and delete helpers pass it on as given.
 * Failures come back as false, zero or an empty string, in some cases with a logged message.
 */
#include "runtime/persistence/files/FileUtilities.h"

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/system/GUID.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileSystemHandler.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"

bool DirectoryExistsAtPath(const char* path)
{
    EngineString absolute = GetFileSystem().ToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    return entry.m_Handler != nullptr && entry.m_Handler->IsDir(entry) && entry.m_Handler->Exists(entry);
}

bool FileExistsAtPath(const char* path)
{
    EngineString absolute = GetFileSystem().ToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    // A directory is not a file here, so a path that names one gives false even though it exists.
    if (entry.m_Handler == nullptr || entry.m_Handler->IsDir(entry))
        return false;
    return entry.m_Handler->Exists(entry);
}

bool PathIsAbsolute(const char* path)
{
    return GetFileSystem().IsAbsolutePath(path);
}

EngineString PathToAbsolute(const char* path)
{
    return GetFileSystem().ToAbsolutePath(path);
}

bool ListDirectory(const char* path, uint32_t skipFlags, EngineStringSet& paths)
{
    dynamic_array<FileEntryInfo> items(kMemFile);
    GetFileSystem().Enumerate(path, items, false, skipFlags);
    // Adds to the set without clearing it, so one set can gather several directories.
    for (const FileEntryInfo& item : items)
        paths.insert(EngineString(item.path));
    return true;
}

bool ReadWholeFile(EngineString& text, const char* path)
{
    FileSystemEntry entry(path);
    // The size is taken before opening and fixes how much is read: bytes appended later are not
    // picked up, and a file that has shrunk shows as a short count and fails below.
    uint64_t size = entry.Size();
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead))
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Could not open file '%s' for reading (error %u)",
                            path, accessor.Error());
        return false;
    }
    text.resize(size);
    uint64_t count = 0;
    bool ok = true;
    // An empty file skips the read and succeeds, since count and size are both 0.
    if (size != 0)
        ok = accessor.Read(size, text.data(), count);
    accessor.Close();
    if (!ok || count != size)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Reading file '%s' failed: %llu of %llu bytes read",
                            path, (unsigned long long)count, (unsigned long long)size);
        // Partial content is not handed out. A failed open, by contrast, returns earlier and
        // leaves text as the caller passed it.
        text.clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, uint64_t size, const char* path)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFileOpenWrite))
        return false;
    uint64_t count = 0;
    // A short write counts as failure. The open has already emptied the file by then, so its
    // former content is gone either way.
    bool ok = accessor.Write(size, data, count) && count == size;
    accessor.Close();
    return ok;
}

bool DeletePathRecursive(const char* path)
{
    FileSystemEntry entry(path);
    return entry.m_Handler != nullptr && entry.m_Handler->Delete(entry, true);
}

bool CreateDirectory(const char* path)
{
    EngineString absolute = GetFileSystem().ToAbsolutePath(path);
    FileSystemEntry entry(absolute.c_str());
    if (entry.m_Handler == nullptr)
        return false;
    // An existing directory counts as success, while a file of that name makes the call fail.
    if (entry.m_Handler->Exists(entry))
        return entry.m_Handler->IsDir(entry);
    if (entry.m_Handler->CreateDir(entry))
        return true;
    ConsolePrintf("CreateDirectory '%s' failed: %s\n", absolute.c_str(),
                  GetFileSystem().GetLocalHandler()->GetLocalAuxiliaryPath().c_str());
    return false;
}

uint64_t GetFileLength(const char* path)
{
    FileSystemEntry entry(path);
    // 0 stands for an empty file and also for a path that no handler claims, so it does not prove
    // that the file exists.
    return entry.Size();
}

bool SetFileFlagsAtPath(const char* path, uint32_t mask, uint32_t values)
{
    FileSystemEntry entry(path);
    return entry.m_Handler != nullptr && entry.m_Handler->SetFileFlags(entry, mask, values);
}

bool IsPathLocked(const char* path)
{
    FileSystemEntry entry(path);
    return entry.m_Handler != nullptr && entry.m_Handler->IsLocked(entry);
}

bool ReadFileRange(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.Open(path, kFileOpenRead))
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "Could not open file '%s' for reading (error %u)",
                            path, accessor.Error());
        return false;
    }
    uint64_t count = 0;
    bool ok = accessor.ReadAt(position, size, buffer, count);
    accessor.Close();
    // Only a read that succeeds but comes up short is reported here. Asking for 20 bytes and
    // getting 10 returns false, with those 10 possibly already in buffer, which must have room for
    // size bytes.
    if (ok && count != size)
    {
        ReportMessageFormat(
            kLogModeError, 0, __LINE__,
            "Reading file '%s' failed: %llu of %llu bytes at offset %llu (the file is too short)", path,
            (unsigned long long)count, (unsigned long long)size, (unsigned long long)position);
        return false;
    }
    return ok;
}

void SetCurrentDirectory(const char* path)
{
    FileSystem::SetCurrentDirectory(path);
}

void ResetCurrentDirectory()
{
    FileSystem::SetCurrentDirectory("");
}

// Works upwards until it meets an existing folder, then creates the missing ones on the way back.
// For "a/b/c" with only "a" present, the inner call makes "a/b" and the outer one then makes
// "a/b/c". An empty or null path is a success with nothing to do.
bool CreateDirectoryRecursive(const char* path)
{
    if (path == nullptr || path[0] == '\0' || DirectoryExistsAtPath(path))
        return true;
    EngineString parent = PathParentFolder(path);
    if (!parent.empty() && DirectoryExistsAtPath(parent.c_str()))
    {
        // A file already holding the name cannot become a directory, so this gives up before
        // trying.
        if (FileExistsAtPath(path))
            return false;
        return CreateDirectory(path);
    }
    // An empty parent ends the recursion, and the path itself is then created directly.
    if (!parent.empty() && !CreateDirectoryRecursive(parent.c_str()))
        return false;
    return CreateDirectory(path);
}

EngineString CreateUniqueTemporaryDirectory(const char* base, int attempts, EngineString* lastAttempt)
{
    for (int i = 0; i < attempts; ++i)
    {
        // The two parts are joined without a separator, so base has to end in "/" for the
        // directory to land inside it: "tmp" would give a sibling whose name starts with "tmp".
        EngineString path = EngineString(base) + GUIDToHexString(CreateGUID());
        // Stored before the checks, so the caller can still name the path when every attempt
        // fails.
        if (lastAttempt != nullptr)
            *lastAttempt = path;
        FileSystemEntry entry(path.c_str());
        if (entry.Exists())
        {
            ReportMessageFormat(kLogModeWarningWithPosition, 0, __LINE__,
                                "Temporary cache directory '%s' exists", path.c_str());
            continue;
        }
        if (!entry.CreateDir())
        {
            ReportMessageFormat(kLogModeWarningWithPosition, 0, __LINE__,
                                "Failed to create temporary cache directory '%s'", path.c_str());
            continue;
        }
        return path;
    }
    // Also reached when attempts is 0 or less, in which case lastAttempt is never written.
    return EngineString();
}

EngineString GetApplicationContentsPath()
{
    return GetFileSystem().GetApplicationContentsPath();
}

EngineString GetDataPath()
{
    return PathAppend(GetApplicationContentsPath(), "Data");
}

EngineString GetPersistentDataPath()
{
    // The shell's documents folder; without a shell, the local handler's own.
    EngineString documents;
    if (const char* folder = nullptr; GetFileSystemShell().DocumentsFolder(folder))
    {
        // A shell that answers true with no folder leaves documents empty, and the result is then
        // empty too; the local handler's folder is not used as a fallback.
        documents = folder != nullptr ? folder : "";
    }
    else
    {
        documents = GetFileSystem().GetLocalHandler()->GetLocalPersistentPath();
    }
    if (documents.empty())
        return EngineString();
    // Creates the folder when it is missing, so a non-empty result names a directory that was
    // found or made during this call.
    if (DirectoryExistsAtPath(documents.c_str()) || CreateDirectoryRecursive(documents.c_str()))
        return documents;
    return EngineString();
}
