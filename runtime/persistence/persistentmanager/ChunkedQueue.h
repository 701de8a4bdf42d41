#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"

// A byte queue for exactly one writer thread and one reader thread, in a chain
// of power-of-two blocks. The writer fills the tail block (as a ring) and, when
// it is full, appends a block as large as everything allocated so far; the
// reader drains the head block and frees it once it is fully read and has a
// successor. An element never straddles two blocks: the bytes left before a
// block's end that cannot hold one are filler, skipped by both sides.
class ChunkedQueue
{
public:
    struct Block
    {
        uint8_t* data;
        bool ownsData;
        MemLabelId label;
        uint32_t size;
        std::atomic<uint32_t> readPosition;  // free-running
        std::atomic<uint32_t> writePosition; // free-running
        std::atomic<Block*> next;
    };

    ChunkedQueue() = default;
    ~ChunkedQueue() { Free(); }
    ChunkedQueue(const ChunkedQueue&) = delete;
    ChunkedQueue& operator=(const ChunkedQueue&) = delete;

    void Initialize(uint32_t firstBlockSize, MemLabelId label, int32_t byteLimit = -1);
    // Writer: false only when the byte limit is reached.
    bool Push(const void* element, uint32_t size);
    // Reader: the unread bytes of the head block up to its end (0 when empty).
    uint32_t ReadableBytes();
    const uint8_t* ReadPointer();
    // Reader: consumes bytes of the head block, freeing it when fully read and followed.
    void Consume(uint32_t bytes);
    // Reader: frees a fully read head block that has a successor; true when it did.
    bool AdvancePastEmptyHead();
    void Free();

    int32_t GetUsed() const { return m_Used.load(); }
    int32_t GetCapacity() const { return m_Capacity.load(); }
    int32_t GetByteLimit() const { return m_ByteLimit; }
    MemLabelId GetLabel() const { return m_Label; }
    int GetBlockCount() const;
    const Block* GetHead() const { return m_Head; }
    const Block* GetTail() const { return m_Tail; }

private:
    Block* AllocateBlock(uint32_t size);
    void AppendBlock();
    void FreeHeadIfDone();

    int32_t m_ByteLimit = -1;
    MemLabelId m_Label = kMemSerialization;
    std::atomic<int32_t> m_Capacity{0};
    std::atomic<int32_t> m_Used{0};
    Block* m_Head = nullptr;
    Block* m_Tail = nullptr;
};
