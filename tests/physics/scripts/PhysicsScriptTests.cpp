// The 3-D physics as scripts meet it: the managed components and ray casts
// over the real natives and the real bridge, and the collision and trigger
// messages delivered to script behaviours, with the managed Collision the
// engine builds from its contact records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Plane.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/CollisionReports.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsScripting.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"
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

// A script that keeps what its game object's 3-D messages brought.
class ContactListener3D final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ContactListener3D, TavroEngine::PravikBehaviour)
public:
    // Counts each enter but keeps only the first collision, so a test can look at how a contact
    // began even when more enters follow.
    void OnCollisionEnter(TavroEngine::Collision* collision)
    {
        ++enters;
        firstEnter = firstEnter != nullptr ? firstEnter : collision;
    }
    void OnCollisionExit(TavroEngine::Collision*) { ++exits; }
    // Unlike firstEnter, triggerOther is overwritten on each call and so names the latest collider
    // to enter.
    void OnTriggerEnter(TavroEngine::Collider* other)
    {
        ++triggerEnters;
        triggerOther = other;
    }
    void OnTriggerStay(TavroEngine::Collider*) { ++triggerStays; }

    int32_t enters = 0, exits = 0, triggerEnters = 0, triggerStays = 0;
    TavroEngine::Collision* firstEnter = nullptr;
    TavroEngine::Collider* triggerOther = nullptr;
};
namespace
{
// The messages this script answers to, entered by name. They are marked private here although the
// C++ methods are public. There is no OnCollisionStay entry, so this listener shows nothing about
// collision stays.
pravik::MethodInfo kListenerMethods[] = {
    PRAVIK_METHOD(ContactListener3D, OnCollisionEnter, pravik::kMethodPrivate),
    PRAVIK_METHOD(ContactListener3D, OnCollisionExit, pravik::kMethodPrivate),
    PRAVIK_METHOD(ContactListener3D, OnTriggerEnter, pravik::kMethodPrivate),
    PRAVIK_METHOD(ContactListener3D, OnTriggerStay, pravik::kMethodPrivate),
};
pravik::FieldInfo kListenerFields[] = {
    PRAVIK_FIELD(ContactListener3D, enters, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener3D, exits, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener3D, triggerEnters, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener3D, triggerStays, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener3D, firstEnter, pravik::kFieldPublic),
    PRAVIK_FIELD(ContactListener3D, triggerOther, pravik::kFieldPublic),
};
} // namespace
// Ties the two tables above to the class, so they must be defined before this point.
// Typeof<ContactListener3D>() in Listen relies on this definition.
PRAVIK_DEFINE_CLASS(ContactListener3D, {.image = "Tests.dll",
                                        .nameSpace = "PhysicsScriptTests",
                                        .name = "ContactListener3D",
                                        .fields = kListenerFields,
                                        .methods = kListenerMethods});

namespace
{
using managed_tests::RaisedClass;

// Engine objects built natively, seen from scripts through their wrappers.
class PhysicsScripts : public SceneTest
{
protected:
    // The base fixture comes first because the physics scene must exist before a manager can be
    // hooked to it. The manager goes into the manager table before OnLoaded runs, and becomes the
    // scene's event callback last, so contacts found by Simulate come back to the same object
    // whose OnContact a test can call by hand.
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_NE(GetPhysicsScene(), nullptr);
        m_Manager = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
        SetManagerPtrInTable(kManagerPhysicsManager, m_Manager);
        m_Manager->OnLoaded(0);
        GetPhysicsScene()->SetSimulationEventCallback(m_Manager);
    }
    void TearDown() override
    {
        for (::GameObject* gameObject : m_Objects)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
        // The table entry is cleared before the manager is destroyed, so the table never points at
        // a dead manager.
        SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
        DestroyObjectWithChecks(m_Manager, true);
        // With the game objects gone, no static or dynamic actor may be left in the scene. A count
        // above zero means that a collider or body did not give its actor back, and the leftover
        // would disturb the next test.
        EXPECT_EQ(
            GetPhysicsScene()->GetNbActors(physkit::Scene::kStaticActors | physkit::Scene::kDynamicActors),
            0u);
        SceneTest::TearDown();
    }

