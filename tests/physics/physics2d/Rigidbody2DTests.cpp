#include <cmath>
#include <vector>

#include <box2d/b2_joint.h>

#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/scene/AnimatorMoveData.h"
#include "tests/physics/physics2d/Physics2DTestSupport.h"
#include "tests/support/ReportCapture.h"

TEST_F(Physics2DTest, AutoMassTakesTheDensitiesAndRefusesAnExplicitMass)
{
    GameObject& gameObject = Make("body");
    BoxCollider2D& box = Box(gameObject, Vector2f(2, 1));
    box.SetDensity(3);
    Rigidbody2D& body = Add<Rigidbody2D>(gameObject);
    body.SetUseAutoMass(true);
    EXPECT_FLOAT_EQ(body.GetMass(), 6.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 6.0f);
    ReportCapture capture;
    body.SetMass(2);
    EXPECT_FLOAT_EQ(body.GetMass(), 6.0f);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Reports()[0].message,
              "Mass cannot be set on the rigid-body when it is using auto-mass.");
    EXPECT_EQ(capture.Reports()[0].instanceID, body.GetInstanceID());
}

TEST_F(Physics2DTest, TheMassRuleCountsNoTriggersAndScalesTheShapesInertia)
{
    struct Case
    {
        const char* what;
        bool trigger;
        bool autoMass;
        float mass;
        float bodyMass;
        float inertia;
    } cases[] = {
        // A unit box of density 1 has inertia 1/6 about its centre; an
        // explicit mass of 10 scales it to 10/6.
        {"explicit mass", false, false, 10, 10, 10.0f / 6.0f},
        {"trigger only", true, false, 3, 3, 1},
        {"trigger only, auto-mass", true, true, 3, 1, 1},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = Make(c.what);
        BoxCollider2D& box = Box(gameObject, Vector2f(1, 1));
        box.SetIsTrigger(c.trigger);
        Rigidbody2D& body = Add<Rigidbody2D>(gameObject);
        body.SetMass(c.mass);
        body.SetUseAutoMass(c.autoMass);
        EXPECT_FLOAT_EQ(body.GetMass(), c.bodyMass) << c.what;
        EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), c.bodyMass) << c.what;
        EXPECT_NEAR(body.GetBody()->GetInertia(), c.inertia, 1e-5f) << c.what;
        DestroyObjectWithChecks(&gameObject, true);
    }
}

TEST_F(Physics2DTest, FrozenAxesHoldWhileTheOthersMove)
{
    m_Settings->SetGravity(Vector2f(-3, -9.81f));
    Rigidbody2D& freeX = BoxBody(Vector3f(0, 10, 0), Vector2f(1, 1), "x frozen");
    freeX.SetConstraints(Rigidbody2D::kFreezePositionX);
    ASSERT_NE(freeX.GetConstraintJoint(0), nullptr);
    EXPECT_EQ(freeX.GetConstraintJoint(1), nullptr);
    EXPECT_EQ(freeX.GetConstraintJoint(0)->GetBodyA(), GetGroundBody());
    Rigidbody2D& noTurn = BoxBody(Vector3f(5, 10, 0), Vector2f(1, 1), "rotation frozen");
    noTurn.SetConstraints(Rigidbody2D::kFreezeRotation);
    EXPECT_TRUE(noTurn.GetBody()->IsFixedRotation());
    EXPECT_EQ(noTurn.GetBody()->GetInertia(), 0.0f);
    noTurn.AddTorque(50, 1);
    Step(25);
    EXPECT_NEAR(freeX.GetBody()->GetPosition().x, 0.0f, 1e-3f);
    EXPECT_LT(freeX.GetBody()->GetPosition().y, 9.0f) << "falls freely along y";
    EXPECT_LT(noTurn.GetBody()->GetPosition().x, 4.9f);
    EXPECT_EQ(noTurn.GetBody()->GetAngle(), 0.0f);
    freeX.SetConstraints(0);
    EXPECT_EQ(GetBox2DWorld()->GetJointCount(), 0);
}

