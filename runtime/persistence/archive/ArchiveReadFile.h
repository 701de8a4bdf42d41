#pragma once

#include "runtime/persistence/files/IFile.h"

class ArchiveStorageReader;
struct ArchiveNode;

// One node of an archive opened for reading. Holds one reference and one open
// of its reader while open, so it keeps working after the reader has been
// unmounted. Belongs to one thread at a time.
class ArchiveReadFile : public IFile
{
public:
    // A reader whose file cannot be opened leaves the file closed.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool IsOpen() override;
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t& bytesRead) override;
    bool Read(uint64_t size, void* destination, uint64_t& bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t& bytesWritten) override;
    bool Write(uint64_t size, const void* source, uint64_t& bytesWritten) override;
    // The end of the node is a valid position; past it is not.
    bool Seek(int64_t offset, int origin) override;
    uint64_t Tell() override;
    bool SetSize(uint64_t size) override;
    uint64_t Size() override;
    bool Flush() override;

private:
    ArchiveStorageReader* m_Reader; // null once closed
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};