    ::GameObject& Make(const char* name, const Vector3f& position = Vector3f::zero)
    {
        ::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObject->FindTransform()->SetPosition(position);
        // Everything made here is remembered so that TearDown can destroy it. A test need not
        // clean up its game objects, only what it creates by other means.
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    // The component is created by T's own class ID, which is what makes the static_cast to T
    // valid. The reference stays good only as long as the game object lives.
    template <class T> T& Add(::GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponentWithRequirements(gameObject, T::kClassID, nullptr, error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    // Goes from a native object to its script wrapper. T names a managed class, which may be a
    // base of the real one: Managed<TavroEngine::Collider>(*m_Near) sees a box collider as a plain
    // collider.
    template <class T> static T* Managed(::Object& native)
    {
        return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&native)));
    }
    // Adds the listener through the managed AddComponent, the way a script would, so the component
    // is a real script behaviour on the game object's wrapper and not a native stand-alone object.
    static ContactListener3D* Listen(::GameObject& gameObject)
    {
        return pravik::Cast<ContactListener3D>(
            Managed<TavroEngine::GameObject>(gameObject)->AddComponent(pravik::Typeof<ContactListener3D>()));
    }
    // Each step simulates 0.02 seconds, so Step(60) covers 1.2 seconds. The count matters to the
    // tests that wait for a fall to end.
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->Simulate(0.02f);
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<::GameObject*> m_Objects;
};

// Feeds a handmade contact report to the manager without running a simulation step, so the point
// count, the impulses and the order of the two sides are exact.
TEST_F(PhysicsScripts, ATwentyPointReportReachesTheScriptAsSixteenContactsWithTheirImpulse)
{
    m_Manager->SetGravity(Vector3f::zero);
    ::GameObject& mover = Make("mover");
    BoxCollider& a = Add<BoxCollider>(mover);
    Rigidbody& body = Add<Rigidbody>(mover);
    ContactListener3D* moverListener = Listen(mover);
    ::GameObject& wall = Make("wall", Vector3f(0, -1, 0));
    BoxCollider& b = Add<BoxCollider>(wall);
    ContactListener3D* wallListener = Listen(wall);
    // Only the mover moves. Relative velocity is the other side's minus one's own: the mover sees
    // 0 - (-2) = 2 on y, the wall sees -2 - 0 = -2.
    body.SetVelocity(Vector3f(0, -2, 0));

    physkit::ContactPoint points[20];
    for (int i = 0; i < 20; ++i)
    {
        // Point i lies at x = i and carries the impulse i + 1, so a kept point can be recognised
        // by its place, and the sum tells how many were counted.
        points[i].position = physkit::Vec3{float(i), 0, 0};
        points[i].normal = physkit::Vec3{0, 1, 0};
        points[i].impulse = float(i + 1);
    }
    physkit::ContactPair pair;
    // The mover is put first in the pair and in the header below; both must use the same order.
    // The normals given here are therefore the mover's view, and the wall gets them turned.
    pair.shapes[0] = a.GetShape();
    pair.shapes[1] = b.GetShape();
    pair.events = physkit::kPairNotifyTouchFound;
    // Marks the impulses in the points as present, which the impulse sums checked below depend on.
    pair.flags = physkit::kContactPairHasImpulses;
    pair.points = points;
    pair.pointCount = 20;
    physkit::ContactPairHeader header;
    header.actors[0] = a.GetShape()->GetActor();
    header.actors[1] = b.GetShape()->GetActor();
    // OnContact takes in the record and ProcessReports then delivers the messages to the scripts,
    // so the listeners are read only after both calls.
    m_Manager->OnContact(header, &pair, 1);
    m_Manager->ProcessReports();

    ASSERT_EQ(moverListener->enters, 1);
    TavroEngine::Collision* seen = moverListener->firstEnter;
    ASSERT_NE(seen, nullptr);
    ASSERT_EQ(seen->get_contacts()->get_Length(), 16);
    // Index 15 is the last kept point. Its x of 15 shows that the first sixteen were kept in order
    // and the last four dropped.
    const TavroEngine::ContactPoint& last = seen->get_contacts()->Data()[15];
    EXPECT_EQ(last.get_point().x, 15.0f);
    EXPECT_EQ(last.get_normal().y, 1.0f);
    EXPECT_EQ(last.m_ThisColliderInstanceID, a.GetInstanceID());
    EXPECT_EQ(last.m_OtherColliderInstanceID, b.GetInstanceID());
    // 1 + 2 + ... + 16 = 136 along the y normal. Had the dropped points been added too, the sum
    // would be 210.
    EXPECT_FLOAT_EQ(seen->get_pairVector().y, 136.0f) << "the impulses of the sixteen kept points";
    EXPECT_NEAR(seen->get_relativeVelocity().y, 2.0f, 1e-4f) << "the other side's motion against the mover";
    EXPECT_EQ(seen->get_rigidbody(), nullptr) << "the wall has no body";
    ASSERT_NE(seen->get_collider(), nullptr);
    EXPECT_EQ(seen->get_collider()->GetInstanceID(), b.GetInstanceID());
    EXPECT_EQ(seen->get_gameObject()->GetInstanceID(), wall.GetInstanceID());

    // The wall hears the same record from its side: the other collider and
    // body are the mover's, the normals turned, the impulse the same.
    ASSERT_EQ(wallListener->enters, 1);
    TavroEngine::Collision* fromWall = wallListener->firstEnter;
    EXPECT_EQ(fromWall->get_rigidbody()->GetInstanceID(), body.GetInstanceID());
    EXPECT_EQ(fromWall->get_collider()->GetInstanceID(), a.GetInstanceID());
    EXPECT_EQ(fromWall->get_contacts()->Data()[0].get_normal().y, -1.0f);
    EXPECT_EQ(fromWall->get_contacts()->Data()[0].m_ThisColliderInstanceID, b.GetInstanceID());
    EXPECT_FLOAT_EQ(fromWall->get_pairVector().y, 136.0f);
    EXPECT_NEAR(fromWall->get_relativeVelocity().y, -2.0f, 1e-4f);
}

