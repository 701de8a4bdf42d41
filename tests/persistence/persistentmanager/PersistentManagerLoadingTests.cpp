/*
 * Checks how objects get from a file into memory: on demand through a dereference, as a batch of
 * IDs, or as a whole file. Loading goes through stages, in which an object is read and held as a
 * threaded object, then integrated, which registers it under its instance ID and wakes it. The
 * tests follow these stages through the shared LoadEvents list and the captured log. The later
 * ones feed in huge identifiers and damaged bytes and check that the damage stays confined to the
 * file or object concerned.
 */
#include <algorithm>
#include <cstring>

#include "tests/persistence/persistentmanager/PersistentTestSupport.h"

#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"

namespace
{
using Loading = PersistentManagerTest;

// Stands in for an object with no data: its Transfer visits nothing, so the writer stores an entry
// with a class but no fields.
struct EmptyValue
{
    template <class T> void Transfer(T&) {}
};

// Loads the object if it isn't alive yet, so calling this is itself a step of the test. Use
// FindLiveObjectByInstanceID to look without loading. The cast is unchecked, so the ID must belong
// to a PersistentTestAsset; null passes through.
PersistentTestAsset* AssetOf(int32_t instanceID)
{
    return static_cast<PersistentTestAsset*>(InstanceIDToObject(instanceID));
}

// Mode -1 counts OnLoadedThreaded calls and -2 CheckConsistency calls; other values are the mode
// given to OnLoaded.
int CountEvents(int32_t instanceID, int mode)
{
    int count = 0;
    for (const LoadEvent& event : LoadEvents())
        if (event.instanceID == instanceID && event.mode == mode)
            ++count;
    return count;
}

TEST_F(Loading, DereferenceLoadsOnDemandAndReferencesBecomeInstanceIDs)
{
    // Object 1 refers to object 2 of its own file and to object 1 of the external.
    ASSERT_TRUE(WriteAssetFile(Path("other"), {{1, 111}}));
    // A fixture lists local identifier, value, file index and local identifier of the reference,
    // then the list as such pairs. File index 0 is the file itself and 1 the first external, so
    // {1, 1} is object 1 of "other" and {0, 2} is object 2 of "main".
    ASSERT_TRUE(
        WriteAssetFile(Path("main"), {{1, 10, 0, 2, {{1, 1}, {0, 2}, {0, 2}}}, {2, 20}}, {Path("other")}));

    int32_t first = Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 1);
    PersistentTestAsset* asset = AssetOf(first);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 10);
    EXPECT_EQ(FindLiveObjectByInstanceID(first), asset);
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(CountEvents(first, -1), 1);
    EXPECT_EQ(CountEvents(first, kAwakeFromLoadFromFile), 1);

    // The references were mapped while reading, the objects not loaded.
    int32_t second = Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 2);
    int32_t external = Manager().InstanceIDForPathAndLocalID(Path("other").c_str(), 1);
    EXPECT_EQ(asset->m_Ref.GetInstanceID(), second);
    ASSERT_EQ(asset->m_List.size(), 3u);
    EXPECT_EQ(asset->m_List[0].GetInstanceID(), external);
    EXPECT_EQ(asset->m_List[1].GetInstanceID(), second); // duplicates kept
    // Reading turns references into IDs without following them, otherwise one dereference could
    // pull in everything reachable. The Get calls below do the loading, across files too.
    EXPECT_EQ(FindLiveObjectByInstanceID(second), nullptr);

    PersistentTestAsset* target = static_cast<PersistentTestAsset*>(asset->m_Ref.Get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_Value, 20);
    Object* outside = asset->m_List[0].Get();
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(static_cast<PersistentTestAsset*>(outside)->m_Value, 111);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(Loading, ObjectsReadFromAFileAreRepairedBeforeTheyWake)
{
    ASSERT_TRUE(WriteAssetFile(Path("main"), {{1, 10}, {2, 20}}));
    int32_t first = Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 1);
    int32_t second = Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 2);
    ASSERT_NE(AssetOf(first), nullptr);
    // The first object is already alive and is skipped, so its events come from the dereference
    // and the second's from the whole-file load. Both routes must give the same three steps, each
    // once and in the same order.
    ASSERT_EQ(Manager().LoadFileCompletely(Path("main").c_str()), 0);
    for (int32_t id : {first, second})
    {
        std::vector<int> modes;
        for (const LoadEvent& event : LoadEvents())
            if (event.instanceID == id)
                modes.push_back(event.mode);
        EXPECT_EQ(modes, (std::vector<int>{-1, -2, kAwakeFromLoadFromFile})) << id;
    }
}

