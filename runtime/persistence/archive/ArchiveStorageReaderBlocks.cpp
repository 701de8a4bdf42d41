/*
 * Serves reads at positions in the uncompressed data by finding the blocks they cover and taking
 * each block's part in turn. Blocks of kind none are read straight from the source, a packed block
 * wanted whole may be decoded into the caller's buffer, and the rest goes through cache entries
 * that are claimed, filled and released. An entry's busy flag gives one thread exclusive use and
 * its users count keeps it from being reused; both are claimed under m_CacheLock. Statuses of zero
 * or more count as success, so bytes that have not arrived give a short read and not an error.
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

// Reads through the block cache: whole blocks decoded into shared entries.

using namespace ArchiveStorageReaderDetail;

// Positions count stored bytes as if the legacy size field were not there. With m_LegacySizeSkip
// set, 10 bytes at position 3 come from 3 and 4 and then from 13 to 20. A source that ends early
// gives true with a smaller count.
bool ArchiveStorageReader::ReadStoredBytes(uint64_t position, uint64_t size, void* buffer, uint64_t& count)
{
    count = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    AutoLock lock(m_FileLock);
    if (m_LegacySizeSkip)
    {
        if (position < kLegacySizeFieldOffset)
        {
            uint64_t head = kLegacySizeFieldOffset - position;
            if (head > size)
                head = size;
            uint64_t got = 0;
            if (!m_FileAccessor.ReadAt(m_DataStart + position, head, out, got))
                return false;
            count = got;
            // The source ended before the size field, so nothing behind the field can be there
            // either.
            if (got < head)
                return true;
            out += got;
            size -= got;
            position += got;
        }
        position += kLegacySizeFieldLength;
    }
    if (size == 0)
        return true;
    uint64_t got = 0;
    if (!m_FileAccessor.ReadAt(m_DataStart + position, size, out, got))
        return false;
    count += got;
    return true;
}

// Checks a stored range without reading it. The end moves past the legacy size field as in
// ReadStoredBytes: position 0 with size 20 needs 28 bytes after m_DataStart.
bool ArchiveStorageReader::StoredBytesPresent(uint64_t position, uint64_t size)
{
    uint64_t end = position + size;
    if (m_LegacySizeSkip && end > kLegacySizeFieldOffset)
        end += kLegacySizeFieldLength;
    AutoLock lock(m_FileLock);
    // A source only grows while it is open: its size is asked again only
    // when a read reaches past what was there the last time.
    if (m_DataStart + end <= m_KnownSourceSize)
        return true;
    m_KnownSourceSize = m_FileAccessor.Size();
    return m_DataStart + end <= m_KnownSourceSize;
}

// Stops early where the blocks end or one gives less than asked. When a block fails, bytesRead
// stays 0 even if earlier blocks already filled part of the buffer.
bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    const dynamic_array<uint64_t>& starts = m_UncompressedBlockStarts;
    uint64_t blockCount = m_BlocksInfo.m_Blocks.size();
    if (starts.empty() || blockCount == 0 || position >= starts[blockCount])
        return false;
    // First start greater than position; the block is the one before it.
    uint64_t low = 0;
    // With starts {0, 100, 250} and position 120 the search ends at low 2, so block 1 is read from
    // offset 20.
    uint64_t high = blockCount + 1;
    while (low < high)
    {
        uint64_t middle = (low + high) / 2;
        if (starts[middle] > position)
            high = middle;
        else
            low = middle + 1;
    }
    uint64_t block = low - 1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    for (; copied < size && block < blockCount; ++block)
    {
        uint64_t offset = copied == 0 ? position - starts[block] : 0;
        uint64_t blockSize = starts[block + 1] - starts[block];
        if (offset >= blockSize)
            continue;
        uint64_t want = size - copied < blockSize - offset ? size - copied : blockSize - offset;
        uint64_t got = 0;
        if (!ReadFromBlock(uint32_t(block), offset, want, out + copied, got))
            return false;
        copied += got;
        // Going on after a short block would leave a gap in the buffer that bytesRead could not
        // show.
        if (got < want)
            break;
    }
    if (copied > 0 && !IsDirectoryReady())
        CollectDirectoryBytes(position, buffer, copied);
    bytesRead = copied;
    return true;
}

// Serves one block's share of a read; offset and size must lie inside the block. FindCachedBlock
// and LoadBlock hand over an entry already claimed, so from then on ReleaseCachedBlock must be
// reached exactly once.
bool ArchiveStorageReader::ReadFromBlock(uint32_t block, uint64_t offset, uint64_t size, void* buffer,
                                         uint64_t& count)
{
    count = 0;
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[block];
    if (info.Kind() == kCompressionNone)
        return ReadStoredBytes(m_StoredBlockStarts[block] + offset, size, buffer, count);

    // A found entry starts with kDecodeOK, so a stream that stopped short in an earlier read is
    // asked for more.
    int status = kDecodeOK;
    ArchiveBlockCacheEntry* entry = FindCachedBlock(block, offset);
    // A read of a whole block that no cache entry holds decodes straight into
    // the caller's buffer: caching would only add a copy of every byte.
    if (entry == nullptr && offset == 0 && size == info.m_UncompressedSize && !info.IsStreamed())
    {
        status = DecodeWholeBlockInto(block, buffer);
        if (status == kDecodeOK)
            count = size;
        ReportDecodeFailure(block, status);
        return status >= 0;
    }
    if (entry == nullptr)
        entry = LoadBlock(block, status);
    if (entry == nullptr)
    {
        ReportDecodeFailure(block, status);
        return status >= 0;
    }

    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    // A streamed block reaches an offset only by decoding forward. After a fresh load with
    // 131072-byte windows, offset 300000 passes over the windows at 0 and 131072 and copies from
    // the one at 262144.
    while (copied < size)
    {
        uint64_t at = offset + copied;
        uint64_t windowEnd = entry->windowStart + entry->output.size();
        if (at >= entry->windowStart && at < windowEnd)
        {
            uint64_t take = windowEnd - at < size - copied ? windowEnd - at : size - copied;
            std::memcpy(out + copied, entry->output.data() + (at - entry->windowStart), size_t(take));
            copied += take;
            continue;
        }
        // A window that stopped short (or failed) has given all it holds.
        if (status != kDecodeOK)
            break;
        status = DecodeStreamedWindow(*entry);
        // At the block's end the status is still kDecodeOK, so without this check the loop would
        // not end.
        if (entry->output.empty())
            break;
    }
    ReleaseCachedBlock(entry);
    count = copied;
    ReportDecodeFailure(block, status);
    return status >= 0;
}

// Logs damaged data alone: a short block may still be arriving, and a failed read says nothing
// about the data.
void ArchiveStorageReader::ReportDecodeFailure(uint32_t block, int status) const
{
    if (status == kDecodeFailed)
        ErrorFormat("Block %u of the archive file '%s' cannot be decoded: its data is damaged", block,
                    m_ArchiveEntry.Path());
}

// Creates a decompressor on first use and shares it between threads. The acquire load pairs with
// the release store, so a thread that sees the pointer without the lock also sees the finished
// object. The second load, under the lock, keeps two threads from both creating one.
IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t kind)
{
    if (kind >= kCompressionKindCount)
        return nullptr;
    IDecompressor* decompressor = m_Decompressors[kind].load(std::memory_order_acquire);
    if (decompressor != nullptr)
        return decompressor;
    AutoLock lock(m_DecompressorLock);
    decompressor = m_Decompressors[kind].load(std::memory_order_acquire);
    if (decompressor == nullptr)
    {
        decompressor = CreateDecompressor(kind, kMemFile);
        m_Decompressors[kind].store(decompressor, std::memory_order_release);
    }
    return decompressor;
}

// Stamps only order entries by last use for LoadBlock's choice and publish no data, so relaxed
// order is enough.
int32_t ArchiveStorageReader::NextStamp()
{
    return m_NextStamp.fetch_add(1, std::memory_order_relaxed);
}

// Returns a claimed entry or null. A whole block comes back shared, with one more user; a streamed
// one comes back with busy 1, since reading it moves its decoder forward.
ArchiveBlockCacheEntry* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint64_t offset)
{
    bool streamed = m_BlocksInfo.m_Blocks[block].IsStreamed();
    AutoLock lock(m_CacheLock);
    for (ArchiveBlockCacheEntry* entry : m_Cache)
    {
        if (entry->block != block)
            continue;
        if (!streamed)
        {
            // Counted before the lock is let go: LoadBlock takes only entries without users, so
            // this one cannot pass to another block during the wait. Both ways out return, so the
            // loop over m_Cache, which may have grown meanwhile, is not resumed.
            entry->users.fetch_add(1, std::memory_order_acq_rel);
            // Wait for the loader without holding the cache lock.
            m_CacheLock.Unlock();
            while (entry->busy.load(std::memory_order_acquire) != 0)
                Thread::Sleep(0.01);
            m_CacheLock.Lock();
            // The loader failed and cleared the entry; the caller then tries the load itself.
            if (entry->block == kNoBlock)
            {
                entry->users.fetch_sub(1, std::memory_order_acq_rel);
                return nullptr;
            }
            entry->stamp.store(NextStamp(), std::memory_order_relaxed);
            return entry;
        }
        int32_t expected = 0;
        // A stream in use elsewhere is passed over, not waited for, so one streamed block can sit
        // in several entries.
        if (!entry->busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            continue;
        // The end is included: a 131072-byte window at 0 serves offset 131072 by decoding the next
        // one. Offsets before the window need a new stream, as this one only moves forward.
        if (entry->windowStart <= offset && offset <= entry->windowStart + entry->output.size())
        {
            entry->users.fetch_add(1, std::memory_order_acq_rel);
            entry->stamp.store(NextStamp(), std::memory_order_relaxed);
            return entry;
        }
        entry->busy.store(0, std::memory_order_release);
    }
    return nullptr;
}

// Claims the idle entry with the oldest stamp and makes a new one only when none is idle. The
// entry returned has one user and, if streamed, is still busy. Null leaves the reason in status,
// which may be kDecodeShort.
ArchiveBlockCacheEntry* ArchiveStorageReader::LoadBlock(uint32_t block, int& status)
{
    ArchiveBlockCacheEntry* entry = nullptr;
    {
        AutoLock lock(m_CacheLock);
        for (ArchiveBlockCacheEntry* candidate : m_Cache)
        {
            int32_t expected = 0;
            if (!candidate->busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
                continue;
            bool better = candidate->users.load(std::memory_order_acquire) == 0 &&
                          (entry == nullptr || candidate->stamp.load(std::memory_order_relaxed) <
                                                   entry->stamp.load(std::memory_order_relaxed));
            if (!better)
            {
                candidate->busy.store(0, std::memory_order_release);
                continue;
            }
            if (entry != nullptr)
                entry->busy.store(0, std::memory_order_release);
            entry = candidate;
        }
        if (entry == nullptr)
        {
            entry = TavroNew<ArchiveBlockCacheEntry>(kMemFile);
            entry->busy.store(1, std::memory_order_relaxed);
            // Past the cap the entry serves this one read and is then freed,
            // so the memory the cache holds stays bounded however many
            // threads read at once.
            if (m_Cache.size() < kCacheCapacity)
                m_Cache.push_back(entry);
            else
                entry->isPrivate = true;
        }
        // The block number is set before the cache lock is released, so threads wanting the same
        // whole block find this entry and wait instead of decoding it again.
        ResetCacheEntry(*entry, block);
        entry->users.store(1, std::memory_order_release);
    }

    bool streamed = m_BlocksInfo.m_Blocks[block].IsStreamed();
    status = streamed ? DecodeStreamedWindow(*entry) : DecodeWholeBlock(*entry);
    // A short stream is kept with its decoder state and the bytes it has made. A short whole block
    // is dropped, and a later read starts it anew.
    if (status == kDecodeOK || (streamed && status == kDecodeShort))
    {
        if (!streamed)
            entry->busy.store(0, std::memory_order_release);
        return entry;
    }
    if (entry->isPrivate)
    {
        FreeCacheEntry(entry);
        return nullptr;
    }
    AutoLock lock(m_CacheLock);
    ResetCacheEntry(*entry, kNoBlock);
    // Takes off its own use and does not store 0, since waiting threads have counted themselves in
    // and will subtract theirs.
    entry->users.fetch_sub(1, std::memory_order_acq_rel);
    entry->busy.store(0, std::memory_order_release);
    return nullptr;
}

// The caller must hold the entry busy. A decoder state of the same kind is handed on to
// CreateStreamState; one of another kind is destroyed first. LoadBlock calls this under
// m_CacheLock and it may take m_DecompressorLock, so the two must not be nested the other way
// round.
void ArchiveStorageReader::ResetCacheEntry(ArchiveBlockCacheEntry& entry, uint32_t block)
{
    const ArchiveBlockInfo* info = block != kNoBlock ? &m_BlocksInfo.m_Blocks[block] : nullptr;
    bool compressedStream = info != nullptr && info->IsCompressedStream();
    if (entry.streamState != nullptr && (!compressedStream || info->Kind() != entry.streamKind))
    {
        if (IDecompressor* old = GetDecompressor(entry.streamKind))
            old->DestroyStreamState(entry.streamState);
        entry.streamState = nullptr;
    }
    entry.block = block;
    entry.windowStart = 0;
    entry.output.resize_uninitialized(0);
    if (compressedStream)
    {
        IDecompressor* decompressor = GetDecompressor(info->Kind());
        if (decompressor != nullptr && decompressor->CreateStreamState(entry.streamState))
        {
            entry.streamKind = info->Kind();
            // A window never needs more than the block decodes to, and one
            // larger than the archive itself would let a few bytes reserve
            // gigabytes; the floor keeps ordinary dictionaries of small
            // archives intact.
            uint64_t window = m_ArchiveSize > kStreamWindowFloor ? m_ArchiveSize : kStreamWindowFloor;
            // In a 20 MiB archive, a block of 100 MiB gets a 20 MiB window, one of 1 MiB gets 1
            // MiB and an empty one gets 1 byte.
            if (window > info->m_UncompressedSize)
                window = info->m_UncompressedSize != 0 ? info->m_UncompressedSize : 1;
            decompressor->LimitStreamWindow(entry.streamState, window);
        }
    }
    entry.input.resize_uninitialized(0);
    entry.inputConsumed = 0;
    entry.storedRead = 0;
    entry.streamStarted = false;
    entry.stamp.store(NextStamp(), std::memory_order_relaxed);
}

int ArchiveStorageReader::DecodeWholeBlock(ArchiveBlockCacheEntry& entry)
{
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[entry.block];
    IDecompressor* decompressor = GetDecompressor(info.Kind());
    if (decompressor == nullptr && info.Kind() != kCompressionNone)
        return kDecodeFailed;
    uint64_t storedStart = m_StoredBlockStarts[entry.block];
    // Nothing is reserved for a block until its stored bytes are all in the
    // source: sizes from a damaged table then never turn into memory, and a
    // source still arriving is simply asked again later.
    if (!StoredBytesPresent(storedStart, info.m_CompressedSize))
        return kDecodeShort;
    entry.output.resize_uninitialized(info.m_UncompressedSize);
    entry.windowStart = 0;
    uint64_t got = 0;
    // Equal sizes are taken to mean bytes stored as they are, whatever the kind, so no decoder
    // runs.
    if (decompressor == nullptr || info.m_CompressedSize == info.m_UncompressedSize)
    {
        if (!ReadStoredBytes(storedStart, info.m_UncompressedSize, entry.output.data(), got))
            return kDecodeReadFailed;
        return got < info.m_UncompressedSize ? kDecodeShort : kDecodeOK;
    }
    entry.input.resize_uninitialized(info.m_CompressedSize);
    if (!ReadStoredBytes(storedStart, info.m_CompressedSize, entry.input.data(), got))
        return kDecodeReadFailed;
    if (got < info.m_CompressedSize)
        return kDecodeShort;
    uint64_t consumed = info.m_CompressedSize;
    uint64_t produced = info.m_UncompressedSize;
    bool decoded = decompressor->Decompress(entry.input.data(), consumed, entry.output.data(), produced);
    entry.input.clear_dealloc();
    // Decoding without an error is not enough: a block that comes out at another size than its
    // table entry gives counts as damaged.
    if (!decoded || produced != info.m_UncompressedSize)
        return kDecodeFailed;
    return kDecodeOK;
}

// Follows DecodeWholeBlock without a cache entry; the buffer must have room for the whole
// uncompressed size. Threads that want the same block at once each decode it for themselves.
int ArchiveStorageReader::DecodeWholeBlockInto(uint32_t block, void* buffer)
{
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[block];
    IDecompressor* decompressor = GetDecompressor(info.Kind());
    if (decompressor == nullptr && info.Kind() != kCompressionNone)
        return kDecodeFailed;
    uint64_t storedStart = m_StoredBlockStarts[block];
    if (!StoredBytesPresent(storedStart, info.m_CompressedSize))
        return kDecodeShort;
    uint64_t got = 0;
    if (decompressor == nullptr || info.m_CompressedSize == info.m_UncompressedSize)
    {
        if (!ReadStoredBytes(storedStart, info.m_UncompressedSize, buffer, got))
            return kDecodeReadFailed;
        return got < info.m_UncompressedSize ? kDecodeShort : kDecodeOK;
    }
    // The stored bytes go through the reader's own staging buffer, kept from
    // block to block (a heap block freed and taken again for every block would
    // cost page faults) and filled ahead while blocks are read in order; a
    // thread that finds it taken reads into a buffer of its own.
    const uint8_t* input = nullptr;
    dynamic_array<uint8_t> own(kMemFile);
    bool staged = m_StagingLock.TryLock();
    int status = kDecodeOK;
    if (staged)
        status = StageStoredBytes(block, input);
    else
    {
        own.resize_uninitialized(info.m_CompressedSize);
        if (!ReadStoredBytes(storedStart, info.m_CompressedSize, own.data(), got))
            status = kDecodeReadFailed;
        else if (got < info.m_CompressedSize)
            status = kDecodeShort;
        input = own.data();
    }
    if (status == kDecodeOK)
    {
        uint64_t consumed = info.m_CompressedSize;
        uint64_t produced = info.m_UncompressedSize;
        if (!decompressor->Decompress(input, consumed, buffer, produced) ||
            produced != info.m_UncompressedSize)
            status = kDecodeFailed;
    }
    // Held through the decode because input points into m_Staging, which the next StageStoredBytes
    // may refill or swap. A return added between TryLock and here would leave it locked.
    if (staged)
        m_StagingLock.Unlock();
    return status;
}

// The block is looked up before the user count drops, because from then on LoadBlock may give a
// whole block's entry to another block.
void ArchiveStorageReader::ReleaseCachedBlock(ArchiveBlockCacheEntry* entry)
{
    if (entry->isPrivate)
    {
        FreeCacheEntry(entry);
        return;
    }
    entry->stamp.store(NextStamp(), std::memory_order_relaxed);
    bool streamed = entry->block != kNoBlock && m_BlocksInfo.m_Blocks[entry->block].IsStreamed();
    entry->users.fetch_sub(1, std::memory_order_acq_rel);
    if (streamed)
        entry->busy.store(0, std::memory_order_release);
}

void ArchiveStorageReader::FreeCacheEntry(ArchiveBlockCacheEntry* entry)
{
    if (entry == nullptr)
        return;
    // Deleting the entry alone would leave the decoder state behind, as the entry holds it by a
    // plain pointer.
    if (entry->streamState != nullptr)
        if (IDecompressor* decompressor = GetDecompressor(entry->streamKind))
            decompressor->DestroyStreamState(entry->streamState);
    TavroDelete(entry, kMemFile);
}
