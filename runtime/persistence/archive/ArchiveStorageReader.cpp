/*
 * Opens an archive and turns its header, whichever form it has, into the block, directory and
 * offset tables that reads of the data space rely on. ReadHeader opens the source, Initialize
 * picks a parser by signature, has CheckBlocks test the sizes and fixes where the data starts, and
 * ReadHeader then builds running sums over the blocks. Results separate kArchiveReadShort, where
 * bytes are missing and a later attempt can succeed, from kArchiveReadInvalid, where the archive
 * cannot be used. The open count, kept under m_FileLock, decides when the file, the cache and the
 * staging buffers are let go.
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

// Opening, the header and the forms of the block and directory records.

using namespace ArchiveStorageReaderDetail;

ArchiveStorageReader::ArchiveStorageReader()
    : m_Directory(), m_UncompressedBlockStarts(kMemDynamicArray), m_StoredBlockStarts(kMemDynamicArray),
      m_CollectedDirectory(nullptr), m_DataSpaceSize(0), m_ArchiveSize(0), m_DirectoryReady(false),
      m_DirectoryBroken(false), m_DataStart(0), m_OpenCount(0), m_KnownSourceSize(0), m_LegacySizeSkip(false),
      m_Cache(kMemFile), m_NextStamp(0), m_Staging(kMemFile), m_StagedStart(0), m_NextStagedBlock(kNoBlock),
      m_ReadAhead(0), m_ReadAheadBytes(kMemFile), m_ReadAheadStart(0), m_ReadAheadIssued(false)
{
    m_Header.InitDefault();
    // Before C++20 a default-constructed atomic holds no defined value, so the slots are set to
    // null before anything looks at them.
    for (std::atomic<IDecompressor*>& decompressor : m_Decompressors)
        decompressor.store(nullptr, std::memory_order_relaxed);
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    // A request in flight may still be filling m_ReadAheadBytes, so it has to end before the
    // members are destroyed.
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

// On success the file stays open with the count added here; a failure after opening gives that
// count back. A short result is not logged, since it is normal while the source is still arriving.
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
    // Built only after Initialize, which may shorten the first block's stored size. Blocks of 100
    // and 50 bytes stored in 40 and 50 give 0, 100, 150 and 0, 40, 90: entry i is where block i
    // starts and the last entry is the total, so an archive without blocks still has one entry.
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
    // A file opened anew may have another size, so the remembered one is dropped.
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
    // A Close without a matching Open changes nothing.
    if (m_OpenCount <= 0)
        return;
    if (--m_OpenCount > 0)
        return;
    m_FileAccessor.Close();
    for (ArchiveBlockCacheEntry* entry : m_Cache)
        FreeCacheEntry(entry);
    m_Cache.clear_dealloc();
    // Only tried, because m_FileLock is already held: waiting here could deadlock with a thread
    // that takes the two locks in the other order. If the lock is busy, the staging buffers stay
    // as they are.
    if (m_StagingLock.TryLock())
    {
        // The pending read must end before its request is reset and its buffer freed.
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

// Works in two steps: the position is mapped to a logical offset in the stored blocks, then moved
// past the data start and the legacy size field. How far into a block the answer may reach depends
// on how that block is decoded.
uint64_t ArchiveStorageReader::GetStoredReleasePosition(uint64_t position)
{
    const dynamic_array<uint64_t>& starts = m_UncompressedBlockStarts;
    uint64_t blockCount = m_BlocksInfo.m_Blocks.size();
    if (starts.empty() || blockCount == 0)
        return m_DataStart;
    // A position at or past the end of the data space needs no further block, so all stored bytes
    // may go.
    uint64_t logical = m_StoredBlockStarts[blockCount];
    if (position < starts[blockCount])
    {
        uint64_t block = 0;
        // Stops in time because position lies below the last entry. Blocks with no uncompressed
        // bytes are stepped over, as their start equals the next one. With starts 0, 100, 150,
        // position 120 ends at block 1 with offset 20.
        while (starts[block + 1] <= position)
            ++block;
        const ArchiveBlockInfo& info = m_BlocksInfo.m_Blocks[block];
        uint64_t offset = position - starts[block];
        // A compressed block is decoded from its first stored byte, so its start is the default.
        // With stored starts 0, 40, 90 the example gives 40; were block 1 uncompressed, it would
        // give 40 + 20 = 60.
        logical = m_StoredBlockStarts[block];
        if (info.Kind() == kCompressionNone)
            logical += offset;
        else if (info.IsStreamed())
        {
            // The stored bytes a streamed entry has taken in are held by it.
            AutoLock lock(m_CacheLock);
            // An entry counts only if its window covers offset. The window's end is included,
            // since decoding can go on from there.
            for (ArchiveBlockCacheEntry* entry : m_Cache)
                if (entry->block == block && entry->windowStart <= offset &&
                    offset <= entry->windowStart + entry->output.size())
                    logical = m_StoredBlockStarts[block] + entry->storedRead;
        }
    }
    // The stored sums leave out the legacy size field, so offsets from its place on shift by its
    // length: with 5 property bytes and 8 size bytes, logical 4 stays 4 and logical 5 becomes 13.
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
    // An earlier attempt could have left the web flag set, which ReadSignature does not clear and
    // Read carries over, so each attempt starts from the defaults.
    m_Header.InitDefault();
    int result = m_Header.ReadSignature(reader);
    if (result != kArchiveReadOK)
        return result;
    switch (m_Header.Signature())
    {
    case kArchiveSignatureRaw:
    case kArchiveSignatureArchive:
        result = ReadLegacyArchive(reader, archiveStart, m_Header, m_BlocksInfo, m_Directory);
        // These forms list their directory next to the header, so it is complete now. That of a
        // "TavroWeb" archive is gathered from its data later.
        m_DirectoryReady.store(result == kArchiveReadOK, std::memory_order_release);
        break;
    case kArchiveSignatureWeb:
        result = ReadLegacyStreamedHeader(reader, archiveStart, m_Header, m_BlocksInfo);
        break;
    // A "TavroWeb" archive of version 6 also arrives here, as ReadSignature has renamed it.
    default:
        result = ReadCurrentForm(reader, archiveStart);
        break;
    }
    if (result != kArchiveReadOK)
        return result;
    // Runs before the first block is shortened below, so its totals include the size field, which
    // does take up room in the source.
    result = CheckBlocks(archiveStart);
    if (result != kArchiveReadOK)
        return result;
    m_DataStart = archiveStart + m_Header.DataPosition();
    if (!reader.Seek(m_DataStart))
        return kArchiveReadShort;
    if (m_Header.Signature() == kArchiveSignatureWeb && !m_BlocksInfo.m_Blocks.empty())
    {
        ArchiveBlockInfo& first = m_BlocksInfo.m_Blocks[0];
        // The size field is not part of the stream to decode: a stored size of 1000 becomes 992.
        // At 8 or less the subtraction would leave nothing or wrap, so the block stays as it is.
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
    // Tested before anything is allocated, so the stored buffer is never larger than what the
    // source still holds.
    if (storedSize > reader.Remaining())
        return kArchiveReadShort;
    // The decoded size is only a claim of the header. It is held to the most this kind can yield
    // from storedSize bytes before that much memory is requested, and unknown kinds never reach
    // CreateDecompressor.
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
    // Remains the result when an allocation fails. There is no early return from here on, so each
    // outcome passes the three releases at the end; decoded and decompressor are null there for an
    // uncompressed record.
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
                // The sizes go in as limits and come back as counts. A decoder that succeeds with
                // fewer bytes than declared is refused, since the rest of the buffer would be
                // uninitialized.
                uint64_t consumed = storedSize;
                uint64_t produced = recordSize;
                ok = decompressor->Decompress(stored, consumed, decoded, produced) && produced == recordSize;
                record = decoded;
                size = recordSize;
            }
            if (ok)
            {
                ArchiveRecordReader recordReader(record, size);
                result = ReadBlocksInfoAndDirectory(recordReader) == kArchiveReadOK ? kArchiveReadOK
                                                                                    : kArchiveReadInvalid;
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
    // The directory directly follows the block list, so the same reader goes on. Without the flag
    // nothing is read, yet the directory is still marked ready, as no more of it will come.
    if (result == kArchiveReadOK && (m_Header.m_Flags & kArchiveHasDirectory) != 0)
        result = ReadArchiveNodes(reader, m_Directory);
    // Pairs with the acquire load in IsDirectoryReady: a thread that sees true also sees the
    // finished m_Directory.
    m_DirectoryReady.store(result == kArchiveReadOK, std::memory_order_release);
    return result;
}

int ArchiveStorageReader::CheckBlocks(uint64_t archiveStart)
{
    // The archive's own size bounds everything stored in it: the declared
    // total, else what the source holds.
    uint64_t dataPosition = m_Header.DataPosition();
    uint64_t sourceSize = m_FileAccessor.Size();
    // A source shorter than archiveStart counts as empty instead of wrapping. With a declared
    // total of 1000 and 300 bytes present, limit is 1000 and m_ArchiveSize becomes 300.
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
    // The first test keeps the subtraction from wrapping: with limit 1000 and data at 100, the
    // blocks may take up 900. Without a declared total this is skipped, because limit is then only
    // what has arrived so far.
    if (knownTotal && (dataPosition > limit || storedTotal > limit - dataPosition))
        return kArchiveReadInvalid;
    // Ensures that offset plus size does not overflow for these nodes, so their end can be
    // computed directly.
    for (const ArchiveNode& node : m_Directory)
        if (node.m_Size > UINT64_MAX - node.m_Offset)
            return kArchiveReadInvalid;
    return kArchiveReadOK;
}
