// The heap's map of its own blocks: the regions and tables that record
// every pointer it handed out, so that a free finds its heap.
// Included once, by TavroDefaultAllocator.cpp, after the block helpers it
// uses; instantiated with the heap there.

// Readers without the mutex (the thread caches' frees) see a region once its
// top table is published; with caches on, a region is never given back.
template <class LLAlloc> int TavroDefaultAllocator<LLAlloc>::FindRegion(const void* ptr) const
{
    uint32_t high = uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32);
    for (int i = 0; i < kRegionCount; ++i)
        if (LoadShared(&m_Regions[i].top) != nullptr && LoadShared(&m_Regions[i].highHalf) == high)
            return i;
    return -1;
}

template <class LLAlloc> void** TavroDefaultAllocator<LLAlloc>::FindTop(const void* ptr) const
{
    int index = FindRegion(ptr);
    return index >= 0 ? LoadShared(&m_Regions[index].top) : nullptr;
}

// A table keeps its count of used entries in the slot after its last entry.
template <class LLAlloc>
void* TavroDefaultAllocator<LLAlloc>::ChildTable(void** table, unsigned index, int entries, size_t bytes)
{
    if (table[index] == nullptr)
    {
        void* child = HasThreadCaches() ? CutTable(bytes) : LLAlloc::CallocChecked(1, bytes);
        if (child == nullptr)
            return nullptr;
        StoreShared(&table[index], child);
        ++reinterpret_cast<uintptr_t&>(table[entries]);
        AddBookkeeping(bytes);
    }
    return table[index];
}

// Slabs grow from a page to 256 KiB: a heap that needs few tables takes
// little, one that needs many asks the system seldom.
template <class LLAlloc> void* TavroDefaultAllocator<LLAlloc>::CutTable(size_t bytes)
{
    constexpr size_t kHead = 16;
    bytes = (bytes + 15) & ~size_t(15);
    if (m_TableSlabLeft < bytes)
    {
        size_t size = 4096;
        if (m_TableSlabs != nullptr)
            size = std::min<size_t>(static_cast<size_t*>(m_TableSlabs)[1] * 2, 256 * 1024);
        auto* slab = static_cast<size_t*>(LLAlloc::CallocChecked(1, size));
        if (slab == nullptr)
            return nullptr;
        slab[0] = reinterpret_cast<size_t>(m_TableSlabs);
        slab[1] = size;
        m_TableSlabs = slab;
        m_TableSlabFree = reinterpret_cast<char*>(slab) + kHead;
        m_TableSlabLeft = size - kHead;
        AddBookkeeping(kHead);
    }
    void* table = m_TableSlabFree;
    m_TableSlabFree += bytes;
    m_TableSlabLeft -= bytes;
    return table;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::IsCutTable(const void* table) const
{
    for (auto* slab = static_cast<const size_t*>(m_TableSlabs); slab != nullptr;
         slab = reinterpret_cast<const size_t*>(slab[0]))
    {
        const char* begin = reinterpret_cast<const char*>(slab);
        if (static_cast<const char*>(table) >= begin && static_cast<const char*>(table) < begin + slab[1])
            return true;
    }
    return false;
}

template <class LLAlloc>
bool TavroDefaultAllocator<LLAlloc>::DropChildTable(void** table, unsigned index, int entries, size_t bytes)
{
    LLAlloc::Free(table[index]);
    StoreShared(&table[index], static_cast<void*>(nullptr));
    RemoveBookkeeping(bytes);
    return --reinterpret_cast<uintptr_t&>(table[entries]) == 0;
}

template <class LLAlloc>
typename TavroDefaultAllocator<LLAlloc>::Recorded
TavroDefaultAllocator<LLAlloc>::RecordPointer(const void* ptr)
{
    Recorded failure = Recorded::kNo;
    uint64_t* leaf = LeafForRecording(ptr, failure);
    if (leaf == nullptr)
        return failure;
    Indices at = Split(ptr);
    StoreShared(&leaf[at.word], leaf[at.word] | uint64_t(1) << at.bit);
    ++leaf[16];
    return Recorded::kYes;
}

template <class LLAlloc>
uint64_t* TavroDefaultAllocator<LLAlloc>::LeafForRecording(const void* ptr, Recorded& failure)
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
            failure = Recorded::kRegionsFull;
            return nullptr;
        }
        void** top = static_cast<void**>(LLAlloc::CallocChecked(1, kTopTableBytes));
        if (top == nullptr)
            return nullptr;
        StoreShared(&region->highHalf, uint32_t(reinterpret_cast<uintptr_t>(ptr) >> 32));
        StoreShared(&region->top, top);
        AddBookkeeping(kTopTableBytes);
    }

    Indices at = Split(ptr);
    void** second = static_cast<void**>(ChildTable(region->top, at.top, 128, kSecondTableBytes));
    void** third = second != nullptr
                       ? static_cast<void**>(ChildTable(second, at.second, 128, kThirdTableBytes))
                       : nullptr;
    return third != nullptr ? static_cast<uint64_t*>(ChildTable(third, at.third, 32, kLeafBytes)) : nullptr;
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
    StoreShared(&leaf[at.word], leaf[at.word] & ~(uint64_t(1) << at.bit));
    // With thread caches, frees walk the tables without the mutex: empty
    // tables then stay until the heap goes.
    if (--leaf[16] != 0 || HasThreadCaches())
        return;
    // Empty tables are given back, up to the region's top table.
    if (!DropChildTable(third, at.third, 32, kLeafBytes) ||
        !DropChildTable(second, at.second, 128, kThirdTableBytes) ||
        !DropChildTable(top, at.top, 128, kSecondTableBytes))
        return;
    LLAlloc::Free(top);
    StoreShared(&region->top, static_cast<void**>(nullptr));
    RemoveBookkeeping(kTopTableBytes);
}

