/*
 * Keeps a private copy of a request body and hands it out in pieces from a moving read position.
 */
#include "runtime/network/web/UploadHandler.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

void UploadHandler::Release()
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last reference.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        TavroDelete(this, kMemWebRequest);
}

UploadHandlerRaw::UploadHandlerRaw(const void* source, uint64_t length)
{
    if (source == nullptr || length == 0)
        return;
    m_Data = static_cast<uint8_t*>(TAVRO_MALLOC(kMemWebRequest, length));
    std::memcpy(m_Data, source, length);
    m_Size = length;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
        TAVRO_FREE(kMemWebRequest, m_Data);
}

// With 10 bytes, position 8 and a request for 1 times 4, two bytes are copied and the next call
// returns 0. That 0 means the end of a body, while kReadBodyUnavailable means there never was one.
// A piece may end in the middle of an element.
uint64_t UploadHandlerRaw::ReadBody(void* destination, uint64_t elementSize, uint64_t elementCount)
{
    if (m_Data == nullptr || m_Size == 0)
        return kReadBodyUnavailable;
    if (m_Position >= m_Size)
        return 0;
    uint64_t wanted = elementSize * elementCount;
    uint64_t count = wanted < m_Size - m_Position ? wanted : m_Size - m_Position;
    if (count == 0)
        return 0;
    std::memcpy(destination, m_Data + m_Position, count);
    m_Position += count;
    return count;
}
