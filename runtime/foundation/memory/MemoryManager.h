#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/allocators/TLSAllocator.h"
#include "runtime/foundation/allocators/ThreadsafeLinearAllocator.h"
#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/foundation/threads/Mutex.h"

// Every block the engine uses comes from the process-wide memory manager under a
// memory label. These are the entry points; engine code normally uses the macros
// and the TavroNew/TavroDelete helpers below.

// Options bit set.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1, // the caller accepts failure
};

// Alignment of a block in bytes (a power of two). Its own type, like the label,
// so that a call whose arguments are swapped does not compile.
enum class MemAlignment : int32_t
{
};
inline constexpr MemAlignment kDefaultMemAlignment = MemAlignment(16);
constexpr int32_t AlignmentBytes(MemAlignment align)
{
    return int32_t(align);
}
// The alignment a T needs, at least the default one.
template <class T> constexpr MemAlignment AlignmentFor()
{
    return alignof(T) < 16 ? kDefaultMemAlignment : MemAlignment(int32_t(alignof(T)));
}

// The label comes first in every entry point, as in the macros.
void* LabelledAllocNoOptions(MemLabelId label, uint64_t size, MemAlignment align, const char* file,
                             int32_t line);
void* LabelledRealloc(MemLabelId label, void* ptr, uint64_t size, MemAlignment align, uint32_t options,
                      const char* file, int32_t line);

// The whole routine behind LabelledAlloc and LabelledFree (which first try
// the fast paths below).
void* LabelledAllocThroughManager(MemLabelId label, uint64_t size, MemAlignment align, uint32_t options,
                                  const char* file, int32_t line);
void LabelledFreeThroughManager(MemLabelId label, void* ptr);

// The calling thread's cache of the heap serving the label, for a small block
// (1 to 1024 bytes, the default alignment): null, or false, when it cannot
// serve and the whole routine must. Each is one call that saves nothing and
// ends in a jump to the heap; the caller keeps nothing for the whole routine
// either, as its label, alignment, options, file and line are constants.
void* LabelledAllocSmall(MemLabelId label, uint64_t size);
bool LabelledFreeSmall(MemLabelId label, void* ptr);

// Labels whose blocks may come from a heap with thread caches: all fixed ones
// but the temporary stack, job scratch and new/delete (the small paths take
// no other).
constexpr bool MayHaveCachedHeap(MemLabelId label)
{
    return unsigned(label) < unsigned(kMemLabelCount) && label != kMemTempAlloc &&
           label != kMemTempJobAlloc && label != kMemNewDelete;
}

// Label 1 is the most frequent request of all: it goes straight to the calling
// thread's stack allocator (a thread-local pointer; a thread without a stack,
// or any thread while the manager is not up, has the stack without a block,
// whose bump fails) and its bump, inline at the caller; only what does not
// fit, or needs more than the default alignment, takes the whole routine.
// Job scratch (label 2) tries the calling thread's piece in one call that
// takes no lock and no atomic; a thread without a piece reserves one there.
inline void* LabelledAlloc(MemLabelId label, uint64_t size, MemAlignment align, uint32_t options,
                           const char* file, int32_t line)
{
    if (label == kMemTempAlloc && AlignmentBytes(align) <= 16)
        if (void* ptr = static_cast<StackAllocator*>(t_ThreadStackAllocator)
                            ->AllocateInBlockAligned16(size != 0 ? size : 1))
            return ptr;
    if (label == kMemTempJobAlloc && AlignmentBytes(align) <= 16)
        if (void* ptr = ThreadsafeLinearAllocator::AllocateInLabelPiece(size_t(size)))
            return ptr;
    if (MayHaveCachedHeap(label) && AlignmentBytes(align) <= 16)
        if (void* ptr = LabelledAllocSmall(label, size))
            return ptr;
    return LabelledAllocThroughManager(label, size, align, options, file, line);
}

inline void LabelledFree(MemLabelId label, void* ptr)
{
    if (label == kMemTempAlloc)
        if (static_cast<StackAllocator*>(t_ThreadStackAllocator)->DeallocateInBlock(ptr))
            return;
    if (label == kMemTempJobAlloc && ThreadsafeLinearAllocator::DeallocateInLabelPiece(ptr))
        return;
    if (MayHaveCachedHeap(label) && LabelledFreeSmall(label, ptr))
        return;
    LabelledFreeThroughManager(label, ptr);
}

inline void LabelledFreeNoExcept(MemLabelId label, void* ptr) noexcept
{
    LabelledFree(label, ptr);
}

// Callers pass an empty file text and their line (only the out-of-memory report shows them).
#define TAVRO_MALLOC(label, size) LabelledAlloc((label), (size), kDefaultMemAlignment, 0, "", __LINE__)
#define TAVRO_MALLOC_ALIGNED(label, size, align)                                                             \
    LabelledAlloc((label), (size), MemAlignment(align), 0, "", __LINE__)
