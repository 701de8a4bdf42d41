/*
 * Checks the enter, stay and exit messages that touching 2-D colliders send to their game objects.
 * Box2D steps update one record per collider pair in the collision listener, and the test class's
 * Step() also delivers what the records call for. Calling the Box2D world's Step() directly
 * updates the records without delivery, which lets a test look at the states in between. Received
 * messages pile up in Recorded2DMessages() until cleared, so a test clears them before checking
 * what a later step adds.
 */
#include <string>
#include <vector>

#include "tests/physics/physics2d/Physics2DTestSupport.h"

namespace
{
using Names = std::vector<std::string>;

// Without gravity, bodies stay where a test puts them unless a contact or a set velocity moves
// them, so each touch and separation is the test's own doing.
class Physics2DContactTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, so that its own setup cannot come after the gravity change
        // and override it.
        Physics2DTest::SetUp();
        m_Settings->SetGravity(Vector2f(0, 0));
    }
};
} // namespace

TEST_F(Physics2DContactTest, APairHearsEnterWhenItTouchesAndExitWhenItSeparates)
{
    StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "wall");
    Rigidbody2D& body = BoxBody(Vector3f(-2, 0, 0), Vector2f(0.2f, 0.2f), "bullet");
    // Inside the wall for one step, out on the far side the next.
    body.GetBody()->SetTransform(b2Vec2(0, 0), 0);
    // The body is placed directly, without sweeping through the space between, so contact depends
    // only on where it stands when the step runs.
    Step(1);
    EXPECT_EQ(Heard("bullet"), Names{"OnCollisionEnter2D"});
    Recorded2DMessages().clear();
    body.GetBody()->SetTransform(b2Vec2(3, 0), 0);
    Step(1);
    EXPECT_EQ(Heard("bullet"), Names{"OnCollisionExit2D"});
    // Once the exit is delivered the record is dropped; a pair left behind would make the count 1.
    EXPECT_EQ(GetCollisionListener2D()->GetPairCount(), 0u);
}

TEST_F(Physics2DContactTest, EnterAndExitInTheSameDeliveryComeInThatOrder)
{
    BoxCollider2D& wall = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "wall");
    Rigidbody2D& body = BoxBody(Vector3f(0, 0, 0), Vector2f(0.5f, 0.5f), "body");
    Collider2D* bodyCollider =
        static_cast<Collider2D*>(body.GetGameObject().FindComponentExact(BoxCollider2D::kClassID));
    // The library's steps alone, with no delivery between them: the pair
    // begins in the first and ends in the second.
    GetBox2DWorld()->Step(0.02f, 8, 3);
    const Contact2DRecord* record = GetCollisionListener2D()->FindPair(&wall, bodyCollider);
    ASSERT_NE(record, nullptr);
    // Nothing has been delivered yet, so the enter is still owed.
    EXPECT_EQ(record->state, kPairEntered);
    body.GetBody()->SetTransform(b2Vec2(5, 0), 0);
    GetBox2DWorld()->Step(0.02f, 8, 3);
    ASSERT_NE(record = GetCollisionListener2D()->FindPair(&wall, bodyCollider), nullptr);
    // The end of the touch must not erase the undelivered enter. The record remembers both, and
    // the single delivery below sends them in order.
    EXPECT_EQ(record->state, kPairEnteredAndExited);
    Step(1);
    EXPECT_EQ(Heard("body"), (Names{"OnCollisionEnter2D", "OnCollisionExit2D"}));
    EXPECT_EQ(Heard("wall"), (Names{"OnCollisionEnter2D", "OnCollisionExit2D"}));
}

