#pragma once

#include "runtime/foundation/jobs/JobTypes.h"

class JobQueue;

// Collects deferred one-job groups and hands them to the workers together:
// whenever the batch size is reached, and when the batch is destroyed.
class JobBatch
{
public:
    explicit JobBatch(JobQueue* queue = nullptr);
    ~JobBatch();
    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    // Flags bit 1 drops the default dependency. batchSize -2 means the worker
    // count (at least 1), -1 never starts by itself.
    void Init(uint32_t flags, int batchSize);
    // handle is in-out; an empty dependency takes the batch's default.
    void SubmitJob(JobHandle& handle, JobFunction function, void* userData,
                   JobHandle dependency = JobHandle{});
    void KickJobs();
    int GetCount() const { return m_Count; }

private:
    JobQueue* m_Queue;
    JobGroup* m_First = nullptr;
    JobGroup* m_Last = nullptr;
    JobHandle m_DefaultDependency;
    int m_BatchSize = -1;
    int m_Count = 0;
};