#define TAVRO_MALLOC_NULL(label, size)                                                                       \
    LabelledAlloc((label), (size), kDefaultMemAlignment, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define TAVRO_REALLOC(label, ptr, size)                                                                      \
    LabelledRealloc((label), (ptr), (size), kDefaultMemAlignment, 0, "", __LINE__)
#define TAVRO_FREE(label, ptr) LabelledFree((label), (ptr))

// Constructs a T in memory of the given label.
template <class T, class... Args> T* TavroNew(MemLabelId label, Args&&... args)
{
    void* memory = LabelledAlloc(label, sizeof(T), AlignmentFor<T>(), 0, "", 0);
    return new (memory) T(std::forward<Args>(args)...);
}

// Destroys an object made by TavroNew under the same label. Polymorphic types
// are freed at their most-derived address.
template <class T> void TavroDelete(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    void* memory;
    if constexpr (std::is_polymorphic_v<T>)
        memory = dynamic_cast<void*>(object);
    else
        memory = object;
    object->~T();
    LabelledFree(label, memory);
}

struct LowLevelAllocator;
template <class LLAlloc> class TavroDefaultAllocator;
template <class T, MemLabelId Label> class LabelAllocator;

// Short-lived text from the calling thread's stack allocator (see EngineString.h).
using TempAllocString = std::basic_string<char, std::char_traits<char>, LabelAllocator<char, kMemTempAlloc>>;

// The process-wide owner of every allocator. Each label maps to one allocator;
// label 1 is the calling thread's stack, and before set-up (and after shutdown)
// a bootstrap heap serves everything. The manager and its allocators live in a
// fixed static area, because they must exist before any heap does.
class MemoryManager
{
public:
    MemoryManager();

    void* Allocate(uint64_t size, int32_t align, MemLabelId label, uint32_t options, const char* file,
                   int32_t line);
    void* Reallocate(void* ptr, uint64_t size, int32_t align, MemLabelId label, uint32_t options,
                     const char* file, int32_t line);
    void Deallocate(void* ptr, MemLabelId label);

    // Starts the calling thread's memory services (its stack allocator); 0 takes
    // the default block size. The main thread's first call sets the manager up.
    void ThreadInitialize(uint64_t stackSize);
    // Ends the calling thread's memory services; on the main thread this is the
    // last step of shutdown.
    void ThreadCleanup();
    // Once per frame from the player loop (false) and once at shutdown (true).
    void FrameMaintenance(bool cleanup);
    // Resizes the calling thread's stack block (only while nothing is live in it).
    void SetTempAllocatorSize(uint64_t size);
    // Frame maintenance of the calling thread's stack allocator alone.
    void ThreadTempFrameMaintenance();

    // The heap with thread caches that serves the label, or null: the entry
    // points try its cache first for small blocks.
    TavroDefaultAllocator<LowLevelAllocator>* GetCachedHeap(MemLabelId label) const
    {
        return unsigned(label) < unsigned(kMemLabelCount) ? m_CachedHeaps[label] : nullptr;
    }
    // The same for a fixed label.
    TavroDefaultAllocator<LowLevelAllocator>* GetCachedHeapOfFixedLabel(MemLabelId label) const
    {
        return m_CachedHeaps[label];
    }

    // The label's allocator; none for an empty custom slot or an unknown label.
    BaseAllocator* GetAllocator(MemLabelId label);
    BaseAllocator* FindOwningAllocator(const void* ptr);
    void AppendMemoryOverview(TempAllocString& text);

    // Custom labels: a slot of the custom table holds an allocator. Register
    // answers the label (122 + slot) or -1 when the table is full.
    MemLabelId RegisterCustomAllocator(BaseAllocator* allocator);
    void UnregisterCustomAllocator(MemLabelId label);

    // Called around the collection phase of unused-asset unloading.
    void EnterCollectionScope() {}
    void LeaveCollectionScope() {}

    bool IsInitialized() const { return m_Initialized; }
    int GetRegisteredAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetRegisteredAllocator(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetBootstrapAllocator() const { return m_Bootstrap; }
    // The calling thread's stack allocator, or null.
    StackAllocator* GetThreadStackAllocator() const;
    int32_t GetEarlyTempCount() const { return m_EarlyTempCount; }

    static constexpr int kMaxAllocators = 16;

private:
    void SetUp();
    void RegisterAllocator(BaseAllocator* allocator);
    BaseAllocator* LabelAllocatorOrDefault(MemLabelId label);
    void FreeThroughOwnershipSearch(void* ptr);
    bool CheckOverflow(uint64_t size, int32_t align, uint32_t options);
    void OutOfMemory(uint64_t size, int32_t align, MemLabelId label, int32_t line, const char* file);

    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    int m_AllocatorCount = 0;
    bool m_Initialized = false;
    bool m_SetUp = false;
    BaseAllocator* m_Bootstrap = nullptr;
    TLSAllocator<StackAllocator>* m_ThreadTempAllocator = nullptr;
    // The default heap with thread caches serving each label, while set up:
    // small requests take its cache directly.
    TavroDefaultAllocator<LowLevelAllocator>* m_CachedHeaps[kMemLabelCount] = {};
    BaseAllocator* m_LabelAllocators[kMemLabelCount] = {};
    uintptr_t m_CustomSlots[kMemCustomLabelCount] = {};
    uintptr_t m_CustomFreeHead = 0;
    int32_t m_EarlyTempCount = 0;
    Mutex m_Mutex; // guards the custom slot table
};

// The one manager, constructed on first use.
MemoryManager& GetMemoryManager();

// printf-style formatting into a temporary string (at most 10,239 characters).
// Include containers/EngineString.h to use the result.
TempAllocString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));