// Here the whole path runs: the simulation finds the contact, calls the manager back and the
// script hears of it. Gravity is left at the manager's own setting, since the box has to fall.
TEST_F(PhysicsScripts, ADroppedBoxsScriptHearsItsLandingFromTheStep)
{
    ::GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    // One unit high and centred at y = -0.5, the ground has its top at y = 0, which is where the
    // contact point is expected later.
    Add<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
    ::GameObject& falling = Make("falling", Vector3f(0, 1, 0));
    BoxCollider& box = Add<BoxCollider>(falling);
    Add<Rigidbody>(falling);
    ContactListener3D* listener = Listen(falling);
    // The box's underside starts at 0.5, half a unit above the ground, so 1.2 seconds leave time
    // to land and rest. One enter and no exit then show that a lasting contact is announced once.
    Step(60);
    EXPECT_EQ(listener->enters, 1);
    EXPECT_EQ(listener->exits, 0);
    TavroEngine::Collision* landing = listener->firstEnter;
    ASSERT_NE(landing, nullptr);
    ASSERT_GE(landing->get_contacts()->get_Length(), 1);
    ASSERT_LE(landing->get_contacts()->get_Length(), 16);
    const TavroEngine::ContactPoint& point = landing->get_contacts()->Data()[0];
    EXPECT_EQ(point.m_ThisColliderInstanceID, box.GetInstanceID());
    EXPECT_NEAR(point.get_point().y, 0.0f, 0.05f) << "on the ground's top";
    // Only the axis of the normal is tested, not its sign.
    EXPECT_NEAR(std::fabs(point.get_normal().y), 1.0f, 1e-3f);
    // The impulse is the pair's, the same for both sides whichever the kit
    // put first: only its size is the landing's.
    EXPECT_GT(std::fabs(landing->get_pairVector().y), 0.0f);
    EXPECT_NEAR(landing->get_pairVector().x, 0.0f, 1e-3f);
    EXPECT_EQ(landing->get_collider()->get_gameObject()->GetInstanceID(), ground.GetInstanceID());

    // Lifted off: the exit follows.
    falling.FindTransform()->SetPosition(Vector3f(0, 5, 0));
    // The new position puts the underside at 4.5, far from the ground. One step is enough to
    // notice the move and report the lost contact.
    Step(1);
    EXPECT_EQ(listener->exits, 1);
}

// The listener sits on the trigger, which has no body. The body belongs to the ball, and the
// message must still reach the zone's script.
TEST_F(PhysicsScripts, ATriggersScriptHearsEnterAndStayInOneStepWithTheOtherCollider)
{
    // Without gravity the ball stays at the origin, inside the zone from the start, so the first
    // step already finds the overlap.
    m_Manager->SetGravity(Vector3f::zero);
    ::GameObject& zone = Make("zone");
    BoxCollider& trigger = Add<BoxCollider>(zone);
    trigger.SetSize(Vector3f(2, 2, 2));
    trigger.SetIsTrigger(true);
    ContactListener3D* listener = Listen(zone);
    ::GameObject& ball = Make("ball");
    SphereCollider& sphere = Add<SphereCollider>(ball);
    Add<Rigidbody>(ball);
    Step(1);
    EXPECT_EQ(listener->triggerEnters, 1);
    EXPECT_EQ(listener->triggerStays, 1) << "a stay listener hears the first stay in the entering step";
    ASSERT_NE(listener->triggerOther, nullptr);
    EXPECT_EQ(listener->triggerOther->GetInstanceID(), sphere.GetInstanceID());
}

