/*
 * Implements an open file as a cursor over reference-counted bytes. Read and Write pass the
 * current position to ReadAt and WriteAt, which check the mode, call the backing and move the
 * cursor. A null m_Data is the closed state, and the calls that need the bytes test for it first.
 */
#include "runtime/persistence/files/MemoryFile.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "runtime/persistence/files/IFileAdapter.h"
#include "runtime/persistence/files/MultiBlocksMemoryFileData.h"
#include "runtime/persistence/files/SingleBlockMemoryFileData.h"

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* data, int mode)
    : m_Data(data), m_Mode(mode), m_Position(0)
{
    // Either way this file ends up owning one reference: a new backing starts with a count of 1, a
    // given one is retained.
    if (m_Data == nullptr)
        m_Data = TavroNew<MultiBlocksMemoryFileData>(label, label, uint64_t(8192));
    else
        m_Data->Retain();
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::IsOpen()
{
    return m_Data != nullptr;
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
    {
        m_Data->Release();
        // Clearing the pointer makes a second Close harmless, which matters because the destructor
        // calls Close again.
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t& bytesRead)
{
    bytesRead = 0;
    if (m_Data == nullptr || m_Mode == kFileOpenWrite || m_Mode == kFileOpenAppend)
        return false;
    // Reading at or past the end succeeds with 0 bytes and leaves the cursor where it was.
    if (position >= m_Data->Size())
        return true;
    uint64_t count = m_Data->Read(position, size, destination);
    // Positional reads move the cursor too: 100 bytes asked at 10 of a 50-byte file give 40 and
    // leave it at 50.
    m_Position = position + count;
    bytesRead = count;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* destination, uint64_t& bytesRead)
{
    return ReadAt(m_Position, size, destination, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    uint64_t count = m_Data->Write(position, size, source);
    m_Position = position + count;
    bytesWritten = count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* source, uint64_t& bytesWritten)
{
    return WriteAt(m_Position, size, source, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, int origin)
{
    return m_Data != nullptr && ResolveSeekPosition(m_Position, m_Data->Size(), offset, origin, m_Position);
}

uint64_t MemoryFile::Tell()
{
    return m_Position;
}

bool MemoryFile::SetSize(uint64_t size)
{
    if (m_Data == nullptr || m_Mode == kFileOpenRead)
        return false;
    // The cursor stays put, so after shrinking it can lie past the end.
    m_Data->SetSize(size);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->Size() : 0;
}

bool MemoryFile::Flush()
{
    return true;
}

void CreateMemoryFileEntry(FileSystemEntry& entry, MemLabelId label, int mode, void* data, uint64_t size,
                           bool takeOwnership)
{
    MemoryFileData* backing = TavroNew<SingleBlockMemoryFileData>(label, label, data, size, takeOwnership);
    MemoryFile* file = TavroNew<MemoryFile>(label, label, backing, mode);
    // The count goes from 1 to 2 in the MemoryFile constructor and back to 1 here, leaving the
    // file as sole owner.
    backing->Release();
    CreateFileEntryFromFile(entry, label, file, true);
}
