#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/system/FileTime.h"

// Size of an entry's path buffer: paths hold at most kMaxPathLength - 1 characters.
// A longer path is refused (never cut: the shortened text could name another file).
constexpr size_t kMaxPathLength = 1040;

// Why the last failed operation on an entry failed.
enum FileSystemEntryError : uint32_t
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorCrossHandler = 10, // different handlers, or across devices
    kFileErrorOther = 14,
    kFileErrorNotSupported = 15,
};

enum FileOpenMode : int
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,     // created or emptied
    kFileOpenReadWrite = 2, // created when missing
    kFileOpenAppend = 3,
};

// Seek origins; any other value counts as the start.
enum FileSeekOrigin : int
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

enum FileLockMode : int
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// Items Enumerate leaves out; 0 keeps everything.
enum EnumerateSkipFlags : uint32_t
{
    kSkipHiddenFiles = 0x2,
    kSkipHiddenDirectories = 0x4,
    kSkipFiles = 0x8,
    kSkipDirectories = 0x10,
    kSkipVersionControlAndBackups = 0x20, // names starting with ".", "cvs", names ending with "~"
    kSkipTemporaryFiles = 0x40,           // files ending with ".tmp"
};

// One item of an enumeration: the item's full path and what its status said.
struct FileEntryInfo
{
    char path[kMaxPathLength];
    FileTime modificationTime;
    uint8_t isDirectory;
    uint8_t isLink;
    uint8_t isHidden; // name starts with "."
};

// Answer of the two-word entry query no handler uses yet.
struct FileEntryPair
{
    uint64_t first = 0;
    uint64_t second = 0;
};
