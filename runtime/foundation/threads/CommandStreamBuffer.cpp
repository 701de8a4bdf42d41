#include "runtime/foundation/threads/CommandStreamBuffer.h"

#include <sched.h>

#include <ctime>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/VersionedHead.h"

namespace
{
// Whether the calling thread, and the threads it starts, may run on one
// processor only: the other side of a stream can then make no progress
// while this one spins.
bool OnOneProcessorOnly()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) == 1;
}

uint64_t NowNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

// Every so many rounds a spinning side offers its processor to any thread
// that waits for it. The scheduler often wakes the thread this side has just
// signalled, or the one it waits for, onto this side's processor, and a spin
// that kept the processor would hold that thread back until the spin ended.
// The rounds between offers (about two microseconds of pauses) keep the
// call's cost small against the spin; when nothing else waits, the call
// returns at once and the spin goes on re-reading the other side's position.
constexpr uint32_t kSpinRoundsPerYield = 64;

// An offer that kept this side off its processor longer than this means it
// shares the processor with a busy thread, most likely the other side. Having
// yielded, this side stays ready to run behind that thread, and the scheduler
// seldom moves a thread that has just run, even to an idle processor: it
// could only go on once that thread stopped. A side that sleeps instead is
// placed afresh when it is woken, where a processor is free.
constexpr uint64_t kHandedOverNanoseconds = 50000;

// Whether the processor went to another thread for a while.
bool OfferProcessorEvery(uint32_t round)
{
    if (round % kSpinRoundsPerYield != kSpinRoundsPerYield - 1)
        return false;
    const uint64_t start = NowNanoseconds();
    sched_yield();
    return NowNanoseconds() - start > kHandedOverNanoseconds;
}
} // namespace

void CommandStreamBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    m_Mode = mode;
    m_Capacity = size;
    m_Buffer = size != 0
                   ? static_cast<char*>(LabelledAlloc(kMemUtility, size, MemAlignment(64), 0, "", __LINE__))
                   : nullptr;
    if (mode == kModeThreaded)
    {
        m_ProducerSemaphore = TavroNew<Semaphore>(kMemUtility);
        m_ConsumerSemaphore = TavroNew<Semaphore>(kMemUtility);
        // On one processor a side that spins only keeps the other, which
        // would end the wait, from running: it sleeps at once.
        if (OnOneProcessorOnly())
            m_SpinCount = 0;
    }
    ResetPositions();
}

void CommandStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    m_Buffer = static_cast<char*>(const_cast<void*>(data));
    m_Capacity = size;
    m_ReadableLimit = size;
    m_PublishedWritePosition.store(size, std::memory_order_release);
}

void CommandStreamBuffer::Destroy()
{
    if (m_Mode == kModeThreaded || m_Mode == kModeGrowable)
        LabelledFree(kMemUtility, m_Buffer);
    TavroDelete(m_ProducerSemaphore, kMemUtility);
    TavroDelete(m_ConsumerSemaphore, kMemUtility);
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_Capacity = 0;
    m_GrowthStep = 8192;
    m_SpinCount = 10000;
    m_ProducerSleepsAtOnce = m_ConsumerSleepsAtOnce = false;
    m_ProducerSemaphore = m_ConsumerSemaphore = nullptr;
    m_ProducerWaiting.store(0);
    m_ConsumerWaiting.store(0);
    m_ConsumerWaitTime = m_ProducerWaitTime = 0.0;
    m_ConsumerWaitHook = m_ProducerWaitHook = nullptr;
    m_ConsumerIdle = nullptr;
    m_PublishedReadPosition.store(0);
    m_PublishedWritePosition.store(0);
    m_ReadPosition = m_ReadableLimit = m_ReadBase = 0;
    m_WritePosition = m_WritableLimit = m_WriteBase = 0;
}

void CommandStreamBuffer::ResetPositions()
{
    m_PublishedReadPosition.store(0);
    m_PublishedWritePosition.store(0);
    m_ReadPosition = m_ReadableLimit = m_ReadBase = 0;
    m_WritePosition = m_WriteBase = 0;
    m_WritableLimit = m_Capacity;
}

