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

namespace
{
IFile* FileOf(FileSystemEntry& entry)
{
    return static_cast<IFile*>(entry.m_File);
}
} // namespace

bool IFileAdapter::Open(FileSystemEntry& entry, int, uint32_t)
{
    entry.m_AccessorHandler = this;
    entry.m_File = m_File;
    return m_File != nullptr && m_File->IsOpen();
}

bool IFileAdapter::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t& count)
{
    count = 0;
    IFile* file = FileOf(entry);
    return file != nullptr && file->ReadAt(offset, length, buffer, count);
}

bool IFileAdapter::Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t& count)
{
    count = 0;
    IFile* file = FileOf(entry);
    return file != nullptr && file->Read(length, buffer, count);
}

bool IFileAdapter::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* data,
                           uint64_t& count)
{
    count = 0;
    IFile* file = FileOf(entry);
    return file != nullptr && file->WriteAt(offset, length, data, count);
}

bool IFileAdapter::Write(FileSystemEntry& entry, uint64_t length, const void* data, uint64_t& count)
{
    count = 0;
    IFile* file = FileOf(entry);
    return file != nullptr && file->Write(length, data, count);
}

bool IFileAdapter::Close(FileSystemEntry& entry)
{
    entry.m_File = nullptr;
    return true;
}

bool IFileAdapter::Seek(FileSystemEntry& entry, int64_t offset, int origin)
{
    IFile* file = FileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t IFileAdapter::Tell(FileSystemEntry& entry)
{
    IFile* file = FileOf(entry);
    return file != nullptr ? file->Tell() : 0;
}

bool IFileAdapter::Truncate(FileSystemEntry& entry, uint64_t size)
{
    IFile* file = FileOf(entry);
    return file != nullptr && file->SetSize(size);
}

uint64_t IFileAdapter::Size(FileSystemEntry& entry)
{
    IFile* file = FileOf(entry) != nullptr ? FileOf(entry) : m_File;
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
