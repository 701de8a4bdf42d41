/*
 * Steps scenes with a filter function of their own and checks which touches are solved and which
 * are reported. The filter function picks the events wanted for a pair, the scene passes those to
 * the recorder in the course of a step, and the test reads the recorder afterwards. Both functions
 * are part of the scene description, so the tests replace the scene made by KitTest rather than
 * change it.
 */
#include "tests/platform/physics3d/KitFixture.h"

using namespace physkit;

namespace
{
// Asks for entry and exit alone when either shape is a trigger; other pairs are solved and report
// every stage of the touch with its points.
uint16_t ReportEverything(uint32_t attributes0, const FilterData&, uint32_t attributes1, const FilterData&,
                          uint16_t& pairFlags)
{
    if ((attributes0 | attributes1) & kFilterAttributeTrigger)
        pairFlags = kPairNotifyTouchFound | kPairNotifyTouchLost;
    else
        pairFlags = kPairSolveContact | kPairDetectDiscreteContact | kPairNotifyTouchFound |
                    kPairNotifyTouchPersists | kPairNotifyTouchLost | kPairNotifyContactPoints;
    return kFilterDefault;
}

// One marked shape is enough to drop the pair. The flags are then left as they were, since the
// pair is not processed.
uint16_t SuppressWord2(uint32_t, const FilterData& data0, uint32_t, const FilterData& data1,
                       uint16_t& pairFlags)
{
    if ((data0.word2 | data1.word2) & 16)
        return kFilterSuppress;
    pairFlags = kPairSolveContact | kPairDetectDiscreteContact;
    return kFilterDefault;
}

// Keeps copies of what the scene reports. contacts and points grow together, so the same index in
// both means the same pair.
struct Recorder : SimulationEventCallback
{
    void OnTrigger(const TriggerPair* pairs, uint32_t count) override
    {
        triggers.insert(triggers.end(), pairs, pairs + count);
    }
    void OnContact(const ContactPairHeader&, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            contacts.push_back(pairs[i]);
            // The points live only for the call.
            std::vector<ContactPoint> copied(pairs[i].pointCount);
            // Cut to the number of points really extracted, which lets a test compare it with
            // pointCount.
            copied.resize(pairs[i].ExtractContacts(copied.data(), uint32_t(copied.size())));
            points.push_back(copied);
        }
    }
    std::vector<TriggerPair> triggers;
    std::vector<ContactPair> contacts;
    std::vector<std::vector<ContactPoint>> points;
};
} // namespace

class KitReportTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The new scene takes the place of the old one in m_Scene, so the base teardown releases
        // it. The recorder is a member and outlives that.
        m_Scene->Release();
        SceneDesc desc;
        desc.cpuDispatcher = &m_Dispatcher;
        desc.filterShader = &ReportEverything;
        desc.eventCallback = &m_Recorder;
        m_Scene = m_Physics->CreateScene(desc);
    }
    Recorder m_Recorder;
};

TEST_F(KitReportTest, ContactsAreFoundPersistAndAreLostWithTheRemovedShape)
{
    RigidStatic* ground = AddStaticBox({0, -0.5f, 0}, {5, 0.5f, 5});
    // The box starts 0.1 above the ground, whose top is at y = 0, so the touch begins during the
    // run: found once, then persisting for the rest of the 30 steps.
    RigidDynamic* box = AddDynamic({0, 0.6f, 0}, Geometry::Box({0.5f, 0.5f, 0.5f}));
    Shape* boxShape;
    box->GetShapes(&boxShape, 1);
    int found = 0, persists = 0;
    for (int i = 0; i < 30; ++i)
        Step();
    for (size_t i = 0; i < m_Recorder.contacts.size(); ++i)
    {
        const ContactPair& pair = m_Recorder.contacts[i];
        found += pair.events == kPairNotifyTouchFound;
        persists += pair.events == kPairNotifyTouchPersists;
        ASSERT_GT(pair.pointCount, 0u);
        ASSERT_EQ(m_Recorder.points[i].size(), pair.pointCount);
        const ContactPoint& point = m_Recorder.points[i][0];
        // The normal points from shape 1 to shape 0.
        float up = pair.shapes[0] == boxShape ? 1.0f : -1.0f;
        EXPECT_NEAR(point.normal.y, up, 1e-3f);
    }
    EXPECT_EQ(found, 1);
    EXPECT_GT(persists, 20);
    // Emptied so that entry 0 below comes from the step after the shape is detached.
    m_Recorder.contacts.clear();
    m_Recorder.points.clear();
    Shape* groundShape;
    ground->GetShapes(&groundShape, 1);
    ground->DetachShape(groundShape);
    Step();
    ASSERT_FALSE(m_Recorder.contacts.empty());
    EXPECT_EQ(m_Recorder.contacts[0].events, kPairNotifyTouchLost);
    // The ground may be either shape of the pair, so either flag will do.
    EXPECT_NE(m_Recorder.contacts[0].flags & (kContactPairRemovedShape0 | kContactPairRemovedShape1), 0);
}

TEST_F(KitReportTest, ATriggerReportsEntryAndExitAndNoContact)
{
    RigidStatic* zone = m_Physics->CreateRigidStatic(Pose{{}, {0, 0, 0}});
    // Built by hand because AddStaticBox makes solid shapes. The zone spans y from -1 to 1, and
    // the ball enters when its centre is near 1.25 and leaves near -1.25, which gives two events.
    zone->CreateShape(Geometry::Box({1, 1, 1}), nullptr, kShapeTrigger | kShapeSceneQuery);
    m_Scene->AddActor(*zone);
    m_Owned.push_back(zone);
    RigidDynamic* ball = AddDynamic({0, 3, 0}, Geometry::Sphere(0.25f));
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_LT(ball->GetGlobalPose().p.y, -3.0f) << "a trigger stops nothing";
    ASSERT_EQ(m_Recorder.triggers.size(), 2u);
    EXPECT_EQ(m_Recorder.triggers[0].status, kPairNotifyTouchFound);
    EXPECT_EQ(m_Recorder.triggers[0].triggerActor, zone);
    EXPECT_EQ(m_Recorder.triggers[0].otherActor, ball);
    EXPECT_EQ(m_Recorder.triggers[1].status, kPairNotifyTouchLost);
    EXPECT_TRUE(m_Recorder.contacts.empty());
}

TEST_F(KitTest, TheFilterFunctionSuppressesPairs)
{
    m_Scene->Release();
    SceneDesc desc;
    desc.cpuDispatcher = &m_Dispatcher;
    desc.filterShader = &SuppressWord2;
    m_Scene = m_Physics->CreateScene(desc);
    AddStaticBox({0, -0.5f, 0}, {5, 0.5f, 5});
    RigidDynamic* ghost = AddDynamic({0, 1, 0}, Geometry::Sphere(0.5f));
    Shape* shape;
    ghost->GetShapes(&shape, 1);
    FilterData data;
    // The bit SuppressWord2 tests. It is set before the first step, so the pair is never solved.
    data.word2 = 16;
    shape->SetSimulationFilterData(data);
    for (int i = 0; i < 50; ++i)
        Step();
    // A ball stopped by the ground would rest at y = 0.5.
    EXPECT_LT(ghost->GetGlobalPose().p.y, -1.0f);
}
