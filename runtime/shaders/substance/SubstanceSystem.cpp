#include "runtime/shaders/substance/SubstanceSystem.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
SubstanceSystem* g_SubstanceSystem = nullptr;
}

SubstanceSystem* GetSubstanceSystem()
{
    return g_SubstanceSystem;
}

void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    void* memory = LabelledAlloc(kMemSubstance, size, MemAlignment(alignment < 16 ? 16 : alignment),
                                 kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory == nullptr)
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Could not allocate %d bytes in OnMalloc (SubstanceSystem)", int(size));
    return memory;
}

void SubstanceSystem::OnFree(void* memory)
{
    if (memory != nullptr)
        TAVRO_FREE(kMemSubstance, memory);
}
