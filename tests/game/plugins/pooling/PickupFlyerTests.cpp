// The pickup flyer: its launch, its curve on game time, and its arrival at
// a target that may be gone, back into the effects pool.
#include <gtest/gtest.h>

#include <cmath>

#include "game/plugins/pooling/PickupFlyer.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/plugins/sound/SoundSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace PickupFlyerTests
{

// A collecting target that counts what it received.
class FakeCollector final : public TavroEngine::PravikBehaviour, public game::IPickupTarget
{
    PRAVIK_OBJECT(FakeCollector, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    TavroEngine::Vector2 GetPickupPosition() override { return TavroEngine::Vector2(4.0f, 2.0f); }
    // The engine's own truth test is used instead of a flag, so the answer turns false by itself
    // once the collector has been destroyed.
    bool IsPickupTargetAlive() override { return TavroEngine::Object::op_Implicit(this); }
    void ReceivePickup() override { ++received; }
    // There is no initializer here. The tests that read it without resetting it rely on a new
    // object starting at zero.
    int32_t received;
};

namespace
{
const pravik::ClassGetter kCollectorInterfaces[] = {&pravik::ClassOf<game::IPickupTarget>};
pravik::MethodInfo kCollectorMethods[] = {PRAVIK_CTOR(FakeCollector, game::kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(FakeCollector, {.image = game::kGameImage,
                                    .nameSpace = "PickupFlyerTests",
                                    .name = "FakeCollector",
                                    .interfaces = kCollectorInterfaces,
                                    .methods = kCollectorMethods});

namespace
{
using game::PickupFlyer;
using game::PoolRegistry;
using game::SpawnReserve;
using TavroEngine::GameObject;
using TavroEngine::Transform;

class Flyers : public SoundSceneTest
{
protected:
    void SetUp() override
    {
        SoundSceneTest::SetUp();
        // The registry is static and outlives a test, so it is emptied before the pool is made; a
        // pool left under the same name would keep the new one from registering.
        PoolRegistry::s_Pools = nullptr;
        m_Pool = MakeGameObject("EffectsPool")->AddComponent<SpawnReserve>();
        m_Prefab = MakeGameObject("Coin");
        m_Prefab->AddComponent<PickupFlyer>();
        m_Collector = MakeGameObject("Chest")->AddComponent<FakeCollector>();
    }
    void TearDown() override
    {
        // The scene goes first because a destroyed pool takes itself out of the registry. The
        // reset after it drops whatever is left, so the next test starts with none.
        SoundSceneTest::TearDown();
        PoolRegistry::s_Pools = nullptr;
    }
    // Spawns through the pool, so the flyer is one the pool accepts back. Its starting place comes
    // from Launch, as Spawn is given no position.
    PickupFlyer* Launched(float x, float y)
    {
        Transform* instance = m_Pool->Spawn(m_Prefab->get_transform());
        PickupFlyer* flyer = instance->GetComponent<PickupFlyer>();
        flyer->Launch(m_Collector, x, y);
        return flyer;
    }

    // A frame as the engine runs it for the flyer: its Update while it is
    // active, on the frame's time.
    void Fly(PickupFlyer* flyer, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            Frame();
            // Checked anew each frame, because a flyer switches off on arrival. From then on only
            // the clock moves, as it would in the engine.
            if (flyer->get_gameObject()->get_activeInHierarchy())
                flyer->Update();
        }
    }

    SpawnReserve* m_Pool = nullptr;
    GameObject* m_Prefab = nullptr;
    FakeCollector* m_Collector = nullptr;
};

TEST_F(Flyers, AFlyerStartsAtItsLaunchPointAndCreditsItsTargetOnceWithinItsFlightBackInThePool)
{
    ASSERT_STREQ(m_Pool->poolName->ToUtf8().c_str(), PickupFlyer::kEffectsPoolName);
    // The pool hands the same put-away flyer out again, so every round after the first checks that
    // Launch clears what the previous flight left behind.
    for (int round = 0; round < 5; ++round)
    {
        m_Collector->received = 0;
        PickupFlyer* flyer = Launched(1.0f, -1.0f);
        Transform* at = flyer->get_transform();
        EXPECT_EQ(at->get_position().x, 1.0f);
        EXPECT_EQ(at->get_position().y, -1.0f);
        EXPECT_GE(flyer->duration, 0.8f);
        EXPECT_LE(flyer->duration, 1.2f);
        EXPECT_LE(std::abs(flyer->controlPoint.x - 1.0f), 0.5f);
        EXPECT_LE(std::abs(flyer->controlPoint.y + 1.0f), 0.5f);
        EXPECT_EQ(flyer->endPoint.x, 4.0f);
        double flown = 0;
        // The 2 second bound ends the loop for a flyer that never arrives, so the checks below
        // fail instead of the test hanging.
        while (m_Pool->IsSpawned(at) && flown < 2.0)
        {
            float before = at->get_position().x;
            Fly(flyer);
            flown += 0.02;
            if (m_Pool->IsSpawned(at))
            {
                // The control point may lie up to 0.5 to the left of the start, so x may fall a
                // little before it rises towards 4.
                EXPECT_GE(at->get_position().x, before - 0.5f);
            }
        }
        // Arrival is seen in whole frames: a duration of 0.81 ends on frame 41, at 0.82. The upper
        // bound is the longest flight of 1.2 plus one frame of 0.02.
        EXPECT_GT(flown, flyer->duration - 0.02);
        EXPECT_LE(flown, 1.22) << "within the longest flight";
        EXPECT_EQ(m_Collector->received, 1);
        EXPECT_FALSE(flyer->get_gameObject()->get_activeSelf());
        EXPECT_EQ(at->get_parent(), m_Pool->get_transform());
        EXPECT_GT(at->get_position().x, 3.9f) << "evaluated at or past the end on the arrival frame";
        Fly(flyer, 10);
        EXPECT_EQ(m_Collector->received, 1);
    }
}

TEST_F(Flyers, AGoneTargetIsNotCreditedAndAStoppedClockNeverArrives)
{
    PickupFlyer* flyer = Launched(0.0f, 0.0f);
    SetTimeScale(0.0f);
    // 100 frames of 0.02 make 2 seconds, more than the longest flight of 1.2, so a flyer on
    // unscaled time would have arrived by now.
    Fly(flyer, 100);
    EXPECT_TRUE(m_Pool->IsSpawned(flyer->get_transform())) << "game time stood still";
    SetTimeScale(1.0f);
    TavroEngine::Object::DestroyImmediate(m_Collector);
    // 70 frames make 1.4 seconds, enough for any flight to end.
    Fly(flyer, 70);
    EXPECT_EQ(m_Collector->received, 0);
    EXPECT_FALSE(m_Pool->IsSpawned(flyer->get_transform())) << "put away all the same";
}

TEST_F(Flyers, AFlyerThatCannotGoBackCreditsOnceAndStops)
{
    // Made by hand and not spawned, so the pool refuses it on arrival. Unless the flyer then
    // switches itself off, each later frame would credit the target and report again.
    PickupFlyer* flyer = MakeGameObject("Stray")->AddComponent<PickupFlyer>();
    flyer->Launch(m_Collector, 0.0f, 0.0f);
    ReportCapture reports;
    Fly(flyer, 70);
    EXPECT_EQ(m_Collector->received, 1) << "credited once, not every frame";
    EXPECT_FALSE(flyer->get_gameObject()->get_activeSelf()) << "switched off when the pool refused it";
    EXPECT_EQ(reports.CountContaining("is not part of this pool"), 1);
}

} // namespace
} // namespace PickupFlyerTests
