/*
 * Checks how contacts and trigger overlaps become messages to listeners. PhysicsFilterShader
 * decides from the filter words of two shapes whether a pair is handled and what it reports, and
 * the listeners' interests feed those words. Contacts are collected as records and trigger pairs
 * are kept in two maps, from which the messages are sent. Tests read what arrived from one shared
 * list of recorded messages and clear it between phases, so that each check sees just the messages
 * of its own phase.
 */
#include <algorithm>

#include "runtime/foundation/object/Object.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/physics/PhysicsMessageListener.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
using physkit::FilterData;

// word0 holds the layer in its low byte and message bits above it; word2 holds the static,
// dynamic, continuous and no-contact bits that the table in the first test combines. The other
// words keep their defaults.
FilterData Words(uint32_t word0, uint32_t word2)
{
    FilterData data;
    data.word0 = word0;
    data.word2 = word2;
    return data;
}

class CollisionReportsTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The list is global and not part of the fixture, so it is emptied at both ends of a test.
        RecordedPhysicsMessages().clear();
        // Nothing falls unless a test wants it to.
        m_Manager->SetGravity(Vector3f::zero);
    }
    void TearDown() override
    {
        // The hook is removed before the base class takes the scene down, so that no test's hook
        // can run during that.
        SetPhysicsMessageHook(nullptr);
        RecordedPhysicsMessages().clear();
        PhysicsTest::TearDown();
    }
    // With interest 0 a listener still gets its enter messages, as tests below rely on; the bits
    // ask for more, such as stay.
    PhysicsMessageListener& Listen(GameObject& gameObject, uint32_t interest = 0)
    {
        PhysicsMessageListener& listener = Add<PhysicsMessageListener>(gameObject);
        listener.SetInterest(interest);
        return listener;
    }
    BoxCollider& Trigger(const char* name, const Vector3f& position)
    {
        // The zone has no Rigidbody and stays put. At size 2 it reaches 1 unit from its centre, so
        // a ball moved to x = 10 is well outside.
        BoxCollider& box = Add<BoxCollider>(Make(name, position));
        box.SetSize(Vector3f(2, 2, 2));
        box.SetIsTrigger(true);
        return box;
    }
    // A dynamic sphere; gravity is off, so it stays where it is put.
    SphereCollider& Ball(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = Make(name, position);
        SphereCollider& sphere = Add<SphereCollider>(gameObject);
        Add<Rigidbody>(gameObject);
        return sphere;
    }
};
} // namespace

TEST_F(CollisionReportsTest, TheFilterShaderSuppressesOrAsksForWhatTheWordsCarry)
{
    struct Case
    {
        const char* what;
        // The last digit is the side and the one before it the filter word: word20 is word2 of
        // side 0.
        uint32_t attributes0, word00, word20, attributes1, word01, word21;
        uint16_t result, flags;
    };
    // Message bits pass from word0 to the pair flags by a shift of 8: 0x21C00 becomes 0x21C, which
    // together with the plain pair's 0x401 makes 0x61D. A trigger pair starts from 0x14 instead.
    // Continuous (4 in word2) adds 0x801 against a static partner but not against a dynamic one;
    // continuous dynamic (12) adds it there too.
    const Case cases[] = {
        {"plain pair", 0, 0, 1, 0, 0, 2, physkit::kFilterDefault, 0x401},
        {"collision stay listener", 0, 0x21C00, 1, 0, 0, 2, physkit::kFilterDefault, 0x21C | 0x401},
        {"trigger", physkit::kFilterAttributeTrigger, 0x21400, 1, 0, 0, 2, physkit::kFilterDefault,
         0x214 | 0x14},
        {"continuous against static", 0, 0, 2 | 4, 0, 0, 1, physkit::kFilterDefault, 0x401 | 0x801},
        {"continuous against dynamic", 0, 0, 2 | 4, 0, 0, 2, physkit::kFilterDefault, 0x401},
        {"continuous dynamic against dynamic", 0, 0, 2 | 12, 0, 0, 2, physkit::kFilterDefault, 0x401 | 0x801},
        {"no contact", 0, 0, 2 | 16, 0, 0, 1, physkit::kFilterSuppress, 0xBEEF},
        {"no contact on a trigger", physkit::kFilterAttributeTrigger, 0, 1, 0, 0, 16,
         physkit::kFilterSuppress, 0xBEEF},
    };
    for (const Case& c : cases)
    {
        // The start value is one that no row computes, which shows that a suppressed pair leaves
        // the flags untouched.
        uint16_t flags = 0xBEEF;
        uint16_t result = PhysicsFilterShader(c.attributes0, Words(c.word00, c.word20), c.attributes1,
                                              Words(c.word01, c.word21), flags);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(flags, c.flags) << c.what;
    }
}

