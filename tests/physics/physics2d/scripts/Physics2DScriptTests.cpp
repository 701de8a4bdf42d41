// The 2-D physics as scripts meet it: the managed classes over the real
// natives and the real bridge, and the collision and trigger messages
// delivered to script behaviours with their managed records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2D.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/EdgeCollider2D.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DScripting.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/PhysicsMaterial2D.h"
#include "runtime/physics/PolygonCollider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace PhysicsScriptTests
{

// A script that keeps what its game object's 2-D messages brought.
class ContactListener final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ContactListener, TavroEngine::PravikBehaviour)
public:
    void OnCollisionEnter2D(TavroEngine::Collision2D* collision)
    {
        // The counters take every call, while firstEnter keeps the record of the first one, so a
        // test can read how the contact began even if later enters arrive.
        ++enters;
        firstEnter = firstEnter != nullptr ? firstEnter : collision;
    }
    void OnCollisionStay2D(TavroEngine::Collision2D* collision)
    {
        ++stays;
        // Overwritten on each stay, unlike firstEnter, so it holds the latest record.
        lastStay = collision;
    }
    void OnCollisionExit2D(TavroEngine::Collision2D*) { ++exits; }
    void OnTriggerEnter2D(TavroEngine::Collider2D* other)
    {
        ++triggerEnters;
        // The last collider to enter wins. A test that reads it expects a single trigger enter, or
        // it could not tell which one it sees.
        triggerOther = other;
    }
    void OnTriggerExit2D(TavroEngine::Collider2D*) { ++triggerExits; }

    // The tests compare these with exact counts, so a message delivered twice fails as surely as
    // one that is lost.
    int32_t enters = 0, stays = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
    TavroEngine::Collision2D* firstEnter = nullptr;
    TavroEngine::Collision2D* lastStay = nullptr;
    TavroEngine::Collider2D* triggerOther = nullptr;
};
namespace
{
// The class definition below takes its methods from this table, so a handler added to
// ContactListener without an entry here is not part of the class as described to the runtime. The
// flag describes them as private although they are public in C++.
pravik::MethodInfo kListenerMethods[] = {
    PRAVIK_METHOD(ContactListener, OnCollisionEnter2D, pravik::kMethodPrivate),
    PRAVIK_METHOD(ContactListener, OnCollisionStay2D, pravik::kMethodPrivate),
    PRAVIK_METHOD(ContactListener, OnCollisionExit2D, pravik::kMethodPrivate),
    PRAVIK_METHOD(ContactListener, OnTriggerEnter2D, pravik::kMethodPrivate),
    PRAVIK_METHOD(ContactListener, OnTriggerExit2D, pravik::kMethodPrivate),
};
// The same holds for fields: this table, not the C++ declaration, is what the class definition
// passes on.
pravik::FieldInfo kListenerFields[] = {
    PRAVIK_FIELD(ContactListener, enters, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener, stays, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener, exits, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener, triggerEnters, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener, triggerExits, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener, firstEnter, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener, lastStay, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener, triggerOther, pravik::kFieldPublic),
};
} // namespace
// The two tables must be complete before this point, since the definition refers to them by name.
PRAVIK_DEFINE_CLASS(ContactListener, {.image = "Tests.dll",
                                      .nameSpace = "PhysicsScriptTests",
                                      .name = "ContactListener",
                                      .fields = kListenerFields,
                                      .methods = kListenerMethods});

namespace
{
using managed_tests::RaisedClass;
using TavroEngine::Physics2D;
using TavroEngine::RaycastHit2D;
using TavroEngine::Vector2;
template <typename T> using Array = pravik::Array<T>;

// Passed as the length of a ray that should have no far end.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Engine objects built natively, seen from scripts through their wrappers.
class Physics2DScripts : public SceneTest
{
protected:
    // Each test gets settings of its own, reset to their defaults, so a gravity set by one test
    // does not reach the next. They go into the manager table before OnLoaded runs, so whatever
    // looks them up during loading finds this object.
    void SetUp() override
    {
        SceneTest::SetUp();
        m_Settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
        m_Settings->Reset();
        SetManagerPtrInTable(kManagerPhysics2DSettings, m_Settings);
        m_Settings->OnLoaded(0);
    }
    // Undoes SetUp in reverse: scene objects go first, then the assets their colliders may still
    // refer to, then the settings. The Box2D world outlasts the fixture, which is why it is
    // checked for leftovers before the base class tears down.
    void TearDown() override
    {
        for (::GameObject* gameObject : m_Objects)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
        // There is no liveness check for assets, so a test that puts one in m_Assets must leave
        // its destruction to this loop.
        for (::Object* asset : m_Assets)
            DestroyObjectWithChecks(asset, true);
        m_Assets.clear();
        // The table entry is cleared before the object is destroyed, so the table never points at
        // freed settings.
        SetManagerPtrInTable(kManagerPhysics2DSettings, nullptr);
        DestroyObjectWithChecks(m_Settings, true);
        // A body or contact pair that outlives its test is caught here, in the test that left it,
        // instead of upsetting a later one. Objects made without Make() must therefore be
        // destroyed by the test itself.
        EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1) << "only the ground body is left";
        EXPECT_EQ(GetCollisionListener2D()->GetPairCount(), 0u);
        SceneTest::TearDown();
    }

