#include "runtime/persistence/archive/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "runtime/persistence/files/IFileAdapter.h"
#include "runtime/persistence/files/LocalFileSystemHandler.h"
#include "runtime/persistence/files/MemoryFile.h"
#include "runtime/persistence/files/MultiBlocksMemoryFileData.h"
#include "runtime/persistence/files/SingleBlockMemoryFileData.h"

namespace
{
constexpr uint32_t kNoBlock = 0xFFFFFFFF;
constexpr uint64_t kStreamWindowSize = 0x20000;
constexpr uint64_t kStreamInputSize = 0x20000;
// Bytes a stream decoder must be offered at once to begin (LZMA: its properties).
constexpr uint64_t kStreamStartBytes = 5;
// Whole blocks read one after another stage the stored bytes of the blocks
// ahead too, in windows of whole blocks that grow fourfold up to this size; a
// read elsewhere starts again from one block. Each window read ahead costs a
// wake of the read manager's thread, so a window spans several blocks; but
// the window being decoded, the one being read and the caller's output all
// stay in a core's cache only while windows are small: past a few hundred KB
// the decoder's input comes from memory again, and the read costs more than
// it hides.
constexpr uint64_t kMaxReadAhead = 192 << 10;
constexpr uint64_t kReadAheadGrowth = 4;
constexpr uint64_t kStreamWindowFloor = 8 << 20;
constexpr uint64_t kLegacySizeFieldOffset = 5; // the 8 size bytes follow the 5 property bytes
constexpr uint64_t kLegacySizeFieldLength = 8;
constexpr uint64_t kCollectedDirectoryBlockSize = 8192;
// A path longer than the file system can name cannot be opened, so a legacy
// directory whose entries would need more than this per node is not one.
constexpr uint64_t kLegacyNodeMaxSize = 8 + kMaxPathLength;

enum DecodeStatus : int
{
    kDecodeOK = 0,
    kDecodeShort = 1,
    kDecodeFailed = -1,
    kDecodeReadFailed = -2,
};
// Sizes a staging buffer for a window it is about to be read over, so what it
// held is not kept: growing copies nothing, and goes to capacity at once.
void SizeWindowBuffer(dynamic_array<uint8_t>& buffer, uint64_t size, uint64_t capacity)
{
    if (buffer.capacity() < size)
    {
        buffer.clear_dealloc();
        buffer.reserve(capacity > size ? capacity : size);
    }
    buffer.resize_uninitialized(size);
}
} // namespace

// One decoded block (or window of a streamed block) shared through the cache.
// Free: busy 0, users 0. Loading or in exclusive use: busy 1. Shared: busy 0,
// users above 0.
struct ArchiveBlockCacheEntry
{
    uint32_t block = kNoBlock;
    uint64_t windowStart = 0; // offset in the block of the first byte of output
    dynamic_array<uint8_t> output{kMemDynamicArray};
    std::atomic<int32_t> users{0};
    std::atomic<int32_t> busy{0};
    std::atomic<int32_t> stamp{0};
    void* streamState = nullptr;
    uint32_t streamKind = 0;                        // kind whose decompressor made streamState
    dynamic_array<uint8_t> input{kMemDynamicArray}; // stored bytes of a streamed block not yet decoded
    uint64_t inputConsumed = 0;
    uint64_t storedRead = 0;
    bool streamStarted = false; // the decoder has taken the stream's first bytes
    bool isPrivate = false;     // not in the cache: freed after its one use
};

ArchiveStorageReader::ArchiveStorageReader()
    : m_Directory(), m_UncompressedBlockStarts(kMemDynamicArray), m_StoredBlockStarts(kMemDynamicArray),
      m_CollectedDirectory(nullptr), m_DataSpaceSize(0), m_ArchiveSize(0), m_DirectoryReady(false),
      m_DirectoryBroken(false), m_DataStart(0), m_OpenCount(0), m_KnownSourceSize(0), m_LegacySizeSkip(false),
      m_Cache(kMemFile), m_NextStamp(0), m_Staging(kMemFile), m_StagedStart(0), m_NextStagedBlock(kNoBlock),
      m_ReadAhead(0), m_ReadAheadBytes(kMemFile), m_ReadAheadStart(0), m_ReadAheadIssued(false)
{
    m_Header.InitDefault();
    for (std::atomic<IDecompressor*>& decompressor : m_Decompressors)
        decompressor.store(nullptr, std::memory_order_relaxed);
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    WaitForReadAhead();
    ForgetReadAheadFile();
    FreeCollectedDirectory();
    for (ArchiveBlockCacheEntry* entry : m_Cache)
        FreeCacheEntry(entry);
    m_Cache.clear();
    for (std::atomic<IDecompressor*>& decompressor : m_Decompressors)
        DestroyDecompressor(decompressor.exchange(nullptr), kMemFile);
    if (m_ArchiveEntry.m_Handler != nullptr)
        m_ArchiveEntry.Lock(kFileLockUnlock, nullptr);
    m_FileAccessor.Close();
}

