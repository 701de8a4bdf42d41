/*
 * Supplies the answers a handler gives for operations it does not override, and the name filter
 * that enumerations share. Most defaults refuse through NotSupported, which leaves the reason in
 * the entry; a few return a plain false, zero or empty value and leave the entry's error alone.
 * InitEntry is the exception that does real work, since it ties an entry to the handler.
 */
#include "runtime/persistence/files/FileSystemHandler.h"

#include <cstring>

#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/persistence/files/FileSystemEntry.h"

namespace
{
// Returns false so that a default can record the error and refuse in one statement.
bool NotSupported(FileSystemEntry& entry)
{
    entry.m_Error = kFileErrorNotSupported;
    return false;
}
} // namespace

bool FileSystemHandler::Open(FileSystemEntry& entry, int, uint32_t)
{
    return NotSupported(entry);
}
bool FileSystemHandler::ReadAt(FileSystemEntry& entry, uint64_t, uint64_t, void*, uint64_t& count)
{
    // Callers compare count with the length they asked for, so a refusal must not leave an old
    // value in it.
    count = 0;
    return NotSupported(entry);
}
bool FileSystemHandler::Read(FileSystemEntry& entry, uint64_t, void*, uint64_t& count)
{
    count = 0;
    return NotSupported(entry);
}
bool FileSystemHandler::WriteAt(FileSystemEntry& entry, uint64_t, uint64_t, const void*, uint64_t& count)
{
    count = 0;
    return NotSupported(entry);
}
bool FileSystemHandler::Write(FileSystemEntry& entry, uint64_t, const void*, uint64_t& count)
{
    count = 0;
    return NotSupported(entry);
}
bool FileSystemHandler::Close(FileSystemEntry&)
{
    // The default Open never opens anything, so there is nothing here that could fail to close.
    return true;
}
bool FileSystemHandler::Seek(FileSystemEntry& entry, int64_t, int)
{
    return NotSupported(entry);
}
uint64_t FileSystemHandler::Tell(FileSystemEntry&)
{
    return 0;
}
bool FileSystemHandler::Truncate(FileSystemEntry& entry, uint64_t)
{
    return NotSupported(entry);
}
uint64_t FileSystemHandler::Size(FileSystemEntry&)
{
    return 0;
}

EngineString FileSystemHandler::ToAbsolute(const char* path)
{
    return EngineString(path != nullptr ? path : "");
}
bool FileSystemHandler::IsAbsolute(const char*)
{
    return false;
}
void FileSystemHandler::InitEntry(FileSystemEntry& entry)
{
    // One object can fill both roles because this class derives from FileAccessorHandler.
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}
void FileSystemHandler::ReleaseEntry(FileSystemEntry&) {}
bool FileSystemHandler::GetParent(const char*, EngineString&)
{
    return false;
}
const char* FileSystemHandler::LastPathComponent(const char*)
{
    return nullptr;
}
bool FileSystemHandler::IsDir(FileSystemEntry&)
{
    return false;
}
bool FileSystemHandler::QueryEntryFlagA(FileSystemEntry& entry)
{
    return NotSupported(entry);
}
bool FileSystemHandler::IsSymLink(FileSystemEntry& entry)
{
    return NotSupported(entry);
}
FileTime FileSystemHandler::GetModificationTime(FileSystemEntry& entry)
{
    // Sets the error by hand because NotSupported returns a bool and this query has to return a
    // time.
    entry.m_Error = kFileErrorNotSupported;
    return FileTime();
}
bool FileSystemHandler::IsLocked(FileSystemEntry& entry)
{
    return NotSupported(entry);
}
bool FileSystemHandler::QueryEntryFlagB(FileSystemEntry&)
{
    return false;
}
bool FileSystemHandler::SetFileFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    // m_Error is not written here, so after this false it may still describe an earlier operation.
    return false;
}
bool FileSystemHandler::CreateFile(FileSystemEntry&)
{
    return false;
}
bool FileSystemHandler::CreateDir(FileSystemEntry& entry)
{
    return NotSupported(entry);
}
bool FileSystemHandler::Delete(FileSystemEntry& entry, bool)
{
    return NotSupported(entry);
}
bool FileSystemHandler::DeleteRecursive(FileSystemEntry& entry)
{
    // The outcome is dropped, so a caller that needs it has to look at entry.m_Error: with the
    // default Delete that is kFileErrorNotSupported although true is returned.
    Delete(entry, true);
    return true;
}
bool FileSystemHandler::ResolveLink(FileSystemEntry& entry, FileSystemEntry&)
{
    return NotSupported(entry);
}
bool FileSystemHandler::Lock(FileSystemEntry& entry, int)
{
    return NotSupported(entry);
}
bool FileSystemHandler::Copy(FileSystemEntry& from, FileSystemEntry&)
{
    // The error goes into the source entry; the target is left as it was.
    return NotSupported(from);
}
bool FileSystemHandler::Move(FileSystemEntry& from, FileSystemEntry&)
{
    return NotSupported(from);
}
FileEntryPair FileSystemHandler::QueryEntryPair(FileSystemEntry&)
{
    return FileEntryPair();
}
bool FileSystemHandler::ExistsUnlessFlagged(FileSystemEntry&, uint32_t)
{
    return false;
}
bool FileSystemHandler::Enumerate(const char*, dynamic_array<FileEntryInfo>&, bool, void*, uint32_t)
{
    return false;
}
bool FileSystemHandler::QueryEntryFlagC(FileSystemEntry& entry)
{
    return NotSupported(entry);
}
bool FileSystemHandler::Exists(FileSystemEntry&)
{
    return false;
}

bool ShouldSkipEnumeratedItem(const char* name, bool isDirectory, bool isHidden, uint32_t filterFlags)
{
    if (filterFlags == 0)
        return false;
    // Each item is tested against exactly one kind flag. A hidden directory answers to
    // kSkipHiddenDirectories (0x4) alone, so a filter of kSkipDirectories (0x10) does not drop it
    // here.
    uint32_t kindFlag = isDirectory ? (isHidden ? kSkipHiddenDirectories : kSkipDirectories)
                                    : (isHidden ? kSkipHiddenFiles : kSkipFiles);
    if ((filterFlags & kindFlag) != 0)
        return true;
    size_t length = std::strlen(name);
    // Applies to files and directories alike: with 0x20 set, ".git", "CVS" and "notes.txt~" are
    // all left out. The length test keeps an empty name from being indexed at -1.
    if ((filterFlags & kSkipVersionControlAndBackups) != 0 &&
        (name[0] == '.' || StrICompare(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~')))
        return true;
    // A directory named "cache.tmp" is kept, as this rule covers files only.
    if ((filterFlags & kSkipTemporaryFiles) != 0 && !isDirectory && StrIEndsWith(name, length, ".tmp", 4))
        return true;
    return false;
}
