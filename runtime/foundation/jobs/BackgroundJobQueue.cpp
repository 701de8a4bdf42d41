/*
 * Runs background jobs on a queue of its own, apart from the global one, and keeps a mutex-guarded
 * list of callbacks for the main thread. A null m_Queue is the stopped state, in which callbacks
 * can still be queued and run.
 */
#include "runtime/foundation/jobs/BackgroundJobQueue.h"

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/statics/RuntimeStatic.h"

namespace
{
RuntimeStatic<BackgroundJobQueue> g_BackgroundJobQueue("", "", kMemJobScheduler, kRuntimeStaticCreateOnUse);
}

BackgroundJobQueue::BackgroundJobQueue()
{
    m_Queue = TavroNew<JobQueue>(kMemJobScheduler, GetAllowedProcessorCount(), -1, "Background Workers",
                                 "BackgroundWorker");
    m_Queue->SetWorkerPriority(0);
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Shutdown();
}

BackgroundJobQueue& BackgroundJobQueue::Get()
{
    return *g_BackgroundJobQueue.Get();
}

void BackgroundJobQueue::Shutdown()
{
    // The destructor comes here again after an explicit Shutdown, and then finds nothing to do.
    if (m_Queue == nullptr)
        return;
    // Workers finish the job in hand and leave; jobs still waiting for a worker are dropped.
    m_Queue->Shutdown(JobQueue::kQuitNow);
    TavroDelete(m_Queue, kMemJobScheduler);
    m_Queue = nullptr;
}

void BackgroundJobQueue::ScheduleJob(JobHandle& handle, JobFunction function, void* userData)
{
    // Once stopped, the job is dropped and handle stays as it was.
    if (m_Queue != nullptr)
        m_Queue->SubmitJob(handle, function, userData, JobHandle{}, kJobFlagDeferred);
}

void BackgroundJobQueue::QueueMainThreadCallback(JobFunction function, void* userData)
{
    AutoLock lock(m_Mutex);
    m_Callbacks.push_back(Callback{function, userData});
}

void BackgroundJobQueue::ExecuteMainThreadCallbacks()
{
    // Callbacks run from this local list with the mutex free, so one may queue another; that one
    // waits for the next call.
    dynamic_array<Callback> taken(kMemDynamicArray);
    {
        AutoLock lock(m_Mutex);
        taken.swap(m_Callbacks);
    }
    for (const Callback& callback : taken)
        callback.function(callback.userData);
}
