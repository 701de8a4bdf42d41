/*
 * Tests the weak pointer and the shared reference count under it. A target and its weak pointers
 * share one counted record, which the target detaches from when it dies, so that later reads give
 * null. The last test releases one shared object from several threads and counts its destructions.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/foundation/utility/WeakPtr.h"

namespace
{
// A target that owns its weak-pointer record, as voices and sound handles do.
struct Target
{
    // The new record starts with a count of 1, which is the target's own reference.
    explicit Target(int value) : value(value), shared(WeakPtr<Target>::SharedData::Create(this, kMemDefault))
    {
    }
    // Makes the weak pointers read null and gives up the target's reference; the record itself
    // lives on while other references remain.
    ~Target() { shared->DetachTarget(); }
    WeakPtr<Target> GetWeakPtr() { return WeakPtr<Target>(shared); }

    int value;
    WeakPtr<Target>::SharedData* shared;
};

int g_Destroyed = 0;
struct Counted : ThreadSharedObject
{
    ~Counted() override { ++g_Destroyed; }
};
} // namespace

TEST(WeakPtr, ReadsNullOnceTheTargetIsGone)
{
    WeakPtr<Target> weak;
    EXPECT_EQ(weak.Get(), nullptr);
    {
        Target target(7);
        weak = target.GetWeakPtr();
        EXPECT_EQ(weak->value, 7);
        EXPECT_EQ(weak.GetSharedData()->GetRefCount(), 2);
        WeakPtr<Target> copy = weak;
        EXPECT_EQ(copy.GetSharedData()->GetRefCount(), 3);
    }
    // The record outlives the target while a WeakPtr holds it.
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak);
    // The count was 3 inside the block; the copy and then the target each gave up one.
    EXPECT_EQ(weak.GetSharedData()->GetRefCount(), 1);
    EXPECT_EQ(weak.GetSharedData()->GetLabel(), kMemDefault);
    weak.Reset();
    EXPECT_EQ(weak.GetSharedData(), nullptr);
}

TEST(WeakPtr, AssignmentKeepsCountsBalanced)
{
    Target a(1), b(2);
    WeakPtr<Target> x = a.GetWeakPtr();
    WeakPtr<Target> y = b.GetWeakPtr();
    x = y;
    EXPECT_EQ(a.shared->GetRefCount(), 1);
    // The three references are b's own, x and y. Assigning to x also released a's record, which is
    // back to 1.
    EXPECT_EQ(b.shared->GetRefCount(), 3);
    const WeakPtr<Target>& same = x;
    x = same; // self-assignment keeps the count
    EXPECT_EQ(b.shared->GetRefCount(), 3);
    // The move hands over x's reference, so the count does not change.
    WeakPtr<Target> z = std::move(x);
    EXPECT_EQ(b.shared->GetRefCount(), 3);
    EXPECT_EQ(z->value, 2);
}

TEST(ThreadSharedObject, LastReleaseFromAnyThreadDestroysOnce)
{
    g_Destroyed = 0;
    Counted* shared = TavroNew<Counted>(kMemDefault);
    const int kThreads = 4, kReferencesPerThread = 1000;
    for (int i = 0; i < kThreads * kReferencesPerThread; ++i)
        shared->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [shared]
            {
                for (int i = 0; i < kReferencesPerThread; ++i)
                    ThreadSharedObject::Release(shared, kMemDefault);
            });
    for (std::thread& thread : threads)
        thread.join();
    // The object starts with one reference, 4000 are added and the threads release 4000, so one is
    // left. The counter is a plain int and is read here after the joins.
    EXPECT_EQ(g_Destroyed, 0);
    EXPECT_EQ(shared->GetRefCount(), 1);
    ThreadSharedObject::Release(shared, kMemDefault);
    EXPECT_EQ(g_Destroyed, 1);
}
