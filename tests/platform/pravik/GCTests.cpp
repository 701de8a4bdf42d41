// GC handles, collection and thread attachment.
#include <gtest/gtest.h>

#include <gc/gc.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Fixture.h"
#include "platform/pravik/GCHandle.h"
#include "platform/pravik/Gc.h"

namespace
{

// Makes an object in a frame that is gone when the caller collects, so only
// the handle can keep it alive.
__attribute__((noinline)) uint32_t HandleToFreshEnemy(bool weak, int32_t health)
{
    auto* e = pravik::New<game::Enemy>();
    e->m_Health = health;
    e->m_Name = pravik::Str("held");
    return weak ? pravik_gchandle_new_weakref(e) : pravik_gchandle_new(e, true);
}

__attribute__((noinline)) void ClobberStack()
{
    volatile char buffer[16384];
    for (size_t i = 0; i < sizeof(buffer); ++i)
        buffer[i] = 0;
}

TEST(GCHandles, StrongHandlesKeepObjectsAliveAcrossCollections)
{
    std::vector<uint32_t> handles;
    for (int i = 0; i < 100; ++i)
        handles.push_back(HandleToFreshEnemy(false, i));
    ClobberStack();
    for (int round = 0; round < 3; ++round)
    {
        pravik_gc_collect();
        for (int i = 0; i < 5000; ++i)
            pravik::New<game::Enemy::Loot>();
    }
    for (int i = 0; i < 100; ++i)
    {
        auto* e = static_cast<game::Enemy*>(pravik_gchandle_get_target(handles[i]));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_Health, i);
        EXPECT_EQ(e->m_Name->ToUtf8(), "held");
    }
    for (uint32_t h : handles)
        pravik_gchandle_free(h);
}

TEST(GCHandles, FreedAndZeroHandlesReadAsNull)
{
    EXPECT_EQ(pravik_gchandle_get_target(0), nullptr);
    pravik_gchandle_free(0); // ignored
    auto* e = pravik::New<game::Enemy>();
    uint32_t h = pravik_gchandle_new(e, true);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(pravik_gchandle_get_target(h), e);
    pravik_gchandle_free(h);
    EXPECT_EQ(pravik_gchandle_get_target(h), nullptr);
    // A new handle reusing the slot does not revive the old value.
    uint32_t again = pravik_gchandle_new(pravik::New<game::Enemy>(), true);
    EXPECT_NE(again, h);
    EXPECT_EQ(pravik_gchandle_get_target(h), nullptr);
    pravik_gchandle_free(again);
    pravik_gchandle_free(again); // a second free is harmless
}

TEST(GCHandles, WeakHandlesClearOnceTheObjectIsCollected)
{
    uint32_t strong = HandleToFreshEnemy(false, 1);
    uint32_t weakToHeld = pravik_gchandle_new_weakref(pravik_gchandle_get_target(strong));
    std::vector<uint32_t> weak;
    for (int i = 0; i < 50; ++i)
        weak.push_back(HandleToFreshEnemy(true, i));
    ClobberStack();
    pravik_gc_collect();
    pravik_gc_collect();
    int cleared = 0;
    for (uint32_t h : weak)
        cleared += pravik_gchandle_get_target(h) == nullptr;
    // The collector is conservative: a stray word may keep an object or two.
    EXPECT_GE(cleared, 45);
    EXPECT_EQ(pravik_gchandle_get_target(weakToHeld), pravik_gchandle_get_target(strong));
    for (uint32_t h : weak)
        pravik_gchandle_free(h);
    pravik_gchandle_free(weakToHeld);
    pravik_gchandle_free(strong);
}

std::atomic<int> g_finalized{0};

// A class whose C++ destructor must run when it is collected.
class Tracked : public pravik::Object
{
    PRAVIK_OBJECT(Tracked, pravik::Object)
public:
    ~Tracked() override { ++g_finalized; }
    Tracked* m_Self; // a reference to itself does not stop finalization
};

} // namespace

PRAVIK_DEFINE_CLASS(Tracked, {.image = "Assembly - Game.dll", .name = "Tracked", .needsFinalizer = true});

