/*
 * Checks the pieces that set up and tear down global state: ordered static initialization, objects
 * whose lifetime a table drives, fixed-size element pools, and the two queues that bring work to
 * the main thread. Tests of the first two build their own StaticInitializationTable, so that
 * running its cleanup does not touch what the program itself registered. Calls and object counts
 * are recorded in globals, which the tests clear first or bring back to zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "runtime/foundation/statics/FixedSizePool.h"
#include "runtime/foundation/statics/MainThreadMessageQueue.h"
#include "runtime/foundation/statics/RuntimeStatic.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/Thread.h"
#include "tests/support/ReportCapture.h"

namespace StaticsTests
{
namespace
{
std::vector<std::string> g_Calls;

void Init(void* user)
{
    g_Calls.push_back(std::string("init ") + static_cast<const char*>(user));
}
void Cleanup(void* user)
{
    g_Calls.push_back(std::string("cleanup ") + static_cast<const char*>(user));
}

// Counts constructions minus destructions, so 0 at the end means that no object was left behind.
struct Counted
{
    Counted() { ++alive; }
    ~Counted() { --alive; }
    static int alive;
};
int Counted::alive = 0;
} // namespace

TEST(StaticInitialization, RunsInOrderThenCleansUpInReverse)
{
    g_Calls.clear();
    auto* table = new StaticInitializationTable{};
    table->Register(Init, Cleanup, 5, const_cast<char*>("a"));
    table->Register(Init, Cleanup, 0, const_cast<char*>("b"));
    table->Register(Init, Cleanup, 5, const_cast<char*>("c"));
    table->ExecuteInitializations();
    // Lower order values run first, so b with 0 leads; a and c share 5 and keep the order of their
    // registration.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"init b", "init a", "init c"}));
    // Again after one more registration: only the new entry runs.
    table->Register(Init, nullptr, 1, const_cast<char*>("d"));
    table->ExecuteInitializations();
    EXPECT_EQ(g_Calls.size(), 4u);
    EXPECT_EQ(g_Calls.back(), "init d");
    g_Calls.clear();
    table->ExecuteCleanup();
    // The reverse of the order of initialization. The entry d was registered with a null cleanup
    // and adds no call.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"cleanup c", "cleanup a", "cleanup b"}));
    delete table;
}

TEST(StaticInitialization, TheEntryPastTheLimitStopsTheProgram)
{
    // This style runs the test program anew for the death test instead of continuing in a bare
    // fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* table = new StaticInitializationTable{};
    // Fills the table to its limit of 350; entries with null functions take up room as well.
    for (int i = 0; i < StaticInitializationTable::kMaxEntries; ++i)
        table->Register(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(table->GetCount(), 350);
    // The fatal call happens in a child process, so the table here still holds 350 entries and can
    // be deleted.
    EXPECT_DEATH(table->Register(nullptr, nullptr, 0, nullptr), "Too many static initializations");
    delete table;
}

TEST(RuntimeStatic, ModesDecideWhenTheObjectIsMadeAndCleanupDestroysIt)
{
    auto* table = new StaticInitializationTable{};
    {
        // The statics are given a pointer to the table, so this inner scope ends them before the
        // table is deleted.
        RuntimeStatic<Counted> now("Now", "Area", kMemUtility, kRuntimeStaticCreateNow, 0, table);
        RuntimeStatic<Counted> onInit("A name longer than thirty-one characters", "", kMemUtility,
                                      kRuntimeStaticCreateOnInit, 0, table);
        RuntimeStatic<Counted> onUse("OnUse", "", kMemUtility, kRuntimeStaticCreateOnUse, 0, table);
        EXPECT_TRUE(now.Exists());
        // Get does not make a create-on-init object early; it returns null until the
        // initializations have run.
        EXPECT_EQ(onInit.Get(), nullptr);
        EXPECT_FALSE(onUse.Exists());
        // The record keeps 31 characters of the name and cuts off the rest.
        EXPECT_STREQ(onInit.GetRecord().name, "A name longer than thirty-one c");
        EXPECT_STREQ(now.GetRecord().areaName, "Area");
        EXPECT_EQ(now.GetRecord().label, uint32_t(kMemUtility));
        EXPECT_EQ(table->GetCount(), 3);

        table->ExecuteInitializations();
        EXPECT_TRUE(onInit.Exists());
        EXPECT_FALSE(onUse.Exists());
        // This first Get creates the object, whereas Exists above only looked.
        EXPECT_NE(onUse.Get(), nullptr);
        EXPECT_EQ(Counted::alive, 3);

        table->ExecuteCleanup();
        // Cleanup destroys all three objects, whichever mode created them.
        EXPECT_EQ(Counted::alive, 0);
        EXPECT_FALSE(now.Exists());
        EXPECT_FALSE(onInit.Exists());
    }
    delete table;
}

TEST(FixedSizePool, ElementsComeFromWholePageBlocks)
{
    ReportCapture capture;
    FixedSizePool pool("Test", 24, 4096, kMemPoolAlloc, 16);
    // 4096 / 24 gives 170 whole elements, with 16 bytes left over.
    EXPECT_EQ(pool.GetElementsPerBlock(), 170u);
    EXPECT_EQ(pool.GetBlockCount(), 0u);
    std::vector<void*> elements;
    for (int i = 0; i < 170; ++i)
        elements.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    // Address order within a block.
    EXPECT_EQ(static_cast<char*>(elements[1]), static_cast<char*>(elements[0]) + 24);
    // The 171st element no longer fits and brings in a second block.
    elements.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 2u);

    // A request above the element size of 24 yields null and a report; the message calls the
    // element size "blocksize".
    EXPECT_EQ(pool.Allocate(32), nullptr);
    EXPECT_EQ(
        capture.CountContaining("requested larger amount than block size! requested: 32, blocksize: 24"), 1);

    // A freed element is the next one handed out.
    pool.Deallocate(elements[5]);
    // The freed element is preferred to the unused ones in the second block.
    EXPECT_EQ(pool.Allocate(), elements[5]);
    pool.Deallocate(nullptr);

    // An element of 4 bytes grows to 8, while 8 and 100 stay as they are. Blocks round up to
    // multiples of 4096: 5000 becomes 8192 and 1 becomes 4096.
    const struct
    {
        uint32_t element, block, expectedElement, expectedBlock;
    } sizes[] = {{4, 4096, 8, 4096}, {8, 5000, 8, 8192}, {100, 1, 100, 4096}};
    for (const auto& row : sizes)
    {
        FixedSizePool other("Sizes", row.element, row.block, kMemPoolAlloc, 16);
        EXPECT_EQ(other.GetElementSize(), row.expectedElement);
        EXPECT_EQ(other.GetBlockSize(), row.expectedBlock);
    }
}

TEST(FixedSizePool, RegisteredPoolsAreOwnedByTheRegistry)
{
    // Other pools may be registered already, so the check is on the difference and not on a fixed
    // count.
    int before = GetRegisteredFixedSizePoolCount();
    FixedSizePool* pool = TavroNew<FixedSizePool>(kMemPoolAlloc, "Registered", 32, 4096, kMemPoolAlloc, 16);
    RegisterFixedSizePool(pool);
    EXPECT_NE(pool->Allocate(), nullptr);
    EXPECT_EQ(GetRegisteredFixedSizePoolCount(), before + 1); // freed by the final cleanup pass
}

namespace
{
// Appends to a log that the test owns and that must outlive the message. The destructor count
// shows that the queue destroys what it has run.
struct Recorded : MainThreadMessage
{
    Recorded(std::vector<int>* log, int value) : log(log), value(value) {}
    ~Recorded() override { ++destroyed; }
    void Execute() override { log->push_back(value); }
    std::vector<int>* log;
    int value;
    static std::atomic<int> destroyed;
};
std::atomic<int> Recorded::destroyed{0};
} // namespace

TEST(MainThreadMessageQueue, MessagesFromAnotherThreadRunInPostingOrder)
{
    std::vector<int> log;
    Recorded::destroyed.store(0);
    for (int round = 0; round < 3; ++round)
    {
        Thread poster;
        poster.Run(
            [](void* user) -> void*
            {
                auto* target = static_cast<std::vector<int>*>(user);
                for (int i = 1; i <= 3; ++i)
                    PostMainThreadMessage(TavroNew<Recorded>(kMemMessageLoop, target, i));
                return nullptr;
            },
            &log);
        // Once the poster has ended, its three messages are all queued. They write to the log in
        // Execute, on this thread, so the vector needs no lock.
        poster.WaitForExit();
        ProcessMainThreadMessages();
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(Recorded::destroyed.load(), 9);
    ProcessMainThreadMessages(); // nothing left
    EXPECT_EQ(log.size(), 9u);
}

// Finished background objects wait apart from the messages: draining one
// queue leaves the other's work where it is.
TEST(MainThreadMessageQueue, CompletedBackgroundObjectsWaitInAQueueOfTheirOwn)
{
    std::vector<int> log;
    Recorded::destroyed.store(0);
    Thread poster;
    poster.Run(
        [](void* user) -> void*
        {
            auto* target = static_cast<std::vector<int>*>(user);
            // The message 10 is posted between the two completed objects, yet the first drain
            // yields 10 alone and the second yields 1 and 2 in posting order.
            PostCompletedBackgroundObject(TavroNew<Recorded>(kMemMessageLoop, target, 1));
            PostMainThreadMessage(TavroNew<Recorded>(kMemMessageLoop, target, 10));
            PostCompletedBackgroundObject(TavroNew<Recorded>(kMemMessageLoop, target, 2));
            return nullptr;
        },
        &log);
    poster.WaitForExit();
    ProcessMainThreadMessages();
    EXPECT_EQ(log, (std::vector<int>{10}));
    ProcessCompletedBackgroundObjects();
    EXPECT_EQ(log, (std::vector<int>{10, 1, 2}));
    EXPECT_EQ(Recorded::destroyed.load(), 3);
    ProcessCompletedBackgroundObjects(); // nothing left
    EXPECT_EQ(log.size(), 3u);
}
} // namespace StaticsTests
