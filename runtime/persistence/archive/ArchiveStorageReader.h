#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/persistence/archive/ArchiveBlocksInfo.h"
#include "runtime/persistence/archive/ArchiveDirectory.h"
#include "runtime/persistence/archive/ArchiveStorageHeader.h"
#include "runtime/persistence/archive/Compressor.h"
#include "runtime/persistence/files/AsyncReadManager.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystemEntry.h"

class ArchiveRecordReader;
class IDecompressor;
class MemoryFile;
struct ArchiveBlockCacheEntry;

// Opens one archive of any form and serves reads of any range of its
// uncompressed data space. Stored blocks are read straight from the file;
// compressed blocks are decoded into a block cache that every thread reading
// the archive shares: a whole block is decoded once and then copied from by
// any number of readers, a streamed block is decoded in windows by one reader
// at a time.
//
// Reference counted: made with TavroNew under kMemFile with one reference;
// the last ThreadSharedObject::Release (kMemFile) destroys it. Any thread may
// call Read at any time.
class ArchiveStorageReader : public ThreadSharedObject
{
public:
    ArchiveStorageReader();
    ~ArchiveStorageReader() override;

    // Opens the file at path and reads the archive that begins at archiveStart
    // (ArchiveReadResult). On success the file stays open (open count 1).
    int OpenArchive(const char* path, uint64_t archiveStart);
    int ReadHeader(const FileSystemEntry& entry, uint64_t archiveStart);

    // The first Open opens the file; the last Close closes it and empties the
    // cache. A failed Open leaves the count as it was.
    bool Open();
    void Close();

    // Copies up to size bytes of the data space from position. False beyond
    // the data space or when a block cannot be read or decoded; a count below
    // size with true means the bytes are not (yet) in the source.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead);

    bool HasCompressedStreamedBlocks() const;

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const ArchiveBlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    // Valid once IsDirectoryReady; it does not change afterwards.
    const ArchiveNodeArray& GetDirectory() const { return m_Directory; }
    bool IsDirectoryReady() const { return m_DirectoryReady.load(std::memory_order_acquire); }
    // The directory of a "TavroWeb" archive could not be parsed from its data.
    bool IsDirectoryBroken() const { return m_DirectoryBroken.load(std::memory_order_acquire); }
    // Block count + 1 running sums of the uncompressed sizes.
    const dynamic_array<uint64_t>& GetUncompressedBlockStarts() const { return m_UncompressedBlockStarts; }
    uint64_t GetDataSpaceSize() const;
    const FileSystemEntry& GetArchiveEntry() const { return m_ArchiveEntry; }

    const EngineString& GetMountName() const { return m_MountName; }
    void SetMountName(const char* name) { m_MountName = name != nullptr ? name : ""; }

    int32_t GetOpenCount();
    uint64_t GetCacheEntryCount();

    // The first source byte (from the start of the source) still needed to
    // read the data space from position on; a source being received may let
    // go of everything before it.
    uint64_t GetStoredReleasePosition(uint64_t position);

    // Entries the block cache keeps; a reader that finds all of them in use
    // decodes into an entry of its own that is freed after the read.
    static constexpr uint64_t kCacheCapacity = 16;

    // The legacy forms, read from just after the signature (ArchiveReadResult).
    static int ReadLegacyStreamedHeader(ArchiveRecordReader& reader, uint64_t archiveStart,
                                        ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo);
    static int ReadLegacyDirectory(ArchiveRecordReader& reader, ArchiveNodeArray& nodes);
    static int ReadLegacyArchive(ArchiveRecordReader& reader, uint64_t archiveStart,
                                 ArchiveStorageHeader& header, ArchiveBlocksInfo& blocksInfo,
                                 ArchiveNodeArray& nodes);

private:
    int Initialize(uint64_t archiveStart);
    int ReadCurrentForm(ArchiveRecordReader& reader, uint64_t archiveStart);
    int ReadBlocksInfoAndDirectory(ArchiveRecordReader& reader);
    int CheckBlocks(uint64_t archiveStart);

    bool ReadStoredBytes(uint64_t position, uint64_t size, void* buffer, uint64_t& count);
    // Whether the source holds the stored bytes [position, position + size).
    bool StoredBytesPresent(uint64_t position, uint64_t size);
    bool ReadFromBlock(uint32_t block, uint64_t offset, uint64_t size, void* buffer, uint64_t& count);