namespace
{

__attribute__((noinline)) void MakeTracked(int n)
{
    for (int i = 0; i < n; ++i)
    {
        auto* t = pravik::New<Tracked>();
        t->m_Self = t;
    }
}

// Pairs that reach each other, as a style and its slot wrappers do.
__attribute__((noinline)) void MakeTrackedCycles(int pairs)
{
    for (int i = 0; i < pairs; ++i)
    {
        auto* a = pravik::New<Tracked>();
        auto* b = pravik::New<Tracked>();
        a->m_Self = b;
        b->m_Self = a;
    }
}

TEST(Finalizers, ObjectsThatReachEachOtherAreFinalisedToo)
{
    g_finalized = 0;
    MakeTrackedCycles(50);
    ClobberStack();
    for (int i = 0; i < 3 && g_finalized < 90; ++i)
        pravik_gc_collect();
    EXPECT_GE(g_finalized.load(), 90);
    EXPECT_LE(g_finalized.load(), 100);
}

TEST(Finalizers, RunForUnreachableObjectsOfClassesThatNeedThem)
{
    g_finalized = 0;
    MakeTracked(100);
    ClobberStack();
    for (int i = 0; i < 3 && g_finalized < 90; ++i)
        pravik_gc_collect();
    EXPECT_GE(g_finalized.load(), 90);
    EXPECT_LE(g_finalized.load(), 100);
}

// Threads and collections. A collection stops every attached thread with a
// signal, except threads that told the collector they are blocked (their
// stacks are scanned from where they blocked). Under ThreadSanitizer a thread
// takes a signal only in its own code or a blocking wait, never while it
// waits for a lock inside the sanitizer's runtime, and only one per wait; so
// no thread here waits unblocked (for the collector's lock, a join, an event)
// while another may collect.

// Runs `work` with this (attached) thread marked blocked.
template <class Work> void Blocked(Work work)
{
    GC_do_blocking(
        [](void* w) -> void*
        {
            (*static_cast<Work*>(w))();
            return nullptr;
        },
        &work);
}

// A one-shot event.
class Event
{
public:
    void Set()
    {
        std::lock_guard lock(m_Mutex);
        m_Set = true;
        m_Changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Set; });
    }
    // Waits without blocking: the thread stays one that a collection stops
    // with a signal.
    void Poll()
    {
        for (;;)
        {
            {
                std::lock_guard lock(m_Mutex);
                if (m_Set)
                    return;
            }
            std::this_thread::yield();
        }
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Set = false;
};

// Runs `work` on a new thread, which starts it once this thread is blocked
// waiting for its end.
template <class Work> void OnAWorker(Work work)
{
    Event blocked;
    std::thread worker(
        [&]
        {
            blocked.Wait();
            work();
        });
    Blocked(
        [&]
        {
            blocked.Set();
            worker.join();
        });
}

TEST(Threads, AttachIsIdempotentAndDetachForgetsTheThread)
{
    PravikThread* main = pravik_thread_current();
    ASSERT_NE(main, nullptr); // attached by pravik_init
    EXPECT_EQ(pravik_thread_attach(pravik_domain_get()), main);
    bool sawNullBefore = false, sawSameTwice = false, sawNullAfter = false;
    int32_t health = 0;
    OnAWorker(
        [&]
        {
            sawNullBefore = pravik_thread_current() == nullptr;
            PravikThread* t = pravik_thread_attach(pravik_domain_get());
            sawSameTwice = pravik_thread_attach(pravik_domain_get()) == t && pravik_thread_current() == t;
            // Managed work on the attached thread, across a collection.
            auto* e = pravik::New<game::Enemy>();
            for (int i = 0; i < 2000; ++i)
                pravik::New<game::Enemy::Loot>();
            pravik_gc_collect();
            health = e->TakeDamage(1);
            pravik_thread_detach(t);
            sawNullAfter = pravik_thread_current() == nullptr;
        });
    EXPECT_TRUE(sawNullBefore);
    EXPECT_TRUE(sawSameTwice);
    EXPECT_TRUE(sawNullAfter);
    EXPECT_EQ(health, 99);
}

