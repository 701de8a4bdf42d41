/*
 * Runs the 2-D physics manager for a set number of fixed steps and checks what comes out:
 * transform poses, recorded collision messages, and the state of the library's world. The
 * fixture's Step calls Simulate, which moves the bodies, writes awake ones back to their
 * transforms and delivers messages that the recorder logs. The interpolation tests then call
 * Interpolate by hand between steps, since a pose shown there depends on the steps before it.
 * Settings, world and message log are shared, so a test that counts messages clears the log first.
 */
#include <cmath>

#include <box2d/b2_chain_shape.h>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/scene/SceneQueries.h"
#include "tests/physics/physics2d/Physics2DTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
// A quaternion holds the sine and cosine of half the angle, hence the division: a turn of 1 radian
// gives z = 0.479 and w = 0.878.
Quaternionf AboutZ(float radians)
{
    return Quaternionf(0, 0, std::sin(radians / 2), std::cos(radians / 2));
}
Quaternionf AboutX(float radians)
{
    return Quaternionf(std::sin(radians / 2), 0, 0, std::cos(radians / 2));
}
// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
// For unit quaternions the result is the cosine of half the angle between them; a tolerance of
// 1e-4 therefore lets a difference of about 0.028 radians pass.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tolerance) << a.x << " " << a.y << " " << a.z << " " << a.w;
}
} // namespace

TEST_F(Physics2DTest, ABoxDroppedOntoAStaticBoxRestsOnItAndIsToldOnce)
{
    StaticBox(Vector3f(0, 0, 0), Vector2f(10, 1), "ground");
    Rigidbody2D& body = BoxBody(Vector3f(0, 5, 0), Vector2f(1, 1), "falling");
    ASSERT_NE(body.GetBody(), nullptr);
    // This is 3 seconds of simulated time. The fall from 5 to 1 takes about 0.9 seconds, which
    // leaves the rest for settling.
    Step(150, 0.02f);
    // The ground's top face is at 0.5: the box's centre rests half a unit above.
    EXPECT_NEAR(PositionOf(body.GetGameObject()).y, 1.0f, 0.05f);
    EXPECT_NEAR(body.GetVelocity().y, 0.0f, 0.05f);
    std::vector<std::string> heard = Heard("falling");
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "OnCollisionEnter2D");
    int enters = 0, exits = 0;
    for (const std::string& message : heard)
    {
        // The comparison yields 0 or 1, so each sum counts the messages of its name.
        enters += message == "OnCollisionEnter2D";
        exits += message == "OnCollisionExit2D";
        EXPECT_NE(message.find("Collision"), std::string::npos) << "no trigger messages: " << message;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    // The stay messages go on while the body is awake, and stop once it sleeps.
    EXPECT_GT(int(heard.size()), 10);
    EXPECT_EQ(Heard("ground").size(), heard.size()) << "both sides hear every message";
    // After 3 seconds the body may or may not have fallen asleep. Only an awake one owes a stay
    // message, and then exactly one for a single step.
    if (!body.IsSleeping())
    {
        Recorded2DMessages().clear();
        Step(1);
        EXPECT_EQ(Heard("falling"), std::vector<std::string>{"OnCollisionStay2D"});
    }
    // Sleep is forced here, so the last check holds whichever way the branch above went.
    body.SetSleeping(true);
    Recorded2DMessages().clear();
    Step(3);
    EXPECT_TRUE(Heard("falling").empty()) << "no stay messages while the bodies sleep";
}

