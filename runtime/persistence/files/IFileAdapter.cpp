/*
 * Connects an entry to an existing file object by way of a heap-allocated adapter that serves as
 * the entry's accessor handler. Opening and closing just attach and detach the object, whose own
 * open state is left alone.
 */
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

bool IFileAdapter::Close(FileSystemEntry& entry)
{
    entry.m_File = nullptr;
    return true;
}

uint64_t IFileAdapter::Size(FileSystemEntry& entry)
{
    // Falls back to the adapter's own object, so the size is available before Open and after
    // Close.
    IFile* file = GetEntryFile(entry) != nullptr ? GetEntryFile(entry) : m_File;
    return file != nullptr ? file->Size() : 0;
}

void CreateFileEntryFromFile(FileSystemEntry& entry, MemLabelId label, IFile* file, bool deleteFile)
{
    // Set comes first so that the fields assigned below are the ones that remain.
    entry.Set("");
    entry.m_Handler = nullptr;
    entry.m_AccessorHandler = TavroNew<IFileAdapter>(label, label, file, deleteFile);
    entry.m_File = file;
    entry.m_OwnsAdapter = true;
}

void DestroyFileAdapter(IFileAdapter* adapter)
{
    // The adapter was allocated under the label it carries, so it is freed under that same label.
    if (adapter != nullptr)
        TavroDelete(adapter, adapter->Label());
}