TEST_F(Physics2DContactTest, AReportedPairThatTouchesAgainBeforeDeliveryStays)
{
    BoxCollider2D& wall = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "wall");
    Rigidbody2D& body = BoxBody(Vector3f(0, 0, 0), Vector2f(0.5f, 0.5f), "body");
    Collider2D* bodyCollider =
        static_cast<Collider2D*>(body.GetGameObject().FindComponentExact(BoxCollider2D::kClassID));
    Step(1);
    ASSERT_EQ(Heard("body"), Names{"OnCollisionEnter2D"});
    Recorded2DMessages().clear();
    // Separate and touch again between two deliveries.
    body.GetBody()->SetTransform(b2Vec2(5, 0), 0);
    GetBox2DWorld()->Step(0.02f, 8, 3);
    // The enter was delivered in the earlier step, so the end of the touch leaves only an exit to
    // send.
    EXPECT_EQ(GetCollisionListener2D()->FindPair(&wall, bodyCollider)->state, kPairExited);
    body.GetBody()->SetTransform(b2Vec2(0, 0), 0);
    GetBox2DWorld()->Step(0.02f, 8, 3);
    // The new touch cancels that pending exit. Because the receivers already know of the pair, it
    // goes back to staying rather than to entered.
    EXPECT_EQ(GetCollisionListener2D()->FindPair(&wall, bodyCollider)->state, kPairStaying);
    Step(1);
    EXPECT_EQ(Heard("body"), Names{"OnCollisionStay2D"}) << "no second enter, and no exit";
}

