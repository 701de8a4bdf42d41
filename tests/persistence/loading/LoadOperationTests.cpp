#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include <atomic>

#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/loading/LoadingProcedurals.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/loading/PreloadManagerOperation.h"
#include "runtime/persistence/persistentmanager/IAsyncResourceUploader.h"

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

namespace
{
// The uploader as loading sees it: one object of the load has its graphics
// data on the way until the test says it arrived.
struct StagedUploader : IAsyncResourceUploader
{
    AsyncUploadHandle GetPendingUpload(Object& object) override
    {
        AsyncUploadHandle handle;
        if (object.GetInstanceID() == uploading)
            handle.request = reinterpret_cast<const AsyncUploadRequest*>(&uploading);
        return handle;
    }
    bool IsUploadFinished(const AsyncUploadHandle& handle) override
    {
        EXPECT_NE(handle.request, nullptr);
        return finished.load();
    }
    void ApplyQualitySettings() override { ++settingsApplied; }

    int32_t uploading = 0;
    std::atomic<bool> finished{false};
    int settingsApplied = 0;
};

std::atomic<bool> g_ProceduralWork{false};
} // namespace

// An object whose upload is pending leaves a record in the upload queue that
// holds the load until the uploader reports the upload finished; procedural
// work the load started holds it too; every step applies the upload settings
// first.
TEST_F(LoadOperationTest, AnObjectWithAPendingUploadWaitsForItAndProceduralWorkHoldsTheLoad)
{
    ASSERT_TRUE(WriteAssetFile(Path("assets"), {{1, 10}, {2, 20}}));
    StagedUploader uploader;
    SetLoadingAsyncUploader(&uploader);
    struct Procedurals final : ILoadingProcedurals
    {
        bool HasWork() override { return g_ProceduralWork.load(); }
    } procedurals;
    SetLoadingProcedurals(&procedurals);

    LoadOperation* operation = CreateAsyncOperation<LoadOperation>(kMemDefault);
    int32_t plain = Manager().InstanceIDForPathAndLocalID(Path("assets").c_str(), 1);
    uploader.uploading = Manager().InstanceIDForPathAndLocalID(Path("assets").c_str(), 2);
    operation->GetInstanceIDs().push_back(plain);
    operation->GetInstanceIDs().push_back(uploader.uploading);
    PreloadManager& preload = GetPreloadManager();
    preload.AddToQueue(operation);
    g_ProceduralWork = true;
    while (operation->GetState() != PreloadManagerOperation::kPerformed)
    {
        EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 1000));
        Thread::Sleep(0.001);
    }
    EXPECT_EQ(operation->GetIntegrationQueue().GetUploadQueue().GetUsed(), 24);

    EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 1000));
    EXPECT_NE(FindLiveObjectByInstanceID(plain), nullptr);
    EXPECT_EQ(operation->GetIntegrationQueue().GetUploadQueue().GetUsed(), 24);

    uploader.finished = true;
    EXPECT_FALSE(preload.UpdatePreloadingSingleStep(0, 1000));
    EXPECT_NE(FindLiveObjectByInstanceID(uploader.uploading), nullptr);
    EXPECT_EQ(operation->GetIntegrationQueue().GetUploadQueue().GetUsed(), 0);
    EXPECT_FALSE(operation->IsDone());

    g_ProceduralWork = false;
    EXPECT_TRUE(preload.UpdatePreloadingSingleStep(0, 1000));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_GE(uploader.settingsApplied, 4);

    SetLoadingProcedurals(nullptr);
    SetLoadingAsyncUploader(nullptr);
    operation->Release();
}
