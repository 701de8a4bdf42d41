#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

// An engine thread: runs an entry function on a platform thread with a name and
// a priority, owns a temporary allocator while it runs, and is joined on
// request. The entry function polls IsQuitSignaled.
class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);

    Thread() = default;
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 takes the platform default; processor -1 means any.
    void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int processor = -1);
    // Asks the entry function to stop; it sees the request when it polls.
    void SignalQuit();
    // Joins the thread; with bit 0 of signalQuit set, asks it to stop first.
    void WaitForExit(int signalQuit = 1);

    // 0 lowest, 1 below normal, 2 normal, 4 highest.
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    // The whole name stays with the engine; the platform sees its first 15
    // characters. Set before Run; the text must outlive the thread.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    bool IsRunning() const { return m_Running.load(std::memory_order_seq_cst) != 0; }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_seq_cst) != 0; }
    int GetProcessor() const { return m_Processor; }
    int GetInitialPriority() const { return m_InitialPriority; }

    static pthread_t GetCurrentThreadID() { return pthread_self(); }
    static bool EqualThreadID(pthread_t a, pthread_t b) { return pthread_equal(a, b) != 0; }
    // Sleeps the calling thread; 0 yields.
    static void Sleep(double seconds);

private:
    static void* StartRoutine(void* self);
    void ApplyPriority(int level);
    void Join();

    pthread_t m_Thread = 0;
    int32_t m_InitialPriority = 0;
    int32_t m_Processor = -1;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<uint8_t> m_Running{0};
    std::atomic<uint8_t> m_QuitRequested{0};
    int32_t m_Priority = 2;
    const char* m_Name = nullptr;
};

// The seam through which thread priorities reach the platform scheduler, so
// that tests can observe and stage what a device's scheduler would do.
class ThreadSchedulingPlatform
{
public:
    virtual ~ThreadSchedulingPlatform() = default;
    virtual bool GetSchedule(pthread_t thread, int& policy, int& priority) = 0;
    virtual void SetSchedulePriority(pthread_t thread, int policy, int priority) = 0;
    virtual int GetMinimumPriority(int policy) = 0;
    virtual int GetMaximumPriority(int policy) = 0;
};

// Null restores the system scheduler.
void SetThreadSchedulingPlatform(ThreadSchedulingPlatform* platform);