    // A block whose stored bytes are all there but do not decode is reported
    // (the read then fails); short data is not, it may yet arrive.
    void ReportDecodeFailure(uint32_t block, int status) const;
    IDecompressor* GetDecompressor(uint32_t kind);
    ArchiveBlockCacheEntry* FindCachedBlock(uint32_t block, uint64_t offset);
    ArchiveBlockCacheEntry* LoadBlock(uint32_t block, int& status);
    void ResetCacheEntry(ArchiveBlockCacheEntry& entry, uint32_t block);
    int DecodeWholeBlock(ArchiveBlockCacheEntry& entry);
    int DecodeWholeBlockInto(uint32_t block, void* buffer);
    // Points bytes at the block's stored bytes in the staging buffer, reading
    // them (and, in order, some ahead) when they are not there yet.
    int StageStoredBytes(uint32_t block, const uint8_t*& bytes);
    // The end of a window of at most size stored bytes from the start of
    // block on, in whole blocks (a block cut at the end would be read again
    // by the next window), and at least the block itself.
    uint64_t WindowEnd(uint32_t block, uint64_t size) const;
    // Makes the read-ahead window the staged one when it holds [start, +size);
    // false (the window dropped) otherwise. Under m_StagingLock.
    bool TakeReadAheadWindow(uint64_t start, uint64_t size);
    // Asks the read manager's thread for the window after the staged one,
    // from the first block the staged window does not hold whole.
    void ReadAheadAfter(uint32_t block);
    void WaitForReadAhead();
    // The manager's open file of the archive is closed once the archive is,
    // so that a file rewritten at its path is never read through the old one.
    void ForgetReadAheadFile();
    int DecodeStreamedWindow(ArchiveBlockCacheEntry& entry);
    void ReleaseCachedBlock(ArchiveBlockCacheEntry* entry);
    void FreeCacheEntry(ArchiveBlockCacheEntry* entry);
    int32_t NextStamp();

    void CollectDirectoryBytes(uint64_t position, const void* bytes, uint64_t count);
    bool ParseDirectoryFromMemory(MemoryFile& file, bool& broken);
    void FreeCollectedDirectory();

    ArchiveStorageHeader m_Header;
    ArchiveBlocksInfo m_BlocksInfo;
    ArchiveNodeArray m_Directory;
    dynamic_array<uint64_t> m_UncompressedBlockStarts;
    dynamic_array<uint64_t> m_StoredBlockStarts;
    MemoryFile* m_CollectedDirectory; // "TavroWeb" only, while its directory is gathered
    uint64_t m_DataSpaceSize;         // fixed at open: the directory may not exceed it
    uint64_t m_ArchiveSize;           // bytes of the archive present in the source at open
    Mutex m_DirectoryLock;
    std::atomic<bool> m_DirectoryReady;
    std::atomic<bool> m_DirectoryBroken;
    FileSystemEntry m_ArchiveEntry;
    FileAccessor m_FileAccessor;
    uint64_t m_DataStart; // archive start + data position
    int32_t m_OpenCount;
    Mutex m_FileLock;
    uint64_t m_KnownSourceSize; // the source's size when last asked (under m_FileLock)
    EngineString m_MountName;
    bool m_LegacySizeSkip; // "TavroWeb": 8 size bytes follow the 5 property bytes of the stream
    dynamic_array<ArchiveBlockCacheEntry*> m_Cache;
    Mutex m_CacheLock;
    std::atomic<int32_t> m_NextStamp;
    std::atomic<IDecompressor*> m_Decompressors[kCompressionKindCount + 1];
    Mutex m_DecompressorLock;
    // Stored bytes [m_StagedStart, + size) read ahead for whole-block reads
    // (under m_StagingLock).
    dynamic_array<uint8_t> m_Staging;
    uint64_t m_StagedStart;
    uint32_t m_NextStagedBlock; // the block a read in order asks for next
    uint64_t m_ReadAhead;       // bytes the next window reads
    // In order, the window after the staged one is read by the read manager's
    // thread while the staged blocks decode, so the decoder does not wait for
    // the file (a local file only, with a manager running; under m_StagingLock).
    dynamic_array<uint8_t> m_ReadAheadBytes;
    uint64_t m_ReadAheadStart;
    AsyncReadRequest m_ReadAheadRequest;
    bool m_ReadAheadIssued; // since the last close
    Mutex m_StagingLock;
};
