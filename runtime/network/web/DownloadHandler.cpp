#include "runtime/network/web/DownloadHandler.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MonotonicClock.h"

namespace
{
constexpr uint64_t kDefaultReservationLimit = 16ull << 20;
std::atomic<uint64_t> g_ReservationLimit{kDefaultReservationLimit};
constexpr double kMinimumElapsedSeconds = 0.1;
} // namespace

void DownloadHandler::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        TavroDelete(this, kMemWebRequest);
}

DownloadHandlerBuffer::DownloadHandlerBuffer() : m_Body(kMemWebRequest) {}

uint64_t DownloadHandlerBuffer::ReceiveData(const uint8_t* data, uint64_t length)
{
    if (length != 0)
        m_Body.insert(m_Body.end(), data, data + length);
    return length;
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length)
{
    if (length > m_Announced)
        m_Announced = length;
    uint64_t limit = GetReservationLimit();
    m_Body.reserve(length < limit ? length : limit);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    uint64_t total = m_Announced > m_Body.capacity() ? m_Announced : m_Body.capacity();
    if (total == 0)
        return 0.5f;
    return float(m_Body.size()) / float(total);
}

void DownloadHandlerBuffer::SetReservationLimit(uint64_t bytes)
{
    g_ReservationLimit.store(bytes);
}

uint64_t DownloadHandlerBuffer::GetReservationLimit()
{
    return g_ReservationLimit.load();
}

double EstimateTimeRemaining(uint64_t received, uint64_t expected, double startTime)
{
    double elapsed = GetMonotonicTimeSeconds() - startTime;
    if (elapsed < kMinimumElapsedSeconds)
        elapsed = kMinimumElapsedSeconds;
    // Nothing left reads 0, also before anything arrived (0 / 0 is no estimate).
    if (received >= expected)
        return 0.0;
    double rate = double(received) / elapsed;
    return double(expected - received) / rate;
}