    ::GameObject& Make(const char* name, const Vector3f& position = Vector3f::zero)
    {
        ::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        // The position is set while the object has nothing but its Transform, so colliders and
        // bodies added later are built in the right place from the start.
        gameObject->FindTransform()->SetPosition(position);
        // Kept in order of creation. One test relies on this and reads the ground it made first as
        // m_Objects[0].
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    template <class T> T& Add(::GameObject& gameObject)
    {
        EngineString error;
        // T::kClassID picks the component that is made, and the static cast below relies on it
        // being the class T.
        Component* component = AddComponentWithRequirements(gameObject, T::kClassID, nullptr, error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    BoxCollider2D& Box(::GameObject& gameObject, const Vector2f& size)
    {
        BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
        // Set after the component is added, so it replaces whatever size the new collider began
        // with.
        box.SetSize(size);
        return box;
    }
    // The managed object of an engine object, as a script holds it.
    template <class T> static T* Managed(::Object& native)
    {
        // Goes from the native object to its scripting wrapper and then through a managed cast to
        // T. Asking twice for the same object is expected to give the same wrapper, since several
        // tests compare managed pointers directly.
        return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&native)));
    }
    // Adds the listener through the managed AddComponent, as a script would, so the result is the
    // managed behaviour whose fields the tests read and not the native component behind it.
    static ContactListener* Listen(::GameObject& gameObject)
    {
        return pravik::Cast<ContactListener>(
            Managed<TavroEngine::GameObject>(gameObject)->AddComponent(pravik::Typeof<ContactListener>()));
    }
    // Each step is 0.02 seconds, so Step(150) simulates 3 seconds.
    static void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            FindPhysics2DManager()->Simulate(0.02f);
    }
    // Five unit circles over the origin at depths 5, 4, 3, 2 and 1.
    std::vector<CircleCollider2D*> FiveCirclesAtDepths()
    {
        std::vector<CircleCollider2D*> circles;
        // Made deepest first, so index i lies at depth 5 - i: circles[0] at 5 and circles[4] at 1.
        // Results sorted by ascending depth thus come out in the reverse of creation order and
        // cannot pass by accident.
        for (int depth = 5; depth >= 1; --depth)
            circles.push_back(&Add<CircleCollider2D>(Make("circle", Vector3f(0, 0, float(depth)))));
        return circles;
    }

    Physics2DSettings* m_Settings = nullptr;
    std::vector<::GameObject*> m_Objects;
    std::vector<::Object*> m_Assets;
};

// The box falls from y = 5, settles, sleeps and is woken again. One listener is followed
// throughout, so its counters add up over all the Step calls.
TEST_F(Physics2DScripts, ADroppedBoxsScriptHearsOneEnterAndStaysOnlyWhileAwake)
{
    // The ground has a collider but no Rigidbody2D, which is why the collision below reports a
    // null rigid body. It has to be the first object made, because it is looked up as
    // m_Objects[0].
    Box(Make("ground"), Vector2f(10, 1));
    ::GameObject& boxObject = Make("box", Vector3f(0, 5, 0));
    BoxCollider2D& box = Box(boxObject, Vector2f(1, 1));
    Rigidbody2D& body = Add<Rigidbody2D>(boxObject);
    ContactListener* listener = Listen(boxObject);
    ASSERT_NE(listener, nullptr);

    Step(150);
    // The ground is 1 high and centred on 0, so its top is at 0.5. A box 1 high resting on it has
    // its centre at 0.5 + 0.5 = 1.
    EXPECT_NEAR(boxObject.FindTransform()->GetPosition().y, 1.0f, 0.05f);
    EXPECT_EQ(listener->enters, 1);
    EXPECT_EQ(listener->exits, 0);
    EXPECT_GT(listener->stays, 0);

    // Seen from the box: the ground's collider, no rigid body, the normal from
    // the ground up to the box and the box moving down against it.
    TavroEngine::Collision2D* enter = listener->firstEnter;
    // The checks that follow read through this pointer, so the test stops here if no enter came.
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->get_collider()->GetInstanceID(),
              m_Objects[0]->QueryComponent<BoxCollider2D>()->GetInstanceID());
    EXPECT_EQ(enter->get_rigidbody(), nullptr);
    EXPECT_TRUE(enter->get_enabled());
    EXPECT_LT(enter->get_relativeVelocity().y, 0.0f);
    // A box lying flat touches at one or two points. At least one is required before Data()[0] is
    // read.
    ASSERT_GE(enter->get_contacts()->get_Length(), 1);
    ASSERT_LE(enter->get_contacts()->get_Length(), 2);
    const TavroEngine::ContactPoint2D& point = enter->get_contacts()->Data()[0];
    EXPECT_NEAR(point.get_normal().y, 1.0f, 1e-4f);
    // The contact lies on the ground's top face, at y = 0.5.
    EXPECT_NEAR(point.get_point().y, 0.5f, 0.05f);
    // Within a contact point, collider is the other object's and otherCollider is the listener's
    // own, so the ground comes first and the box second.
    EXPECT_EQ(point.get_collider(), enter->get_collider());
    EXPECT_EQ(point.get_otherCollider()->GetInstanceID(), box.GetInstanceID());

    // Once the body sleeps the stays stop; waking it brings them back.
    Step(100);
    // Without a sleeping body the unchanged count below would prove nothing, so this is an
    // assertion.
    ASSERT_TRUE(body.IsSleeping());
    int32_t stays = listener->stays;
    Step(10);
    EXPECT_EQ(listener->stays, stays);
    body.SetSleeping(false);
    Step(1);
    // One step awake brings exactly one stay. The contact lasted through the sleep, so waking the
    // body does not count as a new enter.
    EXPECT_EQ(listener->stays, stays + 1);
    EXPECT_EQ(listener->enters, 1);
}

