// Cloning, destroying and keeping objects from managed code, through the
// bridge's own natives on the real scene, the real delayed calls and the
// real clone and destroy rules.
#include <gtest/gtest.h>

#include <cmath>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace SceneTests
{

// A script that counts its own disable notifications.
class Keeper final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Keeper, TavroEngine::PravikBehaviour)
public:
    // The method table below registers this as private although the C++ member is public. The
    // count sits in a managed field, so a test can still read it after the component has been
    // destroyed.
    void OnDisable() { ++disables; }
    int32_t disables = 0;
};
namespace
{
pravik::MethodInfo kKeeperMethods[] = {PRAVIK_METHOD(Keeper, OnDisable, pravik::kMethodPrivate)};
pravik::FieldInfo kKeeperFields[] = {PRAVIK_FIELD(Keeper, disables, pravik::kFieldPublic)};
} // namespace
PRAVIK_DEFINE_CLASS(Keeper, {.image = "Tests.dll",
                             .nameSpace = "SceneTests",
                             .name = "Keeper",
                             .fields = kKeeperFields,
                             .methods = kKeeperMethods});

namespace
{
using namespace TavroEngine;
// The native engine's game object is a global class the directive would
// make this one's twin.
using managed_tests::RaisedClass;
using managed_tests::RaisedMessage;
using TavroEngine::GameObject;

// The delayed calls on a clock the test moves.
class SceneLifetime : public SceneTest, public DelayedCallClock
{
protected:
    // The base fixture comes first, then the clock, then the manager, and the table entry last, so
    // the table only ever receives a finished manager.
    void SetUp() override
    {
        SceneTest::SetUp();
        SetDelayedCallClock(this);
        m_Calls = dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
        SetManagerPtrInTable(kManagerDelayedCallManager, m_Calls);
    }
    // Undoes SetUp in reverse. The table entry is emptied before the manager is destroyed, so the
    // table never points at a dead object, and the clock is unset because it is this fixture,
    // which is about to go away.
    void TearDown() override
    {
        // The list belongs to the scene manager, not to the fixture, so ids kept by one test would
        // otherwise still be there for the next.
        GetRuntimeSceneManager().ClearDontDestroyOnLoadList();
        SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
        DestroyObjectUnchecked(m_Calls);
        SetDelayedCallClock(nullptr);
        SceneTest::TearDown();
    }
    // All three clocks give the same value, so a delay measures the same whichever of them the
    // delayed calls read. Only the frame count moves separately.
    double GetFixedTime() override { return m_Time; }
    double GetFrameTime() override { return m_Time; }
    double GetCurrentTime() override { return m_Time; }
    int32_t GetFrameCount() override { return m_Frame; }

    // The after-update pass of a frame that ends at the given time.
    void RunDelayedCallsAt(double time)
    {
        // Time and frame must move before Update, which sees them through the overrides above. The
        // frame advances even when the time does not: a first pass at 0.0 still runs in frame 1,
        // after calls queued in frame 0.
        m_Time = time;
        ++m_Frame;
        m_Calls->Update(kDelayedCallAfterUpdate);
    }

    // Without a parent the object stays a root, which matters to the tests that tell roots from
    // children.
    static GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr)
    {
        auto* gameObject = pravik::New<GameObject>(System::String::New(name));
        if (parent != nullptr)
            gameObject->get_transform()->set_parent(parent->get_transform());
        return gameObject;
    }
    static Keeper* AddKeeper(GameObject* gameObject)
    {
        return pravik::Cast<Keeper>(gameObject->AddComponent(pravik::Typeof<Keeper>()));
    }

    // Created in SetUp and destroyed in TearDown by this fixture; the manager table only holds the
    // pointer in between.
    DelayedCallManager* m_Calls = nullptr;
    double m_Time = 0;
    int32_t m_Frame = 0;
};