TEST_F(Physics2DTest, SleepingModesAndGravityScaleWakeAsTheyShould)
{
    GameObject& gameObject = Make("body");
    Box(gameObject, Vector2f(1, 1));
    auto* component = dynamic_object_cast<Rigidbody2D>(CreateObjectOfClass(Rigidbody2D::kClassID));
    component->Reset();
    component->SetSleepingMode(Rigidbody2D::kStartAsleep);
    gameObject.AddComponentInternal(component);
    component->OnLoaded(kAwakeFromLoadFromFile);
    Rigidbody2D& body = *component;
    ASSERT_NE(body.GetBody(), nullptr);
    EXPECT_TRUE(body.IsSleeping()) << "made asleep";
    body.SetSleepingMode(Rigidbody2D::kNeverSleep);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_FALSE(body.GetBody()->IsSleepingAllowed());
    body.SetSleepingMode(Rigidbody2D::kStartAwake);
    body.SetSleeping(true);
    body.SetGravityScale(0);
    EXPECT_TRUE(body.IsSleeping()) << "no gravity pulls it awake";
    body.SetGravityScale(2);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_EQ(body.GetBody()->GetGravityScale(), 2.0f);
}

TEST_F(Physics2DTest, MovingTheTransformTeleportsTheBodyButTheInterpolationWriteDoesNot)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D& body = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1));
    Transform& transform = *body.GetGameObject().FindTransform();
    transform.SetPosition(Vector3f(3, 4, 0));
    EXPECT_EQ(body.GetBody()->GetPosition().x, 3.0f);
    EXPECT_EQ(body.GetBody()->GetPosition().y, 4.0f);
    transform.SetRotation(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)));
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.5f, 1e-5f);

    body.SetInterpolation(Rigidbody2D::kInterpolate);
    body.SetVelocity(Vector2f(10, 0));
    Step(2);
    FindPhysics2DManager()->Interpolate(0.01f, 0.02f);
    EXPECT_LT(transform.GetPosition().x, body.GetBody()->GetPosition().x) << "the write lags the body";
    // A move of the transform that lands within 1e-4 of the pose the manager
    // wrote is its own write, not a teleport.
    Vector3f written = transform.GetPosition();
    transform.SetPosition(written + Vector3f(5e-5f, 0, 0));
    EXPECT_NEAR(body.GetBody()->GetPosition().x, 3.4f, 1e-4f);
    transform.SetPosition(Vector3f(-2, 0, 0));
    EXPECT_EQ(body.GetBody()->GetPosition().x, -2.0f);
}

// A drawn body's transform notices reach the physics at the write, never held
// back with the renderer's: the body follows at once.
TEST_F(Physics2DTest, ADrawnBodyIsSyncedAtTheWriteOfItsTransform)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D& body = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1), "drawn");
    Add<MeshRenderer>(body.GetGameObject());
    Transform& transform = *body.GetGameObject().FindTransform();
    struct Row
    {
        const char* what;
        void (*write)(Transform&);
        b2Vec2 expected;
    };
    const Row rows[] = {
        {"local position", [](Transform& t) { t.SetLocalPosition(Vector3f(2, 1, 0)); }, b2Vec2(2, 1)},
        {"position and scale",
         [](Transform& t) { t.SetLocalPositionAndScale(Vector3f(-1, 3, 0), Vector3f(1, 1, 1)); },
         b2Vec2(-1, 3)},
        {"position and rotation",
         [](Transform& t) { t.SetLocalPositionAndRotation(Vector3f(4, 0, 0), Quaternionf::identity); },
         b2Vec2(4, 0)},
    };
    for (const Row& row : rows)
    {
        row.write(transform);
        EXPECT_FALSE(transform.HasHeldNotice()) << row.what;
        EXPECT_EQ(body.GetBody()->GetPosition().x, row.expected.x) << row.what;
        EXPECT_EQ(body.GetBody()->GetPosition().y, row.expected.y) << row.what;
    }
}

TEST_F(Physics2DTest, ForcesMoveOnlyDynamicBodies)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D& dynamicBody = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1), "dynamic");
    dynamicBody.SetMass(2);
    Rigidbody2D& kinematic = BoxBody(Vector3f(5, 0, 0), Vector2f(1, 1), "kinematic");
    kinematic.SetIsKinematic(true);
    for (Rigidbody2D* body : {&dynamicBody, &kinematic})
    {
        body->AddForce(Vector2f(4, 0), 1);
        body->AddTorque(1, 1);
    }
    EXPECT_FLOAT_EQ(dynamicBody.GetVelocity().x, 2.0f) << "an impulse over the mass";
    EXPECT_GT(dynamicBody.GetAngularVelocityDegrees(), 0.0f);
    EXPECT_EQ(kinematic.GetVelocity(), Vector2f::zero);
    EXPECT_EQ(kinematic.GetAngularVelocityDegrees(), 0.0f);
    dynamicBody.SetVelocity(Vector2f::zero);
    dynamicBody.AddForce(Vector2f(0, 100), 0);
    Step(1, 0.01f);
    EXPECT_NEAR(dynamicBody.GetVelocity().y, 0.5f, 1e-4f) << "a force acts through the step";
    dynamicBody.SetSleeping(true);
    EXPECT_EQ(dynamicBody.GetVelocity(), Vector2f::zero);
    EXPECT_TRUE(dynamicBody.IsSleeping());
}

