/*
 * Destroys a backing on its last Release: fetch_sub returns the old count, 1.
 */
#include "runtime/persistence/files/MemoryFileData.h"

#include "runtime/foundation/memory/MemoryManager.h"

void MemoryFileData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TavroDelete(this, m_Label);
}
