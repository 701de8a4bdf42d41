/*
 * Routes each labelled request to the allocator serving its label, and finds a block's owner when
 * its label does not lead there. The manager and its allocators are constructed in a static
 * buffer, so they need no heap to start. Until the main thread's ThreadInitialize runs SetUp, and
 * again after its ThreadCleanup, the bootstrap heap serves the labels; in between, a per-label
 * table decides. Small blocks first try a heap's thread cache through m_CachedHeaps. Frees that a
 * label's allocator declines fall back to a search by address.
 */
#include "runtime/foundation/memory/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "runtime/foundation/allocators/DynamicHeapAllocator.h"
#include "runtime/foundation/allocators/IphoneNewLabelAllocator.h"
#include "runtime/foundation/allocators/LowLevelAllocator.h"
#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/allocators/TLSAllocator.h"
#include "runtime/foundation/allocators/TavroDefaultAllocator.h"
#include "runtime/foundation/allocators/ThreadsafeLinearAllocator.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/threads/MainThread.h"

// Pulls the global operator new and delete replacements into every program
// that uses the manager.
void TavroLinkGlobalNewDelete();

namespace
{
using DefaultHeap = TavroDefaultAllocator<LowLevelAllocator>;
using BootstrapHeap = DynamicHeapAllocator<LowLevelAllocator>;
using ThreadTempAllocator = TLSAllocator<StackAllocator>;

// Rounds up to a multiple of 64: 1 gives 64, 64 stays 64, 65 gives 128. With the area's own
// alignment this starts each object on a 64-byte boundary.
constexpr size_t Slot(size_t size)
{
    return (size + 63) & ~size_t(63);
}

// Exactly the manager and the allocator objects it creates: the bootstrap heap,
// four default heaps, the job scratch allocator, the new/delete allocator and
// the thread temporary allocator.
constexpr size_t kStaticAreaSize = Slot(sizeof(MemoryManager)) + Slot(sizeof(BootstrapHeap)) +
                                   4 * Slot(sizeof(DefaultHeap)) + Slot(sizeof(ThreadsafeLinearAllocator)) +
                                   Slot(sizeof(IphoneNewLabelAllocator)) + Slot(sizeof(ThreadTempAllocator));

// These three have constant initial values, so they are ready before any dynamic initializer runs,
// including one that allocates.
alignas(64) char g_StaticArea[kStaticAreaSize];
size_t g_StaticAreaUsed = 0;
MemoryManager* g_Manager = nullptr;

// Hands out the next piece of the area and does not take pieces back. Creating another allocator
// here requires another term in kStaticAreaSize, or the check below aborts.
template <class T, class... Args> T* NewInStaticArea(Args&&... args)
{
    size_t size = Slot(sizeof(T));
    if (g_StaticAreaUsed + size > kStaticAreaSize)
    {
        std::fputs("Memory manager: the static area for allocators is exhausted\n", stderr);
        std::abort();
    }
    void* memory = g_StaticArea + g_StaticAreaUsed;
    g_StaticAreaUsed += size;
    return new (memory) T(std::forward<Args>(args)...);
}

// Used when ThreadInitialize is given a stack size of 0.
constexpr size_t kMainThreadStackSize = 1024 * 1024;
constexpr size_t kWorkerStackSize = 64 * 1024;
constexpr uint64_t kMaxAlignSlack = 65536;

// Raises the alignment to a multiple of 16, with 16 as the minimum: 0 and 1 give 16, 17 gives 32.
// Applying it twice changes nothing, which the recursive call in Allocate relies on.
int32_t RoundAlignment(int32_t align)
{
    if (align < 1)
        align = 1;
    return ((align - 1) | 15) + 1;
}

// The range test comes before the name lookup, so custom and out-of-range labels both print as
// "Custom".
const char* LabelNameForReport(MemLabelId label)
{
    return label >= 0 && label < kMemLabelCount ? GetMemoryLabelName(label) : "Custom";
}
} // namespace

MemoryManager::MemoryManager()
{
    // The bootstrap heap has to exist before the table is filled, so that a request made before
    // SetUp finds an allocator under each built-in label.
    m_Bootstrap = NewInStaticArea<BootstrapHeap>(1024 * 1024, 0, true, "ALLOC_FALLBACK");
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = m_Bootstrap;
    // The empty slots form a free list: slot k holds k + 1, the index of the next free slot, and
    // the last holds kMemCustomLabelCount, which ends the list. Values up to that count are links,
    // and larger ones are allocator pointers.
    for (int k = 0; k < kMemCustomLabelCount; ++k)
        m_CustomSlots[k] = uintptr_t(k + 1);
}

