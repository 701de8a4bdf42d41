/*
 * Starts, names, prioritizes and joins pthreads. Run fills in the record and creates the thread,
 * StartRoutine brackets the entry function with the memory manager's per-thread set-up and
 * cleanup, and WaitForExit optionally requests a quit before joining. The running and quit flags
 * are atomics shared by both sides. Priorities go through a replaceable scheduling platform, which
 * is the system's own unless another is set.
 */
#include "runtime/foundation/threads/Thread.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sched.h>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
class SystemScheduling : public ThreadSchedulingPlatform
{
public:
    bool GetSchedule(pthread_t thread, int& policy, int& priority) override
    {
        sched_param param;
        if (pthread_getschedparam(thread, &policy, &param) != 0)
            return false;
        priority = param.sched_priority;
        return true;
    }
    void SetSchedulePriority(pthread_t thread, int policy, int priority) override
    {
        sched_param param;
        std::memset(&param, 0, sizeof(param));
        param.sched_priority = priority;
        pthread_setschedparam(thread, policy, &param);
    }
    int GetMinimumPriority(int policy) override { return sched_get_priority_min(policy); }
    int GetMaximumPriority(int policy) override { return sched_get_priority_max(policy); }
};

SystemScheduling g_SystemScheduling;
std::atomic<ThreadSchedulingPlatform*> g_Scheduling{&g_SystemScheduling};

ThreadSchedulingPlatform& Scheduling()
{
    return *g_Scheduling.load(std::memory_order_acquire);
}

// The platform keeps at most 15 characters of a thread name.
void NameThread(pthread_t thread, const char* name)
{
    using SetNameFunction = int (*)(pthread_t, const char*);
    // Looked up at run time, so where the C library lacks the function threads simply stay
    // unnamed.
    static SetNameFunction setName =
        reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    if (setName == nullptr)
        return;
    // The call rejects a longer name instead of cutting it, so it is cut here: "BackgroundWorker1"
    // becomes "BackgroundWorke".
    char shortName[16];
    std::strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';
    setName(thread, shortName);
}
} // namespace

// Null puts the system's calls back. Only the pointer is kept, so a replacement must outlive its
// use.
void SetThreadSchedulingPlatform(ThreadSchedulingPlatform* platform)
{
    g_Scheduling.store(platform != nullptr ? platform : &g_SystemScheduling, std::memory_order_release);
}

void* Thread::StartRoutine(void* argument)
{
    Thread* self = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(0);
    if (self->m_Name != nullptr)
        NameThread(pthread_self(), self->m_Name);
    void* result = self->m_Entry(self->m_UserData);
    // Cleared after the entry returns but before the cleanup, so the flag can read 0 while the
    // thread still exists; only the join waits for its end.
    self->m_Running.store(0, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    return result;
}

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int processor)
{
    m_QuitRequested.store(0, std::memory_order_seq_cst);
    m_Entry = entry;
    m_UserData = userData;
    m_Processor = processor;
    m_Running.store(1, std::memory_order_seq_cst);
    // The new thread starts with its maker's schedule, so its first priority
    // is read here, before it exists: once it runs it may set its own, and
    // nothing of this record the thread may touch is written after it starts.
    int policy = 0;
    int priority = 0;
    if (Scheduling().GetSchedule(pthread_self(), policy, priority))
        m_InitialPriority = priority;
    const int wanted = m_Priority;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize);
    // The thread works on this very record and writes to it after its entry returns, so the record
    // must outlive it.
    int result = pthread_create(&m_Thread, &attributes, &Thread::StartRoutine, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        // A failed create leaves the handle undefined; zero marks that there is nothing to join.
        m_Thread = 0;
        m_Running.store(0, std::memory_order_seq_cst);
        ErrorFormat("Error creating thread: %d", result);
        return;
    }
    // Named by its maker too, so that the name is there from the moment Run
    // returns (the thread itself may not have begun by then), as it is from
    // the moment its entry begins.
    if (m_Name != nullptr)
        NameThread(m_Thread, m_Name);
    // Level 2 stands for the inherited priority, which the new thread already has.
    if (wanted != 2)
        ApplyPriority(wanted);
}

// Before Run the level is only remembered, and Run applies it once the thread exists.
void Thread::SetPriority(int priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning() && m_Thread != 0)
        ApplyPriority(priority);
}

// Maps a level onto the range of the thread's current policy. With minimum 1, maximum 99 and
// initial priority 51, level 4 gives 99, level 2 gives 51, level 1 gives 1 + 50 / 2 = 26, and
// other levels give 1. Under Linux's default policy both bounds are 0, so nothing changes.
void Thread::ApplyPriority(int level)
{
    ThreadSchedulingPlatform& scheduling = Scheduling();
    int policy = 0;
    int current = 0;
    if (!scheduling.GetSchedule(m_Thread, policy, current))
        return;
    int minimum = scheduling.GetMinimumPriority(policy);
    int maximum = scheduling.GetMaximumPriority(policy);
    int wanted;
    switch (level)
    {
    case 4:
        wanted = maximum;
        break;
    case 2:
        wanted = m_InitialPriority;
        break;
    case 1:
        wanted = minimum + (m_InitialPriority - minimum) / 2;
        break;
    default:
        wanted = minimum;
        break;
    }
    if (wanted != current)
        scheduling.SetSchedulePriority(m_Thread, policy, wanted);
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(1, std::memory_order_seq_cst);
}

void Thread::Join()
{
    if (m_Thread != 0 && pthread_equal(m_Thread, pthread_self()))
        ErrorFormat("***Thread '%s' tried to join itself!***", m_Name != nullptr ? m_Name : "");
    if (m_Thread == 0)
        return;
    int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
        ErrorFormat("Error joining threads: %d", result);
    // Cleared so that a second Join returns at once, as a pthread may be joined only once.
    m_Thread = 0;
}

// Only the lowest bit of signalQuit counts. The request merely sets a flag, so the join blocks
// until the entry returns by itself.
void Thread::WaitForExit(int signalQuit)
{
    if (IsRunning() && (signalQuit & 1) != 0)
        SignalQuit();
    Join();
    m_Running.store(0, std::memory_order_seq_cst);
}

void Thread::Sleep(double seconds)
{
    float whole = std::floor(float(seconds));
    // The fraction is cut to whole microseconds: 1.5 gives 1 second and 500000 * 1000 nanoseconds,
    // while 0.0000005 gives 0 and only yields the processor.
    long nanoseconds = long((seconds - double(whole)) * 1000000.0) * 1000;
    if (whole <= 0.0f && nanoseconds <= 0)
    {
        sched_yield();
        return;
    }
    timespec request{time_t(whole), nanoseconds};
    timespec remaining;
    // An interrupted sleep goes on with the time that was left, not from the beginning.
    while (nanosleep(&request, &remaining) != 0)
        request = remaining;
}