TEST_F(SceneLifetime, InstantiateCopiesTheHierarchyWithItsScriptsAndNamesTheRootClone)
{
    GameObject* root = MakeGameObject("root");
    GameObject* child = MakeGameObject("child", root);
    // The script goes on the child, not the root, so finding it in the copy shows that components
    // below the top level are cloned too.
    Keeper* keeper = AddKeeper(child);
    ASSERT_NE(keeper, nullptr);
    root->get_transform()->set_position(Vector3(1, 2, 3));

    auto* clone = pravik::Cast<GameObject>(TavroEngine::Object::Instantiate(root));
    // This asks whether the engine object is alive, which a plain pointer check cannot tell: a
    // destroyed object's wrapper is still a non-null pointer.
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(clone));
    EXPECT_NE(clone, root);
    EXPECT_NE(clone->GetInstanceID(), root->GetInstanceID());
    EXPECT_EQ(clone->get_name()->ToUtf8(), "root(Clone)");
    EXPECT_EQ(root->get_name()->ToUtf8(), "root");
    TavroEngine::Transform* cloneTransform = clone->get_transform();
    EXPECT_TRUE(cloneTransform->get_position().Equals(pravik::Box(Vector3(1, 2, 3))));
    ASSERT_EQ(cloneTransform->get_childCount(), 1);
    GameObject* childClone = cloneTransform->GetChild(0)->get_gameObject();
    EXPECT_EQ(childClone->get_name()->ToUtf8(), "child");
    EXPECT_NE(childClone, child);
    // The copy's script is an instance of its own, on the copied game object.
    auto* keeperClone = childClone->GetComponent<Keeper>();
    ASSERT_NE(keeperClone, nullptr);
    EXPECT_NE(keeperClone, keeper);
    EXPECT_TRUE(TavroEngine::Object::op_Equality(keeperClone->get_gameObject(), childClone));
    // Still one child: the copied child was attached to the clone and not to the source.
    EXPECT_EQ(root->get_transform()->get_childCount(), 1);

    // A component takes its whole game object along and gives its own copy.
    auto* keeperCopy = TavroEngine::Object::Instantiate<Keeper>(keeper);
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(keeperCopy));
    EXPECT_NE(keeperCopy, keeper);
    // The copy renamed is the component's, and a component's name is its game object's.
    EXPECT_EQ(keeperCopy->get_gameObject()->get_name()->ToUtf8(), "child(Clone)");
    // The suffix goes to the object the copy starts from. Cloning root left the inner copy named
    // "child", while cloning by the child's own component makes child the start, and its copy
    // "child(Clone)".
    EXPECT_EQ(child->get_name()->ToUtf8(), "child");
}

TEST_F(SceneLifetime, InstantiateAtAPlacePutsTheCloneThereInWorldSpace)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* source = MakeGameObject("source", parent);
    // The parent moves after the source is attached, so the source is carried along to world x =
    // 10. That offset is what tells the two spaces apart: a place read as local to this parent
    // would put the clone at x = 10, not 0.
    parent->get_transform()->set_position(Vector3(10, 0, 0));

    Quaternion turn = Quaternion::FromEulerDegrees(0, 90, 0);
    auto* clone = pravik::Cast<GameObject>(TavroEngine::Object::Instantiate(source, Vector3(0, 5, 0), turn));
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(clone));
    Vector3 position = clone->get_transform()->get_position();
    EXPECT_NEAR(position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(position.y, 5.0f, 1e-5f);
    EXPECT_NEAR(position.z, 0.0f, 1e-5f);
    Quaternion rotation = clone->get_transform()->get_rotation();
    // A quaternion and its negation are the same rotation, so the test takes the absolute value of
    // their dot product. For 90 degrees about y, the turn is about (0, 0.707, 0, 0.707): the
    // product with itself is 1 and with its negation -1, and both pass.
    EXPECT_NEAR(
        std::abs(rotation.x * turn.x + rotation.y * turn.y + rotation.z * turn.z + rotation.w * turn.w), 1.0f,
        1e-5f);
    Vector3 sourcePosition = source->get_transform()->get_position();
    EXPECT_NEAR(sourcePosition.x, 10.0f, 1e-5f); // the source stays where it was
}

TEST_F(SceneLifetime, InstantiateRefusesNullBeforeTheEngineAndADestroyedSourceInIt)
{
    // Both the plain and the typed form must raise the same message, the constant that the managed
    // class holds.
    EXPECT_EQ(RaisedMessage([] { TavroEngine::Object::Instantiate(nullptr); }, "ArgumentException"),
              TavroEngine::Object::kInstantiateNullMessage);
    EXPECT_EQ(
        RaisedMessage([] { TavroEngine::Object::Instantiate<GameObject>(nullptr); }, "ArgumentException"),
        TavroEngine::Object::kInstantiateNullMessage);

    // The wrapper pointer stays non-null after the destroy, so it passes the managed argument
    // check. The failure then comes from further in, as a different exception class than for null.
    GameObject* gone = MakeGameObject("gone");
    TavroEngine::Object::DestroyImmediate(gone);
    EXPECT_EQ(RaisedMessage([&] { TavroEngine::Object::Instantiate(gone); }, "NullReferenceException"), "");
    EXPECT_EQ(RaisedClass(
                  [&]
                  { TavroEngine::Object::Instantiate(gone, Vector3(0, 0, 0), Quaternion::get_identity()); }),
              "NullReferenceException");
    // The private form skips the argument check and still reaches the engine's.
    EXPECT_EQ(RaisedClass([] { TavroEngine::Object::Internal_CloneSingle(nullptr); }),
              "NullReferenceException");
}

