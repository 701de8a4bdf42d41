#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"

namespace kinrova::memory
{

// Where every runtime record's memory comes from, so that one creation
// routine can draw from the engine heap or from a block of its own.
class Allocator
{
public:
    virtual ~Allocator() = default;
    // Null when the allocator cannot give size bytes at that alignment.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

    // size x count bytes of T, zero-filled (null when count is 0).
    template <class T> T* AllocateArray(size_t count, size_t alignment = alignof(T));
    template <class T> void DeallocateArray(T* pointer)
    {
        if (pointer != nullptr)
            Deallocate(pointer);
    }
};

// The engine heap under one memory label. Running out of memory is the
// memory manager's to report; Allocate never answers null for that reason.
class KinrovaAllocator final : public Allocator
{
public:
    explicit KinrovaAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};

} // namespace kinrova::memory

#include <cstring>

template <class T> T* kinrova::memory::Allocator::AllocateArray(size_t count, size_t alignment)
{
    if (count == 0)
        return nullptr;
    void* memory = Allocate(sizeof(T) * count, alignment);
    if (memory != nullptr)
        std::memset(memory, 0, sizeof(T) * count);
    return static_cast<T*>(memory);
}
