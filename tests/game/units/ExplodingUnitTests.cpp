// The exploding unit and the bomber on a real board with Box2D bodies and
// barricades: the blasts of an ordinary death and no others, the death
// against a barricade when thrown, and the bomber's choice of a barricade in
// sight, its walk there, and the re-check that gives up one out of sight.
#include <gtest/gtest.h>

#include "game/hud/MarkerManager.h"
#include "game/units/ExplodingUnits.h"
#include "tests/game/units/UnitKindScene.h"

namespace ExplodingUnitTests
{
namespace
{
using game::BomberUnit;
using game::ExplodingUnit;
using game::Unit;
using GameTests::RecordingDecorator;
using TavroEngine::Object;
using TavroEngine::Vector2;

const std::vector<std::string> kRoom = {"111111111111", "100000000001", "100000000001", "a00000000007",
                                        "100000000001", "100000000001", "111111111111"};
// The centre of the middle row, the one with the a and the 7: with cells 0.24 wide, 3.5 * 0.24 =
// 0.84.
constexpr float kRow = 0.84f;

// Prefab 2 explodes and 3 is the bomber; prefab 1, used below as the flyer, comes from the base
// scene. Explosions, icons and reported deaths are read back from recorders.
class Exploding : public UnitKindScene
{
protected:
    void SetUp() override
    {
        UnitKindScene::SetUp();
        ASSERT_TRUE(BuildBoard(kRoom, R"([["a", "7"]])"));
        KindPrefab<ExplodingUnit>(2);
        KindPrefab<BomberUnit>(3);
    }
    void TearDown() override
    {
        // The instance is static and would outlive the scene's objects. It must be null again for
        // the next test, since one of them counts on there being no marker manager.
        game::MarkerManager::Instance = nullptr;
        UnitKindScene::TearDown();
    }
    Unit* Bystander(float x, float y, int32_t prefab = 0)
    {
        Unit* unit = Spawn(x, y, 0, prefab);
        Hold(unit);
        return unit;
    }
    static void Hold(Unit* unit)
    {
        unit->baseSpeed = 0.0f;
        unit->RecalculateConditionModifiers();
    }
    static bool Broken(game::Barricade* barricade) { return barricade->destroyed; }
};

TEST_F(Exploding, AnOrdinaryDeathHurtsTheGroundUnitsAndWearsTheBarricadesNearItAndNoOtherDeathDoes)
{
    auto* unit = SpawnKind<ExplodingUnit>(2, 1.2f, kRow);
    Hold(unit);
    // Distances from the blast at 1.2: near 0.24, far 0.5, the flyer only 0.1, the close barricade
    // 0.3 and the other 0.5. The flyer is spared for flying, far and away by distance.
    Unit* near = Bystander(1.44f, kRow);
    Unit* far = Bystander(1.7f, kRow);
    Unit* flyer = Bystander(1.2f, kRow + 0.1f, 1);
    game::Barricade* close = StandBarricade(1.2f, kRow + 0.3f);
    game::Barricade* away = StandBarricade(1.2f, kRow - 0.5f);
    Frame();
    const float full = near->get_HP();
    // The blast happens inside Kill: no frame runs before the checks.
    unit->Kill(Unit::kKilled);
    EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 1);
    EXPECT_FLOAT_EQ(near->get_HP(), full - 2.0f);
    EXPECT_EQ(near->get_State(), Unit::kWalking) << "its blast only hurts";
    EXPECT_EQ(far->get_HP(), full);
    EXPECT_EQ(flyer->get_HP(), full);
    EXPECT_TRUE(Broken(close));
    EXPECT_FALSE(Broken(away));

