#include "runtime/persistence/archive/ArchiveStorageWriter.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/Checksums.h"
#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemTypes.h"
#include "runtime/persistence/files/MemoryFile.h"

namespace
{
constexpr uint64_t kStreamOutputSize = 0x20000;
constexpr uint64_t kCopyBufferSize = 32768;
constexpr uint64_t kMaxBlockSize = 0xFFFFFFFF;
constexpr uint32_t kHeaderKindAndDirectoryBits = 0x7F;
constexpr uint32_t kBlocksInfoEncoderKind = kCompressionLz4HC;
constexpr uint32_t kBlocksInfoEncoderLevel = 5;
constexpr char kTemporarySuffix[] = ".tmp";
} // namespace

ArchiveStorageWriter::ArchiveStorageWriter()
    : m_StoredTotal(0), m_Crc(CRC32Init()), m_CompressionLevel(0), m_ChunkSize(0), m_Compressor(nullptr),
      m_StreamState(nullptr), m_Pending(kMemDynamicArray), m_Encoded(kMemDynamicArray), m_BlockBegun(false)
{
    m_Header.InitDefault();
}

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    if (m_Compressor != nullptr)
    {
        if (m_StreamState != nullptr)
            m_Compressor->DestroyStreamState(m_StreamState);
        DestroyCompressor(m_Compressor, kMemFile);
    }
    m_Pending.clear_dealloc();
    m_Encoded.clear_dealloc();
    m_Output.Close();
}

bool ArchiveStorageWriter::Initialize(const char* path, bool blocksInfoAtStart, bool webSignature)
{
    m_Path = path;
    m_NodeNames.clear();
    m_BlocksInfo.m_Blocks.clear();
    m_Directory.clear();
    m_StoredTotal = 0;
    m_Crc = CRC32Init();
    if (blocksInfoAtStart)
        m_Header.m_Flags &= ~kArchiveBlocksInfoAtEnd;
    else
        m_Header.m_Flags |= kArchiveBlocksInfoAtEnd;
    if (webSignature)
    {
        m_Header.m_Signature = kArchiveSignatureWebText;
        m_Header.m_Flags |= kArchiveWebSignature;
    }
    EngineString outputPath = m_Path;
    if (blocksInfoAtStart)
        outputPath += kTemporarySuffix;
    if (!m_Output.Open(outputPath.c_str(), kFileOpenWrite))
    {
        ErrorFormat("Unable to open archive file for writing: '%s'", outputPath.c_str());
        return false;
    }
    if (!blocksInfoAtStart && !ReserveHeader())
        return false;
    return true;
}