namespace
{
// Kept out of line so that GetMemoryManager stays small. g_Manager is still null while the
// constructor runs, so the constructor must not call GetMemoryManager, which would begin a second
// construction.
[[gnu::noinline]] MemoryManager& MakeMemoryManager()
{
    TavroLinkGlobalNewDelete();
    g_Manager = NewInStaticArea<MemoryManager>();
    return *g_Manager;
}
} // namespace

// Small, so that the entry points of this file take it inline.
MemoryManager& GetMemoryManager()
{
    if (g_Manager == nullptr) [[unlikely]]
        return MakeMemoryManager();
    return *g_Manager;
}

// An allocator that finds the table full is not added: it then gets no maintenance or cleanup, and
// the ownership search does not see it.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount < kMaxAllocators)
        m_Allocators[m_AllocatorCount++] = allocator;
}

// Builds the allocators and fills the label table. The default heap is written under all labels
// first and the specialised allocators then replace it under theirs, so that order must be kept.
void MemoryManager::SetUp()
{
    auto* defaultHeap = NewInStaticArea<DefaultHeap>("ALLOC_DEFAULT");
    defaultHeap->EnableThreadCaches();
    RegisterAllocator(defaultHeap);
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = defaultHeap;

    auto* jobTemp = NewInStaticArea<ThreadsafeLinearAllocator>(256 * 1024, 64, "ALLOC_TEMP_JOB");
    jobTemp->EnableThreadPieces();
    RegisterAllocator(jobTemp);
    m_LabelAllocators[kMemTempJobAlloc] = jobTemp;

    IphoneNewLabelAllocator* newDelete = NewInStaticArea<IphoneNewLabelAllocator>("IOS new_delete");
    AddressRange bootstrapRanges[IphoneNewLabelAllocator::kMaxForeignRanges];
    // Blocks handed out under kMemNewDelete before this point came from the bootstrap heap, so the
    // new allocator is given that heap and its address ranges before it is published.
    int rangeCount = static_cast<BootstrapHeap*>(m_Bootstrap)
                         ->GetAddressRanges(bootstrapRanges, IphoneNewLabelAllocator::kMaxForeignRanges);
    newDelete->SetForeignHeap(m_Bootstrap, bootstrapRanges, rangeCount);
    RegisterAllocator(newDelete);
    m_LabelAllocators[kMemNewDelete] = newDelete;
    PublishNewDeleteAllocator(newDelete);

    auto* gameObject = NewInStaticArea<DefaultHeap>("ALLOC_GAMEOBJECT");
    auto* gfx = NewInStaticArea<DefaultHeap>("ALLOC_GFX");
    auto* profiler = NewInStaticArea<DefaultHeap>("ALLOC_PROFILER");
    for (DefaultHeap* heap : {gameObject, gfx, profiler})
        heap->EnableThreadCaches();
    RegisterAllocator(gameObject);
    RegisterAllocator(gfx);
    RegisterAllocator(profiler);
    for (MemLabelId label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                             kMemBatchedGeometry, kMemTexture})
        m_LabelAllocators[label] = gfx;
    m_LabelAllocators[kMemBaseObject] = gameObject;
    for (MemLabelId label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelAllocators[label] = profiler;

    // Registered last, and therefore the first to be destroyed in ThreadCleanup.
    m_ThreadTempAllocator = NewInStaticArea<ThreadTempAllocator>("ALLOC_TEMP_THREAD");
    m_LabelAllocators[kMemTempAlloc] = m_ThreadTempAllocator;
    RegisterAllocator(m_ThreadTempAllocator);

    // Once every label has its allocator: the labels a cached heap serves.
    for (int label = 0; label < kMemLabelCount; ++label)
        for (DefaultHeap* heap : {defaultHeap, gameObject, gfx, profiler})
            if (m_LabelAllocators[label] == heap)
                m_CachedHeaps[label] = heap;

    // ThreadCleanup clears m_Initialized but leaves m_SetUp true, so a later ThreadInitialize does
    // not run SetUp again in a static area with no room for a second set.
    m_SetUp = true;
    m_Initialized = true;
    ThreadsafeLinearAllocator::PublishLabelInstance(jobTemp);
}

