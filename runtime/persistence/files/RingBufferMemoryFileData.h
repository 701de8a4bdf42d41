#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/persistence/files/MemoryFileData.h"

// A byte stream that one thread produces while another consumes it: only a
// window of recent bytes is held, in fixed-size blocks. The consumer discards
// what it has finished with; discarded blocks are recycled for new bytes, and
// with blocking enabled the producer waits when it runs more than seven
// blocks ahead. Exactly one producer and one consumer.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    RingBufferMemoryFileData(MemLabelId label, uint64_t blockSize);
    // Releases a waiting producer, then frees every block.
    ~RingBufferMemoryFileData() override;

    // Not supported: false without a pointer.
    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    // Random access inside the window; never waits; does not consume.
    uint64_t Read(uint64_t offset, uint64_t size, void* destination) override;
    // Appends at offset (the stream's current length); may wait.
    uint64_t Write(uint64_t offset, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    // Discarded plus buffered bytes.
    uint64_t Size() override;

    // The consumer is done with every byte before position.
    void Discard(uint64_t position);
    // Enabled: the producer may be made to wait (no effect once destruction
    // began). Disabled: a waiting producer is released and never waits again.
    void SetBlocking(bool enabled);

private:
    // A block and the count that may be written at position, or null.
    uint8_t* WritePointer(uint64_t position, uint64_t& count);

    uint64_t m_Discarded;
    dynamic_array<uint8_t*> m_Window;
    dynamic_array<uint8_t*> m_Spares;
    uint64_t m_Buffered;
    uint64_t m_BlockSize;
    Mutex m_Mutex;
    volatile bool m_Closing;
    volatile bool m_NonBlocking;
    Semaphore m_ProducerWakeUp;
};
