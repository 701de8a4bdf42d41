#include "runtime/persistence/archive/ArchiveReadFile.h"

#include "runtime/persistence/archive/ArchiveStorageReader.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
    m_Reader->AddRef();
    if (!m_Reader->Open())
    {
        ThreadSharedObject::Release(m_Reader, kMemFile);
        m_Reader = nullptr;
    }
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::IsOpen()
{
    return m_Reader != nullptr;
}

bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        m_Reader->Close();
        ThreadSharedObject::Release(m_Reader, kMemFile);
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t& bytesRead)
{
    bytesRead = 0;
    if (m_Reader == nullptr || position > m_Node->m_Size)
        return false;
    uint64_t left = m_Node->m_Size - position;
    uint64_t count = 0;
    bool result = m_Reader->Read(m_Node->m_Offset + position, size < left ? size : left, destination, count);
    m_Position = position + count;
    bytesRead = count;
    return result;
}

bool ArchiveReadFile::Read(uint64_t size, void* destination, uint64_t& bytesRead)
{
    return ReadAt(m_Position, size, destination, bytesRead);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Seek(int64_t offset, int origin)
{
    // Seeking to the end is how a reader finds it is done; only positions
    // before the start or past the end are refused.
    return ResolveSeekPosition(m_Position, m_Node->m_Size, offset, origin, m_Position);
}

uint64_t ArchiveReadFile::Tell()
{
    return m_Position;
}

bool ArchiveReadFile::SetSize(uint64_t)
{
    return false;
}

uint64_t ArchiveReadFile::Size()
{
    return m_Node->m_Size;
}

bool ArchiveReadFile::Flush()
{
    return true;
}
