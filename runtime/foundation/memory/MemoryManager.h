#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "runtime/foundation/memory/MemoryLabels.h"

// Every block the engine uses comes from the process-wide memory manager under a
// memory label. These are the entry points; engine code normally uses the macros
// and the TavroNew/TavroDelete helpers below.

// Options bit set.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1, // the caller accepts failure
};

void* LabelledAlloc(uint64_t size, int32_t align, MemLabelId label, uint32_t options, const char* file,
                    int32_t line);
void* LabelledAllocNoOptions(uint64_t size, MemLabelId label, int32_t align, const char* file, int32_t line);
void* LabelledRealloc(void* ptr, uint64_t size, int32_t align, MemLabelId label, uint32_t options,
                      const char* file, int32_t line);
void LabelledFree(void* ptr, MemLabelId label);
void LabelledFreeNoExcept(void* ptr, MemLabelId label) noexcept;

// Callers pass an empty file text and their line (only the out-of-memory report shows them).
#define TAVRO_MALLOC(label, size) LabelledAlloc((size), 16, (label), 0, "", __LINE__)
#define TAVRO_MALLOC_ALIGNED(label, size, align) LabelledAlloc((size), (align), (label), 0, "", __LINE__)
#define TAVRO_MALLOC_NULL(label, size)                                                                     \
    LabelledAlloc((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define TAVRO_REALLOC(label, ptr, size) LabelledRealloc((ptr), (size), 16, (label), 0, "", __LINE__)
#define TAVRO_FREE(label, ptr) LabelledFree((ptr), (label))

// Constructs a T in memory of the given label.
template <class T, class... Args> T* TavroNew(MemLabelId label, Args&&... args)
{
    void* memory = LabelledAlloc(sizeof(T), alignof(T) < 16 ? 16 : int32_t(alignof(T)), label, 0, "", 0);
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
    LabelledFree(memory, label);
}

class MemoryManager
{
public:
    // Starts the calling thread's memory services (its stack allocator); 0 takes
    // the default block size. The main thread's first call sets the manager up.
    void ThreadInitialize(uint64_t stackSize);
    // Ends the calling thread's memory services; on the main thread this is the
    // last step of shutdown.
    void ThreadCleanup();
    // Once per frame from the player loop (false) and once at shutdown (true).
    void FrameMaintenance(bool cleanup);
};

// The one manager, constructed on first use.
MemoryManager& GetMemoryManager();
