#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/archive/ArchiveDirectory.h"
#include "runtime/persistence/files/FileSystemEntry.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

// Told, on the converting thread and once each, that the incoming archive's
// header has been read (the listener chooses the output with BeginOutput)
// and that its directory is known. False stops the conversion.
class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() = default;
    virtual bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& source) = 0;
    virtual bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& source) = 0;
    // On the converting thread, between a read that came up short and the
    // look at how many bytes had arrived: a test lets the feeder deliver the
    // rest in exactly that window.
    virtual void OnShortRead() {}
};

// Turns an archive that arrives as a byte stream into an archive file while
// the bytes are still arriving: the bytes wait in a ring buffer, and once the
// header is known they are either copied unchanged or decoded and re-encoded
// (for example from one LZMA stream into LZ4 chunks). The work runs inside
// Feed, or with threaded on a worker of its own, which holds the feeder back
// while too much is pending.
class ArchiveStorageConverter
{
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // Not threaded: 0 all produced, 1 more bytes needed, -1 failed. Threaded:
    // 0, or -1 once the worker has failed.
    int Feed(const void* data, uint64_t size);
    // From OnHeaderRead: the output file and its block kind (0 stored, 2 LZ4)
    // with the chunk size of its blocks.
    bool BeginOutput(const char* path, uint32_t targetKind, uint32_t chunkSize);
    // Converts what is left; false unless every byte arrived and was written.
    // crc: CRC-32 of the data space when re-encoded, 0 for a copy.
    bool Finish(uint32_t& crc);

    void SetPriority(int priority);
    // Null until the source's directory is known.
    const ArchiveNodeArray* GetDirectory() const;
    uint64_t GetSourceSize() const;
    uint64_t GetRequiredSpace() const;
    float GetProgress() const;

private:
    // Each step gets the count of received bytes taken before it read: only a
    // read that came up short although every byte had arrived before it began
    // shows the source damaged. A later count may include bytes that arrived
    // after the read and would take a short read for the end of the data.
    int Process();
    int TryReadHeader(uint64_t receivedBeforeRead);
    int CopyRaw(uint64_t receivedBeforeRead);
    int Recompress(uint64_t receivedBeforeRead);
    bool ReportDirectoryWhenReady();
    // A step that needs more bytes, when every byte of the source had arrived
    // before it read, means the source is damaged.
    int NeedMoreBytes(uint64_t receivedBeforeRead);
    bool NeedsRecompression(uint32_t targetKind) const;
    void Release(uint64_t position);
    static void* WorkerMain(void* self);

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Ring;
    std::atomic<uint64_t> m_Received;
    uint64_t m_Released;
    MemoryFile* m_RingFile;
    FileSystemEntry m_RingEntry; // the source reader's view of the ring file
    std::atomic<ArchiveStorageReader*> m_Source;
    uint64_t m_HeaderBytesNeeded;
    uint64_t m_DeclaredTotal; // the incoming archive's total size once its header is seen; 0 unknown
    std::atomic<uint64_t> m_Position;
    std::atomic<uint64_t> m_Total;
    std::atomic<bool> m_HeaderRead;
    bool m_DirectoryReported;
    FileAccessor* m_RawOutput;
    ArchiveStorageWriter* m_Writer;
    dynamic_array<uint8_t> m_Transfer;
    uint32_t m_ChunkSize;
    Thread m_Worker;
    std::atomic<bool> m_Finishing;
    Semaphore m_WakeUp;
    bool m_Threaded;
    std::atomic<bool> m_Failed;
    bool m_ThrottleReleased;
};