TEST_F(Physics2DTest, RootMotionDrivesTheBodyAndIsConsumed)
{
    Rigidbody2D& kinematic = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1), "kinematic");
    kinematic.SetIsKinematic(true);
    Rigidbody2D& dynamicBody = BoxBody(Vector3f(5, 0, 0), Vector2f(1, 1), "dynamic");
    for (Rigidbody2D* body : {&kinematic, &dynamicBody})
    {
        AnimatorMoveData move;
        move.deltaPosition = Vector3f(1, 0, 0);
        move.rotation = Quaternionf(0, 0, std::sin(0.1f), std::cos(0.1f));
        move.gravityWeight = 0;
        MessageData data;
        data.type = kOnAnimatorMoveBuiltin.parameterType;
        data.pointerValue = &move;
        body->GetGameObject().SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
        EXPECT_TRUE(move.consumed) << body->GetGameObject().GetName();
        b2Vec2 position = body->GetBody()->GetPosition();
        body->GetGameObject().SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
        EXPECT_EQ(body->GetBody()->GetPosition(), position) << "a consumed move is left alone";
    }
    // The kinematic body is placed by the move.
    EXPECT_NEAR(kinematic.GetBody()->GetPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(kinematic.GetBody()->GetAngle(), 0.2f, 1e-5f);
    // The dynamic body turns towards the move's angle within one fixed step,
    // and with no gravity weight its weight is held up.
    EXPECT_NEAR(dynamicBody.GetBody()->GetAngularVelocity(), 0.2f / 0.02f, 1e-3f);
    EXPECT_EQ(dynamicBody.GetBody()->GetAngularDamping(), 0.0f);
    Step(1);
    EXPECT_NEAR(dynamicBody.GetVelocity().y, 0.0f, 1e-4f);
    EXPECT_NEAR(dynamicBody.GetBody()->GetAngle(), 0.2f, 1e-4f);
    EXPECT_NEAR(dynamicBody.GetBody()->GetAngularDamping(), 0.05f, 1e-6f)
        << "the held angular velocity went back";
    EXPECT_NEAR(dynamicBody.GetBody()->GetAngularVelocity(), 0.0f, 1e-5f);
}

TEST_F(Physics2DTest, DeactivatingABodyDestroysItAndReactivatingMakesItAgain)
{
    Rigidbody2D& body = BoxBody(Vector3f(1, 2, 0), Vector2f(1, 1));
    GameObject& gameObject = body.GetGameObject();
    BoxCollider2D& box = *static_cast<BoxCollider2D*>(gameObject.FindComponentExact(BoxCollider2D::kClassID));
    EXPECT_EQ(box.GetShapeBody(), body.GetBody());
    gameObject.Deactivate(kNormalDeactivate);
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_FALSE(box.HasFixtures());
    EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1);
    gameObject.Activate();
    ASSERT_NE(body.GetBody(), nullptr);
    EXPECT_EQ(box.GetShapeBody(), body.GetBody()) << "the collider goes back onto the new body";
}

namespace
{
// The broad phase's padded box of a fixture's only child, found as the
// library's own pairing finds it: the broad phase's proxy whose user data,
// the fixture's proxy, names the fixture.
b2AABB PaddedBox(const b2Fixture& fixture)
{
    const b2BroadPhase& broadPhase = GetBox2DWorld()->GetContactManager().m_broadPhase;
    struct Finder
    {
        const b2BroadPhase& broadPhase;
        const b2Fixture& fixture;
        int32 found = b2_nullNode;
        bool QueryCallback(int32 proxyId)
        {
            const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId));
            if (proxy->fixture != &fixture || proxy->childIndex != 0)
                return true;
            found = proxyId;
            return false;
        }
    } finder{broadPhase, fixture};
    broadPhase.Query(&finder, fixture.GetAABB(0));
    EXPECT_NE(finder.found, b2_nullNode) << "every enabled fixture has a proxy";
    return finder.found != b2_nullNode ? broadPhase.GetFatAABB(finder.found) : b2AABB{};
}
} // namespace