// The engine keeps the managed classes it builds collisions from. This runs the cleanup and setup
// of those classes in between and checks that a listener added beforehand still gets complete
// collisions.
TEST_F(PhysicsScripts, CollisionsAreStillBuiltAfterTheManagedClassesAreFoundAgain)
{
    ::GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
    ::GameObject& falling = Make("falling", Vector3f(0, 1, 0));
    Add<BoxCollider>(falling);
    Add<Rigidbody>(falling);
    ContactListener3D* listener = Listen(falling);
    {
        // The capture lives only in this block, so reports from the simulation further down are
        // not caught by it.
        ReportCapture quiet;
        RunScriptingClassCleanupCallbacks();
        RunScriptingClassSetupCallbacks();
    }
    // Both classes are needed: one for the collision object, the other for the elements of its
    // contacts array.
    EXPECT_NE(GetPhysicsScriptingClasses().collision, nullptr);
    EXPECT_NE(GetPhysicsScriptingClasses().contactPoint, nullptr);
    Step(60);
    ASSERT_EQ(listener->enters, 1);
    EXPECT_GT(listener->firstEnter->get_contacts()->get_Length(), 0);
}

// Looks up an internal call by its full name and hands it back as a plain function, which lets a
// test pass receivers that the managed wrappers would not. F is the caller's promise: nothing here
// checks it against the real signature, so a wrong one is undefined behaviour.
template <class F> F* Native(const char* name)
{
    const void* function = pravik_resolve_internal_call(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F*>(const_cast<void*>(function));
}

TEST_F(PhysicsScripts, TheNativesRefuseANullADestroyedOrAWrongClassReceiver)
{
    using Self = ScriptingObjectPtr;
    BoxCollider& box = Add<BoxCollider>(Make("box"));
    box.SetSize(Vector3f(2, 3, 4));
    ::GameObject& ballObject = Make("ball", Vector3f(5, 0, 0));
    SphereCollider& sphere = Add<SphereCollider>(ballObject);
    Rigidbody& body = Add<Rigidbody>(ballObject);
    BoxCollider& doomed = Add<BoxCollider>(Make("doomed", Vector3f(-5, 0, 0)));
    // The wrappers are fetched while all natives are alive. That matters for gone: it must be
    // taken before its game object is destroyed, so that a managed handle without a native is left
    // to test with.
    Self boxSelf = ScriptingWrapperForObject(&box);
    Self sphereSelf = ScriptingWrapperForObject(&sphere);
    Self bodySelf = ScriptingWrapperForObject(&body);
    Self gone = ScriptingWrapperForObject(&doomed);
    DestroyObjectWithChecks(doomed.GetGameObjectPtr(), true);

    auto* getSize = Native<void(Self, Vector3f*)>("TavroEngine.BoxCollider::INTERNAL_get_size");
    auto* getRadius = Native<float(Self)>("TavroEngine.SphereCollider::get_radius");
    auto* setCenterOfMass =
        Native<void(Self, const Vector3f*)>("TavroEngine.Rigidbody::INTERNAL_set_centerOfMass");
    auto* getIsTrigger = Native<bool(Self)>("TavroEngine.Collider::get_isTrigger");
    Vector3f size(0, 0, 0);
    // Valid calls come first. They show that the resolved functions work, so a later exception is
    // due to the receiver, and they leave size at (2, 3, 4) for the check at the end.
    getSize(boxSelf, &size);
    EXPECT_EQ(size, Vector3f(2, 3, 4));
    EXPECT_EQ(getRadius(sphereSelf), sphere.GetRadius());

    const Vector3f center(1, 1, 1);
    struct Refused
    {
        const char* what;
        std::function<void()> call;
    };
    // Each entry pairs a native with a receiver it must not accept: live objects of another class,
    // a wrapper whose native is gone, and null. All of them have to raise the same exception.
    const Refused refused[] = {
        {"a sphere as a box", [&] { getSize(sphereSelf, &size); }},
        {"a box as a sphere", [&] { getRadius(boxSelf); }},
        {"a collider as a body", [&] { setCenterOfMass(boxSelf, &center); }},
        {"a body as a collider", [&] { getIsTrigger(bodySelf); }},
        {"a destroyed box", [&] { getSize(gone, &size); }},
        {"no box", [&] { getSize(nullptr, &size); }},
        {"no collider", [&] { getIsTrigger(nullptr); }},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(managed_tests::RaisedClass(r.call), "NullReferenceException") << r.what;
    // Three of the refused calls were handed &size. The unchanged value shows that the receiver is
    // checked before the out parameter is touched.
    EXPECT_EQ(size, Vector3f(2, 3, 4)) << "nothing was written";
    EXPECT_NE(body.GetCenterOfMass(), center) << "nothing was set";
}

using TavroEngine::Physics;
using TavroEngine::QueryTriggerInteraction;
using TavroEngine::RaycastHit;
using Vec = TavroEngine::Vector3;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Writes go through the managed setters and are read back on both sides, from the native component
// and from the managed getter, so a pair of natives that agree only with each other would not
// pass.
TEST_F(PhysicsScripts, ComponentValuesAreReadAsCopiesAndWrittenThroughTheirNatives)
{
    ::GameObject& boxObject = Make("box");
    BoxCollider& box = Add<BoxCollider>(boxObject);
    auto* managedBox = Managed<TavroEngine::BoxCollider>(box);
    managedBox->set_size(Vec(2, 3, 4));
    managedBox->set_center(Vec(0, 1, 0));
    // Changing this local vector does not reach the collider. The new x takes effect only when the
    // whole vector is set again.
    Vec size = managedBox->get_size();
    size.x = 9;
    EXPECT_EQ(managedBox->get_size().x, 2.0f) << "the getter's vector is a copy";
    EXPECT_EQ(box.GetSize(), Vector3f(2, 3, 4));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 1, 0));
    managedBox->set_size(size);
    EXPECT_EQ(box.GetSize(), Vector3f(9, 3, 4)) << "until it is assigned back";
    // The bounds follow from the values just set: centre (0, 1, 0), and half of the size (9, 3, 4)
    // gives extents of 4.5 on x and 2 on z.
    TavroEngine::Bounds bounds = managedBox->get_bounds();
    EXPECT_NEAR(bounds.get_center().y, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.get_extents().x, 4.5f, 1e-4f);
    EXPECT_NEAR(bounds.get_extents().z, 2.0f, 1e-4f);

    EXPECT_FALSE(managedBox->get_isTrigger());
    managedBox->set_isTrigger(true);
    EXPECT_TRUE(box.GetIsTrigger());
    EXPECT_TRUE(managedBox->get_isTrigger());
    // The box's game object has no Rigidbody, so the result is null. The ball below has one and
    // must name it.
    EXPECT_EQ(managedBox->get_attachedRigidbody(), nullptr);

    ::GameObject& ballObject = Make("ball", Vector3f(5, 0, 0));
    SphereCollider& sphere = Add<SphereCollider>(ballObject);
    Rigidbody& body = Add<Rigidbody>(ballObject);
    auto* managedSphere = Managed<TavroEngine::SphereCollider>(sphere);
    managedSphere->set_radius(1.5f);
    managedSphere->set_center(Vec(0, 0, 2));
    EXPECT_EQ(sphere.GetRadius(), 1.5f);
    EXPECT_EQ(managedSphere->get_radius(), 1.5f);
    EXPECT_EQ(managedSphere->get_center().z, 2.0f);
    ASSERT_NE(managedSphere->get_attachedRigidbody(), nullptr);
    EXPECT_EQ(managedSphere->get_attachedRigidbody()->GetInstanceID(), body.GetInstanceID());
    Managed<TavroEngine::Rigidbody>(body)->set_centerOfMass(Vec(0.25f, 0, 0));
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.25f, 0, 0));

    CapsuleCollider& capsule = Add<CapsuleCollider>(Make("capsule", Vector3f(-5, 0, 0)));
    auto* managedCapsule = Managed<TavroEngine::CapsuleCollider>(capsule);
    // Radius and height differ, and so do the three parts of the centre, so values swapped on the
    // way would show.
    managedCapsule->set_radius(0.75f);
    managedCapsule->set_height(3.0f);
    managedCapsule->set_direction(2);
    managedCapsule->set_center(Vec(1, 2, 3));
    EXPECT_EQ(capsule.GetRadius(), 0.75f);
    EXPECT_EQ(capsule.GetHeight(), 3.0f);
    EXPECT_EQ(capsule.GetDirection(), 2);
    EXPECT_EQ(capsule.GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(managedCapsule->get_radius(), 0.75f);
    EXPECT_EQ(managedCapsule->get_height(), 3.0f);
    EXPECT_EQ(managedCapsule->get_direction(), 2);
    EXPECT_EQ(managedCapsule->get_center().y, 2.0f);

    // The material crosses as its engine object; null takes it off.
    auto* material = dynamic_object_cast<PhysicMaterial>(CreateObjectOfClass(PhysicMaterial::kClassID));
    ASSERT_NE(material, nullptr);
    auto* managedMaterial = Managed<TavroEngine::PhysicMaterial>(*material);
    ASSERT_NE(managedMaterial, nullptr);
    managedSphere->set_sharedMaterial(managedMaterial);
    // The material is compared by instance ID. An ID of 0 is what an empty reference gives once
    // null has been assigned.
    EXPECT_EQ(sphere.GetMaterial().GetInstanceID(), material->GetInstanceID());
    managedSphere->set_sharedMaterial(nullptr);
    EXPECT_EQ(sphere.GetMaterial().GetInstanceID(), 0);
    // The material is no game object and so not in m_Objects. TearDown would not remove it, hence
    // the test destroys it itself, after taking it off the sphere.
    DestroyObjectWithChecks(material, true);
}

