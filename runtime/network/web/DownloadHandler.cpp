/*
 * Counts references to download handlers and gathers a response body in memory, reserving room
 * from the announced length and measuring progress against it.
 */
#include "runtime/network/web/DownloadHandler.h"

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
constexpr uint64_t kDefaultReservationLimit = 16ull << 20;
std::atomic<uint64_t> g_ReservationLimit{kDefaultReservationLimit};
} // namespace

void DownloadHandler::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference;
    // the caller must not touch the object afterwards.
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
    // The limit caps only this reservation; the body itself may grow past it.
    m_Body.reserve(length < limit ? length : limit);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    // With 1000 bytes announced, a capacity of 1000 and 250 received, this gives 0.25.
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