// A body walked by its transform into another body, in short moves between
// two steps, meets it in the next step.
TEST_F(Physics2DTest, ABodyWalkedByItsTransformIntoAnotherMeetsItInTheNextStep)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D& body = BoxBody(Vector3f(5, 3, 0), Vector2f(0.1f, 0.1f));
    Transform& transform = *body.GetGameObject().FindTransform();
    BoxBody(Vector3f(5.5f, 3, 0), Vector2f(0.2f, 1), "other");
    Step(1);
    for (int i = 1; i <= 22; ++i)
        transform.SetPosition(Vector3f(5 + 0.02f * float(i), 3, 0));
    Step(1);
    bool touching = false;
    for (b2ContactEdge* edge = body.GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
        touching = touching || edge->contact->IsTouching();
    EXPECT_TRUE(touching);
}

namespace
{
// The contacts of a body with another, and whether their padded boxes meet.
int ContactsBetween(const b2Body& body, const b2Body& other)
{
    int count = 0;
    for (const b2ContactEdge* edge = body.GetContactList(); edge != nullptr; edge = edge->next)
        count += edge->other == &other ? 1 : 0;
    return count;
}
bool PaddedBoxesMeet(const b2Body& a, const b2Body& b)
{
    return b2TestOverlap(PaddedBox(*a.GetFixtureList()), PaddedBox(*b.GetFixtureList()));
}
} // namespace

// A body walked along by its transform, frame after frame, past a row of
// bodies: after every step it has one contact with each body whose padded box
// meets its own, and never two; none with a body on a layer the matrix
// separates from its own, and one as soon as its box is renewed once the
// matrix joins the layers again, while the boxes still meet, as when the
// library pairs it at the step.
TEST_F(Physics2DTest, AWalkedBodyIsPairedOnceWithEachBodyItsBoxMeetsAndTheFilterIsAskedAgain)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D& walker = BoxBody(Vector3f(0, 0, 0), Vector2f(0.1f, 0.1f), "walker");
    walker.GetGameObject().SetLayer(8);
    // As the game's units are: a teleport then refilters nothing, so only
    // the pairing of its renewed box can make a pair the filter turned down.
    walker.GetGameObject().QueryComponent<BoxCollider2D>()->SetUsedByEffector(true);
    std::vector<Rigidbody2D*> row;
    for (int i = 0; i < 5; ++i)
        row.push_back(&BoxBody(Vector3f(0.5f + 0.5f * float(i), 0.25f, 0), Vector2f(0.1f, 0.1f), "row"));
    Rigidbody2D& separated = *row[2]; // at x = 1.5
    separated.GetGameObject().SetLayer(9);
    m_Settings->SetLayerCollisionMask(8, ~(1u << 9));
    m_Settings->SetLayerCollisionMask(9, ~(1u << 8));
    Transform& transform = *walker.GetGameObject().FindTransform();
    Step(1);

    // The matrix joins the layers once the boxes have met for a few frames,
    // while they still meet; the walker's box is renewed within the frames
    // the padding lasts it.
    constexpr int kFramesMetBeforeJoining = 3;
    constexpr int kFramesToRenewal = 15;
    int framesMetSeparated = 0, joinedAt = 0;
    bool pairedAgain = false;
    for (int i = 1; i <= 150; ++i)
    {
        const float x = 0.02f * float(i);
        if (joinedAt == 0 && framesMetSeparated == kFramesMetBeforeJoining)
        {
            ASSERT_TRUE(PaddedBoxesMeet(*walker.GetBody(), *separated.GetBody())) << "at " << x;
            m_Settings->SetLayerCollisionMask(8, ~0u);
            m_Settings->SetLayerCollisionMask(9, ~0u);
            joinedAt = i;
        }
        transform.SetPosition(Vector3f(x, 0, 0));
        Step(1);
        for (Rigidbody2D* other : row)
        {
            const b2Body& body = *walker.GetBody();
            const int contacts = ContactsBetween(body, *other->GetBody());
            ASSERT_LE(contacts, 1) << "at " << x;
            const bool meet = PaddedBoxesMeet(body, *other->GetBody());
            if (other == &separated && joinedAt == 0)
            {
                framesMetSeparated += meet ? 1 : 0;
                ASSERT_EQ(contacts, 0) << "separated, at " << x;
            }
            else if (other == &separated && i < joinedAt + kFramesToRenewal)
            {
                pairedAgain = pairedAgain || contacts == 1;
            }
            else if (meet)
            {
                ASSERT_EQ(contacts, 1) << "at " << x;
            }
        }
    }
    EXPECT_GT(joinedAt, 0) << "the walker met the separated body";
    EXPECT_TRUE(pairedAgain) << "the filter is asked again when the walker's box is renewed";
}
