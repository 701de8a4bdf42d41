/*
 * Drives game objects through creation, activation, tagging, messaging, look-ups and the repair of
 * half-built component lists, and checks what components heard. Recorder components log lines such
 * as "A:awake 8" into a shared event list; a test empties it with ClearEvents just before the step
 * it measures and reads it with Events or EventsOf. ReportCapture collects reported messages, so
 * it is constructed shortly before the call that should complain. States the add rules would
 * refuse are built by attaching components directly or pushing raw entries, after which
 * CheckConsistency or the look-ups are tested on them.
 */
#include "SceneTest.h"

#include "runtime/scene/AddComponent.h"
#include "runtime/scene/RectTransform.h"
#include "tests/support/ReportCapture.h"

using GameObjectTest = SceneTest;

TEST_F(GameObjectTest, CreatedObjectIsActiveWithItsTransformFirst)
{
    // A recorded object holds its Transform at index 0 and its Recorder at index 1. Later tests
    // fetch the recorder with GetComponentAt(1), so they depend on the order checked here.
    GameObject& go = MakeRecordedObject("A");
    EXPECT_TRUE(go.IsActive());
    EXPECT_TRUE(go.IsSelfActive());
    ASSERT_EQ(go.GetComponentCount(), 2);
    EXPECT_EQ(go.GetComponentClassIDAt(0), Transform::kClassID);
    EXPECT_EQ(go.GetComponentClassIDAt(1), Recorder::kClassID);
    EXPECT_STREQ(go.GetName(), "A");
    EXPECT_STREQ(go.GetComponentAt(1)->GetName(), "A");
    EXPECT_TRUE(go.GetActiveListNode().IsInList());
    EXPECT_EQ(go.IndexOfComponent(go.GetComponentAt(1)), 1);
    // Both entries derive from Component, so the count is 2, and the look-up returns the first
    // match in list order, which is the transform.
    EXPECT_EQ(go.FindComponentDerived(Component::kClassID), go.GetComponentAt(0));
    EXPECT_EQ(go.CountComponentsDerivedFrom(Component::kClassID), 2);

    // A null name falls back to the default one, and with no class asked for the object gets just
    // its transform.
    GameObject* unnamed = CreateGameObjectForScript(nullptr);
    EXPECT_STREQ(unnamed->GetName(), "New Game Object");
    EXPECT_TRUE(unnamed->IsActive());
    EXPECT_EQ(unnamed->GetComponentCount(), 1);
}

TEST_F(GameObjectTest, ChildOfInactiveFatherWakesOnlyWhenTheFatherDoes)
{
    GameObject& father = MakeRecordedObject("F");
    GameObject& child = MakeRecordedObject("C");
    TransformOf(child).SetParent(&TransformOf(father));
    // Each object's own switch is turned off separately. Had only the father been switched off,
    // the child would still count as self-active and its Activate below would prove nothing.
    father.Deactivate(kNormalDeactivate);
    child.Deactivate(kNormalDeactivate);
    ClearEvents();

    // This sets the child's own switch, but the father is still off, so no pass wakes its
    // components.
    child.Activate();
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(EventsOf("C").empty());

    // The father's pass finds the child's switch already on and wakes both. Each hears a single
    // awake, so the child's earlier Activate left no second one behind.
    father.Activate();
    EXPECT_TRUE(child.IsActive());
    EXPECT_EQ(EventsOf("C"), Strings({"awake 8"}));
    EXPECT_EQ(EventsOf("F"), Strings({"awake 8"}));
}