    for (int32_t reason : {Unit::kFell, Unit::kEscaped, Unit::kBuriedByBarricade, Unit::kReleased,
                           Unit::kOffFloor, Unit::kReplaced, Unit::kThrownAgainstImpact})
    {
        // Each dies about 0.1 from near, so a blast for the wrong reason would cost it 2 more
        // health as well as raise the count.
        auto* other = SpawnKind<ExplodingUnit>(2, 1.44f, kRow + 0.1f);
        other->Kill(reason);
    }
    EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 1);
    EXPECT_FLOAT_EQ(near->get_HP(), full - 2.0f);
}

TEST_F(Exploding, AnExplodingUnitThrownAgainstABarricadeDiesAtTheTouch)
{
    game::Barricade* barricade = StandBarricade(1.68f, kRow, 3);
    auto* unit = SpawnKind<ExplodingUnit>(2, 1.2f, kRow);
    Unit* other = Bystander(1.0f, kRow);
    // The contacts are handed in directly and no frame runs, so only the unit's state and the
    // thing touched can decide the outcome.
    unit->OnCollisionEnter2D(ContactWith(barricade));
    EXPECT_FALSE(unit->get_IsDead()) << "walking into one does nothing";
    unit->ApplyKnockback(1.0f, 0.0f, 10.0f, 0.0f);
    ASSERT_EQ(unit->get_State(), Unit::kKnocked);
    unit->OnCollisionEnter2D(ContactWith(other));
    EXPECT_FALSE(unit->get_IsDead()) << "thrown into a unit";
    unit->OnCollisionEnter2D(ContactWith(barricade));
    EXPECT_TRUE(unit->get_IsDead());
    // The touch is reported as an ordinary killing, the reason that sets off the blast.
    EXPECT_EQ(GameTests::RecordingFlow::s_Reports.back().reason, Unit::kKilled);
    EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 1);
}

TEST_F(Exploding, ABomberMarksTheBarricadeItCanSeeWalksThereAndBlowsUp)
{
    auto* markers = MakeGameObject("Markers")->AddComponent<game::MarkerManager>();
    game::MarkerManager::Instance = markers;
    game::GameFlowManager::Instance->battleStarted = true; // markers are made only in a battle
    // Two barricades in a line: the far one hides behind the near one.
    game::Barricade* nearer = StandBarricade(1.56f, kRow);
    game::Barricade* behind = StandBarricade(1.9f, kRow);
    // The barricades must be in the scene before the bomber, which searches as it starts.
    Frame();
    auto* bomber = SpawnKind<BomberUnit>(3, 1.36f, kRow);
    ASSERT_NE(bomber->targetBarricade, nullptr) << "the search runs at start";
    EXPECT_EQ(bomber->targetBarricade, nearer);
    EXPECT_NE(bomber->targetBarricade, behind);
    EXPECT_EQ(bomber->markerId, 0);
    EXPECT_EQ(RecordingDecorator::Count("icon"), 1);
    Unit* near = Bystander(1.3f, kRow + 0.1f);
    const float full = near->get_HP();
    // The limit of 100 frames ends the loop if the bomber does not arrive; the assertion after it
    // then fails before the last report is taken for the bomber's.
    for (int i = 0; i < 100 && !bomber->get_IsDead(); ++i)
        Frame();
    ASSERT_TRUE(bomber->get_IsDead());
    EXPECT_EQ(GameTests::RecordingFlow::s_Reports.back().reason, Unit::kKilled);
    EXPECT_TRUE(Broken(nearer));
    EXPECT_FALSE(Broken(behind));
    EXPECT_FLOAT_EQ(near->get_HP(), full - 2.0f);
    EXPECT_EQ(near->get_State(), Unit::kKnocked) << "the bomber's blast throws";
}

