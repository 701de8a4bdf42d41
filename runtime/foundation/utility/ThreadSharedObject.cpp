/*
 * Drops a reference and, for whichever caller takes the count to zero, destroys the object and
 * frees its memory.
 */
#include "runtime/foundation/utility/ThreadSharedObject.h"

void ThreadSharedObject::Release(ThreadSharedObject* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    if (object->m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
        return;
    // Finds the start of the most derived object, which may differ from the base pointer; it needs
    // the live vtable, so it precedes the destructor.
    void* memory = dynamic_cast<void*>(object);
    object->~ThreadSharedObject();
    LabelledFree(label, memory);
}
