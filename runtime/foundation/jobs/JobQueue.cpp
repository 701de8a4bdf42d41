#include "runtime/foundation/jobs/JobQueue.h"

#include <algorithm>
#include <chrono>
#include <sched.h>
#include <unistd.h>

#include "runtime/foundation/containers/dynamic_array.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/LockFreeQueue.h"
#include "runtime/foundation/threads/LockFreeStack.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/foundation/threads/Thread.h"

// Versions: a group created at version T (even) is started at T + 1 and done at
// T + 2; a handle holds T + 2 as its fence F. Counts: the jobs still to finish,
// one more for a combine step, and bit 31 while the group's node waits in the
// start queue (the deferred mark). Whoever brings the count to exactly zero
// recycles the group.
namespace
{
constexpr uint32_t kDeferredBit = 0x80000000u;
constexpr uint32_t kConsumeStart = 0x80000001u; // one job and the deferred mark
constexpr uint32_t kIndexedBit = 0x80000000u;

// Free lists shared by every queue: recycled group nodes (with their groups)
// and job records. They exist while at least one queue does.
LockFreeStack* g_GroupFreeList = nullptr;
LockFreeStack* g_JobFreeList = nullptr;
int g_QueueCount = 0;

JobQueue* g_JobQueue = nullptr;

// A sleeping main thread's semaphore, made on first need.
struct WaitRecord
{
    Semaphore semaphore;
};
thread_local WaitRecord* t_WaitRecord = nullptr;

// The function of a waiter record; never called.
void WaiterSignal(void*) {}

uint32_t Low(uint64_t version)
{
    return uint32_t(version);
}

JobInfo* AllocateJob()
{
    JobInfo* job = static_cast<JobInfo*>(g_JobFreeList->Pop());
    // A thread that lost a pop race may still read the old link, also of a
    // fresh job whose memory was a job or node before: write it atomically
    // like every other link, never by a plain initialization.
    if (job == nullptr)
        job = static_cast<JobInfo*>(TAVRO_MALLOC(kMemThread, sizeof(JobInfo)));
    StoreNextLink(job, nullptr);
    job->function = nullptr;
    job->userData = nullptr;
    job->index = 0;
    job->group = nullptr;
    return job;
}

void FreeJob(JobInfo* job)
{
    g_JobFreeList->Push(job);
}

JobInfo* NextJob(JobInfo* job)
{
    return static_cast<JobInfo*>(LoadNextLink(job));
}

void AcquireFreeLists()
{
    if (g_QueueCount++ == 0)
    {
        g_GroupFreeList = CreateLockFreeStack();
        g_JobFreeList = CreateLockFreeStack();
    }
}

void FreeRecycled()
{
    while (JobGroupNode* node = static_cast<JobGroupNode*>(g_GroupFreeList->Pop()))
    {
        TavroDelete(GroupOfNode(node), kMemThread);
        TavroDelete(node, kMemThread);
    }
    while (JobInfo* job = static_cast<JobInfo*>(g_JobFreeList->Pop()))
        TavroDelete(job, kMemThread);
}

void ReleaseFreeLists()
{
    if (--g_QueueCount != 0)
        return;
    FreeRecycled();
    DestroyLockFreeStack(g_GroupFreeList);
    DestroyLockFreeStack(g_JobFreeList);
    g_GroupFreeList = g_JobFreeList = nullptr;
    if (t_WaitRecord != nullptr)
    {
        TavroDelete(t_WaitRecord, kMemThread);
        t_WaitRecord = nullptr;
    }
}

void CallJob(const JobInfo* job)
{
    if ((job->index & kIndexedBit) != 0)
        reinterpret_cast<JobForEachFunction>(job->function)(job->userData, job->index & ~kIndexedBit);
    else
        reinterpret_cast<JobFunction>(job->function)(job->userData);
}
} // namespace