bool ArchiveStorageWriter::ReserveHeader()
{
    uint64_t headerSize = m_Header.Size();
    if (!m_Output.Truncate(headerSize) || !m_Output.Seek(int64_t(headerSize), kFileSeekBegin))
    {
        ErrorFormat("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
        return false;
    }
    return true;
}

bool ArchiveStorageWriter::BeginBlock(uint32_t kind, uint32_t level, uint32_t chunkSize)
{
    // A chunk of 0 bytes would never fill; 0xFFFFFFFF marks a streamed block.
    if (chunkSize == 0 || chunkSize == kStreamedChunkSize)
    {
        ErrorFormat("Invalid chunk size %u for the archive '%s'", chunkSize, m_Path.c_str());
        return false;
    }
    return BeginAnyBlock(false, kind, level, chunkSize);
}

bool ArchiveStorageWriter::BeginStreamedBlock(uint32_t kind, uint32_t level)
{
    return BeginAnyBlock(true, kind, level, kStreamedChunkSize);
}

bool ArchiveStorageWriter::BeginAnyBlock(bool streamed, uint32_t kind, uint32_t level, uint32_t chunkSize)
{
    if (m_BlockBegun && !EndBlock(true))
        return false;
    if (m_Compressor != nullptr)
    {
        bool otherKind = m_Compressor->GetCompressionType() != kind;
        if (otherKind || (streamed && !m_Compressor->CreateStreamState(m_StreamState, level)))
        {
            if (m_StreamState != nullptr)
                m_Compressor->DestroyStreamState(m_StreamState);
            m_StreamState = nullptr;
        }
        if (otherKind)
        {
            DestroyCompressor(m_Compressor, kMemFile);
            m_Compressor = nullptr;
        }
    }
    m_ChunkSize = chunkSize;
    m_CompressionLevel = level;
    if (kind != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(kind, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_Compressor != nullptr && m_StreamState == nullptr &&
        !m_Compressor->CreateStreamState(m_StreamState, level))
        return false;
    m_CurrentBlock = ArchiveBlockInfo();
    m_CurrentBlock.m_Flags =
        uint16_t((kind & kArchiveBlockKindMask) | (streamed ? kArchiveBlockStreamed : 0));
    m_BlockBegun = true;
    return true;
}

bool ArchiveStorageWriter::Write(const void* data, uint64_t size)
{
    if (!m_BlockBegun)
    {
        ErrorFormat("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (IsStreamedBlock())
    {
        if (!m_Pending.empty())
        {
            ErrorString("Compression buffer must not be used for the streamed block!");
            return false;
        }
        return StreamBytes(bytes, size, false);
    }
    while (size > 0)
    {
        uint64_t room = m_ChunkSize - m_Pending.size();
        uint64_t take = size < room ? size : room;
        if (!m_Pending.empty() || take < m_ChunkSize)
            m_Pending.insert(m_Pending.end(), bytes, bytes + take);
        else
            // A whole chunk is encoded straight from the caller's memory.
            m_Pending.assign_external(const_cast<uint8_t*>(bytes), const_cast<uint8_t*>(bytes) + take);
        bytes += take;
        size -= take;
        if (m_Pending.size() == m_ChunkSize && !WriteChunk())
            return false;
    }
    return true;
}

bool ArchiveStorageWriter::WriteChunk()
{
    if (m_Pending.empty())
        return true;
    uint64_t length = m_Pending.size();
    m_Crc = CRC32Update(m_Crc, m_Pending.data(), size_t(length));
    uint32_t kind = m_CurrentBlock.Kind();
    const uint8_t* chosen = m_Pending.data();
    uint64_t chosenSize = length;
    if (m_Compressor != nullptr)
    {
        m_Encoded.resize_uninitialized(length);
        uint64_t encodedSize = length;
        if (m_Compressor->Compress(m_Pending.data(), length, m_Encoded.data(), encodedSize,
                                   m_CompressionLevel) &&
            encodedSize < length)
        {
            chosen = m_Encoded.data();
            chosenSize = encodedSize;
        }
        else
            kind = kCompressionNone; // a chunk that does not shrink is stored
    }
    if (!WriteBytes(m_Output, chosen, chosenSize))
    {
        ErrorFormat("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (m_Pending.owns_data())
        m_Pending.resize_uninitialized(0);
    else
        m_Pending.clear_dealloc();
    m_StoredTotal += chosenSize;
    ArchiveBlockInfo chunk = m_CurrentBlock;
    chunk.m_UncompressedSize = uint32_t(length);
    chunk.m_CompressedSize = uint32_t(chosenSize);
    chunk.m_Flags = uint16_t((chunk.m_Flags & ~kArchiveBlockKindMask) | kind);
    m_BlocksInfo.m_Blocks.push_back(chunk);
    m_CurrentBlock.m_UncompressedSize = 0;
    m_CurrentBlock.m_CompressedSize = 0;
    return true;
}

bool ArchiveStorageWriter::StreamBytes(const uint8_t* data, uint64_t size, bool final)
{
    // One block entry says at most 0xFFFFFFFF bytes: the part that fills the
    // current entry closes it and the rest opens the next, so that no size
    // ever wraps, whether the bytes come from Write or from EndBlock.
    while (uint64_t(m_CurrentBlock.m_UncompressedSize) + size > kMaxBlockSize)
    {
        uint64_t fill = kMaxBlockSize - m_CurrentBlock.m_UncompressedSize;
        m_Pending.assign_external(const_cast<uint8_t*>(data), const_cast<uint8_t*>(data) + fill);
        if (!StreamPending(true))
            return false;
        data += fill;
        size -= fill;
    }
    m_Pending.assign_external(const_cast<uint8_t*>(data), const_cast<uint8_t*>(data) + size);
    return StreamPending(final);
}

bool ArchiveStorageWriter::StreamPending(bool final)
{
    uint64_t length = m_Pending.size();
    if (length == 0 && !final)
    {
        m_Pending.clear_dealloc();
        return true;
    }
    uint64_t consumed = 0;
    uint64_t written = 0;
    if (m_Compressor != nullptr)
    {
        m_Encoded.resize_uninitialized(kStreamOutputSize);
        for (;;)
        {
            uint64_t offered = length - consumed;
            const uint8_t* source = offered != 0 ? m_Pending.data() + consumed : nullptr;
            uint64_t taken = offered;
            uint64_t produced = kStreamOutputSize;
            if (!m_Compressor->CompressStream(m_StreamState, source, taken, m_Encoded.data(), produced,
                                              offered == 0))
            {
                ErrorFormat("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                m_Pending.clear_dealloc();
                return false;
            }
            if (taken != 0)
                m_Crc = CRC32Update(m_Crc, source, size_t(taken));
            consumed += taken;
            if (produced == 0 && taken == 0)
                break;
            if (!WriteBytes(m_Output, m_Encoded.data(), produced))
            {
                ErrorFormat("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                m_Pending.clear_dealloc();
                return false;
            }
            written += produced;
            if (consumed == length && !(final && produced != 0))
                break;
        }
    }
    else if (length != 0)
    {
        m_Crc = CRC32Update(m_Crc, m_Pending.data(), size_t(length));
        if (!WriteBytes(m_Output, m_Pending.data(), length))
        {
            ErrorFormat("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            m_Pending.clear_dealloc();
            return false;
        }
        consumed = length;
        written = length;
    }
    m_Pending.clear_dealloc();
    m_StoredTotal += written;
    m_CurrentBlock.m_UncompressedSize += uint32_t(consumed);
    m_CurrentBlock.m_CompressedSize += uint32_t(written);
    if (final && m_CurrentBlock.m_UncompressedSize != 0)
    {
        m_BlocksInfo.m_Blocks.push_back(m_CurrentBlock);
        m_CurrentBlock.m_UncompressedSize = 0;
        m_CurrentBlock.m_CompressedSize = 0;
    }
    return true;
}

bool ArchiveStorageWriter::EndBlock(bool final)
{
    if (!m_BlockBegun)
    {
        ErrorFormat("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (!IsStreamedBlock())
        return WriteChunk();
    // The pending bytes (if any) are copied out first: StreamBytes points the
    // pending input at them.
    dynamic_array<uint8_t> pending(kMemDynamicArray);
    pending.swap(m_Pending);
    return StreamBytes(pending.data(), pending.size(), final);
}

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    if (m_NodeNames.find(EngineString(path)) != m_NodeNames.end())
    {
        ErrorFormat("Node '%s' already exists in the archive", path);
        return false;
    }
    for (const ArchiveNode& node : m_Directory)
        if (node.m_Offset < offset + size && offset < node.m_Offset + node.m_Size)
        {
            ErrorFormat("Node '%s' overlaps with existing node '%s' in the archive", path,
                        node.m_Path.c_str());
            return false;
        }
    ArchiveNode& node = m_Directory.emplace_back();
    node.m_Offset = offset;
    node.m_Size = size;
    node.m_Flags = flags;
    node.m_Path = path;
    m_NodeNames.emplace(node.m_Path, m_Directory.size() - 1);
    return true;
}

bool ArchiveStorageWriter::WriteBlocksInfoAndDirectory()
{
    ArchiveDirectory directory;
    directory.m_Nodes = m_Directory;
    uint64_t recordSize = m_BlocksInfo.GetSerializedSize() + directory.GetSerializedSize();
    if (recordSize > UINT32_MAX)
        return false;
    void* record = TAVRO_MALLOC_NULL(kMemTempAlloc, recordSize);
    if (record == nullptr)
        return false;
    bool ok = false;
    {
        FileSystemEntry memoryEntry;
        CreateMemoryFileEntry(memoryEntry, kMemTempAlloc, kFileOpenReadWrite, record, recordSize, false);
        FileAccessor memoryAccessor;
        ok = memoryAccessor.Open(memoryEntry, kFileOpenReadWrite) && memoryAccessor.Truncate(0) &&
             m_BlocksInfo.Write(memoryAccessor) && directory.Write(memoryAccessor) &&
             memoryAccessor.Tell() == recordSize;
    }
    const void* chosen = record;
    uint64_t chosenSize = recordSize;
    uint32_t kind = kCompressionNone;
    void* encoded = nullptr;
    ICompressor* encoder = ok ? CreateCompressor(kBlocksInfoEncoderKind, kMemTempAlloc) : nullptr;
    if (encoder != nullptr)
    {
        uint64_t capacity = encoder->GetMaxCompressedSize(recordSize);
        encoded = capacity != 0 ? TAVRO_MALLOC_NULL(kMemTempAlloc, capacity) : nullptr;
        uint64_t encodedSize = capacity;
        if (encoded != nullptr &&
            encoder->Compress(record, recordSize, encoded, encodedSize, kBlocksInfoEncoderLevel) &&
            encodedSize < recordSize)
        {
            chosen = encoded;
            chosenSize = encodedSize;
            kind = kBlocksInfoEncoderKind;
        }
        DestroyCompressor(encoder, kMemTempAlloc);
    }
    ok = ok && WriteBytes(m_Output, chosen, chosenSize);
    TAVRO_FREE(kMemTempAlloc, encoded);
    TAVRO_FREE(kMemTempAlloc, record);
    if (!ok)
        return false;
    uint64_t headerSize = m_Header.Size();
    m_Header.m_Flags = (m_Header.m_Flags & ~kHeaderKindAndDirectoryBits) | kArchiveHasDirectory | kind;
    m_Header.m_CompressedBlocksInfoSize = uint32_t(chosenSize);
    m_Header.m_UncompressedBlocksInfoSize = uint32_t(recordSize);
    m_Header.m_TotalSize = chosenSize + headerSize + m_StoredTotal;
    return true;
}

bool ArchiveStorageWriter::CopyTemporaryData(const char* temporaryPath)
{
    FileAccessor temporary;
    if (!temporary.Open(temporaryPath, kFileOpenRead))
    {
        ErrorFormat("Unable to open temporary archive file for reading: '%s'", temporaryPath);
        return false;
    }
    void* buffer = TAVRO_MALLOC(kMemTempAlloc, kCopyBufferSize);
    uint64_t copied = 0;
    for (;;)
    {
        uint64_t got = 0;
        if (!temporary.Read(kCopyBufferSize, buffer, got) || got == 0)
            break;
        if (!WriteBytes(m_Output, buffer, got))
            break;
        copied += got;
    }
    TAVRO_FREE(kMemTempAlloc, buffer);
    temporary.Close();
    if (copied != m_StoredTotal)
    {
        ErrorFormat("Copying data failed when creating archive file: '%s'", m_Path.c_str());
        return false;
    }
    GetFileSystem().Delete(temporaryPath, false);
    return true;
}

bool ArchiveStorageWriter::Finish(uint32_t& crc)
{
    if (!m_BlockBegun || !EndBlock(true))
    {
        ErrorFormat("Unable to process final block of to archive file: '%s'", m_Path.c_str());
        return false;
    }
    uint64_t headerSize = m_Header.Size();
    bool atEnd = (m_Header.m_Flags & kArchiveBlocksInfoAtEnd) != 0;
    if (!atEnd)
    {
        if (!m_Output.Close())
        {
            ErrorFormat("Failed to close temporary archive file: '%s'", m_Path.c_str());
            return false;
        }
        if (!m_Output.Open(m_Path.c_str(), kFileOpenWrite))
        {
            ErrorFormat("Unable to open final archive file for writing: %s", m_Path.c_str());
            return false;
        }
        if (!ReserveHeader())
            return false;
    }
    m_Crc = CRC32Finalize(m_Crc);
    if (!WriteBlocksInfoAndDirectory())
    {
        ErrorFormat("Unable to write directory to archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (!atEnd)
    {
        EngineString temporaryPath = m_Path + kTemporarySuffix;
        if (!CopyTemporaryData(temporaryPath.c_str()))
            return false;
    }
    if (!m_Output.Seek(0, kFileSeekBegin))
    {
        ErrorFormat("Unable to seek archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (!m_Header.Write(m_Output))
    {
        ErrorFormat("Unable to write header to archive file: '%s'", m_Path.c_str());
        return false;
    }
    uint64_t expected = m_StoredTotal + headerSize + m_Header.m_CompressedBlocksInfoSize;
    uint64_t actual = m_Output.Size();
    if (actual != expected)
    {
        ErrorFormat("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                    (unsigned long long)expected, (unsigned long long)actual);
        return false;
    }
    if (!m_Output.Close())
    {
        ErrorFormat("Failed to close archive file: '%s'", m_Path.c_str());
        return false;
    }
    crc = m_Crc;
    return true;
}