TEST_F(GameObjectTest, DeactivationReachesChildrenBeforeTheFather)
{
    GameObject& father = MakeRecordedObject("F");
    GameObject& child = MakeRecordedObject("C");
    GameObject& grandchild = MakeRecordedObject("G");
    TransformOf(child).SetParent(&TransformOf(father));
    TransformOf(grandchild).SetParent(&TransformOf(child));
    ClearEvents();

    // One call on the father reaches the deepest object first: G, then C, then F. Only the
    // father's own switch changes, so the grandchild leaves the active list yet stays self-active,
    // which is what lets the later SetActive(true) on the father bring it back.
    father.SetActive(false);
    EXPECT_EQ(Events(), Strings({"G:deactivate 0", "C:deactivate 0", "F:deactivate 0"}));
    EXPECT_FALSE(grandchild.IsActive());
    EXPECT_FALSE(grandchild.GetActiveListNode().IsInList());
    EXPECT_TRUE(grandchild.IsSelfActive());

    // Components are woken only after the whole subtree was walked, kind by kind.
    ClearEvents();
    father.SetActive(true);
    EXPECT_EQ(Events(), Strings({"G:awake 8", "C:awake 8", "F:awake 8"}));
}

TEST_F(GameObjectTest, ActivationStartedFromAnAwakeOfTheSameObjectIsRefused)
{
    GameObject& go = MakeRecordedObject("A");
    go.Deactivate(kNormalDeactivate);
    Recorder* recorder = static_cast<Recorder*>(go.GetComponentAt(1));
    // The pass has finished walking when components awake; a deactivation
    // hook runs inside the walk.
    recorder->deactivateHook = [](Recorder& r) { r.GetGameObject().SetActive(true); };
    // The object has to be on again before Deactivate can start a pass, and the hook fires only in
    // that pass.
    go.Activate();
    // Capturing starts after Activate, so the count covers the deactivation alone.
    ReportCapture log;
    go.Deactivate(kNormalDeactivate);
    // The hook's SetActive(true) arrives while the object's own pass is still walking, so it is
    // reported once and dropped. The in-progress mark must be cleared when the pass ends, or every
    // later switch of this object would be refused too.
    EXPECT_EQ(log.CountContaining("GameObject is already being activated or deactivated."), 1);
    EXPECT_FALSE(go.IsActivationInProgress());
}

// A wake that switches another object runs that object's pass inside its
// own; each pass wakes only its own objects, and a deactivation wakes none.
TEST_F(GameObjectTest, AWakeThatSwitchesAnotherObjectRunsAPassOfItsOwn)
{
    // Static storage lets the hook, a lambda without captures, reach the second object. The
    // pointer is set to null at the end so that it does not outlast the test's use of it.
    static GameObject* s_Other = nullptr;
    GameObject& first = MakeRecordedObject("A");
    GameObject& other = MakeRecordedObject("B");
    GameObject& later = MakeRecordedObject("C");
    s_Other = &other;
    // All three go off before the hook is installed, so every awake logged below comes from a
    // switch made by the test or by the hook.
    for (GameObject* each : {&first, &other, &later})
        each->SetActive(false);
    ClearEvents();
    static_cast<Recorder*>(first.GetComponentAt(1))->onLoadedHook = [](Recorder&)
    { s_Other->SetActive(true); };

    // A's awake runs the hook, which starts and finishes B's pass inside A's. Each name appears
    // once: B's pass does not wake A again, and A's pass does not repeat B when it resumes.
    first.SetActive(true);
    EXPECT_EQ(Events(), Strings({"A:awake 8", "B:awake 8"}));
    EXPECT_TRUE(other.IsActive());

    ClearEvents();
    // B is off when A wakes for the second time, yet no "B:awake 8" is expected: the hook
    // installed above counts for one awake only. C's awake in between shows that B's deactivation
    // left nothing pending for the next pass.
    other.SetActive(false);
    later.SetActive(true);
    first.SetActive(false);
    first.SetActive(true);
    EXPECT_EQ(Events(), Strings({"B:deactivate 0", "C:awake 8", "A:deactivate 0", "A:awake 8"}));
    s_Other = nullptr;
}

