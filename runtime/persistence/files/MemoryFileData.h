#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"

// The bytes behind memory files, shared by every memory file open on them and
// by the memory file system's node: reference counted (atomically, so files
// may be opened on one thread and closed on another) and freed under its
// memory label with the last reference. Each backing guards itself.
class MemoryFileData
{
public:
    explicit MemoryFileData(MemLabelId label) : m_RefCount(1), m_Label(label) {}
    virtual ~MemoryFileData() = default;
    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;

    // Locks the backing and gives one contiguous pointer to the whole content
    // (null when empty) until UnlockData.
    virtual bool LockData(void*& data) = 0;
    virtual void UnlockData(void* data) = 0;
    // Copies out up to size bytes at offset; returns the count copied.
    virtual uint64_t Read(uint64_t offset, uint64_t size, void* destination) = 0;
    // Copies in, growing the content; returns the count written.
    virtual uint64_t Write(uint64_t offset, uint64_t size, const void* source) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t Size() = 0;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the backing (made with TavroNew
    // under its label).
    void Release();
    int32_t RefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId Label() const { return m_Label; }

private:
    std::atomic<int32_t> m_RefCount;
    MemLabelId m_Label;
};