// A row of boxes along +x from the origin: plain ones at 3 and 6, one on the
// "Ignore Raycast" layer at 9 and a trigger at 12, all one unit wide.
class PhysicsRayScripts : public PhysicsScripts
{
protected:
    void SetUp() override
    {
        PhysicsScripts::SetUp();
        m_Manager->SetGravity(Vector3f::zero);
        m_Near = &Add<BoxCollider>(Make("near", Vector3f(3, 0, 0)));
        m_Far = &Add<BoxCollider>(Make("far", Vector3f(6, 0, 0)));
        ::GameObject& ignored = Make("ignored", Vector3f(9, 0, 0));
        // Layer 2 is bit 1 << 2 = 4 in a layer mask. The mask -5 used below is ~4, every layer but
        // this one, while -1 takes them all.
        ignored.SetLayer(2);
        m_Ignored = &Add<BoxCollider>(ignored);
        m_Trigger = &Add<BoxCollider>(Make("trigger", Vector3f(12, 0, 0)));
        m_Trigger->SetIsTrigger(true);
    }

    // Gathers the colliders of the hits as a set, so comparisons do not depend on the order in
    // which RaycastAll returns them. It also hides repeats: a collider hit twice counts once. A
    // null array gives an empty set.
    static std::set<int32_t> IDs(pravik::Array<RaycastHit>* hits)
    {
        std::set<int32_t> ids;
        for (int32_t i = 0; hits != nullptr && i < hits->get_Length(); ++i)
            ids.insert(hits->Data()[i].get_collider()->GetInstanceID());
        return ids;
    }