// A script's message interest follows its class's methods: every listener
// gives the 2-D collision bit, the first one asked and those after it alike,
// and an object whose listener leaves loses it.
TEST_F(Physics2DScripts, EveryListenerOfAClassGivesItsObjectTheCollisionInterest)
{
    constexpr uint32_t kCollision2DInterest = 0x100;
    std::vector<::GameObject*> listening;
    for (const char* name : {"first", "second", "third"})
    {
        ::GameObject& gameObject = Make(name);
        Box(gameObject, Vector2f(1, 1));
        // The collider alone must not give the bit, otherwise the check after Listen() could pass
        // without the listener's doing.
        EXPECT_EQ(gameObject.GetMessageInterest() & kCollision2DInterest, 0u)
            << name << " before its listener";
        ASSERT_NE(Listen(gameObject), nullptr);
        EXPECT_EQ(gameObject.GetMessageInterest() & kCollision2DInterest, kCollision2DInterest) << name;
        listening.push_back(&gameObject);
    }
    ::GameObject& second = *listening[1];
    // The listener was the last component added, so it is the one at the highest index.
    DestroyObjectWithChecks(second.GetComponentAt(second.GetComponentCount() - 1), true);
    EXPECT_EQ(second.GetMessageInterest() & kCollision2DInterest, 0u) << "its listener gone";
    // The interest belongs to each object: the third keeps its bit although a listener of the same
    // class has gone from the second.
    EXPECT_EQ(listening[2]->GetMessageInterest() & kCollision2DInterest, kCollision2DInterest);
}

TEST_F(Physics2DScripts, TriggerScriptsHearTheOtherColliderAndBothSidesSeeTheirOwnCollision)
{
    ::GameObject& sensorObject = Make("sensor", Vector3f(0, 0, 0));
    CircleCollider2D& sensor = Add<CircleCollider2D>(sensorObject);
    // The sensor has no rigid body and stays at the origin, so the falling box must pass through
    // it to make the enter and the exit.
    sensor.SetIsTrigger(true);
    ContactListener* sensorListener = Listen(sensorObject);
    ::GameObject& fallingObject = Make("falling", Vector3f(0, 3, 0));
    BoxCollider2D& falling = Box(fallingObject, Vector2f(1, 1));
    Add<Rigidbody2D>(fallingObject);
    ContactListener* fallingListener = Listen(fallingObject);

    Step(60);
    EXPECT_EQ(sensorListener->triggerEnters, 1);
    // A trigger pair sends trigger messages and no collision messages.
    EXPECT_EQ(sensorListener->enters, 0);
    ASSERT_NE(sensorListener->triggerOther, nullptr);
    EXPECT_EQ(sensorListener->triggerOther->GetInstanceID(), falling.GetInstanceID());
    EXPECT_EQ(fallingListener->triggerEnters, 1);
    EXPECT_EQ(fallingListener->triggerOther->GetInstanceID(), sensor.GetInstanceID());
    // It fell through: out again on the far side.
    EXPECT_EQ(sensorListener->triggerExits, 1);

    // Two bodies meeting: each side is told of the other, normals opposed.
    ::GameObject& aObject = Make("a", Vector3f(-2, 10, 0));
    Box(aObject, Vector2f(1, 1));
    Rigidbody2D& a = Add<Rigidbody2D>(aObject);
    ::GameObject& bObject = Make("b", Vector3f(2, 10, 0));
    Box(bObject, Vector2f(1, 1));
    Rigidbody2D& b = Add<Rigidbody2D>(bObject);
    // Without gravity both boxes stay level at y = 10 and meet face to face, so the contact
    // normals lie along x.
    a.SetGravityScale(0);
    b.SetGravityScale(0);
    a.SetVelocity(Vector2f(5, 0));
    b.SetVelocity(Vector2f(-5, 0));
    ContactListener* aListener = Listen(aObject);
    ContactListener* bListener = Listen(bObject);
    // The facing sides start 3 apart (from -1.5 to 1.5) and close at 5 + 5 = 10 per second, so
    // they meet after about 0.3 seconds, or 15 steps. Thirty steps leave ample room.
    Step(30);
    ASSERT_EQ(aListener->enters, 1);
    ASSERT_EQ(bListener->enters, 1);
    TavroEngine::Collision2D* seenByA = aListener->firstEnter;
    TavroEngine::Collision2D* seenByB = bListener->firstEnter;
    EXPECT_EQ(seenByA->get_rigidbody()->GetInstanceID(), b.GetInstanceID());
    EXPECT_EQ(seenByB->get_rigidbody()->GetInstanceID(), a.GetInstanceID());
    // The normal points from the other object towards the listener: b is to the right of a, so a
    // sees -1 and b sees +1.
    EXPECT_NEAR(seenByA->get_contacts()->Data()[0].get_normal().x, -1.0f, 1e-4f);
    EXPECT_NEAR(seenByB->get_contacts()->Data()[0].get_normal().x, 1.0f, 1e-4f);
    // Relative velocity is the listener's own minus the other's. For a that is 5 - (-5), which is
    // positive, and for b it is the same with the sign turned.
    EXPECT_FLOAT_EQ(seenByA->get_relativeVelocity().x, -seenByB->get_relativeVelocity().x);
    EXPECT_GT(seenByA->get_relativeVelocity().x, 0.0f) << "a moves towards b";
}