TEST_F(Loading, ARemappedNameMatchesWhateverItsCase)
{
    ASSERT_TRUE(WriteAssetFile(Path("stored"), {{1, 42}}));
    Manager().SetPathRemap("library/Some File", Path("stored").c_str());
    PersistentTestAsset* asset = AssetOf(Manager().InstanceIDForPathAndLocalID("Library/some file", 1));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 42);

    // Removing a remapping matches the same way.
    Manager().SetPathRemap("Other File", Path("stored").c_str());
    Manager().SetPathRemap("OTHER FILE", "");
    // With the remapping gone the name no longer leads to the stored file, so the result is null.
    EXPECT_EQ(AssetOf(Manager().InstanceIDForPathAndLocalID("other file", 1)), nullptr);
}

TEST_F(Loading, ReferencesWithoutATargetBecomeZero)
{
    // path 0 with any file, and a file index past the externals.
    ASSERT_TRUE(WriteAssetFile(Path("main"), {{1, 10, 3, 0, {{5, 7}, {1, 0}}}}, {Path("other")}));
    PersistentTestAsset* asset = AssetOf(Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 1));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Ref.GetInstanceID(), 0);
    ASSERT_EQ(asset->m_List.size(), 2u);
    EXPECT_EQ(asset->m_List[0].GetInstanceID(), 0);
    EXPECT_EQ(asset->m_List[1].GetInstanceID(), 0);
}

TEST_F(Loading, DereferencingWhileReadingIsRefusedAndTheReadGoesOn)
{
    ASSERT_TRUE(WriteAssetFile(Path("main"), {{1, 10, 0, 2}, {2, 20}}));
    // The ID is taken before the load so that the check below can tell that the refused
    // dereference really left object 2 unloaded.
    int32_t second = Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 2);
    PersistentTestAsset::s_DereferenceWhileReading = true;
    PersistentTestAsset* asset = AssetOf(Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 1));
    PersistentTestAsset::s_DereferenceWhileReading = false;

    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 10);
    // This is null from SetUp as well, so alone it would not prove an attempt. The message counted
    // once below does.
    EXPECT_EQ(PersistentTestAsset::s_DereferencedWhileReading, nullptr);
    EXPECT_EQ(
        m_Log.CountContaining("Recursive Serialization is not supported. You can't dereference a PPtr while "
                              "loading. (Constructors of C# classes may not load objects either eg. "
                              "EditorGUIUtility.TextContent should be moved to OnEnable. See stacktrace.)"),
        1);
    EXPECT_EQ(FindLiveObjectByInstanceID(second), nullptr);
    // The refusal applies to the moment of reading, not to the target: once the read is over the
    // same ID loads normally.
    EXPECT_NE(AssetOf(second), nullptr);
}

TEST_F(Loading, LoadsStartedFromOnLoadedProceed)
{
    ASSERT_TRUE(WriteAssetFile(Path("main"), {{1, 10, 0, 2}, {2, 20}}));
    PersistentTestAsset::s_OnLoadedHook = [](PersistentTestAsset& asset)
    {
        // Loading object 2 from inside this hook runs the hook again for object 2. Its value is 20
        // and its own reference is zero, so without this test the nested call would fail the
        // expectation.
        if (asset.m_Value == 10)
        {
            EXPECT_NE(asset.m_Ref.Get(), nullptr);
        }
    };
    ASSERT_NE(AssetOf(Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 1)), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(Loading, ClassesWithoutAFactoryAreReportedAndSkipped)
{
    // ParticleAnimator is in the class table but has no code in this program.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    EmptyValue empty;
    writer.AddValue(1, 12, "ParticleAnimator", empty);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(bytes));
    ASSERT_TRUE(WriteBytes(Path("stripped"), bytes));

    EXPECT_EQ(InstanceIDToObject(Manager().InstanceIDForPathAndLocalID(Path("stripped").c_str(), 1)),
              nullptr);
    EXPECT_TRUE(
        m_Log.Contains("Could not produce class with ID 12.\nThis could be caused by a class being stripped "
                       "from the build even though it is needed. Try disabling 'Strip Engine Code' in "
                       "Player Settings."));
    // The skipped object must not stay behind as a threaded object waiting for integration.
    EXPECT_EQ(Manager().GetThreadedObjectCount(), 0u);
}

