#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/threads/Semaphore.h"

class LockFreeQueue;
class LockFreeStack;
class Thread;

// Runs short jobs on a fixed set of worker threads. Work is submitted as job
// groups (one job, a list of jobs, or one function per index with an optional
// combine step) and each submission returns a JobHandle to wait on or to depend
// on. Waiting never just blocks: the waiting thread runs ready jobs itself.
// Everything is lock-free except the sleep and wake-up of threads.
class JobQueue
{
public:
    JobQueue(int workerCount, int firstProcessor, const char* groupName, const char* threadName);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    enum QuitMode
    {
        kQuitRun = 0,
        kQuitNow = 1,      // workers stop at once; jobs left on the ready stack are not run
        kQuitWhenIdle = 2, // workers leave once they find nothing to do
    };
    void Shutdown(QuitMode mode = kQuitNow);

    // An empty dependency means none. handle is in-out: work it still refers
    // to is waited for first.
    void SubmitJob(JobHandle& handle, JobFunction function, void* userData, JobHandle dependency,
                   uint32_t flags);
    void SubmitJobList(JobHandle& handle, const JobDescription* jobs, int count, JobHandle dependency,
                       uint32_t flags);
    void SubmitParallelJob(JobHandle& handle, JobForEachFunction function, void* userData, int count,
                           JobHandle dependency, JobFunction combine, uint32_t flags);

    void WaitForJob(JobHandle& handle);
    bool IsJobDone(const JobHandle& handle) const;
    // Runs one ready job or starts one queued group; false when there was none.
    bool ExecuteOneJob();
    // Runs one group of the main-thread queue; false when there was none.
    bool ExecuteOneMainThreadJob();

    void SetWorkerPriority(int priority);
    int GetWorkerCount() const { return m_WorkerCount; }
    const char* GetGroupName() const { return m_GroupName; }
    const char* GetThreadName() const { return m_ThreadName; }
    Thread* GetWorker(int index) const { return m_Workers[index]; }
    JobHandle GetSentinelHandle() const;
    int GetPendingJobs() const { return m_PendingJobs.load(std::memory_order_acquire); }

    // Used by job batches: a deferred one-job group, and the hand-over of a
    // linked chain of such groups to the workers.
    JobGroup* CreateDeferredSingleJob(JobFunction function, void* userData, JobHandle dependency);
    void StartGroupChain(JobGroup* first, JobGroup* last);

private:
    JobGroup* CreateGroup(int jobCount, JobHandle dependency);
    void ScheduleGroup(JobGroup* group, uint32_t flags, JobHandle& handle);
    int StartGroup(JobGroup* group, JobInfo* first, uint64_t version, uint32_t decrement);
    void ScheduleAfterDependency(JobInfo* first, JobInfo* last, JobGroup* dependency, uint32_t fence);
    int RunJob(JobInfo* job, JobGroup* group, uint64_t completionVersion, uint32_t decrement);
    bool RunReadyJob(JobGroup* stopWhenDone = nullptr, uint32_t fence = 0);
    bool StartQueuedGroup();
    void MoveQueuedGroupToReady();
    void ConsumeDeferredMark(JobGroup* group);
    void ReleaseUnfinishedWork();
    void RecycleGroup(JobGroup* group);
    void EnsureDependencyDone(JobGroup* group);
    void ReleaseWorkers(int count);
    void WaitForWork();
    void PassOnWakes();
    void WaitForGroup(JobGroup* group, uint32_t fence);
    bool IsRealDependency(const JobGroup* group) const { return group != nullptr && group != m_Sentinel; }
    static void* WorkerLoop(void* self);

    LockFreeStack* m_ReadyJobs = nullptr;
    LockFreeQueue* m_StartQueue = nullptr;
    LockFreeQueue* m_MainThreadQueue = nullptr;
    JobGroup* m_Sentinel = nullptr;
    int m_WorkerCount = 0;
    Thread** m_Workers = nullptr;
    std::atomic<int32_t> m_SemaphoreCount{0}; // positive: permits; negative: sleeping workers
    Semaphore m_WorkerSemaphore;
    std::atomic<int32_t> m_WakesOwed{0}; // signals owed to sleepers, passed on by the woken
    std::atomic<int32_t> m_PendingJobs{0};
    std::atomic<int32_t> m_ActiveWorkers{0};
    std::atomic<int32_t> m_Quit{kQuitRun};
    const char* m_GroupName;
    const char* m_ThreadName;
};

// The processors the calling thread may run on (the process's affinity mask
// unless a thread narrowed its own), at least 1: the processor count that
// sizes the worker pools.
int GetAllowedProcessorCount();

// The global queue, created by graphics initialization and destroyed at
// shutdown: min(allowed processors - 1, 128) workers named "Worker Thread".
void CreateJobQueue();
// The global queue with the given number of workers (0: jobs run on the
// threads that wait for them), when none exists yet.
void CreateJobQueueWithWorkers(int workerCount);
void DestroyJobQueue();
JobQueue* GetJobQueue();
int GetJobWorkerCount();

void SubmitJob(JobHandle& handle, JobFunction function, void* userData, uint32_t flags = kJobFlagDeferred);
void SubmitJobAfter(JobHandle& handle, JobFunction function, void* userData, JobHandle dependency,
                    uint32_t flags = kJobFlagDeferred);
void SubmitJobList(JobHandle& handle, const JobDescription* jobs, int count,
                   uint32_t flags = kJobFlagDeferred);
void SubmitJobListAfter(JobHandle& handle, const JobDescription* jobs, int count, JobHandle dependency,
                        uint32_t flags = kJobFlagDeferred);
void SubmitParallelJob(JobHandle& handle, JobForEachFunction function, void* userData, int count,
                       JobFunction combine = nullptr, uint32_t flags = kJobFlagDeferred);
void SubmitParallelJobAfter(JobHandle& handle, JobForEachFunction function, void* userData, int count,
                            JobHandle dependency, JobFunction combine = nullptr,
                            uint32_t flags = kJobFlagDeferred);
void WaitForJob(JobHandle& handle);
bool IsJobDone(const JobHandle& handle);
bool ExecuteOneJob();
bool ExecuteOneMainThreadJob();
