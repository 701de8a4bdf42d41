/*
 * Builds small 3D physics scenes from game objects and checks what queries, simulation steps and
 * component setters give back. A test makes its objects with Make, Add or StaticBox, advances the
 * world with Step where motion matters, then reads the transform, the body or the physkit shape
 * and actor underneath. The manager in m_Manager and the object list in m_Objects are members of
 * the fixture, so the helpers and the test body work on the same world. Tests that expect a
 * complaint create a ReportCapture before the call that raises it. Expected numbers follow from
 * the default sizes, such as unit boxes and radius 0.5.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshFilter.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/scene/AnimatorMoveData.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
// The direction has unit length, so a hit distance is simply the drop in y from the origin to the
// surface.
PhysicsRay Down(const Vector3f& origin)
{
    return PhysicsRay{origin, Vector3f(0, -1, 0)};
}
} // namespace

TEST_F(PhysicsTest, ABoxBodyComesToRestOnAStaticBox)
{
    // A centre at y = -0.5 and a height of 1 put the floor's top at y = 0. The falling box has the
    // default size of 1, so at rest its centre is half a unit higher, at 0.5.
    StaticBox(Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
    GameObject& falling = Make("falling", Vector3f(0, 2, 0));
    Add<BoxCollider>(falling);
    Rigidbody& body = Add<Rigidbody>(falling);
    ASSERT_NE(body.GetActor(), nullptr);
    Step(100);
    Vector3f position = falling.FindTransform()->GetPosition();
    EXPECT_NEAR(position.y, 0.5f, 0.05f) << "the transform takes the simulated pose";
    EXPECT_NEAR(body.GetVelocity().y, 0.0f, 0.05f);
    // 100 steps that add up to 2.0 seconds mean a default step of 0.02 seconds.
    EXPECT_NEAR(m_Manager->GetSimulatedTime(), 2.0, 1e-4);
}

// Runs one scene twice, first with no worker threads and then with four, and compares the final
// heights with exact equality. A result that depended on the order in which jobs finish could
// differ in the last bits, and a tolerance would hide that.
TEST_F(PhysicsTest, StepsGiveTheSameResultWithAndWithoutWorkers)
{
    float heights[2];
    int workers[2] = {0, 4};
    for (int run = 0; run < 2; ++run)
    {
        // The queue lives for one pass of the loop and is declared first, so it outlasts the
        // stepping and the destruction of the objects at the end of the pass.
        ScopedJobQueue queue(workers[run]);
        StaticBox(Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
        GameObject& falling = Make("falling", Vector3f(0.1f, 3, 0));
        Add<SphereCollider>(falling);
        Add<Rigidbody>(falling);
        Step(40);
        heights[run] = falling.FindTransform()->GetPosition().y;
        // The first run's floor and sphere have to go before the second run starts, or its sphere
        // would meet them and the two scenes would differ. Clearing the list afterwards leaves no
        // pointers to destroyed objects in it.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
    }
    EXPECT_EQ(heights[0], heights[1]);
    // Guards against a trivial pass: two spheres that never moved would also have equal heights.
    EXPECT_LT(heights[0], 3.0f);
}

TEST_F(PhysicsTest, ARayDownHitsTheTopOfABox)
{
    BoxCollider& box = StaticBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    RaycastHit hit;
    // The unit box reaches up to y = 0.5, so a ray from y = 10 travels 9.5 before it hits.
    ASSERT_TRUE(m_Manager->Raycast(Down(Vector3f(0, 10, 0)), hit, 0xFFFFFFFFu, 0, INFINITY));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, 0.0f, 1e-4f);
    EXPECT_EQ(hit.faceID, 0xFFFFFFFFu) << "a box hit names no triangle";
    EXPECT_TRUE(m_Manager->RaycastTest(Down(Vector3f(0, 10, 0)), 0xFFFFFFFFu, 0, INFINITY));
    // The same ray limited to 9.0 stops half a unit short of the box's top at distance 9.5.
    EXPECT_FALSE(m_Manager->RaycastTest(Down(Vector3f(0, 10, 0)), 0xFFFFFFFFu, 0, 9.0f));
    // ~1u clears bit 0 and leaves the other layer bits set, so a box on layer 0 is filtered out
    // even though the ray passes through it.
    EXPECT_FALSE(m_Manager->Raycast(Down(Vector3f(0, 10, 0)), hit, ~1u, 0, INFINITY)) << "layer 0 masked out";
    EXPECT_EQ(GetPhysXRaycast()->GetHitGameObject(hit), box.GetGameObjectPtr());
}

// A ray that starts within a shape does not report that shape. The origin is the centre of the
// upper box, and the lower box, centred at y = -5 with a half height of 1, has its top at y = -4,
// which gives the distance of 4.
TEST_F(PhysicsTest, ARayStartingInsideABoxMissesItAndHitsWhatLiesBeyond)
{
    StaticBox(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    BoxCollider& below = StaticBox(Vector3f(0, -5, 0), Vector3f(2, 2, 2));
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Down(Vector3f(0, 0, 0)), hit, 0xFFFFFFFFu, 0, INFINITY));
    EXPECT_EQ(hit.collider, &below);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    // Collider::Raycast asks a single collider and follows the same rule as the scene query: from
    // the box's own centre there is no hit, from above there is one.
    RaycastHit own;
    EXPECT_FALSE(below.Raycast(Down(Vector3f(0, -5, 0)), own, INFINITY)) << "distance 0 is no hit";
    EXPECT_TRUE(below.Raycast(Down(Vector3f(0, 0, 0)), own, INFINITY));
}

TEST_F(PhysicsTest, RaycastAllReturnsEveryColliderOnTheRay)
{
    // The boxes are 1 high and 2 apart, so they never touch and each one counts as a separate hit.
    // Box i has its underside at y = 2i - 0.5, which is 2i + 4.5 from a ray origin at y = -5.
    for (int i = 0; i < 300; ++i)
        StaticBox(Vector3f(0, float(i) * 2, 0), Vector3f(1, 1, 1));
    const dynamic_array<RaycastHit>& hits =
        m_Manager->RaycastAll(PhysicsRay{Vector3f(0, -5, 0), Vector3f(0, 1, 0)}, 0xFFFFFFFFu, 0, INFINITY);
    EXPECT_EQ(hits.size(), 300u);
    // This form writes into an array the caller supplies. With a reach of 11 the hits lie at 4.5,
    // 6.5, 8.5 and 10.5, and the fifth box at 12.5 is out of range.
    dynamic_array<RaycastHit> copy(kMemTempAlloc);
    GetPhysXRaycast()->RaycastAll(PhysicsRay{Vector3f(0, -5, 0), Vector3f(0, 1, 0)}, 0xFFFFFFFFu, 0, copy,
                                  11.0f);
    EXPECT_EQ(copy.size(), 4u) << "boxes at 0, 2, 4 and 6 lie within 11 of the origin";
}

// Whether a query sees a trigger is settled by its interaction argument first. The manager's
// global setting counts only for kQueryTriggerUseGlobal, so Collide finds the trigger while the
// setting is off and Ignore skips it while the setting is on.
TEST_F(PhysicsTest, TriggersFollowTheInteraction)
{
    BoxCollider& trigger = StaticBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    trigger.SetIsTrigger(true);
    RaycastHit hit;
    m_Manager->SetQueriesHitTriggers(false);
    EXPECT_FALSE(
        m_Manager->Raycast(Down(Vector3f(0, 10, 0)), hit, 0xFFFFFFFFu, kQueryTriggerUseGlobal, INFINITY));
    EXPECT_TRUE(
        m_Manager->Raycast(Down(Vector3f(0, 10, 0)), hit, 0xFFFFFFFFu, kQueryTriggerCollide, INFINITY));
    m_Manager->SetQueriesHitTriggers(true);
    EXPECT_TRUE(
        m_Manager->Raycast(Down(Vector3f(0, 10, 0)), hit, 0xFFFFFFFFu, kQueryTriggerUseGlobal, INFINITY));
    EXPECT_FALSE(
        m_Manager->Raycast(Down(Vector3f(0, 10, 0)), hit, 0xFFFFFFFFu, kQueryTriggerIgnore, INFINITY));
    // A trigger's shape must not carry the simulation flag, because with it the shape would take
    // part in contacts and push bodies away.
    EXPECT_FALSE(trigger.GetShape()->GetFlags() & physkit::kShapeSimulation);
}

// Sizes go from collider to kit shape by way of the transform's scale and a lower limit, so zero,
// negative or contradictory dimensions still yield usable geometry.
TEST_F(PhysicsTest, PrimitiveSizesAreScaledAndKeptAboveTheirMinimums)
{
    CapsuleCollider& capsule = Add<CapsuleCollider>(Make("capsule", Vector3f::zero));
    // A height of 0.5 is less than the two end caps of radius 0.5 need: 0.5 - 2 * 0.5 = -0.5. The
    // straight part is therefore held at 1e-5, and the kit stores half of that, 5e-6.
    capsule.SetHeight(0.5f);
    ASSERT_NE(capsule.GetShape(), nullptr);
    capsule.ReCreate();
    EXPECT_NEAR(capsule.GetShape()->GetGeometry().radius, 0.5f, 1e-7f);
    EXPECT_NEAR(capsule.GetShape()->GetGeometry().halfHeight, 5e-6f, 1e-9f);

    GameObject& scaled = Make("scaled", Vector3f::zero);
    // The capsule stands along y, so its radius takes the larger of the x and z scales: 0.5 * 3 =
    // 1.5. The height takes the y scale, and 1 * 1 - 2 * 1.5 = -2 falls back to the minimum
    // length.
    scaled.FindTransform()->SetLocalScale(Vector3f(2, 1, 3));
    CapsuleCollider& wide = Add<CapsuleCollider>(scaled);
    float radius, length;
    wide.GetScaledDimensions(radius, length);
    EXPECT_NEAR(radius, 1.5f, 1e-6f);
    EXPECT_NEAR(length, 1e-5f, 1e-9f);

    // Only the zero axis is raised to the minimum half extent. The y axis keeps its exact half of
    // 2.
    BoxCollider& flat = StaticBox(Vector3f::zero, Vector3f(0, 2, 0));
    physkit::Vec3 half = flat.GetShape()->GetGeometry().halfExtents;
    EXPECT_EQ(half.x, 1.1920929e-7f);
    EXPECT_EQ(half.y, 1.0f);
    // Half extents come from absolute values, so (-2, 2, -4) gives (1, 1, 2) and no negative size
    // reaches the kit.
    BoxCollider& negative = StaticBox(Vector3f::zero, Vector3f(-2, 2, -4));
    EXPECT_EQ(negative.GetScaledHalfExtents(), Vector3f(1, 1, 2));

    GameObject& sphereObject = Make("sphere", Vector3f::zero);
    // A sphere takes the scale axis of the largest magnitude, sign ignored: 0.5 * |-4| = 2.
    sphereObject.FindTransform()->SetLocalScale(Vector3f(1, -4, 2));
    EXPECT_NEAR(Add<SphereCollider>(sphereObject).GetScaledRadius(), 2.0f, 1e-6f);
}

// Fitting happens at the moment a collider is added, so the mesh filter and renderer must already
// be on the object by then.
TEST_F(PhysicsTest, APrimitiveColliderAddedToARenderedObjectFitsTheRenderersBounds)
{
    Mesh* mesh = dynamic_object_cast<Mesh>(CreateObjectOfClass(Mesh::kClassID));
    ASSERT_NE(mesh, nullptr);
    // Bounds centred on (1, 2, 3) with extents (0.5, 1, 1.5).
    const Vector3f corners[3] = {{0.5f, 1, 1.5f}, {1.5f, 3, 4.5f}, {1, 2, 3}};
    mesh->SetVertices(corners, 3);
    const uint32_t indices[3] = {0, 1, 2};
    mesh->SetTriangles(indices, 3, 0);
    // Each collider kind gets its own object, because a collider is fitted on being added and the
    // checks should not depend on one another.
    auto rendered = [&](const char* name) -> GameObject&
    {
        GameObject& gameObject = Make(name, Vector3f(0, 0, 0));
        Add<MeshFilter>(gameObject).SetSharedMesh(mesh);
        Add<MeshRenderer>(gameObject).SetSharedMeshID(mesh->GetInstanceID());
        return gameObject;
    };
    const Vector3f centre(1, 2, 3);

    BoxCollider& box = Add<BoxCollider>(rendered("box"));
    EXPECT_EQ(box.GetSize(), Vector3f(1, 2, 3));
    EXPECT_EQ(box.GetCenter(), centre);
    ASSERT_NE(box.GetShape(), nullptr);
    const physkit::Vec3 half = box.GetShape()->GetGeometry().halfExtents;
    EXPECT_EQ(Vector3f(half.x, half.y, half.z), Vector3f(0.5f, 1, 1.5f)) << "the shape is built fitted";

    // The sphere's radius is the largest of the three extents (0.5, 1, 1.5).
    SphereCollider& sphere = Add<SphereCollider>(rendered("sphere"));
    EXPECT_EQ(sphere.GetRadius(), 1.5f);
    EXPECT_EQ(sphere.GetCenter(), centre);

    // The capsule runs along y, direction 1. Its radius is the larger of the x and z extents, 1.5,
    // and its height is the full y size, 2 * 1 = 2.
    CapsuleCollider& capsule = Add<CapsuleCollider>(rendered("capsule"));
    EXPECT_EQ(capsule.GetRadius(), 1.5f);
    EXPECT_EQ(capsule.GetHeight(), 2.0f);
    EXPECT_EQ(capsule.GetCenter(), centre);
    EXPECT_EQ(capsule.GetDirection(), 1);

    // Nothing drawn: the default sizes.
    GameObject& bare = Make("bare", Vector3f(5, 0, 0));
    BoxCollider& plainBox = Add<BoxCollider>(bare);
    EXPECT_EQ(plainBox.GetSize(), Vector3f::one);
    EXPECT_EQ(plainBox.GetCenter(), Vector3f::zero);
    CapsuleCollider& plainCapsule = Add<CapsuleCollider>(Make("bare capsule", Vector3f(9, 0, 0)));
    EXPECT_EQ(plainCapsule.GetRadius(), 0.5f);
    EXPECT_EQ(plainCapsule.GetHeight(), 1.0f);
    // The filters and renderers refer to the mesh, so the objects are destroyed before it. The
    // list is then emptied so that it holds no pointers to them.
    for (GameObject* gameObject : m_Objects)
        DestroyObjectWithChecks(gameObject, true);
    m_Objects.clear();
    DestroyObjectWithChecks(mesh, true);
}

TEST_F(PhysicsTest, ACapsuleDirectionOutsideTheAxesIsClamped)
{
    CapsuleCollider& capsule = Add<CapsuleCollider>(Make("capsule", Vector3f::zero));
    // Directions index the axes 0 to 2. Values beyond either end go to the nearest valid axis, so
    // 7 becomes 2 and -3 becomes 0.
    capsule.SetDirection(7);
    EXPECT_EQ(capsule.GetDirection(), 2);
    capsule.SetDirection(-3);
    EXPECT_EQ(capsule.GetDirection(), 0);
    float radius, length;
    capsule.GetScaledDimensions(radius, length);
    // The default height of 1 is used up by two caps of radius 0.5, which leaves 0 for the
    // straight part, and that is raised to the minimum of 1e-5.
    EXPECT_NEAR(length, 1e-5f, 1e-9f);
}

// Brackets the accepted error in length between 0.009 and 0.011, for the setter as well as for the
// static check. A NaN component has to fail too, so the check must be written so that a comparison
// with NaN counts as a refusal.
TEST_F(PhysicsTest, QuaternionsMustBeUnitLength)
{
    GameObject& gameObject = Make("body", Vector3f::zero);
    Add<SphereCollider>(gameObject);
    Rigidbody& body = Add<Rigidbody>(gameObject);
    ReportCapture capture;
    body.SetRotation(Quaternionf(0, 0, 0, 1.009f));
    EXPECT_EQ(capture.Count(), 0u);
    body.SetRotation(Quaternionf(0, 0, 0, 1.011f));
    EXPECT_TRUE(capture.Contains("Rotation quaternions must be unit length."));
    EXPECT_TRUE(Rigidbody::IsUnitQuaternion(Quaternionf(0, 0, 0, 1.009f)));
    EXPECT_FALSE(Rigidbody::IsUnitQuaternion(Quaternionf(0, 0, 0, 1.011f)));
    EXPECT_FALSE(Rigidbody::IsUnitQuaternion(Quaternionf(0, 0, NAN, 1)));
}

// An impulse is divided by the mass and a velocity change is not: (4, 8, 12) / 4 = (1, 2, 3). Both
// act on the velocity at once, which is why it is read without a Step in between.
TEST_F(PhysicsTest, AVelocityChangeOnMassFourIsFourTimesAnImpulse)
{
    Rigidbody* bodies[2];
    for (int i = 0; i < 2; ++i)
    {
        GameObject& gameObject = Make("body", Vector3f(float(i) * 10, 0, 0));
        Add<SphereCollider>(gameObject);
        bodies[i] = &Add<Rigidbody>(gameObject);
        // The two bodies differ only in their position and the force mode. They stand 10 apart.
        bodies[i]->SetUseGravity(false);
        bodies[i]->SetMass(4);
    }
    bodies[0]->AddForce(Vector3f(1, 2, 3), Rigidbody::kVelocityChange);
    bodies[1]->AddForce(Vector3f(4, 8, 12), Rigidbody::kImpulse);
    EXPECT_EQ(bodies[0]->GetVelocity(), bodies[1]->GetVelocity());
    EXPECT_NEAR(bodies[0]->GetVelocity().y, 2.0f, 1e-6f);
}

TEST_F(PhysicsTest, MassIsClampedAndConstraintsMask)
{
    GameObject& gameObject = Make("body", Vector3f::zero);
    Add<BoxCollider>(gameObject);
    Rigidbody& body = Add<Rigidbody>(gameObject);
    // A mass of zero or one far too large is brought to the nearest limit instead of being
    // refused, so the getter returns the limit and not the value passed in.
    body.SetMass(0);
    EXPECT_EQ(body.GetMass(), Rigidbody::kMinMass);
    body.SetMass(1e12f);
    EXPECT_EQ(body.GetMass(), Rigidbody::kMaxMass);
    body.SetMass(1);
    body.SetConstraints(Rigidbody::kFreezePositionY | Rigidbody::kFreezeRotation);
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f::zero) << "frozen rotation: infinite inertia";
    // A frozen axis is masked as the velocity is set, not at the next step, so the y part reads
    // back as 0 straight away.
    body.SetVelocity(Vector3f(1, 5, 1));
    EXPECT_EQ(body.GetVelocity().y, 0.0f);
    body.SetAngularVelocity(Vector3f(1, 1, 1));
    EXPECT_EQ(body.GetAngularVelocity(), Vector3f::zero);
}

TEST_F(PhysicsTest, ARefusedInertiaTensorKeepsTheBodysTensor)
{
    GameObject& gameObject = Make("body", Vector3f::zero);
    Add<BoxCollider>(gameObject);
    Rigidbody& body = Add<Rigidbody>(gameObject);
    // A valid tensor is set first, so that the refusal has something to preserve. One zero
    // coordinate is enough to refuse the whole vector, and the x and z parts are not taken over
    // either.
    body.SetInertiaTensor(Vector3f(2, 3, 4));
    ReportCapture capture;
    body.SetInertiaTensor(Vector3f(1, 0, 1));
    EXPECT_TRUE(capture.Contains("Inertia tensor must be larger then zero in all coordinates."));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(2, 3, 4));
    body.SetMass(5);
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(2, 3, 4)) << "an explicit tensor survives mass changes";
}

// Follows one collider through parent changes and through being switched off and on. The
// attachment is looked up again whenever the parent changes, and the shape exists only while the
// collider is enabled.
TEST_F(PhysicsTest, ColliderUnderABodyMovesOntoItAndBack)
{
    GameObject& parent = Make("parent", Vector3f::zero);
    Rigidbody& body = Add<Rigidbody>(parent);
    GameObject& child = Make("child", Vector3f(0, 1, 0));
    child.FindTransform()->SetParent(parent.FindTransform());
    SphereCollider& sphere = Add<SphereCollider>(child);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &body);
    child.FindTransform()->SetParent(nullptr);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), nullptr) << "a parent change finds the body again";
    sphere.SetEnabled(false);
    EXPECT_EQ(sphere.GetShape(), nullptr);
    sphere.SetEnabled(true);
    EXPECT_NE(sphere.GetShape(), nullptr);
}

TEST_F(PhysicsTest, TooDeepHierarchiesAreOrderedInTheLastList)
{
    Rigidbody& body = Add<Rigidbody>(Make("deep", Vector3f::zero));
    ReportCapture capture;
    // The depth is passed in directly, which spares the test from building a hierarchy 70 levels
    // deep.
    m_Manager->SetRigidbodyDepth(70, body.GetOrderingNode());
    EXPECT_TRUE(capture.Contains(
        "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
}

TEST_F(PhysicsTest, TheDefaultContactOffsetMustBePositive)
{
    ReportCapture capture;
    // A refused value leaves the earlier setting, the default 0.01, in place.
    m_Manager->SetDefaultContactOffset(-1);
    EXPECT_TRUE(capture.Contains("The default contact offset must be greater than zero"));
    EXPECT_EQ(m_Manager->GetDefaultContactOffset(), 0.01f);
}

TEST_F(PhysicsTest, TheDefaultMaterialFeedsKitMaterialZero)
{
    // The pointer is fetched once and read after each change of the default material. This works
    // because the manager copies values into the kit's own default material and does not replace
    // that object.
    physkit::Material* zero = GetPhysicsSDK()->GetDefaultMaterial();
    EXPECT_EQ(zero->GetDynamicFriction(), 0.6f);
    EXPECT_EQ(zero->GetStaticFriction(), 0.6f);
    EXPECT_EQ(zero->GetRestitution(), 0.0f);
    auto* material = dynamic_object_cast<PhysicMaterial>(CreateObjectOfClass(PhysicMaterial::kClassID));
    material->Reset();
    material->SetValues(0.2f, 0.3f, 1.5f, 1, 3);
    // The kit material is looked at after OnLoaded, once the values have been set. The component
    // keeps the bounciness of 1.5 as given, and the clamp to 1 applies to the kit's copy.
    material->OnLoaded(0);
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    EXPECT_EQ(material->GetKitMaterial()->GetRestitution(), 1.0f) << "bounciness reaches the kit clamped";
    EXPECT_EQ(material->GetBounciness(), 1.5f);
    m_Manager->SetDefaultMaterial(material);
    EXPECT_EQ(zero->GetDynamicFriction(), 0.2f);
    EXPECT_EQ(zero->GetRestitutionCombineMode(), 3);
    // Passing null brings back the built-in friction of 0.6. It comes before the destruction so
    // that the manager does not go on using a destroyed material.
    m_Manager->SetDefaultMaterial(nullptr);
    EXPECT_EQ(zero->GetDynamicFriction(), 0.6f);
    DestroyObjectWithChecks(material, true);
}

// One step of 0.1 seconds at speed 10 takes the body from x = 0 to x = 1, and the calls to
// Interpolate then ask for the pose 0.05 seconds on. Mode 1 blends the two poses to 0.5, while
// mode 2 carries on from the last one: 1 + 10 * 0.05 = 1.5.
TEST_F(PhysicsTest, InterpolatedBodiesSitBetweenTheirLastTwoPosesUnlessTeleported)
{
    GameObject& gameObject = Make("body", Vector3f(0, 10, 0));
    Add<SphereCollider>(gameObject);
    Rigidbody& body = Add<Rigidbody>(gameObject);
    body.SetUseGravity(false);
    body.SetInterpolation(1);
    body.SetVelocity(Vector3f(10, 0, 0));
    Step(1, 0.1f);
    EXPECT_NEAR(gameObject.FindTransform()->GetPosition().x, 1.0f, 1e-4f) << "the step writes the pose back";
    m_Manager->Interpolate(0.05f, 0.1f);
    EXPECT_NEAR(gameObject.FindTransform()->GetPosition().x, 0.5f, 1e-4f);
    body.SetInterpolation(2);
    m_Manager->Interpolate(0.05f, 0.1f);
    EXPECT_NEAR(gameObject.FindTransform()->GetPosition().x, 1.5f, 1e-4f) << "extrapolated by the velocity";
    // The teleport puts the body at x = 5, but the transform stays at the 1.5 it had. Blending
    // across the jump would draw the object at places it never passed through.
    body.SetPosition(Vector3f(5, 10, 0));
    m_Manager->Interpolate(0.05f, 0.1f);
    EXPECT_NEAR(gameObject.FindTransform()->GetPosition().x, 1.5f, 1e-4f) << "a teleported body waits a step";
}

TEST_F(PhysicsTest, AKinematicBodyFollowsItsTransformAndPushes)
{
    GameObject& mover = Make("mover", Vector3f(0, 0, 0));
    Add<BoxCollider>(mover);
    Rigidbody& kinematic = Add<Rigidbody>(mover);
    kinematic.SetIsKinematic(true);
    // The box's face is at x = 0.5 and the ball's near side at 1.2 - 0.5 = 0.7, so they meet after
    // the box has moved 0.2. Without gravity the ball stays level with the box.
    GameObject& ball = Make("ball", Vector3f(1.2f, 0, 0));
    Add<SphereCollider>(ball);
    Rigidbody& free = Add<Rigidbody>(ball);
    free.SetUseGravity(false);
    for (int i = 0; i < 20; ++i)
    {
        // The transform is moved a little before each step, so the kinematic body sweeps towards
        // the ball. 20 moves of 0.05 end at x = 1.
        mover.FindTransform()->SetPosition(Vector3f(float(i + 1) * 0.05f, 0, 0));
        Step();
    }
    EXPECT_NEAR(kinematic.GetPosition().x, 1.0f, 1e-4f);
    EXPECT_GT(ball.FindTransform()->GetPosition().x, 1.4f) << "the moving box pushed the ball";
}

namespace
{
// What an animator's built-in root motion sends its game object.
bool SendRootMotion(GameObject& gameObject, AnimatorMoveData& move)
{
    MessageData data;
    // The type tag must be the one the message declares, since the payload itself is only an
    // untyped pointer.
    data.type = kOnAnimatorMoveBuiltin.parameterType;
    data.pointerValue = &move;
    gameObject.SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
    return move.consumed;
}
} // namespace

TEST_F(PhysicsTest, RootMotionCancelsGravityWhateverTheMass)
{
    // Two masses show that the compensation scales with the mass. A fixed force that balanced the
    // lighter body would leave the one of mass 8 falling.
    for (float mass : {1.0f, 8.0f})
    {
        GameObject& gameObject = Make("walker", Vector3f(0, 10, 0));
        Add<SphereCollider>(gameObject);
        Rigidbody& body = Add<Rigidbody>(gameObject);
        body.SetMass(mass);
        // No animated move, and the animation takes over all of gravity.
        AnimatorMoveData move;
        move.rotation = Quaternionf::identity;
        move.gravityWeight = 0.0f;
        ASSERT_TRUE(SendRootMotion(gameObject, move));
        Step(1, 0.1f);
        EXPECT_NEAR(body.GetVelocity().y, 0.0f, 1e-4f) << "mass " << mass;
    }
}

TEST_F(PhysicsTest, RootMotionMovesTheBodyAndTheBodyTheTransform)
{
    // A turn of 0.5 radians about y, as a quaternion holds the sine and cosine of half the angle.
    // The dot product of two unit quaternions is 1 when they are the same rotation.
    const Quaternionf turned(0, std::sin(0.25f), 0, std::cos(0.25f));
    // A kinematic body is placed by the move (its transform stays: the
    // write-back leaves kinematic bodies alone).
    GameObject& placed = Make("placed", Vector3f(0, 10, 0));
    Add<SphereCollider>(placed);
    Rigidbody& kinematic = Add<Rigidbody>(placed);
    kinematic.SetIsKinematic(true);
    AnimatorMoveData move;
    move.deltaPosition = Vector3f(1, 0, 0);
    move.rotation = turned;
    move.gravityWeight = 1.0f;
    ASSERT_TRUE(SendRootMotion(placed, move));
    EXPECT_NEAR(Magnitude(kinematic.GetPosition() - Vector3f(1, 10, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(kinematic.GetRotation(), turned), 1.0f, 1e-5f);
    // The flag is still set from the first send, so the result is true in any case. The position
    // is the real check: a move applied twice would give x = 2.
    EXPECT_TRUE(SendRootMotion(placed, move));
    EXPECT_NEAR(kinematic.GetPosition().x, 1.0f, 1e-5f) << "a move already taken is left alone";

    // A moving body takes the move as its velocity in its own frame, keeping
    // of its fall what the gravity weight says.
    GameObject& walking = Make("walking", Vector3f(10, 10, 0));
    Add<SphereCollider>(walking);
    Rigidbody& body = Add<Rigidbody>(walking);
    // The walk has no animated displacement, so the sideways speeds 3 and 4 are replaced by 0. Of
    // the fall, half is kept: -2 * 0.5 = -1.
    body.SetVelocity(Vector3f(3, -2, 4));
    AnimatorMoveData walk;
    walk.rotation = turned;
    walk.gravityWeight = 0.5f;
    ASSERT_TRUE(SendRootMotion(walking, walk));
    EXPECT_NEAR(Magnitude(body.GetVelocity() - Vector3f(0, -1, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(Dot(body.GetRotation(), turned), 1.0f, 1e-5f);
    Step(1);
    const Vector3f moved = walking.FindTransform()->GetPosition();
    EXPECT_LT(moved.y, 10.0f);
    EXPECT_NEAR(Magnitude(moved - body.GetPosition()), 0.0f, 1e-5f) << "the body took its transform along";
    // The absolute value is needed because q and -q describe the same rotation, and the pose may
    // come back from the simulation with either sign.
    EXPECT_NEAR(std::fabs(Dot(walking.FindTransform()->GetRotation(), turned)), 1.0f, 1e-4f);
}

// A collider's own actor sits where its shape's world matrix puts it, to the
// bit, for each kind of primitive, centre and capsule direction on a turned
// and a half-turned transform (a half turn leaves negative zeros in its matrix).
TEST_F(PhysicsTest, AStaticColliderSitsWhereItsShapesMatrixPutsIt)
{
    // The four rotations are none, a quarter turn about z, a half turn about y and a third of a
    // turn about the diagonal (1, -1, 1).
    const float turn = std::sqrt(0.5f);
    const Quaternionf turns[] = {Quaternionf::identity, Quaternionf(0, 0, turn, turn),
                                 Quaternionf(0, 1, 0, 0), Quaternionf(0.5f, -0.5f, 0.5f, 0.5f)};
    // Comparing bytes tells -0.0 from 0.0, which == on floats would treat as equal.
    auto samePose = [](const physkit::Pose& a, const physkit::Pose& b)
    { return std::memcmp(&a, &b, sizeof(physkit::Pose)) == 0; };
    for (const Quaternionf& rotation : turns)
    {
        GameObject& holder = Make("holder", Vector3f(1, -2, 0.5f));
        holder.FindTransform()->SetRotation(rotation);
        BoxCollider& box = Add<BoxCollider>(holder);
        box.SetCenter(Vector3f(0.25f, -0.0f, 3));
        SphereCollider& sphere = Add<SphereCollider>(holder);
        std::vector<Collider*> colliders{&box, &sphere};
        // One capsule for each axis goes on the same holder, so five colliders are checked for
        // every rotation.
        for (int direction = 0; direction < 3; ++direction)
        {
            CapsuleCollider& capsule = Add<CapsuleCollider>(holder);
            capsule.SetDirection(direction);
            colliders.push_back(&capsule);
        }
        for (Collider* collider : colliders)
        {
            ASSERT_NE(collider->GetShape(), nullptr);
            Matrix4x4f matrix;
            collider->GetShapeWorldMatrix(matrix);
            Quaternionf q;
            MatrixToQuaternion(matrix, q);
            // The quaternion is normalised before use, as the conversion from a matrix can leave
            // its length slightly off 1.
            q = Normalize(q);
            const Vector3f p = matrix.GetPosition();
            // A probe placed by the matrix's pose holds the same bits as the collider's actor.
            physkit::RigidStatic* probe = GetPhysicsSDK()->CreateRigidStatic(physkit::Pose{});
            // The expected pose goes through SetGlobalPose and is read back, so anything the kit
            // does to a pose on the way in affects both sides of the comparison alike.
            probe->SetGlobalPose(physkit::Pose{{q.x, q.y, q.z, q.w}, {p.x, p.y, p.z}}, false);
            EXPECT_TRUE(samePose(collider->GetShape()->GetActor()->GetGlobalPose(), probe->GetGlobalPose()))
                << collider->GetClassName() << " turned by " << rotation.x << " " << rotation.y << " "
                << rotation.z << " " << rotation.w;
            probe->Release();
        }
    }
}

TEST_F(PhysicsTest, TheModuleMakesHeightFieldsAndGivesKitObjectsBack)
{
    IPhysics* module = GetPhysicsModule();
    ASSERT_NE(module, nullptr);
    // 2 rows by 3 columns need six samples. The check at row 1, column 2 reads the last of them,
    // 5.
    const int16_t heights[6] = {0, 1, 2, 3, 4, 5};
    HeightFieldDescription description;
    description.rows = 2;
    description.columns = 3;
    description.heights = heights;
    KitObjectHandle handle = module->CreateHeightField(description);
    ASSERT_NE(handle, nullptr);
    // The handle stands for a physkit::Base, so it is cast to that first and only then down to the
    // height field.
    auto* field = static_cast<physkit::HeightField*>(static_cast<physkit::Base*>(handle));
    EXPECT_EQ(field->GetNbRows(), 2u);
    EXPECT_EQ(field->GetNbColumns(), 3u);
    EXPECT_EQ(field->GetHeight(1, 2), 5.0f);
    module->ReleaseKitObject(handle);
    // Releasing a null handle is allowed and does nothing, so callers need no check of their own.
    module->ReleaseKitObject(nullptr);

    // Zero columns make the description invalid. The caller gets a null handle, and the reason
    // goes to the log.
    description.columns = 0;
    ReportCapture reports;
    EXPECT_EQ(module->CreateHeightField(description), nullptr);
    EXPECT_TRUE(reports.Contains("createHeightField")) << "the kit's refusal reaches the log";
}
