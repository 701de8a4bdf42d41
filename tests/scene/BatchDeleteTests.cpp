/*
 * Deletes objects in batches that a separate thread frees, and checks how the batches are sized
 * and on which thread destructors run. An observer records the capacity and object count of each
 * batch the thread handles, and a counting texture records its own destruction. Objects leave the
 * ID registry on the calling thread, but their memory goes later, so a test destroys the thread,
 * which joins it, before it reads the records.
 */
#include "LifetimeStandIns.h"
#include "SceneTest.h"

#include <atomic>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/BatchDelete.h"
#include "runtime/scene/DestroyObject.h"

namespace
{
// Written on the deletion thread, read after it was joined.
std::vector<std::pair<uint32_t, uint32_t>> g_Batches;
void RecordBatch(uint32_t capacity, uint32_t objects)
{
    g_Batches.emplace_back(capacity, objects);
}

// Counts destructor runs and where they ran.
std::atomic<int> g_Destructed{0};
// A subset of g_Destructed: a destructor run on the main thread raises both counters.
std::atomic<int> g_DestructedOnMainThread{0};
pthread_t g_MainThread;
class CountedTexture : public TestTexture
{
public:
    using TestTexture::TestTexture;
    ~CountedTexture() override
    {
        g_Destructed.fetch_add(1);
        if (pthread_equal(pthread_self(), g_MainThread))
            g_DestructedOnMainThread.fetch_add(1);
    }
};

class BatchDeleteTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Batches.clear();
        g_Destructed.store(0);
        g_DestructedOnMainThread.store(0);
        g_MainThread = pthread_self();
        // The observer is in place before the thread starts, so no batch goes unrecorded.
        SetDeleteBatchObserver(&RecordBatch);
        CreateBatchDeleteThread();
    }
    void TearDown() override
    {
        // The thread goes first, so no batch can reach the observer while it is being removed.
        // Tests that have already destroyed the thread come through here a second time.
        DestroyBatchDeleteThread();
        SetDeleteBatchObserver(nullptr);
        SceneTest::TearDown();
    }
};
} // namespace

// 300 game objects and 300 transforms make 600 pointers: 256 + 256 + 88. The last batch still has
// the full capacity of 256, since a hierarchy's batches are not sized to the number left.
TEST_F(BatchDeleteTest, AHierarchyOfSixHundredObjectsGoesInThreeFullBatches)
{
    // 300 game objects with a transform each.
    GameObject& root = MakeObject("Root");
    std::vector<int32_t> ids{root.GetInstanceID(), root.FindTransform()->GetInstanceID()};
    for (int i = 1; i < 300; ++i)
    {
        GameObject& child = MakeObject("Child");
        TransformOf(child).SetParent(&TransformOf(root));
        ids.push_back(child.GetInstanceID());
        ids.push_back(child.FindTransform()->GetInstanceID());
    }
    DestroyObjectWithChecks(&root, false);
    // Unregistered on the main thread the moment the batches were flushed.
    for (int32_t id : ids)
        ASSERT_EQ(FindLiveObjectByInstanceID(id), nullptr);
    DestroyBatchDeleteThread();
    EXPECT_EQ(g_Batches, (std::vector<std::pair<uint32_t, uint32_t>>{{256, 256}, {256, 256}, {256, 88}}));
}

TEST_F(BatchDeleteTest, DeletingByInstanceIDSizesTheBatchesToWhatIsLeft)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 600; ++i)
    {
        Object* texture = ProduceObject<CountedTexture>(kMemBaseObject, kCreateObjectDefault);
        AllocateAndRegisterInstanceID(texture);
        ids.push_back(texture->GetInstanceID());
    }
    // The empty place still counts towards the size: 601 IDs less two batches of 256 leave a
    // capacity of 89, holding 88 objects.
    ids.push_back(0); // no object: its place stays empty
    DeleteObjectsByInstanceID(ids.data(), int(ids.size()));
    for (int32_t id : ids)
        ASSERT_EQ(FindLiveObjectByInstanceID(id), nullptr);
    DestroyBatchDeleteThread();
    EXPECT_EQ(g_Batches, (std::vector<std::pair<uint32_t, uint32_t>>{{256, 256}, {256, 256}, {89, 88}}));
    EXPECT_EQ(g_Destructed.load(), 600);
    EXPECT_EQ(g_DestructedOnMainThread.load(), 0);
}

TEST_F(BatchDeleteTest, WithoutTheThreadAFlushedBatchIsFreedAtOnce)
{
    DestroyBatchDeleteThread();
    Object* texture = ProduceObject<CountedTexture>(kMemBaseObject, kCreateObjectDefault);
    AllocateAndRegisterInstanceID(texture);
    int32_t id = texture->GetInstanceID();
    DeleteObjectsByInstanceID(&id, 1);
    // Read without a join, because with no thread the destructor has run on the caller before the
    // call returns. The observer is not told of such a batch.
    EXPECT_EQ(g_Destructed.load(), 1);
    EXPECT_EQ(g_DestructedOnMainThread.load(), 1);
    EXPECT_TRUE(g_Batches.empty());
}

TEST_F(BatchDeleteTest, TheRingIsReusedAcrossManyBatches)
{
    // More pointers than the ring holds at once: the writer waits for the reader.
    constexpr int kObjects = 256 * 600;
    std::vector<int32_t> ids;
    ids.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
    {
        Object* texture = ProduceObject<CountedTexture>(kMemBaseObject, kCreateObjectDefault);
        AllocateAndRegisterInstanceID(texture);
        ids.push_back(texture->GetInstanceID());
    }
    DeleteObjectsByInstanceID(ids.data(), int(ids.size()));
    DestroyBatchDeleteThread();
    EXPECT_EQ(g_Destructed.load(), kObjects);
    // 256 * 600 = 153600 objects fill exactly 600 batches, with no partial one at the end.
    EXPECT_EQ(g_Batches.size(), 600u);
}
