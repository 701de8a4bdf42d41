#pragma once

#include "runtime/foundation/jobs/JobQueue.h"

// Replaces the global job queue for one scope with a queue of the given worker
// count (0: jobs run on the waiting thread) and puts a queue of the machine's
// size back afterwards when one was there before.
class ScopedJobQueue
{
public:
    explicit ScopedJobQueue(int workerCount) : m_HadQueue(GetJobQueue() != nullptr)
    {
        DestroyJobQueue();
        CreateJobQueueWithWorkers(workerCount);
    }
    ~ScopedJobQueue()
    {
        DestroyJobQueue();
        if (m_HadQueue)
            CreateJobQueue();
    }
    ScopedJobQueue(const ScopedJobQueue&) = delete;
    ScopedJobQueue& operator=(const ScopedJobQueue&) = delete;

private:
    bool m_HadQueue;
};
