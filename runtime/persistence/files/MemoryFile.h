#pragma once

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/persistence/files/IFile.h"

class MemoryFileData;

// An open memory file: a mode and a position over a shared backing (one
// reference held). Belongs to one thread at a time.
class MemoryFile : public IFile
{
public:
    // Without data a fresh multi-block backing (8192-byte blocks) is made
    // under label; with data a reference to it is taken.
    MemoryFile(MemLabelId label, MemoryFileData* data, int mode);
    ~MemoryFile() override;

    bool IsOpen() override;
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t& bytesRead) override;
    bool Read(uint64_t size, void* destination, uint64_t& bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t& bytesWritten) override;
    bool Write(uint64_t size, const void* source, uint64_t& bytesWritten) override;
    bool Seek(int64_t offset, int origin) override;
    uint64_t Tell() override;
    bool SetSize(uint64_t size) override;
    uint64_t Size() override;
    bool Flush() override;

    MemoryFileData* Data() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    int m_Mode;
    uint64_t m_Position;
};

class FileSystemEntry;

// Fills entry so that a FileAccessor reads the given bytes as a memory file of
// the mode, without a path (see SingleBlockMemoryFileData for takeOwnership).
void CreateMemoryFileEntry(FileSystemEntry& entry, MemLabelId label, int mode, void* data, uint64_t size,
                           bool takeOwnership);