    // Starts at the origin and runs along the row. The boxes reach half a unit to each side, so
    // their front faces are met at 2.5, 5.5, 8.5 and 11.5; the distances in the tests follow from
    // these.
    const TavroEngine::Ray kAlong{Vec(0, 0, 0), Vec(1, 0, 0)};
    BoxCollider* m_Near = nullptr;
    BoxCollider* m_Far = nullptr;
    BoxCollider* m_Ignored = nullptr;
    BoxCollider* m_Trigger = nullptr;
};

TEST_F(PhysicsRayScripts, TheNearestHitCarriesItsManagedColliderAndAShortDirectionHitsNothing)
{
    RaycastHit hit{};
    ASSERT_TRUE(Physics::Raycast(kAlong, hit, kInfinity, -1));
    ASSERT_NE(hit.get_collider(), nullptr);
    EXPECT_EQ(hit.get_collider()->GetInstanceID(), m_Near->GetInstanceID());
    // Compares pointers, not IDs: the hit must give the same wrapper object that the engine
    // already has for this collider, not a second one.
    EXPECT_EQ(hit.get_collider(), Managed<TavroEngine::Collider>(*m_Near)) << "the collider's own wrapper";
    EXPECT_NEAR(hit.get_distance(), 2.5f, 1e-4f);
    EXPECT_NEAR(hit.get_point().x, 2.5f, 1e-4f);
    EXPECT_NEAR(hit.get_normal().x, -1.0f, 1e-4f);

    // The engine normalises the direction: a long one measures the same.
    RaycastHit longHit{};
    // The direction is ten units long. If it were used as it is, the distance would come out as
    // 0.25 and not 2.5.
    ASSERT_TRUE(Physics::Raycast(Vec(0, 0, 0), Vec(10, 0, 0), longHit));
    EXPECT_NEAR(longHit.get_distance(), 2.5f, 1e-4f);

    // Too short a direction: false, an empty array, and the hit's collider
    // cleared even though nothing was hit.
    RaycastHit stale{};
    // A leftover collider is planted on purpose. Starting from an empty hit, the null check below
    // would pass even if the cast never touched it.
    stale.m_Collider = hit.get_collider();
    const TavroEngine::Ray zero{Vec(0, 0, 0), Vec(0, 0, 0)};
    EXPECT_FALSE(Physics::Raycast(zero, stale, kInfinity, -1));
    EXPECT_EQ(stale.get_collider(), nullptr);
    EXPECT_FALSE(Physics::Raycast(Vec(0, 0, 0), Vec(1e-6f, 0, 0), kInfinity, -1));
    EXPECT_FALSE(Physics::Raycast(zero, kInfinity, -1));
    pravik::Array<RaycastHit>* none = Physics::RaycastAll(zero, kInfinity, -1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->get_Length(), 0);
    // The shortest accepted length lies between 1e-6, refused above, and 2e-5, taken here. The ray
    // then runs along +x and meets the near box as usual.
    EXPECT_TRUE(Physics::Raycast(Vec(0, 0, 0), Vec(2e-5f, 0, 0), kInfinity, -1)) << "just above the limit";

    // A miss clears the collider too.
    stale.m_Collider = hit.get_collider();
    EXPECT_FALSE(Physics::Raycast(TavroEngine::Ray(Vec(0, 0, 0), Vec(-1, 0, 0)), stale, kInfinity, -1));
    EXPECT_EQ(stale.get_collider(), nullptr);
}

