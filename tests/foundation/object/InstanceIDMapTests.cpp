/*
 * Exercises the path from instance ID to object: the map of live objects answers first, and a
 * positive ID it lacks goes on to the installed persistence hooks. A recording implementation of
 * those hooks logs its calls as text, so tests can compare which hook was reached, in what order
 * and with which ID. Other tests cover the run-time ID counter, which counts down by two, the
 * sizing of the map, typed access through PPtr and lookups from two threads. Counter, map and
 * hooks are shared by the whole process, so tests have to delete their objects and take their
 * hooks out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ObjectTestSupport.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/PPtr.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Read before any test runs: the process's first counter value.
const int32_t g_CounterAtProcessStart = GetRuntimeInstanceIDCounter();

// Persistence hooks that record every question and answer from a small table.
class RecordingPersistenceHooks : public IObjectPersistence
{
public:
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override
    {
        calls.push_back("unpersist " + std::to_string(instanceID) + " " + std::to_string(mode));
    }
    Object* LoadObjectMainThread(int32_t instanceID) override
    {
        calls.push_back("load " + std::to_string(instanceID));
        // Only loadableID yields an object; another ID is logged and gets null, as a failed load
        // would.
        return instanceID == loadableID ? loadable : nullptr;
    }
    Object* LoadObjectThreaded(int32_t instanceID) override
    {
        calls.push_back("load-threaded " + std::to_string(instanceID));
        // Null even for loadableID, so a test learns from the log alone that this hook was
        // reached.
        return nullptr;
    }
    Object* FindThreadedObject(int32_t instanceID) override
    {
        calls.push_back("threaded " + std::to_string(instanceID));
        return nullptr;
    }
    bool IsObjectAvailable(int32_t instanceID) override
    {
        calls.push_back("available " + std::to_string(instanceID));
        return instanceID == loadableID;
    }
    FileAndPathID InstanceIDToLocalReference(int32_t instanceID) override
    {
        calls.push_back("to-local " + std::to_string(instanceID));
        return instanceID == loadableID ? FileAndPathID{2, 77} : FileAndPathID{};
    }
    int32_t LocalReferenceToInstanceID(FileAndPathID reference) override
    {
        calls.push_back("to-instance " + std::to_string(reference.fileID) + " " +
                        std::to_string(reference.pathID));
        // Only the path ID is matched; the file ID just goes into the log.
        return reference.pathID == 77 ? loadableID : 0;
    }

    // One entry per call, a verb followed by the arguments, such as "unpersist 9002 1" for ID 9002
    // with mode 1.
    std::vector<std::string> calls;
    int32_t loadableID = 4242;
    // Not owned; the test that sets it must keep the object alive while lookups run.
    Object* loadable = nullptr;
};

// Adds no set-up. Its tests expect no hooks to be installed, which holds after a recording test
// because that fixture clears them in TearDown.
class InstanceIDWithNullPersistenceHooksTest : public ::testing::Test
{
protected:
};

class InstanceIDWithRecordingPersistenceHooksTest : public InstanceIDWithNullPersistenceHooksTest
{
protected:
    void SetUp() override
    {
        InstanceIDWithNullPersistenceHooksTest::SetUp();
        SetObjectPersistence(&hooks);
    }
    // The global pointer refers to a member of this fixture, so it must be cleared before the
    // fixture is destroyed.
    void TearDown() override { SetObjectPersistence(nullptr); }
    RecordingPersistenceHooks hooks;
};

// Passing instance ID 0 makes the object take the next run-time ID, a negative one.
Object* NewRuntimeObject(int32_t classID)
{
    return CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
}
} // namespace

TEST_F(InstanceIDWithNullPersistenceHooksTest, RuntimeIDsStartAtMinusTwelveAndStepByTwo)
{
    EXPECT_EQ(g_CounterAtProcessStart, -10);
    int32_t saved = GetRuntimeInstanceIDCounter();
    // Starting over from -10 hands out low IDs again, so no object of an earlier test may still be
    // registered as -12 or -14.
    SetRuntimeInstanceIDCounter(kFirstRuntimeInstanceIDCounter);
    Object* first = NewRuntimeObject(EditorExtension::kClassID);
    Object* second = NewRuntimeObject(EditorExtension::kClassID);
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);
    EXPECT_EQ(NextRuntimeInstanceID(), -16);
    DeleteObjectLocked(first);
    DeleteObjectLocked(second);
    // The counter runs downwards, so the lower value is the one further on. Keeping it avoids
    // handing out an ID twice: with -10 saved and -16 reached, -16 stays.
    SetRuntimeInstanceIDCounter(std::min(saved, GetRuntimeInstanceIDCounter()));
}

TEST_F(InstanceIDWithNullPersistenceHooksTest, ReservingLowIDsMovesOnlyCountersAboveTheReservation)
{
    struct Case
    {
        int32_t counter;
        int32_t next;
    };
    // A counter above -10000 is pulled down to it, so -9999 is followed by -10002. From -10000
    // downwards the counter is left alone: -10002 goes on to -10004.
    const Case cases[] = {
        {-10, -10002}, {-9998, -10002}, {-9999, -10002}, {-10000, -10002}, {-10002, -10004}, {-30000, -30002},
    };
    int32_t saved = GetRuntimeInstanceIDCounter();
    for (const Case& c : cases)
    {
        SetRuntimeInstanceIDCounter(c.counter);
        ReserveLowRuntimeInstanceIDs();
        EXPECT_EQ(NextRuntimeInstanceID(), c.next) << c.counter;
    }
    // Lies below the counter values tried above, so later IDs cannot repeat those drawn here.
    SetRuntimeInstanceIDCounter(std::min(saved, -40000));
}

TEST_F(InstanceIDWithRecordingPersistenceHooksTest, LookupsAskThePersistentManagerOnlyForPositiveMisses)
{
    EditorExtension loadable(kMemBaseObject, kCreateObjectDefault);
    hooks.loadable = &loadable;
    Object* live = NewRuntimeObject(EditorExtension::kClassID);
    int32_t liveID = live->GetInstanceID();

    EXPECT_EQ(InstanceIDToObject(0), nullptr);
    EXPECT_EQ(InstanceIDToObject(liveID), live);
    EXPECT_TRUE(hooks.calls.empty()) << "0 and live objects never reach the persistent manager";

    DeleteObjectLocked(live);
    // liveID is negative, so the miss ends in null without a question to the hooks.
    EXPECT_EQ(InstanceIDToObject(liveID), nullptr);
    EXPECT_EQ(LoadObjectByInstanceID(-4), nullptr);
    EXPECT_TRUE(hooks.calls.empty()) << "run-time objects cannot be reloaded";

    // Nothing was registered under 4242, so this pointer can only have come from the load hook.
    EXPECT_EQ(InstanceIDToObject(4242), &loadable);
    EXPECT_EQ(InstanceIDToObject(4244), nullptr);
    EXPECT_EQ(hooks.calls, std::vector<std::string>({"load 4242", "load 4244"}));
}

TEST_F(InstanceIDWithRecordingPersistenceHooksTest, ThreadedLookupsNeverStartALoad)
{
    Object* live = NewRuntimeObject(EditorExtension::kClassID);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(live->GetInstanceID(), true), live);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(4244, true), nullptr);
    EXPECT_EQ(ResolveInstanceIDLocked(4246, true), nullptr);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(4248, false), nullptr);
    // Function and flag together choose the hook: InstanceIDToObjectThreadSafe asks
    // FindThreadedObject with true and LoadObjectMainThread with false, while
    // ResolveInstanceIDLocked with true asks LoadObjectThreaded. The lookup of the live object
    // left no entry.
    EXPECT_EQ(hooks.calls, std::vector<std::string>({"threaded 4244", "load-threaded 4246", "load 4248"}));
    DeleteObjectLocked(live);
}

TEST_F(InstanceIDWithRecordingPersistenceHooksTest, AvailabilityAndReferenceForwarding)
{
    Object* live = NewRuntimeObject(EditorExtension::kClassID);
    // The hook would answer false for this ID, so true must come from the map.
    EXPECT_TRUE(IsObjectAvailable(live->GetInstanceID()));
    EXPECT_FALSE(IsObjectAvailable(0));
    EXPECT_TRUE(IsObjectAvailable(4242));
    EXPECT_FALSE(IsObjectAvailable(4244));

    FileAndPathID reference = InstanceIDToFileAndLocalID(4242);
    EXPECT_EQ(reference.fileID, 2);
    EXPECT_EQ(reference.pathID, 77);
    FileAndPathID none = InstanceIDToFileAndLocalID(4244);
    EXPECT_EQ(none.fileID, 0);
    EXPECT_EQ(none.pathID, 0);
    EXPECT_EQ(FileAndLocalIDToInstanceID({2, 77}), 4242);
    // Emptied so that the check below sees only the call with path ID 0, which has to return
    // before it reaches the hook.
    hooks.calls.clear();
    EXPECT_EQ(FileAndLocalIDToInstanceID({3, 0}), 0);
    EXPECT_TRUE(hooks.calls.empty()) << "a path ID of 0 is no object";
    DeleteObjectLocked(live);
}

TEST_F(InstanceIDWithRecordingPersistenceHooksTest, DestroyingDetachesPersistentObjectsFromTheirFiles)
{
    Object* persistent =
        CreateObjectOfClass(EditorExtension::kClassID, 9002, kMemBaseObject, kCreateObjectDefault);
    persistent->SetIsPersistent(true);
    Object* runtime = NewRuntimeObject(EditorExtension::kClassID);
    int32_t runtimeID = runtime->GetInstanceID();
    DestroyObjectUnchecked(persistent);
    DestroyObjectUnchecked(runtime);
    // Only the persistent object is reported, with mode 1; the run-time one leaves the map without
    // a hook call.
    EXPECT_EQ(hooks.calls, std::vector<std::string>({"unpersist 9002 1"}));
    EXPECT_EQ(FindLiveObjectByInstanceID(9002), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(runtimeID), nullptr);

    hooks.calls.clear();
    Object* byID = CreateObjectOfClass(EditorExtension::kClassID, 9004, kMemBaseObject, kCreateObjectDefault);
    (void)byID;
    DeleteObjectByInstanceID(9004);
    DeleteObjectByInstanceID(9006);
    // Deletion by ID reports mode 0, and does so even for 9004, which was not marked persistent
    // here, and for 9006, which has no live object.
    EXPECT_EQ(hooks.calls, std::vector<std::string>({"unpersist 9004 0", "unpersist 9006 0"}));
    EXPECT_EQ(FindLiveObjectByInstanceID(9004), nullptr);
}

TEST_F(InstanceIDWithNullPersistenceHooksTest, InsertingAnIDTwiceKeepsTheFirstObject)
{
    Object* first =
        CreateObjectOfClass(EditorExtension::kClassID, 9102, kMemBaseObject, kCreateObjectDefault);
    EditorExtension impostor(kMemBaseObject, kCreateObjectDefault);
    impostor.SetInstanceID(9102);
    // An insert under a taken ID does not replace the entry, so lookups go on giving the first
    // object.
    RegisterObjectInIDMapLocked(&impostor);
    EXPECT_EQ(InstanceIDToObject(9102), first);
    DeleteObjectLocked(first);
}

TEST_F(InstanceIDWithNullPersistenceHooksTest, ReservedMapKeysAreRefusedWithAnError)
{
    ReportCapture log;
    // Run-time IDs begin at -12 and go down, so the counter does not run into these keys.
    for (int32_t reserved : {0, -1, -2})
    {
        EditorExtension object(kMemBaseObject, kCreateObjectDefault);
        object.SetInstanceID(reserved);
        RegisterObjectInIDMapLocked(&object);
        EXPECT_EQ(FindLiveObjectByInstanceID(reserved), nullptr);
    }
    EXPECT_EQ(log.CountContaining("Object can not be registered under instance ID"), 3);
}

TEST_F(InstanceIDWithNullPersistenceHooksTest, ClearingIDsWithLiveObjectsLeavesOnlyTheOnesToLoad)
{
    Object* live = CreateObjectOfClass(EditorExtension::kClassID, 9202, kMemBaseObject, kCreateObjectDefault);
    int32_t ids[] = {9202, 9204, 0, 9206};
    {
        // Held for the scan only and released before DeleteObjectLocked, which these tests call
        // without holding it.
        ObjectMapLock lock;
        ClearInstanceIDsWithLiveObjects(ids, 4);
    }
    // Entries keep their positions: 9202 has a live object and turns into 0, the 0 stays as it
    // was, and 9204 and 9206 remain to be loaded.
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 4), std::vector<int32_t>({0, 9204, 0, 9206}));
    DeleteObjectLocked(live);
}

TEST_F(InstanceIDWithNullPersistenceHooksTest, FindByTypeSortsComponentsByAscendingID)
{
    std::vector<Object*> made = {
        CreateObjectOfClass(TestComponent::kClassID, 9310, kMemBaseObject, kCreateObjectDefault),
        NewRuntimeObject(TestTransform::kClassID),
        CreateObjectOfClass(TestTransform::kClassID, 9302, kMemBaseObject, kCreateObjectDefault),
        NewRuntimeObject(TestComponent::kClassID),
        NewRuntimeObject(EditorExtension::kClassID), // not a component
    };
    std::vector<int32_t> expected;
    // Stops at 4 to leave out the EditorExtension at index 4. The TestTransform objects count,
    // because a search for TestComponent takes derived classes too.
    for (size_t i = 0; i < 4; ++i)
        expected.push_back(made[i]->GetInstanceID());
    std::sort(expected.begin(), expected.end());

    dynamic_array<int32_t> ids;
    FindInstanceIDsOfType(TestComponent::kClassID, ids, true);
    // Exact equality also requires that no component of an earlier test is still alive.
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), expected);
    // Signed order puts the negative run-time IDs ahead of 9302 and 9310.
    EXPECT_LT(ids[0], 0);

    dynamic_array<Object*> transforms;
    FindObjectsOfType(TestTransform::kClassID, transforms, true);
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_LT(transforms[0]->GetInstanceID(), transforms[1]->GetInstanceID());
    for (Object* object : made)
        DeleteObjectLocked(object);
}

TEST(InstanceIDMapGrowth, StartsWithItsFullBucketCountAndNeverShrinksBelow32)
{
    InstanceIDMap* map = CreateInstanceIDMap();
    EXPECT_EQ(map->bucket_count(), kInstanceIDMapInitialBuckets);
    // A non-null address that is only stored; nothing may dereference it.
    Object* const dummy = reinterpret_cast<Object*>(uintptr_t(16));
    for (int32_t id = 2; id <= 2000; id += 2)
        map->insert(std::make_pair(id, dummy));
    for (int32_t id = 2; id <= 2000; id += 2)
        map->erase(id);
    map->insert(std::make_pair(5000, dummy));
    // 1000 entries went in and out again. The size is read after one more insert, by which time
    // the map has come down to its floor of 32.
    EXPECT_EQ(map->bucket_count(), 32u);
    for (int32_t id = 2; id <= 2000; id += 2)
        EXPECT_EQ(map->count(id), 0u) << id;
    EXPECT_EQ(map->count(5000), 1u);

    // Growth: more than half full doubles the buckets.
    for (int32_t id = 1; id <= 16; ++id)
        map->insert(std::make_pair(id * 100000, dummy));
    // ID 5000 and the sixteen new ones make 17 entries, one over half of 32, so the count doubles
    // to 64.
    EXPECT_EQ(map->bucket_count(), 64u);
    DestroyInstanceIDMap(map);
}

TEST_F(InstanceIDWithNullPersistenceHooksTest, PPtrResolvesThroughTheMapAndChecksTheClass)
{
    Object* component = NewRuntimeObject(TestComponent::kClassID);
    Object* plain = NewRuntimeObject(EditorExtension::kClassID);

    PPtr<TestComponent> pointer(component->GetInstanceID());
    EXPECT_EQ(static_cast<TestComponent*>(pointer), component);
    EXPECT_FALSE(pointer.IsNull());
    // The ID is live but its object has another class, so Get gives null. The other way round
    // works: a pointer to the base class accepts the derived component.
    PPtr<TestComponent> wrongClass(plain->GetInstanceID());
    EXPECT_EQ(wrongClass.Get(), nullptr);
    PPtr<EditorExtension> base(component->GetInstanceID());
    EXPECT_EQ(base.Get(), component);
    PPtr<TestComponent> none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Get(), nullptr);

    EXPECT_STREQ(PPtr<EditorExtension>::GetTypeString(), "PPtr<EditorExtension>");
    EXPECT_STREQ(PPtr<Object>::GetTypeString(), "PPtr<Object>");

    int32_t id = component->GetInstanceID();
    DeleteObjectLocked(component);
    // A PPtr is built from an ID and resolved on access, so a deleted object reads as null instead
    // of a dangling address.
    EXPECT_EQ(PPtr<TestComponent>(id).Get(), nullptr);
    DeleteObjectLocked(plain);
}

// Lookups remember what they found; a removal anywhere, seen from any
// thread, makes every remembered answer be asked again.
TEST(InstanceIDLookups, FoundObjectsFollowRemovalsAndReusedIDs)
{
    // 9302 and 9430 share a remembered slot; 9304 has its own.
    Object* first =
        CreateObjectOfClass(EditorExtension::kClassID, 9302, kMemBaseObject, kCreateObjectDefault);
    Object* sharer =
        CreateObjectOfClass(EditorExtension::kClassID, 9430, kMemBaseObject, kCreateObjectDefault);
    Object* other =
        CreateObjectOfClass(EditorExtension::kClassID, 9304, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(FindLiveObjectByInstanceID(9302), first);
    EXPECT_EQ(FindLiveObjectByInstanceID(9430), sharer);
    // Asking for 9302, 9430 and 9302 again makes the two push each other out of their slot, so a
    // slot has to compare its ID before it answers.
    EXPECT_EQ(FindLiveObjectByInstanceID(9302), first);
    EXPECT_EQ(FindLiveObjectByInstanceID(9304), other);

    DeleteObjectLocked(first);
    EXPECT_EQ(FindLiveObjectByInstanceID(9302), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(9304), other);
    // 9302 was just answered with null; that answer must not outlast the registration of a new
    // object under the same ID.
    EditorExtension successor(kMemBaseObject, kCreateObjectDefault);
    successor.SetInstanceID(9302);
    RegisterObjectInIDMapLocked(&successor);
    EXPECT_EQ(FindLiveObjectByInstanceID(9302), &successor);

    // One thread remembers an ID, another removes it, the first asks again.
    std::promise<Object*> before;
    std::promise<void> removed;
    std::promise<Object*> after;
    std::thread reader(
        [&]
        {
            before.set_value(FindLiveObjectByInstanceID(9304));
            removed.get_future().wait();
            after.set_value(FindLiveObjectByInstanceID(9304));
        });
    // Waits until the reader has found the object once, so the removal comes after its first
    // answer. Checks between here and the join must be non-fatal: returning while the thread is
    // joinable would terminate the process.
    EXPECT_EQ(before.get_future().get(), other);
    {
        // successor lives on the stack, so its entry is taken out by hand, under the lock, and not
        // through a delete.
        ObjectMapLock lock;
        UnregisterInstanceIDFromIDMap(9302);
    }
    DeleteObjectLocked(other);
    // Signalled after the deletion, so the reader's second lookup is certain to come after the
    // removal.
    removed.set_value();
    EXPECT_EQ(after.get_future().get(), nullptr);
    reader.join();
    EXPECT_EQ(FindLiveObjectByInstanceID(9430), sharer);
    DeleteObjectLocked(sharer);
}
