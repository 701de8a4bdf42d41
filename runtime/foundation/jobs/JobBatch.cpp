/*
 * Links one-job groups through their queue nodes into a chain, which KickJobs passes to the queue
 * in one step, waking workers once for the whole chain.
 */
#include "runtime/foundation/jobs/JobBatch.h"

#include "runtime/foundation/jobs/JobQueue.h"

JobBatch::JobBatch(JobQueue* queue) : m_Queue(queue != nullptr ? queue : GetJobQueue()) {}

JobBatch::~JobBatch()
{
    KickJobs();
}

void JobBatch::Init(uint32_t flags, int batchSize)
{
    // Forgets collected groups without starting them, so call this before the first SubmitJob or
    // right after KickJobs.
    m_First = m_Last = nullptr;
    m_Count = 0;
    m_DefaultDependency = (flags & kJobFlagNoDefault) != 0 ? JobHandle{} : m_Queue->GetSentinelHandle();
    if (batchSize == -2)
        batchSize = m_Queue->GetWorkerCount() > 0 ? m_Queue->GetWorkerCount() : 1;
    m_BatchSize = batchSize;
}

void JobBatch::SubmitJob(JobHandle& handle, JobFunction function, void* userData, JobHandle dependency)
{
    if (!handle.IsEmpty())
        m_Queue->WaitForJob(handle);
    JobGroup* group = m_Queue->CreateDeferredSingleJob(
        function, userData, dependency.IsEmpty() ? m_DefaultDependency : dependency);
    if (m_Last != nullptr)
        StoreNextLink(m_Last->node, group->node);
    else
        m_First = group;
    m_Last = group;
    // The fence is the group's creation version plus 2. It must be read before KickJobs, after
    // which the group may finish and be recycled.
    handle = JobHandle{group, uint32_t(group->state.ReadVersion()) + 2};
    ++m_Count;
    if (m_BatchSize != -1 && m_Count >= m_BatchSize)
        KickJobs();
}

void JobBatch::KickJobs()
{
    if (m_First == nullptr)
        return;
    m_Queue->StartGroupChain(m_First, m_Last);
    // The queue owns the groups from here on, so the batch must not touch them again.
    m_First = m_Last = nullptr;
    m_Count = 0;
}