// Gives the calling thread its own stack for temporary blocks. The main thread's first call also
// runs SetUp, so it must come before the calls of other threads, which would otherwise return
// without a stack.
void MemoryManager::ThreadInitialize(uint64_t stackSize)
{
    bool mainThread = CurrentThreadIsMainThread();
    if (mainThread && !m_SetUp)
        SetUp();
    if (!m_Initialized || m_ThreadTempAllocator == nullptr)
        return; // before set-up and after shutdown threads run without a stack
    // A repeated call keeps the stack the thread already has, whatever size is passed.
    if (m_ThreadTempAllocator->GetCurrentAllocator() != nullptr)
        return;
    size_t size = stackSize != 0 ? size_t(stackSize) : (mainThread ? kMainThreadStackSize : kWorkerStackSize);
    MemLabelId overflow = mainThread ? kMemTempJobAlloc : kMemTempOverflow;
    StackAllocator* stack = TavroNew<StackAllocator>(kMemManager, size, overflow, "ALLOC_TEMP_THREAD");
    m_ThreadTempAllocator->ThreadInitialize(stack);
}

// Each thread calls this for its own share of the allocators; on the main thread it goes on to
// destroy them. Other threads must be done with their blocks by then.
void MemoryManager::ThreadCleanup()
{
    if (!m_Initialized)
        return;
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!CurrentThreadIsMainThread())
        return;
    // The flag, the published pointers and the cached heaps are cleared before the destructors
    // run, so that requests made during the teardown go to the bootstrap heap instead of a heap
    // being destroyed.
    m_Initialized = false;
    ThreadsafeLinearAllocator::PublishLabelInstance(nullptr);
    m_ThreadTempAllocator = nullptr;
    for (DefaultHeap*& heap : m_CachedHeaps)
        heap = nullptr;
    PublishNewDeleteAllocator(nullptr);
    // Reverse order of registration, so the default heap goes last. The destructors are called
    // explicitly because the objects live in the static area and are not freed.
    for (int i = m_AllocatorCount - 1; i >= 0; --i)
    {
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    m_AllocatorCount = 0;
    // The bootstrap heap is not in m_Allocators and so outlives the loop above, ready for late
    // requests.
    for (BaseAllocator*& entry : m_LabelAllocators)
        entry = m_Bootstrap;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

// Null before set-up, after shutdown and on a thread that was given no stack.
StackAllocator* MemoryManager::GetThreadStackAllocator() const
{
    return m_ThreadTempAllocator != nullptr ? m_ThreadTempAllocator->GetCurrentAllocator() : nullptr;
}

// Affects the calling thread's stack alone, and does nothing on a thread without one.
void MemoryManager::SetTempAllocatorSize(uint64_t size)
{
    StackAllocator* stack = GetThreadStackAllocator();
    if (stack != nullptr && !stack->Resize(size_t(size)))
        WarningString("The temporary allocator cannot be resized while it holds live allocations");
}

void MemoryManager::ThreadTempFrameMaintenance()
{
    if (StackAllocator* stack = GetThreadStackAllocator())
        stack->FrameMaintenance(false);
}

// Returns null for an empty custom slot and for a number outside both label ranges.
// LabelAllocatorOrDefault is the form that does not.
BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    if (label >= 0 && label < kMemLabelCount)
        return m_LabelAllocators[label];
    int slot = label - kMemFirstCustomLabel;
    if (slot < 0 || slot >= kMemCustomLabelCount)
        return nullptr;
    uintptr_t value = m_CustomSlots[slot];
    return value <= uintptr_t(kMemCustomLabelCount) ? nullptr : reinterpret_cast<BaseAllocator*>(value);
}

// A request under a label nobody serves (an empty custom slot, a number out of
// range) goes to the default heap rather than failing; the free under the same
// label finds it there again.
BaseAllocator* MemoryManager::LabelAllocatorOrDefault(MemLabelId label)
{
    BaseAllocator* allocator = GetAllocator(label);
    return allocator != nullptr ? allocator : m_LabelAllocators[kMemDefault];
}

// Takes the first free slot. With the head at 0 and slot 0 holding 1, the allocator goes into slot
// 0, the head becomes 1 and the label is kMemFirstCustomLabel. The link must be read before the
// pointer overwrites it. Returns -1 when no slot is free.
MemLabelId MemoryManager::RegisterCustomAllocator(BaseAllocator* allocator)
{
    AutoLock lock(m_Mutex);
    if (m_CustomFreeHead >= uintptr_t(kMemCustomLabelCount))
        return MemLabelId(-1);
    int slot = int(m_CustomFreeHead);
    m_CustomFreeHead = m_CustomSlots[slot];
    m_CustomSlots[slot] = reinterpret_cast<uintptr_t>(allocator);
    return MemLabelId(kMemFirstCustomLabel + slot);
}