TEST_F(Physics2DScripts, CollisionsAreStillBuiltAfterTheManagedClassesAreFoundAgain)
{
    Box(Make("ground"), Vector2f(10, 1));
    ::GameObject& boxObject = Make("box", Vector3f(0, 2, 0));
    Box(boxObject, Vector2f(1, 1));
    Add<Rigidbody2D>(boxObject);
    // Added before the classes are found again, so the test also shows that a listener already in
    // place goes on receiving messages.
    ContactListener* listener = Listen(boxObject);
    // As a reload of the managed classes does: every record forgotten, then
    // found again (the classes this program lacks are reported meanwhile).
    {
        ReportCapture quiet;
        // The cleanup has to run first, so that the setup fills in records that were really
        // emptied.
        RunScriptingClassCleanupCallbacks();
        RunScriptingClassSetupCallbacks();
    }
    EXPECT_NE(GetPhysics2DScriptingClasses().collision2D, nullptr);
    Step(60);
    EXPECT_EQ(listener->enters, 1);
    ASSERT_NE(listener->firstEnter, nullptr);
    EXPECT_EQ(listener->firstEnter->get_contacts()->get_Length() > 0, true);
}

TEST_F(Physics2DScripts, OverlapCircleNonAllocFillsOnlyWhatFitsWithTheShallowestColliders)
{
    std::vector<CircleCollider2D*> circles = FiveCirclesAtDepths();
    // Depths 1 and 2 are the last two made.
    std::set<int32_t> shallowest = {circles[4]->GetInstanceID(), circles[3]->GetInstanceID()};

    auto* two = Array<TavroEngine::Collider2D*>::New(2);
    // The result is the number written, not the number found: five circles overlap but the array
    // holds two. The mask -1 has every bit set and so takes every layer.
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc(Vector2(0, 0), 0.5f, two, -1), 2);
    EXPECT_EQ(std::set<int32_t>({two->Data()[0]->GetInstanceID(), two->Data()[1]->GetInstanceID()}),
              shallowest);
    EXPECT_EQ(two->Data()[0]->GetInstanceID(), circles[4]->GetInstanceID()) << "by ascending depth";

    // Room for more than were found: the rest of the array stays as it was.
    auto* eight = Array<TavroEngine::Collider2D*>::New(8);
    // The marker is the deepest circle, which is also the fifth and last result. Slot 4 would look
    // the same written or not, so the checks use slots 5 and 7, past the end of the results.
    TavroEngine::Collider2D* marker = Managed<TavroEngine::Collider2D>(*circles[0]);
    for (int i = 0; i < 8; ++i)
        eight->Data()[i] = marker;
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc(Vector2(0, 0), 0.5f, eight, -1), 5);
    EXPECT_EQ(eight->Data()[5], marker);
    EXPECT_EQ(eight->Data()[7], marker);
    // Nothing there: nothing written.
    EXPECT_EQ(Physics2D::OverlapCircleNonAlloc(Vector2(50, 0), 0.5f, two, -1), 0);
    // The array still holds the answer of the first query, which shows that an empty result does
    // not clear it.
    EXPECT_EQ(two->Data()[0]->GetInstanceID(), circles[4]->GetInstanceID());

    // The other overlaps: the whole list, the single shallowest, and nothing as null.
    Array<TavroEngine::Collider2D*>* all = Physics2D::OverlapCircleAll(Vector2(0, 0), 0.5f, -1);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->get_Length(), 5);
    EXPECT_EQ(all->Data()[4]->GetInstanceID(), circles[0]->GetInstanceID());
    EXPECT_EQ(Physics2D::OverlapCircle(Vector2(0, 0), 0.5f, -1)->GetInstanceID(),
              circles[4]->GetInstanceID());
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(0.25f, 0), -1)->GetInstanceID(), circles[4]->GetInstanceID());
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(5, 0), -1), nullptr);
    Array<TavroEngine::Collider2D*>* none = Physics2D::OverlapCircleAll(Vector2(50, 0), 0.5f, -1);
    // The list form answers a miss with an empty array, whereas the single form above answers with
    // null.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->get_Length(), 0);
}

