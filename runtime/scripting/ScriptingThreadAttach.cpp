// Counted attachment of threads that call managed code now and then.
#include <pthread.h>

#include "runtime/foundation/threads/Mutex.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
struct AttachSlot
{
    pthread_t thread;
    ScriptingThreadPtr runtimeThread; // null = the slot is free
    int32_t count;
};

// Made at program start-up, before any engine code runs, and destroyed at exit.
Mutex g_AttachMutex;
AttachSlot g_AttachSlots[kScriptingCountedAttachSlots];
} // namespace

ScriptingThreadPtr ScriptingAttachThreadCounted(ScriptingDomainPtr domain)
{
    pthread_t self = pthread_self();
    AutoLock lock(g_AttachMutex);
    AttachSlot* free = nullptr;
    for (AttachSlot& slot : g_AttachSlots)
    {
        if (slot.runtimeThread == nullptr)
        {
            if (free == nullptr)
                free = &slot;
            continue;
        }
        if (pthread_equal(slot.thread, self))
        {
            ++slot.count;
            return slot.runtimeThread;
        }
    }
    if (free == nullptr)
        return nullptr;
    ScriptingThreadPtr thread = ScriptingAttachCurrentThread(domain);
    if (thread == nullptr)
        return nullptr;
    *free = AttachSlot{self, thread, 1};
    return thread;
}

bool ScriptingDetachThreadCounted()
{
    pthread_t self = pthread_self();
    AutoLock lock(g_AttachMutex);
    for (AttachSlot& slot : g_AttachSlots)
    {
        if (slot.runtimeThread == nullptr || !pthread_equal(slot.thread, self))
            continue;
        if (--slot.count == 0)
        {
            ScriptingDetachThread(slot.runtimeThread);
            slot = AttachSlot{};
        }
        return true;
    }
    return false;
}
