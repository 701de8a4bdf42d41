/*
 * Routes each request to the stack allocator bound to the calling thread, read from a thread-local
 * pointer without a lock. ThreadInitialize binds a stack and enters it in a table, and
 * ThreadCleanup takes it out and deletes it; both must run on the thread concerned. The table
 * serves the memory totals, which add up the stacks of many threads under a mutex.
 */
#include "runtime/foundation/allocators/TLSAllocator.h"

#include <atomic>

#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
std::atomic<int> g_InstanceCount{0};

Mutex& TableMutex()
{
    static Mutex mutex;
    return mutex;
}
} // namespace

template <class StackAlloc> TLSAllocator<StackAlloc>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // The thread-local pointer is shared by all instances, so a second one would use the first
    // one's stacks. It is reported, not prevented.
    if (g_InstanceCount.fetch_add(1) != 0)
        ReportMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0,
                      "", __LINE__, kLogModeError, 0);
}

template <class StackAlloc> TLSAllocator<StackAlloc>::~TLSAllocator()
{
    g_InstanceCount.fetch_sub(1);
}

template <class StackAlloc> StackAlloc* TLSAllocator<StackAlloc>::GetCurrentAllocator() const
{
    BaseAllocator* stack = t_ThreadStackAllocator;
    return stack != StackAllocator::WithoutBlock() ? static_cast<StackAlloc*>(stack) : nullptr;
}

template <class StackAlloc> void* TLSAllocator<StackAlloc>::Allocate(size_t size, int align)
{
    StackAlloc* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->Allocate(size, align) : nullptr;
}

template <class StackAlloc> void* TLSAllocator<StackAlloc>::Reallocate(void* ptr, size_t size, int align)
{
    StackAlloc* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->Reallocate(ptr, size, align) : nullptr;
}

template <class StackAlloc> void TLSAllocator<StackAlloc>::Deallocate(void* ptr)
{
    // Needs a stack bound to the calling thread, the one that handed out ptr.
    GetCurrentAllocator()->Deallocate(ptr);
}

template <class StackAlloc> bool TLSAllocator<StackAlloc>::TryDeallocate(void* ptr)
{
    StackAlloc* stack = GetCurrentAllocator();
    // StackAllocator frees whatever it is given and answers true, so the result tells only whether
    // this thread has a stack.
    return stack != nullptr && stack->TryDeallocate(ptr);
}

template <class StackAlloc> bool TLSAllocator<StackAlloc>::Contains(const void* ptr)
{
    StackAlloc* stack = GetCurrentAllocator();
    return stack != nullptr && stack->Contains(ptr);
}

template <class StackAlloc> size_t TLSAllocator<StackAlloc>::GetPtrSize(const void* ptr)
{
    StackAlloc* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->GetPtrSize(ptr) : 0;
}

template <class StackAlloc> bool TLSAllocator<StackAlloc>::IsActive()
{
    return GetCurrentAllocator() != nullptr;
}

template <class StackAlloc> template <class Getter> size_t TLSAllocator<StackAlloc>::Sum(Getter get) const
{
    // Held while the stacks are read: ThreadCleanup clears its slot under the same mutex before
    // deleting, so a stack found here stays alive until the sum is done.
    AutoLock lock(TableMutex());
    size_t total = 0;
    for (StackAlloc* stack : m_Threads)
        if (stack != nullptr)
            total += get(stack);
    return total;
}

template <class StackAlloc> size_t TLSAllocator<StackAlloc>::GetAllocatedMemorySize() const
{
    return Sum([](StackAlloc* s) { return s->GetAllocatedMemorySize(); });
}

template <class StackAlloc> size_t TLSAllocator<StackAlloc>::GetReservedMemorySize() const
{
    return Sum([](StackAlloc* s) { return s->GetReservedMemorySize(); });
}

template <class StackAlloc> size_t TLSAllocator<StackAlloc>::GetBookkeepingMemorySize() const
{
    return Sum([](StackAlloc* s) { return s->GetBookkeepingMemorySize(); });
}

template <class StackAlloc> void TLSAllocator<StackAlloc>::ThreadInitialize(BaseAllocator* stackAllocator)
{
    if (stackAllocator == nullptr)
        return;
    t_ThreadStackAllocator = stackAllocator;
    AutoLock lock(TableMutex());
    // Takes the first empty slot. With all 128 taken the thread still allocates from its stack,
    // but the totals leave it out.
    for (StackAlloc*& slot : m_Threads)
    {
        if (slot == nullptr)
        {
            slot = static_cast<StackAlloc*>(stackAllocator);
            return;
        }
    }
}

template <class StackAlloc> void TLSAllocator<StackAlloc>::ThreadCleanup()
{
    StackAlloc* stack = GetCurrentAllocator();
    if (stack == nullptr)
        return;
    // Unbound before the delete, so that nothing on this thread reaches the stack while it is
    // being destroyed.
    t_ThreadStackAllocator = StackAllocator::WithoutBlock();
    {
        AutoLock lock(TableMutex());
        for (StackAlloc*& slot : m_Threads)
            if (slot == stack)
                slot = nullptr;
    }
    // The stack is owned from ThreadInitialize on and must have been made under kMemManager.
    TavroDelete(stack, kMemManager);
}

template <class StackAlloc> void TLSAllocator<StackAlloc>::FrameMaintenance(bool cleanup)
{
    // Reaches the calling thread's stack alone, so each thread has to call this for its own block
    // to grow.
    if (StackAlloc* stack = GetCurrentAllocator())
        stack->FrameMaintenance(cleanup);
}

// The member definitions live in this source file, so another stack type needs its own
// instantiation here to link.
template class TLSAllocator<StackAllocator>;
