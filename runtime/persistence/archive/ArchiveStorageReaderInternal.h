#pragma once

// What the archive storage reader's sources share: the sizes its reads go by,
// the decoders' answers and the block cache's entry. Only those sources
// include it.

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/files/FileSystemTypes.h"

namespace ArchiveStorageReaderDetail
{
constexpr uint32_t kNoBlock = 0xFFFFFFFF;
constexpr uint64_t kStreamWindowSize = 0x20000;
constexpr uint64_t kStreamInputSize = 0x20000;
// Bytes a stream decoder must be offered at once to begin (LZMA: its properties).
constexpr uint64_t kStreamStartBytes = 5;
// Whole blocks read one after another stage the stored bytes of the blocks
// ahead too, in windows of whole blocks that grow fourfold up to this size; a
// read elsewhere starts again from one block. Each window read ahead costs a
// wake of the read manager's thread, and on a virtual machine a wake of a
// sleeping core costs as much as decoding some tens of KB, so a window spans
// many blocks: the decoder reads its input in order, which the processor
// fetches ahead from memory as readily as from cache, so a window larger than
// a core's cache costs the decode nothing while the wakes it saves are real.
constexpr uint64_t kMaxReadAhead = 768 << 10;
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
inline void SizeWindowBuffer(dynamic_array<uint8_t>& buffer, uint64_t size, uint64_t capacity)
{
    if (buffer.capacity() < size)
    {
        buffer.clear_dealloc();
        buffer.reserve(capacity > size ? capacity : size);
    }
    buffer.resize_uninitialized(size);
}
} // namespace ArchiveStorageReaderDetail

// One decoded block (or window of a streamed block) shared through the cache.
// Free: busy 0, users 0. Loading or in exclusive use: busy 1. Shared: busy 0,
// users above 0.
struct ArchiveBlockCacheEntry
{
    uint32_t block = ArchiveStorageReaderDetail::kNoBlock;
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