TEST_F(GameObjectTest, ComponentRemovedDuringDeactivationIsNotVisited)
{
    GameObject& go = MakeRecordedObject("A");
    EngineString error;
    // The refusal returns null and adds nothing, which keeps index 2 free for the listener.
    Component* second = AddComponentWithRequirements(go, Recorder::kClassID, nullptr, error);
    ASSERT_EQ(second, nullptr) << "a second MeshFilter is refused";
    ParentListener* listener = static_cast<ParentListener*>(
        AddComponentWithRequirements(go, ParentListener::kClassID, nullptr, error));
    ASSERT_NE(listener, nullptr);
    // The recorder is at 1, the listener at 2.
    ClearEvents();
    Recorder* recorder = static_cast<Recorder*>(go.GetComponentAt(1));
    // The hook runs while the pass stands at index 1 and shrinks the list from 3 entries to 2. A
    // pass that kept the old count would go on to read index 2, past the end. Removal only
    // detaches the component, so the hook destroys it itself.
    recorder->deactivateHook = [](Recorder& r)
    {
        GameObject& owner = r.GetGameObject();
        Component* removed = owner.GetComponentAt(2);
        owner.RemoveComponentAtIndex(2);
        DestroyObjectUnchecked(removed);
    };
    go.Deactivate(kNormalDeactivate);
    EXPECT_EQ(go.GetComponentCount(), 2);
    // The listener left before the pass reached it.
    EXPECT_EQ(EventsOf("A"), Strings({"deactivate 0", "removed ParticleAnimator"}));
}

TEST_F(GameObjectTest, LayerMustBeBelow32)
{
    GameObject& go = MakeRecordedObject("A");
    struct Case
    {
        uint32_t layer;
        uint32_t expected;
        int reports;
    };
    // The rows build on each other, as a refused layer leaves the previous one in place: 32 keeps
    // the 31 set by the first row, and 1000 keeps the 0 set by the third. Changing the order
    // changes the expected values.
    const Case cases[] = {{31, 31, 0}, {32, 31, 1}, {0, 0, 0}, {1000, 0, 1}};
    for (const Case& c : cases)
    {
        // A fresh capture and an empty event list for each row keep the counts from adding up
        // across rows.
        ReportCapture log;
        ClearEvents();
        go.SetLayer(c.layer);
        EXPECT_EQ(go.GetLayer(), c.expected) << c.layer;
        EXPECT_EQ(log.CountContaining("The layer needs to be in the range [0...31]"), c.reports) << c.layer;
        EXPECT_EQ(EventsOf("A").size(), size_t(c.reports == 0 ? 1 : 0)) << "OnLayersChanged for " << c.layer;
    }
}

TEST_F(GameObjectTest, TagMovesTheObjectBetweenActiveLists)
{
    GameObject& go = MakeObject("A");
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    auto inList = [&](List<GameObject>& list)
    {
        for (ListNode<GameObject>* n = list.begin_node(); n != list.end_node(); n = n->next)
            if (n->owner == &go)
                return true;
        return false;
    };
    // Tag 0 places the object in the untagged list and a non-zero tag such as 5 in the tagged one.
    // Both lists are checked after each change, because joining the new list without leaving the
    // old would pass a single check.
    EXPECT_TRUE(inList(lists.untagged));
    go.SetTag(5);
    EXPECT_TRUE(inList(lists.tagged));
    EXPECT_FALSE(inList(lists.untagged));
    go.SetTag(0);
    EXPECT_TRUE(inList(lists.untagged));
    EXPECT_FALSE(inList(lists.tagged));
    // The tag is 0 again by now, so the untagged list is the one the object has to leave.
    go.SetActive(false);
    EXPECT_FALSE(inList(lists.untagged));
}

