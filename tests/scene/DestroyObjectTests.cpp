/*
 * Builds small object hierarchies, destroys parts of them through DestroyObjectWithChecks or
 * DestroyObjectDelayed, and checks both what is gone and what was reported. Three records serve as
 * evidence: the captured reports in m_Log, the scene events behind Events(), and g_Deleted, which
 * keeps the order of the deletions. Instance IDs are read before an object is destroyed, because
 * afterwards a lookup by ID is the one valid way to ask whether it still lives. Refusal tests also
 * check that the object survived.
 */
#include "LifetimeStandIns.h"
#include "SceneTest.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/RectTransform.h"
#include "tests/support/ReportCapture.h"

namespace DestroyObjectTests
{
namespace
{
// The class ID the asset bundle has, on an object the registry never made.
class AssetBundleStandIn : public NamedObject
{
    DECLARE_OBJECT_CLASS(AssetBundleStandIn, NamedObject, 142)
public:
    AssetBundleStandIn(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
static_assert(AssetBundleStandIn::kClassID == 142);

// Records the deletion steps' order through each object's event list.
std::vector<std::string> g_Deleted;
// Other events may arrive through the same list, so the type is checked first. The sender can
// still be asked for its name and class at this point, which gives entries such as "A/MeshFilter"
// for a component and "A/GameObject" for its owner.
void RecordDeletion(void*, Object* sender, int eventType)
{
    if (eventType == kObjectWillBeDeletedEvent)
        g_Deleted.push_back(std::string(sender->GetName()) + "/" + sender->GetClassName());
}
// Hooks the game object and the components it has at the time of the call. A component attached
// later would be missing from g_Deleted, so call this once the object is fully built.
void WatchDeletion(GameObject& gameObject)
{
    gameObject.AddEvent(&RecordDeletion, nullptr);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        gameObject.GetComponentAt(i)->AddEvent(&RecordDeletion, nullptr);
}

// The argument list of CreateGameObject ends at the first null, so without extra the child gets a
// Transform alone. With "MeshFilter" it gets the component that the tests find under
// Recorder::kClassID.
GameObject& MakeChild(const char* name, GameObject& parent, const char* extra = nullptr)
{
    GameObject* child = CreateGameObject(name, "Transform", extra, nullptr);
    TransformOf(*child).SetParent(&TransformOf(parent));
    return *child;
}

// A failed add is recorded as a test failure with the engine's reason, but the test goes on and
// null is returned. Callers that dereference the result at once need an assertion of their own.
Component* Add(GameObject& gameObject, const char* className)
{
    EngineString error;
    Component* component = AddComponentByName(gameObject, className, error);
    EXPECT_NE(component, nullptr) << error;
    return component;
}

class DestroyTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The list is shared by all tests in the process, so entries left by an earlier test would
        // spoil the order checks.
        g_Deleted.clear();
    }
    ReportCapture m_Log;
};
} // namespace

// Each row is refused for a different rule, and the rect row shows that the force flag does not
// lift the ban on destroying a transform.
TEST_F(DestroyTest, RefusedComponentsStayWithTheirMessages)
{
    GameObject& holder = MakeObject("Holder");
    Component* transform = holder.FindTransform();
    GameObject* rectHolder = CreateGameObject("Panel", "RectTransform", nullptr);
    Component* rect = rectHolder->FindTransform();
    GameObject& viewer = MakeObject("Viewer");
    Component* camera = Add(viewer, "Camera");
    Add(viewer, "GUILayer");
    const struct
    {
        Component* component;
        bool force;
        std::string message;
    } rows[] = {
        {transform, false,
         "Can't destroy Transform component of 'Holder'. If you want to destroy the game object, please call "
         "'Destroy' on the game object instead. Destroying the transform component is not allowed."},
        {rect, true,
         "Can't destroy RectTransform component of 'Panel'. If you want to destroy the game object, please "
         "call "
         "'Destroy' on the game object instead. Destroying the RectTransform component is not allowed."},
        {camera, false, "Can't remove Camera because GUILayer depends on it"},
    };
    for (const auto& row : rows)
    {
        // Cleared for each row so that the count of one below speaks for this row alone.
        m_Log.Clear();
        GameObject* owner = row.component->GetGameObjectPtr();
        int count = owner->GetComponentCount();
        DestroyObjectWithChecks(row.component, row.force);
        // This must stop the test on failure, since the next lines index the first report.
        ASSERT_EQ(m_Log.Count(), 1u) << row.message;
        EXPECT_EQ(m_Log.Reports()[0].message, row.message);
        EXPECT_EQ(m_Log.Reports()[0].mode, uint32_t(kLogModeError));
        EXPECT_EQ(m_Log.Reports()[0].instanceID, row.component->GetInstanceID());
        EXPECT_EQ(owner->GetComponentCount(), count);
        EXPECT_EQ(row.component->GetGameObjectPtr(), owner);
    }
}

// The counterpart of the camera row above: GUILayer still has a camera after the first is
// destroyed, so the dependency no longer blocks it, even without force.
TEST_F(DestroyTest, ASecondComponentOfTheKindMayGoDespiteItsDependents)
{
    GameObject& viewer = MakeObject("Viewer");
    Component* first = Add(viewer, "Camera");
    Add(viewer, "GUILayer");
    // A second camera through the engine's own attach: the add rules allow one.
    Component* extra = static_cast<Component*>(CreateObjectOfClass(CameraStandIn::kClassID));
    viewer.AddComponentInternal(extra);
    int32_t id = first->GetInstanceID();
    DestroyObjectWithChecks(first, false);
    EXPECT_EQ(m_Log.Count(), 0u);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
    EXPECT_EQ(viewer.FindComponentExact(CameraStandIn::kClassID), extra);
}

TEST_F(DestroyTest, AComponentIsDeactivatedToldUnlinkedAndDeleted)
{
    GameObject& holder = MakeRecordedObject("Holder");
    Component* recorder = holder.FindComponentExact(Recorder::kClassID);
    int32_t id = recorder->GetInstanceID();
    MakeRecordedObject("Witness"); // sees no message of the other game object
    // Drops whatever was recorded while the two objects were built, so that the list below holds
    // the effects of the destruction alone.
    ClearEvents();
    DestroyObjectWithChecks(recorder, false);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
    EXPECT_EQ(holder.GetComponentCount(), 1);
    // The mode is 1 when a component is destroyed by itself; the hierarchy test sees 2 when the
    // whole game object goes.
    EXPECT_EQ(EventsOf("Holder"), Strings({"deactivate 1"}));
    EXPECT_EQ(m_Log.Count(), 0u);
}

// With no game object there is no owner to deactivate it or unlink it from, and the deletion must
// work without one.
TEST_F(DestroyTest, ADetachedComponentIsToldAndDeleted)
{
    ScriptBehaviourStandIn* loose =
        static_cast<ScriptBehaviourStandIn*>(CreateObjectOfClass(ScriptBehaviourStandIn::kClassID));
    int32_t id = loose->GetInstanceID();
    DestroyObjectWithChecks(loose, false);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
}

TEST_F(DestroyTest, AScriptDestroyingItselfFromItsDestroyNotificationIsReportedOnce)
{
    FakeLifetimeScripting scripting;
    GameObject& holder = MakeObject("Holder");
    auto* script = static_cast<ScriptBehaviourStandIn*>(Add(holder, "PravikBehaviour"));
    ASSERT_NE(script, nullptr);
    // Runs while the outer destroy call is still on the stack. The inner call has to report and
    // return, leaving the deletion to the outer one.
    script->onDestroy = [](ScriptBehaviourStandIn& self) { DestroyObjectWithChecks(&self, false); };
    int32_t id = script->GetInstanceID();
    DestroyObjectWithChecks(script, false);
    EXPECT_EQ(
        m_Log.CountContaining("Destroying object multiple times. Don't use DestroyImmediate on the same "
                              "object in OnDisable or OnDestroy."),
        1);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
    EXPECT_EQ(holder.GetComponentCount(), 1);
}

TEST_F(DestroyTest, ImmediateDestructionIsRefusedWhileForbiddenAndDelayedDestructionRunsLater)
{
    GameObject& holder = MakeRecordedObject("Holder");
    Component* recorder = holder.FindComponentExact(Recorder::kClassID);
    DelayedCallManager* delayed =
        static_cast<DelayedCallManager*>(CreateObjectOfClass(DelayedCallManager::kClassID));
    // The delayed form looks for the manager in this table; without the entry the object would be
    // destroyed at once and the check before Update would fail.
    SetManagerPtrInTable(kManagerDelayedCallManager, delayed);

    SetImmediateDestroyForbidden(true);
    DestroyObjectWithChecks(recorder, false);
    DestroyObjectWithChecks(&holder, false);
    // The ban is lifted before the delayed part, so it cannot affect the destruction that Update
    // carries out.
    SetImmediateDestroyForbidden(false);
    ASSERT_EQ(m_Log.Count(), 2u);
    EXPECT_EQ(
        m_Log.Reports()[0].message,
        "Destroying components immediately is not permitted during physics trigger/contact, animation event "
        "callbacks or OnValidate. You must use Destroy instead.");
    EXPECT_EQ(m_Log.Reports()[0].instanceID, recorder->GetInstanceID());
    EXPECT_EQ(
        m_Log.Reports()[1].message,
        "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
        "callbacks or OnValidate. You must use Destroy instead.");
    EXPECT_EQ(m_Log.Reports()[1].instanceID, holder.GetInstanceID());

    int32_t id = holder.GetInstanceID();
    DestroyObjectDelayed(&holder, 0.0f);
    // Even a delay of zero does not destroy within the call: the object lives until the manager's
    // next pass.
    EXPECT_NE(FindLiveObjectByInstanceID(id), nullptr);
    delayed->Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
    // The entry is cleared before the manager is deleted, so the table does not point at a dead
    // object in between.
    SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
    DestroyObjectUnchecked(delayed);
}

// Nothing would ever run a queued destruction without the manager (the player
// runs without one when its managers file lacks it): the object would outlive
// every reference to it, so it goes at once, through the same rules.
TEST_F(DestroyTest, DelayedDestructionWithoutADelayedCallManagerHappensAtOnce)
{
    ASSERT_EQ(GetDelayedCallManager(), nullptr);
    GameObject& holder = MakeRecordedObject("Holder");
    GameObject& child = MakeChild("Child", holder, "MeshFilter");
    const int32_t holderID = holder.GetInstanceID();
    const int32_t childID = child.GetInstanceID();
    // The two second delay has no effect here: holder and child are both gone as soon as the call
    // returns.
    DestroyObjectDelayed(&holder, 2.0f);
    EXPECT_EQ(FindLiveObjectByInstanceID(holderID), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(childID), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
    DestroyObjectDelayed(nullptr, 0.0f);
}

TEST_F(DestroyTest, NothingIsDestroyedWhileItsActivationPassRuns)
{
    GameObject& holder = MakeRecordedObject("Holder");
    GameObject& child = MakeChild("Child", holder, "MeshFilter");
    auto* recorder = static_cast<Recorder*>(child.FindComponentExact(Recorder::kClassID));
    // The hook's lambda captures nothing, so it reaches the two game objects through static
    // locals, set before it is installed.
    static GameObject* s_Holder;
    static GameObject* s_Child;
    s_Holder = &holder;
    s_Child = &child;
    recorder->deactivateHook = [](Recorder& self)
    {
        DestroyObjectWithChecks(&self, false);
        DestroyObjectWithChecks(s_Child, false);
        DestroyObjectWithChecks(s_Holder, false);
    };
    // Deactivating the parent reaches the child's recorder, whose hook then makes three attempts:
    // one on a component and two on game objects. That gives the counts of one and two below.
    holder.SetActive(false);
    EXPECT_EQ(
        m_Log.CountContaining("Cannot destroy Component while GameObject is being activated or deactivated."),
        1);
    EXPECT_EQ(m_Log.CountContaining("Cannot destroy GameObject while it is being activated or deactivated."),
              2);
    EXPECT_EQ(child.GetComponentCount(), 2);
}

TEST_F(DestroyTest, AHierarchyGoesChildrenFirstEachGameObjectAfterItsComponents)
{
    GameObject& parent = MakeObject("Parent");
    for (const char* name : {"A", "B", "C"})
        MakeChild(name, parent, "MeshFilter");
    // A second root that must survive, showing that only the destroyed hierarchy leaves the list
    // of scene roots.
    GameObject& other = MakeObject("Other");
    std::vector<int32_t> ids{parent.GetInstanceID()};
    Transform& root = TransformOf(parent);
    for (int i = 0; i < root.GetChildCount(); ++i)
    {
        GameObject& child = *root.GetChild(i)->GetGameObjectPtr();
        WatchDeletion(child);
        ids.push_back(child.GetInstanceID());
    }
    WatchDeletion(parent);
    ClearEvents();
    DestroyObjectWithChecks(&parent, false);

    // Siblings go in child order, each finished before the next starts: A's two components, then A
    // itself, then B. The parent's own transform and the parent come last.
    EXPECT_EQ(g_Deleted, Strings({"A/Transform", "A/MeshFilter", "A/GameObject", "B/Transform",
                                  "B/MeshFilter", "B/GameObject", "C/Transform", "C/MeshFilter",
                                  "C/GameObject", "Parent/Transform", "Parent/GameObject"}));
    for (int32_t id : ids)
        EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
    // Every component heard of its game object's destruction (mode 2) first.
    EXPECT_EQ(EventsOf("A"), Strings({"deactivate 2"}));
    EXPECT_EQ(TestSceneRoots(), std::vector<Transform*>{&TransformOf(other)});
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(DestroyTest, DestroyingTheGameObjectAgainFromADestroyNotificationIsReported)
{
    FakeLifetimeScripting scripting;
    GameObject& holder = MakeObject("Holder");
    auto* script = static_cast<ScriptBehaviourStandIn*>(Add(holder, "PravikBehaviour"));
    static GameObject* s_Holder;
    s_Holder = &holder;
    // Here the script asks for its whole game object, which is already being destroyed further up
    // the stack; the outer call still completes.
    script->onDestroy = [](ScriptBehaviourStandIn&) { DestroyObjectWithChecks(s_Holder, false); };
    int32_t id = holder.GetInstanceID();
    DestroyObjectWithChecks(&holder, false);
    EXPECT_EQ(m_Log.CountContaining("Destroying object multiple times."), 1);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
}

TEST_F(DestroyTest, AnAssetBundleIsNeverDestroyedDirectly)
{
    // Its ID has no class record: the guard must not rely on the derived-from bits.
    Object* bundle = ProduceObject<AssetBundleStandIn>(kMemBaseObject, kCreateObjectDefault);
    // Makes the object findable by its ID, which the lookup after the refusal relies on.
    AllocateAndRegisterInstanceID(bundle);
    DestroyObjectWithChecks(bundle, false);
    ASSERT_EQ(m_Log.Count(), 1u);
    EXPECT_EQ(m_Log.Reports()[0].message,
              "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
              "AssetBundle.");
    EXPECT_EQ(m_Log.Reports()[0].instanceID, bundle->GetInstanceID());
    EXPECT_EQ(FindLiveObjectByInstanceID(bundle->GetInstanceID()), bundle);
    // The refusal left the object alive, so the test has to delete it itself.
    DeleteObjectLocked(bundle);
}

TEST_F(DestroyTest, AnyOtherObjectGoesAtOnce)
{
    Object* texture = CreateObjectOfClass(TestTexture::kClassID);
    int32_t id = texture->GetInstanceID();
    DestroyObjectWithChecks(texture, false);
    // Null is accepted and adds no report, as the count below confirms.
    DestroyObjectWithChecks(nullptr, false);
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(DestroyTest, DamagedLinksReachingAGameObjectTwiceDeleteItOnce)
{
    // Holder's second transform hangs below its first: the walk meets Holder again.
    GameObject& holder = MakeObject("Holder");
    Transform* extra = static_cast<Transform*>(CreateObjectOfClass(Transform::kClassID));
    extra->SetGameObjectInternal(&holder);
    // The link is made in both directions and in the component container too, so the walk goes
    // from Holder to its first transform, down to this one, and from there back to Holder.
    extra->SetParentInternal(holder.FindTransform());
    holder.FindTransform()->GetChildrenInternal().push_back(extra);
    holder.GetComponentContainerInternal().push_back({Transform::kClassID, extra, extra->GetInstanceID()});
    // Comes after the links are made, so that the extra transform is watched as well.
    WatchDeletion(holder);
    int32_t extraID = extra->GetInstanceID();
    DestroyObjectWithChecks(&holder, false);
    // Two transforms were attached, hence two transform entries, but the game object appears once
    // although the walk reached it twice.
    EXPECT_EQ(g_Deleted, Strings({"Holder/Transform", "Holder/Transform", "Holder/GameObject"}));
    EXPECT_EQ(FindLiveObjectByInstanceID(extraID), nullptr);
}
} // namespace DestroyObjectTests