int ArchiveStorageReader::OpenArchive(const char* path, uint64_t archiveStart)
{
    FileSystemEntry entry(path);
    return ReadHeader(entry, archiveStart);
}

int ArchiveStorageReader::ReadHeader(const FileSystemEntry& entry, uint64_t archiveStart)
{
    m_ArchiveEntry = entry;
    if (!Open())
        return kArchiveReadInvalid;
    int result = Initialize(archiveStart);
    if (result == kArchiveReadInvalid)
        ErrorFormat("Unable to read header from archive file: %s", m_ArchiveEntry.Path());
    if (result != kArchiveReadOK)
    {
        Close();
        return result;
    }
    const dynamic_array<ArchiveBlockInfo>& blocks = m_BlocksInfo.m_Blocks;
    m_UncompressedBlockStarts.resize_uninitialized(blocks.size() + 1);
    m_StoredBlockStarts.resize_uninitialized(blocks.size() + 1);
    m_UncompressedBlockStarts[0] = 0;
    m_StoredBlockStarts[0] = 0;
    for (uint64_t i = 0; i < blocks.size(); ++i)
    {
        m_UncompressedBlockStarts[i + 1] = m_UncompressedBlockStarts[i] + blocks[i].m_UncompressedSize;
        m_StoredBlockStarts[i + 1] = m_StoredBlockStarts[i] + blocks[i].m_CompressedSize;
    }
    m_DataSpaceSize = m_UncompressedBlockStarts.back();
    return kArchiveReadOK;
}

bool ArchiveStorageReader::Open()
{
    AutoLock lock(m_FileLock);
    if (m_OpenCount == 0)
        m_KnownSourceSize = 0;
    if (++m_OpenCount == 1 && !m_FileAccessor.Open(m_ArchiveEntry, kFileOpenRead))
    {
        // The count goes back so that the next Open tries the file again and a
        // Close can never close what another user still reads.
        --m_OpenCount;
        m_FileAccessor.Close();
        ErrorFormat("Unable to open archive file: %s", m_ArchiveEntry.Path());
        return false;
    }
    return true;
}

void ArchiveStorageReader::Close()
{
    AutoLock lock(m_FileLock);
    if (m_OpenCount <= 0)
        return;
    if (--m_OpenCount > 0)
        return;
    m_FileAccessor.Close();
    for (ArchiveBlockCacheEntry* entry : m_Cache)
        FreeCacheEntry(entry);
    m_Cache.clear_dealloc();
    if (m_StagingLock.TryLock())
    {
        WaitForReadAhead();
        m_ReadAheadRequest.status = kAsyncReadIdle;
        m_ReadAheadBytes.clear_dealloc();
        ForgetReadAheadFile();
        m_Staging.clear_dealloc();
        m_StagedStart = 0;
        m_NextStagedBlock = kNoBlock;
        m_StagingLock.Unlock();
    }
}

int32_t ArchiveStorageReader::GetOpenCount()
{
    AutoLock lock(m_FileLock);
    return m_OpenCount;
}

uint64_t ArchiveStorageReader::GetCacheEntryCount()
{
    AutoLock lock(m_CacheLock);
    return m_Cache.size();
}