// A plane laid on the face the cast meets: the ray that met the box meets
// the plane at the same distance, and rays that run along the face, or have
// no direction at all, meet neither the plane nor anything a cast reports.
TEST_F(PhysicsRayScripts, APlaneOnTheHitFaceAgreesWithTheCastAndAParallelRayMissesIt)
{
    RaycastHit hit{};
    ASSERT_TRUE(Physics::Raycast(kAlong, hit, kInfinity, -1));
    // The plane passes through (2.5, 0, 0) and its normal points back along -x at the ray's
    // origin.
    const TavroEngine::Plane face(hit.get_normal(), hit.get_point());
    float enter = -1.0f;
    EXPECT_TRUE(face.Raycast(kAlong, enter));
    EXPECT_NEAR(enter, hit.get_distance(), 1e-4f);

    struct Case
    {
        const char* what;
        TavroEngine::Ray ray;
    };
    // In each case the direction has no part along the plane's normal. The second ray even starts
    // on the plane and still counts as a miss.
    const Case parallel[] = {
        {"beside the face", TavroEngine::Ray(Vec(0, 0, 0), Vec(0, 1, 0))},
        {"in the face", TavroEngine::Ray(hit.get_point(), Vec(0, 0, 1))},
        {"no direction", TavroEngine::Ray(Vec(0, 0, 0), Vec(0, 0, 0))},
    };
    for (const Case& c : parallel)
    {
        // Reset before each case, so the 0 expected afterwards must have been written by the
        // failed call and cannot be left from the case before.
        enter = 123.0f;
        EXPECT_FALSE(face.Raycast(c.ray, enter)) << c.what;
        EXPECT_EQ(enter, 0.0f) << c.what;
    }
    // Only the first and last rays are cast into the scene; the middle one is tried against the
    // plane alone.
    EXPECT_FALSE(Physics::Raycast(parallel[0].ray, kInfinity, -1)) << "nothing lies beside the row";
    EXPECT_FALSE(Physics::Raycast(parallel[2].ray, kInfinity, -1));
}