TEST_F(Physics2DScripts, OverlapAreaNonAllocFillsOnlyWhatFitsAsTheWholeListOrdersThem)
{
    std::vector<CircleCollider2D*> circles = FiveCirclesAtDepths();
    Array<TavroEngine::Collider2D*>* all = Physics2D::OverlapAreaAll(Vector2(-1, -1), Vector2(1, 1), -1);
    // The loop further down reads all five entries, so the length has to be certain first.
    ASSERT_EQ(all->get_Length(), 5);

    auto* two = Array<TavroEngine::Collider2D*>::New(2);
    EXPECT_EQ(Physics2D::OverlapAreaNonAlloc(Vector2(1, 1), Vector2(-1, -1), two, -1), 2)
        << "corners either way";
    // Compares the managed pointers themselves, so both queries must hand out the same wrapper for
    // the same collider.
    EXPECT_EQ(two->Data()[0], all->Data()[0]);
    EXPECT_EQ(two->Data()[1], all->Data()[1]);
    EXPECT_EQ(two->Data()[0]->GetInstanceID(), circles[4]->GetInstanceID()) << "the shallowest first";

    auto* eight = Array<TavroEngine::Collider2D*>::New(8);
    TavroEngine::Collider2D* marker = Managed<TavroEngine::Collider2D>(*circles[0]);
    for (int i = 0; i < 8; ++i)
        eight->Data()[i] = marker;
    EXPECT_EQ(Physics2D::OverlapAreaNonAlloc(Vector2(-1, -1), Vector2(1, 1), eight, -1), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(eight->Data()[i], all->Data()[i]) << i;
    EXPECT_EQ(eight->Data()[5], marker) << "the rest stays as it was";
    EXPECT_EQ(Physics2D::OverlapAreaNonAlloc(Vector2(40, 40), Vector2(50, 50), eight, -1), 0);
    EXPECT_EQ(eight->Data()[0], all->Data()[0]);
    // A mask that takes none of the circles' layer finds nothing.
    EXPECT_EQ(Physics2D::OverlapAreaNonAlloc(Vector2(-1, -1), Vector2(1, 1), eight, 1 << 9), 0);
}

TEST_F(Physics2DScripts, AreaOverlapsSkipTheIgnoreRaycastLayerUnlessTheMaskTakesIt)
{
    ::GameObject& ignored = Make("ignored", Vector3f(0, 0, 1000));
    // This is the layer that the default mask leaves out, as the two queries below show.
    ignored.SetLayer(2);
    Add<CircleCollider2D>(ignored);
    // Set at depth -1000, with the ignored circle at 1000, so the defaults must also reach far
    // along the depth axis or this one would be missed.
    Add<CircleCollider2D>(Make("plain", Vector3f(1, 0, -1000)));
    Array<TavroEngine::Collider2D*>* byDefault = Physics2D::OverlapAreaAll(Vector2(2, 2), Vector2(-2, -2));
    ASSERT_EQ(byDefault->get_Length(), 1);
    EXPECT_EQ(byDefault->Data()[0]->get_gameObject()->get_name()->ToUtf8(), "plain");
    // A mask of -1 given outright includes layer 2 as well, so both circles are found.
    EXPECT_EQ(Physics2D::OverlapAreaAll(Vector2(-2, -2), Vector2(2, 2), -1)->get_Length(), 2);
}

TEST_F(Physics2DScripts, RaysAndCastsReturnTheEngineHitsWithTheirManagedColliders)
{
    // A box whose near face is at x = 3.
    BoxCollider2D& wall = Box(Make("wall", Vector3f(3.5f, 0, 0)), Vector2f(1, 4));
    RaycastHit2D hit = Physics2D::Raycast(Vector2(0, 0), Vector2(1, 0), kInfinity, -1);
    ASSERT_NE(hit.get_collider(), nullptr);
    EXPECT_EQ(hit.get_collider()->GetInstanceID(), wall.GetInstanceID());
    // On this endless ray the fraction is expected to equal the distance, 3, and not to be a share
    // between 0 and 1.
    EXPECT_NEAR(hit.get_fraction(), 3.0f, 1e-3f);
    EXPECT_NEAR(hit.get_distance(), 3.0f, 1e-3f);
    EXPECT_NEAR(hit.get_normal().x, -1.0f, 1e-5f);

    // A miss is the all-zero record.
    RaycastHit2D miss = Physics2D::Raycast(Vector2(0, 0), Vector2(-1, 0), kInfinity, -1);
    EXPECT_EQ(miss.get_collider(), nullptr);
    EXPECT_EQ(miss.get_fraction(), 0.0f);
    EXPECT_EQ(miss.get_distance(), 0.0f);
    EXPECT_EQ(miss.get_point().x, 0.0f);
    // A depth range that leaves the wall out misses it too.
    EXPECT_EQ(Physics2D::Raycast(Vector2(0, 0), Vector2(1, 0), 10, -1, 1, 2).get_collider(), nullptr);

    RaycastHit2D circle = Physics2D::CircleCast(Vector2(0, 0), 0.5f, Vector2(1, 0), 10, -1);
    ASSERT_NE(circle.get_collider(), nullptr);
    // The distance is how far the circle's centre travels: the face is at 3 and the radius is 0.5,
    // so contact comes at 3 - 0.5 = 2.5. The tolerance is wider than for the plain ray.
    EXPECT_NEAR(circle.get_distance(), 2.5f, 0.02f);
    Array<RaycastHit2D>* all = Physics2D::CircleCastAll(Vector2(0, 0), 0.5f, Vector2(1, 0), 10, -1);
    ASSERT_EQ(all->get_Length(), 1);
    EXPECT_EQ(all->Data()[0].get_collider()->GetInstanceID(), wall.GetInstanceID());
    Array<RaycastHit2D>* nothing = Physics2D::CircleCastAll(Vector2(0, 0), 0.5f, Vector2(-1, 0), 10, -1);
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->get_Length(), 0);

    // A ray into the screen meets the wall where it crosses depth 0.
    TavroEngine::Ray ray(TavroEngine::Vector3(3.5f, 0, -10), TavroEngine::Vector3(0, 0, 1));
    Array<RaycastHit2D>* crossed = Physics2D::GetRayIntersectionAll(ray, kInfinity, -1);
    ASSERT_EQ(crossed->get_Length(), 1);
    // The ray starts at z = -10 and crosses depth 0 after travelling 10.
    EXPECT_NEAR(crossed->Data()[0].get_distance(), 10.0f, 1e-4f);
    // This ray runs inside the plane of depth 0 and so never crosses it. The result is an empty
    // array.
    TavroEngine::Ray flat(TavroEngine::Vector3(0, 0, 0), TavroEngine::Vector3(1, 0, 0));
    EXPECT_EQ(Physics2D::GetRayIntersectionAll(flat, kInfinity, -1)->get_Length(), 0);
}

