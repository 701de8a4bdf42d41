/*
 * Works out seek targets and forwards an entry's transfer calls to the file object stored in its
 * m_File. The forwarding functions share one pattern: fetch the object, fail if there is none,
 * otherwise return the object's own answer. Those that report a byte count zero it first, so a
 * caller can read it even after a failure.
 */
#include "runtime/persistence/files/IFile.h"

#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileSystemTypes.h"

// With position 40 and size 100, an offset of 10 gives 50 from the current place, 90 from the end
// and 10 from the start. Other origin values count as the start.
bool ResolveSeekPosition(uint64_t position, uint64_t size, int64_t offset, int origin, uint64_t& target)
{
    int64_t end = int64_t(size);
    int64_t place;
    if (origin == kFileSeekCurrent)
        place = int64_t(position) + offset;
    else if (origin == kFileSeekEnd)
        place = end - offset;
    else
        place = offset;
    // The sum is signed, so a seek before the start shows up as a negative number instead of a
    // huge position.
    if (place < 0 || place > end)
        return false;
    target = uint64_t(place);
    return true;
}

IFile* GetEntryFile(const FileSystemEntry& entry)
{
    // The cast is unchecked: m_File must hold an IFile, not the FILE stream that the local handler
    // stores there.
    return static_cast<IFile*>(entry.m_File);
}

bool ReadEntryFileAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t& count)
{
    count = 0;
    IFile* file = GetEntryFile(entry);
    return file != nullptr && file->ReadAt(offset, length, buffer, count);
}

bool ReadEntryFile(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count)
{
    count = 0;
    IFile* file = GetEntryFile(entry);
    return file != nullptr && file->Read(length, buffer, count);
}

bool WriteEntryFileAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                      uint64_t& count)
{
    count = 0;
    IFile* file = GetEntryFile(entry);
    return file != nullptr && file->WriteAt(offset, length, data, count);
}

bool WriteEntryFile(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count)
{
    count = 0;
    IFile* file = GetEntryFile(entry);
    return file != nullptr && file->Write(length, data, count);
}

bool SeekEntryFile(FileSystemEntry& entry, int64_t offset, int origin)
{
    IFile* file = GetEntryFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t TellEntryFile(FileSystemEntry& entry)
{
    IFile* file = GetEntryFile(entry);
    return file != nullptr ? file->Tell() : 0;
}

bool TruncateEntryFile(FileSystemEntry& entry, uint64_t size)
{
    IFile* file = GetEntryFile(entry);
    return file != nullptr && file->SetSize(size);
}
