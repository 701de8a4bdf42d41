#include "runtime/persistence/files/IFileAdapter.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/IFile.h"

IFileAdapter::IFileAdapter(MemLabelId label, IFile* file, bool deleteFile)
    : m_Label(label), m_File(file), m_DeleteFile(deleteFile)
{
}

IFileAdapter::~IFileAdapter()
{
    if (m_DeleteFile)
        TavroDelete(m_File, m_Label);
}

bool IFileAdapter::Open(FileSystemEntry& entry, int, uint32_t)
{
    entry.m_AccessorHandler = this;
    entry.m_File = m_File;
    return m_File != nullptr && m_File->IsOpen();
}

bool IFileAdapter::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t& count)
{
    return ReadEntryFileAt(entry, offset, length, buffer, count);
}

bool IFileAdapter::Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count)
{
    return ReadEntryFile(entry, length, buffer, count);
}

bool IFileAdapter::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                           uint64_t& count)
{
    return WriteEntryFileAt(entry, offset, length, data, count);
}

bool IFileAdapter::Write(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count)
{
    return WriteEntryFile(entry, length, data, count);
}

bool IFileAdapter::Close(FileSystemEntry& entry)
{
    entry.m_File = nullptr;
    return true;
}

bool IFileAdapter::Seek(FileSystemEntry& entry, int64_t offset, int origin)
{
    return SeekEntryFile(entry, offset, origin);
}

uint64_t IFileAdapter::Tell(FileSystemEntry& entry)
{
    return TellEntryFile(entry);
}

bool IFileAdapter::Truncate(FileSystemEntry& entry, uint64_t size)
{
    return TruncateEntryFile(entry, size);
}

uint64_t IFileAdapter::Size(FileSystemEntry& entry)
{
    IFile* file = GetEntryFile(entry) != nullptr ? GetEntryFile(entry) : m_File;
    return file != nullptr ? file->Size() : 0;
}

void CreateFileEntryFromFile(FileSystemEntry& entry, MemLabelId label, IFile* file, bool deleteFile)
{
    entry.Set("");
    entry.m_Handler = nullptr;
    entry.m_AccessorHandler = TavroNew<IFileAdapter>(label, label, file, deleteFile);
    entry.m_File = file;
    entry.m_OwnsAdapter = true;
}

void DestroyFileAdapter(IFileAdapter* adapter)
{
    if (adapter != nullptr)
        TavroDelete(adapter, adapter->Label());
}
