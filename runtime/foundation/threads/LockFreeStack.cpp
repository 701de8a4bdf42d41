/*
 * Pushes and pops by compare-and-swap on one head that pairs a pointer with a version. Each
 * successful swap raises the version by one; a failed one starts again from a fresh read.
 */
#include "runtime/foundation/threads/LockFreeStack.h"

#include "runtime/foundation/memory/MemoryManager.h"

void LockFreeStack::Push(void* node)
{
    PushChain(node, node);
}

void LockFreeStack::PushChain(void* first, void* last)
{
    for (;;)
    {
        VersionedHead::Value old = m_Head.Read();
        // Linked anew on each try, since the head may have changed; the chain stays invisible to
        // other threads until the swap succeeds.
        StoreNextLink(last, old.pointer);
        if (m_Head.CompareAndSwap(old, {first, old.version + 1}))
            return;
    }
}

void* LockFreeStack::Pop()
{
    for (;;)
    {
        VersionedHead::Value old = m_Head.Read();
        if (old.pointer == nullptr)
            return nullptr;
        // The node may be popped and reused meanwhile; its link is then stale
        // and the version makes the swap fail.
        void* next = LoadNextLink(old.pointer);
        if (m_Head.CompareAndSwap(old, {next, old.version + 1}))
            return old.pointer;
    }
}

// Reads no links, so one swap detaches a chain of whatever length.
void* LockFreeStack::PopAll()
{
    for (;;)
    {
        VersionedHead::Value old = m_Head.Read();
        if (old.pointer == nullptr)
            return nullptr;
        if (m_Head.CompareAndSwap(old, {nullptr, old.version + 1}))
            return old.pointer;
    }
}

LockFreeStack* CreateLockFreeStack()
{
    return TavroNew<LockFreeStack>(kMemThread);
}

void DestroyLockFreeStack(LockFreeStack* stack)
{
    TavroDelete(stack, kMemThread);
}
