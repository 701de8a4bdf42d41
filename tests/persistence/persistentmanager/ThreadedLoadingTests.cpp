/*
 * Exercises loading on a second thread and the handover of finished objects to the main thread.
 * LoaderJob runs a batch on the loader, and its OnObject callback can queue an object's ID,
 * resolve another object or pause the batch; the tests then integrate on the main thread and check
 * which objects have become live. Further tests pin down the byte accounting of the chunked
 * queues, the cases in which Integrate leaves entries behind, and the growth of the threaded
 * object table. Semaphores fix the interleaving where a test depends on it.
 */
#include <atomic>
#include <cstring>

#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include "runtime/foundation/threads/Semaphore.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/persistentmanager/IAsyncResourceUploader.h"
#include "runtime/persistence/persistentmanager/IntegrationQueue.h"

namespace
{
using ThreadedLoading = PersistentManagerTest;

// A batch read on the loading thread, every finished object handed to the
// integration queue from the per-object callback.
struct LoaderJob
{
    // The inputs (ids, queue, pauseAfterFirst, resolvedTarget) must be set before the thread
    // starts, and resolved is read only after WaitForExit, so none of them needs to be atomic.
    std::vector<int32_t> ids;
    IntegrationQueue* queue = nullptr;
    std::atomic<bool> done{false};
    Semaphore firstDone;
    Semaphore release;
    bool pauseAfterFirst = false;
    std::atomic<int> callbacks{0};
    int32_t resolvedTarget = 0;
    Object* resolved = nullptr;

