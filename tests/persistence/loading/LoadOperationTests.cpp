#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/loading/PreloadManagerOperation.h"

namespace
{
class LoadOperationTest : public PersistentManagerTest
{
protected:
    void SetUp() override { PersistentManagerTest::SetUp(); }
    void TearDown() override
    {
        DestroyPreloadManager();
        PersistentManagerTest::TearDown();
    }
};
} // namespace

TEST_F(LoadOperationTest, TheListedObjectsAreReadOnTheLoadingThreadAndIntegrated)
{
    ASSERT_TRUE(WriteAssetFile(Path("assets"), {{1, 10}, {2, 20, 0, 1}, {3, 30}}));
    LoadOperation* operation = CreateAsyncOperation<LoadOperation>(kMemDefault);
    std::vector<int32_t> ids;
    for (int64_t local : {1, 2})
    {
        ids.push_back(Manager().InstanceIDForPathAndLocalID(Path("assets").c_str(), local));
        operation->GetInstanceIDs().push_back(ids.back());
    }
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    for (int32_t id : ids)
    {
        PersistentTestAsset* asset = dynamic_object_cast<PersistentTestAsset>(FindLiveObjectByInstanceID(id));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->m_Value, id == ids[0] ? 10 : 20);
    }
    EXPECT_EQ(FindLiveObjectByInstanceID(Manager().InstanceIDForPathAndLocalID(Path("assets").c_str(), 3)),
              nullptr);
    EXPECT_EQ(Manager().GetThreadedObjectCount(), 0u);
    operation->Release();
}

TEST_F(LoadOperationTest, AnEmptyListCompletesWithFullProgress)
{
    LoadOperation* operation = CreateAsyncOperation<LoadOperation>(kMemDefault);
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
}