TEST_F(Physics2DScripts, RigidBodiesMoveWeighAndSleepThroughTheirScripts)
{
    ::GameObject& boxObject = Make("box", Vector3f(1, 2, 0));
    Box(boxObject, Vector2f(2, 1));
    Rigidbody2D& native = Add<Rigidbody2D>(boxObject);
    // With gravity off, the forces applied below are the only cause of a change in velocity.
    native.SetGravityScale(0);
    auto* body = Managed<TavroEngine::Rigidbody2D>(native);
    EXPECT_FLOAT_EQ(body->get_position().x, 1.0f);
    EXPECT_FLOAT_EQ(body->get_position().y, 2.0f);

    body->set_velocity(Vector2(3, -1));
    EXPECT_FLOAT_EQ(body->get_velocity().x, 3.0f);
    EXPECT_FLOAT_EQ(body->get_velocity().y, -1.0f);

    body->set_mass(4);
    EXPECT_FLOAT_EQ(body->get_mass(), 4.0f);
    EXPECT_FLOAT_EQ(native.GetBody()->GetMass(), 4.0f);
    // An impulse changes the velocity by force over mass; the one-argument
    // AddForce is a force, felt only in the step.
    body->AddForce(Vector2(8, 0), TavroEngine::ForceMode2D::Impulse);
    // The velocity was 3 and the impulse adds 8 / 4 = 2, at once and without a step.
    EXPECT_FLOAT_EQ(body->get_velocity().x, 5.0f);
    body->AddForce(Vector2(8, 0));
    body->AddTorque(2, TavroEngine::ForceMode2D::Force);
    // Read before the step: the force and torque are stored up but have not moved anything yet.
    EXPECT_FLOAT_EQ(native.GetBody()->GetLinearVelocity().x, 5.0f);
    EXPECT_FLOAT_EQ(native.GetBody()->GetAngularVelocity(), 0.0f);
    // Taken after set_mass, since the inertia scales with the mass.
    float inertia = native.GetBody()->GetInertia();
    Step(1);
    // A force of 8 on a mass of 4 over 0.02 seconds adds 0.04, giving 5.04.
    EXPECT_NEAR(body->get_velocity().x, 5.0f + 8.0f / 4.0f * 0.02f, 1e-4f);
    // The torque over the step, less the body's angular drag of 0.05.
    EXPECT_NEAR(native.GetBody()->GetAngularVelocity(), 2.0f / inertia * 0.02f / (1.0f + 0.02f * 0.05f),
                1e-5f);

    body->Sleep();
    EXPECT_TRUE(native.IsSleeping());
    // Putting a Box2D body to sleep also clears its velocity.
    EXPECT_FLOAT_EQ(body->get_velocity().x, 0.0f);

    // Under auto-mass the mass is the colliders', and a script cannot set it.
    native.SetUseAutoMass(true);
    float autoMass = body->get_mass();
    {
        ReportCapture reports;
        body->set_mass(10);
        // The refusal is reported once and leaves the mass as it was, which is checked after the
        // capture ends.
        EXPECT_EQ(reports.CountContaining("Mass cannot be set on the rigid-body when it is using auto-mass."),
                  1);
    }
    EXPECT_FLOAT_EQ(body->get_mass(), autoMass);

    // Gravity set from a script wakes the bodies it pulls.
    native.SetGravityScale(1);
    // Put to sleep after the gravity scale is changed, so the new gravity is what has to wake it.
    native.SetSleeping(true);
    Physics2D::set_gravity(Vector2(0, -1));
    EXPECT_FALSE(native.IsSleeping());
    EXPECT_FLOAT_EQ(m_Settings->GetGravity().y, -1.0f);
}