TEST(Threads, ObjectsOnAnAttachedThreadsStackSurviveCollectionsFromAnother)
{
    Event started, ready, collected;
    bool intact = false;
    std::thread worker(
        [&]
        {
            started.Wait();
            pravik_thread_attach(pravik_domain_get());
            auto* list = pravik::Array<game::Enemy*>::New(64);
            for (int i = 0; i < 64; ++i)
            {
                (*list)[i] = pravik::New<game::Enemy>();
                (*list)[i]->m_Health = i;
            }
            ready.Set();
            // Running, not blocked: the collection stops this thread and
            // scans its stack and registers as they are.
            collected.Poll();
            intact = true;
            for (int i = 0; i < 64; ++i)
                intact = intact && (*list)[i]->m_Health == i;
            // Reuse freed memory: a collected element would now be overwritten.
            for (int i = 0; i < 64; ++i)
                intact = intact && pravik::New<game::Enemy>()->m_Health == 100;
            for (int i = 0; i < 64; ++i)
                intact = intact && (*list)[i]->m_Health == i;
        });
    Blocked(
        [&]
        {
            started.Set();
            ready.Wait();
        });
    pravik_gc_collect();
    Blocked(
        [&]
        {
            collected.Set();
            worker.join(); // the thread detaches itself on exit
        });
    EXPECT_TRUE(intact);
}

// An attached thread takes small blocks from its own free lists. The blocks
// still waiting in a list are reachable through it, so a collection never
// hands them out a second time; every block comes out zeroed and large enough.
TEST(Allocation, ThreadFreeListBlocksSurviveCollectionsAndComeOutZeroed)
{
    constexpr int kRounds = 20;
    constexpr int kPerRound = 300;
    auto* kept = pravik::Array<pravik::Object*>::New(kRounds * kPerRound * 2);
    uint32_t handle = pravik_gchandle_new(kept, true);
    std::set<void*> seen;
    bool zeroed = true, sized = true, unique = true;
    int next = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < kPerRound; ++i)
        {
            // Enemies come from the thread's lists; blocks of the same size
            // from the collector's own path share the same pool of memory.
            auto* e = static_cast<game::Enemy*>(pravik_object_new(pravik::ClassOf<game::Enemy>()));
            zeroed = zeroed && e->m_Health == 0 && e->m_Name == nullptr && e->m_Loot == nullptr;
            sized = sized && GC_size(e) >= sizeof(game::Enemy);
            e->m_Health = next;
            void* raw = GC_MALLOC(sizeof(game::Enemy));
            unique = unique && seen.insert(e).second && seen.insert(raw).second;
            (*kept)[next++] = e;
            (*kept)[next++] = static_cast<pravik::Object*>(raw);
            // Garbage of the same size refills the lists from reclaimed blocks.
            for (int g = 0; g < 3; ++g)
                pravik::New<game::Enemy>();
        }
        pravik_gc_collect();
    }
    EXPECT_TRUE(zeroed);
    EXPECT_TRUE(sized);
    EXPECT_TRUE(unique);
    bool intact = true;
    for (int i = 0; i < next; i += 2)
        intact = intact && static_cast<game::Enemy*>((*kept)[i])->m_Health == i;
    EXPECT_TRUE(intact);
    pravik_gchandle_free(handle);
}