TEST_F(Exploding, ABomberGivesUpABarricadeThatIsHiddenOrBrokenAndWalksItsRouteAgain)
{
    game::Barricade* target = StandBarricade(1.8f, kRow);
    Frame();
    auto* bomber = SpawnKind<BomberUnit>(3, 1.36f, kRow);
    // Held, so that only what stands between it and the barricade changes, not the distance of
    // 0.44.
    Hold(bomber);
    ASSERT_EQ(bomber->targetBarricade, target);
    EXPECT_EQ(bomber->markerId, -1) << "no marker without a marker manager";
    // Another barricade (untagged) comes between them.
    game::Barricade* screen = StandBarricade(1.56f, kRow);
    // Without the tag it blocks the view but is not itself taken as a target.
    screen->get_gameObject()->set_tag(System::String::New("Untagged"));
    // The sight check need not answer at once; 30 frames give it time to come round.
    Frames(30);
    EXPECT_EQ(bomber->targetBarricade, nullptr) << "out of sight, given up";
    EXPECT_EQ(bomber->targetBarricadeCollider, nullptr);
    Object::Destroy(screen->get_gameObject());
    Frames(30);
    ASSERT_EQ(bomber->targetBarricade, target) << "in sight again";
    Object::Destroy(target->get_gameObject());
    Frames(2);
    EXPECT_EQ(bomber->targetBarricade, nullptr);
    EXPECT_FALSE(bomber->get_IsDead());
}

TEST_F(Exploding, ABomberThatDiesOtherwiseDoesNotExplode)
{
    StandBarricade(1.56f, kRow);
    Frame();
    auto* bomber = SpawnKind<BomberUnit>(3, 1.36f, kRow);
    bomber->Kill(Unit::kFell);
    EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 0);
}

TEST_F(Exploding, ThrownIntoABarricadeOnTheBoardItDiesAtTheContactTheEngineReports)
{
    game::Barricade* barricade = StandBarricade(1.68f, kRow);
    Frame();
    auto* unit = SpawnKind<ExplodingUnit>(2, 1.2f, kRow);
    Frame();
    // Nothing calls the contact handler by hand here: the throw must carry the body into the
    // barricade and the physics must report the touch.
    unit->ApplyKnockback(1.0f, 0.0f, 100.0f, 0.0f);
    int frames = 0;
    for (; frames < 50 && !unit->get_IsDead(); ++frames)
        Frame();
    ASSERT_TRUE(unit->get_IsDead());
    // The unit's centre must stay more than 0.1 short of the barricade's, so the death comes on
    // contact and not after passing into it.
    EXPECT_LT(unit->get_X(), 1.68f - 0.1f) << "at the barricade's face";
    EXPECT_EQ(GameTests::RecordingFlow::s_Reports.back().reason, Unit::kKilled);
    EXPECT_TRUE(Broken(barricade)) << "its blast wore the barricade down";
}

TEST_F(Exploding, ABomberThatFindsABarricadeAgainRestartsItsOwnMarker)
{
    auto* markers = MakeGameObject("Markers")->AddComponent<game::MarkerManager>();
    game::MarkerManager::Instance = markers;
    game::GameFlowManager::Instance->battleStarted = true; // markers are made only in a battle
    game::Barricade* target = StandBarricade(1.8f, kRow);
    Frame();
    auto* bomber = SpawnKind<BomberUnit>(3, 1.36f, kRow);
    Hold(bomber);
    ASSERT_EQ(bomber->targetBarricade, target);
    EXPECT_EQ(bomber->markerId, 0);
    game::Barricade* screen = StandBarricade(1.56f, kRow);
    screen->get_gameObject()->set_tag(System::String::New("Untagged"));
    Frames(30);
    ASSERT_EQ(bomber->targetBarricade, nullptr);
    Object::Destroy(screen->get_gameObject());
    Frames(30);
    ASSERT_EQ(bomber->targetBarricade, target);
    EXPECT_EQ(bomber->markerId, 0) << "the same marker, restarted";
    EXPECT_EQ(markers->nextId, 1) << "no second marker";
    // One icon for the first sight and one for the second, while nextId stays 1: the marker kept
    // from the first time is shown again.
    EXPECT_EQ(RecordingDecorator::Count("icon"), 2);
}

} // namespace
} // namespace ExplodingUnitTests