TEST_F(SceneLifetime, DestroyWithoutDelayDisablesTheObjectAndItsChildrenNowAndDestroysOnTheNextPass)
{
    // Three levels are needed: the root and its direct child are disabled at once, and the
    // grandchild shows where that step stops.
    GameObject* root = MakeGameObject("root");
    GameObject* child = MakeGameObject("child", root);
    GameObject* grandchild = MakeGameObject("grandchild", child);
    Keeper* rootKeeper = AddKeeper(root);
    Keeper* childKeeper = AddKeeper(child);
    Keeper* grandchildKeeper = AddKeeper(grandchild);

    TavroEngine::Object::Destroy(root);
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(root)); // queued, not yet done
    EXPECT_FALSE(rootKeeper->get_enabled());
    EXPECT_FALSE(childKeeper->get_enabled());
    EXPECT_EQ(childKeeper->disables, 1);
    EXPECT_TRUE(grandchildKeeper->get_enabled()); // one level only

    // The time stays at 0 and only the frame advances, which is enough for a call queued without a
    // delay to be due.
    RunDelayedCallsAt(0.0);
    // The grandchild and its script were not disabled beforehand, yet they go with the root. The
    // casts give the list one element type.
    for (TavroEngine::Object* gone :
         {static_cast<TavroEngine::Object*>(root), static_cast<TavroEngine::Object*>(child),
          static_cast<TavroEngine::Object*>(grandchild), static_cast<TavroEngine::Object*>(grandchildKeeper)})
    {
        EXPECT_TRUE(TavroEngine::Object::op_Equality(gone, nullptr));
        EXPECT_FALSE(TavroEngine::Object::op_Implicit(gone));
    }
    // The one notification came from Destroy itself. The later pass finds the script already
    // disabled and does not notify it again.
    EXPECT_EQ(rootKeeper->disables, 1); // never told twice
}

TEST_F(SceneLifetime, DestroyAfterADelayLeavesTheObjectAloneUntilItsTime)
{
    GameObject* target = MakeGameObject("target");
    Keeper* keeper = AddKeeper(target);
    // The clock stands at 0, so these fall due at 1.0 and 2.0. The component goes first, which
    // lets the test see the game object outlive it.
    TavroEngine::Object::Destroy(keeper, 1.0f);
    TavroEngine::Object::DestroyObject(target, 2.0f);
    // With a delay nothing is disabled up front, unlike a Destroy without one.
    EXPECT_TRUE(keeper->get_enabled());

    RunDelayedCallsAt(0.5);
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(keeper));
    // A call runs when the clock reaches its exact time, not only once it has passed: 0.5 was too
    // early for a delay of 1, and 1.0 is enough.
    RunDelayedCallsAt(1.0);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(keeper));
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(target)); // a component leaves its game object
    EXPECT_EQ(target->GetComponent<Keeper>(), nullptr);
    RunDelayedCallsAt(2.0);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(target));
}

TEST_F(SceneLifetime, DestroyAndDontDestroyOnLoadTakeNullAndDestroyedObjectsQuietly)
{
    ReportCapture capture;
    GameObject* gone = MakeGameObject("gone");
    TavroEngine::Object::DestroyImmediate(gone);
    for (TavroEngine::Object* object :
         {static_cast<TavroEngine::Object*>(nullptr), static_cast<TavroEngine::Object*>(gone)})
    {
        // "none" is the result when the call raises nothing. The second turn of the loop hands in
        // a wrapper whose engine object is already gone.
        EXPECT_EQ(RaisedClass([&] { TavroEngine::Object::Destroy(object); }), "none");
        EXPECT_EQ(RaisedClass([&] { TavroEngine::Object::DestroyObject(object, 1.0f); }), "none");
        EXPECT_EQ(RaisedClass([&] { TavroEngine::Object::DestroyImmediate(object); }), "none");
        EXPECT_EQ(RaisedClass([&] { TavroEngine::Object::DontDestroyOnLoad(object); }), "none");
    }
    // Even the form with a delay must queue nothing for these objects, or a later pass would act
    // on a dead one.
    EXPECT_EQ(m_Calls->GetCallCount(), 0);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_TRUE(GetRuntimeSceneManager().GetDontDestroyOnLoadList().empty());
}

