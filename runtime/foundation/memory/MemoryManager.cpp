#include "runtime/foundation/memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>

// Interim heap: a header in front of every block keeps the requested size and the
// distance back to the raw block, so reallocation and aligned frees work.
namespace
{
struct BlockHeader
{
    uint64_t size;
    uint64_t offset;
};

int32_t RoundAlignment(int32_t align)
{
    if (align < 16)
        align = 16;
    return ((align - 1) | 15) + 1;
}
} // namespace

void* LabelledAlloc(uint64_t size, int32_t align, MemLabelId, uint32_t, const char*, int32_t)
{
    if (size == 0)
        size = 1;
    align = RoundAlignment(align);
    uint64_t raw = size + uint64_t(align) + sizeof(BlockHeader);
    char* base = static_cast<char*>(std::malloc(raw));
    if (base == nullptr)
        return nullptr;
    uintptr_t user = (reinterpret_cast<uintptr_t>(base) + sizeof(BlockHeader) + align - 1) & ~uintptr_t(align - 1);
    BlockHeader* header = reinterpret_cast<BlockHeader*>(user) - 1;
    header->size = size;
    header->offset = user - reinterpret_cast<uintptr_t>(base);
    return reinterpret_cast<void*>(user);
}

void* LabelledAllocNoOptions(uint64_t size, MemLabelId label, int32_t align, const char* file, int32_t line)
{
    return LabelledAlloc(size, align, label, 0, file, line);
}

void* LabelledRealloc(void* ptr, uint64_t size, int32_t align, MemLabelId label, uint32_t options,
                      const char* file, int32_t line)
{
    if (ptr == nullptr)
        return LabelledAlloc(size, align, label, options, file, line);
    if (size == 0)
    {
        LabelledFree(ptr, label);
        return nullptr;
    }
    void* fresh = LabelledAlloc(size, align, label, options, file, line);
    if (fresh == nullptr)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(ptr) - 1;
    std::memcpy(fresh, ptr, header->size < size ? header->size : size);
    LabelledFree(ptr, label);
    return fresh;
}

void LabelledFree(void* ptr, MemLabelId)
{
    if (ptr == nullptr)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(ptr) - 1;
    std::free(static_cast<char*>(ptr) - header->offset);
}

void LabelledFreeNoExcept(void* ptr, MemLabelId label) noexcept
{
    LabelledFree(ptr, label);
}

void MemoryManager::ThreadInitialize(uint64_t) {}
void MemoryManager::ThreadCleanup() {}
void MemoryManager::FrameMaintenance(bool) {}

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}
