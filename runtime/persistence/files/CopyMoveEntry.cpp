/*
 * Copies and moves files or folder trees between entries, using a handler's own Copy or Move where
 * both sides share handlers and streaming bytes otherwise. MoveEntry tries a direct move first,
 * may set an existing destination aside, and falls back to CopyThenDelete, which runs CopyEntry
 * and then deletes the source. CopyEntry starts a recursive walk that carries the list of folders
 * currently being copied, so a link back into one of them is refused. A failed step undoes the
 * ones before it, and callers read the reason from m_Error of the two entries.
 */
#include "runtime/persistence/files/CopyMoveEntry.h"

#include <climits>
#include <cstdlib>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/strings/EngineStringList.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileSystemHandler.h"
#include "runtime/persistence/files/LocalFileSystemPosix.h"

namespace
{
constexpr uint64_t kCopyChunkSize = 65536;

// Decides whether a handler's own Copy or Move may be used. Both pointers must match, because an
// entry's directory operations and its byte I/O can belong to different handlers. Two null
// handlers also compare equal, so callers check for null first.
bool SameHandlers(const FileSystemEntry& a, const FileSystemEntry& b)
{
    return a.m_Handler == b.m_Handler && a.m_AccessorHandler == b.m_AccessorHandler;
}

// An entry without a handler counts as a failed delete.
bool DeleteEntry(FileSystemEntry& entry, bool recursive)
{
    return entry.m_Handler != nullptr && entry.m_Handler->Delete(entry, recursive);
}

// Where a folder really is, so that a tree whose symbolic links lead back into
// itself is not copied round and round: the resolved path for local folders,
// the absolute path for every other handler (which has no links).
EngineString RealFolderPath(FileSystemEntry& folder)
{
    if (dynamic_cast<LocalFileSystemPosix*>(folder.m_Handler) != nullptr)
    {
        // realpath requires a caller's buffer of at least PATH_MAX bytes.
        char resolved[PATH_MAX];
        if (realpath(folder.m_Path, resolved) != nullptr)
            return EngineString(resolved);
    }
    // Also reached for a local folder that realpath could not resolve, so the loop check then
    // compares unresolved paths.
    return folder.m_Handler->ToAbsolute(folder.m_Path);
}

// Copies one entry and calls itself for each child of a folder. The ancestors list holds the real
// paths of the folders on the current recursion path only; each level that pushes its own path
// pops it again.
bool CopyEntryWalk(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags, EngineStringList& ancestors)
{
    if (from.m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    // The result is ignored, since the destination may simply not exist.
    if ((flags & kCopyReplaceDestination) != 0)
        to.m_Handler->Delete(to, true);

    if (from.m_Handler->IsDir(from))
    {
        // The check runs before the destination folder is made, so a refused link leaves no empty
        // folder behind. Example: while copying /a, a link /a/b/up that points to /a resolves to
        // /a, which is already in the list [/a, /a/b], and that child fails.
        EngineString real = RealFolderPath(from);
        for (const EngineString& ancestor : ancestors)
            if (ancestor == real)
            {
                ReportMessageFormat(kLogModeError, 0, __LINE__,
                                    "Not copying '%s': it leads back into the folder '%s' being copied",
                                    from.m_Path, real.c_str());
                from.m_Error = kFileErrorOther;
                return false;
            }
        // A folder that cannot be made (a file stands there) fails the copy
        // instead of scattering the children beside it.
        if (!to.m_Handler->CreateDir(to) && !(to.m_Handler->IsDir(to) && to.m_Handler->Exists(to)))
        {
            // Makes sure a failure carries a reason even when the handler set none.
            if (to.m_Error == kFileErrorNone)
                to.m_Error = kFileErrorOther;
            return false;
        }
        dynamic_array<FileEntryInfo> children(kMemFile);
        from.m_Handler->Enumerate(from.m_Path, children, false, nullptr, 0);
        // Must follow the check above, or the folder would find itself in the list.
        ancestors.push_back(real);
        bool ok = true;
        for (const FileEntryInfo& info : children)
        {
            // Children are replaced one by one whatever flags the caller gave. Copying into an
            // existing folder without kCopyReplaceDestination therefore merges: files with other
            // names stay there.
            FileSystemEntry child(info.path);
            EngineString target = PathAppend(to.m_Path, child.LastPathComponent());
            FileSystemEntry destination(target.c_str());
            if (!CopyEntryWalk(child, destination, kCopyReplaceDestination, ancestors))
            {
                // The walk goes on after a failed child, but the entries keep the error codes of
                // the first failure.
                if (ok)
                {
                    from.m_Error = child.m_Error;
                    to.m_Error = destination.m_Error;
                }
                ok = false;
            }
        }
        // Taking the folder off again lets two sibling links to the same outside folder both be
        // copied; only nesting is refused.
        ancestors.pop_back();
        return ok;
    }

    if ((flags & kCopySucceedWhenSourceExists) != 0 && from.m_Handler->Exists(from))
        return true;
    if (SameHandlers(from, to))
        return from.m_Handler->Copy(from, to);
    return StreamCopy(from, to);
}

// Deletes what a failed move left at the destination; logs when that fails too.
void CleanUpCopy(FileSystemEntry& from, FileSystemEntry& to, bool recursive)
{
    // The copy may have failed because the destination has no handler, or before anything was
    // created; then nothing needs removing.
    if (to.m_Handler == nullptr || !to.m_Handler->Exists(to))
        return;
    if (!DeleteEntry(to, recursive))
        ReportMessageFormat(
            kLogModeError, 0, __LINE__,
            "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", from.m_Path,
            to.m_Path);
}
} // namespace

bool StreamCopy(FileSystemEntry& from, FileSystemEntry& to)
{
    FileAccessor source;
    FileAccessor destination;
    if (!source.Open(from, kFileOpenRead))
    {
        from.m_Error = source.Error();
        return false;
    }
    if (!destination.Open(to, kFileOpenWrite))
    {
        to.m_Error = destination.Error();
        return false;
    }
    // The size is read once and fixes how much must be written before the copy counts as complete.
    uint64_t size = source.Size();
    // An empty source needs no buffer; opening the destination for writing and closing it is the
    // whole copy.
    if (size == 0)
        return destination.Close();
    uint64_t chunk = size < kCopyChunkSize ? size : kCopyChunkSize;
    void* buffer = TAVRO_MALLOC(kMemTempAlloc, chunk);
    uint64_t written = 0;
    bool ok = true;
    while (written < size)
    {
        // Every read asks for a full chunk, so a short last read is normal. A source of 150000
        // bytes gives 65536, 65536 and 18928.
        uint64_t got = 0;
        // A read of nothing before the end (the source shrank) ends the copy
        // as a failure instead of looping.
        if (!source.Read(chunk, buffer, got) || got == 0)
        {
            from.m_Error = source.Error() != kFileErrorNone ? source.Error() : uint32_t(kFileErrorOther);
            ok = false;
            break;
        }
        uint64_t put = 0;
        if (!destination.Write(got, buffer, put) || put != got)
        {
            to.m_Error =
                destination.Error() != kFileErrorNone ? destination.Error() : uint32_t(kFileErrorOther);
            ok = false;
            break;
        }
        written += put;
    }
    TAVRO_FREE(kMemTempAlloc, buffer);
    // The close result counts too, because a write error may show up only when the file is closed.
    if (!destination.Close())
    {
        to.m_Error = destination.Error();
        ok = false;
    }
    return ok;
}

bool CopyEntry(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags)
{
    EngineStringList ancestors;
    return CopyEntryWalk(from, to, flags, ancestors);
}

// On success the source is gone and the copy stays. A failed copy is removed from the destination;
// how a failed delete is undone depends on whether the source is a folder or a file.
bool CopyThenDelete(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags)
{
    if (!CopyEntry(from, to, flags))
    {
        CleanUpCopy(from, to, true);
        return false;
    }

    if (from.m_Handler->IsDir(from))
    {
        // Move the source aside first, so that a failed delete can be rolled
        // back from the copy without mixing old and new files.
        EngineString tempPath = PathAppendExtension(from.m_Path, "tmp");
        FileSystemEntry temp(tempPath.c_str());
        // The entry to delete: the folder under its temporary name when the move aside works,
        // otherwise the source itself.
        FileSystemEntry* victim = &from;
        if (SameHandlers(temp, from))
        {
            // A handler that cannot do this move only loses the extra protection, and the folder
            // is deleted in place. Any other error ends the operation and removes the copy.
            if (from.m_Handler->Move(from, temp))
                victim = &temp;
            else if (from.m_Error != kFileErrorCrossHandler && from.m_Error != kFileErrorNotSupported)
            {
                CleanUpCopy(from, to, true);
                return false;
            }
        }
        if (DeleteEntry(*victim, true))
            return true;
        // Callers look at the source entry, not at the temporary one, so the reason is carried
        // over.
        from.m_Error = victim->m_Error != kFileErrorNone ? victim->m_Error : uint32_t(kFileErrorOther);
        // A recursive delete may have removed part of the tree before failing, so the complete
        // copy is written back to the source path. The copy itself is kept, as the backup the
        // message names.
        if (!CopyEntry(to, from, kCopySucceedWhenSourceExists))
            ReportMessageFormat(
                kLogModeError, 0, __LINE__,
                "Error while rolling data back after failed file move operation from '%s' to '%s'. "
                "Backup is located at '%s'",
                from.m_Path, to.m_Path, to.m_Path);
        return false;
    }

    // A single file is either deleted or still there, so no write-back is needed: removing the
    // copy restores the earlier state.
    if (DeleteEntry(from, false))
        return true;
    if (from.m_Error == kFileErrorNone)
        from.m_Error = kFileErrorOther;
    CleanUpCopy(from, to, false);
    return false;
}

bool MoveEntry(FileSystemEntry& from, FileSystemEntry& to, uint32_t flags)
{
    if (from.m_Handler == nullptr || to.m_Handler == nullptr)
        return false;
    if (SameHandlers(from, to))
    {
        if (from.m_Handler->Move(from, to))
            return true;
        // Only these two codes mean that the handler cannot do the move, which copying can solve.
        // Other errors are final.
        if (from.m_Error != kFileErrorCrossHandler && from.m_Error != kFileErrorNotSupported)
            return false;
    }
    else
        from.m_Error = kFileErrorCrossHandler;

    FileSystemEntry backup;
    bool haveBackup = false;
    // With both low bits set (flags 3) no backup is made, and the copy deletes the destination
    // instead.
    if ((flags & 3) == kMoveKeepBackup && to.m_Handler->Exists(to))
    {
        EngineString backupPath = PathAppendExtension(to.m_Path, "bak");
        backup.Set(backupPath.c_str());
        // The backup is made and restored with the handler's Move, so its path must resolve to the
        // same handlers as the destination.
        if (!SameHandlers(backup, to))
        {
            to.m_Error = kFileErrorCrossHandler;
            return false;
        }
        if (!to.m_Handler->Move(to, backup))
            return false;
        backup.SetFileFlags(11, 3);
        haveBackup = true;
    }

    if (CopyThenDelete(from, to, flags))
    {
        // A leftover backup is only logged, as the move itself has succeeded.
        if (haveBackup && !DeleteEntry(backup, true))
            ReportMessageFormat(kLogModeError, 0, __LINE__,
                                "Unable to delete backup after file move operation from '%s' to '%s'.",
                                from.m_Path, to.m_Path);
        return true;
    }

    // After a failed copy, CopyThenDelete has tried to clear the destination, which frees the name
    // for the backup to return to.
    if (haveBackup)
    {
        bool restored = false;
        if (SameHandlers(backup, to))
            restored = backup.m_Handler->Move(backup, to);
        else
            backup.m_Error = kFileErrorCrossHandler;
        if (!restored)
            ReportMessageFormat(
                kLogModeError, 0, __LINE__,
                "Error while rolling data back after failed file move operation from '%s' to '%s'. "
                "Backup is located at '%s'",
                from.m_Path, to.m_Path, backup.m_Path);
    }
    return false;
}
