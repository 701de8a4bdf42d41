/*
 * Passes requests straight to the C library heap and decides ownership by exclusion: a user-space
 * address counts as its own unless it lies in the foreign heap or on the calling thread's stack.
 * SetForeignHeap must run before foreign blocks arrive here, as until then the span is empty and
 * nothing is taken for foreign.
 */
#include "runtime/foundation/allocators/IphoneNewLabelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <pthread.h>

namespace
{
// The C heap aligns every block to this already (as the system heap does).
constexpr int kHeapAlignment = alignof(std::max_align_t);
// Above this the address is not a user-space address on the platforms served.
constexpr uintptr_t kUserAddressEnd = uintptr_t(1) << 47;

void* SystemAllocate(size_t size, int align)
{
    // malloc promises no more than kHeapAlignment, so stricter requests need posix_memalign, which
    // reports failure by its result.
    if (align > kHeapAlignment)
    {
        void* ptr = nullptr;
        return posix_memalign(&ptr, size_t(align), size) == 0 ? ptr : nullptr;
    }
    return std::malloc(size);
}

// The calling thread's stack, asked once per thread.
struct StackRange
{
    uintptr_t begin = 0;
    uintptr_t end = 0;
    bool known = false;
};

bool OnCallingThreadsStack(const void* ptr)
{
    thread_local StackRange range;
    if (!range.known)
    {
        // Set before the query, so a failure is not retried; the range then stays empty and no
        // address matches.
        range.known = true;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            void* base = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attributes, &base, &size) == 0)
            {
                range.begin = reinterpret_cast<uintptr_t>(base);
                range.end = range.begin + size;
            }
            pthread_attr_destroy(&attributes);
        }
    }
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    return address >= range.begin && address < range.end;
}
} // namespace

std::atomic<IphoneNewLabelAllocator*> g_NewDeleteAllocator{nullptr};

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

void IphoneNewLabelAllocator::SetForeignHeap(BaseAllocator* heap, const AddressRange* ranges, int count)
{
    m_ForeignHeap = heap;
    // Ranges past the limit are dropped, so a caller with more must merge them first, as
    // DynamicHeapAllocator::GetAddressRanges does.
    m_ForeignCount = count < kMaxForeignRanges ? count : kMaxForeignRanges;
    m_ForeignSpan = {};
    for (int i = 0; i < m_ForeignCount; ++i)
    {
        m_ForeignRanges[i] = ranges[i];
        if (i == 0 || ranges[i].begin < m_ForeignSpan.begin)
            m_ForeignSpan.begin = ranges[i].begin;
        if (i == 0 || ranges[i].end > m_ForeignSpan.end)
            m_ForeignSpan.end = ranges[i].end;
    }
}

bool IphoneNewLabelAllocator::IsForeignInSpan(const void* ptr) const
{
    // The span also covers gaps between the ranges, and a range may have been given back since
    // set-up, so the heap itself has the last word.
    for (int i = 0; i < m_ForeignCount; ++i)
        if (ptr >= m_ForeignRanges[i].begin && ptr < m_ForeignRanges[i].end)
            return m_ForeignHeap->Contains(ptr);
    return false;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int align)
{
    return SystemAllocate(size, align);
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int align)
{
    // realloc does not keep an alignment above kHeapAlignment, hence the fresh block and copy. On
    // failure the old block is left as it was.
    if (size != 0 && align > kHeapAlignment)
    {
        void* fresh = SystemAllocate(size, align);
        if (fresh == nullptr)
            return nullptr;
        if (ptr != nullptr)
        {
            size_t old = malloc_usable_size(ptr);
            std::memcpy(fresh, ptr, old < size ? old : size);
            std::free(ptr);
        }
        return fresh;
    }
    return std::realloc(ptr, size);
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    std::free(ptr);
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    // The lower bound turns away null and the rest of the first 4096 addresses.
    return address >= 4096 && address < kUserAddressEnd && !IsForeign(ptr) && !OnCallingThreadsStack(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr)
{
    return Contains(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