TEST_F(CollisionReportsTest, IgnoredLayersAndColliderPairsNeverTouch)
{
    // Set as (3, 5) and asked as (5, 3), so the order of the layers must not matter. The shader
    // call below has to see the same setting, although it gets nothing but the two layers in
    // word0.
    m_Manager->IgnoreLayerCollision(3, 5, true);
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(3, 3));
    uint16_t flags = 0;
    EXPECT_EQ(PhysicsFilterShader(0, Words(3, 1), 0, Words(5, 2), flags), physkit::kFilterSuppress);
    {
        ReportCapture capture;
        EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(32, 3));
        EXPECT_EQ(capture.CountContaining("layer numbers must be between 0 and 31"), 1);
    }

    // Two boxes on layers that ignore each other pass through one another.
    GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    ground.SetLayer(3);
    Add<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
    m_Manager->SetGravity(Vector3f(0, -9.81f, 0));
    GameObject& falling = Make("falling", Vector3f(0, 1, 0));
    falling.SetLayer(5);
    Add<BoxCollider>(falling);
    Add<Rigidbody>(falling);
    // A third box ignores the ground collider pairwise, whatever the layers.
    GameObject& ghost = Make("ghost", Vector3f(3, 1, 0));
    BoxCollider& ghostBox = Add<BoxCollider>(ghost);
    Add<Rigidbody>(ghost);
    ghostBox.IgnoreCollision(*static_cast<Collider*>(ground.FindComponentDerived(Collider::kClassID)));
    // The ground's top is at y = 0 and both boxes start above its 10 x 10 area, so ending below -1
    // means that they fell through it.
    Step(50);
    EXPECT_LT(falling.FindTransform()->GetPosition().y, -1.0f);
    EXPECT_LT(ghost.FindTransform()->GetPosition().y, -1.0f);
}

// Colliders in runs on one object, with listeners between and after them:
// every collider's shape carries the bits of what any listener wants.
TEST_F(CollisionReportsTest, EveryColliderOfARunCarriesTheInterestOfTheListenersBesideIt)
{
    struct Case
    {
        uint32_t between, after;
    };
    // The rows cover each listener alone and both together, and the last one goes back to 0 to
    // show that bits are also taken away.
    const Case cases[] = {
        {0, 0},
        {0, kInterestCollisionEnterExit},
        {kInterestCollisionStay, 0},
        {kInterestCollisionEnterExit, kInterestCollisionStay},
        {0, 0},
    };
    GameObject& grid = Make("grid", Vector3f(0, 0, 0));
    std::vector<BoxCollider*> boxes;
    // The order on grid becomes three boxes, a listener, two boxes, a second listener and later
    // one more box. A change of interest therefore has to reach boxes that are not next to the
    // listener.
    for (int i = 0; i < 3; ++i)
        boxes.push_back(&Add<BoxCollider>(grid));
    PhysicsMessageListener& between = Listen(grid);
    for (int i = 0; i < 2; ++i)
        boxes.push_back(&Add<BoxCollider>(grid));
    // A second listener, joined as loading joins it: the add rules allow one.
    auto& after =
        *dynamic_object_cast<PhysicsMessageListener>(CreateObjectOfClass(PhysicsMessageListener::kClassID));
    grid.AttachComponentNoNotify(&after);
    // boxes is captured by reference, so boxes added later are checked too. The mask drops the
    // layer byte of word0 and leaves the message bits.
    auto expectBits = [&](uint32_t interest, const char* step)
    {
        EXPECT_EQ(grid.GetMessageInterest(), kTransformChangedInterest | interest) << step;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            ASSERT_NE(boxes[i]->GetShape(), nullptr);
            EXPECT_EQ(boxes[i]->GetShape()->GetSimulationFilterData().word0 & ~0xFFu,
                      MessageBitsForInterest(interest))
                << step << ", box " << i;
        }
    };
    for (const Case& c : cases)
    {
        between.SetInterest(c.between);
        after.SetInterest(c.after);
        expectBits(c.between | c.after, "set");
    }
    // A box added after both, then the listener between the runs gone: the
    // boxes keep only what the last listener wants, and follow it.
    between.SetInterest(kInterestCollisionStay);
    after.SetInterest(kInterestCollisionEnterExit);
    boxes.push_back(&Add<BoxCollider>(grid));
    expectBits(kInterestCollisionStay | kInterestCollisionEnterExit, "a box added");
    // The component leaves the object before it is destroyed, so that grid keeps no pointer to it.
    // The reference between must not be used after this.
    grid.RemoveComponentAtIndex(grid.IndexOfComponent(&between));
    DestroyObjectUnchecked(&between);
    expectBits(kInterestCollisionEnterExit, "the listener between gone");
    after.SetInterest(kInterestCollisionStay);
    expectBits(kInterestCollisionStay, "the last listener changed");
}