// Puts the slot back at the head of the free list, so it is the next one reused. Blocks made under
// the label must be freed first, because afterwards neither the label nor the ownership search
// leads to the allocator.
void MemoryManager::UnregisterCustomAllocator(MemLabelId label)
{
    AutoLock lock(m_Mutex);
    int slot = label - kMemFirstCustomLabel;
    // Skipping a slot that is already free makes a second call harmless; linking it in twice would
    // turn the list into a loop.
    if (slot < 0 || slot >= kMemCustomLabelCount || m_CustomSlots[slot] <= uintptr_t(kMemCustomLabelCount))
        return;
    m_CustomSlots[slot] = m_CustomFreeHead;
    m_CustomFreeHead = uintptr_t(slot);
}

// The C heap allocator claims every heap address, so it is asked last.
BaseAllocator* MemoryManager::FindOwningAllocator(const void* ptr)
{
    IphoneNewLabelAllocator* systemHeap = g_NewDeleteAllocator.load(std::memory_order_acquire);
    for (int i = 0; i < m_AllocatorCount; ++i)
        if (m_Allocators[i] != systemHeap && m_Allocators[i]->IsActive() && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    if (m_Bootstrap->Contains(ptr))
        return m_Bootstrap;
    {
        // Held while walking the slots, because registering and unregistering rewrite them under
        // the same mutex.
        AutoLock lock(m_Mutex);
        for (uintptr_t value : m_CustomSlots)
        {
            if (value <= uintptr_t(kMemCustomLabelCount))
                continue;
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(value);
            if (allocator->Contains(ptr))
                return allocator;
        }
    }
    // The loop above passes over this allocator while it is inactive, so it is asked again here
    // without that condition.
    if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->Contains(ptr))
        return m_ThreadTempAllocator;
    if (systemHeap != nullptr && systemHeap->Contains(ptr))
        return systemHeap;
    return nullptr;
}

// A block without an owner is taken for a C heap block while the manager is initialized. Outside
// that time it is left alone, since it may belong to an allocator already destroyed, and std::free
// must not receive such a block.
void MemoryManager::FreeThroughOwnershipSearch(void* ptr)
{
    if (BaseAllocator* owner = FindOwningAllocator(ptr))
        owner->Deallocate(ptr);
    else if (m_Initialized)
        std::free(ptr);
}

bool MemoryManager::CheckOverflow(uint64_t size, int32_t align, uint32_t options)
{
    // Compares without forming size + align + slack, which could wrap. With an alignment of 16,
    // sizes up to UINT64_MAX - 65552 pass.
    if (uint64_t(align) + kMaxAlignSlack <= UINT64_MAX - size)
        return false;
    // A caller that accepts null gets a warning; otherwise the overflow is logged as an allocator
    // error.
    uint32_t mode = (options & kAllocateOptionReturnNullIfOutOfMemory) != 0 ? kLogModeWarningWithPosition
                                                                            : kLogModeAllocatorError;
    ReportMessage("Overflow in memory allocator.", 0, "", __LINE__, mode, 0);
    return true;
}

