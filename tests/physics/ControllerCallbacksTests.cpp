#include "runtime/physics/CharacterControllerCallbacks.h"
#include "tests/physics/PhysicsMessageListener.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace
{
// A kit controller standing for a character component: an actor of one
// shape whose query words carry the layer and the collider.
struct TestController
{
    TestController(Component& owner, Collider* collider)
    {
        actor = GetPhysicsSDK()->CreateRigidDynamic(physkit::Pose{});
        physkit::Shape* shape =
            actor->CreateShape(physkit::Geometry::Capsule(0.5f, 0.5f), nullptr, physkit::kShapeSceneQuery);
        physkit::FilterData data;
        data.word0 = owner.GetGameObject().GetLayer();
        uint64_t address = reinterpret_cast<uintptr_t>(collider);
        data.word1 = uint32_t(address);
        data.word3 = uint32_t(address >> 32);
        shape->SetQueryFilterData(data);
        controller = std::make_unique<physkit::Controller>(actor);
        controller->userData = &owner;
    }
    ~TestController() { actor->Release(); }
    physkit::RigidDynamic* actor;
    std::unique_ptr<physkit::Controller> controller;
};

class ControllerCallbacksTest : public PhysicsTest
{
protected:
    PhysicsMessageListener& Listener(const char* name, uint32_t layer)
    {
        GameObject& gameObject = Make(name, Vector3f::zero);
        gameObject.SetLayer(layer);
        return Add<PhysicsMessageListener>(gameObject);
    }
};
} // namespace

TEST_F(ControllerCallbacksTest, TheManagerLivesWithTheScene)
{
    ASSERT_NE(GetControllerManager(), nullptr);
    EXPECT_EQ(&GetControllerManager()->GetScene(), GetPhysicsScene());
    EXPECT_EQ(GetControllerManager()->GetNbControllers(), 0u) << "no component makes controllers";
}

TEST_F(ControllerCallbacksTest, ControllersOnIgnoredLayersOrWithIgnoringCollidersNeverCollide)
{
    BoxCollider& first = StaticBox(Vector3f(10, 0, 0), Vector3f::one);
    BoxCollider& second = StaticBox(Vector3f(20, 0, 0), Vector3f::one);
    TestController a(Listener("a", 3), &first);
    TestController b(Listener("b", 4), &second);
    ControllerFilterCallback& filter = GetControllerFilterCallback();
    EXPECT_TRUE(filter.Filter(*a.controller, *b.controller));
    m_Manager->IgnoreLayerCollision(3, 4, true);
    EXPECT_FALSE(filter.Filter(*a.controller, *b.controller));
    m_Manager->IgnoreLayerCollision(3, 4, false);
    first.IgnoreCollision(second);
    EXPECT_FALSE(filter.Filter(*a.controller, *b.controller));
}

TEST_F(ControllerCallbacksTest, HitsAreRecordedOnlyForHandlersOfTheMessage)
{
    BoxCollider& wall = StaticBox(Vector3f(0, 0, 5), Vector3f::one);
    ControllerHitReport& report = GetControllerHitReport();
    report.GetHits().clear();

    // A game object without a handler of "OnControllerColliderHit".
    GameObject& deaf = Make("deaf", Vector3f::zero);
    TestController silent(*deaf.FindTransform(), nullptr);
    physkit::ControllerShapeHit hit;
    hit.controller = silent.controller.get();
    hit.shape = wall.GetShape();
    hit.worldPosition[2] = 4.5;
    hit.worldNormal = physkit::Vec3{0, 0, -1};
    hit.direction = physkit::Vec3{0, 0, 1};
    hit.length = 0.25f;
    report.OnShapeHit(hit);
    EXPECT_TRUE(report.GetHits().empty());

    TestController listening(Listener("listening", 0), nullptr);
    hit.controller = listening.controller.get();
    report.OnShapeHit(hit);
    ASSERT_EQ(report.GetHits().size(), 1u);
    const ControllerHitRecord& record = report.GetHits()[0];
    EXPECT_EQ(record.other, &wall);
    EXPECT_EQ(record.point.z, 4.5f);
    EXPECT_EQ(record.normal.z, -1.0f);
    EXPECT_EQ(record.moveLength, 0.25f);
    report.OnObstacleHit(physkit::ControllerObstacleHit());
    EXPECT_EQ(report.GetHits().size(), 1u) << "obstacles are not recorded";
    report.GetHits().clear();
}
