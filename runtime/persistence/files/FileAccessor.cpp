/*
 * Forwards file operations to the accessor handler of a private copy of the entry, which also
 * carries the open file and the last error. Open or AdoptLockedEntry fills that copy, and Close or
 * the destructor releases the file through the same handler.
 */
#include "runtime/persistence/files/FileAccessor.h"

#include "runtime/persistence/files/FileAccessorHandler.h"

FileAccessor::FileAccessor() : m_Open(false) {}

FileAccessor::~FileAccessor()
{
    if (m_Open && m_Entry.m_AccessorHandler != nullptr)
        m_Entry.m_AccessorHandler->Close(m_Entry);
}

// m_Open is set before the handler is asked and stays set when it refuses, so success is told by
// the result, not by IsOpen. The handler's Close is then also called for an entry whose Open
// failed.
bool FileAccessor::Open(const FileSystemEntry& entry, int mode, uint32_t flags)
{
    if (m_Open)
        Close();
    m_Entry = entry;
    // A file held by the caller's entry is not taken over here; the handler stores a new one.
    m_Entry.m_File = nullptr;
    m_Open = true;
    if (m_Entry.m_AccessorHandler == nullptr)
        return false;
    return m_Entry.m_AccessorHandler->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, int mode, uint32_t flags)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

bool FileAccessor::Read(uint64_t length, void* buffer, uint64_t& count)
{
    // Set first, so that the count is 0 when there is no handler.
    count = 0;
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->Read(m_Entry, length, buffer, count);
}

bool FileAccessor::Write(uint64_t length, const void* data, uint64_t& count)
{
    count = 0;
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->Write(m_Entry, length, data, count);
}

bool FileAccessor::ReadAt(uint64_t offset, uint64_t length, void* buffer, uint64_t& count)
{
    count = 0;
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->ReadAt(m_Entry, offset, length, buffer, count);
}

bool FileAccessor::WriteAt(uint64_t offset, uint64_t length, const void* data, uint64_t& count)
{
    count = 0;
    return m_Entry.m_AccessorHandler != nullptr &&
           m_Entry.m_AccessorHandler->WriteAt(m_Entry, offset, length, data, count);
}

bool FileAccessor::Seek(int64_t offset, int origin)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Tell()
{
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->Tell(m_Entry) : 0;
}

bool FileAccessor::Truncate(uint64_t size)
{
    return m_Entry.m_AccessorHandler != nullptr && m_Entry.m_AccessorHandler->Truncate(m_Entry, size);
}

// A result of 0 can mean an empty file or a missing handler.
uint64_t FileAccessor::Size()
{
    return m_Entry.m_AccessorHandler != nullptr ? m_Entry.m_AccessorHandler->Size(m_Entry) : 0;
}

bool FileAccessor::Close()
{
    if (!m_Open)
        return true;
    // Cleared before the handler is called, so a failed close is not tried again by the
    // destructor.
    m_Open = false;
    if (m_Entry.m_AccessorHandler == nullptr)
        return false;
    return m_Entry.m_AccessorHandler->Close(m_Entry);
}

// Unlike Open, this keeps the file the entry already holds, and from then on this accessor closes
// it.
void FileAccessor::AdoptLockedEntry(const FileSystemEntry& entry)
{
    if (m_Open)
        Close();
    m_Entry = entry;
    m_Entry.m_File = entry.m_File;
    m_Open = true;
}