// A side announces that it will sleep by setting its flag; whoever changes the
// flag back from 1 to 0 gives the one signal that ends the sleep. Using the
// same exchange for the self-wake keeps the count of signals exact. The flag
// is read before the exchange is tried: a publication to a side that is not
// asleep, the common case, then only reads the flag's line instead of taking
// it from the other core every time.
void CommandStreamBuffer::Wake(std::atomic<uint32_t>& waiting, Semaphore* semaphore)
{
    uint32_t expected = 1;
    if (waiting.load(std::memory_order_seq_cst) == 1 &&
        waiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        semaphore->Signal();
}

// A publication is one sequentially consistent store: it releases what was
// written (or read) before it, and it stays ordered before the load of the
// other side's sleep flag in Wake, as that side's store of its flag stays
// before its load of this position. Either the sleeper sees the position or
// the publisher sees the flag; no fence around the store adds to that, and
// every unit published would pay for two.
void CommandStreamBuffer::PublishWritePosition()
{
    m_PublishedWritePosition.store(m_WriteBase + m_WritePosition, std::memory_order_seq_cst);
    if (m_ConsumerSemaphore != nullptr)
        Wake(m_ConsumerWaiting, m_ConsumerSemaphore);
}

void CommandStreamBuffer::PublishReadPosition()
{
    m_PublishedReadPosition.store(m_ReadBase + m_ReadPosition, std::memory_order_seq_cst);
    if (m_ProducerSemaphore != nullptr)
        Wake(m_ProducerWaiting, m_ProducerSemaphore);
}

uint32_t CommandStreamBuffer::ComputeWritableLimit() const
{
    int64_t ahead = int64_t(m_Capacity) +
                    int64_t(int32_t(m_PublishedReadPosition.load(std::memory_order_acquire) - m_WriteBase));
    if (ahead < 0)
        ahead = 0;
    return ahead < int64_t(m_Capacity) ? uint32_t(ahead) : m_Capacity;
}

uint32_t CommandStreamBuffer::ComputeReadableLimit() const
{
    int64_t ahead = int64_t(int32_t(m_PublishedWritePosition.load(std::memory_order_acquire) - m_ReadBase));
    if (ahead < 0)
        ahead = 0;
    return ahead < int64_t(m_Capacity) ? uint32_t(ahead) : m_Capacity;
}

void CommandStreamBuffer::Sleep(Semaphore* own, WaitHook hook, double& waitTime)
{
    if (hook != nullptr)
        hook(true);
    uint64_t start = NowNanoseconds();
    own->WaitForSignal();
    waitTime += double(float(double(NowNanoseconds() - start) * 1e-9));
    if (hook != nullptr)
        hook(false);
}

void CommandStreamBuffer::MakeWriteSpace(uint32_t& begin, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        uint32_t growth = end - begin > m_GrowthStep ? end - begin : m_GrowthStep;
        m_Capacity += growth;
        m_Buffer = static_cast<char*>(
            LabelledRealloc(kMemUtility, m_Buffer, m_Capacity, kDefaultMemAlignment, 0, "", __LINE__));
        m_WritableLimit = m_Capacity;
        return;
    }
    if (end > m_Capacity)
    {
        end -= begin;
        begin = 0;
        m_WritePosition = 0;
        m_WriteBase += m_Capacity;
    }
    uint32_t seenRead = m_PublishedReadPosition.load(std::memory_order_acquire);
    m_WritableLimit = ComputeWritableLimit();
    // A side that found itself sharing its processor at its last wait sleeps
    // at once at this one.
    for (uint32_t spin = 0; m_WritableLimit < end && spin < m_SpinCount && !m_ProducerSleepsAtOnce; ++spin)
    {
        m_ProducerSleepsAtOnce = OfferProcessorEvery(spin);
        m_WritableLimit = ComputeWritableLimit();
    }
    while (m_WritableLimit < end)
    {
        m_ProducerSleepsAtOnce = false;
        m_ProducerWaiting.store(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_PublishedReadPosition.load(std::memory_order_seq_cst) != seenRead)
            Wake(m_ProducerWaiting, m_ProducerSemaphore); // the sleep below returns at once
        Wake(m_ConsumerWaiting, m_ConsumerSemaphore);     // it may be waiting for this data
        Sleep(m_ProducerSemaphore, m_ProducerWaitHook, m_ProducerWaitTime);
        seenRead = m_PublishedReadPosition.load(std::memory_order_acquire);
        m_WritableLimit = ComputeWritableLimit();
    }
}

