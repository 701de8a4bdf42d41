#include "runtime/persistence/archive/ArchiveStorageConverter.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/archive/ArchiveStorageReader.h"
#include "runtime/persistence/archive/ArchiveStorageWriter.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/IFileAdapter.h"
#include "runtime/persistence/files/MemoryFile.h"
#include "runtime/persistence/files/RingBufferMemoryFileData.h"

namespace
{
constexpr uint64_t kRingBlockSize = 65536;
// The ring buffer holds a blocking feeder back once more than seven blocks
// are buffered; as discarding keeps up to two blocks before the release
// position, a worker that still lacks bytes with this much past that position
// may be what the feeder waits for.
constexpr uint64_t kThrottleWindow = 4 * kRingBlockSize;
constexpr uint64_t kCopyBufferSize = 32768;
constexpr uint64_t kSignatureBytesNeeded = 12; // more than this before the header is tried
constexpr uint32_t kDefaultChunkSize = 131072;
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Received(0), m_Released(0), m_Source(nullptr), m_HeaderBytesNeeded(0),
      m_DeclaredTotal(0), m_Position(0), m_Total(0), m_HeaderRead(false), m_DirectoryReported(false),
      m_RawOutput(nullptr), m_Writer(nullptr), m_Transfer(kMemFile), m_ChunkSize(0), m_Finishing(false),
      m_Threaded(threaded), m_Failed(false), m_ThrottleReleased(false)
{
    m_Ring = TavroNew<RingBufferMemoryFileData>(kMemFile, kMemFile, kRingBlockSize);
    m_RingFile = TavroNew<MemoryFile>(kMemFile, kMemFile, m_Ring, kFileOpenRead);
    CreateFileEntryFromFile(m_RingEntry, kMemFile, m_RingFile, false);
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    m_Finishing = true;
    m_Ring->SetBlocking(false);
    m_WakeUp.Signal();
    m_Worker.WaitForExit(1);
    TavroDelete(m_RawOutput, kMemFile);
    TavroDelete(m_Writer, kMemFile);
    if (ArchiveStorageReader* source = m_Source.exchange(nullptr))
    {
        source->Close();
        ThreadSharedObject::Release(source, kMemFile);
    }
    TavroDelete(m_RingFile, kMemFile);
    m_Ring->Release();
    m_Transfer.clear_dealloc();
}

int ArchiveStorageConverter::Feed(const void* data, uint64_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!m_Threaded)
    {
        uint64_t received = m_Received.load();
        if (m_Ring->Write(received, size, bytes) < size)
            return -1;
        m_Received.store(received + size, std::memory_order_release);
        if (m_Failed)
            return -1;
        int result = Process();
        if (result < 0)
            m_Failed = true;
        return result;
    }
    if (m_Failed)
        return -1;
    if (!m_Worker.IsRunning())
    {
        m_Worker.SetName("ArchiveConverter");
        m_Worker.Run(&ArchiveStorageConverter::WorkerMain, this);
    }
    // The bytes go in one ring block at a time and the worker hears of each:
    // a feeder that the ring then holds back has always told the worker about
    // everything before the piece it waits on.
    for (uint64_t done = 0; done < size;)
    {
        uint64_t piece = size - done < kRingBlockSize ? size - done : kRingBlockSize;
        uint64_t received = m_Received.load();
        if (m_Ring->Write(received, piece, bytes + done) < piece)
            return -1;
        m_Received.store(received + piece, std::memory_order_release);
        done += piece;
        if (!m_Finishing)
            m_WakeUp.Signal();
    }
    return m_Failed ? -1 : 0;
}

void* ArchiveStorageConverter::WorkerMain(void* self)
{
    ArchiveStorageConverter& converter = *static_cast<ArchiveStorageConverter*>(self);
    while (!converter.m_Worker.IsQuitSignaled())
    {
        int result = converter.Process();
        if (result < 0)
        {
            converter.m_Failed = true;
            // A feeder held back by the ring buffer must not wait for a
            // worker that has stopped.
            converter.m_Ring->SetBlocking(false);
            converter.m_Ring->Discard(UINT64_MAX);
            break;
        }
        // Whether more bytes are needed or everything is done, there is
        // nothing to do until the feeder or the owner says so.
        if (!converter.m_Finishing)
            converter.m_WakeUp.WaitForSignal();
    }
    return nullptr;
}

int ArchiveStorageConverter::Process()
{
    // Taken before this pass reads anything (the feeder raises it after the
    // bytes are in the ring, so every byte it counts is readable).
    uint64_t receivedBeforeRead = m_Received.load(std::memory_order_acquire);
    if (!m_HeaderRead)
    {
        int result = TryReadHeader(receivedBeforeRead);
        if (result != 0)
            return result == 1 ? NeedMoreBytes(receivedBeforeRead) : result;
        if (m_Listener == nullptr || !m_Listener->OnHeaderRead(*this, *m_Source.load()))
            return -1;
    }
    if (!ReportDirectoryWhenReady())
        return -1;
    if (m_RawOutput != nullptr)
        return CopyRaw(receivedBeforeRead);
    if (m_Writer != nullptr)
        return Recompress(receivedBeforeRead);
    return -1;
}