TEST_F(Loading, LoadFileCompletelyIntegratesEverythingInInstanceIDOrder)
{
    ASSERT_TRUE(WriteAssetFile(Path("main"), {{1, 10}, {2, 20}, {3, 30}}));
    // Ask for 3 first so that it gets the lowest ID.
    int32_t third = Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 3);
    EXPECT_EQ(Manager().LoadFileCompletely(Path("main").c_str()), 0);
    EXPECT_EQ(Manager().GetThreadedObjectCount(), 0u);

    std::vector<int32_t> awoken;
    for (const LoadEvent& event : LoadEvents())
        if (event.mode == kAwakeFromLoadFromFile)
            awoken.push_back(event.instanceID);
    ASSERT_EQ(awoken.size(), 3u);
    EXPECT_EQ(awoken[0], third);
    EXPECT_TRUE(std::is_sorted(awoken.begin(), awoken.end()));
    for (int32_t id : awoken)
        EXPECT_NE(FindLiveObjectByInstanceID(id), nullptr);

    // The return value is an error code: 0 for success, 1 for a file that can't be opened.
    EXPECT_EQ(Manager().LoadFileCompletely(Path("missing").c_str()), 1);
}

TEST_F(Loading, ObjectsAlreadyAliveAreSkippedButStillCountedInTheProgress)
{
    ASSERT_TRUE(WriteAssetFile(Path("main"), {{1, 10}, {2, 20}, {3, 30}}));
    int32_t ids[3];
    for (int i = 0; i < 3; ++i)
        ids[i] = Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), i + 1);
    PersistentTestAsset* alive = AssetOf(ids[1]);
    ASSERT_NE(alive, nullptr);
    // Drops the events from loading object 2 just now, so that a count of 0 for it below means the
    // batch left it alone.
    LoadEvents().clear();

    float output = -1;
    // The arguments are where to write, the share of the overall progress this batch stands for,
    // and the number of items. After all three items the output is 0.5 * 3 / 3 = 0.5.
    LoadProgress progress(&output, 0.5f, 3.0f);
    int callbacks = 0;
    progress.AddCallback([](Object*, void* data) { ++*static_cast<int*>(data); }, &callbacks);
    Manager().LoadObjectsThreaded(ids, 3, progress);
    EXPECT_EQ(progress.processedItems, 3.0f);
    EXPECT_FLOAT_EQ(output, 0.5f);
    // Callbacks run for objects actually read, two here, while the item count includes the one
    // skipped. If skipped objects weren't counted, the progress would stop at two thirds of its
    // share.
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(Manager().FindThreadedObject(ids[1]), nullptr);
    // After LoadObjectsThreaded the objects are read but not awake; they wait here until they are
    // integrated.
    EXPECT_NE(Manager().GetCompletedThreadedObject(ids[0]), nullptr);
    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(CountEvents(ids[1], kAwakeFromLoadFromFile), 0);
    EXPECT_EQ(CountEvents(ids[0], kAwakeFromLoadFromFile), 1);
    EXPECT_EQ(CountEvents(ids[2], kAwakeFromLoadFromFile), 1);
}

TEST_F(Loading, ProgressOfAnEmptyBatchIsComplete)
{
    float output = -1;
    // With a total of zero items, the processed share can't be found by division. The output must
    // still reach the full weight of 1.0, or whoever waits for it would never see the batch end.
    LoadProgress progress(&output, 1.0f, 0.0f);
    Manager().LoadObjectsThreaded(nullptr, 0, progress);
    progress.ItemProcessed();
    EXPECT_EQ(output, 1.0f);
}

