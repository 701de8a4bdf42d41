#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/archive/ArchiveBlocksInfo.h"
#include "runtime/persistence/archive/ArchiveDirectory.h"
#include "runtime/persistence/archive/ArchiveStorageHeader.h"
#include "runtime/persistence/files/FileAccessor.h"

class ICompressor;

// Produces a current-form archive from data handed over piece by piece:
// Initialize, then blocks (a block begin closes the previous block) and their
// data, the nodes the data holds (before or after their data), and Finish.
// Every failure is logged with the archive's path and answers false; what was
// written stays in place.
class ArchiveStorageWriter
{
public:
    ArchiveStorageWriter();
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    // With blocksInfoAtStart the data goes to path + ".tmp" first and is
    // copied behind the blocks info at the finish; otherwise it is written in
    // place and the blocks info follows it.
    bool Initialize(const char* path, bool blocksInfoAtStart, bool webSignature);
    // Every chunkSize bytes of data become one block entry of their own.
    bool BeginBlock(uint32_t kind, uint32_t level, uint32_t chunkSize);
    // One block encoded as one stream (only stored streams can be made here).
    bool BeginStreamedBlock(uint32_t kind, uint32_t level);
    bool Write(const void* data, uint64_t size);
    bool EndBlock(bool final);
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    // crc: the CRC-32 of all data written.
    bool Finish(uint32_t& crc);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveNodeArray& GetDirectory() const { return m_Directory; }

private:
    bool BeginAnyBlock(bool streamed, uint32_t kind, uint32_t level, uint32_t chunkSize);
    bool IsStreamedBlock() const { return m_ChunkSize == kStreamedChunkSize; }
    bool WriteChunk();
    bool StreamPending(bool final);
    bool StreamBytes(const uint8_t* data, uint64_t size, bool final);
    bool WriteBlocksInfoAndDirectory();
    bool ReserveHeader();
    bool CopyTemporaryData(const char* temporaryPath);

    static constexpr uint32_t kStreamedChunkSize = 0xFFFFFFFF;

    using NodeNames = std::map<EngineString, uint64_t, std::less<EngineString>,
                               LabelAllocator<std::pair<const EngineString, uint64_t>, kMemFile>>;

    EngineString m_Path;
    FileAccessor m_Output;
    NodeNames m_NodeNames;
    ArchiveStorageHeader m_Header;
    ArchiveBlocksInfo m_BlocksInfo;
    ArchiveNodeArray m_Directory;
    uint64_t m_StoredTotal;
    uint32_t m_Crc;
    uint32_t m_CompressionLevel;
    uint32_t m_ChunkSize;
    ICompressor* m_Compressor;
    void* m_StreamState;
    dynamic_array<uint8_t> m_Pending; // may refer to the caller's bytes without owning them
    dynamic_array<uint8_t> m_Encoded;
    ArchiveBlockInfo m_CurrentBlock;
    bool m_BlockBegun;
};
