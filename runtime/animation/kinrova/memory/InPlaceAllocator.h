#pragma once

#include "runtime/animation/kinrova/memory/Allocator.h"

namespace kinrova::memory
{
// Bump allocation inside one block the caller owns, to rebuild a record in
// the memory it already occupies. Deallocate does nothing: the block goes
// back as a whole to whoever gave it.
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* block, size_t size)
        : m_Current(static_cast<uint8_t*>(block)), m_Start(static_cast<uint8_t*>(block)), m_Size(size)
    {
    }
    // Null, with nothing changed, when the aligned request passes the block's end.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    const uint8_t* GetCurrent() const { return m_Current; }

private:
    uint8_t* m_Current;
    uint8_t* m_Start;
    uint64_t m_Size;
};
} // namespace kinrova::memory
