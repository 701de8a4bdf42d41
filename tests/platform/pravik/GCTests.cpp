// GC handles, collection and thread attachment.
#include <gtest/gtest.h>

#include <gc/gc.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Fixture.h"
#include "platform/pravik/GCHandle.h"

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

TEST(Threads, AttachIsIdempotentAndDetachForgetsTheThread)
{
    PravikThread* main = pravik_thread_current();
    ASSERT_NE(main, nullptr); // attached by pravik_init
    EXPECT_EQ(pravik_thread_attach(pravik_domain_get()), main);
    bool sawNullBefore = false, sawSameTwice = false, sawNullAfter = false;
    int32_t health = 0;
    std::thread worker(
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
    worker.join();
    EXPECT_TRUE(sawNullBefore);
    EXPECT_TRUE(sawSameTwice);
    EXPECT_TRUE(sawNullAfter);
    EXPECT_EQ(health, 99);
}

TEST(Threads, ObjectsOnAnAttachedThreadsStackSurviveCollectionsFromAnother)
{
    std::atomic<bool> ready{false}, collected{false};
    bool intact = false;
    std::thread worker(
        [&]
        {
            pravik_thread_attach(pravik_domain_get());
            auto* list = pravik::Array<game::Enemy*>::New(64);
            for (int i = 0; i < 64; ++i)
            {
                (*list)[i] = pravik::New<game::Enemy>();
                (*list)[i]->m_Health = i;
            }
            ready = true;
            while (!collected)
                std::this_thread::yield();
            intact = true;
            for (int i = 0; i < 64; ++i)
                intact = intact && (*list)[i]->m_Health == i;
            // Reuse freed memory: a collected element would now be overwritten.
            for (int i = 0; i < 64; ++i)
                intact = intact && pravik::New<game::Enemy>()->m_Health == 100;
            for (int i = 0; i < 64; ++i)
                intact = intact && (*list)[i]->m_Health == i;
        });
    while (!ready)
        std::this_thread::yield();
    pravik_gc_collect();
    collected = true;
    worker.join(); // the thread detaches itself on exit
    EXPECT_TRUE(intact);
}

// An attached thread takes small blocks from its own free lists. The blocks
// still waiting in a list are reachable through it, so a collection never
// hands them out a second time; every block comes out zeroed and at least as
// large as the collector itself would have made it.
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
            sized = sized && GC_size(e) >= sizeof(game::Enemy) + 1;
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

// A thread that detaches gives its lists back (what waited in them becomes
// garbage); attaching again gives it new lists, and objects made in between
// stay intact across collections.
TEST(Allocation, ThreadsGetNewListsEachTimeTheyAttach)
{
    bool ok = true;
    std::thread worker(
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
    worker.join();
    EXPECT_TRUE(ok);
}

} // namespace