uint64_t ArchiveStorageReader::GetStoredReleasePosition(uint64_t position)
{
    const dynamic_array<uint64_t>& starts = m_UncompressedBlockStarts;
    uint64_t blockCount = m_BlocksInfo.m_Blocks.size();
    if (starts.empty() || blockCount == 0)
        return m_DataStart;
    uint64_t logical = m_StoredBlockStarts[blockCount];
    if (position < starts[blockCount])
    {
        uint64_t block = 0;
        while (starts[block + 1] <= position)
            ++block;
        const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[block];
        uint64_t offset = position - starts[block];
        logical = m_StoredBlockStarts[block];
        if (info.Kind() == kCompressionNone)
            logical += offset;
        else if (info.IsStreamed())
        {
            // The stored bytes a streamed entry has taken in are held by it.
            AutoLock lock(m_CacheLock);
            for (ArchiveBlockCacheEntry* entry : m_Cache)
                if (entry->block == block && entry->windowStart <= offset &&
                    offset <= entry->windowStart + entry->output.size())
                    logical = m_StoredBlockStarts[block] + entry->storedRead;
        }
    }
    if (m_LegacySizeSkip && logical >= kLegacySizeFieldOffset)
        logical += kLegacySizeFieldLength;
    return m_DataStart + logical;
}

uint64_t ArchiveStorageReader::GetDataSpaceSize() const
{
    return m_UncompressedBlockStarts.empty() ? 0 : m_UncompressedBlockStarts.back();
}

bool ArchiveStorageReader::HasCompressedStreamedBlocks() const
{
    for (const ArchiveBlockInfo& block : m_BlocksInfo.m_Blocks)
        if (block.IsCompressedStream())
            return true;
    return false;
}

int ArchiveStorageReader::Initialize(uint64_t archiveStart)
{
    ArchiveRecordReader reader(m_FileAccessor);
    if (!reader.Seek(archiveStart))
        return kArchiveReadShort;
    m_Header.InitDefault();
    int result = m_Header.ReadSignature(reader);
    if (result != kArchiveReadOK)
        return result;
    switch (m_Header.Signature())
    {
    case kArchiveSignatureRaw:
    case kArchiveSignatureArchive:
        result = ReadLegacyArchive(reader, archiveStart, m_Header, m_BlocksInfo, m_Directory);
        m_DirectoryReady.store(result == kArchiveReadOK, std::memory_order_release);
        break;
    case kArchiveSignatureWeb:
        result = ReadLegacyStreamedHeader(reader, archiveStart, m_Header, m_BlocksInfo);
        break;
    default:
        result = ReadCurrentForm(reader, archiveStart);
        break;
    }
    if (result != kArchiveReadOK)
        return result;
    result = CheckBlocks(archiveStart);
    if (result != kArchiveReadOK)
        return result;
    m_DataStart = archiveStart + m_Header.DataPosition();
    if (!reader.Seek(m_DataStart))
        return kArchiveReadShort;
    if (m_Header.Signature() == kArchiveSignatureWeb && !m_BlocksInfo.m_Blocks.empty())
    {
        ArchiveBlockInfo& first = m_BlocksInfo.m_Blocks[0];
        if (first.m_CompressedSize > kLegacySizeFieldLength)
        {
            first.m_CompressedSize -= uint32_t(kLegacySizeFieldLength);
            m_LegacySizeSkip = true;
        }
    }
    return kArchiveReadOK;
}

