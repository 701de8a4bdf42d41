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
    return {unsigned((a >> 25) & 127), unsigned((a >> 18) & 127), unsigned((a >> 13) & 31),
            unsigned((a >> 9) & 15), unsigned((a >> 4) & 31)};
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

// A region is made only for a high half that has none, so at most one matches.
template <class LLAlloc> int TavroDefaultAllocator<LLAlloc>::FindRegion(const void* ptr) const
{
    uint32_t high = uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32);
    for (int i = 0; i < kRegionCount; ++i)
        if (m_Regions[i].top != nullptr && m_Regions[i].highHalf == high)
            return i;
    return -1;
}

template <class LLAlloc> void** TavroDefaultAllocator<LLAlloc>::FindTop(const void* ptr) const
{
    int index = FindRegion(ptr);
    return index >= 0 ? m_Regions[index].top : nullptr;
}

// A table keeps its count of used entries in the slot after its last entry.
template <class LLAlloc>
void* TavroDefaultAllocator<LLAlloc>::ChildTable(void** table, unsigned index, int entries, size_t bytes)
{
    if (table[index] == nullptr)
    {
        void* child = LLAlloc::CallocChecked(1, bytes);
        if (child == nullptr)
            return nullptr;
        table[index] = child;
        ++reinterpret_cast<uintptr_t&>(table[entries]);
        AddBookkeeping(bytes);
    }
    return table[index];
}

template <class LLAlloc>
bool TavroDefaultAllocator<LLAlloc>::DropChildTable(void** table, unsigned index, int entries, size_t bytes)
{
    LLAlloc::Free(table[index]);
    table[index] = nullptr;
    RemoveBookkeeping(bytes);
    return --reinterpret_cast<uintptr_t&>(table[entries]) == 0;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::RecordPointer(const void* ptr)
{
    int index = FindRegion(ptr);
    Region* region = index >= 0 ? &m_Regions[index] : nullptr;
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
            ReportMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__,
                          kLogModeError, 0);
            return false;
        }
        region->top = static_cast<void**>(LLAlloc::CallocChecked(1, kTopTableBytes));
        if (region->top == nullptr)
            return false;
        region->highHalf = uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32);
        AddBookkeeping(kTopTableBytes);
    }

    Indices at = Split(ptr);
    void** second = static_cast<void**>(ChildTable(region->top, at.top, 128, kSecondTableBytes));
    void** third = second != nullptr
                       ? static_cast<void**>(ChildTable(second, at.second, 128, kThirdTableBytes))
                       : nullptr;
    uint64_t* leaf =
        third != nullptr ? static_cast<uint64_t*>(ChildTable(third, at.third, 32, kLeafBytes)) : nullptr;
    if (leaf == nullptr)
        return false;
    leaf[at.word] |= uint64_t(1) << at.bit;
    ++leaf[16];
    return true;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ForgetPointer(const void* ptr)
{
    int index = FindRegion(ptr);
    Region* region = index >= 0 ? &m_Regions[index] : nullptr;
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
    if (!DropChildTable(third, at.third, 32, kLeafBytes) ||
        !DropChildTable(second, at.second, 128, kThirdTableBytes) ||
        !DropChildTable(top, at.top, 128, kSecondTableBytes))
        return;
    LLAlloc::Free(top);
    region->top = nullptr;
    RemoveBookkeeping(kTopTableBytes);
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
    AddReserved(size + kBookkeepingPerBlock);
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
    RemoveReserved(size + kBookkeepingPerBlock);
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
        std::memmove(raw + padding + kHeaderBytes, raw + oldPadding + kHeaderBytes,
                     oldSize < size ? oldSize : size);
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
