#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "runtime/animation/kinrova/memory/Allocator.h"

// An allocator for tests of the animation runtime's records: it counts what
// is live, checks that nothing is freed twice or unknown, and can refuse the
// allocation of a given step, so that each step of a create can fail in turn.
class CountingAllocator final : public kinrova::memory::Allocator
{
public:
    CountingAllocator() = default;
    ~CountingAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

    // Allocation number step (0 = the next one) and every later one answer null.
    void FailFrom(int64_t step) { m_FailAt = m_Allocations + step; }
    void NeverFail() { m_FailAt = -1; }

    size_t LiveCount() const { return m_Live.size(); }
    int64_t AllocationCount() const { return m_Allocations; }
    int64_t BadFrees() const { return m_BadFrees; }
    int64_t MisalignedAllocations() const { return m_Misaligned; }

private:
    std::set<void*> m_Live;
    int64_t m_Allocations = 0;
    int64_t m_FailAt = -1;
    int64_t m_BadFrees = 0;
    int64_t m_Misaligned = 0;
};