// A childless object switched on takes the place of its tag in the active
// lists once, and only when its father is on too; off, it leaves them.
TEST_F(GameObjectTest, AChildlessObjectSwitchedOnJoinsItsTagsListOnlyWhenActiveInTheHierarchy)
{
    struct Row
    {
        uint16_t tag;
        bool fatherActive;
    };
    const Row rows[] = {{0, true}, {5, true}, {0, false}, {5, false}};
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "tag " << row.tag << ", father active " << row.fatherActive);
        GameObject& father = MakeRecordedObject("F");
        GameObject& child = MakeRecordedObject("C");
        TransformOf(child).SetParent(&TransformOf(father));
        // The child is off while its tag changes, so setting the tag cannot put it in a list; that
        // is left to the switch under test. The father is set last, and for rows where it stays
        // active this call changes nothing.
        child.SetActive(false);
        child.SetTag(row.tag);
        father.SetActive(row.fatherActive);
        ClearEvents();
        // Counts matches instead of stopping at the first, so an object entered twice would show
        // up as 2.
        auto count = [&](List<GameObject>& list)
        {
            int found = 0;
            for (ListNode<GameObject>* n = list.begin_node(); n != list.end_node(); n = n->next)
                found += n->owner == &child ? 1 : 0;
            return found;
        };

        // For {5, true} the child is counted once under tagged, never under untagged, and hears
        // one awake. For {5, false} it becomes self-active only: both counts stay 0 and nothing is
        // logged.
        child.SetActive(true);
        EXPECT_EQ(child.IsActive(), row.fatherActive);
        const bool tagged = row.tag != 0;
        EXPECT_EQ(count(lists.tagged), row.fatherActive && tagged ? 1 : 0);
        EXPECT_EQ(count(lists.untagged), row.fatherActive && !tagged ? 1 : 0);
        EXPECT_EQ(EventsOf("C"), row.fatherActive ? Strings({"awake 8"}) : Strings({}));

        // In the rows with an inactive father the child was in neither list, so this also covers
        // switching off an object that never joined one.
        child.SetActive(false);
        EXPECT_FALSE(child.IsActive());
        EXPECT_EQ(count(lists.tagged) + count(lists.untagged), 0);
    }
}

TEST_F(GameObjectTest, PersistentObjectIsNeverActive)
{
    GameObject& go = MakeObject("Asset");
    // The object was already active when it is marked persistent, so it is switched off and on
    // again to run an activation with the mark in place. Its own switch comes back on, but it does
    // not become active.
    go.SetIsPersistent(true);
    go.Deactivate(kNormalDeactivate);
    go.Activate();
    EXPECT_TRUE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());
    go.SetIsPersistent(false);
}

TEST_F(GameObjectTest, InterestFollowsTheComponentsThatHandleTransformChanges)
{
    GameObject& go = MakeObject("A");
    Transform& t = TransformOf(go);
    // A lone transform has nobody to tell, so it does not send change messages until a component
    // that handles them joins.
    EXPECT_FALSE(t.GetSendChangedMessages());
    EngineString error;
    ASSERT_NE(AddComponentWithRequirements(go, Recorder::kClassID, nullptr, error), nullptr);
    EXPECT_EQ(go.GetMessageInterest(), kTransformChangedInterest);
    EXPECT_TRUE(t.GetSendChangedMessages());

    // The listener does not handle transform changes. Once the recorder is gone the interest must
    // fall back to 0 although another component remains.
    ParentListener* listener = static_cast<ParentListener*>(
        AddComponentWithRequirements(go, ParentListener::kClassID, nullptr, error));
    ClearEvents();
    Component* recorder = go.GetComponentAt(1);
    go.RemoveComponentAtIndex(1);
    EXPECT_EQ(recorder->GetGameObjectPtr(), nullptr);
    EXPECT_FALSE(t.GetSendChangedMessages());
    EXPECT_EQ(go.GetMessageInterest(), 0u);
    // Removing index 1 moves the listener down from 2 to 1.
    EXPECT_EQ(go.IndexOfComponent(listener), 1);
    // Removal cleared the recorder's owner but left it alive, so the test has to destroy it.
    DestroyObjectUnchecked(recorder);
}

// A message walks runs of one class: every component of a class that handles
// it hears it, in list order, whatever runs of other classes lie between.
TEST_F(GameObjectTest, AMessageReachesEveryHandlerAlongRunsOfClasses)
{
    struct Case
    {
        const char* what;
        const MessageIdentifier* message;
        int expected; // events heard
    };
    // The list built below has runs of two recorders, two listeners and one recorder. A message
    // both handle is heard 2 + 2 + 1 = 5 times, one for recorders alone 2 + 1 = 3 times. A walk
    // that stopped after a class's first run would give 4 and 2.
    const Case cases[] = {
        {"both classes handle it", &kOnTransformParentChanged, 5},
        {"only the recorders handle it", &kOnLayersChanged, 3},
        {"neither handles it", &kOnBecameVisible, 0},
    };
    GameObject& go = MakeObject("Runs");
    // Joined as loading joins them: the add rules allow one of each.
    for (int32_t classID : {Recorder::kClassID, Recorder::kClassID, ParentListener::kClassID,
                            ParentListener::kClassID, Recorder::kClassID})
    {
        // Attaching without notification skips the usual follow-up, so the message interest is
        // refreshed by hand after each entry.
        go.AttachComponentNoNotify(dynamic_object_cast<Component>(CreateObjectOfClass(classID)));
        go.UpdateMessageInterest();
    }
    for (const Case& c : cases)
    {
        ClearEvents();
        MessageData data;
        go.SendMessageToComponents(*c.message, data);
        EXPECT_EQ(int(EventsOf("Runs").size()), c.expected) << c.what;
    }
}

