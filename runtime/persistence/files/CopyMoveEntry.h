#pragma once

#include <cstdint>

class FileSystemEntry;

// Copying and moving files and folder trees between entries whatever handlers
// own them: one handler's own Copy or Move when both entries share it,
// otherwise the bytes are streamed through two accessors and the source is
// deleted afterwards. Failures leave the reason in the entries' error codes
// (10 when the handlers differ); cleanup and rollback failures are logged.

enum CopyMoveFlags : uint32_t
{
    kCopyReplaceDestination = 1, // the destination is deleted (recursively) first
    kMoveKeepBackup = 2,         // (flags & 3) == 2: an existing destination is kept as ".bak" until done
    kCopySucceedWhenSourceExists = 4, // files only
};

bool CopyEntry(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags);
bool MoveEntry(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags);
// The move fallback: copy, then delete the source; rolls back on failure.
bool CopyThenDelete(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags);
// Copies one file's bytes through two accessors, in chunks of up to 64 KiB. A
// source that ends early fails the copy; failures leave the reason in the
// entry that failed.
bool StreamCopy(FileSystemEntry& from, FileSystemEntry& to);
