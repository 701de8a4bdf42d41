#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/threads/Mutex.h"

class JobQueue;

// Low-priority workers for background work ("BackgroundWorker" threads, one
// per processor the process may use) and the callbacks that the main thread runs once per frame on
// their behalf. A runtime static made on first use.
class BackgroundJobQueue
{
public:
    BackgroundJobQueue();
    ~BackgroundJobQueue();

    static BackgroundJobQueue& Get();
    // Shuts the queue down (stop now); the object stays, marked stopped.
    void Shutdown();
    bool IsStopped() const { return m_Queue == nullptr; }

    JobQueue* GetQueue() const { return m_Queue; }
    void ScheduleJob(JobHandle& handle, JobFunction function, void* userData);
    // Any thread.
    void QueueMainThreadCallback(JobFunction function, void* userData);
    // Main thread, at the start of each frame: runs the callbacks queued so far.
    void ExecuteMainThreadCallbacks();

private:
    struct Callback
    {
        JobFunction function;
        void* userData;
    };
    JobQueue* m_Queue = nullptr;
    dynamic_array<Callback> m_Callbacks; // label 68 "DynamicArray"
    Mutex m_Mutex;
};