    static void OnObject(Object* object, void* data)
    {
        LoaderJob& job = *static_cast<LoaderJob*>(data);
        if (job.queue != nullptr)
            job.queue->PushObject(object->GetInstanceID());
        if (job.resolvedTarget != 0 && job.resolved == nullptr)
            job.resolved = ResolveInstanceIDLocked(job.resolvedTarget, true);
        // fetch_add returns the old count, so 0 picks out the first object alone. The wait sits
        // inside the callback, which keeps the loader in the middle of its batch until the test
        // signals release.
        if (job.callbacks.fetch_add(1) == 0 && job.pauseAfterFirst)
        {
            job.firstDone.Signal();
            job.release.WaitForSignal();
        }
    }
    static void* Run(void* data)
    {
        LoaderJob& job = *static_cast<LoaderJob*>(data);
        LoadProgress progress(nullptr, 1.0f, float(job.ids.size()));
        progress.AddCallback(&OnObject, &job);
        GetPersistentManager().LoadObjectsThreaded(job.ids.data(), int(job.ids.size()), progress);
        // Set after LoadObjectsThreaded has returned: whoever sees true knows that the batch's
        // callbacks, and with them the pushes to the queue, are over.
        job.done.store(true);
        return nullptr;
    }
};

// Local IDs start at 1, a value is ten times its ID, and each asset refers to the next one. A
// count of 3 gives values 10, 20, 30 with references to 2, 3 and 0, so the last refers to nothing.
std::vector<FixtureAsset> NumberedAssets(int count)
{
    std::vector<FixtureAsset> assets;
    for (int i = 1; i <= count; ++i)
        assets.emplace_back(i, i * 10, 0, i < count ? i + 1 : 0);
    return assets;
}

TEST_F(ThreadedLoading, TheLoadingThreadReadsWhileTheMainThreadIntegrates)
{
    const int count = 300;
    ASSERT_TRUE(WriteAssetFile(Path("bulk"), NumberedAssets(count)));
    LoaderJob job;
    for (int i = 1; i <= count; ++i)
        job.ids.push_back(Manager().InstanceIDForPathAndLocalID(Path("bulk").c_str(), i));
    IntegrationQueue queue;
    job.queue = &queue;

    Thread loader;
    loader.SetName("TavroPreload");
    loader.Run(&LoaderJob::Run, &job);
    bool finished = false;
    while (!finished)
    {
        // done has to be read before integrating. Read afterwards, it could turn true just after
        // Integrate found the queue empty, with the last IDs pushed in between, and the loop would
        // end with objects left over.
        bool wasDone = job.done.load();
        bool empty = queue.Integrate(1000.0);
        finished = wasDone && empty;
        if (!finished)
            Thread::Sleep(0);
    }
    loader.WaitForExit();

    EXPECT_EQ(Manager().GetThreadedObjectCount(), 0u);
    for (int i = 0; i < count; ++i)
    {
        PersistentTestAsset* asset =
            static_cast<PersistentTestAsset*>(FindLiveObjectByInstanceID(job.ids[i]));
        ASSERT_NE(asset, nullptr) << i;
        EXPECT_EQ(asset->m_Value, (i + 1) * 10);
        if (i + 1 < count)
        {
            EXPECT_EQ(asset->m_Ref.GetInstanceID(), job.ids[i + 1]);
        }
    }
    int awakenings = 0;
    // Only the from-file mode is summed; the -1 entries recorded by OnLoadedThreaded do not count.
    for (const LoadEvent& event : LoadEvents())
        awakenings += event.mode == kAwakeFromLoadFromFile;
    EXPECT_EQ(awakenings, count);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(ThreadedLoading, ACompletedObjectIsHandedOverWithoutWaitingForTheBatch)
{
    ASSERT_TRUE(WriteAssetFile(Path("bulk"), NumberedAssets(4)));
    LoaderJob job;
    for (int i = 1; i <= 4; ++i)
        job.ids.push_back(Manager().InstanceIDForPathAndLocalID(Path("bulk").c_str(), i));
    // No queue is set in this job, so the first object can reach the main thread only through the
    // lookup below.
    job.pauseAfterFirst = true;

    Thread loader;
    loader.Run(&LoaderJob::Run, &job);
    job.firstDone.WaitForSignal();
    // The loading thread holds the main mutex in the middle of its batch.
    EXPECT_FALSE(job.done.load());
    // The loader stays parked until release is signalled further down, so a lookup that waited for
    // the whole batch would hang here.
    Object* first = InstanceIDToObject(job.ids[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(job.ids[0]), first);
    int awakenings = 0;
    for (const LoadEvent& event : LoadEvents())
        awakenings += event.instanceID == job.ids[0] && event.mode == kAwakeFromLoadFromFile;
    EXPECT_EQ(awakenings, 1);
    EXPECT_EQ(FindLiveObjectByInstanceID(job.ids[1]), nullptr);

    // Must come before WaitForExit, as the loader cannot finish while it waits in the callback.
    job.release.Signal();
    loader.WaitForExit();
    EXPECT_TRUE(job.done.load());
    Manager().IntegrateAllThreadedObjects();
    EXPECT_NE(FindLiveObjectByInstanceID(job.ids[3]), nullptr);
}

TEST_F(ThreadedLoading, ReferencesMetOnTheLoadingThreadAreProducedThenReadAtTheEndOfTheBatch)
{
    ASSERT_TRUE(WriteAssetFile(Path("pair"), {{1, 10, 0, 2}, {2, 20}}));
    LoaderJob job;
    // Only asset 1 is in the batch. Asset 2 gets loaded solely because the callback resolves it
    // while the batch is running.
    job.ids.push_back(Manager().InstanceIDForPathAndLocalID(Path("pair").c_str(), 1));
    job.resolvedTarget = Manager().InstanceIDForPathAndLocalID(Path("pair").c_str(), 2);

    Thread loader;
    loader.Run(&LoaderJob::Run, &job);
    loader.WaitForExit();

    ASSERT_NE(job.resolved, nullptr);
    // Produced when resolved, read by the end of the batch.
    EXPECT_EQ(Manager().GetCompletedThreadedObject(job.resolvedTarget), job.resolved);
    EXPECT_EQ(static_cast<PersistentTestAsset*>(job.resolved)->m_Value, 20);
    EXPECT_EQ(FindLiveObjectByInstanceID(job.resolvedTarget), nullptr);

    IntegrationQueue queue;
    Manager().CollectThreadedInstanceIDs(queue);
    // Two IDs of 4 bytes: the asset that was asked for and the one resolved along the way.
    EXPECT_EQ(queue.GetObjectQueue().GetUsed(), 8);
    EXPECT_TRUE(queue.Integrate(1000.0));
    EXPECT_EQ(FindLiveObjectByInstanceID(job.resolvedTarget), job.resolved);
    EXPECT_EQ(Manager().GetThreadedObjectCount(), 0u);
}

// ---------------------------------------------------------------------------
// Integration queue

std::vector<int32_t> DrainObjectIDs(ChunkedQueue& queue)
{
    std::vector<int32_t> ids;
    for (;;)
    {
        uint32_t readable = queue.ReadableBytes();
        // Zero readable bytes may only mean that the head block is used up while a later one still
        // holds data. After a successful advance readable is still the old 0, so both branches
        // below are passed over and the next round reads the new head.
        if (readable == 0 && !queue.AdvancePastEmptyHead())
            break;
        if (readable >= 4)
        {
            int32_t id;
            std::memcpy(&id, queue.ReadPointer(), 4);
            ids.push_back(id);
            queue.Consume(4);
        }
        else if (readable != 0)
            queue.Consume(readable);
    }
    return ids;
}

TEST(IntegrationQueueBlocks, ElevenHundredIDsFillOneBlockAndStartASecondOfTheSameSize)
{
    IntegrationQueue queue;
    ChunkedQueue& objects = queue.GetObjectQueue();
    EXPECT_EQ(objects.GetCapacity(), 4096);
    EXPECT_EQ(objects.GetLabel(), kMemSerialization);
    // 1024 IDs of 4 bytes are exactly the 4096 bytes of the first block.
    for (int32_t i = 0; i < 1024; ++i)
        ASSERT_TRUE(queue.PushObject(i + 1));
    // The first block is full: a second one is there already.
    EXPECT_EQ(objects.GetBlockCount(), 2);
    for (int32_t i = 1024; i < 1100; ++i)
        ASSERT_TRUE(queue.PushObject(i + 1));
    EXPECT_EQ(objects.GetBlockCount(), 2);
    EXPECT_EQ(objects.GetCapacity(), 8192);
    EXPECT_EQ(objects.GetTail()->size, 4096u);
    // 1100 * 4 = 4400 bytes: 4096 in the first block and 304 in the second.
    EXPECT_EQ(objects.GetUsed(), 4400);

    std::vector<int32_t> ids = DrainObjectIDs(objects);
    ASSERT_EQ(ids.size(), 1100u);
    for (int32_t i = 0; i < 1100; ++i)
        ASSERT_EQ(ids[i], i + 1);
    EXPECT_EQ(objects.GetUsed(), 0);
    // Draining gives up the emptied first block, so the capacity falls back to that of the one
    // remaining.
    EXPECT_EQ(objects.GetBlockCount(), 1);
    EXPECT_EQ(objects.GetCapacity(), 4096);
}

TEST(IntegrationQueueBlocks, BlocksDoubleAsTheQueueGrows)
{
    ChunkedQueue queue;
    queue.Initialize(4096, kMemSerialization);
    for (int32_t i = 0; i < 4096; ++i)
        ASSERT_TRUE(queue.Push(&i, 4));
    std::vector<uint32_t> sizes;
    for (const ChunkedQueue::Block* block = queue.GetHead(); block != nullptr; block = block->next.load())
        sizes.push_back(block->size);
    // Each new block is as large as all earlier ones together: 4096, then 4096, 8192 and 16384.
    // The 16384 bytes pushed fill the first three exactly, and the fourth is there because a full
    // block gets its successor at once.
    EXPECT_EQ(sizes, (std::vector<uint32_t>{4096, 4096, 8192, 16384}));
}

TEST(IntegrationQueueBlocks, UploadRecordsLeaveEightBytesOfFillerAtTheEndOfTheFirstBlock)
{
    IntegrationQueue queue;
    ChunkedQueue& uploads = queue.GetUploadQueue();
    for (int32_t i = 0; i < 1365; ++i)
        ASSERT_TRUE(queue.PushUpload(AsyncUploadHandle{.seenCompletions = i}, i));
    // 1365 * 24 = 32760 leaves 8 bytes of a 32768-byte block. It is not full, so no second block
    // exists yet.
    EXPECT_EQ(uploads.GetBlockCount(), 1);
    EXPECT_EQ(uploads.GetUsed(), 1365 * 24);
    ASSERT_TRUE(queue.PushUpload(AsyncUploadHandle{.seenCompletions = 7}, 1365));
    EXPECT_EQ(uploads.GetBlockCount(), 2);
    // A record is not split across blocks: the 8 bytes left over count as used filler, and the new
    // record goes whole into the second block.
    EXPECT_EQ(uploads.GetUsed(), 1365 * 24 + 8 + 24);
    EXPECT_EQ(uploads.GetTail()->size, 32768u);

    int32_t expected = 0;
    int fillers = 0;
    for (;;)
    {
        uint32_t readable = uploads.ReadableBytes();
        if (readable == 0 && !uploads.AdvancePastEmptyHead())
            break;
        if (readable >= 24)
        {
            int32_t id;
            // The instance ID lies at offset 16 of the 24-byte record. Fewer than 24 readable
            // bytes can only be the filler, which is how the loop tells the two apart.
            std::memcpy(&id, uploads.ReadPointer() + 16, 4);
            ASSERT_EQ(id, expected++);
            uploads.Consume(24);
        }
        else if (readable != 0)
        {
            EXPECT_EQ(readable, 8u);
            ++fillers;
            uploads.Consume(readable);
        }
    }
    EXPECT_EQ(expected, 1366);
    EXPECT_EQ(fillers, 1);
}

using IntegrationQueueTest = PersistentManagerTest;

TEST_F(IntegrationQueueTest, AZeroBudgetIntegratesNothing)
{
    IntegrationQueue queue;
    // With nothing queued the result is true even without a budget; once entries exist, false
    // reports that some are left.
    EXPECT_TRUE(queue.Integrate(0.0));
    queue.PushObject(42);
    queue.PushUpload(AsyncUploadHandle{}, 44);
    EXPECT_FALSE(queue.Integrate(0.0));
    EXPECT_EQ(queue.GetObjectQueue().GetUsed(), 4);
    EXPECT_EQ(queue.GetUploadQueue().GetUsed(), 24);
    // Absent entries are passed over.
    EXPECT_TRUE(queue.Integrate(1000.0));
}

struct MutexHolder
{
    Mutex* mutex;
    Semaphore held;
    Semaphore release;
    static void* Run(void* data)
    {
        MutexHolder& holder = *static_cast<MutexHolder*>(data);
        holder.mutex->Lock();
        // Signalled only once the lock is taken, so a test returning from its wait on held knows
        // that the mutex is busy. It stays busy until release is signalled.
        holder.held.Signal();
        holder.release.WaitForSignal();
        holder.mutex->Unlock();
        return nullptr;
    }
};

TEST_F(IntegrationQueueTest, ABusyThreadedObjectTableDefersTheStep)
{
    ASSERT_TRUE(WriteAssetFile(Path("pair"), {{1, 10}, {2, 20}}));
    int32_t ids[2] = {Manager().InstanceIDForPathAndLocalID(Path("pair").c_str(), 1),
                      Manager().InstanceIDForPathAndLocalID(Path("pair").c_str(), 2)};
    LoadProgress progress;
    Manager().LoadObjectsThreaded(ids, 2, progress);
    IntegrationQueue queue;
    queue.PushObject(ids[0]);
    queue.PushUpload(AsyncUploadHandle{.seenCompletions = 1}, ids[1]);

    MutexHolder holder;
    holder.mutex = &Manager().GetThreadedObjectMutex();
    Thread other;
    other.Run(&MutexHolder::Run, &holder);
    holder.held.WaitForSignal();
    // Integrate has to give up rather than wait for the mutex: its holder lets go only after the
    // release signal below, so a blocking lock would hang the test.
    EXPECT_FALSE(queue.Integrate(1000.0));
    EXPECT_EQ(queue.GetObjectQueue().GetUsed(), 4);
    EXPECT_EQ(FindLiveObjectByInstanceID(ids[0]), nullptr);
    holder.release.Signal();
    other.WaitForExit();

    // The upload is not finished yet: the object entry waits, the upload waits.
    struct UnfinishedUploads : IAsyncResourceUploader
    {
        bool IsUploadFinished(const AsyncUploadHandle&) override { return false; }
    } unfinished;
    SetLoadingAsyncUploader(&unfinished);
    EXPECT_FALSE(queue.Integrate(1000.0));
    EXPECT_NE(FindLiveObjectByInstanceID(ids[0]), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(ids[1]), nullptr);
    EXPECT_EQ(queue.GetUploadQueue().GetUsed(), 24);

    // With no uploader set, the waiting upload entry goes through. The reset is also needed
    // because unfinished is a local object that must not stay registered after the test.
    SetLoadingAsyncUploader(nullptr);
    EXPECT_TRUE(queue.Integrate(1000.0));
    EXPECT_NE(FindLiveObjectByInstanceID(ids[1]), nullptr);
}

TEST(ThreadedObjectTableGrowth, BucketsDoubleAndHalveByTheLoadRules)
{
    ThreadedObjectTable table;
    EXPECT_EQ(table.BucketCount(), 32u);
    for (int32_t id = 2; id <= 32; id += 2)
        table.Insert(id).completed = true;
    EXPECT_EQ(table.BucketCount(), 32u); // 16 of 32: not more than half
    // The 17th entry is more than half of 32 and doubles the table. In the same way the 33rd makes
    // 128 and the 65th 256, where 100 entries stay below the next limit of 128.
    table.Insert(34);
    EXPECT_EQ(table.BucketCount(), 64u);
    for (int32_t id = 36; id <= 200; id += 2)
        table.Insert(id);
    EXPECT_EQ(table.Size(), 100u);
    EXPECT_EQ(table.BucketCount(), 256u);
    for (int32_t id = 2; id <= 200; id += 2)
        ASSERT_NE(table.Find(id), nullptr) << id;
    // The flag was set while the table had 32 buckets, so it has to survive three rebuilds.
    EXPECT_TRUE(table.Find(2)->completed);
    EXPECT_EQ(table.Find(3), nullptr);

    struct Step
    {
        uint32_t remaining;
        uint32_t buckets;
    };
    // The table halves once fewer than a fifth of its buckets are in use: 52 * 5 = 260 keeps 256
    // buckets, while 51 * 5 = 255 drops to 128. The last step shows that it does not go below 32.
    const Step steps[] = {{52, 256}, {51, 128}, {26, 128}, {25, 64}, {13, 64}, {12, 32}, {1, 32}};
    int32_t next = 200;
    for (const Step& step : steps)
    {
        while (table.Size() > step.remaining)
        {
            ASSERT_TRUE(table.Erase(next));
            next -= 2;
        }
        EXPECT_EQ(table.BucketCount(), step.buckets) << step.remaining;
    }
    // Erasing ran from 200 down to 4, which leaves 2 as the only key; a second erase of 4 finds
    // nothing.
    EXPECT_NE(table.Find(2), nullptr);
    EXPECT_FALSE(table.Erase(4));
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.BucketCount(), 32u);
}
} // namespace
