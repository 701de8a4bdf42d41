// Runs of a size class: carving slots, keeping emptied runs for any
// class, and giving them back to the system.
// Included once, by TavroDefaultAllocator.cpp, after the block helpers it
// uses; instantiated with the heap there.

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::UnlinkRun(ClassRun* run)
{
    if (run->previous != nullptr)
        run->previous->next = run->next;
    else
        m_Runs[run->sizeClass] = run->next;
    if (run->next != nullptr)
        run->next->previous = run->previous;
    run->previous = run->next = nullptr;
    run->listed = false;
}

// Runs live only while caches are on, so their tables stay: bits and counts
// are cleared, nothing is freed. Consecutive blocks share a leaf (8 KiB of
// addresses), so the tables are walked once per leaf, not once per block.
template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ForgetRun(ClassRun* run, uint32_t count)
{
    char* first = SlotUser(run, run->sizeClass, 0);
    size_t stride = StrideOf(run->sizeClass);
    uintptr_t leafKey = ~uintptr_t(0);
    uint64_t* leaf = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* user = first + i * stride;
        uintptr_t key = reinterpret_cast<uintptr_t>(user) >> 13;
        if (key != leafKey)
        {
            leaf = const_cast<uint64_t*>(FindLeaf(user));
            leafKey = key;
        }
        Indices at = Split(user);
        StoreShared(&leaf[at.word], leaf[at.word] & ~(uint64_t(1) << at.bit));
        --leaf[16];
    }
}

// Under m_Mutex. Each slot's words are written before its bit is set: a thread
// that finds the bit reads a finished header. A run whose next slot cannot be
// recorded carves no more.
template <class LLAlloc>
uint32_t TavroDefaultAllocator<LLAlloc>::CarveRun(ClassRun* run, uint32_t wanted, void*& head, void*& tail)
{
    if (!IsLineClass(run->sizeClass))
        wanted = CarveToLine(run->sizeClass, run->carved, wanted, run->blockCount);
    size_t stride = StrideOf(run->sizeClass);
    char* spare = SlotUser(run, run->sizeClass, run->carved) - kRunBlockExtra;
    uint64_t header = (uint64_t(ClassSize(run->sizeClass)) * 2) | kClassBlockBit | kCachedBit;
    uintptr_t leafKey = ~uintptr_t(0);
    uint64_t* leaf = nullptr;
    uint32_t count = 0;
    // Slots recorded before the run was last emptied keep their words and
    // bits: they only join the list.
    for (; count < wanted && run->carved < run->recorded; ++count, ++run->carved, spare += stride)
    {
        void* user = spare + kRunBlockExtra;
        SetLink(user, nullptr);
        if (head == nullptr)
            head = user;
        else
            SetLink(tail, user);
        tail = user;
    }
    for (; count < wanted && run->carved < run->blockCount; ++count, ++run->carved, spare += stride)
    {
        void* user = spare + kRunBlockExtra;
        uintptr_t key = reinterpret_cast<uintptr_t>(user) >> 13;
        if (key != leafKey)
        {
            Recorded failure = Recorded::kNo;
            leaf = LeafForRecording(user, failure);
            if (leaf == nullptr)
            {
                run->blockCount = run->carved;
                break;
            }
            leafKey = key;
        }
        std::memcpy(spare, &run, sizeof(run));
        StoreHeader(user, header);
        SetLink(user, nullptr);
        if (head == nullptr)
            head = user;
        else
            SetLink(tail, user);
        tail = user;
        Indices at = Split(user);
        StoreShared(&leaf[at.word], leaf[at.word] | uint64_t(1) << at.bit);
        ++leaf[16];
        run->recorded = run->carved + 1;
    }
    return count;
}