TEST_F(Physics2DScripts, CollidersTakeTheirSettingsFromScripts)
{
    ::GameObject& parent = Make("parent", Vector3f(0, 0, 0));
    Rigidbody2D& parentBody = Add<Rigidbody2D>(parent);
    ::GameObject& child = Make("child", Vector3f(2, 0, 0));
    // Parented before the box is added, so the collider can find the body on its parent when it is
    // built.
    child.FindTransform()->SetParent(parent.FindTransform());
    BoxCollider2D& box = Box(child, Vector2f(1, 1));
    auto* collider = Managed<TavroEngine::BoxCollider2D>(box);

    ASSERT_NE(collider->get_attachedRigidbody(), nullptr);
    EXPECT_EQ(collider->get_attachedRigidbody()->GetInstanceID(), parentBody.GetInstanceID());

    EXPECT_FALSE(collider->get_usedByEffector());
    collider->set_usedByEffector(true);
    EXPECT_TRUE(collider->get_usedByEffector());
    EXPECT_TRUE(box.GetUsedByEffector());

    collider->set_size(Vector2(3, 2));
    EXPECT_FLOAT_EQ(box.GetSize().x, 3.0f);
    collider->set_offset(Vector2(0, 1));
    EXPECT_FLOAT_EQ(box.GetOffset().y, 1.0f);
    b2AABB bounds = box.GetFixtures()[0]->GetAABB(0);
    // The box is 2 high and raised by 1, so its top is at 1 + 2 / 2 = 2. The tolerance leaves room
    // for the thin skin Box2D keeps around polygons.
    EXPECT_NEAR(bounds.upperBound.y, 2.0f, 0.02f);

    PhysicsMaterial2D* material =
        dynamic_object_cast<PhysicsMaterial2D>(CreateObjectOfClass(PhysicsMaterial2D::kClassID));
    material->Reset();
    material->SetValues(0.9f, 0.5f);
    // Handed to the fixture, which destroys it after the game objects whose collider used it.
    m_Assets.push_back(material);
    collider->set_sharedMaterial(Managed<TavroEngine::PhysicsMaterial2D>(*material));
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.9f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.5f);
    collider->set_sharedMaterial(nullptr);
    // With no material the friction falls back to the default of 0.4.
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);

    CircleCollider2D& circle = Add<CircleCollider2D>(Make("circle"));
    circle.SetRadius(0.75f);
    EXPECT_FLOAT_EQ(Managed<TavroEngine::CircleCollider2D>(circle)->get_radius(), 0.75f);
}