TEST_F(Physics2DContactTest, ManyFixturesOfOneColliderMakeOnePair)
{
    PolygonCollider2D& comb = Add<PolygonCollider2D>(Make("comb"));
    // A U shape: a base from y = 0 to 1 with one prong on each side reaching up to y = 2. It is
    // concave, so it takes at least two convex fixtures.
    const Vector2f shape[8] = {Vector2f(-2, 0), Vector2f(2, 0),  Vector2f(2, 2),  Vector2f(1, 2),
                               Vector2f(1, 1),  Vector2f(-1, 1), Vector2f(-1, 2), Vector2f(-2, 2)};
    comb.SetPoints(shape, 8);
    ASSERT_GE(comb.GetFixtures().size(), 2u);
    // The bar covers y = 1.3 to 1.7 and x = -2.5 to 2.5, so it clears the base's top at y = 1 but
    // crosses both prongs.
    Rigidbody2D& bar = BoxBody(Vector3f(0, 1.5f, 0), Vector2f(5, 0.4f), "bar");
    Step(1);
    EXPECT_EQ(Heard("bar"), Names{"OnCollisionEnter2D"});
    const Contact2DRecord* record = GetCollisionListener2D()->FindPair(
        &comb, static_cast<Collider2D*>(bar.GetGameObject().FindComponentExact(BoxCollider2D::kClassID)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(
        record,
        GetCollisionListener2D()->FindPair(
            static_cast<Collider2D*>(bar.GetGameObject().FindComponentExact(BoxCollider2D::kClassID)), &comb))
        << "one key whichever way round";
    // Each fixture that touches counts within the one record, so the pair ends only when the last
    // of them lets go.
    EXPECT_GE(record->touchingContacts, 2);
    EXPECT_EQ(GetCollisionListener2D()->GetPairCount(), 1u);
}

TEST_F(Physics2DContactTest, ReceiversAreTheBodiesAndTheCollidersOnOtherGameObjectsInOrder)
{
    GameObject& bodyObject = Make("body");
    Rigidbody2D& body = Add<Rigidbody2D>(bodyObject);
    GameObject& child = Make("child");
    // The child has a collider but no body, so its shape belongs to the parent's body and the two
    // game objects become separate receivers.
    SetParent(child, bodyObject);
    Box(child, Vector2f(0.5f, 0.5f));
    StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "wall");
    ASSERT_NE(body.GetBody(), nullptr);
    Step(1);
    std::vector<std::string> order;
    for (const Recorded2DMessage& message : Recorded2DMessages())
        order.push_back(message.receiver);
    // The pair's sides come in collider instance ID order; each side's body's
    // game object hears first, then the collider's own when it differs.
    EXPECT_EQ(order.size(), 3u);
    auto body_at = std::find(order.begin(), order.end(), "body");
    auto child_at = std::find(order.begin(), order.end(), "child");
    ASSERT_NE(body_at, order.end());
    ASSERT_NE(child_at, order.end());
    // Instance IDs decide whether the wall comes before or after this side, so only the
    // neighbouring places of body and child are checked. Both "body, child, wall" and "wall, body,
    // child" pass.
    EXPECT_EQ(child_at - body_at, 1) << "the body's game object, then the collider's";
    EXPECT_EQ(std::count(order.begin(), order.end(), "wall"), 1);
}

TEST_F(Physics2DContactTest, TriggerPairsGetTriggerMessagesWithTheOtherCollider)
{
    BoxCollider2D& zone = StaticBox(Vector3f(0, 0, 0), Vector2f(2, 2), "zone");
    zone.SetIsTrigger(true);
    Rigidbody2D& body = BoxBody(Vector3f(0, 0, 0), Vector2f(0.5f, 0.5f), "body");
    Collider2D* bodyCollider =
        static_cast<Collider2D*>(body.GetGameObject().FindComponentExact(BoxCollider2D::kClassID));
    Step(1);
    ASSERT_EQ(Heard("body"), Names{"OnTriggerEnter2D"});
    ASSERT_EQ(Heard("zone"), Names{"OnTriggerEnter2D"});
    // Each side is told about the opposite collider: the zone hears of the body's collider, and
    // the body hears of the zone.
    for (const Recorded2DMessage& message : Recorded2DMessages())
        EXPECT_EQ(message.other, message.receiver == "zone" ? bodyCollider : static_cast<Collider2D*>(&zone));
    Recorded2DMessages().clear();
    Step(1);
    EXPECT_EQ(Heard("body"), Names{"OnTriggerStay2D"});
}

TEST_F(Physics2DContactTest, StaticAndKinematicCollidersMakeNoContactAndLayersCanBeSeparated)
{
    StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "wall");
    Rigidbody2D& kinematic = BoxBody(Vector3f(0, 0, 0), Vector2f(0.5f, 0.5f), "kinematic");
    kinematic.SetIsKinematic(true);
    Step(2);
    // The two overlap completely, so the silence comes from neither side being dynamic and neither
    // being a trigger.
    EXPECT_TRUE(Heard("kinematic").empty());

    Rigidbody2D& other = BoxBody(Vector3f(5, 0, 0), Vector2f(0.5f, 0.5f), "separated");
    other.GetGameObject().SetLayer(8);
    // This box overlaps the dynamic one at (5, 0), so without the layer masks the pair would
    // touch.
    BoxCollider2D& target = StaticBox(Vector3f(5, 0, 0), Vector2f(1, 1), "target");
    target.GetGameObject().SetLayer(9);
    // Both rows of the matrix: the filter reads the row of the pair's first
    // fixture, and which fixture comes first is the broad phase's choice.
    m_Settings->SetLayerCollisionMask(8, ~(1u << 9));
    m_Settings->SetLayerCollisionMask(9, ~(1u << 8));
    // Box2D asks its filter when a contact is created and afterwards only on request, so changed
    // masks need this call to reach pairs that already exist.
    other.RefilterColliders();
    Step(2);
    EXPECT_TRUE(Heard("separated").empty());
    EXPECT_TRUE(Heard("target").empty());
}