void* MemoryManager::Allocate(uint64_t size, int32_t align, MemLabelId label, uint32_t options,
                              const char* file, int32_t line)
{
    // Small requests of a heap with thread caches: straight to the cache.
    if (size - 1 < DefaultHeap::kLargestCachedSize && align <= 16 &&
        unsigned(label) < unsigned(kMemLabelCount))
        if (DefaultHeap* heap = m_CachedHeaps[label])
            if (void* ptr = heap->AllocateSmall(size_t(size)))
                return ptr;
    // A size of 0 gets this far because size - 1 wraps to the largest value and fails the
    // small-block test. Raising it to 1 makes the request an ordinary one.
    if (size == 0)
        size = 1;
    align = RoundAlignment(align);
    if (CheckOverflow(size, align, options))
        return nullptr;
    // The label does not matter here. The count follows blocks taken under the temporary labels in
    // this state, and Deallocate lowers it under the same conditions.
    if (!m_Initialized)
    {
        if (label <= kMemTempOverflow)
            ++m_EarlyTempCount;
        return m_Bootstrap->Allocate(size_t(size), align);
    }
    if (label == kMemTempAlloc)
    {
        void* ptr = m_ThreadTempAllocator->Allocate(size_t(size), align);
        if (ptr != nullptr)
            return ptr;
        // Reached when the thread's stack gives no block. The new label skips this branch, so the
        // recursion is one level deep. Deallocate and Reallocate fall back to the same label.
        return Allocate(size, align, kMemTempOverflow, options, file, line);
    }
    void* ptr = LabelAllocatorOrDefault(label)->Allocate(size_t(size), align);
    // With the option set, failure is a plain null and the caller must handle it.
    if (ptr == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemory(size, align, label, line, file);
    return ptr;
}

// The label says where to look first, and what happens when that allocator declines the block
// depends on the label. Permanent labels fall back to the ownership search, while the temporary
// ones go straight to their allocator.
void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    // Declines blocks that the cache does not handle, which then continue below.
    if (unsigned(label) < unsigned(kMemLabelCount))
        if (DefaultHeap* heap = m_CachedHeaps[label])
            if (heap->TryDeallocateSmall(ptr))
                return;
    if (!m_Initialized)
    {
        if (label <= kMemTempOverflow)
            --m_EarlyTempCount;
        FreeThroughOwnershipSearch(ptr);
        return;
    }
    if (label == kMemNewDelete)
    {
        if (!g_NewDeleteAllocator.load(std::memory_order_acquire)->TryDeallocate(ptr))
            FreeThroughOwnershipSearch(ptr);
        return;
    }
    if (label > kMemTempOverflow)
    {
        if (!LabelAllocatorOrDefault(label)->TryDeallocate(ptr))
            FreeThroughOwnershipSearch(ptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (m_ThreadTempAllocator->TryDeallocate(ptr))
            return;
        // A block that the thread's stack does not recognise was made by the overflow step in
        // Allocate, so it is freed under that label.
        label = kMemTempOverflow;
    }
    // No ownership test precedes this call, so a block freed under a temporary label must have
    // been allocated under it.
    LabelAllocatorOrDefault(label)->Deallocate(ptr);
}

// A null ptr allocates, and a size of 0 frees and returns null. Otherwise the label's allocator
// resizes the block, or the block moves to it from another owner.
void* MemoryManager::Reallocate(void* ptr, uint64_t size, int32_t align, MemLabelId label, uint32_t options,
                                const char* file, int32_t line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    align = RoundAlignment(align);
    if (CheckOverflow(size, align, options))
        return nullptr;
    // Without the label table, ptr is taken to be a bootstrap block.
    if (!m_Initialized)
        return m_Bootstrap->Reallocate(ptr, size_t(size), align);

    bool reportFailure = (options & kAllocateOptionReturnNullIfOutOfMemory) == 0;
    if (label == kMemTempAlloc)
    {
        // A thread with a stack allocator owns every label-1 block it made;
        // only a thread without one made its blocks under label 3.
        if (m_ThreadTempAllocator->IsActive())
        {
            void* moved = m_ThreadTempAllocator->Reallocate(ptr, size_t(size), align);
            if (moved == nullptr && reportFailure)
                OutOfMemory(size, align, label, line, file);
            return moved;
        }
        label = kMemTempOverflow;
    }
    BaseAllocator* allocator = LabelAllocatorOrDefault(label);
    // Temporary labels skip the ownership test and trust the label, as Deallocate does.
    if (label <= kMemTempOverflow || allocator->Contains(ptr))
    {
        void* moved = allocator->Reallocate(ptr, size_t(size), align);
        if (moved == nullptr && reportFailure)
            OutOfMemory(size, align, label, line, file);
        return moved;
    }
    // The block belongs to another allocator: move it over to this label's.
    void* fresh = Allocate(size, align, label, options, file, line);
    // The old block is still untouched here, so the caller keeps its data when the move fails.
    if (fresh == nullptr)
        return nullptr;
    BaseAllocator* owner = FindOwningAllocator(ptr);
    // An unowned block is treated as a C heap block, whose size malloc_usable_size reports. That
    // can exceed the size first requested.
    size_t oldSize = owner != nullptr ? owner->GetPtrSize(ptr) : malloc_usable_size(ptr);
    // Copies the smaller of the two sizes: growing from 100 to 200 bytes copies 100, shrinking
    // from 200 to 50 copies 50. The old block may be released only after this.
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size_t(size));
    if (owner != nullptr)
        owner->Deallocate(ptr);
    else if (m_Initialized)
        std::free(ptr);
    return fresh;
}