TEST_F(Loading, AWholeFileLoadReservesARangeFromItsLargestLocalIdentifier)
{
    ASSERT_TRUE(WriteAssetFile(Path("scene"), {{1, 10}, {300, 20}, {7, 30}}));
    int32_t before = Manager().InstanceIDForPathAndLocalID("elsewhere", 1);
    // IDs step by two, so this is the next free one: "elsewhere" got 2 and the range starts at 4.
    int32_t start = before + 2;

    LoadProgress progress;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded(Path("scene").c_str(), nullptr, &ids, -1,
                                                   kLoadFilePreallocateAndNonPersistent, progress),
              0);
    ASSERT_EQ(ids.size(), 3u);
    // Each ID is start + 2 * local identifier, and the list is in order of local identifiers: 1
    // gives 4 + 2 = 6, 7 gives 4 + 14 = 18 and 300 gives 4 + 600 = 604.
    EXPECT_EQ(ids[0], start + 2);
    EXPECT_EQ(ids[1], start + 14);
    EXPECT_EQ(ids[2], start + 600);
    EXPECT_EQ(progress.totalItems, 3.0f);
    Manager().IntegrateAllThreadedObjects();
    Object* object = FindLiveObjectByInstanceID(ids[2]);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->IsPersistent());

    // The range is gone afterwards: scene objects have no identity, and the next
    // identity continues after the range.
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(ids[2], identifier));
    // The range covers local identifiers 0 to 300, which is 301 steps of two, or 602. The next ID
    // is therefore 4 + 602 = 606, even though three objects used the range.
    EXPECT_EQ(Manager().InstanceIDForPathAndLocalID("elsewhere", 2), start + 602);
}

TEST_F(Loading, HugeLocalIdentifiersDoNotOverflowThePreallocatedRange)
{
    // Two to the power of 40, doubled, is far beyond a 32-bit instance ID, so the usual formula of
    // start plus twice the local identifier can't be used for this file.
    const int64_t huge = int64_t(1) << 40;
    ASSERT_TRUE(WriteAssetFile(Path("scene"), {{1, 10}, {huge, 20}}));
    LoadProgress progress;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded(Path("scene").c_str(), nullptr, &ids, -1,
                                                   kLoadFilePreallocateAndNonPersistent, progress),
              0);
    Manager().IntegrateAllThreadedObjects();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_GT(ids[0], 0);
    EXPECT_GT(ids[1], 0);
    EXPECT_NE(ids[0], ids[1]);
    PersistentTestAsset* far = static_cast<PersistentTestAsset*>(FindLiveObjectByInstanceID(ids[1]));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->m_Value, 20);
    EXPECT_FALSE(far->IsPersistent());
    // Later identities still count up from small numbers.
    int32_t next = Manager().InstanceIDForPathAndLocalID("elsewhere", 1);
    // Had a range been reserved up to the huge identifier, the counter would have wrapped or
    // jumped; staying below 100 shows that it did neither.
    EXPECT_GT(next, 0);
    EXPECT_LT(next, 100);
}

TEST_F(Loading, ReloadFromDiskReadsTheObjectAgain)
{
    ASSERT_TRUE(WriteAssetFile(Path("main"), {{1, 10}}));
    PersistentTestAsset* asset = AssetOf(Manager().InstanceIDForPathAndLocalID(Path("main").c_str(), 1));
    ASSERT_NE(asset, nullptr);
    asset->m_Value = 99;
    // The reload writes into the existing object, so pointers to it stay valid. The object is
    // woken a second time, which makes two events together with the first load.
    EXPECT_TRUE(Manager().ReloadFromDisk(asset));
    EXPECT_EQ(asset->m_Value, 10);
    EXPECT_EQ(CountEvents(asset->GetInstanceID(), kAwakeFromLoadFromFile), 2);

    PersistentTestAsset* runtime = MakeRegisteredObject<PersistentTestAsset>();
    EXPECT_FALSE(Manager().ReloadFromDisk(runtime));
    EXPECT_TRUE(m_Log.Contains("Trying to reload asset from disk that is not stored on disk"));
    // The clean-up in TearDown collects objects with positive IDs, and runtime IDs are negative,
    // so this object has to be deleted here.
    DeleteObjectLocked(runtime);
}