JobQueue::JobQueue(int workerCount, int firstProcessor, const char* groupName, const char* threadName)
    : m_GroupName(groupName), m_ThreadName(threadName)
{
    AcquireFreeLists();
    m_ReadyJobs = CreateLockFreeStack();
    m_StartQueue = CreateLockFreeQueue();
    m_MainThreadQueue = CreateLockFreeQueue();
    m_Sentinel = CreateGroup(0, JobHandle{});
    // Done from the start, at a version past any fence an older handle to the
    // recycled group may hold.
    m_Sentinel->state.Store(nullptr, m_Sentinel->state.ReadVersion() + 2);

    m_WorkerCount = workerCount > 0 ? workerCount : 0;
    m_Workers = static_cast<Thread**>(
        LabelledAlloc(kMemThread, sizeof(Thread*) * size_t(m_WorkerCount > 0 ? m_WorkerCount : 1),
                      kDefaultMemAlignment, 0, "", __LINE__));
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        Thread* worker = TavroNew<Thread>(kMemThread);
        worker->SetName(threadName);
        int processor = firstProcessor < 0 ? -1 : int(1u << ((firstProcessor + i) % 32));
        m_Workers[i] = worker;
        worker->Run(&JobQueue::WorkerLoop, this, 0, processor);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitNow);
    LabelledFree(kMemThread, m_Workers);
    ReleaseFreeLists();
}

JobHandle JobQueue::GetSentinelHandle() const
{
    return JobHandle{m_Sentinel, Low(m_Sentinel->state.ReadVersion())};
}

void JobQueue::SetWorkerPriority(int priority)
{
    for (int i = 0; i < m_WorkerCount; ++i)
        if (m_Workers[i] != nullptr)
            m_Workers[i]->SetPriority(priority);
}

void JobQueue::ReleaseWorkers(int count)
{
    if (count <= 0)
        return;
    int32_t old = m_SemaphoreCount.load(std::memory_order_acquire);
    int32_t fresh;
    do
    {
        fresh = old + count < m_WorkerCount ? old + count : m_WorkerCount;
        if (fresh <= old)
            return;
    } while (!m_SemaphoreCount.compare_exchange_weak(old, fresh, std::memory_order_acq_rel));
    // Each sleeper woken costs the waking thread a system call, which on a
    // virtual machine can take longer than a small job. The submitter wakes
    // one; every woken worker passes two of the rest on before it looks for
    // work, so the wakes spread as a tree over the workers and the submitter
    // goes back to its own share at once.
    const int32_t sleepers = (fresh < 0 ? fresh : 0) - old;
    if (sleepers <= 0)
        return;
    if (sleepers > 1)
        m_WakesOwed.fetch_add(sleepers - 1, std::memory_order_acq_rel);
    m_WorkerSemaphore.Signal();
}

void JobQueue::PassOnWakes()
{
    for (int passed = 0; passed < 2; ++passed)
    {
        int32_t owed = m_WakesOwed.load(std::memory_order_acquire);
        do
        {
            if (owed <= 0)
                return;
        } while (!m_WakesOwed.compare_exchange_weak(owed, owed - 1, std::memory_order_acq_rel));
        m_WorkerSemaphore.Signal();
    }
}

