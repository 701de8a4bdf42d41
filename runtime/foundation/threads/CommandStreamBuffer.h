#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

class Semaphore;

// A byte stream from exactly one producer thread to exactly one consumer
// thread. In ring mode the producer publishes how far it has written and the
// consumer how far it has read; each side spins a bounded number of rounds,
// offering its processor to other threads every few of them, and then sleeps
// on its own semaphore until the other side publishes. A growable
// mode records a stream into memory and a read-only mode replays one.
class CommandStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1, // also: not created
        kModeGrowable = 2,
    };

    CommandStreamBuffer() = default;
    ~CommandStreamBuffer() { Destroy(); }
    CommandStreamBuffer(const CommandStreamBuffer&) = delete;
    CommandStreamBuffer& operator=(const CommandStreamBuffer&) = delete;

    void Create(Mode mode, uint32_t size);
    void CreateReadOnly(const void* data, uint32_t size);
    void Destroy();
    void ResetPositions();

    uint32_t GetAllocatedSize() const { return m_Mode == kModeGrowable ? m_WritePosition : m_Capacity; }
    void* GetBuffer() const { return m_Buffer; }
    uint32_t GetCapacity() const { return m_Capacity; }
    Mode GetMode() const { return m_Mode; }
    // Payloads above this go through WriteStreamingData.
    uint32_t GetMaxNonStreamedSize() const { return m_Capacity / 2; }

    // Producer. A unit that fits below the writable limit, nearly every one,
    // is handed out in line; only one that must wait or wrap makes a call.
    [[gnu::always_inline]] void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t begin = alignment > 1 ? RoundUp(m_WritePosition, alignment) : m_WritePosition;
        uint32_t end = begin + size;
        if (end > m_WritableLimit)
            MakeWriteSpace(begin, end);
        m_WritePosition = end;
        return m_Buffer + begin;
    }
    template <class T> void WriteValueType(const T& value)
    {
        std::memcpy(GetWriteDataPointer(sizeof(T), 1), &value, sizeof(T));
    }
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    void PublishWritePosition();
    uint32_t GetWritePosition() const { return m_WritePosition; }

    // Consumer; likewise in line while the unit is already readable.
    [[gnu::always_inline]] const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t begin = alignment > 1 ? RoundUp(m_ReadPosition, alignment) : m_ReadPosition;
        uint32_t end = begin + size;
        if (end > m_ReadableLimit)
            WaitForReadableData(begin, end);
        m_ReadPosition = end;
        return m_Buffer + begin;
    }
    template <class T> T ReadValueType()
    {
        T value;
        std::memcpy(&value, GetReadDataPointer(sizeof(T), 1), sizeof(T));
        return value;
    }
    // A null destination skips the data.
    void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    void PublishReadPosition();
    uint32_t GetReadPosition() const { return m_ReadPosition; }

    using WaitHook = void (*)(bool begin);
    using IdleCallback = bool (*)();
    void SetProducerWaitHook(WaitHook hook) { m_ProducerWaitHook = hook; }
    void SetConsumerWaitHook(WaitHook hook) { m_ConsumerWaitHook = hook; }
    // Polled while the consumer spins; true means it did useful work.
    void SetConsumerIdleCallback(IdleCallback callback) { m_ConsumerIdle = callback; }
    // Rounds each side spins before it sleeps (none for a threaded stream
    // made where only one processor may run it).
    void SetSpinCount(uint32_t count) { m_SpinCount = count; }
    uint32_t GetSpinCount() const { return m_SpinCount; }
    double GetProducerWaitTime() const { return m_ProducerWaitTime; }
    double GetConsumerWaitTime() const { return m_ConsumerWaitTime; }

    static constexpr uint32_t kStreamMarker = 1234;

private:
    static uint32_t RoundUp(uint32_t value, uint32_t alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }
    void MakeWriteSpace(uint32_t& begin, uint32_t& end);
    void WaitForReadableData(uint32_t& begin, uint32_t& end);
    uint32_t ComputeWritableLimit() const;
    uint32_t ComputeReadableLimit() const;
    void Sleep(Semaphore* own, WaitHook hook, double& waitTime);
    static void Wake(std::atomic<uint32_t>& waiting, Semaphore* semaphore);
    static uint32_t ChunkBegin(uint32_t position, uint32_t alignment);
    static uint32_t ChunkLength(uint32_t length, uint32_t alignment);

    Mode m_Mode = kModeReadOnly;
    char* m_Buffer = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_GrowthStep = 8192;
    uint32_t m_SpinCount = 10000;
    // Set by a spin whose offer of the processor was taken for a while: the
    // side's next wait sleeps without spinning (each written by its side only).
    bool m_ProducerSleepsAtOnce = false;
    bool m_ConsumerSleepsAtOnce = false;
    Semaphore* m_ProducerSemaphore = nullptr;
    Semaphore* m_ConsumerSemaphore = nullptr;
    double m_ConsumerWaitTime = 0.0;
    double m_ProducerWaitTime = 0.0;
    WaitHook m_ConsumerWaitHook = nullptr;
    WaitHook m_ProducerWaitHook = nullptr;
    IdleCallback m_ConsumerIdle = nullptr;

    // Each side's sleep flag on a line of its own, apart from the fields both
    // sides read at every unit.
    alignas(64) std::atomic<uint32_t> m_ProducerWaiting{0};
    alignas(64) std::atomic<uint32_t> m_ConsumerWaiting{0};
    alignas(64) std::atomic<uint32_t> m_PublishedReadPosition{0};
    alignas(64) std::atomic<uint32_t> m_PublishedWritePosition{0};
    alignas(64) uint32_t m_ReadPosition = 0;
    uint32_t m_ReadableLimit = 0;
    uint32_t m_ReadBase = 0;
    alignas(64) uint32_t m_WritePosition = 0;
    uint32_t m_WritableLimit = 0;
    uint32_t m_WriteBase = 0;
};