template <class LLAlloc>
typename TavroDefaultAllocator<LLAlloc>::ClassRun* TavroDefaultAllocator<LLAlloc>::MakeRun(int sizeClass)
{
    static_assert(sizeof(ClassRun) <= kRunHeadBytes, "a run's head fits before its first slot");
    void* raw = LLAlloc::Malloc(kRunBytes);
    if (raw == nullptr)
        return nullptr;
    ClassRun* run = new (raw) ClassRun{};
    run->blockCount = BlocksPerRun(run, sizeClass);
    run->bytes = uint32_t(kRunBytes);
    run->sizeClass = sizeClass;
    return run;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::DropKept(ClassRun* run)
{
    KeptList& kept = m_Kept[run->sizeClass];
    (run->previous != nullptr ? run->previous->next : kept.first) = run->next;
    (run->next != nullptr ? run->next->previous : kept.last) = run->previous;
    run->previous = run->next = nullptr;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::KeepRun(ClassRun* run)
{
    KeptList& kept = m_Kept[run->sizeClass];
    run->previous = nullptr;
    run->next = kept.first;
    if (kept.first != nullptr)
        kept.first->previous = run;
    else
        kept.last = run;
    kept.first = run;
    m_KeptBytes.store(m_KeptBytes.load(std::memory_order_relaxed) + run->bytes, std::memory_order_relaxed);
}

// A run of the class itself is carved again from its first slot, its slots
// still recorded (following its list of free blocks would take a cache miss
// per block); one of another class has its slots unrecorded and is headed for
// the new class.
template <class LLAlloc>
typename TavroDefaultAllocator<LLAlloc>::ClassRun* TavroDefaultAllocator<LLAlloc>::TakeKeptRun(int sizeClass)
{
    int from = sizeClass;
    for (int c = 0; m_Kept[from].first == nullptr; ++c)
    {
        if (c == kClassCount)
            return nullptr;
        from = c;
    }
    ClassRun* run = m_Kept[from].first;
    DropKept(run);
    m_KeptBytes.store(m_KeptBytes.load(std::memory_order_relaxed) - run->bytes, std::memory_order_relaxed);
    if (from != sizeClass)
    {
        ForgetRun(run, run->recorded);
        run->recorded = 0;
        run->blockCount = BlocksPerRun(run, sizeClass);
        run->sizeClass = sizeClass;
    }
    run->freeHead = run->freeTail = nullptr;
    run->freeCount = 0;
    run->carved = 0;
    return run;
}

// The most recently emptied runs of each class stay longest: they are the
// ones most likely still in the processor's caches.
template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ReleaseKeptRuns(size_t keep)
{
    ClassRun* released = nullptr;
    {
        AutoLock lock(m_Mutex);
        bool any = true;
        while (any && m_KeptBytes.load(std::memory_order_relaxed) > keep)
        {
            any = false;
            for (int c = 0; c < kClassCount && m_KeptBytes.load(std::memory_order_relaxed) > keep; ++c)
            {
                ClassRun* run = m_Kept[c].last;
                if (run == nullptr)
                    continue;
                DropKept(run);
                any = true;
                ForgetRun(run, run->recorded);
                m_KeptBytes.store(m_KeptBytes.load(std::memory_order_relaxed) - run->bytes,
                                  std::memory_order_relaxed);
                m_RunBytes -= run->bytes;
                RemoveReserved(run->bytes);
                RemoveBookkeeping(kRunHeadBytes);
                run->next = released;
                released = run;
            }
        }
    }
    FreeRuns(released);
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ListRun(ClassRun* run)
{
    run->previous = nullptr;
    run->next = m_Runs[run->sizeClass];
    if (run->next != nullptr)
        run->next->previous = run;
    m_Runs[run->sizeClass] = run;
    run->listed = true;
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::ReturnToRun(void* user)
{
    ClassRun* run;
    std::memcpy(&run, static_cast<char*>(user) - kRunBlockExtra, sizeof(run));
    SetLink(user, run->freeHead);
    if (run->freeHead == nullptr)
        run->freeTail = user;
    run->freeHead = user;
    if (++run->freeCount == run->carved)
    {
        if (run->listed)
            UnlinkRun(run);
        KeepRun(run);
    }
    else if (!run->listed)
    {
        ListRun(run);
    }
}

template <class LLAlloc> void TavroDefaultAllocator<LLAlloc>::FreeRuns(ClassRun* released)
{
    while (released != nullptr)
    {
        ClassRun* next = released->next;
        LLAlloc::Free(released);
        released = next;
    }
}

// A bin given a whole run's blocks would hand most of them back at its next
// free, so a refill takes no more than it wants.
template <class LLAlloc>
uint32_t TavroDefaultAllocator<LLAlloc>::TakeFreeBlocks(ClassRun* run, uint32_t wanted, void*& head,
                                                        void*& tail)
{
    void* first = run->freeHead;
    void* last = run->freeTail;
    uint32_t taken = run->freeCount;
    if (taken > wanted)
    {
        last = first;
        for (taken = 1; taken < wanted; ++taken)
            last = LinkOf(last);
    }
    run->freeHead = LinkOf(last);
    if (run->freeHead == nullptr)
        run->freeTail = nullptr;
    run->freeCount -= taken;
    SetLink(last, nullptr);
    if (head == nullptr)
        head = first;
    else
        SetLink(tail, first);
    tail = last;
    return taken;
}
