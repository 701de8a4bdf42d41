#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// A span of addresses [begin, end).
struct AddressRange
{
    const void* begin;
    const void* end;
};

// The interface every allocator of the memory manager implements, with the
// statistics they all keep. Allocators are never copied: the memory manager
// holds references to them for the life of the process.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Allocator objects made with TavroNew are freed under label 8.
    static void operator delete(void* ptr);

    virtual void* Allocate(size_t size, int align) = 0;
    virtual void* Reallocate(void* ptr, size_t size, int align) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Frees ptr when this allocator owns it.
    virtual bool TryDeallocate(void* ptr);
    virtual bool Contains(const void* ptr) = 0;
    virtual size_t GetPtrSize(const void* ptr) = 0;
    // Whether the allocator may own memory on the calling thread.
    virtual bool IsActive() { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_Used.load(std::memory_order_relaxed); }
    virtual size_t GetReservedMemorySize() const { return m_Reserved.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_Peak.load(std::memory_order_relaxed); }
    virtual size_t GetBookkeepingMemorySize() const { return m_Bookkeeping.load(std::memory_order_relaxed); }
    virtual int GetNumberOfAllocations() const { return m_AllocationCount.load(std::memory_order_relaxed); }

    virtual void ThreadInitialize(BaseAllocator* stackAllocator) { (void)stackAllocator; }
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup) { (void)cleanup; }

    const char* GetName() const { return m_Name; }
    int32_t GetIdentifier() const { return m_Identifier; }

protected:
    // For an allocator made before any code runs (constant-initialised): it
    // takes no identifier from the running count.
    constexpr BaseAllocator(const char* name, int32_t identifier) : m_Name(name), m_Identifier(identifier) {}

    // The one place the statistics change. Each allocator calls these under
    // its own lock, or from the one thread that owns it, so there is a single
    // writer at a time; any thread may read the values at any time.
    void RegisterAllocation(size_t size, size_t bookkeeping)
    {
        CountAllocation(1);
        AddUsed(size);
        AddBookkeeping(bookkeeping);
    }
    void RegisterDeallocation(size_t size, size_t bookkeeping)
    {
        CountAllocation(-1);
        RemoveUsed(size);
        RemoveBookkeeping(bookkeeping);
    }
    // A block that changed size in place.
    void RegisterResize(size_t oldSize, size_t newSize)
    {
        RemoveUsed(oldSize);
        AddUsed(newSize);
    }
    void CountAllocation(int32_t change)
    {
        Store(m_AllocationCount, m_AllocationCount.load(kRelaxed) + change);
    }
    void AddUsed(size_t bytes)
    {
        size_t used = m_Used.load(kRelaxed) + bytes;
        Store(m_Used, used);
        if (used > m_Peak.load(kRelaxed))
            Store(m_Peak, used);
    }
    void RemoveUsed(size_t bytes) { Store(m_Used, m_Used.load(kRelaxed) - bytes); }
    void AddReserved(size_t bytes) { Store(m_Reserved, m_Reserved.load(kRelaxed) + bytes); }
    void RemoveReserved(size_t bytes) { Store(m_Reserved, m_Reserved.load(kRelaxed) - bytes); }
    void AddBookkeeping(size_t bytes) { Store(m_Bookkeeping, m_Bookkeeping.load(kRelaxed) + bytes); }
    void RemoveBookkeeping(size_t bytes) { Store(m_Bookkeeping, m_Bookkeeping.load(kRelaxed) - bytes); }
    // Raises the peak to a level the used bytes reached elsewhere (an
    // allocator that counts some of its bytes apart).
    void NotePeak(size_t used)
    {
        if (used > m_Peak.load(kRelaxed))
            Store(m_Peak, used);
    }

private:
    static constexpr std::memory_order kRelaxed = std::memory_order_relaxed;
    template <class T> static void Store(std::atomic<T>& field, T value) { field.store(value, kRelaxed); }

    const char* m_Name;
    int32_t m_Identifier;
    std::atomic<int32_t> m_AllocationCount{0};
    std::atomic<size_t> m_Used{0};
    std::atomic<size_t> m_Reserved{0};
    std::atomic<size_t> m_Peak{0};
    std::atomic<size_t> m_Bookkeeping{0};
};
