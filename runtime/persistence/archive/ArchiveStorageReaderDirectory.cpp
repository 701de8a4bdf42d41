/*
 * Builds the directory as a side effect of ordinary reads: bytes delivered to a caller are offered
 * here, and those that continue what was gathered so far are appended and parsed again from the
 * start. The work runs under m_DirectoryLock until the directory is marked ready or broken, and
 * then the gathered copy is freed.
 */
#include "runtime/persistence/archive/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/archive/ArchiveStorageReaderInternal.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "runtime/persistence/files/IFileAdapter.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"
#include "runtime/persistence/files/MemoryFile.h"
#include "runtime/persistence/files/MultiBlocksMemoryFileData.h"
#include "runtime/persistence/files/SingleBlockMemoryFileData.h"

// The directory of a web archive, collected from the bytes as they are read.

using namespace ArchiveStorageReaderDetail;

void ArchiveStorageReader::CollectDirectoryBytes(uint64_t position, const void* bytes, uint64_t count)
{
    if (m_Header.Signature() != kArchiveSignatureWeb)
        return;
    AutoLock lock(m_DirectoryLock);
    // Read checks readiness without this lock, so another thread may have settled the matter
    // meanwhile.
    if (IsDirectoryReady() || IsDirectoryBroken())
        return;
    bool broken = false;
    // A first read that covers the whole directory is parsed in the caller's buffer, without
    // collecting a copy.
    if (position == 0 && m_CollectedDirectory == nullptr)
    {
        SingleBlockMemoryFileData* data = TavroNew<SingleBlockMemoryFileData>(
            kMemTempAlloc, kMemTempAlloc, const_cast<void*>(bytes), count, false);
        MemoryFile delivered(kMemTempAlloc, data, kFileOpenRead);
        data->Release();
        if (ParseDirectoryFromMemory(delivered, broken))
        {
            m_DirectoryReady.store(true, std::memory_order_release);
            return;
        }
    }
    if (!broken)
    {
        if (m_CollectedDirectory == nullptr)
        {
            MultiBlocksMemoryFileData* data =
                TavroNew<MultiBlocksMemoryFileData>(kMemFile, kMemFile, kCollectedDirectoryBlockSize);
            m_CollectedDirectory = TavroNew<MemoryFile>(kMemFile, kMemFile, data, kFileOpenReadWrite);
            data->Release();
        }
        // Only bytes that continue what was collected keep it contiguous.
        uint64_t collected = m_CollectedDirectory->Size();
        // With 8192 bytes collected, a read of 8192 at 4096 adds its last 4096. One starting at
        // 9000 would leave a gap and is dropped; one ending by 8192 brings nothing new.
        if (position <= collected && position + count > collected)
        {
            uint64_t skip = collected - position;
            uint64_t written = 0;
            m_CollectedDirectory->WriteAt(collected, count - skip, static_cast<const uint8_t*>(bytes) + skip,
                                          written);
            if (ParseDirectoryFromMemory(*m_CollectedDirectory, broken))
            {
                // Set only after m_Directory is filled, with release order, so a thread that
                // acquires the flag also sees the nodes.
                m_DirectoryReady.store(true, std::memory_order_release);
                FreeCollectedDirectory();
                return;
            }
        }
    }
    if (broken)
    {
        ErrorFormat("The directory of the archive file '%s' is corrupted", m_ArchiveEntry.Path());
        m_DirectoryBroken.store(true, std::memory_order_release);
        FreeCollectedDirectory();
    }
}

// False with broken unset means more bytes are needed. Nodes are read into a local array and
// swapped in only when complete, so a failed attempt leaves m_Directory as it was.
bool ArchiveStorageReader::ParseDirectoryFromMemory(MemoryFile& file, bool& broken)
{
    broken = false;
    FileSystemEntry entry;
    CreateFileEntryFromFile(entry, kMemTempAlloc, &file, false);
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead) || !accessor.Seek(0, kFileSeekBegin))
        return false;
    ArchiveRecordReader reader(accessor);
    uint64_t available = reader.Remaining();
    ArchiveNodeArray nodes;
    int result = ReadLegacyDirectory(reader, nodes);
    if (result == kArchiveReadOK)
    {
        m_Directory.swap(nodes);
        return true;
    }
    // The node count, once known, says how large the directory can be; more
    // bytes than that without a complete directory, or a count the data space
    // cannot hold, mean it is damaged.
    if (available >= 4)
    {
        uint8_t countBytes[4];
        uint64_t got = 0;
        if (file.ReadAt(0, 4, countBytes, got) && got == 4)
        {
            uint64_t count = (uint64_t(countBytes[0]) << 24) | (uint64_t(countBytes[1]) << 16) |
                             (uint64_t(countBytes[2]) << 8) | countBytes[3];
            // The count is big-endian: bytes 0, 0, 1, 2 give 258 nodes, which need at least 4 +
            // 258 * 9 = 2326 bytes. A data space of 2000 then shows damage at once.
            uint64_t leastSize = 4 + count * 9;
            uint64_t mostSize = 4 + count * kLegacyNodeMaxSize;
            broken = result == kArchiveReadInvalid || leastSize > m_DataSpaceSize || available >= mostSize;
        }
    }
    return false;
}

void ArchiveStorageReader::FreeCollectedDirectory()
{
    TavroDelete(m_CollectedDirectory, kMemFile);
    m_CollectedDirectory = nullptr;
}