// A refill of an empty list takes several of the collector's lists, each a
// page's free blocks, and keeps the others waiting: objects of one size made
// in a row then run through whole pages one after another (a page's blocks
// never mixed with another's), each next page without asking the collector.
TEST(Allocation, ARefillRunsThroughSeveralWholePages)
{
    constexpr uintptr_t kPage = 4096;
    constexpr size_t kSize = 100;
    const size_t granules = (kSize + pravik::gc::g_extraBytes + 15) / 16;
    std::vector<uintptr_t> made;
    std::vector<size_t> waiting;
    OnAWorker(
        [&]
        {
            PravikThread* t = pravik_thread_attach(pravik_domain_get());
            // A new thread's list is empty: refilled. Then on through three of
            // the lists that wait.
            made.push_back(reinterpret_cast<uintptr_t>(pravik::gc::Alloc(kSize)));
            waiting.push_back(pravik::gc::WaitingListCount(granules, 0));
            while (waiting.back() >= 3 && waiting.size() < 10000 &&
                   pravik::gc::WaitingListCount(granules, 0) + 3 > waiting.front())
            {
                made.push_back(reinterpret_cast<uintptr_t>(pravik::gc::Alloc(kSize)));
                if (pravik::gc::WaitingListCount(granules, 0) != waiting.back())
                    waiting.push_back(pravik::gc::WaitingListCount(granules, 0));
            }
            pravik_thread_detach(t);
        });
    ASSERT_GE(waiting.front(), 3u) << "lists taken beside the first";
    // One fewer at each page: the waiting lists are used one at a time.
    ASSERT_EQ(waiting.size(), 4u);
    for (size_t i = 1; i < waiting.size(); ++i)
        EXPECT_EQ(waiting[i], waiting[i - 1] - 1);
    std::vector<uintptr_t> pages;
    for (uintptr_t block : made)
        if (pages.empty() || pages.back() != block / kPage)
            pages.push_back(block / kPage);
    std::set<uintptr_t> distinct(pages.begin(), pages.end());
    EXPECT_EQ(distinct.size(), pages.size()) << "a page's blocks come one after another";
    EXPECT_GE(distinct.size(), 4u) << made.size() << " blocks";
}

// A thread that detaches gives its lists back (what waited in them becomes
// garbage); attaching again gives it new lists, and objects made in between
// stay intact across collections.
TEST(Allocation, ThreadsGetNewListsEachTimeTheyAttach)
{
    bool ok = true;
    OnAWorker(
        [&]
        {
            auto* kept = static_cast<pravik::Array<game::Enemy*>*>(nullptr);
            uint32_t handle = 0;
            for (int cycle = 0; cycle < 4; ++cycle)
            {
                PravikThread* t = pravik_thread_attach(pravik_domain_get());
                if (kept == nullptr)
                {
                    kept = pravik::Array<game::Enemy*>::New(4);
                    handle = pravik_gchandle_new(kept, true);
                }
                (*kept)[cycle] = pravik::New<game::Enemy>();
                (*kept)[cycle]->m_Health = cycle;
                for (int g = 0; g < 1000; ++g)
                    pravik::New<game::Enemy>();
                pravik_gc_collect();
                pravik_thread_detach(t);
            }
            pravik_thread_attach(pravik_domain_get());
            pravik_gc_collect();
            for (int cycle = 0; cycle < 4; ++cycle)
                ok = ok && (*kept)[cycle]->m_Health == cycle;
            pravik_gchandle_free(handle);
        });
    EXPECT_TRUE(ok);
}

// Words that the collector scans (static data), holding only a pointer just
// past the end of an array.
void* g_pastTheEnd[50];

__attribute__((noinline)) uint32_t ArrayHeldPastItsEnd(int slot)
{
    auto* a = pravik::Array<pravik::Object*>::New(2);
    g_pastTheEnd[slot] = a->end();
    return pravik_gchandle_new_weakref(a);
}