TEST_F(SceneLifetime, DestroyImmediateFollowsTheEnginesRules)
{
    GameObject* holder = MakeGameObject("holder");
    Keeper* keeper = AddKeeper(holder);
    TavroEngine::Object::DestroyImmediate(keeper);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(keeper));
    // The notification arrives inside the call itself; no delayed pass has run in this test.
    EXPECT_EQ(keeper->disables, 1);
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(holder));

    // The transform stays while its game object lives; the refusal is logged.
    ReportCapture capture;
    TavroEngine::Transform* transform = holder->get_transform();
    // The refusal holds even with the second argument set to true.
    TavroEngine::Object::DestroyImmediate(transform, true);
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(transform));
    EXPECT_TRUE(capture.Contains("Can't destroy Transform component of 'holder'."));

    // The transform that could not be destroyed alone goes together with its game object.
    TavroEngine::Object::DestroyImmediate(holder);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(holder));
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(transform));
}

// A component's game object is read from the engine once and kept: every
// read gives the same wrapper, a clone's component names its own copy, and
// once the component (or its whole object) is gone the read raises as the
// engine's does instead of handing out the kept one.
TEST_F(SceneLifetime, AComponentKeepsItsGameObjectOnlyWhileBothLive)
{
    GameObject* holder = MakeGameObject("holder");
    Keeper* keeper = AddKeeper(holder);
    TavroEngine::Transform* transform = holder->get_transform();
    EXPECT_EQ(keeper->get_gameObject(), holder);
    // The second read is deliberate: the first may fetch the object, and the next must give the
    // same wrapper from what was kept.
    EXPECT_EQ(keeper->get_gameObject(), holder);
    EXPECT_EQ(transform->get_gameObject(), holder);

    // The clone is made after the source's components have been read. Had a copy carried over the
    // kept reference, its component would name holder here instead of copy.
    auto* copy = pravik::Cast<GameObject>(TavroEngine::Object::Instantiate(holder));
    Keeper* copied = copy->GetComponent<Keeper>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->get_gameObject(), copy);
    EXPECT_EQ(copy->get_transform()->get_gameObject(), copy);
    EXPECT_EQ(keeper->get_gameObject(), holder);

    TavroEngine::Object::DestroyImmediate(keeper);
    EXPECT_EQ(RaisedClass([&] { keeper->get_gameObject(); }), "NullReferenceException");
    // Losing one component does not disturb what another on the same game object has kept.
    EXPECT_EQ(transform->get_gameObject(), holder);
    TavroEngine::Object::DestroyImmediate(holder);
    EXPECT_EQ(RaisedClass([&] { transform->get_gameObject(); }), "NullReferenceException");
    // The copy has its own lifetime, so destroying the source's holder leaves its reads working.
    EXPECT_EQ(copied->get_gameObject(), copy);
}

TEST_F(SceneLifetime, DontDestroyOnLoadKeepsRootsAndWarnsForChildren)
{
    GameObject* root = MakeGameObject("root");
    GameObject* child = MakeGameObject("child", root);
    ReportCapture capture;
    TavroEngine::Object::DontDestroyOnLoad(child);
    EXPECT_TRUE(capture.Contains("DontDestroyOnLoad only work for root GameObjects or components on root "
                                 "GameObjects."));
    EXPECT_TRUE(GetRuntimeSceneManager().GetDontDestroyOnLoadList().empty());

    // A component is accepted in place of its game object, but the id that ends up in the list is
    // the root game object's, not the transform's.
    TavroEngine::Object::DontDestroyOnLoad(root->get_transform());
    // A reference to the manager's own list, not a snapshot, so it shows later changes, including
    // the clearing in TearDown.
    const dynamic_array<int32_t>& kept = GetRuntimeSceneManager().GetDontDestroyOnLoadList();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], root->GetInstanceID());
}

} // namespace
} // namespace SceneTests
