/*
 * Checks the job system from the submitting side: JobQueue with and without workers, JobBatch,
 * handle lists, the global queue and the background queue. Jobs are plain functions over a void
 * pointer, so the tests keep atomic counters or an order log, submit, wait on the handle and then
 * read them. That wait also keeps the locals alive for as long as the jobs use them. Tests that
 * count what a single call does build a queue without workers, where jobs run just when the test
 * thread helps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/foundation/jobs/BackgroundJobQueue.h"
#include "runtime/foundation/jobs/JobBatch.h"
#include "runtime/foundation/jobs/JobHandleList.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/foundation/threads/Thread.h"
#include "tests/support/ScopedCores.h"

namespace
{
// Runs every test on queues of 0 workers (everything runs on the waiting
// thread), 1 worker, and several.
class JobQueueTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Queue = std::make_unique<JobQueue>(GetParam(), -1, "Test Jobs", "Test Worker");
    }
    // Runs after the locals of the test body are gone, so a test must have waited for the jobs
    // that point to them.
    void TearDown() override { m_Queue.reset(); }
    std::unique_ptr<JobQueue> m_Queue;
};

// Records one parallel group. hits has room for 64 indices, so count may not exceed that, and
// count must be set before the submit because Combine reads it.
struct ParallelWork
{
    std::atomic<int> hits[64];
    std::atomic<int> combines{0};
    // Sum of the hits as Combine saw them; -1 means Combine has not run.
    std::atomic<int> doneBeforeCombine{-1};
    int count = 0;

    ParallelWork()
    {
        for (auto& hit : hits)
            hit.store(0);
    }
    static void Run(void* user, unsigned index)
    {
        static_cast<ParallelWork*>(user)->hits[index].fetch_add(1);
    }
    // Adds up the hits before it counts itself: with 4 indices, a combine step that starts too
    // early records less than 4.
    static void Combine(void* user)
    {
        ParallelWork* work = static_cast<ParallelWork*>(user);
        int done = 0;
        for (int i = 0; i < work->count; ++i)
            done += work->hits[i].load();
        work->doneBeforeCombine.store(done);
        work->combines.fetch_add(1);
    }
};

void Increment(void* user)
{
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

// Appends its tag to a shared log when it runs, so that tests can check order.
struct OrderLog
{
    std::atomic<int> next{0};
    int order[16] = {};
};
struct Tagged
{
    OrderLog* log;
    int tag;
    static void Run(void* user)
    {
        Tagged* t = static_cast<Tagged*>(user);
        // The fetch_add claims a slot, so two jobs running together do not write the same one. The
        // log holds 16 tags.
        t->log->order[t->log->next.fetch_add(1)] = t->tag;
    }
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Workers, JobQueueTest, ::testing::Values(0, 1, 3));

TEST_P(JobQueueTest, ParallelJobRunsEveryIndexOnceAndCombinesOnceAfterThem)
{
    for (uint32_t flags : {uint32_t(kJobFlagDeferred), uint32_t(kJobFlagStartNow)})
    {
        ParallelWork work;
        work.count = 4;
        JobHandle handle;
        m_Queue->SubmitParallelJob(handle, ParallelWork::Run, &work, 4, JobHandle{}, ParallelWork::Combine,
                                   flags);
        EXPECT_EQ(handle.version % 2, 0u);
        m_Queue->WaitForJob(handle);
        // Waiting clears the handle, which is why tests that ask about a group later keep a copy.
        EXPECT_TRUE(handle.IsEmpty());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(work.hits[i].load(), 1) << i;
        EXPECT_EQ(work.combines.load(), 1);
        EXPECT_EQ(work.doneBeforeCombine.load(), 4);
    }
}

TEST_P(JobQueueTest, DependencyThatHasNotStartedRunsFirst)
{
    OrderLog log;
    Tagged first{&log, 1}, second{&log, 2}, third{&log, 3};
    JobHandle a, b, c;
    m_Queue->SubmitJob(a, Tagged::Run, &first, JobHandle{}, kJobFlagDeferred);
    // The flag asks for an immediate start, but the job depends on a, which is still deferred.
    // Waiting on c alone has to bring both to run, in order.
    m_Queue->SubmitJob(b, Tagged::Run, &second, a, kJobFlagStartNow);
    m_Queue->SubmitJob(c, Tagged::Run, &third, b, kJobFlagDeferred);
    JobHandle keepA = a;
    m_Queue->WaitForJob(c);
    EXPECT_TRUE(m_Queue->IsJobDone(keepA));
    ASSERT_EQ(log.next.load(), 3);
    EXPECT_EQ(log.order[0], 1);
    EXPECT_EQ(log.order[1], 2);
    EXPECT_EQ(log.order[2], 3);
    m_Queue->WaitForJob(a);
    m_Queue->WaitForJob(b);
}

TEST_P(JobQueueTest, FinishedHandlesStayDoneAfterTheirGroupIsReused)
{
    std::atomic<int> counter{0};
    JobHandle handle;
    m_Queue->SubmitJob(handle, Increment, &counter, JobHandle{}, kJobFlagDeferred);
    JobHandle old = handle;
    m_Queue->WaitForJob(handle);
    EXPECT_TRUE(m_Queue->IsJobDone(old));
    // The group is recycled for the next submissions; the old handle stays done.
    for (int i = 0; i < 20; ++i)
    {
        m_Queue->SubmitJob(handle, Increment, &counter, JobHandle{}, kJobFlagDeferred);
        EXPECT_TRUE(m_Queue->IsJobDone(old));
        // Waits on a copy because the wait clears the handle it is given, and old is asked again
        // in the next pass.
        JobHandle copy = old;
        m_Queue->WaitForJob(copy); // returns at once
        m_Queue->WaitForJob(handle);
    }
    EXPECT_EQ(counter.load(), 21);
    EXPECT_TRUE(m_Queue->IsJobDone(JobHandle{}));
}

TEST_P(JobQueueTest, SubmittingIntoABusyHandleWaitsForItsWorkFirst)
{
    std::atomic<int> counter{0};
    JobHandle handle;
    m_Queue->SubmitJob(handle, Increment, &counter, JobHandle{}, kJobFlagDeferred);
    m_Queue->SubmitJob(handle, Increment, &counter, JobHandle{}, kJobFlagDeferred);
    // The second submit returns after the first job has run; a worker may have finished the second
    // as well, so the count is 1 or 2.
    EXPECT_GE(counter.load(), 1);
    m_Queue->WaitForJob(handle);
    EXPECT_EQ(counter.load(), 2);
}

TEST_P(JobQueueTest, JobListRunsEachJobOnce)
{
    std::atomic<int> counters[5] = {};
    JobDescription jobs[5];
    for (int i = 0; i < 5; ++i)
        jobs[i] = JobDescription{Increment, &counters[i]};
    JobHandle handle;
    // A list of no jobs leaves the handle empty, so there is nothing to wait for.
    m_Queue->SubmitJobList(handle, jobs, 0, JobHandle{}, kJobFlagDeferred);
    EXPECT_TRUE(handle.IsEmpty());
    m_Queue->SubmitJobList(handle, jobs, 5, JobHandle{}, kJobFlagDeferred);
    m_Queue->WaitForJob(handle);
    for (auto& counter : counters)
        EXPECT_EQ(counter.load(), 1);
}

TEST_P(JobQueueTest, MainThreadGroupsRunOnlyOnTheMainThread)
{
    struct Seen
    {
        std::atomic<int> runs{0};
        std::atomic<bool> onMain{false};
        static void Run(void* user)
        {
            Seen* seen = static_cast<Seen*>(user);
            seen->onMain.store(CurrentThreadIsMainThread());
            seen->runs.fetch_add(1);
        }
    } seen;
    JobHandle handle;
    m_Queue->SubmitJob(handle, Seen::Run, &seen, JobHandle{}, kJobFlagMainThread);
    // Even when called from the main thread, ExecuteOneJob passes the group by;
    // ExecuteOneMainThreadJob below is what takes it.
    for (int i = 0; i < 100; ++i)
        m_Queue->ExecuteOneJob(); // workers and helpers never take it
    EXPECT_EQ(seen.runs.load(), 0);
    EXPECT_FALSE(m_Queue->IsJobDone(handle));
    EXPECT_TRUE(m_Queue->ExecuteOneMainThreadJob());
    EXPECT_EQ(seen.runs.load(), 1);
    EXPECT_TRUE(seen.onMain.load());
    EXPECT_TRUE(m_Queue->IsJobDone(handle));
    m_Queue->SubmitJob(handle, Seen::Run, &seen, JobHandle{}, kJobFlagMainThread); // waits on the main thread
    // The main thread runs the job itself inside this wait; no worker could do it.
    m_Queue->WaitForJob(handle);
    EXPECT_EQ(seen.runs.load(), 2);
}

TEST_P(JobQueueTest, StressOfChainsAndParallelGroupsKeepsEveryOrder)
{
    // Bounded work: 200 chains of three links, each link a parallel group with
    // a combine step that checks the previous link is complete.
    struct Link
    {
        ParallelWork work;
        Link* previous = nullptr;
        std::atomic<int> orderErrors{0};
        // user points at the work member, because ParallelWork::Run gets the same pointer;
        // stepping back by the member's offset gives the Link around it.
        static void Combine(void* user)
        {
            Link* link = reinterpret_cast<Link*>(static_cast<char*>(user) - offsetof(Link, work));
            // This group depends on the previous one, combine step included, so that count must be
            // 1 by now.
            if (link->previous != nullptr && link->previous->work.combines.load() != 1)
                link->orderErrors.fetch_add(1);
            ParallelWork::Combine(user);
        }
    };
    const int chains = 200;
    // Sized once and not grown: the jobs and the previous pointers refer to the elements, and
    // atomics cannot be moved.
    std::vector<Link> links(size_t(chains) * 3);
    std::vector<JobHandle> ends(static_cast<size_t>(chains));
    for (int c = 0; c < chains; ++c)
    {
        JobHandle previous;
        for (int k = 0; k < 3; ++k)
        {
            Link& link = links[size_t(c * 3 + k)];
            // Gives 1 to 7 indices; chain 5, link 1 gets 1 + 6 % 7 = 7.
            link.work.count = 1 + (c + k) % 7;
            link.previous = k > 0 ? &links[size_t(c * 3 + k - 1)] : nullptr;
            JobHandle handle;
            uint32_t flags = (c + k) % 2 == 0 ? kJobFlagDeferred : kJobFlagStartNow;
            m_Queue->SubmitParallelJob(handle, ParallelWork::Run, &link.work, link.work.count, previous,
                                       Link::Combine, flags);
            // The handle of a middle link is not waited on; it lives on as the dependency of the
            // next link.
            previous = handle;
        }
        ends[size_t(c)] = previous;
    }
    // The end of a chain depends on the links before it, so one wait per chain is enough.
    for (JobHandle& end : ends)
        m_Queue->WaitForJob(end);
    for (Link& link : links)
    {
        ASSERT_EQ(link.work.combines.load(), 1);
        ASSERT_EQ(link.orderErrors.load(), 0);
        for (int i = 0; i < link.work.count; ++i)
            ASSERT_EQ(link.work.hits[i].load(), 1);
    }
}

TEST_P(JobQueueTest, ManyThreadsSubmitAndWaitAtOnce)
{
    std::atomic<int> counter{0};
    std::vector<std::unique_ptr<Thread>> threads;
    // Shared by the four threads and kept alive by the WaitForExit calls below.
    struct Context
    {
        JobQueue* queue;
        std::atomic<int>* counter;
    } context{m_Queue.get(), &counter};
    for (int t = 0; t < 4; ++t)
    {
        threads.push_back(std::make_unique<Thread>());
        threads.back()->Run(
            [](void* user) -> void*
            {
                Context* c = static_cast<Context*>(user);
                for (int i = 0; i < 300; ++i)
                {
                    JobHandle handle;
                    c->queue->SubmitJob(handle, Increment, c->counter, JobHandle{},
                                        i % 3 == 0 ? kJobFlagStartNow : kJobFlagDeferred);
                    c->queue->WaitForJob(handle);
                }
                return nullptr;
            },
            &context);
    }
    for (auto& thread : threads)
        thread->WaitForExit();
    EXPECT_EQ(counter.load(), 1200);
}

TEST(JobQueue, WithoutWorkersWaitingMovesOneDeferredGroupPerCall)
{
    JobQueue queue(0, -1, "Test Jobs", "Test Worker");
    std::atomic<int> counter{0};
    JobHandle first, second, third;
    queue.SubmitJob(first, Increment, &counter, JobHandle{}, kJobFlagDeferred);
    queue.SubmitJob(second, Increment, &counter, JobHandle{}, kJobFlagDeferred);
    queue.SubmitJob(third, Increment, &counter, JobHandle{}, kJobFlagDeferred);
    EXPECT_EQ(counter.load(), 0);
    // Waiting on the third runs it here and moves the first deferred group
    // onto the ready stack; the next helping call runs it.
    queue.WaitForJob(third);
    EXPECT_EQ(counter.load(), 1);
    EXPECT_TRUE(queue.IsJobDone(third));
    EXPECT_FALSE(queue.IsJobDone(first));
    EXPECT_TRUE(queue.ExecuteOneJob());
    EXPECT_TRUE(queue.IsJobDone(first));
    EXPECT_EQ(counter.load(), 2);
    // The second group is still deferred, so this wait has to start it and run it here.
    queue.WaitForJob(second);
    EXPECT_EQ(counter.load(), 3);
}

// Workers asleep when a list comes in wake one another: the submitter wakes
// one and the woken pass the rest on. Each job of the list holds its worker
// until every job has started, which only as many awake workers can do; a
// wake lost on the way leaves the jobs waiting out their deadline.
struct Rendezvous
{
    std::atomic<int> arrived{0};
    // Counted after a timeout as well, or the submitting loop would spin for ever.
    std::atomic<int> finished{0};
    std::atomic<int> timedOut{0};
    int expected = 0;
};

void MeetTheOthers(void* data)
{
    auto& rendezvous = *static_cast<Rendezvous*>(data);
    // Arrives before it waits, or no job would ever see the full count.
    rendezvous.arrived.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rendezvous.arrived.load() < rendezvous.expected)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            rendezvous.timedOut.fetch_add(1);
            break;
        }
        Thread::Sleep(0);
    }
    rendezvous.finished.fetch_add(1);
}

TEST(JobQueue, SleepingWorkersAllWakeForAListOfAsManyJobs)
{
    constexpr int kWorkers = 4;
    JobQueue queue(kWorkers, -1, "Test Jobs", "Test Worker");
    for (int round = 0; round < 5; ++round)
    {
        // Long enough for the workers to have gone to sleep.
        Thread::Sleep(0.02);
        // New for each round; the jobs hold its address, so it must live until the wait at the end
        // of the round.
        Rendezvous rendezvous;
        rendezvous.expected = kWorkers;
        JobDescription jobs[kWorkers];
        for (JobDescription& job : jobs)
            job = JobDescription{MeetTheOthers, &rendezvous};
        JobHandle handle;
        queue.SubmitJobList(handle, jobs, kWorkers, JobHandle{}, kJobFlagStartNow);
        // Not waiting on the handle: a waiting thread would run a job itself.
        while (rendezvous.finished.load() < kWorkers)
            Thread::Sleep(0.001);
        // finished is raised inside the jobs, so the group itself may still be closing; the wait
        // settles that before the round ends.
        queue.WaitForJob(handle);
        EXPECT_EQ(rendezvous.timedOut.load(), 0) << "round " << round;
    }
}

TEST(JobQueue, ShutdownLeavesReadyJobsUnrun)
{
    std::atomic<int> counter{0};
    {
        JobQueue queue(0, -1, "Test Jobs", "Test Worker");
        JobHandle handle;
        // Ready at once, but without workers no thread takes it before Shutdown, and nothing waits
        // on the handle.
        queue.SubmitJob(handle, Increment, &counter, JobHandle{}, kJobFlagStartNow);
        queue.Shutdown();
    }
    EXPECT_EQ(counter.load(), 0);
}

TEST(JobQueue, WorkersCarryTheQueueThreadNameAndProcessorMasks)
{
    JobQueue queue(3, 30, "Test Jobs", "Test Worker Thread");
    ASSERT_EQ(queue.GetWorkerCount(), 3);
    // Worker i is bound to processor 30 + i, wrapped at 32: 30, 31, 0. Bit 31 is shifted as
    // unsigned, since its value does not fit a positive int.
    const int masks[] = {1 << 30, int(1u << 31), 1 << 0};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(queue.GetWorker(i)->GetName(), "Test Worker Thread");
        EXPECT_EQ(queue.GetWorker(i)->GetProcessor(), masks[i]);
    }
}

TEST(JobBatch, StartsItsGroupsInBatchesAndTheRestOnDestruction)
{
    JobQueue queue(0, -1, "Test Jobs", "Test Worker");
    std::atomic<int> counter{0};
    JobHandle handles[3];
    {
        JobBatch batch(&queue);
        // Batches of two: the first group is held back, the second fills the batch and both go to
        // the queue, and the third waits for the destructor.
        batch.Init(0, 2);
        batch.SubmitJob(handles[0], Increment, &counter);
        EXPECT_EQ(queue.GetPendingJobs(), 0);
        batch.SubmitJob(handles[1], Increment, &counter);
        EXPECT_EQ(queue.GetPendingJobs(), 2);
        EXPECT_EQ(batch.GetCount(), 0);
        batch.SubmitJob(handles[2], Increment, &counter);
        EXPECT_EQ(queue.GetPendingJobs(), 2);
    }
    EXPECT_EQ(queue.GetPendingJobs(), 3);
    for (JobHandle& handle : handles)
        queue.WaitForJob(handle);
    while (queue.ExecuteOneJob())
    {
    }
    EXPECT_EQ(counter.load(), 3);
}

TEST(JobBatch, BatchJobsRunAfterTheirDependency)
{
    JobQueue queue(2, -1, "Test Jobs", "Test Worker");
    OrderLog log;
    Tagged first{&log, 1}, second{&log, 2};
    JobHandle a, b;
    {
        JobBatch batch(&queue);
        // With -1 no number of groups starts the batch by itself here, so two submits leave the
        // queue empty until KickJobs.
        batch.Init(kJobFlagNoDefault, -1);
        batch.SubmitJob(a, Tagged::Run, &first);
        // The handle a is usable as a dependency although its group is still held in the batch.
        batch.SubmitJob(b, Tagged::Run, &second, a);
        EXPECT_EQ(queue.GetPendingJobs(), 0);
        batch.KickJobs();
    }
    queue.WaitForJob(b);
    queue.WaitForJob(a);
    ASSERT_EQ(log.next.load(), 2);
    EXPECT_EQ(log.order[0], 1);
    EXPECT_EQ(log.order[1], 2);
}

class GlobalJobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateJobQueue(); }
    void TearDown() override { DestroyJobQueue(); }
};

TEST_F(GlobalJobQueueTest, HasOneWorkerFewerThanTheAllowedProcessors)
{
    // Eight allowed processors give 7 workers; 200 would give 199 and are capped at 128.
    EXPECT_EQ(GetJobWorkerCount(), std::min(GetAllowedProcessorCount() - 1, 128));
    EXPECT_STREQ(GetJobQueue()->GetGroupName(), "Tavro Job System");
    EXPECT_STREQ(GetJobQueue()->GetThreadName(), "Worker Thread");
}

// A process started on a few processors (as taskset starts it) sizes both
// pools from them, not from the processors online: the child is this program
// started again on the first allowed processors, and its exit code says
// whether its pools match.
TEST(JobQueueWorkers, FollowTheProcessorsTheProcessMayUse)
{
    // In this style the child runs the program anew instead of continuing from a fork, so no
    // threads or queues of this process carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int cores : {1, 2, 3})
    {
        // Applied before the child is started, because the child takes over the processor limits
        // of its parent.
        ScopedCores limit(cores);
        if (!limit.Applied() || limit.Cores() != cores)
            continue; // fewer processors allowed than the case needs
        SCOPED_TRACE(cores);
        // The child starts both pools: with 1 core that is 0 job workers and 1 background worker.
        // _Exit ends it without running destructors, so the pools are not torn down first.
        EXPECT_EXIT(
            {
                CreateJobQueue();
                int workers = GetJobWorkerCount();
                int background = BackgroundJobQueue::Get().GetQueue()->GetWorkerCount();
                std::_Exit(workers == cores - 1 && background == cores ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(GlobalJobQueueTest, CombinedHandleIsDoneOnlyAfterEveryListedGroup)
{
    ParallelWork works[3];
    JobHandle slot;
    // The slot holds a list with room for three until CombineJobHandles turns it into one handle
    // that can be waited on.
    CreateJobHandleList(slot, 3);
    for (ParallelWork& work : works)
    {
        work.count = 8;
        JobHandleList::AddParallelJob(slot, ParallelWork::Run, &work, 8, JobHandle{}, ParallelWork::Combine,
                                      kJobFlagDeferred);
    }
    CombineJobHandles(slot, kJobFlagDeferred);
    ASSERT_FALSE(slot.IsEmpty());
    WaitForJob(slot);
    for (ParallelWork& work : works)
        EXPECT_EQ(work.combines.load(), 1);
}

TEST(BackgroundJobQueue, RunsJobsOnLowPriorityWorkersAndCallbacksInOrder)
{
    BackgroundJobQueue& background = BackgroundJobQueue::Get();
    ASSERT_FALSE(background.IsStopped());
    JobQueue* queue = background.GetQueue();
    EXPECT_STREQ(queue->GetGroupName(), "Background Workers");
    EXPECT_EQ(queue->GetWorker(0)->GetPriority(), 0);
    EXPECT_STREQ(queue->GetWorker(0)->GetName(), "BackgroundWorker");

    std::atomic<int> counter{0};
    JobHandle handle;
    background.ScheduleJob(handle, Increment, &counter);
    queue->WaitForJob(handle);
    EXPECT_EQ(counter.load(), 1);

    // Static, so that the lambda can use it without a capture; cleared because its content would
    // outlast one run of the test.
    static std::vector<int> order;
    order.clear();
    // The number itself travels in the user pointer, so nothing has to be kept alive for the
    // callback.
    for (intptr_t i = 1; i <= 3; ++i)
        background.QueueMainThreadCallback([](void* user)
                                           { order.push_back(int(reinterpret_cast<intptr_t>(user))); },
                                           reinterpret_cast<void*>(i));
    background.ExecuteMainThreadCallbacks();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // The first call used up the callbacks, so a second one adds nothing.
    background.ExecuteMainThreadCallbacks();
    EXPECT_EQ(order.size(), 3u);
}