int ArchiveStorageConverter::NeedMoreBytes(uint64_t receivedBeforeRead)
{
    if (m_Listener != nullptr)
        m_Listener->OnShortRead();
    uint64_t total = m_DeclaredTotal;
    if (total != 0 && receivedBeforeRead >= total)
    {
        ErrorString("The archive being converted is corrupted: its data ends before the archive does");
        return -1;
    }
    // A block that cannot be read until more bytes are here may be larger
    // than the ring buffer lets the feeder get ahead: the throttle then gives
    // way for good rather than hold both threads waiting on each other.
    uint64_t buffered = m_Ring->Size();
    if (m_Threaded && !m_ThrottleReleased && m_HeaderRead && buffered > m_Released &&
        buffered - m_Released >= kThrottleWindow)
    {
        m_ThrottleReleased = true;
        m_Ring->SetBlocking(false);
    }
    return 1;
}

bool ArchiveStorageConverter::ReportDirectoryWhenReady()
{
    ArchiveStorageReader* source = m_Source.load();
    if (source->IsDirectoryBroken())
        return false;
    if (m_DirectoryReported || !source->IsDirectoryReady())
        return true;
    m_DirectoryReported = true;
    return m_Listener->OnDirectoryRead(*this, *source);
}

void ArchiveStorageConverter::Release(uint64_t position)
{
    if (position <= m_Released)
        return;
    m_Released = position;
    m_Ring->Discard(position);
}

int ArchiveStorageConverter::CopyRaw(uint64_t receivedBeforeRead)
{
    m_Transfer.resize_uninitialized(kCopyBufferSize);
    uint64_t total = m_Total;
    while (m_Position < total)
    {
        uint64_t position = m_Position;
        uint64_t want = total - position < kCopyBufferSize ? total - position : kCopyBufferSize;
        uint64_t got = 0;
        if (!m_RingFile->ReadAt(position, want, m_Transfer.data(), got))
            return -1;
        if (got == 0)
            return NeedMoreBytes(receivedBeforeRead);
        if (!WriteBytes(*m_RawOutput, m_Transfer.data(), got))
            return -1;
        m_Position = position + got;
        Release(position + got);
    }
    return 0;
}

int ArchiveStorageConverter::Recompress(uint64_t receivedBeforeRead)
{
    ArchiveStorageReader* source = m_Source.load();
    m_Transfer.resize_uninitialized(m_ChunkSize);
    uint64_t total = m_Total;
    while (m_Position < total)
    {
        uint64_t position = m_Position;
        uint64_t want = total - position < m_ChunkSize ? total - position : m_ChunkSize;
        uint64_t got = 0;
        if (!source->Read(position, want, m_Transfer.data(), got))
            return -1;
        if (got == 0)
            return NeedMoreBytes(receivedBeforeRead);
        if (!m_Writer->Write(m_Transfer.data(), got))
            return -1;
        m_Position = position + got;
        Release(source->GetStoredReleasePosition(position + got));
        if (!ReportDirectoryWhenReady())
            return -1;
    }
    return 0;
}

int ArchiveStorageConverter::TryReadHeader(uint64_t receivedBeforeRead)
{
    if (m_HeaderBytesNeeded == 0)
    {
        if (receivedBeforeRead <= kSignatureBytesNeeded)
            return 1;
        FileSystemEntry entry;
        CreateFileEntryFromFile(entry, kMemTempAlloc, m_RingFile, false);
        FileAccessor accessor;
        if (!accessor.Open(entry, kFileOpenRead) || !accessor.Seek(0, kFileSeekBegin))
            return -1;
        ArchiveRecordReader reader(accessor);
        ArchiveStorageHeader header;
        header.InitDefault();
        if (header.ReadSignature(reader) != 0)
            return -1;
        int result;
        if (header.IsWebOrRaw())
        {
            ArchiveBlocksInfo blocks;
            result = ArchiveStorageReader::ReadLegacyStreamedHeader(reader, 0, header, blocks);
        }
        else
            result = header.Read(reader);
        if (result != 0)
            return result;
        m_DeclaredTotal = header.m_TotalSize;
        m_HeaderBytesNeeded = header.BlocksInfoEnd();
        // An archive whose block list cannot be located, or lies past the
        // archive's own end, will never become readable.
        if (m_HeaderBytesNeeded == 0 || (m_DeclaredTotal != 0 && m_HeaderBytesNeeded > m_DeclaredTotal))
        {
            ErrorString("The archive being converted has a corrupted header");
            return -1;
        }
    }
    if (receivedBeforeRead < m_HeaderBytesNeeded)
        return 1;
    m_RingFile->Seek(0, kFileSeekBegin);
    ArchiveStorageReader* source = TavroNew<ArchiveStorageReader>(kMemFile);
    int result = source->ReadHeader(m_RingEntry, 0);
    if (result != 0)
    {
        ThreadSharedObject::Release(source, kMemFile);
        return result;
    }
    m_Released = m_RingFile->Tell();
    m_Position = 0;
    m_Total = source->GetDataSpaceSize();
    m_Source.store(source);
    m_HeaderRead = true;
    // Only a worker can keep up while the feeder waits; a feeder that does the
    // work itself must never be made to wait.
    if (m_Threaded)
        m_Ring->SetBlocking(true);
    return 0;
}

