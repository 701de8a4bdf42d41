/*
 * Checks the life of an engine object: the state packed into its flags, its event list, its
 * deletion steps, its scripting wrapper and its name. The helpers append text to the shared
 * g_Steps and the tests compare the whole sequence, so order counts as much as content.
 * ObjectWithNullHooksTest clears g_Steps before a test runs; the fixture derived from it also
 * installs a recording scripting tie and takes it out afterwards. Objects built on the stack here
 * keep the instance ID 0, while those from MakeRegistered are in the live-object map and end with
 * DeleteObjectLocked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "runtime/foundation/object/CommonStrings.h"
#include "runtime/foundation/object/EventManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/foundation/object/ObjectPersistence.h"
#include "runtime/foundation/object/ScriptingTie.h"

namespace
{
std::vector<std::string> g_Steps;

// Records the deletion steps it can see from inside.
class StepRecorder : public EditorExtension
{
    DECLARE_OBJECT_CLASS(StepRecorder, EditorExtension, 18)
public:
    StepRecorder(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    // When DeleteObjectLocked gets this far, the ID has been reset and the wrapper dropped, which
    // shows in the text as id=0 and scripting=no.
    ~StepRecorder() override
    {
        g_Steps.push_back("destructor id=" + std::to_string(GetInstanceID()) +
                          " scripting=" + (GetCachedScriptingObject() != nullptr ? "yes" : "no"));
    }
    // Looks itself up by its own ID. The text "in-map=no id-set=yes" means that the object has
    // left the map but still knows its ID, the state between the notification and the destructor.
    void ReleaseOnMainThread() override
    {
        g_Steps.push_back(std::string("release in-map=") +
                          (FindLiveObjectByInstanceID(GetInstanceID()) == this ? "yes" : "no") +
                          " id-set=" + (GetInstanceID() != 0 ? "yes" : "no"));
    }
};

class TestNamedObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestNamedObject, NamedObject, 21)
public:
    TestNamedObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// The second step gives the object its ID and its map entry, so that lookups by ID find it. The
// cast is unchecked and relies on ProduceObject<T> making a T. The caller has to delete the
// result.
template <class T> T* MakeRegistered(MemLabelId label = kMemBaseObject)
{
    T* object = static_cast<T*>(ProduceObject<T>(label, kCreateObjectDefault));
    AllocateAndRegisterInstanceID(object);
    return object;
}

// The userData must be a null-terminated string that lives as long as the registration, since just
// its pointer is handed over. The map lookup is compared with sender, so a sender that was never
// registered records in-map=no.
void RecordEvent(void* userData, Object* sender, int eventType)
{
    g_Steps.push_back(
        std::string(static_cast<const char*>(userData)) + " type=" + std::to_string(eventType) +
        " in-map=" + (FindLiveObjectByInstanceID(sender->GetInstanceID()) == sender ? "yes" : "no"));
}

// Removes the node it is being called through. It passes its own userData back because function
// and data together identify a node.
void RemoveSelf(void* userData, Object* sender, int)
{
    g_Steps.push_back(static_cast<const char*>(userData));
    sender->RemoveEvent(&RemoveSelf, userData);
}

// Scripting tie that records what the object model asks of it.
class RecordingScriptingTie : public ScriptingTie
{
public:
    // Handles count up from 1, so a later "free 2" tells which wrapper it belonged to, and 0
    // remains free to mean no handle.
    ScriptingGCHandle GCHandleNew(ScriptingObjectPtr) override
    {
        calls.push_back("new");
        return ++lastHandle;
    }
    void GCHandleFree(ScriptingGCHandle handle) override
    {
        calls.push_back("free " + std::to_string(handle));
    }
    void ObjectClearCachedPtr(ScriptingObjectPtr) override { calls.push_back("clear"); }

    std::vector<std::string> calls;
    ScriptingGCHandle lastHandle = 0;
};

class ObjectWithNullHooksTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Steps.clear(); }
};

class ObjectWithRecordingScriptingTieTest : public ObjectWithNullHooksTest
{
protected:
    // The override replaces the base SetUp, so it has to call it; otherwise steps of an earlier
    // test would still be in g_Steps.
    void SetUp() override
    {
        ObjectWithNullHooksTest::SetUp();
        SetScriptingTie(&tie);
    }
    // The tie is a member of the fixture, so the global pointer must be reset before the fixture
    // is destroyed.
    void TearDown() override { SetScriptingTie(nullptr); }
    RecordingScriptingTie tie;
};

// Makes distinct non-null pointers out of numbers. No object stands behind them: they may be
// stored and compared but not dereferenced.
ScriptingObjectPtr FakeWrapper(uintptr_t value)
{
    return reinterpret_cast<ScriptingObjectPtr>(value);
}
} // namespace

TEST_F(ObjectWithNullHooksTest, ConstructionKeepsOnlyTheLabelInTheFlags)
{
    for (MemLabelId label : {MemLabelId(kMemDefault), MemLabelId(kMemBaseObject),
                             MemLabelId(kMemEditorMetric), MemLabelId(kMemFirstCustomLabel + 511)})
    {
        EditorExtension object(label, kCreateObjectDefault);
        // Equality with the bare label shows that the other bits of the flags word start at zero.
        EXPECT_EQ(object.GetFlags(), uint32_t(label)) << label;
        EXPECT_EQ(object.GetMemoryLabel(), label);
        EXPECT_EQ(object.GetInstanceID(), 0);
        EXPECT_FALSE(object.HasEventList());
        EXPECT_EQ(object.GetCachedScriptingObject(), nullptr);
        EXPECT_EQ(object.GetScriptingGCHandle(), 0u);
    }
}

TEST_F(ObjectWithNullHooksTest, HideFlagsKeepTheirLowSixBitsAndLeaveTheRestAlone)
{
    struct Case
    {
        int value;
        int stored;
    };
    // Only bits 0 to 5 are kept. 0x41 has bits 6 and 0 set, so 1 remains; -1 has every bit set and
    // gives 0x3F; 0x80 has bit 7 alone and gives 0.
    const Case cases[] = {{0x41, 1}, {0x3F, 0x3F}, {0, 0}, {-1, 0x3F}, {0x80, 0}};
    Object* object = MakeRegistered<EditorExtension>(kMemAnimation);
    // Set before the loop, so that a SetHideFlags call that spilled into the neighbouring bits
    // would show up in the checks of label, class ID and persistence.
    object->SetIsPersistent(true);
    for (const Case& c : cases)
    {
        object->SetHideFlags(c.value);
        EXPECT_EQ(object->GetHideFlags(), c.stored) << c.value;
        EXPECT_EQ(object->GetMemoryLabel(), kMemAnimation);
        EXPECT_EQ(object->GetStampedClassID(), EditorExtension::kClassID);
        EXPECT_TRUE(object->IsPersistent());
    }
    object->SetIsPersistent(false);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->GetHideFlags(), 0);
    DeleteObjectLocked(object);
}

TEST_F(ObjectWithNullHooksTest, EventsRegisteredTwiceAreCalledTwiceAndRemovedOneAtATime)
{
    EditorExtension object(kMemBaseObject, kCreateObjectDefault);
    // Writable arrays, because userData is a plain void* and a string literal does not convert to
    // that.
    char first[] = "first";
    char second[] = "second";
    object.AddEvent(&RecordEvent, first);
    object.AddEvent(&RecordEvent, first);
    object.AddEvent(&RecordEvent, second);
    // The object has no map entry, hence in-map=no in the expected steps.
    object.InvokeEvent(0);
    // Nodes are prepended, so the newest runs first.
    EXPECT_EQ(g_Steps, std::vector<std::string>(
                           {"second type=0 in-map=no", "first type=0 in-map=no", "first type=0 in-map=no"}));
    object.RemoveEvent(&RecordEvent, first);
    EXPECT_TRUE(object.HasEvent(&RecordEvent, first));
    object.RemoveEvent(&RecordEvent, first);
    EXPECT_FALSE(object.HasEvent(&RecordEvent, first));
    object.RemoveEvent(&RecordEvent, first); // not there: nothing changes
    EXPECT_TRUE(object.HasEvent(&RecordEvent, second));
    object.RemoveEvent(&RecordEvent, second);
    // With its last node gone the object reports no event list, as it did before the first
    // AddEvent.
    EXPECT_FALSE(object.HasEventList());
}

TEST_F(ObjectWithNullHooksTest, ACallbackMayRemoveItsOwnNodeWhileEventsRun)
{
    EditorExtension object(kMemBaseObject, kCreateObjectDefault);
    char a[] = "a";
    char b[] = "b";
    object.AddEvent(&RemoveSelf, a);
    object.AddEvent(&RemoveSelf, b);
    // Each callback removes the node it was reached through, so the walk gets from b to a only if
    // it does not depend on b's node after the call.
    object.InvokeEvent(1);
    EXPECT_EQ(g_Steps, std::vector<std::string>({"b", "a"}));
    EXPECT_FALSE(object.HasEventList());
}

TEST_F(ObjectWithNullHooksTest, DeletionNotifiesWhileInTheMapThenReleasesThenDestroysWithIDZero)
{
    StepRecorder* object = MakeRegistered<StepRecorder>();
    EXPECT_EQ(object->GetClassID(), StepRecorder::kClassID);
    // Kept aside, because the object no longer exists when the map is asked at the end.
    int32_t instanceID = object->GetInstanceID();
    char watcher[] = "watcher";
    object->AddEvent(&RecordEvent, watcher);
    DeleteObjectLocked(object);
    // The watcher still finds the object by its ID, the release hook has the ID but no map entry,
    // and the destructor has neither. Event type 2 is the one that deletion sends.
    EXPECT_EQ(g_Steps, std::vector<std::string>({"watcher type=2 in-map=yes", "release in-map=no id-set=yes",
                                                 "destructor id=0 scripting=no"}));
    EXPECT_EQ(InstanceIDToObject(instanceID), nullptr);
}

TEST_F(ObjectWithNullHooksTest, DeletingNullDoesNothing)
{
    // A live object stands by: none of these may touch it, and none may run a
    // step of any deletion.
    StepRecorder* bystander = MakeRegistered<StepRecorder>();
    int32_t instanceID = bystander->GetInstanceID();
    // An unchanged counter at the end shows that none of the calls handed out a new instance ID.
    int32_t counter = GetRuntimeInstanceIDCounter();
    DeleteObjectLocked(nullptr);
    DeleteObjectInternal(nullptr);
    DestroyObjectUnchecked(nullptr);
    DestructAndFreeObject(nullptr);
    DeleteObjectByInstanceID(0);
    DeleteObjectByInstanceID(-999998);
    EXPECT_TRUE(g_Steps.empty());
    EXPECT_EQ(InstanceIDToObject(instanceID), bystander);
    EXPECT_EQ(GetRuntimeInstanceIDCounter(), counter);
    // Deleting the bystander records steps of its own, so it has to come after the check that
    // g_Steps is empty.
    DeleteObjectLocked(bystander);
}

TEST_F(ObjectWithNullHooksTest, NullScriptingTieHandsOutNoHandle)
{
    EditorExtension object(kMemBaseObject, kCreateObjectDefault);
    // This fixture installs no tie: the wrapper pointer is cached all the same, but the handle
    // stays 0.
    object.SetCachedScriptingObject(FakeWrapper(0x1000));
    EXPECT_EQ(object.GetCachedScriptingObject(), FakeWrapper(0x1000));
    EXPECT_EQ(object.GetScriptingGCHandle(), 0u);
    object.SetCachedScriptingObject(nullptr);
    EXPECT_EQ(object.GetCachedScriptingObject(), nullptr);
}

TEST_F(ObjectWithRecordingScriptingTieTest, WrapperIsPinnedByAHandleAndUnpinnedWhenDropped)
{
    EditorExtension object(kMemBaseObject, kCreateObjectDefault);
    object.SetCachedScriptingObject(FakeWrapper(0x1000));
    EXPECT_EQ(object.GetScriptingGCHandle(), 1u);
    // Replacing the wrapper releases the old handle rather than leaking it.
    object.SetCachedScriptingObject(FakeWrapper(0x2000));
    EXPECT_EQ(object.GetScriptingGCHandle(), 2u);
    object.SetCachedScriptingObject(nullptr);
    // Setting 0x1000 makes handle 1. Setting 0x2000 frees 1 and then makes 2, with no clear in
    // between. Setting null clears the cached pointer first and then frees 2.
    EXPECT_EQ(tie.calls, std::vector<std::string>({"new", "free 1", "new", "clear", "free 2"}));
    EXPECT_EQ(object.GetScriptingGCHandle(), 0u);
    tie.calls.clear();
    object.SetCachedScriptingObject(nullptr);
    EXPECT_TRUE(tie.calls.empty()) << "dropping no wrapper touches nothing";
}

TEST_F(ObjectWithRecordingScriptingTieTest, DeletionCutsTheWrapperLooseBeforeTheDestructor)
{
    StepRecorder* object = MakeRegistered<StepRecorder>();
    object->SetCachedScriptingObject(FakeWrapper(0x3000));
    // Drops the "new" from setting the wrapper, so that only calls made by the deletion are
    // compared.
    tie.calls.clear();
    DeleteObjectLocked(object);
    // Deletion clears the cached pointer twice but frees the handle once; a second free of handle
    // 1 would fail here.
    EXPECT_EQ(tie.calls, std::vector<std::string>({"clear", "clear", "free 1"}));
    EXPECT_EQ(g_Steps.back(), "destructor id=0 scripting=no");
}

TEST_F(ObjectWithNullHooksTest, NamesOfPlainAndNamedObjects)
{
    EditorExtension plain(kMemBaseObject, kCreateObjectDefault);
    // A plain object accepts the call without storing anything, and its name reads as an empty
    // string rather than null.
    plain.SetName("ignored");
    EXPECT_STREQ(plain.GetName(), "");

    TestNamedObject named(kMemAnimation, kCreateObjectDefault);
    EXPECT_EQ(named.GetClassID(), TestNamedObject::kClassID);
    EXPECT_STREQ(named.GetName(), "");
    named.SetName("Hero sword");
    // Kept to compare addresses below, since equal text alone would not show whether the storage
    // was reused.
    const char* storage = named.GetName();
    EXPECT_STREQ(storage, "Hero sword");
    named.SetName("Hero sword");
    EXPECT_EQ(named.GetName(), storage) << "an equal name keeps the existing storage";
    named.SetName("GameObject");
    EXPECT_TRUE(IsCommonString(named.GetName())) << "a common name is shared, not copied";
    // Null is accepted and acts as the empty name.
    named.SetName(nullptr);
    EXPECT_STREQ(named.GetName(), "");
}

// The flag is global: the test leaves it false again, and its first check relies on other tests
// doing the same.
TEST(ImmediateDestroyFlag, StartsClearAndFollowsTheSetter)
{
    EXPECT_FALSE(IsImmediateDestroyForbidden());
    SetImmediateDestroyForbidden(true);
    EXPECT_TRUE(IsImmediateDestroyForbidden());
    SetImmediateDestroyForbidden(false);
    EXPECT_FALSE(IsImmediateDestroyForbidden());
}

TEST(EventManagerPool, NodesComeFromTheNamedPoolAndAreRecycled)
{
    EventManager pool;
    EXPECT_STREQ(pool.GetPool().GetName(), "EventManager");
    EXPECT_EQ(pool.GetPool().GetBlockSize(), 4096u);
    EXPECT_EQ(pool.GetPool().GetElementSize(), uint32_t(sizeof(ObjectEventNode)));
    // A new pool holds no block; the first NewNode brings one in.
    EXPECT_EQ(pool.GetBlockCount(), 0u);
    ObjectEventNode* first = pool.NewNode(nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    pool.DeleteNode(first);
    EXPECT_EQ(pool.NewNode(nullptr, nullptr, nullptr), first) << "a freed node is handed out again";
    pool.DeleteNode(first);
}