TEST_F(PhysicsRayScripts, MasksDistancesAndTriggerRulesChooseWhatTheCastsMeet)
{
    const int32_t near = m_Near->GetInstanceID(), far = m_Far->GetInstanceID();
    const int32_t ignored = m_Ignored->GetInstanceID(), trigger = m_Trigger->GetInstanceID();
    EXPECT_EQ(IDs(Physics::RaycastAll(kAlong, kInfinity, -1)),
              (std::set<int32_t>{near, far, ignored, trigger}));
    EXPECT_EQ(IDs(Physics::RaycastAll(kAlong)), (std::set<int32_t>{near, far, trigger}))
        << "the default mask skips the Ignore Raycast layer";
    // An empty mask gives an empty array, not null: the length is read without a check.
    EXPECT_EQ(Physics::RaycastAll(kAlong, kInfinity, 0)->get_Length(), 0);
    // The limit is measured to the faces. At 6 the far box's face at 5.5 is within reach, the
    // ignored box's at 8.5 is not.
    EXPECT_EQ(IDs(Physics::RaycastAll(kAlong, 6.0f, -1)), (std::set<int32_t>{near, far}))
        << "up to the distance";
    EXPECT_EQ(IDs(Physics::RaycastAll(kAlong, kInfinity, -1, QueryTriggerInteraction::Ignore)),
              (std::set<int32_t>{near, far, ignored}));
    EXPECT_EQ(IDs(Physics::RaycastAll(Vec(0, 0, 0), Vec(1, 0, 0), kInfinity, 1 << 2,
                                      QueryTriggerInteraction::UseGlobal)),
              (std::set<int32_t>{ignored}));
    // Leaving out the trigger argument must mean the same as UseGlobal. The settings' rule still
    // takes triggers at this point, so both sides hold four boxes.
    EXPECT_EQ(IDs(Physics::RaycastAll(kAlong, kInfinity, -1, QueryTriggerInteraction::UseGlobal)),
              IDs(Physics::RaycastAll(kAlong, kInfinity, -1)));

    // The distance crosses unclamped: the near box's face is 2.5 away.
    EXPECT_FALSE(Physics::Raycast(kAlong, 2.4f));
    EXPECT_TRUE(Physics::Raycast(kAlong, 2.6f));
    EXPECT_FALSE(Physics::Raycast(kAlong, -1.0f, -1));

    // Beyond the far box only the ignored layer and the trigger are left:
    // the distance-only test skips layer 2; the trigger follows the rule.
    const TavroEngine::Ray beyond{Vec(7, 0, 0), Vec(1, 0, 0)};
    RaycastHit hit{};
    ASSERT_TRUE(Physics::Raycast(beyond, kInfinity));
    ASSERT_TRUE(Physics::Raycast(beyond, hit, kInfinity, -5));
    EXPECT_EQ(hit.get_collider()->GetInstanceID(), trigger) << "the ignored box is passed over";
    ASSERT_TRUE(Physics::Raycast(beyond, hit, kInfinity, -1));
    EXPECT_EQ(hit.get_collider()->GetInstanceID(), ignored);
    // The mask removes the ignored box and the rule removes the trigger, so nothing is left to
    // hit.
    EXPECT_FALSE(Physics::Raycast(beyond, kInfinity, -5, QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::Raycast(beyond, hit, kInfinity, -5, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.get_collider(), nullptr);

    // With the settings' rule turned off, UseGlobal skips triggers and
    // Collide still takes them.
    m_Manager->SetQueriesHitTriggers(false);
    EXPECT_FALSE(Physics::Raycast(beyond, kInfinity));
    EXPECT_FALSE(Physics::Raycast(beyond.get_origin(), beyond.get_direction(), kInfinity, -5,
                                  QueryTriggerInteraction::UseGlobal));
    EXPECT_TRUE(Physics::Raycast(beyond, kInfinity, -5, QueryTriggerInteraction::Collide));
    EXPECT_EQ(IDs(Physics::RaycastAll(kAlong, kInfinity, -5)), (std::set<int32_t>{near, far}));
    EXPECT_EQ(IDs(Physics::RaycastAll(kAlong, kInfinity, -5, QueryTriggerInteraction::Collide)),
              (std::set<int32_t>{near, far, trigger}));
}

TEST_F(PhysicsRayScripts, AColliderCastMeetsThatColliderAloneAndNamesIt)
{
    auto* far = Managed<TavroEngine::Collider>(*m_Far);
    RaycastHit hit{};
    // The far box's face is at 6 - 0.5 = 5.5. A cast through the whole scene would have stopped at
    // the near box at 2.5.
    ASSERT_TRUE(far->Raycast(kAlong, hit, kInfinity)) << "the near box in front is not seen";
    EXPECT_EQ(hit.get_collider(), far);
    EXPECT_NEAR(hit.get_distance(), 5.5f, 1e-4f);
    EXPECT_NEAR(hit.get_normal().x, -1.0f, 1e-4f);

    EXPECT_FALSE(far->Raycast(kAlong, hit, 5.0f)) << "beyond the distance";
    EXPECT_EQ(hit.get_collider(), nullptr) << "cleared on a miss";
    // The miss above has already cleared the hit, so a collider is put back for the next null
    // check to mean something.
    hit.m_Collider = far;
    EXPECT_FALSE(TavroEngine::Collider::Internal_Raycast(far, TavroEngine::Ray(Vec(0, 0, 0), Vec(-1, 0, 0)),
                                                         hit, kInfinity));
    EXPECT_EQ(hit.get_collider(), nullptr);
    // The static form takes the receiver as its first argument, which makes it possible to pass
    // null without calling a method on a null pointer.
    EXPECT_EQ(RaisedClass([&] { TavroEngine::Collider::Internal_Raycast(nullptr, kAlong, hit, kInfinity); }),
              "NullReferenceException");
}

// Uses no fixture, as it only walks the linked list of binding slots and looks up names; no scene
// or physics manager is touched.
TEST(PhysicsWrappers, EveryWrapperOfThe3DClassesFindsItsNative)
{
    int checked = 0;
    for (TavroEngine::BindingSlot* slot = TavroEngine::BindingSlot::First(); slot; slot = slot->Next())
    {
        std::string name = slot->GetFullName();
        // The closing :: keeps each prefix to one class. "TavroEngine.Physics::" does not take in
        // names from a class such as Physics2D, and no slot can match two prefixes and be counted
        // twice.
        for (const char* prefix :
             {"TavroEngine.Physics::", "TavroEngine.Rigidbody::", "TavroEngine.Collider::",
              "TavroEngine.BoxCollider::", "TavroEngine.SphereCollider::", "TavroEngine.CapsuleCollider::",
              "TavroEngine.MeshCollider::"})
        {
            // rfind with position 0 looks only at the start of the name, so it works as a "starts
            // with" test.
            if (name.rfind(prefix, 0) != 0)
                continue;
            EXPECT_NE(pravik_resolve_internal_call(slot->GetFullName()), nullptr) << name;
            ++checked;
        }
    }
    // The exact count keeps the test from passing on an empty or shortened list. It has to be
    // changed whenever a wrapper of these seven classes is added or removed.
    EXPECT_EQ(checked, 30);
}

} // namespace
} // namespace PhysicsScriptTests