// The look-ups pass over classes no entry is or derives from: whatever
// changed the list, each still finds what it holds and nothing it lost.
TEST_F(GameObjectTest, LookUpsFindWhatTheListHoldsWhateverChangedIt)
{
    GameObject& go = MakeObject("Classes");
    auto make = [](int32_t classID) { return dynamic_object_cast<Component>(CreateObjectOfClass(classID)); };
    Component* box = make(BoxColliderStandIn::kClassID);
    go.AttachComponentNoNotify(box);
    // Created now but left out of the list, so the first check can show that its class is not
    // found.
    Component* body = make(RigidbodyStandIn::kClassID);
    struct Look
    {
        int32_t classID;
        Component* exact;
        Component* derived;
    };
    // An exact look-up needs the entry's own class, while a derived one also accepts subclasses.
    // That is why Component gives null for the first and the transform, the first entry, for the
    // second.
    auto check = [&](const char* step, std::initializer_list<Look> looks)
    {
        for (const Look& look : looks)
        {
            EXPECT_EQ(go.FindComponentExact(look.classID), look.exact) << step << ", class " << look.classID;
            EXPECT_EQ(go.FindComponentDerived(look.classID), look.derived)
                << step << ", class " << look.classID;
        }
    };
    Transform* transform = &TransformOf(go);
    // The last row asks for an ID that no entry has; differing from the box's by 128 must not make
    // it match the box.
    check("attached", {{BoxColliderStandIn::kClassID, box, box},
                       {RigidbodyStandIn::kClassID, nullptr, nullptr},
                       {Component::kClassID, nullptr, transform},
                       {BoxColliderStandIn::kClassID + 128, nullptr, nullptr}});

    // Put in from outside, past the add rules.
    go.GetComponentContainerInternal().push_back(
        GameObject::ComponentPair{RigidbodyStandIn::kClassID, body, body->GetInstanceID()});
    // A raw push stores the entry only, so the owner link is set separately.
    body->SetGameObjectInternal(&go);
    check("pushed", {{RigidbodyStandIn::kClassID, body, body}, {BoxColliderStandIn::kClassID, box, box}});

    // The index is looked up at the time of removal, since entries move down when an earlier one
    // leaves.
    go.RemoveComponentAtIndex(go.IndexOfComponent(box));
    check("box removed", {{BoxColliderStandIn::kClassID, nullptr, nullptr},
                          {RigidbodyStandIn::kClassID, body, body},
                          {Component::kClassID, nullptr, transform}});
    go.RemoveComponentAtIndex(go.IndexOfComponent(body));
    check("body removed", {{RigidbodyStandIn::kClassID, nullptr, nullptr}});
    // The body returns through the normal attach and stays with the object, so only the detached
    // box is destroyed by hand.
    go.AttachComponentNoNotify(body);
    check("body back", {{RigidbodyStandIn::kClassID, body, body}});
    DestroyObjectUnchecked(box);
}

TEST_F(GameObjectTest, DuplicateEntriesAreRemovedByTheConsistencyCheck)
{
    GameObject& go = MakeRecordedObject("A");
    // Attaching the same recorder again makes two entries that point to one component, giving a
    // list of 3.
    go.AttachComponentNoNotify(go.GetComponentAt(1));
    ASSERT_EQ(go.GetComponentCount(), 3);
    ReportCapture log;
    go.CheckConsistency();
    EXPECT_EQ(go.GetComponentCount(), 2);
    EXPECT_EQ(log.CountContaining(
                  "Object GameObject (named 'A') has multiple entries of the same MeshFilter component. "
                  "Removing it!"),
              1);
}

