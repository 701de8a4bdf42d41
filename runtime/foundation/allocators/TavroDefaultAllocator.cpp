#include "runtime/foundation/allocators/TavroDefaultAllocator.h"

#include <cstring>

#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/logging/Logging.h"

// The block header is one 64-bit word right before the user pointer:
// size * 2 + padded. With padding, the padding bytes hold 0xAA and the 4 bytes
// before the header hold the padding length.
namespace
{
constexpr size_t kHeaderBytes = 8;
constexpr size_t kBookkeepingPerBlock = 23;

size_t RawSize(size_t size, int align)
{
    return size + size_t(align - 1) + kHeaderBytes;
}

size_t PaddingFor(const void* raw, int align)
{
    return size_t(align - 1) & (0 - (reinterpret_cast<uintptr_t>(raw) + kHeaderBytes));
}

void* WriteHeader(void* raw, size_t size, int align)
{
    char* base = static_cast<char*>(raw);
    size_t padding = PaddingFor(raw, align);
    char* user = base + padding + kHeaderBytes;
    uint64_t header = uint64_t(size) * 2 + (padding != 0 ? 1 : 0);
    std::memcpy(user - kHeaderBytes, &header, sizeof(header));
    if (padding != 0)
    {
        std::memset(base, 0xAA, padding);
        uint32_t length = uint32_t(padding);
        std::memcpy(user - kHeaderBytes - sizeof(length), &length, sizeof(length));
    }
    return user;
}

uint64_t ReadHeader(const void* user)
{
    uint64_t header;
    std::memcpy(&header, static_cast<const char*>(user) - kHeaderBytes, sizeof(header));
    return header;
}

size_t ReadPadding(const void* user)
{
    if ((ReadHeader(user) & 1) == 0)
        return 0;
    uint32_t length;
    std::memcpy(&length, static_cast<const char*>(user) - kHeaderBytes - sizeof(length), sizeof(length));
    return length;
}

char* RawFromUser(void* user)
{
    return static_cast<char*>(user) - kHeaderBytes - ReadPadding(user);
}

// Table entries: a table is an array of references followed by its count of
// used entries; a leaf holds 16 bitmap words and its count of set bits.
struct Indices
{
    unsigned top, second, third, word, bit;
};

Indices Split(const void* ptr)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(ptr);
    return {unsigned((a >> 25) & 127), unsigned((a >> 18) & 127), unsigned((a >> 13) & 31), unsigned((a >> 9) & 15),
            unsigned((a >> 4) & 31)};
}
} // namespace

template <class LLAlloc>
TavroDefaultAllocator<LLAlloc>::TavroDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc> TavroDefaultAllocator<LLAlloc>::~TavroDefaultAllocator()
{
    // Blocks still live are not given back; the tables are.
    for (Region& region : m_Regions)
    {
        if (region.top == nullptr)
            continue;
        for (int i = 0; i < 128; ++i)
        {
            void** second = static_cast<void**>(region.top[i]);
            if (second == nullptr)
                continue;
            for (int j = 0; j < 128; ++j)
            {
                void** third = static_cast<void**>(second[j]);
                if (third == nullptr)
                    continue;
                for (int k = 0; k < 32; ++k)
                    LLAlloc::Free(third[k]);
                LLAlloc::Free(third);
            }
            LLAlloc::Free(second);
        }
        LLAlloc::Free(region.top);
        region.top = nullptr;
    }
    LLAlloc::Free(m_Unrecorded);
}