// Neither side is dynamic here, a combination for which stock Box2D makes no contact. A trigger on
// one side must still bring the full enter, stay and exit sequence.
TEST_F(Physics2DContactTest, AKinematicBodysTriggerTouchesStaticAndKinematicColliders)
{
    struct Case
    {
        bool kinematicTrigger; // else the other side is the trigger
        bool otherKinematic;   // else the other side is static
    };
    const Case cases[] = {{true, false}, {false, false}, {true, true}};
    for (const Case& c : cases)
    {
        // A failure shows the case as two digits; "10" means that the mover is the trigger and the
        // other side is static.
        SCOPED_TRACE(std::to_string(c.kinematicTrigger) + std::to_string(c.otherKinematic));
        Rigidbody2D& mover = BoxBody(Vector3f(-5, 0, 0), Vector2f(0.5f, 0.5f), "mover");
        mover.SetIsKinematic(true);
        Collider2D* moverCollider =
            static_cast<Collider2D*>(mover.GetGameObject().FindComponentExact(BoxCollider2D::kClassID));
        moverCollider->SetIsTrigger(c.kinematicTrigger);
        Collider2D* other = nullptr;
        if (c.otherKinematic)
        {
            Rigidbody2D& still = BoxBody(Vector3f(0, 0, 0), Vector2f(1, 1), "other");
            still.SetIsKinematic(true);
            other =
                static_cast<Collider2D*>(still.GetGameObject().FindComponentExact(BoxCollider2D::kClassID));
        }
        else
            other = &StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "other");
        // Exactly one side of each pair is a trigger, whichever the case picks.
        other->SetIsTrigger(!c.kinematicTrigger);
        Step(1);
        EXPECT_TRUE(Heard("mover").empty()) << "apart";
        // The mover now covers x = -0.05 to 0.45, well inside the other box, which reaches from
        // -0.5 to 0.5.
        mover.GetBody()->SetTransform(b2Vec2(0.2f, 0), 0);
        Step(1);
        EXPECT_EQ(Heard("mover"), Names{"OnTriggerEnter2D"});
        EXPECT_EQ(Heard("other"), Names{"OnTriggerEnter2D"});
        for (const Recorded2DMessage& message : Recorded2DMessages())
            EXPECT_EQ(message.other, message.receiver == "other" ? moverCollider : other);
        Recorded2DMessages().clear();
        mover.GetBody()->SetLinearVelocity(b2Vec2(0.01f, 0)); // awake: stays are heard
        Step(1);
        EXPECT_EQ(Heard("mover"), Names{"OnTriggerStay2D"});
        Recorded2DMessages().clear();
        mover.GetBody()->SetTransform(b2Vec2(5, 0), 0);
        Step(1);
        EXPECT_EQ(Heard("mover"), Names{"OnTriggerExit2D"});
        EXPECT_EQ(Heard("other"), Names{"OnTriggerExit2D"});
        EXPECT_EQ(GetCollisionListener2D()->GetPairCount(), 0u);
        Recorded2DMessages().clear();

        // A collider disabled while it overlaps goes without an exit.
        mover.GetBody()->SetTransform(b2Vec2(0, 0), 0);
        // This step makes the pair touch again; its enter is cleared so that the check after
        // disabling sees only what the disabling causes.
        Step(1);
        Recorded2DMessages().clear();
        other->SetEnabled(false);
        Step(1);
        EXPECT_TRUE(Heard("mover").empty());
        DestroyObjectWithChecks(&mover.GetGameObject(), true);
        DestroyObjectWithChecks(&other->GetGameObject(), true);
        // The extra step lets anything still pending from the destroyed pair come out before the
        // clear, so that the next case starts with no old messages.
        Step(1);
        Recorded2DMessages().clear();
    }
}

