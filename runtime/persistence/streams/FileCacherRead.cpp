#include "runtime/persistence/streams/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileUtilities.h"

// The reads are synchronous here: a block is fetched when it is issued, so the
// read-ahead slot is filled before the parser asks for it. The slot logic is
// the same one an asynchronous reader needs.
FileCacherRead::FileCacherRead(const char* path, uint64_t cacheSize)
    : m_CacheSize(cacheSize == 0 ? 7168 : cacheSize), m_Path(PathToAbsolute(path))
{
    FileSystemEntry entry(m_Path.c_str());
    m_FileSize = entry.Size();
    for (Slot& slot : m_Slots)
        slot.buffer = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemFile, m_CacheSize, 16));
    m_Opened = m_File.Open(m_Path.c_str(), kFileOpenRead);
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
        TAVRO_FREE(kMemFile, slot.buffer);
    if (m_Opened)
        m_File.Close();
}

bool FileCacherRead::ReadFile(void* destination, uint64_t position, uint64_t size)
{
    uint64_t count = 0;
    if (!m_Opened || !m_File.ReadAt(position, size, destination, count) || count != size)
    {
        if (count < size)
            std::memset(static_cast<uint8_t*>(destination) + count, 0, size - count);
        return false;
    }
    return true;
}

void FileCacherRead::IssueBlock(int slot, int32_t block)
{
    Slot& s = m_Slots[slot];
    uint64_t offset = uint64_t(block) * m_CacheSize;
    s.block = block;
    s.size = 0;
    if (offset >= m_FileSize)
        return;
    s.size = std::min(m_CacheSize, m_FileSize - offset);
    ++m_BlockReads;
    ReadFile(s.buffer, offset, s.size);
}

int FileCacherRead::FindSlot(int32_t block)
{
    for (int i = 0; i < 2; ++i)
        if (m_Slots[i].block == block)
            return i;
    // Prefer the slot that is not locked; slot 1 over slot 0.
    int slot = m_Slots[1].locked == 0 ? 1 : (m_Slots[0].locked == 0 ? 0 : 0);
    IssueBlock(slot, block);
    return slot;
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end)
{
    int slot = FindSlot(block);
    int other = 1 - slot;
    if (m_Slots[other].locked == 0 && m_Slots[other].block != block + 1 &&
        uint64_t(block + 1) * m_CacheSize < m_FileSize)
        IssueBlock(other, block + 1);
    Slot& s = m_Slots[slot];
    s.locked = 1;
    if (s.size == 0)
    {
        start = nullptr;
        end = nullptr;
        return;
    }
    start = s.buffer;
    end = s.buffer + s.size;
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    for (Slot& slot : m_Slots)
        if (slot.block == block && slot.locked)
            slot.locked = 0;
}

void FileCacherRead::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ReportMessage("m_FileSize - position < size", 0, "", __LINE__, 0x8011, 0);
    ReadFile(destination, position, size);
}
