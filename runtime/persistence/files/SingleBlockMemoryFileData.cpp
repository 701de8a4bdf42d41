/*
 * Keeps the whole content in m_Bytes, which either refers to caller memory or owns its storage. On
 * caller memory Write is cut off at m_ExternalCapacity, while SetSize beyond that capacity moves
 * the content to owned storage, where later writes can grow it. LockData hands out the buffer
 * itself and holds the mutex until UnlockData, so another thread cannot resize it meanwhile.
 */
#include "runtime/persistence/files/SingleBlockMemoryFileData.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* data, uint64_t size,
                                                     bool takeOwnership)
    : MemoryFileData(label), m_Bytes(label), m_ExternalCapacity(0), m_OwnedExternal(nullptr)
{
    if (data != nullptr && size != 0)
    {
        uint8_t* bytes = static_cast<uint8_t*>(data);
        // The given bytes count as content at once, so Size() starts at size; the reserve branch
        // starts at 0.
        m_Bytes.assign_external(bytes, bytes + size);
        if (takeOwnership)
            m_OwnedExternal = data;
        m_ExternalCapacity = size;
    }
    else if (size != 0)
        m_Bytes.reserve(size);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    // A buffer that outgrew handed-over memory lives in owned storage now; the
    // handed-over memory is freed either way.
    if (m_OwnedExternal != nullptr)
    {
        // Detached before the free, because m_Bytes is destroyed after this body and must not
        // refer to freed memory.
        if (!m_Bytes.owns_data())
            m_Bytes.assign_external(nullptr, nullptr);
        LabelledFree(Label(), m_OwnedExternal);
    }
}

bool SingleBlockMemoryFileData::LockData(void*& data)
{
    m_Mutex.Lock();
    data = m_Bytes.empty() ? nullptr : m_Bytes.data();
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t offset, uint64_t size, void* destination)
{
    AutoLock lock(m_Mutex);
    if (offset >= m_Bytes.size())
        return 0;
    uint64_t count = m_Bytes.size() - offset < size ? m_Bytes.size() - offset : size;
    std::memcpy(destination, m_Bytes.data() + offset, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t offset, uint64_t size, const void* source)
{
    AutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    // m_ExternalCapacity keeps its value after the content moves to owned storage, so ownership
    // has to be tested too.
    bool external = !m_Bytes.owns_data() && m_ExternalCapacity != 0;
    if (external)
    {
        if (offset >= m_ExternalCapacity)
            return 0;
        // With capacity 100, writing 50 bytes at 80 stores 20 and returns 20; at offset 100 it
        // returns 0.
        if (size > m_ExternalCapacity - offset)
            size = m_ExternalCapacity - offset;
    }
    if (offset + size > m_Bytes.size())
    {
        if (!external && offset + size > m_Bytes.capacity())
        {
            // From capacity 100, a write ending at 150 reserves 200 and one ending at 500 reserves
            // 500.
            uint64_t twice = m_Bytes.capacity() * 2;
            m_Bytes.reserve(twice > offset + size ? twice : offset + size);
        }
        // Caller memory is used in place: the content grows within it.
        if (external)
        {
            uint8_t* base = m_Bytes.data();
            m_Bytes.assign_external(base, base + (offset + size));
        }
        else
        {
            uint64_t old = m_Bytes.size();
            m_Bytes.resize_uninitialized(offset + size);
            // The resize leaves new bytes unset. Only the gap before offset needs zeros, since the
            // copy below fills the rest.
            if (offset > old)
                std::memset(m_Bytes.data() + old, 0, offset - old);
        }
    }
    std::memcpy(m_Bytes.data() + offset, source, size);
    return size;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    AutoLock lock(m_Mutex);
    bool external = !m_Bytes.owns_data() && m_ExternalCapacity != 0;
    if (external && size <= m_ExternalCapacity)
    {
        uint8_t* base = m_Bytes.data();
        // Only the end moves; the caller's bytes stay where they are.
        m_Bytes.assign_external(base, base + size);
        return;
    }
    uint64_t old = m_Bytes.size();
    if (size > m_Bytes.capacity())
        m_Bytes.reserve(size);
    m_Bytes.resize_uninitialized(size);
    if (size > old)
        std::memset(m_Bytes.data() + old, 0, size - old);
}

uint64_t SingleBlockMemoryFileData::Size()
{
    AutoLock lock(m_Mutex);
    return m_Bytes.size();
}