TEST_F(CollisionReportsTest, ATriggerEnteredWithAStayListenerGetsEnterAndStayInTheSameStep)
{
    BoxCollider& zone = Trigger("zone", Vector3f(0, 0, 0));
    Listen(*zone.GetGameObjectPtr(), kInterestTriggerStay);
    SphereCollider& ball = Ball("ball", Vector3f(0, 0, 0));
    Step();
    EXPECT_EQ(MessagesOf("zone"), (std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay"}));
    ASSERT_FALSE(RecordedPhysicsMessages().empty());
    EXPECT_EQ(RecordedPhysicsMessages()[0].other, &ball);
    Step();
    EXPECT_EQ(MessagesOf("zone").back(), "OnTriggerStay");
    RecordedPhysicsMessages().clear();
    // The ball is placed outside in one move, so the next step ends the pair: an exit, and no
    // further stay.
    ball.GetGameObjectPtr()->FindTransform()->SetPosition(Vector3f(10, 0, 0));
    Step();
    EXPECT_EQ(MessagesOf("zone"), (std::vector<std::string>{"OnTriggerExit"}));
    EXPECT_TRUE(m_Manager->GetTriggerStayPairs().pairs.empty()) << "the exit erased the pair";
}

TEST_F(CollisionReportsTest, APairWithoutStayListenersStaysInThePlainMapUntilSomeoneListens)
{
    BoxCollider& zone = Trigger("zone", Vector3f(0, 0, 0));
    PhysicsMessageListener& listener = Listen(*zone.GetGameObjectPtr());
    Ball("ball", Vector3f(0, 0, 0));
    Step(2);
    EXPECT_EQ(MessagesOf("zone"), (std::vector<std::string>{"OnTriggerEnter"}));
    EXPECT_EQ(m_Manager->GetTriggerPairs().pairs.size(), 1u);
    // Asking for stay moves the existing pair to the other map at once, before any step. A pair
    // that is already inside does not enter again, so without this move the listener would wait in
    // vain.
    listener.SetInterest(kInterestTriggerStay);
    EXPECT_EQ(m_Manager->GetTriggerStayPairs().pairs.size(), 1u);
    Step();
    EXPECT_EQ(MessagesOf("zone").back(), "OnTriggerStay");
}

TEST_F(CollisionReportsTest, TriggerMessagesReachTheTriggerTheBodyAndAnOtherTriggerOnce)
{
    BoxCollider& zone = Trigger("zone", Vector3f(0, 0, 0));
    Listen(*zone.GetGameObjectPtr());
    // The other collider is a trigger itself, under a body on its parent.
    GameObject& parent = Make("parent", Vector3f(0, 0, 0));
    Add<Rigidbody>(parent);
    Listen(parent);
    GameObject& child = Make("child", Vector3f(0, 0, 0));
    child.FindTransform()->SetParent(parent.FindTransform());
    SphereCollider& sensor = Add<SphereCollider>(child);
    sensor.SetIsTrigger(true);
    Listen(child);
    // A solid collider under the same body.
    GameObject& solid = Make("solid", Vector3f(0, 0, 0));
    solid.FindTransform()->SetParent(parent.FindTransform());
    Add<SphereCollider>(solid);
    Listen(solid);
    // Two pairs arise, zone with sensor and zone with solid. The sensor and the solid collider
    // share a body and must not form a third, or parent and child would count more messages than
    // expected.
    Step();
    const std::vector<std::string> once{"OnTriggerEnter"};
    const std::vector<std::string> twice{"OnTriggerEnter", "OnTriggerEnter"};
    EXPECT_EQ(MessagesOf("zone"), twice) << "one pair with the sensor, one with the solid collider";
    EXPECT_EQ(MessagesOf("parent"), twice) << "the body's game object hears both of its colliders";
    EXPECT_EQ(MessagesOf("child"), once) << "the sensor, a trigger itself, hears the zone";
    EXPECT_TRUE(MessagesOf("solid").empty()) << "a solid collider under a body hears through the body";
}

TEST_F(CollisionReportsTest, ADisabledColliderLeavesItsTriggerWithoutExitAReplacedShapeWithOne)
{
    BoxCollider& zone = Trigger("zone", Vector3f(0, 0, 0));
    Listen(*zone.GetGameObjectPtr(), kInterestTriggerStay);
    SphereCollider& ball = Ball("ball", Vector3f(0, 0, 0));
    Step();
    RecordedPhysicsMessages().clear();
    // Switching off drops the pair without a message, so switching on again counts as a new entry
    // with its own enter.
    ball.SetEnabled(false);
    Step(2);
    EXPECT_TRUE(MessagesOf("zone").empty()) << "a switched-off collider sends no exit";
    EXPECT_TRUE(m_Manager->GetTriggerStayPairs().pairs.empty());

    ball.SetEnabled(true);
    Step();
    EXPECT_EQ(MessagesOf("zone"), (std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay"}));
    RecordedPhysicsMessages().clear();
    // The shape is made anew while the collider stays on: the old pair ends
    // with an exit naming the colliders the map remembered, the new one begins.
    ball.ReCreate();
    Step();
    std::vector<std::string> got = MessagesOf("zone");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "OnTriggerExit");
    EXPECT_EQ(RecordedPhysicsMessages()[0].other, &ball);
    // Just the exit has a fixed place, at the front; the new enter may come anywhere after it.
    EXPECT_NE(std::find(got.begin(), got.end(), "OnTriggerEnter"), got.end());
}

TEST_F(CollisionReportsTest, ContactsAreDeliveredToBothBodiesFoundPersistingAndLost)
{
    GameObject& ground = Make("ground", Vector3f(0, -0.5f, 0));
    Add<BoxCollider>(ground).SetSize(Vector3f(10, 1, 10));
    Listen(ground, kInterestCollisionEnterExit);
    m_Manager->SetGravity(Vector3f(0, -9.81f, 0));
    GameObject& falling = Make("falling", Vector3f(0, 0.6f, 0));
    Add<BoxCollider>(falling);
    Add<Rigidbody>(falling);
    // falling asks for stay alone and still gets the enter before it.
    Listen(falling, kInterestCollisionStay);
    Step(20);
    std::vector<std::string> fallingGot = MessagesOf("falling");
    ASSERT_GE(fallingGot.size(), 2u);
    EXPECT_EQ(fallingGot[0], "OnCollisionEnter");
    EXPECT_EQ(fallingGot[1], "OnCollisionStay");
    std::vector<std::string> groundGot = MessagesOf("ground");
    EXPECT_EQ(groundGot.front(), "OnCollisionEnter") << "the other side hears the same record";
    for (const RecordedPhysicsMessage& message : RecordedPhysicsMessages())
    {
        if (message.message != "OnCollisionEnter")
            continue;
        EXPECT_GT(message.collision.contactCount, 0u);
        EXPECT_LE(message.collision.contactCount, CollisionRecord::kMaxContacts);
        // falling has the one Rigidbody here, so body[1] is set exactly when falling is the second
        // side of the record. flipped has to be true for the receiver on that second side: for
        // falling if body[1] is set, for ground if it is null. Either order of the two is
        // accepted.
        EXPECT_EQ(message.collision.flipped, message.receiver == "falling"
                                                 ? (message.collision.body[1] != nullptr)
                                                 : (message.collision.body[1] == nullptr));
    }
    RecordedPhysicsMessages().clear();
    falling.FindTransform()->SetPosition(Vector3f(0, 5, 0));
    Step();
    EXPECT_EQ(MessagesOf("falling"), (std::vector<std::string>{"OnCollisionExit"}));
}

TEST_F(CollisionReportsTest, AReportOfTwentyPointsKeepsSixteenAndTheirImpulse)
{
    BoxCollider& a = Add<BoxCollider>(Make("a", Vector3f(0, 0, 0)));
    Rigidbody& body = Add<Rigidbody>(*a.GetGameObjectPtr());
    Listen(*a.GetGameObjectPtr());
    BoxCollider& b = StaticBox(Vector3f(0, -1, 0), Vector3f(1, 1, 1));
    body.SetVelocity(Vector3f(0, -2, 0));

    // The report is put together by hand and passed to OnContact without a step, so no contacts
    // from the simulation mix with it. The shapes are fetched after the Rigidbody was added, so
    // they are the current ones.
    physkit::ContactPoint points[20];
    // Point i lies at x = i and has impulse i + 1, so position and sum tell which points were
    // kept: the first 16 give 136, all 20 would give 210.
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
    ASSERT_EQ(m_Manager->GetCollisionRecords().size(), 1u);
    const CollisionRecord& record = m_Manager->GetCollisionRecords()[0];
    EXPECT_EQ(record.contactCount, 16u);
    EXPECT_EQ(record.contacts[15].point.x, 15.0f);
    EXPECT_FLOAT_EQ(record.impulse.y, 136.0f) << "1 + 2 + ... + 16";
    EXPECT_EQ(record.body[0], &body);
    EXPECT_EQ(record.body[1], nullptr) << "a static collider has no body";
    // The body moves at -2 and the static box stands still, so the relative velocity is -2 - 0 =
    // -2.
    EXPECT_NEAR(record.relativeVelocity.y, -2.0f, 1e-4f);

    // A pair that lost a shape is not recorded.
    pair.flags = physkit::kContactPairRemovedShape1;
    m_Manager->OnContact(header, &pair, 1);
    EXPECT_EQ(m_Manager->GetCollisionRecords().size(), 1u);
    // OnContact just collects; this call sends the messages and empties the records. One message
    // results, since a has a listener and b has none.
    m_Manager->ProcessReports();
    ASSERT_EQ(RecordedPhysicsMessages().size(), 1u);
    EXPECT_EQ(RecordedPhysicsMessages()[0].message, "OnCollisionEnter");
    EXPECT_EQ(RecordedPhysicsMessages()[0].collision.contactCount, 16u);
    EXPECT_TRUE(m_Manager->GetCollisionRecords().empty());
}

TEST_F(CollisionReportsTest, ImmediateDestructionIsRefusedInsideTheMessagesAndDeferredWorks)
{
    BoxCollider& zone = Trigger("zone", Vector3f(0, 0, 0));
    Listen(*zone.GetGameObjectPtr());
    Ball("ball", Vector3f(0, 0, 0));
    // The hook captures nothing and reports through a static. A static keeps its value if the test
    // runs again in the same process, hence the separate reset. Finding it true after the step
    // also proves that the hook ran.
    static bool s_Forbidden = false;
    s_Forbidden = false;
    SetPhysicsMessageHook([](const RecordedPhysicsMessage&, PhysicsMessageListener&)
                          { s_Forbidden = IsImmediateDestroyForbidden(); });
    Step();
    EXPECT_TRUE(s_Forbidden);
    EXPECT_FALSE(IsImmediateDestroyForbidden()) << "lifted after the step";
}
