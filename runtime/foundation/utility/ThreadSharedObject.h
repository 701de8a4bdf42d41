#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/memory/MemoryManager.h"

// Reference-counted base of records shared between threads. The count starts at
// 1 (the creator's reference) and changes only atomically; the last Release
// runs the destructor and frees the memory under the label it was allocated with.
class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;
    virtual ~ThreadSharedObject() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }
    // For a reader that asks the count again and again without the object
    // (valid while the object lives).
    const std::atomic<int32_t>* RefCountCell() const { return &m_RefCount; }

    // Drops one reference (full barrier); at 0 destroys object and frees it under label.
    static void Release(ThreadSharedObject* object, MemLabelId label);

private:
    std::atomic<int32_t> m_RefCount{1};
};