TEST_F(GameObjectTest, LoadedTransformAndRectTransformMergeIntoTheRectTransform)
{
    GameObject* go = dynamic_object_cast<GameObject>(CreateObjectOfClass(GameObject::kClassID));
    go->SetName("Loaded");
    Transform* plain = dynamic_object_cast<Transform>(CreateObjectOfClass(Transform::kClassID));
    RectTransform* rect = dynamic_object_cast<RectTransform>(CreateObjectOfClass(RectTransform::kClassID));
    // Only the plain transform gets a position, so finding (1, 2, 3) on the RectTransform
    // afterwards shows that the merge copied it.
    plain->SetLocalPositionNoNotify(Vector3f(1, 2, 3));
    go->AttachComponentNoNotify(plain);
    go->AttachComponentNoNotify(rect);
    // The ID is read beforehand because the merge destroys the plain transform. Afterwards its
    // pointer must not be used, and the ID look-up has to return null.
    int32_t plainID = plain->GetInstanceID();

    ReportCapture log;
    go->CheckConsistency();
    ASSERT_EQ(go->GetComponentCount(), 1);
    EXPECT_EQ(go->GetComponentAt(0), rect);
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(FindLiveObjectByInstanceID(plainID), nullptr);
    EXPECT_EQ(log.CountContaining("GameObject has multiple Transform components! Merged into single one."),
              1);
    // The merge reports once in total, so it must not also complain about a duplicate or a missing
    // transform.
    EXPECT_EQ(int(log.Reports().size()), 1);
}

TEST_F(GameObjectTest, LoadedObjectWithoutTransformGetsOne)
{
    GameObject* go = dynamic_object_cast<GameObject>(CreateObjectOfClass(GameObject::kClassID));
    Recorder* recorder = dynamic_object_cast<Recorder>(CreateObjectOfClass(Recorder::kClassID));
    go->AttachComponentNoNotify(recorder);
    ReportCapture log;
    go->CheckConsistency();
    ASSERT_EQ(go->GetComponentCount(), 2);
    // The new transform goes to the front even though the recorder was attached first, because
    // index 0 belongs to the transform.
    EXPECT_EQ(go->GetComponentClassIDAt(0), Transform::kClassID);
    EXPECT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.CountContaining("Transform component could not be found on game object. Adding one!"), 1);
}

TEST_F(GameObjectTest, ComponentOwnedElsewhereOrUnownedIsRepaired)
{
    GameObject& other = MakeRecordedObject("Other");
    GameObject* go = dynamic_object_cast<GameObject>(CreateObjectOfClass(GameObject::kClassID));
    Transform* own = dynamic_object_cast<Transform>(CreateObjectOfClass(Transform::kClassID));
    // Raw pushes leave the owners untouched: the transform has none, while the recorder still
    // belongs to the other object.
    go->GetComponentContainerInternal().push_back(
        GameObject::ComponentPair{Transform::kClassID, own, own->GetInstanceID()});
    go->GetComponentContainerInternal().push_back(GameObject::ComponentPair{
        Recorder::kClassID, other.GetComponentAt(1), other.GetComponentAt(1)->GetInstanceID()});
    ReportCapture log;
    go->CheckConsistency();
    // The unowned transform is adopted and kept; the recorder owned elsewhere is dropped from this
    // list, taking the count from 2 to 1.
    EXPECT_EQ(go->GetComponentCount(), 1);
    EXPECT_EQ(own->GetGameObjectPtr(), go);
    EXPECT_EQ(log.CountContaining("Component (Transform) has a broken GameObject reference. Fixing!"), 1);
    EXPECT_EQ(log.CountContaining("Failed to load component (MeshFilter)! Removing it!"), 1);
    // The dropped recorder remains in its real owner's list, but the check has left its hide flags
    // at 61.
    EXPECT_EQ(other.GetComponentAt(1)->GetHideFlags(), 61);
}
