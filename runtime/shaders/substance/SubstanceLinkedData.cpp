/*
 * Creates and destroys the counted record that holds a batch's linked data and kit handle, and
 * maps a budget level to bytes.
 */
#include "runtime/shaders/substance/SubstanceLinkedData.h"

#include <new>

#include "platform/proctex/ProcTex.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/substance/SubstanceSystem.h"

SubstanceLinkedData* SubstanceLinkedData::Create()
{
    void* memory = LabelledAlloc(kMemSubstance, sizeof(SubstanceLinkedData), MemAlignment(32),
                                 kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    return memory != nullptr ? new (memory) SubstanceLinkedData() : nullptr;
}

void SubstanceLinkedData::Release()
{
    if (references.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        return;
    // The system forgets the record before its memory goes, and the handle closes before the data
    // it was opened over. A record that PackSubstances gives up halfway gets here with a null
    // handle.
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        system->ForgetLinkedData(this);
        system->ReleaseHandle(handle);
    }
    else if (handle != nullptr)
        proctex_handle_release(handle);
    if (data != nullptr && packageOwnsData == 0)
        TAVRO_FREE(kMemSubstance, data);
    this->~SubstanceLinkedData();
    TAVRO_FREE(kMemSubstance, this);
}

uint64_t GetSubstanceMemoryBudget(int32_t level)
{
    static constexpr uint64_t kBudgets[4] = {0x4000000, 0x8000000, 0x10000000, 0};
    return level >= 0 && level <= 3 ? kBudgets[level] : 1;
}
