#pragma once

#include <cstddef>
#include <limits>

#include "runtime/foundation/memory/MemoryManager.h"

// Standard-library allocator whose storage comes from the memory manager under
// one fixed label, for std containers whose memory the engine wants labelled.
template <class T, MemLabelId Label> class LabelAllocator
{
public:
    using value_type = T;
    // The member types that older containers (the sparse hash maps) still ask for.
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    template <class U> struct rebind
    {
        using other = LabelAllocator<U, Label>;
    };

    LabelAllocator() noexcept = default;
    template <class U> LabelAllocator(const LabelAllocator<U, Label>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* memory = LabelledAlloc(Label, count * sizeof(T), kDefaultMemAlignment, 0, "", __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* ptr, std::size_t) noexcept { LabelledFreeNoExcept(Label, ptr); }
    size_type max_size() const noexcept { return std::numeric_limits<std::size_t>::max() / sizeof(T); }

    template <class U> bool operator==(const LabelAllocator<U, Label>&) const noexcept { return true; }
    template <class U> bool operator!=(const LabelAllocator<U, Label>&) const noexcept { return false; }
};