int ArchiveStorageReader::ReadCurrentForm(ArchiveRecordReader& reader, uint64_t archiveStart)
{
    int result = m_Header.Read(reader);
    if (result != kArchiveReadOK)
        return result;
    // Blocks info at the end of an archive of unknown size cannot be found:
    // such a header is damaged, not incomplete.
    uint64_t blocksInfoPosition = m_Header.BlocksInfoPosition();
    if (blocksInfoPosition == kArchiveInvalidPosition)
        return kArchiveReadInvalid;
    uint64_t total = m_Header.m_TotalSize;
    if (total != 0 && (m_Header.BlocksInfoEnd() > total || m_Header.DataPosition() > total))
        return kArchiveReadInvalid;
    if (!reader.Seek(archiveStart + blocksInfoPosition))
        return kArchiveReadShort;

    uint64_t storedSize = m_Header.m_CompressedBlocksInfoSize;
    uint64_t recordSize = m_Header.m_UncompressedBlocksInfoSize;
    uint32_t kind = m_Header.BlocksInfoCompression();
    if (storedSize > reader.Remaining())
        return kArchiveReadShort;
    if (kind != kCompressionNone &&
        (kind >= kCompressionKindCount || recordSize > MaxDecodedSize(kind, storedSize)))
        return kArchiveReadInvalid;
    IDecompressor* decompressor = nullptr;
    if (kind != kCompressionNone)
    {
        decompressor = CreateDecompressor(kind, kMemTempAlloc);
        if (decompressor == nullptr)
            return kArchiveReadInvalid;
    }

    // The record is read whole and parsed from memory. From here on all of its
    // bytes are present, so a record that does not decode or parse is damaged.
    void* stored = TAVRO_MALLOC_NULL(kMemTempAlloc, storedSize);
    void* decoded = decompressor != nullptr ? TAVRO_MALLOC_NULL(kMemTempAlloc, recordSize) : nullptr;
    result = kArchiveReadInvalid;
    if (stored != nullptr && (decompressor == nullptr || decoded != nullptr))
    {
        if (!reader.ReadBytes(stored, storedSize))
            result = kArchiveReadShort;
        else
        {
            void* record = stored;
            uint64_t size = storedSize;
            bool ok = true;
            if (decompressor != nullptr)
            {
                uint64_t consumed = storedSize;
                uint64_t produced = recordSize;
                ok = decompressor->Decompress(stored, consumed, decoded, produced) && produced == recordSize;
                record = decoded;
                size = recordSize;
            }
            if (ok)
            {
                FileSystemEntry memoryEntry;
                CreateMemoryFileEntry(memoryEntry, kMemTempAlloc, kFileOpenRead, record, size, false);
                FileAccessor memoryAccessor;
                if (memoryAccessor.Open(memoryEntry, kFileOpenRead))
                {
                    ArchiveRecordReader recordReader(memoryAccessor);
                    result = ReadBlocksInfoAndDirectory(recordReader) == kArchiveReadOK ? kArchiveReadOK
                                                                                        : kArchiveReadInvalid;
                }
            }
        }
    }
    TAVRO_FREE(kMemTempAlloc, stored);
    TAVRO_FREE(kMemTempAlloc, decoded);
    DestroyDecompressor(decompressor, kMemTempAlloc);
    return result;
}

int ArchiveStorageReader::ReadBlocksInfoAndDirectory(ArchiveRecordReader& reader)
{
    int result = m_BlocksInfo.Read(reader);
    if (result == kArchiveReadOK && (m_Header.m_Flags & kArchiveHasDirectory) != 0)
        result = ReadArchiveNodes(reader, m_Directory);
    m_DirectoryReady.store(result == kArchiveReadOK, std::memory_order_release);
    return result;
}

int ArchiveStorageReader::CheckBlocks(uint64_t archiveStart)
{
    // The archive's own size bounds everything stored in it: the declared
    // total, else what the source holds.
    uint64_t dataPosition = m_Header.DataPosition();
    uint64_t sourceSize = m_FileAccessor.Size();
    uint64_t present = sourceSize > archiveStart ? sourceSize - archiveStart : 0;
    uint64_t limit = m_Header.m_TotalSize != 0 ? m_Header.m_TotalSize : present;
    // What decoders may reserve is bounded by bytes that are really there,
    // not by a size the header merely claims.
    m_ArchiveSize = limit < present ? limit : present;
    bool knownTotal = m_Header.m_TotalSize != 0;
    uint64_t storedTotal = 0;
    for (const ArchiveBlockInfo& block : m_BlocksInfo.m_Blocks)
    {
        uint32_t kind = block.Kind();
        if (kind < kCompressionKindCount &&
            block.m_UncompressedSize > MaxDecodedSize(kind, block.m_CompressedSize))
            return kArchiveReadInvalid;
        // Whole compressed blocks are read into memory in one piece.
        if (kind != kCompressionNone && !block.IsStreamed() && block.m_CompressedSize > limit)
            return kArchiveReadInvalid;
        storedTotal += block.m_CompressedSize;
    }
    if (knownTotal && (dataPosition > limit || storedTotal > limit - dataPosition))
        return kArchiveReadInvalid;
    for (const ArchiveNode& node : m_Directory)
        if (node.m_Size > UINT64_MAX - node.m_Offset)
            return kArchiveReadInvalid;
    return kArchiveReadOK;
}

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

bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    const dynamic_array<uint64_t>& starts = m_UncompressedBlockStarts;
    uint64_t blockCount = m_BlocksInfo.m_Blocks.size();
    if (starts.empty() || blockCount == 0 || position >= starts[blockCount])
        return false;
    // First start greater than position; the block is the one before it.
    uint64_t low = 0;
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
        if (got < want)
            break;
    }
    if (copied > 0 && !IsDirectoryReady())
        CollectDirectoryBytes(position, buffer, copied);
    bytesRead = copied;
    return true;
}

