#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/foundation/containers/dynamic_array.h"

// Builds one relocatable memory block: structures laid out one after another
// in a byte array, every pointer stored as a signed offset from the pointer
// field's own position, so the block works wherever it is copied. Callers
// walk their structures like a transfer: a pointer is written with
// WriteOffsetPointer, the pointee then pushes its own block at the target
// (PushBlock), writes its fields and pops it, and the caller may then share
// an identical earlier copy (ShareIdenticalData).
//
// A size pass runs the same walk without storing anything: the writer then
// only follows the end of the block, so the caller can learn the length of
// the block before making room for it (sharing needs the bytes and is off).
class BlobWriter
{
public:
    // Transfer flag that asks for the other byte order.
    static constexpr uint32_t kSwapBytesFlag = 0x200;
    // Pointer info of a null pointer.
    static constexpr uint64_t kNoPosition = 0xFFFFF;

    struct OffsetPointerInfo
    {
        uint64_t fieldPosition;
        uint64_t target;
        uint64_t arraySize;
    };

    BlobWriter(dynamic_array<uint8_t>& output, uint32_t transferFlags, int32_t targetPlatform);
    // The size pass.
    BlobWriter(uint32_t transferFlags, int32_t targetPlatform);
    ~BlobWriter();
    BlobWriter(const BlobWriter&) = delete;
    BlobWriter& operator=(const BlobWriter&) = delete;

    // Starts a block of size bytes at the array's end rounded up to alignment
    // (a power of two); the new bytes are zero.
    void PushBlock(uint64_t size, const void* source, uint64_t alignment);
    void PopBlock();

    // Writes the pointer field at the current block's cursor: the distance to
    // the array's end rounded up to alignment, or 0 for a null pointer. The
    // next structure written starts a block exactly when the pointer is non-null.
    void WriteOffsetPointer(bool nonNull, OffsetPointerInfo* info, uint64_t alignment);
    // With sharing on: when the bytes just written for the pointee equal bytes
    // at an earlier aligned position, the pointer is redirected there and the
    // new copy dropped.
    void ShareIdenticalData(const OffsetPointerInfo& info, uint64_t alignment);
    void WriteOffsetAt(uint64_t position, int64_t value);

    // A scalar field at the current block's cursor, aligned to alignment
    // within the array, in the target byte order.
    template <class T> void WriteScalar(T value, uint64_t alignment)
    {
        Block& block = Top();
        uint64_t position = AlignUp(block.start + block.cursor, alignment);
        block.cursor = position - block.start;
        StoreBytes(position, &value, sizeof(T));
        block.cursor += sizeof(T);
    }

    void SetShareIdenticalData(bool share) { m_ShareIdenticalData = share && m_Output != nullptr; }
    bool IsSizePass() const { return m_Output == nullptr; }
    // Bytes written so far (in the size pass, the bytes a write would take).
    uint64_t GetSize() const { return m_End; }
    bool IsBeginBlockPending() const { return m_BeginBlockPending; }
    bool Uses64BitOffsets() const { return m_64BitOffsets; }
    bool SwapsBytes() const { return m_SwapBytes; }
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    // Hooks the structure writers call: the first answers false (they then
    // size their blocks with 8-byte sizes), the second does nothing.
    bool UsesCompactBlockSizes() const { return false; }
    void NoteFieldWritten() {}

    // Whether pointers take 8 bytes for a target platform: the running
    // player (-2) and platforms 19, 24 and 25.
    static bool TargetUses64BitOffsets(int32_t targetPlatform);

    // The block being written: its start, the cursor relative to it, the
    // structure it comes from and its size.
    struct Block
    {
        uint64_t start;
        uint64_t cursor;
        const void* source;
        uint64_t size;
    };
    Block& Top();
    uint64_t Depth() const { return m_Depth; }

private:
    static constexpr uint64_t kRecordsPerChunk = 128;

    static uint64_t AlignUp(uint64_t value, uint64_t alignment)
    {
        return alignment <= 1 ? value : (value + alignment - 1) & ~(alignment - 1);
    }
    void StoreBytes(uint64_t position, const void* bytes, size_t size);

    void GrowTo(uint64_t size);

    uint32_t m_Flags;
    dynamic_array<uint8_t>* m_Output; // null in the size pass
    uint64_t m_End;
    int32_t m_TargetPlatform;
    bool m_BeginBlockPending;
    bool m_ShareIdenticalData;
    bool m_64BitOffsets;
    bool m_SwapBytes;
    // Block records in chunks of 128, so pushing never moves earlier records.
    dynamic_array<Block*> m_Chunks;
    uint64_t m_Depth;
};
