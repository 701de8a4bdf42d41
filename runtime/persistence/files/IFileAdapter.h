#pragma once

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/persistence/files/EntryFileAccess.h"
#include "runtime/persistence/files/FileAccessorHandler.h"

class FileSystemEntry;
class IFile;

// Lets a FileAccessor use a file object that no path names: the entry made by
// CreateFileEntryFromFile has this adapter as its accessor handler, and an
// accessor opened on it reads, writes and seeks the file object directly.
// Closing the accessor leaves the file object open; it lives as long as the
// entry that CreateFileEntryFromFile filled (or its owner keeps it).
class IFileAdapter : public EntryFileAccess<FileAccessorHandler>
{
public:
    IFileAdapter(MemLabelId label, IFile* file, bool deleteFile);
    ~IFileAdapter() override;

    bool Open(FileSystemEntry& entry, int mode, uint32_t flags) override;
    bool Close(FileSystemEntry& entry) override;
    uint64_t Size(FileSystemEntry& entry) override;

    MemLabelId Label() const { return m_Label; }
    IFile* GetFile() const { return m_File; }

private:
    MemLabelId m_Label;
    IFile* m_File;
    bool m_DeleteFile; // the file object was made with TavroNew under m_Label
};

// Fills entry (which then owns the adapter) so that a FileAccessor opened on it
// uses file. With deleteFile the file object, made with TavroNew under label,
// is destroyed with the entry.
void CreateFileEntryFromFile(FileSystemEntry& entry, MemLabelId label, IFile* file, bool deleteFile);
// Frees an adapter made by CreateFileEntryFromFile (the entry does this).
void DestroyFileAdapter(IFileAdapter* adapter);