void CommandStreamBuffer::WaitForReadableData(uint32_t& begin, uint32_t& end)
{
    if (end > m_Capacity)
    {
        end -= begin;
        begin = 0;
        m_ReadPosition = 0;
        m_ReadBase += m_Capacity;
    }
    uint32_t seenWrite = m_PublishedWritePosition.load(std::memory_order_acquire);
    m_ReadableLimit = ComputeReadableLimit();
    if (m_ReadableLimit >= end || m_Mode != kModeThreaded)
        return;
    // The rounds since the last offer of the processor count apart from the
    // spin, which idle work starts again.
    uint32_t round = 0;
    for (uint32_t spin = 0; m_ReadableLimit < end && spin < m_SpinCount && !m_ConsumerSleepsAtOnce; ++round)
    {
        if (m_ConsumerIdle != nullptr && m_ConsumerIdle())
            spin = 0;
        else
        {
            SpinPause();
            ++spin;
        }
        m_ConsumerSleepsAtOnce = OfferProcessorEvery(round);
        m_ReadableLimit = ComputeReadableLimit();
    }
    while (m_ReadableLimit < end)
    {
        m_ConsumerSleepsAtOnce = false;
        m_ConsumerWaiting.store(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_PublishedWritePosition.load(std::memory_order_seq_cst) != seenWrite)
            Wake(m_ConsumerWaiting, m_ConsumerSemaphore);
        Wake(m_ProducerWaiting, m_ProducerSemaphore);
        Sleep(m_ConsumerSemaphore, m_ConsumerWaitHook, m_ConsumerWaitTime);
        seenWrite = m_PublishedWritePosition.load(std::memory_order_acquire);
        m_ReadableLimit = ComputeReadableLimit();
    }
}

uint32_t CommandStreamBuffer::ChunkBegin(uint32_t position, uint32_t alignment)
{
    return alignment > 4 ? RoundUp(position, alignment) : position;
}

uint32_t CommandStreamBuffer::ChunkLength(uint32_t length, uint32_t alignment)
{
    return RoundUp(length, alignment > 4 ? alignment : 4);
}

void CommandStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment,
                                             uint32_t chunkSize)
{
    WriteValueType<uint32_t>(size);
    const char* source = static_cast<const char*>(data);
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        uint32_t length = size - offset < chunkSize ? size - offset : chunkSize;
        uint32_t begin = ChunkBegin(m_WritePosition, alignment);
        uint32_t end = begin + ChunkLength(length, alignment);
        if (end > m_WritableLimit)
            MakeWriteSpace(begin, end);
        std::memcpy(m_Buffer + begin, source + offset, length);
        m_WritePosition = end;
        WriteValueType<uint32_t>(kStreamMarker);
        PublishWritePosition();
    }
    PublishWritePosition();
}

void CommandStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment,
                                            uint32_t chunkSize)
{
    ReadValueType<uint32_t>();
    char* target = static_cast<char*>(destination);
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        uint32_t length = size - offset < chunkSize ? size - offset : chunkSize;
        uint32_t begin = ChunkBegin(m_ReadPosition, alignment);
        uint32_t end = begin + ChunkLength(length, alignment);
        if (end > m_ReadableLimit)
            WaitForReadableData(begin, end);
        if (target != nullptr)
            std::memcpy(target + offset, m_Buffer + begin, length);
        m_ReadPosition = end;
        ReadValueType<uint32_t>(); // the marker; its value is not checked
        PublishReadPosition();
    }
}