TEST_F(Physics2DTest, BodiesAreWrittenBackParentsFirstWhateverTheirDepth)
{
    // A chain of 70 game objects, a body at its root, at depth 62 and at depth 70.
    std::vector<GameObject*> chain;
    for (int i = 0; i <= 70; ++i)
    {
        // Each object becomes the child of the one before it, so an index into the chain is also
        // the depth: chain[62] has 62 ancestors.
        chain.push_back(&Make("link", Vector3f(0, 0, 0)));
        if (i > 0)
            SetParent(*chain[size_t(i)], *chain[size_t(i) - 1]);
    }
    Rigidbody2D& root = Add<Rigidbody2D>(*chain[0]);
    Rigidbody2D& middle = Add<Rigidbody2D>(*chain[62]);
    Rigidbody2D& deepest = Add<Rigidbody2D>(*chain[70]);
    Physics2DManager& manager = *FindPhysics2DManager();
    (void)manager;
    // A deeper body is filed after every shallower one: its depth list comes later.
    ASSERT_TRUE(root.GetDepthNode().IsInList());
    ASSERT_TRUE(deepest.GetDepthNode().IsInList());
    // The three bodies have no colliders and start at the same point, so they fall alike. Were a
    // child written before its parent, the parent's later move would carry the child down a second
    // time and its height would no longer match its body's.
    Step(10);
    // Each transform holds its own body's fall: the deeper bodies were not
    // dragged along by an ancestor's write after their own.
    float fallen = PositionOf(*chain[0]).y;
    EXPECT_LT(fallen, 0.0f);
    EXPECT_NEAR(PositionOf(*chain[62]).y, middle.GetBody()->GetPosition().y, 1e-5f);
    EXPECT_NEAR(PositionOf(*chain[70]).y, deepest.GetBody()->GetPosition().y, 1e-5f);
}

TEST_F(Physics2DTest, TheWriteBackTurnsOnlyAboutZAndKeepsTheTilt)
{
    struct Case
    {
        Quaternionf start;
        const char* what;
    } cases[] = {
        {AboutX(0.5f), "tilted about x"},
        {-(AboutX(0.5f) * AboutZ(0.3f)), "negative w"},
        {Quaternionf::identity, "upright"},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = Make(c.what, Vector3f(1, 2, 3));
        gameObject.FindTransform()->SetRotation(c.start);
        Rigidbody2D& body = Add<Rigidbody2D>(gameObject);
        // Moves the library's body directly, leaving the transform at (1, 2, 3). With gravity off
        // and no velocity, the step has nothing to add, so the write-back must yield exactly this
        // pose.
        body.GetBody()->SetTransform(b2Vec2(4, 5), 1.0f);
        body.GetBody()->SetGravityScale(0);
        Step(1);
        Transform& transform = *gameObject.FindTransform();
        EXPECT_NEAR(transform.GetPosition().x, 4, 1e-5f) << c.what;
        EXPECT_NEAR(transform.GetPosition().y, 5, 1e-5f) << c.what;
        EXPECT_EQ(transform.GetPosition().z, 3) << c.what << ": the depth stays";
        EXPECT_NEAR(Angle2DOfRotation(transform.GetRotation()), 1.0f, 1e-4f) << c.what;
        // Taking the turn about z off again gives the starting tilt.
        Quaternionf start = c.start.w < 0 ? -c.start : c.start;
        // atan2(z, w) is half the turn about z, so it is doubled. In the negative w case the start
        // is first negated, the formula finds 2 * 0.15 = 0.3, and taking that off leaves the tilt
        // about x, to which the body's angle of 1 is applied. For the upright case the turn is 0
        // and the expected rotation is AboutZ(1).
        Quaternionf expected = AboutZ(1.0f) * Inverse(AboutZ(2 * std::atan2(start.z, start.w))) * start;
        ExpectSameRotation(transform.GetRotation(), expected);
        DestroyObjectWithChecks(&gameObject, true);
    }
}

TEST_F(Physics2DTest, SleepingBodiesAreNotWrittenBack)
{
    Rigidbody2D& body = BoxBody(Vector3f(0, 3, 0), Vector2f(1, 1));
    body.SetSleeping(true);
    // Body and transform now disagree, (7, 7) against (0, 3), so any write-back would show.
    body.GetBody()->SetTransform(b2Vec2(7, 7), 0);
    // Asks for sleep again, so that the step starts with a sleeping body whatever the move did to
    // it.
    body.SetSleeping(true);
    Step(2);
    EXPECT_EQ(PositionOf(body.GetGameObject()), Vector3f(0, 3, 0));
}

