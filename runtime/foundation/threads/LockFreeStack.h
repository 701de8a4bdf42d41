#pragma once

#include "runtime/foundation/threads/VersionedHead.h"

// A lock-free last-in-first-out list for any number of producers and
// consumers. A node is any record whose first pointer-sized field is the next
// link; nodes are never freed while the stack is in use.
class LockFreeStack
{
public:
    void Push(void* node);
    // Pushes an already linked chain first..last in one step.
    void PushChain(void* first, void* last);
    void* Pop();
    // Takes the whole chain (most recently pushed first).
    void* PopAll();
    bool IsEmpty() const { return m_Head.ReadPointer() == nullptr; }
    uint64_t GetVersion() const { return m_Head.ReadVersion(); }

private:
    VersionedHead m_Head;
};

// Made and freed under label 10 "Thread".
LockFreeStack* CreateLockFreeStack();
void DestroyLockFreeStack(LockFreeStack* stack);
