#pragma once

#include <cstddef>
#include <cstdint>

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

    virtual size_t GetAllocatedMemorySize() const { return m_Used; }
    virtual size_t GetReservedMemorySize() const { return m_Reserved; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_Peak; }
    virtual size_t GetBookkeepingMemorySize() const { return m_Bookkeeping; }
    virtual int GetNumberOfAllocations() const { return m_AllocationCount; }

    virtual void ThreadInitialize(BaseAllocator* stackAllocator) { (void)stackAllocator; }
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup) { (void)cleanup; }

    const char* GetName() const { return m_Name; }
    int32_t GetIdentifier() const { return m_Identifier; }

protected:
    void RegisterAllocation(size_t size, size_t bookkeeping)
    {
        ++m_AllocationCount;
        m_Used += size;
        m_Bookkeeping += bookkeeping;
        if (m_Used > m_Peak)
            m_Peak = m_Used;
    }
    void RegisterDeallocation(size_t size, size_t bookkeeping)
    {
        --m_AllocationCount;
        m_Used -= size;
        m_Bookkeeping -= bookkeeping;
    }

    const char* m_Name;
    int32_t m_Identifier;
    int32_t m_AllocationCount = 0;
    size_t m_Used = 0;
    size_t m_Reserved = 0;
    size_t m_Peak = 0;
    size_t m_Bookkeeping = 0;
};