bool ArchiveStorageConverter::NeedsRecompression(uint32_t targetKind) const
{
    ArchiveStorageReader* source = m_Source.load();
    // Without a total size there is nothing to say how much to copy: such a
    // source (a legacy stream before version 2) is re-encoded.
    if (source->GetHeader().m_TotalSize == 0)
        return true;
    for (const ArchiveBlockInfo& block : source->GetBlocksInfo().m_Blocks)
    {
        uint32_t kind = block.Kind();
        if (block.IsCompressedStream())
            return true;
        if (targetKind != kCompressionLz4 && kind != targetKind)
            return true;
        if (targetKind == kCompressionLz4 && (kind == kCompressionLzma || kind >= kCompressionKindCount))
            return true;
    }
    return false;
}

bool ArchiveStorageConverter::BeginOutput(const char* path, uint32_t targetKind, uint32_t chunkSize)
{
    ArchiveStorageReader* source = m_Source.load();
    if (m_RawOutput != nullptr || m_Writer != nullptr || source == nullptr)
        return false;
    if (NeedsRecompression(targetKind))
    {
        m_ChunkSize = chunkSize != 0 ? chunkSize : kDefaultChunkSize;
        m_Writer = TavroNew<ArchiveStorageWriter>(kMemFile);
        bool begun = m_Writer->Initialize(path, false, false) &&
                     (targetKind == kCompressionNone ? m_Writer->BeginStreamedBlock(kCompressionNone, 1)
                                                     : m_Writer->BeginBlock(targetKind, 1, m_ChunkSize));
        if (!begun)
        {
            TavroDelete(m_Writer, kMemFile);
            m_Writer = nullptr;
        }
        return begun;
    }
    m_RawOutput = TavroNew<FileAccessor>(kMemFile);
    if (!m_RawOutput->Open(path, kFileOpenWrite))
    {
        TavroDelete(m_RawOutput, kMemFile);
        m_RawOutput = nullptr;
        ErrorFormat("Unable to open archive file for writing: '%s'", path);
        return false;
    }
    m_Total = source->GetHeader().m_TotalSize;
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t& crc)
{
    crc = 0;
    m_Finishing = true;
    m_WakeUp.Signal();
    m_Worker.WaitForExit(1);
    if (m_Failed || Process() != 0)
        return false;
    if (m_RawOutput != nullptr)
    {
        bool closed = m_RawOutput->Close();
        TavroDelete(m_RawOutput, kMemFile);
        m_RawOutput = nullptr;
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        return true;
    }
    if (m_Writer == nullptr)
        return true;
    ArchiveStorageReader* source = m_Source.load();
    if (!source->IsDirectoryReady())
        return false;
    for (const ArchiveNode& node : source->GetDirectory())
        m_Writer->AddNode(node.m_Path.c_str(), node.m_Flags, node.m_Offset, node.m_Size);
    return m_Writer->Finish(crc);
}

void ArchiveStorageConverter::SetPriority(int priority)
{
    m_Worker.SetPriority(priority);
}

const ArchiveNodeArray* ArchiveStorageConverter::GetDirectory() const
{
    ArchiveStorageReader* source = m_Source.load();
    return source != nullptr && source->IsDirectoryReady() ? &source->GetDirectory() : nullptr;
}

uint64_t ArchiveStorageConverter::GetSourceSize() const
{
    ArchiveStorageReader* source = m_Source.load();
    return m_HeaderRead && source != nullptr ? source->GetHeader().m_TotalSize : 0;
}

uint64_t ArchiveStorageConverter::GetRequiredSpace() const
{
    ArchiveStorageReader* source = m_Source.load();
    if (!m_HeaderRead || source == nullptr)
        return 0;
    uint64_t directorySize = 4;
    if (source->IsDirectoryReady())
        for (const ArchiveNode& node : source->GetDirectory())
            directorySize += 21 + node.m_Path.size();
    return m_Total + source->GetHeader().Size() + source->GetBlocksInfo().GetSerializedSize() + directorySize;
}

float ArchiveStorageConverter::GetProgress() const
{
    uint64_t total = m_Total;
    if (!m_HeaderRead || total == 0)
        return 0.0f;
    return float(double(m_Position.load()) / double(total));
}
