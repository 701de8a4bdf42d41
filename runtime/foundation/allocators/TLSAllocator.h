#pragma once

#include "runtime/foundation/allocators/BaseAllocator.h"
#include "runtime/foundation/threads/Mutex.h"

// The calling thread's stack allocator while the thread's memory services run,
// otherwise the stack without a block (StackAllocator::WithoutBlock): never
// null, and ready before any static initialization. The memory manager's fast
// path for label 1 reads it directly.
extern thread_local constinit BaseAllocator* t_ThreadStackAllocator;

// The allocator of label 1: forwards every request to the calling thread's own
// stack allocator, found through a thread-local slot. Only one may exist.
template <class StackAlloc> class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    bool IsActive() override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookkeepingMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override { return 0; }
    int GetNumberOfAllocations() const override { return 0; }

    // Binds the stack allocator to the calling thread.
    void ThreadInitialize(BaseAllocator* stackAllocator) override;
    // Unbinds, destroys and frees the calling thread's stack allocator.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's stack allocator, or null.
    StackAlloc* GetCurrentAllocator() const;

    static constexpr int kMaxThreads = 128;

private:
    template <class Getter> size_t Sum(Getter get) const;

    StackAlloc* m_Threads[kMaxThreads] = {};
};