TEST_F(Physics2DTest, ABodyGoneNonFiniteIsPutBackAtTheOrigin)
{
    Rigidbody2D& body = BoxBody(Vector3f(2, 3, 1), Vector2f(1, 1));
    // The step integrates this velocity into the position, which turns non-finite as well. The
    // angular velocity below is an ordinary number, yet it is expected to be cleared along with
    // the rest.
    body.GetBody()->SetLinearVelocity(b2Vec2(NAN, 0));
    body.GetBody()->SetAngularVelocity(3);
    Step(1);
    EXPECT_EQ(body.GetBody()->GetPosition().x, 0);
    EXPECT_EQ(body.GetBody()->GetPosition().y, 0);
    EXPECT_EQ(body.GetBody()->GetAngle(), 0);
    EXPECT_EQ(body.GetVelocity(), Vector2f::zero);
    EXPECT_EQ(body.GetBody()->GetAngularVelocity(), 0);
    // Only x and y return to zero; the depth of 1 belongs to the transform and stays.
    EXPECT_EQ(PositionOf(body.GetGameObject()), Vector3f(0, 0, 1));
}

TEST_F(Physics2DTest, InterpolationRunsBetweenThePosesOfTheLastTwoSteps)
{
    // Without gravity the body moves along x alone, by 10 * 0.02 = 0.2 in each step.
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D& body = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1));
    body.SetInterpolation(Rigidbody2D::kInterpolate);
    body.SetVelocity(Vector2f(10, 0));
    Physics2DManager& manager = *FindPhysics2DManager();
    // Not yet on the interpolation list: the next step makes it.
    manager.Interpolate(0.01f, 0.02f);
    EXPECT_EQ(PositionOf(body.GetGameObject()).x, 0);
    Step(1); // list made; the pose before this step was not recorded
    manager.Interpolate(0.01f, 0.02f);
    EXPECT_NEAR(PositionOf(body.GetGameObject()).x, 0.2f, 1e-5f) << "no previous pose yet";
    Step(1); // previous 0.2, physics 0.4
    struct Case
    {
        float elapsed;
        float x;
    } cases[] = {{0.01f, 0.3f}, {0.05f, 0.4f}, {-0.01f, 0.2f}, {0.0f, 0.2f}};
    // The share of the step is elapsed / 0.02, held between 0 and 1: 0.01 gives 0.5 and so 0.2 +
    // 0.5 * 0.2 = 0.3, while 0.05 stops at the newest pose, 0.4, and -0.01 at the previous one,
    // 0.2.
    for (const Case& c : cases)
    {
        manager.Interpolate(c.elapsed, 0.02f);
        EXPECT_NEAR(PositionOf(body.GetGameObject()).x, c.x, 1e-4f) << c.elapsed;
        EXPECT_NEAR(body.GetBody()->GetPosition().x, 0.4f, 1e-5f) << "the write moves no body";
    }
    body.SetSleeping(true);
    // The last case left the transform at 0.2. An interpolated body would move to 0.3 here, so an
    // unchanged value shows that it was passed over.
    manager.Interpolate(0.01f, 0.02f);
    EXPECT_NEAR(PositionOf(body.GetGameObject()).x, 0.2f, 1e-4f) << "a sleeping body is left alone";
}

TEST_F(Physics2DTest, ExtrapolationRunsOnWithTheBodysVelocities)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    Rigidbody2D& body = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1));
    body.SetInterpolation(Rigidbody2D::kExtrapolate);
    // Damping is turned off so that the spin set later is the plain rate used for the prediction.
    body.GetBody()->SetAngularDamping(0);
    body.SetAngularDrag(0);
    Step(2);
    Physics2DManager& manager = *FindPhysics2DManager();
    Quaternionf rest = body.GetPhysicsPose().rotation;
    // With no velocity, even half a second ahead gives the pose at rest.
    manager.Interpolate(0.5f, 0.02f);
    ExpectSameRotation(body.GetGameObject().FindTransform()->GetRotation(), rest);
    body.GetBody()->SetAngularVelocity(3.14159265f);
    body.SetVelocity(Vector2f(2, 0));
    // Half a second at 2 units per second adds 1 to x, and at pi radians per second it adds a
    // quarter turn, although the step is only 0.02 long.
    manager.Interpolate(0.5f, 0.02f);
    Transform& transform = *body.GetGameObject().FindTransform();
    EXPECT_NEAR(transform.GetPosition().x, body.GetPhysicsPose().position.x + 1.0f, 1e-4f)
        << "the unclamped elapsed time";
    ExpectSameRotation(transform.GetRotation(), AboutZ(3.14159265f / 2) * rest);
}