// Bad input: a file cut short and a file whose object data lies about its
// sizes fail with a report, and nothing already loaded is touched.
TEST_F(Loading, DamagedFilesFailWithAReportAndLeaveLoadedObjectsAlone)
{
    ASSERT_TRUE(WriteAssetFile(Path("good"), {{1, 10}}));
    PersistentTestAsset* good = AssetOf(Manager().InstanceIDForPathAndLocalID(Path("good").c_str(), 1));
    ASSERT_NE(good, nullptr);

    dynamic_array<uint8_t> whole = AssetFileBytes({{1, 10}, {2, 20}});
    dynamic_array<uint8_t> truncated(kMemTempAlloc);
    // The cut leaves the first third of the file, so the bytes no longer match what the file
    // claims to contain. Both a dereference and a whole-file load have to fail.
    truncated.assign(whole.begin(), whole.begin() + whole.size() / 3);
    ASSERT_TRUE(WriteBytes(Path("truncated"), truncated));
    EXPECT_EQ(InstanceIDToObject(Manager().InstanceIDForPathAndLocalID(Path("truncated").c_str(), 1)),
              nullptr);
    EXPECT_TRUE(m_Log.Contains(Path("truncated")));
    EXPECT_EQ(Manager().LoadFileCompletely(Path("truncated").c_str()), 1);

    // The list count of object 2 (after name, value and reference) is made huge.
    dynamic_array<uint8_t> corrupt = AssetFileBytes({{1, 10, 0, 0, {{0, 1}}}, {2, 20, 0, 0, {{0, 1}}}});
    const SerializedObjectInfo* info = nullptr;
    {
        int32_t result = 0;
        SerializedFile* file = nullptr;
        // The undamaged bytes are written to a probe file first, so that the manager can read its
        // object table and tell where object 2 starts.
        ASSERT_TRUE(WriteBytes(Path("probe"), corrupt));
        file = Manager().GetSerializedFile(Path("probe").c_str());
        ASSERT_NE(file, nullptr);
        info = file->GetObjectEntry(2);
        ASSERT_NE(info, nullptr);
        (void)result;
        // The list count comes 4 + 4 + 12 = 20 bytes into the object. byteStart counts from the
        // start of the file, so the sum can be used directly on the byte array. Adding a field to
        // the asset before the list would shift this offset.
        uint32_t countOffset = info->byteStart + 4 /*empty name*/ + 4 /*value*/ + 12 /*reference*/;
        uint32_t huge = 0x7FFFFFF0u;
        std::memcpy(corrupt.data() + countOffset, &huge, 4);
    }
    ASSERT_TRUE(WriteBytes(Path("corrupt"), corrupt));
    // Clears the messages about the truncated file, so that the report checked next must come from
    // this load.
    m_Log.Clear();
    // The result is 0 because the file itself opens and its other object loads; a corrupt object
    // is reported in the log, not in the return value.
    EXPECT_EQ(Manager().LoadFileCompletely(Path("corrupt").c_str()), 0);
    EXPECT_TRUE(m_Log.Contains("could not be loaded because its data is corrupted"));
    int32_t firstCorrupt = Manager().InstanceIDForPathAndLocalID(Path("corrupt").c_str(), 1);
    int32_t secondCorrupt = Manager().InstanceIDForPathAndLocalID(Path("corrupt").c_str(), 2);
    ASSERT_NE(FindLiveObjectByInstanceID(firstCorrupt), nullptr);
    // The corrupt object stays (the first one may point at it) with its defaults only.
    PersistentTestAsset* defaults = AssetOf(secondCorrupt);
    ASSERT_NE(defaults, nullptr);
    // The stored value 20 lies before the damaged count and could have been read. Finding 0 shows
    // that the object was put back to its defaults and not left half filled.
    EXPECT_EQ(defaults->m_Value, 0);
    EXPECT_TRUE(defaults->m_List.empty());
    EXPECT_EQ(Manager().GetThreadedObjectCount(), 0u);

    EXPECT_EQ(FindLiveObjectByInstanceID(good->GetInstanceID()), good);
    EXPECT_EQ(good->m_Value, 10);
}

TEST_F(Loading, IntegratingIntoACallersQueueLeavesAwakeningToTheCaller)
{
    ASSERT_TRUE(WriteAssetFile(Path("main"), {{1, 10}, {2, 20}}));
    LoadProgress progress;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded(Path("main").c_str(), nullptr, &ids, -1, 0, progress), 0);
    LoadedObjectQueue queue(kMemTempAlloc);
    // Moves the finished objects out of the manager into the queue, so the manager holds none
    // afterwards, but the objects aren't registered and can't be found by ID yet.
    Manager().IntegrateThreadedObjects(ids.data(), int(ids.size()), queue);
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(Manager().GetThreadedObjectCount(), 0u);
    EXPECT_EQ(FindLiveObjectByInstanceID(ids[0]), nullptr);
    // Registration of the whole queue comes before waking, so that every queued object can already
    // be found by its ID when the first one wakes.
    queue.RegisterAll();
    queue.AwakeAll(kAwakeFromLoadFromFile);
    EXPECT_EQ(CountEvents(ids[0], kAwakeFromLoadFromFile), 1);
    EXPECT_NE(FindLiveObjectByInstanceID(ids[1]), nullptr);
}
} // namespace