// An instance fills its block exactly; an array or a string, whose elements a
// loop walks to one past the last, keeps the collector's extra byte, so that a
// pointer just past its end still keeps it alive.
TEST(Allocation, InstancesFillTheirBlocksAndArraysKeepTheirEndReachable)
{
    static_assert(sizeof(TavroEngine::Object) == 32);
    EXPECT_EQ(GC_size(pravik::New<TavroEngine::Object>()), 32u);
    EXPECT_EQ(GC_size(pravik_object_new(pravik::ClassOf<TavroEngine::Object>())), 32u);
    for (uint32_t n = 0; n < 8; ++n)
    {
        auto* refs = pravik::Array<pravik::Object*>::New(n);
        auto* ints = pravik::Array<int32_t>::New(n);
        EXPECT_GT(GC_size(refs),
                  size_t(reinterpret_cast<char*>(refs->end()) - reinterpret_cast<char*>(refs)));
        EXPECT_GT(GC_size(ints),
                  size_t(reinterpret_cast<char*>(ints->end()) - reinterpret_cast<char*>(ints)));
        System::String* text = pravik::Str(std::string(n, 'x').c_str());
        EXPECT_GT(GC_size(text), size_t(reinterpret_cast<const char*>(text->Chars() + text->Length() + 1) -
                                        reinterpret_cast<char*>(text)));
    }

    std::vector<uint32_t> weak;
    for (int i = 0; i < 50; ++i)
        weak.push_back(ArrayHeldPastItsEnd(i));
    ClobberStack();
    pravik_gc_collect();
    for (uint32_t h : weak)
        EXPECT_NE(pravik_gchandle_get_target(h), nullptr);
    // Without those pointers the arrays go (a stray word may keep one or two).
    for (void*& p : g_pastTheEnd)
        p = nullptr;
    pravik_gc_collect();
    int cleared = 0;
    for (uint32_t h : weak)
        cleared += pravik_gchandle_get_target(h) == nullptr;
    EXPECT_GE(cleared, 45);
    for (uint32_t h : weak)
        pravik_gchandle_free(h);
}

// Two references and nothing after them: the second is its block's last word.
class Pair final : public pravik::Object
{
    PRAVIK_OBJECT(Pair, pravik::Object)
public:
    pravik::Object* m_First;
    pravik::Object* m_Second;
};
static_assert(sizeof(Pair) % pravik::gc::kGranuleBytes == 0);
PRAVIK_DEFINE_CLASS(Pair, {.image = "Assembly - Game.dll", .name = "GCTestPair"});

// The pair is held by a handle; what it refers to only by the pair's fields.
__attribute__((noinline)) uint32_t PairOfFreshLoot(uint32_t* weakFirst, uint32_t* weakSecond, bool generic)
{
    auto* pair =
        generic ? static_cast<Pair*>(pravik_object_new(pravik::ClassOf<Pair>())) : pravik::New<Pair>();
    pair->m_First = pravik::New<game::Enemy::Loot>();
    pair->m_Second = pravik::New<game::Enemy::Loot>();
    *weakFirst = pravik_gchandle_new_weakref(pair->m_First);
    *weakSecond = pravik_gchandle_new_weakref(pair->m_Second);
    return pravik_gchandle_new(pair, true);
}

// An instance that fills its block exactly is still scanned to its last word,
// made inline or through the generic path.
TEST(Allocation, AReferenceInAnExactInstancesLastWordKeepsItsTargetAlive)
{
    auto check = [](bool generic)
    {
        struct Held
        {
            uint32_t pair, first, second;
        };
        std::vector<Held> held(40);
        for (Held& h : held)
            h.pair = PairOfFreshLoot(&h.first, &h.second, generic);
        ClobberStack();
        pravik_gc_collect();
        pravik_gc_collect();
        int lostFirst = 0, lostSecond = 0;
        for (const Held& h : held)
        {
            auto* pair = static_cast<Pair*>(pravik_gchandle_get_target(h.pair));
            EXPECT_EQ(GC_size(pair), sizeof(Pair));
            lostFirst += pravik_gchandle_get_target(h.first) != pair->m_First;
            lostSecond += pravik_gchandle_get_target(h.second) != pair->m_Second;
            pravik_gchandle_free(h.pair);
            pravik_gchandle_free(h.first);
            pravik_gchandle_free(h.second);
        }
        EXPECT_EQ(lostFirst, 0);
        EXPECT_EQ(lostSecond, 0);
    };
    check(false);
    check(true);
}

