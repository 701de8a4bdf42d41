// The 3-D physics as scripts meet it: collision and trigger messages
// delivered to script behaviours over the real bridge, with the managed
// Collision the engine builds from its contact records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Collision.h"
#include "managed/engine/math/PhysicsComponents.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CollisionReports.h"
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
    void OnCollisionEnter(TavroEngine::Collision* collision)
    {
        ++enters;
        firstEnter = firstEnter != nullptr ? firstEnter : collision;
    }
    void OnCollisionExit(TavroEngine::Collision*) { ++exits; }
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
PRAVIK_DEFINE_CLASS(ContactListener3D, {.image = "Tests.dll",
                                        .nameSpace = "PhysicsScriptTests",
                                        .name = "ContactListener3D",
                                        .fields = kListenerFields,
                                        .methods = kListenerMethods});

namespace
{
// Engine objects built natively, seen from scripts through their wrappers.
class PhysicsScripts : public SceneTest
{
protected:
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
        SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
        DestroyObjectWithChecks(m_Manager, true);
        EXPECT_EQ(
            GetPhysicsScene()->GetNbActors(physkit::Scene::kStaticActors | physkit::Scene::kDynamicActors),
            0u);
        SceneTest::TearDown();
    }

    ::GameObject& Make(const char* name, const Vector3f& position = Vector3f::zero)
    {
        ::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObject->FindTransform()->SetPosition(position);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    template <class T> T& Add(::GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponentWithRequirements(gameObject, T::kClassID, nullptr, error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    template <class T> static T* Managed(::Object& native)
    {
        return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&native)));
    }
    static ContactListener3D* Listen(::GameObject& gameObject)
    {
        return pravik::Cast<ContactListener3D>(
            Managed<TavroEngine::GameObject>(gameObject)->AddComponent(pravik::Typeof<ContactListener3D>()));
    }
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->Simulate(0.02f);
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<::GameObject*> m_Objects;
};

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
    body.SetVelocity(Vector3f(0, -2, 0));

    physkit::ContactPoint points[20];
    for (int i = 0; i < 20; ++i)
    {
        points[i].position = physkit::Vec3{float(i), 0, 0};
        points[i].normal = physkit::Vec3{0, 1, 0};
        points[i].impulse = float(i + 1);
    }
    physkit::ContactPair pair;
    pair.shapes[0] = a.GetShape();
    pair.shapes[1] = b.GetShape();
    pair.events = physkit::kPairNotifyTouchFound;
    pair.flags = physkit::kContactPairHasImpulses;
    pair.points = points;
    pair.pointCount = 20;
    physkit::ContactPairHeader header;
    header.actors[0] = a.GetShape()->GetActor();
    header.actors[1] = b.GetShape()->GetActor();
    m_Manager->OnContact(header, &pair, 1);
    m_Manager->ProcessReports();

    ASSERT_EQ(moverListener->enters, 1);
    TavroEngine::Collision* seen = moverListener->firstEnter;
    ASSERT_NE(seen, nullptr);
    ASSERT_EQ(seen->get_contacts()->get_Length(), 16);
    const TavroEngine::ContactPoint& last = seen->get_contacts()->Data()[15];
    EXPECT_EQ(last.get_point().x, 15.0f);
    EXPECT_EQ(last.get_normal().y, 1.0f);
    EXPECT_EQ(last.m_ThisColliderInstanceID, a.GetInstanceID());
    EXPECT_EQ(last.m_OtherColliderInstanceID, b.GetInstanceID());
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

TEST_F(PhysicsScripts, ADroppedBoxsScriptHearsItsLandingFromTheStep)
{
    ::GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
    ::GameObject& falling = Make("falling", Vector3f(0, 1, 0));
    BoxCollider& box = Add<BoxCollider>(falling);
    Add<Rigidbody>(falling);
    ContactListener3D* listener = Listen(falling);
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
    EXPECT_NEAR(std::fabs(point.get_normal().y), 1.0f, 1e-3f);
    // The impulse is the pair's, the same for both sides whichever the kit
    // put first: only its size is the landing's.
    EXPECT_GT(std::fabs(landing->get_pairVector().y), 0.0f);
    EXPECT_NEAR(landing->get_pairVector().x, 0.0f, 1e-3f);
    EXPECT_EQ(landing->get_collider()->get_gameObject()->GetInstanceID(), ground.GetInstanceID());

    // Lifted off: the exit follows.
    falling.FindTransform()->SetPosition(Vector3f(0, 5, 0));
    Step(1);
    EXPECT_EQ(listener->exits, 1);
}

TEST_F(PhysicsScripts, ATriggersScriptHearsEnterAndStayInOneStepWithTheOtherCollider)
{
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

TEST_F(PhysicsScripts, CollisionsAreStillBuiltAfterTheManagedClassesAreFoundAgain)
{
    ::GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
    ::GameObject& falling = Make("falling", Vector3f(0, 1, 0));
    Add<BoxCollider>(falling);
    Add<Rigidbody>(falling);
    ContactListener3D* listener = Listen(falling);
    {
        ReportCapture quiet;
        RunScriptingClassCleanupCallbacks();
        RunScriptingClassSetupCallbacks();
    }
    EXPECT_NE(GetPhysicsScriptingClasses().collision, nullptr);
    EXPECT_NE(GetPhysicsScriptingClasses().contactPoint, nullptr);
    Step(60);
    ASSERT_EQ(listener->enters, 1);
    EXPECT_GT(listener->firstEnter->get_contacts()->get_Length(), 0);
}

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
    getSize(boxSelf, &size);
    EXPECT_EQ(size, Vector3f(2, 3, 4));
    EXPECT_EQ(getRadius(sphereSelf), sphere.GetRadius());

    const Vector3f center(1, 1, 1);
    struct Refused
    {
        const char* what;
        std::function<void()> call;
    };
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
    EXPECT_EQ(size, Vector3f(2, 3, 4)) << "nothing was written";
    EXPECT_NE(body.GetCenterOfMass(), center) << "nothing was set";
}

} // namespace
} // namespace PhysicsScriptTests
