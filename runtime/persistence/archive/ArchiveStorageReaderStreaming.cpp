/*
 * Supplies the decoders with stored bytes in two ways. For whole blocks a staging buffer holds a
 * window of stored blocks, and while blocks are read in order the next window is requested from
 * the read manager, to arrive during the decode. For streamed blocks each call replaces a cache
 * entry's window with the next one, reading stored bytes as the decoder uses them up. The caller
 * must hold m_StagingLock for the staging steps and the entry's busy flag for the streamed ones.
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

// Streamed blocks: the stored bytes staged ahead on the read thread and decoded
// a window at a time.

using namespace ArchiveStorageReaderDetail;

// Points bytes into m_Staging, valid until the next call. For 64 KB blocks m_ReadAhead is 64 KB
// after a jump, then 256 KB, then 768 KB, the cap on 1024 KB, growing each time an in-order read
// needs a new window.
int ArchiveStorageReader::StageStoredBytes(uint32_t block, const uint8_t*& bytes)
{
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[block];
    uint64_t start = m_StoredBlockStarts[block];
    uint64_t end = start + info.m_CompressedSize;
    bool sequential = block == m_NextStagedBlock;
    m_NextStagedBlock = block + 1;
    if (start < m_StagedStart || end > m_StagedStart + m_Staging.size())
    {
        m_ReadAhead = sequential
                          ? (m_ReadAhead * kReadAheadGrowth < kMaxReadAhead ? m_ReadAhead * kReadAheadGrowth
                                                                            : kMaxReadAhead)
                          : info.m_CompressedSize;
        if (!TakeReadAheadWindow(start, info.m_CompressedSize))
        {
            uint64_t window = WindowEnd(block, m_ReadAhead) - start;
            SizeWindowBuffer(m_Staging, window, window);
            uint64_t got = 0;
            bool read = ReadStoredBytes(start, window, m_Staging.data(), got);
            // After a failed read the window is left empty, so old contents are not taken for the
            // new range.
            m_Staging.resize_uninitialized(read ? got : 0);
            m_StagedStart = start;
            if (!read)
                return kDecodeReadFailed;
            if (got < info.m_CompressedSize)
                return kDecodeShort;
        }
        // TakeReadAheadWindow has left the request idle by now, so the request and its buffer are
        // free to be used again.
        if (sequential)
            ReadAheadAfter(block);
    }
    bytes = m_Staging.data() + (start - m_StagedStart);
    return kDecodeOK;
}

// Gives the last block boundary within size of the block's start, but at least the block's own
// end. With starts {0, 100, 250, 400} and block 0, size 300 gives 250 and size 50 gives 100.
uint64_t ArchiveStorageReader::WindowEnd(uint32_t block, uint64_t size) const
{
    const uint64_t* starts = m_StoredBlockStarts.data();
    const uint64_t* last = starts + m_BlocksInfo.m_Blocks.size();
    const uint64_t* end = std::upper_bound(starts + block + 1, last + 1, starts[block] + size) - 1;
    return end > starts + block ? *end : starts[block + 1];
}

bool ArchiveStorageReader::TakeReadAheadWindow(uint64_t start, uint64_t size)
{
    if (LoadRequestStatus(m_ReadAheadRequest) == kAsyncReadIdle)
        return false;
    // Must come before any look at the buffer, which the manager's thread may still be writing.
    WaitForReadAhead();
    bool holds = LoadRequestStatus(m_ReadAheadRequest) == kAsyncReadDone && start >= m_ReadAheadStart &&
                 start + size <= m_ReadAheadStart + m_ReadAheadBytes.size();
    // Idle whether or not the window fits, so a window is used at most once. The swap below hands
    // it over without copying its bytes.
    m_ReadAheadRequest.status = kAsyncReadIdle;
    if (!holds)
        return false;
    m_Staging.swap(m_ReadAheadBytes);
    m_StagedStart = m_ReadAheadStart;
    return true;
}

void ArchiveStorageReader::ReadAheadAfter(uint32_t block)
{
    AsyncReadManager* manager = GetAsyncReadManager();
    // The request names a path and one unbroken file range, so it needs a local file and cannot
    // step over the legacy size field.
    if (manager == nullptr || m_LegacySizeSkip ||
        dynamic_cast<LocalFileSystemHandler*>(m_ArchiveEntry.m_Handler) == nullptr)
        return;
    uint64_t stagedEnd = m_StagedStart + m_Staging.size();
    uint64_t blockCount = m_BlocksInfo.m_Blocks.size();
    uint64_t next = block;
    // A block staged only in part is requested from its start, since StageStoredBytes needs it
    // whole.
    while (next < blockCount && m_StoredBlockStarts[next + 1] <= stagedEnd)
        ++next;
    if (next >= blockCount)
        return;
    uint64_t from = m_StoredBlockStarts[next];
    uint64_t window = WindowEnd(uint32_t(next), m_ReadAhead) - from;
    // The manager takes requests below 2 GiB; a source still arriving is read
    // only as far as it goes, on this thread.
    if (window == 0 || window >= (uint64_t(1) << 31) || !StoredBytesPresent(from, window))
        return;
    SizeWindowBuffer(m_ReadAheadBytes, window, kMaxReadAhead);
    if (!m_ReadAheadIssued)
        m_ReadAheadRequest.path = m_ArchiveEntry.Path();
    // The manager fills this later, so m_ReadAheadBytes must not be resized until WaitForReadAhead
    // has returned.
    m_ReadAheadRequest.buffer = m_ReadAheadBytes.data();
    m_ReadAheadRequest.size = window;
    m_ReadAheadRequest.offset = m_DataStart + from;
    m_ReadAheadRequest.kind = kAsyncReadData;
    m_ReadAheadStart = from;
    m_ReadAheadIssued = true;
    manager->Request(m_ReadAheadRequest);
}

void ArchiveStorageReader::WaitForReadAhead()
{
    if (LoadRequestStatus(m_ReadAheadRequest) != kAsyncReadQueued)
        return;
    // A read the manager's thread has not begun (a busy machine, or other
    // files ahead in its queue) is taken back rather than waited for: the
    // window is then read here through the archive's own open file.
    if (AsyncReadManager* manager = GetAsyncReadManager())
        if (!manager->Withdraw(m_ReadAheadRequest))
            manager->WaitForRequest(m_ReadAheadRequest);
}

void ArchiveStorageReader::ForgetReadAheadFile()
{
    if (!m_ReadAheadIssued)
        return;
    // Makes the next ReadAheadAfter set the request's path afresh.
    m_ReadAheadIssued = false;
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->CloseCachedFileLater(m_ReadAheadRequest.path.c_str());
}

// Moves the entry on and decodes up to 131072 bytes: a block of 300000 gives windows of 131072,
// 131072 and 37856. A call that stops early keeps what it made, and the next window starts right
// after that.
int ArchiveStorageReader::DecodeStreamedWindow(ArchiveBlockCacheEntry& entry)
{
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[entry.block];
    IDecompressor* decompressor = GetDecompressor(info.Kind());
    if (decompressor == nullptr || entry.streamState == nullptr)
        return kDecodeFailed;
    entry.windowStart += entry.output.size();
    uint64_t remaining = info.m_UncompressedSize - entry.windowStart;
    uint64_t windowSize = remaining < kStreamWindowSize ? remaining : kStreamWindowSize;
    entry.output.resize_uninitialized(windowSize);
    // At the block's end the output is empty, which ends the loop in ReadFromBlock.
    if (windowSize == 0)
        return kDecodeOK;

    uint64_t storedStart = m_StoredBlockStarts[entry.block];
    bool endsBlock = entry.windowStart + windowSize == info.m_UncompressedSize;
    uint64_t produced = 0;
    int status = kDecodeOK;
    while (produced < windowSize)
    {
        // A stream's first call needs its property bytes together, so until
        // it has started, bytes that arrived in smaller pieces are gathered.
        uint64_t unconsumed = entry.input.size() - entry.inputConsumed;
        bool needStart = !entry.streamStarted && unconsumed < kStreamStartBytes;
        bool inputUsed = unconsumed == 0;
        if ((inputUsed || needStart) && entry.storedRead < info.m_CompressedSize)
        {
            // Leftover bytes move to the front and new ones join behind them: with 3 of the 5
            // starting bytes here, the next read lands at index 3.
            if (unconsumed != 0 && entry.inputConsumed != 0)
                std::memmove(entry.input.data(), entry.input.data() + entry.inputConsumed,
                             size_t(unconsumed));
            uint64_t want = info.m_CompressedSize - entry.storedRead;
            if (want > kStreamInputSize)
                want = kStreamInputSize;
            entry.input.resize_uninitialized(unconsumed + want);
            entry.inputConsumed = 0;
            uint64_t got = 0;
            if (!ReadStoredBytes(storedStart + entry.storedRead, want, entry.input.data() + unconsumed, got))
            {
                // Drops the unfilled tail; storedRead has not moved, so another try reads the same
                // range.
                entry.input.resize_uninitialized(unconsumed);
                status = kDecodeReadFailed;
                break;
            }
            entry.input.resize_uninitialized(unconsumed + got);
            entry.storedRead += got;
            unconsumed += got;
            inputUsed = unconsumed == 0;
        }
        bool allStoredRead = entry.storedRead == info.m_CompressedSize;
        bool final = endsBlock && allStoredRead;
        // With every stored byte read the decoder is still asked: it may hold
        // output of its own from the last window.
        if ((inputUsed || (!entry.streamStarted && unconsumed < kStreamStartBytes)) && !allStoredRead)
        {
            status = kDecodeShort;
            break;
        }
        uint64_t available = entry.input.size() - entry.inputConsumed;
        uint64_t consumed = available;
        uint64_t made = windowSize - produced;
        const uint8_t* source = available != 0 ? entry.input.data() + entry.inputConsumed : nullptr;
        if (!decompressor->DecompressStream(entry.streamState, source, consumed,
                                            entry.output.data() + produced, made, final))
        {
            status = kDecodeFailed;
            break;
        }
        if (consumed == 0 && made == 0)
        {
            // Every stored byte is here and the decoder wants more: the stream
            // is damaged, and waiting would never end.
            status = allStoredRead ? kDecodeFailed : kDecodeShort;
            break;
        }
        entry.inputConsumed += consumed;
        produced += made;
        if (consumed != 0)
            entry.streamStarted = true;
    }
    // Cut to what was made, so that no uninitialized bytes are copied out and windowStart later
    // advances by the true amount.
    entry.output.resize_uninitialized(produced);
    return status;
}