bool ArchiveStorageReader::ReadFromBlock(uint32_t block, uint64_t offset, uint64_t size, void* buffer,
                                         uint64_t& count)
{
    count = 0;
    const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[block];
    if (info.Kind() == kCompressionNone)
        return ReadStoredBytes(m_StoredBlockStarts[block] + offset, size, buffer, count);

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
        if (entry->output.empty())
            break;
    }
    ReleaseCachedBlock(entry);
    count = copied;
    ReportDecodeFailure(block, status);
    return status >= 0;
}

void ArchiveStorageReader::ReportDecodeFailure(uint32_t block, int status) const
{
    if (status == kDecodeFailed)
        ErrorFormat("Block %u of the archive file '%s' cannot be decoded: its data is damaged", block,
                    m_ArchiveEntry.Path());
}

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

int32_t ArchiveStorageReader::NextStamp()
{
    return m_NextStamp.fetch_add(1, std::memory_order_relaxed);
}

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
            entry->users.fetch_add(1, std::memory_order_acq_rel);
            // Wait for the loader without holding the cache lock.
            m_CacheLock.Unlock();
            while (entry->busy.load(std::memory_order_acquire) != 0)
                Thread::Sleep(0.01);
            m_CacheLock.Lock();
            if (entry->block == kNoBlock)
            {
                entry->users.fetch_sub(1, std::memory_order_acq_rel);
                return nullptr;
            }
            entry->stamp.store(NextStamp(), std::memory_order_relaxed);
            return entry;
        }
        int32_t expected = 0;
        if (!entry->busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            continue;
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
        ResetCacheEntry(*entry, block);
        entry->users.store(1, std::memory_order_release);
    }

    bool streamed = m_BlocksInfo.m_Blocks[block].IsStreamed();
    status = streamed ? DecodeStreamedWindow(*entry) : DecodeWholeBlock(*entry);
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
    entry->users.fetch_sub(1, std::memory_order_acq_rel);
    entry->busy.store(0, std::memory_order_release);
    return nullptr;
}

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
    if (!decoded || produced != info.m_UncompressedSize)
        return kDecodeFailed;
    return kDecodeOK;
}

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
    if (staged)
        m_StagingLock.Unlock();
    return status;
}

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
            m_Staging.resize_uninitialized(read ? got : 0);
            m_StagedStart = start;
            if (!read)
                return kDecodeReadFailed;
            if (got < info.m_CompressedSize)
                return kDecodeShort;
        }
        if (sequential)
            ReadAheadAfter(block);
    }
    bytes = m_Staging.data() + (start - m_StagedStart);
    return kDecodeOK;
}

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
    WaitForReadAhead();
    bool holds = LoadRequestStatus(m_ReadAheadRequest) == kAsyncReadDone && start >= m_ReadAheadStart &&
                 start + size <= m_ReadAheadStart + m_ReadAheadBytes.size();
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
    if (manager == nullptr || m_LegacySizeSkip ||
        dynamic_cast<LocalFileSystemHandler*>(m_ArchiveEntry.m_Handler) == nullptr)
        return;
    uint64_t stagedEnd = m_StagedStart + m_Staging.size();
    uint64_t blockCount = m_BlocksInfo.m_Blocks.size();
    uint64_t next = block;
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
    m_ReadAheadIssued = false;
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->CloseCachedFile(m_ReadAheadRequest.path.c_str());
}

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
    entry.output.resize_uninitialized(produced);
    return status;
}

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
    if (entry->streamState != nullptr)
        if (IDecompressor* decompressor = GetDecompressor(entry->streamKind))
            decompressor->DestroyStreamState(entry->streamState);
    TavroDelete(entry, kMemFile);
}

void ArchiveStorageReader::CollectDirectoryBytes(uint64_t position, const void* bytes, uint64_t count)
{
    if (m_Header.Signature() != kArchiveSignatureWeb)
        return;
    AutoLock lock(m_DirectoryLock);
    if (IsDirectoryReady() || IsDirectoryBroken())
        return;
    bool broken = false;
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
        if (position <= collected && position + count > collected)
        {
            uint64_t skip = collected - position;
            uint64_t written = 0;
            m_CollectedDirectory->WriteAt(collected, count - skip, static_cast<const uint8_t*>(bytes) + skip,
                                          written);
            if (ParseDirectoryFromMemory(*m_CollectedDirectory, broken))
            {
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