template <class LLAlloc> const uint64_t* TavroDefaultAllocator<LLAlloc>::FindLeaf(const void* ptr) const
{
    void** top = FindTop(ptr);
    if (top == nullptr)
        return nullptr;
    Indices at = Split(ptr);
    void** second = static_cast<void**>(LoadShared(&top[at.top]));
    void** third = second != nullptr ? static_cast<void**>(LoadShared(&second[at.second])) : nullptr;
    return third != nullptr ? static_cast<const uint64_t*>(LoadShared(&third[at.third])) : nullptr;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::IsInBitmap(const void* ptr) const
{
    if ((reinterpret_cast<uintptr_t>(ptr) & 15) != 0)
        return false;
    const uint64_t* leaf = FindLeaf(ptr);
    Indices at = Split(ptr);
    return leaf != nullptr && ((LoadShared(&leaf[at.word]) >> at.bit) & 1) != 0;
}

// The same through the thread's recent leaves: one load instead of the walk.
template <class LLAlloc>
[[gnu::always_inline]] inline bool TavroDefaultAllocator<LLAlloc>::IsInBitmap(ThreadCache& cache,
                                                                              const void* ptr) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if ((address & 15) != 0)
        return false;
    uintptr_t key = address >> 13;
    typename ThreadCache::RecentLeaf& recent = cache.recentLeaves[key % ThreadCache::kRecentLeaves];
    const uint64_t* leaf = recent.key == key ? recent.leaf : nullptr;
    if (leaf == nullptr)
    {
        leaf = FindLeaf(ptr);
        if (leaf == nullptr)
            return false;
        recent = {key, leaf};
    }
    return ((LoadShared(&leaf[(address >> 9) & 15]) >> ((address >> 4) & 31)) & 1) != 0;
}

template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::IsRecorded(const void* ptr) const
{
    if (IsInBitmap(ptr))
        return true;
    for (size_t i = 0; i < m_UnrecordedCount; ++i)
        if (m_Unrecorded[i] == ptr)
            return true;
    return false;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ReportRegionsFull()
{
    ReportMessage("Using memoryadresses from more that 16GB of memory", 0, "", __LINE__, kLogModeError, 0);
}

// False when the sixth-region message is due (the caller reports it once the
// mutex is released: the log may allocate).
template <class LLAlloc> bool TavroDefaultAllocator<LLAlloc>::RegisterBlock(void* user)
{
    Recorded recorded = RecordPointer(user);
    if (recorded != Recorded::kYes)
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
    uint64_t header = ReadHeader(user);
    RegisterAllocation(SizeOf(header), kBookkeepingPerBlock);
    AddReserved(ReservedFor(header));
    return recorded != Recorded::kRegionsFull;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ForgetBlock(const void* user)
{
    for (size_t i = 0; i < m_UnrecordedCount; ++i)
    {
        if (m_Unrecorded[i] == user)
        {
            m_Unrecorded[i] = m_Unrecorded[--m_UnrecordedCount];
            return;
        }
    }
    ForgetPointer(user);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::UnregisterBlock(void* user)
{
    ForgetBlock(user);
    uint64_t header = ReadHeader(user);
    RegisterDeallocation(SizeOf(header), kBookkeepingPerBlock);
    RemoveReserved(ReservedFor(header));
}