template <class LLAlloc> void** TavroDefaultAllocator<LLAlloc>::FindTop(const void* ptr) const
{
    uint32_t high = uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32);
    for (const Region& region : m_Regions)
        if (region.top != nullptr && region.highHalf == high)
            return region.top;
    return nullptr;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::RecordPointer(const void* ptr)
{
    uint32_t high = uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32);
    Region* region = nullptr;
    for (Region& r : m_Regions)
        if (r.top != nullptr && r.highHalf == high)
            region = &r;
    if (region == nullptr)
    {
        for (Region& r : m_Regions)
        {
            if (r.top == nullptr)
            {
                region = &r;
                break;
            }
        }
        if (region == nullptr)
        {
            ReportMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__, kLogModeError, 0);
            return false;
        }
        region->top = static_cast<void**>(LLAlloc::CallocChecked(1, kTopTableBytes));
        if (region->top == nullptr)
            return false;
        region->highHalf = high;
        m_Bookkeeping += kTopTableBytes;
    }

    Indices at = Split(ptr);
    void** top = region->top;
    void** second = static_cast<void**>(top[at.top]);
    if (second == nullptr)
    {
        second = static_cast<void**>(LLAlloc::CallocChecked(1, kSecondTableBytes));
        if (second == nullptr)
            return false;
        top[at.top] = second;
        ++reinterpret_cast<uintptr_t&>(top[128]);
        m_Bookkeeping += kSecondTableBytes;
    }
    void** third = static_cast<void**>(second[at.second]);
    if (third == nullptr)
    {
        third = static_cast<void**>(LLAlloc::CallocChecked(1, kThirdTableBytes));
        if (third == nullptr)
            return false;
        second[at.second] = third;
        ++reinterpret_cast<uintptr_t&>(second[128]);
        m_Bookkeeping += kThirdTableBytes;
    }
    uint64_t* leaf = static_cast<uint64_t*>(third[at.third]);
    if (leaf == nullptr)
    {
        leaf = static_cast<uint64_t*>(LLAlloc::CallocChecked(1, kLeafBytes));
        if (leaf == nullptr)
            return false;
        third[at.third] = leaf;
        ++reinterpret_cast<uintptr_t&>(third[32]);
        m_Bookkeeping += kLeafBytes;
    }
    leaf[at.word] |= uint64_t(1) << at.bit;
    ++leaf[16];
    return true;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ForgetPointer(const void* ptr)
{
    uint32_t high = uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32);
    Region* region = nullptr;
    for (Region& r : m_Regions)
        if (r.top != nullptr && r.highHalf == high)
            region = &r;
    if (region == nullptr)
        return;
    Indices at = Split(ptr);
    void** top = region->top;
    void** second = static_cast<void**>(top[at.top]);
    void** third = static_cast<void**>(second[at.second]);
    uint64_t* leaf = static_cast<uint64_t*>(third[at.third]);
    leaf[at.word] &= ~(uint64_t(1) << at.bit);
    if (--leaf[16] != 0)
        return;
    // Empty tables are given back, up to the region's top table.
    LLAlloc::Free(leaf);
    third[at.third] = nullptr;
    m_Bookkeeping -= kLeafBytes;
    if (--reinterpret_cast<uintptr_t&>(third[32]) != 0)
        return;
    LLAlloc::Free(third);
    second[at.second] = nullptr;
    m_Bookkeeping -= kThirdTableBytes;
    if (--reinterpret_cast<uintptr_t&>(second[128]) != 0)
        return;
    LLAlloc::Free(second);
    top[at.top] = nullptr;
    m_Bookkeeping -= kSecondTableBytes;
    if (--reinterpret_cast<uintptr_t&>(top[128]) != 0)
        return;
    LLAlloc::Free(top);
    region->top = nullptr;
    m_Bookkeeping -= kTopTableBytes;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::IsRecorded(const void* ptr) const
{
    if ((reinterpret_cast<uintptr_t>(ptr) & 15) == 0)
    {
        void** top = FindTop(ptr);
        if (top != nullptr)
        {
            Indices at = Split(ptr);
            void** second = static_cast<void**>(top[at.top]);
            void** third = second != nullptr ? static_cast<void**>(second[at.second]) : nullptr;
            uint64_t* leaf = third != nullptr ? static_cast<uint64_t*>(third[at.third]) : nullptr;
            if (leaf != nullptr && (leaf[at.word] >> at.bit) & 1)
                return true;
        }
    }
    for (size_t i = 0; i < m_UnrecordedCount; ++i)
        if (m_Unrecorded[i] == ptr)
            return true;
    return false;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::RegisterBlock(void* user, size_t size)
{
    if (!RecordPointer(user))
    {
        if (m_UnrecordedCount == m_UnrecordedCapacity)
        {
            size_t capacity = m_UnrecordedCapacity == 0 ? 16 : m_UnrecordedCapacity * 2;
            void** grown = static_cast<void**>(LLAlloc::Realloc(m_Unrecorded, capacity * sizeof(void*)));
            if (grown != nullptr)
            {
                m_Unrecorded = grown;
                m_UnrecordedCapacity = capacity;
            }
        }
        if (m_UnrecordedCount < m_UnrecordedCapacity)
            m_Unrecorded[m_UnrecordedCount++] = user;
    }
    RegisterAllocation(size, kBookkeepingPerBlock);
    m_Reserved += size + kBookkeepingPerBlock;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::UnregisterBlock(void* user, size_t size)
{
    bool listed = false;
    for (size_t i = 0; i < m_UnrecordedCount; ++i)
    {
        if (m_Unrecorded[i] == user)
        {
            m_Unrecorded[i] = m_Unrecorded[--m_UnrecordedCount];
            listed = true;
            break;
        }
    }
    if (!listed)
        ForgetPointer(user);
    RegisterDeallocation(size, kBookkeepingPerBlock);
    m_Reserved -= size + kBookkeepingPerBlock;
}

// The system heap is thread-safe by itself: only the page table and the
// statistics are changed under the mutex, so threads do not queue up behind
// each other's calls into the heap.
template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    void* raw = LLAlloc::Malloc(RawSize(size, align));
    if (raw == nullptr)
        return nullptr;
    void* user = WriteHeader(raw, size, align);
    AutoLock lock(m_Mutex);
    RegisterBlock(user, size);
    return user;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    char* raw = RawFromUser(ptr);
    {
        AutoLock lock(m_Mutex);
        UnregisterBlock(ptr, size_t(ReadHeader(ptr) >> 1));
    }
    LLAlloc::Free(raw);
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    char* raw;
    {
        AutoLock lock(m_Mutex);
        if (!IsRecorded(ptr))
            return false;
        raw = RawFromUser(ptr);
        UnregisterBlock(ptr, size_t(ReadHeader(ptr) >> 1));
    }
    LLAlloc::Free(raw);
    return true;
}

template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    AutoLock lock(m_Mutex);
    size_t oldSize = size_t(ReadHeader(ptr) >> 1);
    size_t oldPadding = ReadPadding(ptr);
    char* oldRaw = static_cast<char*>(ptr) - kHeaderBytes - oldPadding;
    UnregisterBlock(ptr, oldSize);
    char* raw = static_cast<char*>(LLAlloc::Realloc(oldRaw, RawSize(size, align)));
    if (raw == nullptr)
    {
        RegisterBlock(ptr, oldSize); // the old block is untouched and still ours
        return nullptr;
    }
    size_t padding = PaddingFor(raw, align);
    if (padding != oldPadding)
        std::memmove(raw + padding + kHeaderBytes, raw + oldPadding + kHeaderBytes, oldSize < size ? oldSize : size);
    void* user = WriteHeader(raw, size, align);
    RegisterBlock(user, size);
    return user;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    AutoLock lock(m_Mutex);
    return IsRecorded(ptr);
}

template <class LLAlloc> size_t TavroDefaultAllocator<LLAlloc>::GetPtrSize(const void* ptr)
{
    return size_t(ReadHeader(ptr) >> 1);
}

template class TavroDefaultAllocator<LowLevelAllocator>;