// Lists the registered allocators; the bootstrap heap is not among them.
void MemoryManager::AppendMemoryOverview(TempAllocString& text)
{
    text += "Memory overview\n\n";
    char line[512];
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* a = m_Allocators[i];
        // An allocator that keeps no peak of its own (the per-thread stacks)
        // must not show one below what it has in use.
        size_t used = a->GetAllocatedMemorySize();
        size_t peak = a->GetPeakAllocatedMemorySize();
        std::snprintf(line, sizeof(line), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(),
                      used, peak > used ? peak : used, a->GetReservedMemorySize());
        text += line;
    }
}

void MemoryManager::OutOfMemory(uint64_t size, int32_t align, MemLabelId label, int32_t line,
                                const char* file)
{
    // The file name is printed with %s, which needs a string.
    if (file == nullptr)
        file = "";
    TempAllocString text;
    // One reservation up front spares the appends below from growing the string repeatedly while
    // memory is short.
    text.reserve(30720);
    text += "Could not allocate memory: System out of memory!\n";
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n",
                  size_t(size), align, LabelNameForReport(label));
    text += buffer;
    std::snprintf(buffer, sizeof(buffer), "Allocation happend at: Line:%d in %s\n", line, file);
    text += buffer;
    AppendMemoryOverview(text);
    ConsolePrintf("%s", text.c_str());
    ReportMessage(text.c_str(), 0, file, line, kLogModeOutOfMemory, 0);
}

// The thread cache's path is taken here, before the manager's routine, so
// that a small block costs one call into the heap.
void* LabelledAllocThroughManager(MemLabelId label, uint64_t size, MemAlignment align, uint32_t options,
                                  const char* file, int32_t line)
{
    MemoryManager& manager = GetMemoryManager();
    // A size of 0 wraps and fails this test, leaving Allocate to deal with it. Allocate also takes
    // over when the cache has no block to give.
    if (size - 1 < DefaultHeap::kLargestCachedSize && AlignmentBytes(align) <= 16)
        if (DefaultHeap* heap = manager.GetCachedHeap(label))
            if (void* ptr = heap->AllocateSmall(size_t(size)))
                return ptr;
    return manager.Allocate(size, AlignmentBytes(align), label, options, file, line);
}

// The label is a fixed one (MayHaveCachedHeap). No manager yet: the whole
// routine makes it. A null block is no heap's: the heap's small free answers
// false for it.
void* LabelledAllocSmall(MemLabelId label, uint64_t size)
{
    // Reads the pointer directly, so this call does not create the manager. Null means that the
    // request was not served here, not that memory has run out, and the caller must go on to the
    // full routine.
    MemoryManager* manager = g_Manager;
    if (manager == nullptr || size - 1 >= DefaultHeap::kLargestCachedSize)
        return nullptr;
    DefaultHeap* heap = manager->GetCachedHeapOfFixedLabel(label);
    return heap != nullptr ? heap->AllocateSmall(size_t(size)) : nullptr;
}

bool LabelledFreeSmall(MemLabelId label, void* ptr)
{
    // False means that the block has not been freed and the caller still has to release it.
    MemoryManager* manager = g_Manager;
    if (manager == nullptr)
        return false;
    DefaultHeap* heap = manager->GetCachedHeapOfFixedLabel(label);
    return heap != nullptr && heap->TryDeallocateSmall(ptr);
}

void* LabelledAllocNoOptions(MemLabelId label, uint64_t size, MemAlignment align, const char* file,
                             int32_t line)
{
    // Options of 0 mean that a failed allocation is reported through OutOfMemory once the manager
    // is initialized.
    return GetMemoryManager().Allocate(size, AlignmentBytes(align), label, 0, file, line);
}

void* LabelledRealloc(MemLabelId label, void* ptr, uint64_t size, MemAlignment align, uint32_t options,
                      const char* file, int32_t line)
{
    return GetMemoryManager().Reallocate(ptr, size, AlignmentBytes(align), label, options, file, line);
}

void LabelledFreeThroughManager(MemLabelId label, void* ptr)
{
    MemoryManager& manager = GetMemoryManager();
    // Tries the cache before the full routine. A null ptr skips it and is ignored by Deallocate.
    if (DefaultHeap* heap = manager.GetCachedHeap(label))
        if (ptr != nullptr && heap->TryDeallocateSmall(ptr))
            return;
    manager.Deallocate(ptr, label);
}

TempAllocString FormatTempString(const char* format, ...)
{
    // Text beyond 10239 characters is cut off, since vsnprintf keeps the last byte for the
    // terminator.
    char buffer[10240];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return TempAllocString(buffer);
}
