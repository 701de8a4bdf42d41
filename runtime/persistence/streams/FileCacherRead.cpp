/*
 * Serves file blocks from two buffers, each filled by one request that covers a piece of
 * m_BlocksPerRead blocks. LockCacheBlock finds or requests the piece, starts the following piece
 * in the other slot and then waits for its own. Requests go to the asynchronous read manager when
 * there is one and otherwise run at once through m_File, so the callers of Issue need not tell the
 * cases apart. DirectRead bypasses the slots with two requests of its own. A buffer must stay in
 * place until Wait has returned for its request.
 */
#include "runtime/persistence/streams/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/files/FileSystemEntry.h"
#include "runtime/persistence/files/FileUtilities.h"

FileCacherRead::FileCacherRead(const char* path, uint64_t cacheSize, uint32_t blocksPerRead)
    : m_CacheSize(cacheSize == 0 ? 7168 : cacheSize), m_BlocksPerRead(blocksPerRead == 0 ? 1 : blocksPerRead),
      m_Path(PathToAbsolute(path))
{
    FileSystemEntry entry(m_Path.c_str());
    m_FileSize = entry.Size();
    // A piece never needs to be larger than the file.
    uint64_t blocks = (m_FileSize + m_CacheSize - 1) / m_CacheSize;
    // The block count is rounded up: 20000 bytes in blocks of 7168 make 3, so a wish for 8 blocks
    // per read is cut to 3. An empty file still gets 1, which keeps the divisor in PieceStart
    // above zero.
    if (blocks < m_BlocksPerRead)
        m_BlocksPerRead = uint32_t(blocks > 0 ? blocks : 1);
    for (Slot& slot : m_Slots)
        slot.buffer =
            static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemFile, m_CacheSize * m_BlocksPerRead, 16));
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
    {
        // The buffer may still be the target of a running read, so it is freed only after the
        // wait.
        Wait(slot.request);
        TAVRO_FREE(kMemFile, slot.buffer);
    }
    Wait(m_DirectRequest);
    Wait(m_SharedRequest);
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->CloseCachedFile(m_Path.c_str());
    if (m_Opened)
        m_File.Close();
}

void FileCacherRead::Issue(AsyncReadRequest& request)
{
    if (AsyncReadManager* manager = GetAsyncReadManager())
    {
        manager->Request(request);
        return;
    }
    // The file is opened on the first request and kept open until the destructor; after a failed
    // open the next request tries again.
    if (!m_Opened)
        m_Opened = m_File.Open(m_Path.c_str(), kFileOpenRead);
    uint64_t count = 0;
    bool read = m_Opened && m_File.ReadAt(request.offset, request.size, request.buffer, count) &&
                count == request.size;
    // The part that was not read becomes zero: with 60 of 100 bytes read, the last 40 are cleared.
    // If the open failed, count is still 0 and the whole buffer is cleared.
    if (count < request.size)
        std::memset(static_cast<uint8_t*>(request.buffer) + count, 0, size_t(request.size - count));
    request.status = read ? kAsyncReadDone : kAsyncReadFailed;
}

void FileCacherRead::Wait(AsyncReadRequest& request)
{
    if (LoadRequestStatus(request) != kAsyncReadQueued)
        return;
    // A read the manager's thread has not begun is done here rather than
    // waited for.
    if (AsyncReadManager* manager = GetAsyncReadManager())
        if (!manager->TryPerformHere(request))
            manager->WaitForRequest(request);
}

void FileCacherRead::IssueBlock(int slot, int32_t block)
{
    Slot& s = m_Slots[slot];
    // The slot's earlier read may still be writing to the same buffer and using the same request.
    Wait(s.request);
    uint64_t offset = uint64_t(block) * m_CacheSize;
    s.block = block;
    // Size 0 marks a piece that starts past the end of the file; LockCacheBlock then finds no
    // bytes in it and gives null bounds.
    s.request.size = 0;
    if (offset >= m_FileSize)
        return;
    s.request.path = m_Path;
    s.request.buffer = s.buffer;
    s.request.size = std::min(m_CacheSize * m_BlocksPerRead, m_FileSize - offset);
    s.request.offset = offset;
    s.request.kind = kAsyncReadData;
    ++m_BlockReads;
    Issue(s.request);
}