// Objects taken from a worker's own lists, some with finalizers, handed to the
// main thread and dropped there after the worker has gone: they are collected
// and finalized like any other.
TEST(Allocation, ObjectsMadeOnOneThreadAndDroppedOnAnotherAreCollected)
{
    g_finalized = 0;
    std::vector<uint32_t> strong, weak;
    OnAWorker(
        [&]
        {
            pravik_thread_attach(pravik_domain_get());
            for (int i = 0; i < 50; ++i)
            {
                auto* e = pravik::New<game::Enemy>();
                e->m_Health = i;
                strong.push_back(pravik_gchandle_new(e, false));
                weak.push_back(pravik_gchandle_new_weakref(e));
                auto* t = pravik::New<Tracked>();
                t->m_Self = t;
                strong.push_back(pravik_gchandle_new(t, false));
            }
            ClobberStack();
            // The thread detaches as it exits.
        });
    pravik_gc_collect();
    bool intact = g_finalized == 0;
    for (int i = 0; i < 50; ++i)
        intact =
            intact && static_cast<game::Enemy*>(pravik_gchandle_get_target(strong[2 * i]))->m_Health == i;
    EXPECT_TRUE(intact);
    for (uint32_t h : strong)
        pravik_gchandle_free(h);
    ClobberStack();
    for (int i = 0; i < 3 && g_finalized < 45; ++i)
        pravik_gc_collect();
    int cleared = 0;
    for (uint32_t h : weak)
        cleared += pravik_gchandle_get_target(h) == nullptr;
    EXPECT_GE(cleared, 45);
    EXPECT_GE(g_finalized.load(), 45);
    for (uint32_t h : weak)
        pravik_gchandle_free(h);
}

// The blocks still waiting in a thread's list stay reserved while the thread is
// attached; once it exits they are garbage like any other. A refill promises
// the thread at least one block, not how many: the collector hands over the
// free objects of one heap block, however few a partly used one has. So
// threads attach, take a refill and exit until 50 waiting blocks were seen.
TEST(Allocation, AThreadThatExitsGivesBackTheBlocksWaitingInItsLists)
{
    constexpr size_t kGranules = sizeof(TavroEngine::Object) / pravik::gc::kGranuleBytes;
    constexpr size_t kLinks = 50;
    // The collector clears a link once its block is unreachable; the links
    // live in memory it does not scan and hold the address hidden.
    std::vector<GC_hidden_pointer> links;
    links.reserve(kLinks);
    bool keptWhileAttached = true;
    for (size_t thread = 0; thread < kLinks && links.size() < kLinks; ++thread)
    {
        const size_t first = links.size();
        OnAWorker(
            [&]
            {
                pravik_thread_attach(pravik_domain_get());
                // Instances come from the exact lists. Each allocation that
                // finds the list empty refills it; one
                // that hands over a single block leaves it empty again.
                auto waitingBlock = [&]
                { return pravik::gc::t_freeListHeads[pravik::gc::kExactLists + kGranules]; };
                auto isBlock = [](void* head)
                { return reinterpret_cast<uintptr_t>(head) > pravik::gc::kFreeListCount + 1; };
                for (int allocation = 0; allocation < 10000 && (allocation == 0 || !isBlock(waitingBlock()));
                     ++allocation)
                    pravik::New<TavroEngine::Object>();
                for (void* waiting = waitingBlock(); links.size() < kLinks && isBlock(waiting);
                     waiting = *static_cast<void**>(waiting))
                {
                    links.push_back(GC_HIDE_POINTER(waiting));
                    GC_general_register_disappearing_link(reinterpret_cast<void**>(&links.back()), waiting);
                }
                pravik_gc_collect();
                for (size_t i = first; i < links.size(); ++i)
                    keptWhileAttached = keptWhileAttached && links[i] != 0;
            });
        EXPECT_GT(links.size(), first) << "a refill hands the thread at least one block";
    }
    ASSERT_EQ(links.size(), kLinks);
    EXPECT_TRUE(keptWhileAttached);
    ClobberStack();
    pravik_gc_collect();
    int cleared = 0;
    for (GC_hidden_pointer link : links)
        cleared += link == 0;
    EXPECT_GE(cleared, 45);
    for (GC_hidden_pointer& link : links)
        GC_unregister_disappearing_link(reinterpret_cast<void**>(&link));
}

} // namespace
