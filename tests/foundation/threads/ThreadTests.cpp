/*
 * Exercises threads from start to join, including names, priorities, quit requests and a thread
 * that joins itself, and then the counting semaphore and the monotonic clock. Entry functions are
 * plain function pointers, so each test hands its state over through the user pointer. That state
 * lives on the test's stack, which is why the test waits for the thread to end before leaving
 * scope. Errors are read back through a report capture, and scheduler calls through a fake
 * platform.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/foundation/allocators/StackAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MonotonicClock.h"
#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/Thread.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Stands in for a device scheduler whose normal priority is 31 in a 0..63 range
// and records every priority the engine sets.
class FakeScheduling : public ThreadSchedulingPlatform
{
public:
    // Hands back the priority last set, so the engine can see when a request would change nothing.
    // One value stands for all threads.
    bool GetSchedule(pthread_t, int& policy, int& priority) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        policy = 1;
        priority = current;
        return true;
    }
    void SetSchedulePriority(pthread_t, int, int priority) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = priority;
        set.push_back(priority);
    }
    int GetMinimumPriority(int) override { return 0; }
    int GetMaximumPriority(int) override { return 63; }

    // Guards current and set; the priority test locks it as well while its thread is running.
    std::mutex mutex;
    int current = 31;
    // Logs each call in order, so a test can tell a repeated value from no call at all.
    std::vector<int> set;
};

// Expects the Thread itself as user and returns only once quit is signalled. The tests rely on
// WaitForExit to raise that signal, otherwise the join would never finish.
void* WaitForQuit(void* user)
{
    Thread* self = static_cast<Thread*>(user);
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.001);
    return nullptr;
}
} // namespace

TEST(Thread, EntryThatReturnsAtOnceIsJoinedWithoutError)
{
    ReportCapture capture;
    Thread never;
    never.WaitForExit(); // never started: nothing happens
    Thread thread;
    std::atomic<int> ran{0};
    thread.Run(
        [](void* user) -> void*
        {
            static_cast<std::atomic<int>*>(user)->store(1);
            return nullptr;
        },
        &ran);
    // The entry may have returned long before this call; the join must still succeed and report
    // nothing.
    thread.WaitForExit();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(capture.Reports().empty());
}

TEST(Thread, QuitRequestReachesTheEntryFunction)
{
    Thread thread;
    thread.Run(WaitForQuit, &thread);
    // Holds without a race, because the entry cannot return before quit is signalled.
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(1);
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, JoiningItselfIsReportedWithTheName)
{
    ReportCapture capture;
    struct Context
    {
        Thread thread;
        std::atomic<bool> started{false};
    } context;
    context.thread.SetName("Selfish");
    context.thread.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            while (!c->started.load())
                Thread::Sleep(0); // until Run has returned on the main thread
            c->thread.WaitForExit(0);
            return nullptr;
        },
        &context);
    context.started.store(true);
    // Polls instead of joining, so the thread's own attempt is the one join made before the
    // reports are read.
    while (context.thread.IsRunning())
        Thread::Sleep(0.001);
    auto reports = capture.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].message, "***Thread 'Selfish' tried to join itself!***");
    EXPECT_EQ(reports[0].mode, 1u);
    // rfind with position 0 tests for a prefix; the error text after it is left unchecked.
    EXPECT_EQ(reports[1].message.rfind("Error joining threads: ", 0), 0u);
}

TEST(Thread, PlatformSeesFifteenCharactersAndTheEngineKeepsTheWholeName)
{
    struct Seen
    {
        char platformName[32] = {};
    } seen;
    Thread thread;
    thread.SetName("Background Workers Thread");
    thread.Run(
        [](void* user) -> void*
        {
            // Linux limits a thread name to 15 characters plus the terminator. The 32-byte buffer
            // is larger, so the cut seen here is not the test's own.
            pthread_getname_np(pthread_self(), static_cast<Seen*>(user)->platformName, 32);
            return nullptr;
        },
        &seen);
    thread.WaitForExit();
    EXPECT_STREQ(seen.platformName, "Background Work");
    EXPECT_STREQ(thread.GetName(), "Background Workers Thread");
}

TEST(Thread, EngineThreadsOwnAStackAllocatorWhileTheyRun)
{
    struct Seen
    {
        size_t blockSize = 0;
    } seen;
    Thread thread;
    thread.Run(
        [](void* user) -> void*
        {
            // Runs on the new thread because the allocator belongs to the calling thread; the size
            // is copied out for the check after the join.
            static_cast<Seen*>(user)->blockSize =
                GetMemoryManager().GetThreadStackAllocator()->GetBlockSize();
            return nullptr;
        },
        &seen);
    thread.WaitForExit();
    EXPECT_EQ(seen.blockSize, 64u * 1024);
}

TEST(Thread, PrioritiesMapOntoTheSchedulerRange)
{
    FakeScheduling scheduling;
    SetThreadSchedulingPlatform(&scheduling);
    // 0 maps to the minimum, 2 to the initial 31, 4 to the maximum, and 1 to halfway below normal:
    // (0 + 31) / 2 = 15. The row for 2 comes last and brings the fake back to 31, so the later
    // drop to 0 is a real change that gets recorded.
    const struct
    {
        int priority;
        int expected;
    } rows[] = {{0, 0}, {1, 15}, {4, 63}, {2, 31}};
    Thread thread;
    thread.Run(WaitForQuit, &thread);
    EXPECT_EQ(thread.GetInitialPriority(), 31);
    for (const auto& row : rows)
    {
        thread.SetPriority(row.priority);
        // Scoped to one pass: SetPriority takes the same non-recursive mutex in the fake, so
        // holding it into the next pass would deadlock.
        std::lock_guard<std::mutex> lock(scheduling.mutex);
        EXPECT_EQ(scheduling.current, row.expected) << row.priority;
    }
    thread.WaitForExit();

    // Set before Run: applied as the thread starts. Priority 2 leaves the
    // scheduler alone, and no call is made when nothing would change.
    scheduling.set.clear();
    Thread lowest;
    lowest.SetPriority(0);
    lowest.Run(WaitForQuit, &lowest);
    lowest.WaitForExit();
    Thread normal;
    normal.Run(WaitForQuit, &normal);
    normal.WaitForExit();
    // The fake is a local object, so it is uninstalled before it goes out of scope and after its
    // threads have been joined.
    SetThreadSchedulingPlatform(nullptr);
    // The single entry is from lowest; normal added none.
    EXPECT_EQ(scheduling.set, std::vector<int>{0});
}

TEST(Semaphore, SignalsCountAndResetDiscardsThem)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal(); // both return at once: two signals were counted

    // After a reset the earlier signal is gone: the waiter wakes only after
    // the signal given once the flag is set.
    semaphore.Signal();
    semaphore.Reset();
    std::atomic<bool> signalled{false};
    std::atomic<bool> sawFlag{false};
    Thread waiter;
    struct Context
    {
        Semaphore* semaphore;
        std::atomic<bool>* signalled;
        std::atomic<bool>* sawFlag;
    } context{&semaphore, &signalled, &sawFlag};
    waiter.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            c->semaphore->WaitForSignal();
            c->sawFlag->store(c->signalled->load());
            return nullptr;
        },
        &context);
    // Gives the waiter time to block. A signal that survived the reset would let it through now,
    // while the flag is still false.
    Thread::Sleep(0.01);
    // The flag is set before the signal, so a waiter woken by that signal reads true; in the other
    // order it could read false.
    signalled.store(true);
    semaphore.Signal();
    waiter.WaitForExit();
    EXPECT_TRUE(sawFlag.load());
}

TEST(MonotonicClock, NeverGoesBack)
{
    double previous = GetMonotonicTimeSeconds();
    EXPECT_GE(previous, 0.0);
    for (int i = 0; i < 1000; ++i)
    {
        double now = GetMonotonicTimeSeconds();
        // Equal readings are allowed, since two calls can fall within one tick of the clock.
        ASSERT_GE(now, previous);
        previous = now;
    }
}