TEST_F(Physics2DContactTest, DisablingAColliderDropsThePairButRebuildingOneSendsAnExit)
{
    BoxCollider2D& wall = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "wall");
    BoxBody(Vector3f(0, 0, 0), Vector2f(0.5f, 0.5f), "body");
    Step(1);
    Recorded2DMessages().clear();
    wall.SetEnabled(false);
    Step(1);
    EXPECT_TRUE(Heard("body").empty()) << "no exit for a disabled collider";
    wall.SetEnabled(true);
    Step(1);
    // An enter rather than a stay shows that disabling the wall really dropped the pair and did
    // not just silence it.
    EXPECT_EQ(Heard("body"), Names{"OnCollisionEnter2D"});
    Recorded2DMessages().clear();
    // A rebuild that still touches after the next step carries on staying.
    wall.SetSize(Vector2f(1.2f, 1.2f));
    Step(1);
    // The size change replaces the wall's fixture, yet the pair's record outlives it, so the
    // receivers notice no break.
    EXPECT_EQ(Heard("body"), Names{"OnCollisionStay2D"});
    Recorded2DMessages().clear();
    // A rebuild that no longer touches sends the exit.
    wall.GetGameObject().FindTransform()->SetPosition(Vector3f(10, 0, 0));
    Step(1);
    EXPECT_EQ(Heard("body"), Names{"OnCollisionExit2D"});
}

TEST_F(Physics2DContactTest, AChangeStopsTheRemainingReceiversOnlyWhenTheSettingSaysSo)
{
    for (bool stops : {false, true})
    {
        m_Settings->SetChangeStopsCallbacks(stops);
        Recorded2DMessages().clear();
        BoxCollider2D& wall = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "wall");
        BoxBody(Vector3f(0, 0, 0), Vector2f(0.5f, 0.5f), "body");
        // Whoever hears first disables the wall.
        static BoxCollider2D* s_Wall;
        s_Wall = &wall;
        SetRecorded2DMessageHook([](const Recorded2DMessage&, GameObject&) { s_Wall->SetEnabled(false); });
        Step(1);
        // The hook is removed before the objects are destroyed, so it cannot run later with a
        // pointer to a wall that is gone.
        SetRecorded2DMessageHook(nullptr);
        // The pair has two receivers, wall and body. The first one's change either leaves the
        // second to hear its message, giving 2, or cuts it off, giving 1.
        EXPECT_EQ(Recorded2DMessages().size(), stops ? 1u : 2u) << (stops ? "stops" : "goes on");
        for (GameObject* gameObject : m_Objects)
            DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
    }
}

TEST_F(Physics2DContactTest, EachSideSeesTheCollisionFromItsOwnPlace)
{
    StaticBox(Vector3f(0, 0, 0), Vector2f(4, 1), "ground");
    // The lower side starts at 0.45, below the ground's top at 0.5, so the first step already
    // reports the touch.
    Rigidbody2D& body = BoxBody(Vector3f(0, 0.95f, 0), Vector2f(1, 1), "body");
    body.SetVelocity(Vector2f(0, -2));
    Step(1);
    const Recorded2DMessage* ground = nullptr;
    const Recorded2DMessage* falling = nullptr;
    // The conditional picks which pointer to set: a message to "ground" sets the first, any other
    // the second.
    for (const Recorded2DMessage& message : Recorded2DMessages())
        (message.receiver == "ground" ? ground : falling) = &message;
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(falling, nullptr);
    // The record is the same; the receiver's side decides what it is told.
    EXPECT_NE(ground->receiverIsA, falling->receiverIsA);
    const Contact2DRecord& record = ground->collision;
    EXPECT_GE(record.pointCount, 1);
    // Normal from A to B; the body moves down against the ground.
    bool groundIsA = std::string(record.colliderA->GetGameObject().GetName()) == "ground";
    EXPECT_EQ(ground->receiverIsA, groundIsA);
    EXPECT_NEAR(record.worldManifold.normal.y, groundIsA ? 1.0f : -1.0f, 1e-4f);
    // The relative velocity is B's minus A's. With the ground as A that is -2 - 0 = -2, and with
    // the body as A it is 0 - (-2) = 2. It is the speed of the approach, not that of a body
    // already stopped.
    EXPECT_NEAR(record.relativeVelocity.y, groundIsA ? -2.0f : 2.0f, 0.3f);
}