TEST_F(Physics2DTest, AnEmptyWorldIsMadeAnewAfterASceneWithTheSettingsGravity)
{
    b2World* before = GetBox2DWorld();
    m_Settings->SetGravity(Vector2f(1, -2));
    Rigidbody2D& survivor = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1));
    RecreateEmptyPhysics2DWorld();
    EXPECT_EQ(GetBox2DWorld(), before) << "a world holding a body stays";
    DestroyObjectWithChecks(survivor.GetGameObjectPtr(), true);
    m_Objects.clear();
    RecreateEmptyPhysics2DWorld();
    // A new world may be given the old one's address, so its contents are checked instead: the
    // gravity from the settings, and a single body, the ground body.
    ASSERT_NE(GetBox2DWorld(), nullptr);
    EXPECT_EQ(GetBox2DWorld()->GetGravity().x, 1);
    EXPECT_EQ(GetBox2DWorld()->GetGravity().y, -2);
    EXPECT_EQ(GetBox2DWorld()->GetBodyCount(), 1);
    EXPECT_NE(GetGroundBody(), nullptr);
}

TEST_F(Physics2DTest, TheLibraryAllocatesFromTheEngineUnderThe2DLabel)
{
    // A chain's vertices are a block the library itself asks for.
    const b2Vec2 points[3] = {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 1)};
    b2ChainShape chain;
    // The last two arguments are the neighbours before and after the chain, not vertices of it.
    chain.CreateChain(points, 3, b2Vec2(-1, 0), b2Vec2(3, 1));
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemPhysics2D);
    ASSERT_NE(heap, nullptr);
    EXPECT_TRUE(heap->Contains(chain.m_vertices));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(chain.m_vertices) % 16, 0u);
    chain.Clear();
}

TEST_F(Physics2DTest, CollisionHandlersCannotDestroyObjectsImmediately)
{
    StaticBox(Vector3f(0, 0, 0), Vector2f(10, 1), "ground");
    // The box's lower face starts at 0.7, 0.2 above the ground. It lands after about 0.2 seconds,
    // well within the 20 steps, which cover 0.4.
    BoxBody(Vector3f(0, 1.2f, 0), Vector2f(1, 1), "falling");
    SetRecorded2DMessageHook(
        [](const Recorded2DMessage&, GameObject& receiver)
        {
            // Runs inside the delivery of the message. The refused call must leave the object
            // alive, as the name is looked up among the recorded messages at the end.
            if (std::string(receiver.GetName()) == "falling")
                DestroyObjectWithChecks(&receiver, false);
        });
    ReportCapture capture;
    Step(20);
    SetRecorded2DMessageHook(nullptr);
    EXPECT_TRUE(capture.Contains("Destroying GameObjects immediately is not permitted"));
    EXPECT_FALSE(IsImmediateDestroyForbidden()) << "the flag is restored after delivery";
    EXPECT_FALSE(Heard("falling").empty());
}

TEST_F(Physics2DTest, TheStepSwitchesTheCollidersTransformMessagesOffOnlyWhileItWrites)
{
    Physics2DManager& manager = *FindPhysics2DManager();
    ASSERT_FALSE(manager.GetColliderClassIDs().empty());
    for (int32_t classID : manager.GetColliderClassIDs())
        EXPECT_TRUE(IsDerivedFrom(classID, Collider2D::kClassID));
    MessageHandlerRegistry& registry = *GetMessageHandlerRegistry();
    EXPECT_TRUE(registry.CanHandleMessage(BoxCollider2D::kClassID, kOnTransformChanged.messageID));
    // Switches the handler by hand first, to show that the flag reaches the registry for more than
    // one collider class. The step below must then leave it switched on.
    manager.SetColliderTransformMessagesEnabled(false);
    EXPECT_FALSE(registry.CanHandleMessage(BoxCollider2D::kClassID, kOnTransformChanged.messageID));
    EXPECT_FALSE(registry.CanHandleMessage(PolygonCollider2D::kClassID, kOnTransformChanged.messageID));
    manager.SetColliderTransformMessagesEnabled(true);
    EXPECT_TRUE(registry.CanHandleMessage(PolygonCollider2D::kClassID, kOnTransformChanged.messageID));
    BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1));
    Step(1);
    EXPECT_TRUE(manager.GetColliderTransformMessagesEnabled());
    EXPECT_TRUE(registry.CanHandleMessage(BoxCollider2D::kClassID, kOnTransformChanged.messageID));
}