TEST_F(Physics2DScripts, OutlinesAssignedFromScriptsRebuildTheShapesAndTooFewEdgePointsAreRefused)
{
    EdgeCollider2D& edge = Add<EdgeCollider2D>(Make("edge"));
    auto* managedEdge = Managed<TavroEngine::EdgeCollider2D>(edge);
    auto* three = Array<Vector2>::New(3);
    three->Data()[0] = Vector2(-2, 0);
    three->Data()[1] = Vector2(0, 1);
    three->Data()[2] = Vector2(2, 0);
    managedEdge->set_points(three);
    ASSERT_EQ(edge.GetPoints().size(), 3u);
    EXPECT_FLOAT_EQ(edge.GetPoints()[1].y, 1.0f);

    // An edge needs two points to make a segment, so 0 and 1 are the counts to refuse. Each is
    // reported once and leaves the earlier three points and their fixtures in place.
    for (int count : {0, 1})
    {
        ReportCapture reports;
        managedEdge->set_points(Array<Vector2>::New(count));
        EXPECT_EQ(reports.CountContaining("Invalid points assigned to 2D edge collider."), 1) << count;
        EXPECT_EQ(edge.GetPoints().size(), 3u) << count;
        EXPECT_FALSE(edge.GetFixtures().empty());
    }

    PolygonCollider2D& polygon = Add<PolygonCollider2D>(Make("polygon"));
    auto* square = Array<Vector2>::New(4);
    square->Data()[0] = Vector2(10, 0);
    square->Data()[1] = Vector2(12, 0);
    square->Data()[2] = Vector2(12, 2);
    square->Data()[3] = Vector2(10, 2);
    Managed<TavroEngine::PolygonCollider2D>(polygon)->set_points(square);
    EXPECT_EQ(polygon.GetPolygon().GetPathCount(), 1);
    // The point (11, 1) is the centre of the new square, which lies well away from the origin, so
    // a hit shows that the shape was rebuilt from the assigned points.
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2(11, 1), -1)->GetInstanceID(), polygon.GetInstanceID());
}

TEST_F(Physics2DScripts, CallsOnDestroyedOrWrongObjectsRaiseNullReference)
{
    ::GameObject& boxObject = Make("box");
    BoxCollider2D& box = Box(boxObject, Vector2f(1, 1));
    Rigidbody2D& native = Add<Rigidbody2D>(boxObject);
    auto* body = Managed<TavroEngine::Rigidbody2D>(native);
    auto* collider = Managed<TavroEngine::BoxCollider2D>(box);

    // A managed rigid body whose engine object is a collider (a wrong cast)
    // is refused before anything reads it.
    auto* impostor = static_cast<TavroEngine::Rigidbody2D*>(
        pravik::AllocateObject(pravik::ClassOf<TavroEngine::Rigidbody2D>()));
    impostor->m_InstanceID = box.GetInstanceID();
    // Both the ID and the cached pointer name a live object, so a check for destroyed objects
    // would let it through. The class of the engine object is what must be found wrong.
    impostor->m_CachedPtr.m_value = &box;
    EXPECT_EQ(RaisedClass([&] { impostor->set_mass(3); }), "NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { impostor->get_velocity(); }), "NullReferenceException");
    // The box keeps its size, so the refused set_mass wrote nothing into it.
    EXPECT_FLOAT_EQ(box.GetSize().x, 1.0f);

    // The managed wrappers were taken while the objects lived and outlast them, as a reference
    // held by a script does.
    DestroyObjectWithChecks(&native, true);
    EXPECT_EQ(RaisedClass([&] { body->get_mass(); }), "NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { body->AddForce(Vector2(1, 0)); }), "NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { body->Sleep(); }), "NullReferenceException");
    DestroyObjectWithChecks(&box, true);
    EXPECT_EQ(RaisedClass([&] { collider->set_size(Vector2(2, 2)); }), "NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { collider->get_usedByEffector(); }), "NullReferenceException");
}

TEST(Physics2DWrappers, EveryWrapperOfThe2DClassesFindsItsNative)
{
    int checked = 0;
    // Walks the linked list of binding slots, so wrappers are found without being named here. No
    // scene is needed, which is why this test does without the fixture.
    for (TavroEngine::BindingSlot* slot = TavroEngine::BindingSlot::First(); slot; slot = slot->Next())
    {
        std::string name = slot->GetFullName();
        for (const char* prefix :
             {"TavroEngine.Physics2D::", "TavroEngine.Rigidbody2D::", "TavroEngine.Collider2D::",
              "TavroEngine.BoxCollider2D::", "TavroEngine.CircleCollider2D::", "TavroEngine.EdgeCollider2D::",
              "TavroEngine.PolygonCollider2D::"})
        {
            // True unless the name starts with the prefix. Each prefix runs from the namespace to
            // the double colon, so a BoxCollider2D name does not match Collider2D and no slot is
            // counted twice.
            if (name.rfind(prefix, 0) != 0)
                continue;
            EXPECT_NE(pravik_resolve_internal_call(slot->GetFullName()), nullptr) << name;
            ++checked;
        }
    }
    // Keeps the loop from passing with nothing checked. Adding or removing a wrapper in one of
    // these classes means changing this count.
    EXPECT_EQ(checked, 28);
}

} // namespace
} // namespace PhysicsScriptTests