int FileCacherRead::FindSlot(int32_t block)
{
    // Slots are compared by the first block of their piece: with 4 blocks per read, block 6 is
    // found in the slot whose block is 4.
    block = PieceStart(block);
    for (int i = 0; i < 2; ++i)
        if (m_Slots[i].block == block)
            return i;
    // An idle, unlocked slot, slot 1 first; when both are busy, slot 0 once its read is done.
    int slot = 0;
    if (LoadRequestStatus(m_Slots[1].request) != kAsyncReadQueued && m_Slots[1].locked == 0)
        slot = 1;
    else if (LoadRequestStatus(m_Slots[0].request) != kAsyncReadQueued && m_Slots[0].locked == 0)
        slot = 0;
    else if (m_Slots[0].locked != 0)
        slot = 1;
    IssueBlock(slot, block);
    return slot;
}

void FileCacherRead::LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end)
{
    int slot = FindSlot(block);
    int32_t next = PieceStart(block) + int32_t(m_BlocksPerRead);
    Slot& other = m_Slots[1 - slot];
    // Read-ahead needs an idle, unlocked slot that does not hold the next piece yet, and a piece
    // that begins inside the file. It is issued before the wait below, so the manager can have
    // both reads at hand.
    if (LoadRequestStatus(other.request) != kAsyncReadQueued && other.locked == 0 && other.block != next &&
        uint64_t(next) * m_CacheSize < m_FileSize)
        IssueBlock(1 - slot, next);
    Slot& s = m_Slots[slot];
    Wait(s.request);
    // Counted before the bounds are checked, so a lock that gives null bounds also has to be
    // unlocked. While the count is above zero, read-ahead leaves the slot alone.
    ++s.locked;
    uint64_t offset = uint64_t(block - s.block) * m_CacheSize;
    if (s.request.size <= offset)
    {
        start = nullptr;
        end = nullptr;
        return;
    }
    // After a failed read the block keeps its full length but holds zeros.
    if (LoadRequestStatus(s.request) == kAsyncReadFailed)
        std::memset(s.buffer, 0, size_t(s.request.size));
    start = s.buffer + offset;
    end = start + std::min(m_CacheSize, s.request.size - offset);
}

void FileCacherRead::UnlockCacheBlock(int32_t block)
{
    block = PieceStart(block);
    // The count belongs to the piece, so unlocking one of its blocks leaves the slot locked while
    // others are held. Without a matching lock nothing changes.
    for (Slot& slot : m_Slots)
        if (slot.block == block && slot.locked > 0)
        {
            --slot.locked;
            return;
        }
}

void FileCacherRead::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    // The first test makes sure the subtraction in the second cannot wrap below zero.
    if (position > m_FileSize || m_FileSize - position < size)
        ReportMessage("m_FileSize - position < size", 0, "", __LINE__, 0x8011, 0);
    // The read manager takes requests below 2 GiB; larger reads go in pieces.
    const uint64_t kPiece = uint64_t(1) << 30;
    // A large piece is shared: the manager's thread copies its second half
    // while this thread copies the first (a thread the machine has not
    // scheduled leaves its half to this one as well).
    const uint64_t kShared = uint64_t(1) << 20;
    const bool canShare = GetAsyncReadManager() != nullptr;
    uint8_t* out = static_cast<uint8_t*>(destination);
    auto setUp = [this](AsyncReadRequest& request, uint8_t* buffer, uint64_t offset, uint64_t bytes)
    {
        request.path = m_Path;
        request.buffer = buffer;
        request.size = bytes;
        request.offset = offset;
        request.kind = kAsyncReadData;
    };
    // A short read leaves no stale bytes behind.
    auto finish = [this](AsyncReadRequest& request)
    {
        Wait(request);
        if (LoadRequestStatus(request) == kAsyncReadFailed)
            std::memset(request.buffer, 0, size_t(request.size));
    };
    while (size > 0)
    {
        uint64_t n = std::min(size, kPiece);
        // The second part is rounded down to a multiple of 4096 and the first takes the remainder:
        // 1052672 bytes split into 528384 and 524288.
        uint64_t second = canShare && n >= kShared ? (n / 2) & ~uint64_t(4095) : 0;
        uint64_t first = n - second;
        if (second != 0)
        {
            setUp(m_SharedRequest, out + first, position + first, second);
            // Issued before the first part, so the manager can work on it while this thread is
            // busy with the other.
            Issue(m_SharedRequest);
        }
        setUp(m_DirectRequest, out, position, first);
        Issue(m_DirectRequest);
        finish(m_DirectRequest);
        // Both parts must be finished before the next pass, which sets up the same two request
        // objects again.
        if (second != 0)
            finish(m_SharedRequest);
        out += n;
        position += n;
        size -= n;
    }
}