void JobQueue::WaitForWork()
{
    if (m_SemaphoreCount.fetch_sub(1, std::memory_order_acq_rel) <= 0)
    {
        m_WorkerSemaphore.WaitForSignal();
        PassOnWakes();
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

JobGroup* JobQueue::CreateGroup(int jobCount, JobHandle dependency)
{
    JobGroupNode* node = static_cast<JobGroupNode*>(g_GroupFreeList->Pop());
    JobGroup* group;
    if (node != nullptr)
        group = GroupOfNode(node);
    else
    {
        group = TavroNew<JobGroup>(kMemThread);
        node = NewLockFreeQueueNode();
        SetQueuePayload(node, 0, group);
    }
    group->node = node;
    StoreNextLink(node, nullptr);
    SetQueuePayload(node, 1, nullptr);
    SetQueuePayload(node, 2, nullptr);

    uint64_t version = group->state.ReadVersion();
    group->count.store(uint32_t(jobCount), std::memory_order_relaxed);
    group->combine = nullptr;
    group->combineData = nullptr;
    group->flags.store(0, std::memory_order_relaxed);
    group->dependency = dependency.group != nullptr ? dependency.group : m_Sentinel;
    group->dependencyVersion = dependency.version;
    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    for (int i = 0; i < jobCount; ++i)
    {
        JobInfo* job = AllocateJob();
        job->group = group;
        if (last != nullptr)
            StoreNextLink(last, job);
        else
            first = job;
        last = job;
    }
    group->lastJob = last;
    group->state.Store(first, version);
    return group;
}

void JobQueue::ScheduleGroup(JobGroup* group, uint32_t flags, JobHandle& handle)
{
    uint32_t jobs = group->count.load(std::memory_order_relaxed) & ~kDeferredBit;
    int parallel = int(jobs) - (group->combine != nullptr ? 1 : 0);
    m_PendingJobs.fetch_add(parallel, std::memory_order_acq_rel);
    uint32_t kind = flags & ~uint32_t(kJobFlagNoDefault);
    group->flags.store(kind, std::memory_order_relaxed);

    VersionedHead::Value state = group->state.Read();
    handle = JobHandle{group, Low(state.version) + 2};
    if (kind == kJobFlagStartNow)
    {
        JobInfo* first = static_cast<JobInfo*>(state.pointer);
        JobInfo* last = group->lastJob;
        JobGroup* dependency = group->dependency;
        uint32_t fence = group->dependencyVersion;
        group->state.Store(nullptr, state.version + 1);
        if (IsRealDependency(dependency))
            ScheduleAfterDependency(first, last, dependency, fence);
        else
            m_ReadyJobs->PushChain(first, last);
    }
    else
    {
        group->count.fetch_or(kDeferredBit, std::memory_order_acq_rel);
        if (kind == kJobFlagMainThread)
        {
            m_MainThreadQueue->Enqueue(group->node);
            return;
        }
        m_StartQueue->Enqueue(group->node);
    }
    ReleaseWorkers(parallel < m_WorkerCount ? parallel : m_WorkerCount);
}

void JobQueue::ConsumeDeferredMark(JobGroup* group)
{
    uint32_t count = group->count.fetch_add(kDeferredBit, std::memory_order_acq_rel) + kDeferredBit;
    if (count != 0)
        return;
    while ((group->state.ReadVersion() & 1) != 0)
        SpinPause(); // the last job is still publishing the completion
    RecycleGroup(group);
}

void JobQueue::RecycleGroup(JobGroup* group)
{
    g_GroupFreeList->Push(group->node);
}

int JobQueue::StartGroup(JobGroup* group, JobInfo* first, uint64_t version, uint32_t decrement)
{
    JobInfo* claimed =
        first != nullptr ? static_cast<JobInfo*>(group->state.ClaimIfUnchanged(first, version)) : nullptr;
    if (claimed != nullptr)
    {
        JobInfo* last = group->lastJob;
        JobGroup* dependency = group->dependency;
        uint32_t fence = group->dependencyVersion;
        if (!IsRealDependency(dependency))
        {
            JobInfo* second = NextJob(claimed);
            if (second == nullptr)
            {
                RunJob(claimed, group, version + 2, decrement);
                return 1;
            }
            m_ReadyJobs->PushChain(second, last);
            RunJob(claimed, group, version + 2, decrement);
            return -1;
        }
        ScheduleAfterDependency(claimed, last, dependency, fence);
    }
    if ((decrement & kDeferredBit) != 0)
        ConsumeDeferredMark(group);
    return 0;
}

void JobQueue::ScheduleAfterDependency(JobInfo* first, JobInfo* last, JobGroup* dependency, uint32_t fence)
{
    for (;;)
    {
        if (!IsRealDependency(dependency))
        {
            m_ReadyJobs->PushChain(first, last);
            return;
        }
        VersionedHead::Value state = dependency->state.Read();
        uint32_t version = Low(state.version);
        uint64_t startedVersion = state.version;
        if (version == fence - 2)
        {
            JobInfo* theirs = static_cast<JobInfo*>(state.pointer);
            if (theirs != nullptr &&
                dependency->flags.load(std::memory_order_relaxed) != kJobFlagMainThread &&
                dependency->state.ClaimIfUnchanged(theirs, state.version) != nullptr)
            {
                // The dependency is now ours to start: park this chain on it and
                // schedule its own jobs after its dependency in turn.
                JobInfo* theirLast = dependency->lastJob;
                JobGroup* next = dependency->dependency;
                uint32_t nextFence = dependency->dependencyVersion;
                dependency->state.PushChainIfVersion(first, last, state.version + 1);
                first = theirs;
                last = theirLast;
                dependency = next;
                fence = nextFence;
                continue;
            }
            startedVersion = state.version + 1;
            version = fence - 1;
        }
        if (version == fence - 1 && dependency->state.PushChainIfVersion(first, last, startedVersion))
            return; // runs when the dependency completes
        m_ReadyJobs->PushChain(first, last);
        return;
    }
}

void JobQueue::EnsureDependencyDone(JobGroup* group)
{
    JobGroup* dependency = group->dependency;
    uint32_t fence = group->dependencyVersion;
    bool mainThread = dependency->flags.load(std::memory_order_relaxed) == kJobFlagMainThread;
    VersionedHead::Value state = dependency->state.Read();
    if (!mainThread && Low(state.version) == fence - 2 && state.pointer != nullptr)
        StartGroup(dependency, static_cast<JobInfo*>(state.pointer), state.version, 1);
    for (;;)
    {
        uint32_t version = Low(dependency->state.ReadVersion());
        if (version != fence - 1 && !(mainThread && version == fence - 2))
            return;
        if (!RunReadyJob())
            SpinPause();
    }
}

int JobQueue::RunJob(JobInfo* job, JobGroup* group, uint64_t completionVersion, uint32_t decrement)
{
    m_PendingJobs.fetch_sub(1, std::memory_order_acq_rel);
    if (IsRealDependency(group->dependency))
        EnsureDependencyDone(group);
    CallJob(job);

    // Once this job's decrement is in, the others may finish the group and it
    // may be recycled: read what is needed first.
    JobFunction combine = group->combine;
    void* combineData = group->combineData;
    uint32_t count = group->count.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if (combine != nullptr && (count & ~kDeferredBit) == 1)
    {
        combine(combineData);
        count = group->count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    if ((count & ~kDeferredBit) != 0)
    {
        FreeJob(job);
        return 0;
    }

    // Complete the group: wake its waiters and release what was parked on it.
    JobInfo* list = static_cast<JobInfo*>(group->state.ExchangeForVersion(completionVersion));
    JobInfo* parkedFirst = nullptr;
    JobInfo* parkedLast = nullptr;
    int parked = 0;
    while (list != nullptr)
    {
        JobInfo* next = NextJob(list);
        if (list->function == reinterpret_cast<void*>(&WaiterSignal))
        {
            static_cast<WaitRecord*>(list->userData)->semaphore.Signal();
            FreeJob(list);
        }
        else
        {
            if (parkedLast != nullptr)
                StoreNextLink(parkedLast, list);
            else
                parkedFirst = list;
            parkedLast = list;
            ++parked;
        }
        list = next;
    }
    if (parkedFirst != nullptr)
    {
        m_ReadyJobs->PushChain(parkedFirst, parkedLast);
        ReleaseWorkers(parked < m_WorkerCount ? parked : m_WorkerCount);
    }
    if (count == 0)
        RecycleGroup(group);
    FreeJob(job);
    return 1;
}

bool JobQueue::RunReadyJob(JobGroup*, uint32_t)
{
    JobInfo* job = static_cast<JobInfo*>(m_ReadyJobs->Pop());
    if (job == nullptr)
        return false;
    JobGroup* group = job->group;
    RunJob(job, group, group->state.ReadVersion() + 1, 1);
    return true;
}

bool JobQueue::StartQueuedGroup()
{
    JobGroupNode* node = m_StartQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = GroupOfNode(node);
    group->node = node; // the dequeue hands back a different node: adopt it
    VersionedHead::Value state = group->state.Read();
    if (state.pointer != nullptr && (state.version & 1) == 0)
        StartGroup(group, static_cast<JobInfo*>(state.pointer), state.version, kConsumeStart);
    else
        ConsumeDeferredMark(group);
    return true;
}

void JobQueue::MoveQueuedGroupToReady()
{
    JobGroupNode* node = m_StartQueue->Dequeue();
    if (node == nullptr)
        return;
    JobGroup* group = GroupOfNode(node);
    group->node = node;
    VersionedHead::Value state = group->state.Read();
    JobInfo* last = group->lastJob;
    if (state.pointer != nullptr && (state.version & 1) == 0 &&
        group->state.ClaimIfUnchanged(state.pointer, state.version) != nullptr)
        m_ReadyJobs->PushChain(state.pointer, last);
    ConsumeDeferredMark(group);
}

bool JobQueue::ExecuteOneJob()
{
    return RunReadyJob() || StartQueuedGroup();
}

bool JobQueue::ExecuteOneMainThreadJob()
{
    JobGroupNode* node = m_MainThreadQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = GroupOfNode(node);
    group->node = node;
    VersionedHead::Value state = group->state.Read();
    group->state.Store(nullptr, state.version);
    // Every job of the group runs here in order; the last also takes the
    // deferred mark.
    for (JobInfo* job = static_cast<JobInfo*>(state.pointer); job != nullptr;)
    {
        JobInfo* next = NextJob(job);
        RunJob(job, group, state.version + 2, next == nullptr ? kConsumeStart : 1);
        job = next;
    }
    return true;
}

// A worker out of work keeps looking this long before it sleeps. A frame's
// job groups come a few main-thread steps apart, each some tens to a couple of
// hundred microseconds; a sleeping worker costs the next group a wake, which
// on a virtual machine reaches the first worker some 50 microseconds late and
// the last, down the tree of passed-on wakes, later still, while the main
// thread runs the group's first jobs alone.
constexpr std::chrono::microseconds kWorkerLookBeforeSleep{150};
// Pauses between two looks at the clock.
constexpr int kWorkerSpinsPerClockRead = 64;

void* JobQueue::WorkerLoop(void* self)
{
    JobQueue* queue = static_cast<JobQueue*>(self);
    queue->m_ActiveWorkers.fetch_add(1, std::memory_order_acq_rel);
    // When this worker last ran a job; spins count pauses since the clock was
    // last read.
    auto lastWork = std::chrono::steady_clock::now();
    int spins = 0;
    while (queue->m_Quit.load(std::memory_order_acquire) != kQuitNow)
    {
        if (queue->RunReadyJob() || queue->StartQueuedGroup())
        {
            spins = -1;
            continue;
        }
        if (queue->m_Quit.load(std::memory_order_acquire) == kQuitWhenIdle)
            break;
        if (spins < 0)
        {
            lastWork = std::chrono::steady_clock::now();
            spins = 0;
        }
        if (++spins < kWorkerSpinsPerClockRead)
        {
            SpinPause();
            continue;
        }
        spins = 0;
        if (std::chrono::steady_clock::now() - lastWork < kWorkerLookBeforeSleep)
            continue;
        if (queue->m_PendingJobs.load(std::memory_order_acquire) <
            queue->m_ActiveWorkers.load(std::memory_order_acquire))
        {
            queue->m_ActiveWorkers.fetch_sub(1, std::memory_order_acq_rel);
            queue->WaitForWork();
            queue->m_ActiveWorkers.fetch_add(1, std::memory_order_acq_rel);
        }
        else
            Thread::Sleep(0);
    }
    queue->m_ActiveWorkers.fetch_sub(1, std::memory_order_acq_rel);
    return nullptr;
}

// Some microseconds to some tens of them, by the processor's pause: about a
// small job's length.
constexpr int kMainThreadSpinsBeforeSleep = 512;

void JobQueue::WaitForGroup(JobGroup* group, uint32_t fence)
{
    if (group == nullptr)
        return;
    if (group->flags.load(std::memory_order_relaxed) == kJobFlagMainThread)
    {
        for (;;)
        {
            uint32_t version = Low(group->state.ReadVersion());
            if (version != fence - 2 && version != fence - 1)
                return;
            bool ran = CurrentThreadIsMainThread() ? ExecuteOneMainThreadJob() : RunReadyJob();
            if (!ran)
                SpinPause();
        }
    }
    VersionedHead::Value state = group->state.Read();
    bool done = false;
    if (Low(state.version) == fence - 2 && state.pointer != nullptr)
        done = StartGroup(group, static_cast<JobInfo*>(state.pointer), state.version, 1) == 1;
    // The main thread out of jobs to help with spins a while before it sleeps:
    // the group's last jobs are usually a few microseconds from done, and a
    // sleep costs the last of them a wake and the main thread a reschedule.
    int spins = m_WorkerCount > 0 ? 0 : kMainThreadSpinsBeforeSleep;
    while (!done)
    {
        state = group->state.Read();
        if (Low(state.version) != fence - 1)
            break;
        if (RunReadyJob())
            continue;
        if (!CurrentThreadIsMainThread() || spins < kMainThreadSpinsBeforeSleep)
        {
            ++spins;
            SpinPause();
            continue;
        }
        if (t_WaitRecord == nullptr)
            t_WaitRecord = TavroNew<WaitRecord>(kMemThread);
        JobInfo* waiter = AllocateJob();
        waiter->function = reinterpret_cast<void*>(&WaiterSignal);
        waiter->userData = t_WaitRecord;
        if (group->state.PushChainIfVersion(waiter, waiter, state.version))
            t_WaitRecord->semaphore.WaitForSignal();
        else
            FreeJob(waiter);
    }
    if (m_WorkerCount == 0)
        MoveQueuedGroupToReady(); // deferred work progresses on the waiting threads
}

void JobQueue::WaitForJob(JobHandle& handle)
{
    WaitForGroup(handle.group, handle.version);
    handle = JobHandle{};
}

bool JobQueue::IsJobDone(const JobHandle& handle) const
{
    if (handle.group == nullptr)
        return true;
    uint32_t version = Low(handle.group->state.ReadVersion());
    return version != handle.version - 2 && version != handle.version - 1;
}

void JobQueue::SubmitJob(JobHandle& handle, JobFunction function, void* userData, JobHandle dependency,
                         uint32_t flags)
{
    if (!handle.IsEmpty())
        WaitForJob(handle);
    JobGroup* group = CreateGroup(1, dependency);
    JobInfo* job = static_cast<JobInfo*>(group->state.ReadPointer());
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    ScheduleGroup(group, flags, handle);
}

void JobQueue::SubmitJobList(JobHandle& handle, const JobDescription* jobs, int count, JobHandle dependency,
                             uint32_t flags)
{
    if (!handle.IsEmpty())
        WaitForJob(handle);
    if (count <= 0)
        return;
    JobGroup* group = CreateGroup(count, dependency);
    JobInfo* job = static_cast<JobInfo*>(group->state.ReadPointer());
    for (int i = 0; i < count; ++i, job = NextJob(job))
    {
        job->function = reinterpret_cast<void*>(jobs[i].function);
        job->userData = jobs[i].userData;
    }
    ScheduleGroup(group, flags, handle);
}

void JobQueue::SubmitParallelJob(JobHandle& handle, JobForEachFunction function, void* userData, int count,
                                 JobHandle dependency, JobFunction combine, uint32_t flags)
{
    if (!handle.IsEmpty())
        WaitForJob(handle);
    if (count <= 0)
        return;
    JobGroup* group = CreateGroup(count, dependency);
    JobInfo* job = static_cast<JobInfo*>(group->state.ReadPointer());
    for (int i = 0; i < count; ++i, job = NextJob(job))
    {
        job->function = reinterpret_cast<void*>(function);
        job->userData = userData;
        job->index = uint32_t(i) | kIndexedBit;
    }
    if (combine != nullptr)
    {
        group->combine = combine;
        group->combineData = userData;
        group->count.store(uint32_t(count) + 1, std::memory_order_relaxed);
    }
    ScheduleGroup(group, flags, handle);
}

JobGroup* JobQueue::CreateDeferredSingleJob(JobFunction function, void* userData, JobHandle dependency)
{
    JobGroup* group = CreateGroup(1, dependency);
    JobInfo* job = static_cast<JobInfo*>(group->state.ReadPointer());
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    group->flags.store(kJobFlagDeferred, std::memory_order_relaxed);
    group->count.fetch_or(kDeferredBit, std::memory_order_relaxed);
    return group;
}

void JobQueue::StartGroupChain(JobGroup* first, JobGroup* last)
{
    int total = 0;
    for (JobGroupNode* node = first->node;; node = static_cast<JobGroupNode*>(node->next))
    {
        JobGroup* group = GroupOfNode(node);
        int parallel = int(group->count.load(std::memory_order_relaxed) & ~kDeferredBit);
        total += parallel;
        if (group == last)
            break;
    }
    m_PendingJobs.fetch_add(total, std::memory_order_acq_rel);
    m_StartQueue->EnqueueChain(first->node, last->node);
    ReleaseWorkers(total < m_WorkerCount ? total : m_WorkerCount);
}

void JobQueue::Shutdown(QuitMode mode)
{
    int32_t expected = kQuitRun;
    if (!m_Quit.compare_exchange_strong(expected, mode == kQuitRun ? kQuitNow : mode))
        return;
    ReleaseWorkers(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        // Workers that went back to sleep after the first wake-up are woken again.
        while (m_Workers[i]->IsRunning())
        {
            ReleaseWorkers(m_WorkerCount);
            Thread::Sleep(0);
        }
        m_Workers[i]->WaitForExit(1);
        TavroDelete(m_Workers[i], kMemThread);
        m_Workers[i] = nullptr;
    }
    while (ExecuteOneMainThreadJob())
    {
    }
    RecycleGroup(m_Sentinel);
    ReleaseUnfinishedWork();
    // The recycled jobs and groups stay in the shared free lists until the
    // last queue goes: another queue's worker that lost a dequeue race may
    // still read the link of a node this queue recycled, and freed memory
    // would be reused by anything.
    DestroyLockFreeQueue(m_StartQueue);
    DestroyLockFreeStack(m_ReadyJobs);
    DestroyLockFreeQueue(m_MainThreadQueue);
    m_StartQueue = m_MainThreadQueue = nullptr;
    m_ReadyJobs = nullptr;
}

// After the workers are gone: jobs left on the ready stack, groups still in the
// start queue and chains parked on unfinished groups are not run; their records
// and groups are freed here.
void JobQueue::ReleaseUnfinishedWork()
{
    dynamic_array<JobGroup*> groups(kMemThread);
    auto note = [&groups](JobGroup* group)
    {
        if (group != nullptr && std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    };
    auto freeChain = [&note](JobInfo* job)
    {
        while (job != nullptr)
        {
            JobInfo* next = NextJob(job);
            if (job->function != reinterpret_cast<void*>(&WaiterSignal))
                note(job->group);
            TavroDelete(job, kMemThread);
            job = next;
        }
    };
    freeChain(static_cast<JobInfo*>(m_ReadyJobs->PopAll()));
    while (JobGroupNode* node = m_StartQueue->Dequeue())
    {
        JobGroup* group = GroupOfNode(node);
        group->node = node;
        VersionedHead::Value state = group->state.Read();
        if (state.pointer != nullptr && (state.version & 1) == 0 &&
            group->state.ClaimIfUnchanged(state.pointer, state.version) != nullptr)
            freeChain(static_cast<JobInfo*>(state.pointer));
        uint32_t count = group->count.fetch_add(kDeferredBit, std::memory_order_acq_rel) + kDeferredBit;
        if (count == 0)
            RecycleGroup(group);
        else
            note(group);
    }
    // Chains parked on unfinished groups may name further groups.
    for (uint64_t i = 0; i < groups.size(); ++i)
        freeChain(static_cast<JobInfo*>(groups[i]->state.ExchangeForVersion(groups[i]->state.ReadVersion())));
    for (JobGroup* group : groups)
    {
        TavroDelete(group->node, kMemThread);
        TavroDelete(group, kMemThread);
    }
}

int GetAllowedProcessorCount()
{
    // A process limited to some processors (taskset, a container's CPU set, a
    // pinned CI runner) that started a worker for every processor online
    // would have its workers preempted while they hold unfinished ranges.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

void CreateJobQueue()
{
    CreateJobQueueWithWorkers(GetAllowedProcessorCount() - 1);
}

void CreateJobQueueWithWorkers(int workerCount)
{
    if (g_JobQueue != nullptr)
        return;
    if (workerCount < 0)
        workerCount = 0;
    g_JobQueue = TavroNew<JobQueue>(kMemThread, workerCount < 128 ? workerCount : 128, -1, "Tavro Job System",
                                    "Worker Thread");
}

void DestroyJobQueue()
{
    TavroDelete(g_JobQueue, kMemThread);
    g_JobQueue = nullptr;
}

JobQueue* GetJobQueue()
{
    return g_JobQueue;
}

int GetJobWorkerCount()
{
    return g_JobQueue != nullptr ? g_JobQueue->GetWorkerCount() : 0;
}

void SubmitJob(JobHandle& handle, JobFunction function, void* userData, uint32_t flags)
{
    g_JobQueue->SubmitJob(handle, function, userData, JobHandle{}, flags);
}

void SubmitJobAfter(JobHandle& handle, JobFunction function, void* userData, JobHandle dependency,
                    uint32_t flags)
{
    g_JobQueue->SubmitJob(handle, function, userData, dependency, flags);
}

void SubmitJobList(JobHandle& handle, const JobDescription* jobs, int count, uint32_t flags)
{
    g_JobQueue->SubmitJobList(handle, jobs, count, JobHandle{}, flags);
}

void SubmitJobListAfter(JobHandle& handle, const JobDescription* jobs, int count, JobHandle dependency,
                        uint32_t flags)
{
    g_JobQueue->SubmitJobList(handle, jobs, count, dependency, flags);
}

void SubmitParallelJob(JobHandle& handle, JobForEachFunction function, void* userData, int count,
                       JobFunction combine, uint32_t flags)
{
    g_JobQueue->SubmitParallelJob(handle, function, userData, count, JobHandle{}, combine, flags);
}

void SubmitParallelJobAfter(JobHandle& handle, JobForEachFunction function, void* userData, int count,
                            JobHandle dependency, JobFunction combine, uint32_t flags)
{
    g_JobQueue->SubmitParallelJob(handle, function, userData, count, dependency, combine, flags);
}

void WaitForJob(JobHandle& handle)
{
    if (g_JobQueue != nullptr)
        g_JobQueue->WaitForJob(handle);
    handle = JobHandle{};
}

bool IsJobDone(const JobHandle& handle)
{
    return g_JobQueue == nullptr || g_JobQueue->IsJobDone(handle);
}

bool ExecuteOneJob()
{
    return g_JobQueue != nullptr && g_JobQueue->ExecuteOneJob();
}

bool ExecuteOneMainThreadJob()
{
    return g_JobQueue != nullptr && g_JobQueue->ExecuteOneMainThreadJob();
}
