// Monitors on many objects at once: exclusive, re-entrant, owned by the
// thread that entered, and still so when more objects are held at once than
// the lock table has room for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pravik/Exception.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Monitor.h"

namespace MonitorTests
{
namespace
{
using System::Threading::Monitor;

std::string Raised(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        return e.Get()->GetClass()->decl.name;
    }
    return "";
}

// Objects kept alive by the test (the collector does not see the vector).
struct Objects
{
    explicit Objects(size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            items.push_back(pravik::New<pravik::Object>());
            handles.push_back(pravik::GCHandleNew(items.back(), pravik::GCHandleKind::Normal));
        }
    }
    ~Objects()
    {
        for (uint32_t h : handles)
            pravik::GCHandleFree(h);
    }
    std::vector<pravik::Object*> items;
    std::vector<uint32_t> handles;
};

TEST(Monitor, ThreadsOnSeveralObjectsEachKeepTheirObjectsCountsExact)
{
    Objects gates(7);
    std::vector<int> counts(gates.items.size(), 0); // each guarded by its gate alone
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 4000; ++i)
                {
                    size_t which = static_cast<size_t>(i * (t + 1)) % gates.items.size();
                    System::Threading::Lock held(gates.items[which]);
                    System::Threading::Lock again(gates.items[which]);
                    ++counts[which];
                }
            });
    for (auto& t : threads)
        t.join();
    int total = 0;
    for (int c : counts)
        total += c;
    EXPECT_EQ(total, 16000);
}

// Waiters sleep at once on a held lock: with more threads than one release
// wakes at a time, every waiter still gets in (none sleeps on past the last
// release) and no two are ever inside together.
TEST(Monitor, ManyThreadsOnOneObjectAllGetInOneAtATime)
{
    Objects gate(1);
    pravik::Object* g = gate.items[0];
    constexpr int kThreads = 6;
    constexpr int kEach = 20000;
    int count = 0; // guarded by the gate
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    System::Threading::Lock held(g);
                    if (inside.fetch_add(1, std::memory_order_relaxed) != 0)
                        overlaps.fetch_add(1, std::memory_order_relaxed);
                    ++count;
                    inside.fetch_sub(1, std::memory_order_relaxed);
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(count, kThreads * kEach);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_FALSE(Monitor::IsEntered(g));
}

TEST(Monitor, MoreObjectsHeldAtOnceThanTheTableHoldsStayHeldAndAreFreedWhole)
{
    Objects gates(5000);
    for (pravik::Object* gate : gates.items)
        Monitor::Enter(gate);
    for (pravik::Object* gate : gates.items)
        ASSERT_TRUE(Monitor::IsEntered(gate));

    std::atomic<int> taken{0};
    std::thread other(
        [&]
        {
            for (pravik::Object* gate : gates.items)
                taken += Monitor::TryEnter(gate) ? 1 : 0;
        });
    other.join();
    EXPECT_EQ(taken.load(), 0);

    for (pravik::Object* gate : gates.items)
        Monitor::Exit(gate);
    std::thread after(
        [&]
        {
            for (pravik::Object* gate : gates.items)
                if (Monitor::TryEnter(gate))
                {
                    ++taken;
                    Monitor::Exit(gate);
                }
        });
    after.join();
    EXPECT_EQ(taken.load(), 5000);
    for (pravik::Object* gate : gates.items)
        EXPECT_FALSE(Monitor::IsEntered(gate));
}

TEST(Monitor, OnlyTheHoldingThreadLeavesAndAWaiterGetsTheLockWhenItIsLeft)
{
    Objects gate(1);
    pravik::Object* g = gate.items[0];
    EXPECT_EQ(Raised([&] { Monitor::Exit(g); }), "SynchronizationLockException");
    EXPECT_EQ(Raised([] { Monitor::Enter(nullptr); }), "ArgumentNullException");

    Monitor::Enter(g);
    std::string fromOther;
    std::thread thief([&] { fromOther = Raised([&] { Monitor::Exit(g); }); });
    thief.join();
    EXPECT_EQ(fromOther, "SynchronizationLockException");
    EXPECT_TRUE(Monitor::IsEntered(g));

    std::atomic<bool> entered{false};
    std::thread waiter(
        [&]
        {
            Monitor::Enter(g);
            entered = true;
            Monitor::Exit(g);
        });
    // The waiter cannot get in while this thread holds the lock, however long it tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    Monitor::Exit(g);
    waiter.join();
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(Monitor::IsEntered(g));
}

} // namespace
} // namespace MonitorTests
