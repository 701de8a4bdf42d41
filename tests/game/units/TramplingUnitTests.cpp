// The trampling unit and the berserker on a real board with Box2D bodies:
// the trample step's reach, guard and layers, the berserker's revival, its
// own wounds and its bounce off barricades, and the blows both deal to
// structures they run into.
#include <gtest/gtest.h>

#include "game/player/AchievementTracker.h"
#include "game/units/TramplingUnits.h"
#include "tests/game/units/UnitKindScene.h"

namespace TramplingUnitTests
{
namespace
{
using game::BerserkerUnit;
using game::TramplingUnit;
using game::Unit;
using GameTests::RecordingDecorator;
using TavroEngine::Vector2;

// Twelve columns by five rows, with the two ends of the route, a and 7, at either side of the
// middle row. With cells 0.24 wide that row's centre lies at 2.5 * 0.24 = 0.6.
const std::vector<std::string> kRoom = {"111111111111", "100000000001", "a00000000007", "100000000001",
                                        "111111111111"};
constexpr float kRow = 0.6f; // the middle row's centre

// Runs one trampler or berserker at a time, or both, against units that stand still, and calls
// Trample and OnCollisionEnter2D by hand so that the number of steps and contacts is exact.
class Trampling : public UnitKindScene
{
protected:
    void SetUp() override
    {
        UnitKindScene::SetUp();
        ASSERT_TRUE(BuildBoard(kRoom, R"([["a", "7"]])"));
        // The unlocked achievements are static and outlive a test, so they are cleared here and
        // again in TearDown; otherwise an unlock from one test would satisfy or spoil the next.
        game::AchievementTracker::s_Unlocked = 0;
        // The hit points go onto the prefabs before anything is spawned, so the units of every
        // test start from them: 200 for the trampler, 100 for the berserker in its first form.
        KindPrefab<TramplingUnit>(2)->maxHP = 200.0f;
        KindPrefab<BerserkerUnit>(3)->maxHP = 100.0f;
    }
    void TearDown() override
    {
        game::AchievementTracker::s_Unlocked = 0;
        UnitKindScene::TearDown();
    }
    // A unit to be run over. Its speed is derived from baseSpeed, so setting baseSpeed to 0 has no
    // effect until the modifiers are recalculated; without that call it could walk out of reach.
    Unit* Victim(float x, float y, int32_t prefab = 0)
    {
        Unit* unit = Spawn(x, y, 0, prefab);
        unit->baseSpeed = 0.0f;
        unit->RecalculateConditionModifiers();
        return unit;
    }
};

// Each trampled unit costs the berserker 2 hit points, so five victims take 5 * 2 = 10 of its 20.
// The flyer stands just as close; had it counted, 8 would be left.
TEST_F(Trampling, ASecondFormBerserkerTramplingFiveUnitsLosesTenHitPoints)
{
    auto* berserker = SpawnKind<BerserkerUnit>(3, 1.2f, kRow);
    // TakeDamage returns whether the unit died. The blow of 1000 far exceeds the 100 hit points,
    // yet the answer is false, because the first form turns into variant 1 with 20 hit points.
    EXPECT_FALSE(berserker->TakeDamage(2, 0, -1, 1000.0f)) << "killed outright in its first form, it revives";
    EXPECT_EQ(berserker->get_Variant(), 1);
    EXPECT_EQ(berserker->get_HP(), 20.0f);
    EXPECT_EQ(berserker->maxHP, 20.0f);
    EXPECT_EQ(RecordingDecorator::Count("rage"), 1);

    // The victims stand between 0.04 and about 0.042 from the berserker, close enough that reach
    // plays no part in the count.
    const Vector2 offsets[] = {Vector2(0.04f, 0.0f), Vector2(-0.04f, 0.0f), Vector2(0.0f, 0.04f),
                               Vector2(0.0f, -0.04f), Vector2(0.03f, 0.03f)};
    std::vector<Unit*> victims;
    for (Vector2 offset : offsets)
        victims.push_back(Victim(1.2f + offset.x, kRow + offset.y));
    Unit* flyer = Victim(1.2f, kRow - 0.02f, 1);
    const float full = victims[0]->get_HP();
    // Trample works on every other call and trampleToggle holds the phase; false makes the very
    // next call one that runs.
    berserker->trampleToggle = false;
    berserker->Trample();
    EXPECT_FLOAT_EQ(berserker->get_HP(), 10.0f);
    for (Unit* victim : victims)
    {
        EXPECT_FLOAT_EQ(victim->get_HP(), full - 2.0f);
        EXPECT_EQ(victim->get_State(), Unit::kKnocked);
    }
    EXPECT_EQ(flyer->get_HP(), full) << "flying units are never trampled";

    // Every other call runs, and a victim is spared for a second.
    for (int i = 0; i < 4; ++i)
    {
        // Two of these four calls run whatever the phase, so the unchanged hit points come from
        // the spared second and not from skipped calls.
        AdvanceClock(kStep);
        berserker->Trample();
    }
    EXPECT_FLOAT_EQ(berserker->get_HP(), 10.0f);
    EXPECT_FLOAT_EQ(victims[0]->get_HP(), full - 2.0f);

    EXPECT_TRUE(berserker->TakeDamage(2, 0, -1, 100.0f)) << "killed in its second form, it dies";
}

// A trampler deals 5 to a victim and may hit the same one again after a hundredth of a second,
// where the berserker deals 2 and waits a second.
TEST_F(Trampling, ATramplerThrowsAndHurtsTheGroundUnitsWithinReachAgainAfterAHundredth)
{
    auto* trampler = SpawnKind<TramplingUnit>(2, 1.2f, kRow);
    Unit* near = Victim(1.3f, kRow);
    // The centres are 1.42 - 1.2 = 0.22 apart. Less the victim's radius of 0.06 that leaves 0.16,
    // just past the reach of 0.14, while the near unit's edge is only 0.04 away.
    Unit* far = Victim(1.42f, kRow); // its circle's edge 0.16 away
    // Both victims come from the same prefab, so this one value serves as the full hit points of
    // either.
    const float full = near->get_HP();
    trampler->trampleToggle = false;
    trampler->Trample();
    EXPECT_FLOAT_EQ(near->get_HP(), full - 5.0f);
    EXPECT_EQ(near->get_State(), Unit::kKnocked);
    EXPECT_EQ(far->get_HP(), full) << "beyond 0.14";
    AdvanceClock(kStep);
    trampler->Trample(); // the off frame
    // The second step brings the toggle back to a running call, and by then more than a hundredth
    // has passed: 5 + 5 = 10 lost.
    AdvanceClock(kStep);
    trampler->Trample();
    EXPECT_FLOAT_EQ(near->get_HP(), full - 10.0f);
    EXPECT_FLOAT_EQ(trampler->get_HP(), trampler->maxHP) << "a trampler does not hurt itself";
}

// The blows run down the 200 hit points: 89 leaves 111 and throws nothing, 95 leaves 16 and throws
// three pieces of each kind, and 50 kills. The achievement must still be locked before that last
// blow.
TEST_F(Trampling, ATramplersHeavyLossThrowsGoreAndItsDeathUnlocksItsAchievement)
{
    auto* trampler = SpawnKind<TramplingUnit>(2, 1.2f, kRow);
    trampler->TakeDamage(2, 0, -1, 89.0f);
    EXPECT_EQ(RecordingDecorator::Count("heavy"), 0);
    trampler->TakeDamage(2, 0, -1, 95.0f);
    EXPECT_EQ(RecordingDecorator::Count("heavy"), 3);
    EXPECT_EQ(RecordingDecorator::Count("gore"), 3);
    EXPECT_FALSE(game::AchievementTracker::IsUnlocked(24));
    EXPECT_TRUE(trampler->TakeDamage(2, 0, -1, 50.0f));
    EXPECT_TRUE(game::AchievementTracker::IsUnlocked(24));
}

TEST_F(Trampling, BothSmashTheStructuresTheyRunIntoUnlessThrown)
{
    auto* trampler = SpawnKind<TramplingUnit>(2, 1.2f, kRow);
    auto* berserker = SpawnKind<BerserkerUnit>(3, 1.6f, kRow);
    Unit* structure = Victim(2.0f, kRow);
    // The maximum is raised first because set_HP cuts its value to maxHP; the other way round the
    // structure would keep its old, lower limit.
    structure->maxHP = 1000.0f;
    structure->set_HP(1000.0f);
    // The layer alone makes this unit a structure to the two chargers; the unit at 2.2 keeps its
    // own layer and is left unhurt.
    structure->get_gameObject()->set_layer(Unit::kStructureLayer);
    trampler->OnCollisionEnter2D(ContactWith(structure));
    EXPECT_FLOAT_EQ(structure->get_HP(), 900.0f);
    berserker->OnCollisionEnter2D(ContactWith(structure));
    EXPECT_FLOAT_EQ(structure->get_HP(), 800.0f);
    // A knocked trampler is being thrown and not charging, so its contact deals nothing and the
    // structure stays at 1000 - 100 - 100 = 800.
    trampler->SetState(Unit::kKnocked);
    trampler->OnCollisionEnter2D(ContactWith(structure));
    EXPECT_FLOAT_EQ(structure->get_HP(), 800.0f);
    // A unit of another layer is no structure.
    Unit* other = Victim(2.2f, kRow);
    const float full = other->get_HP();
    berserker->OnCollisionEnter2D(ContactWith(other));
    EXPECT_EQ(other->get_HP(), full);
}

TEST_F(Trampling, ASecondFormBerserkerBouncesOffABarricadeAtMostOnceATenthAndTurnsMoreThanNinetyDegrees)
{
    // The barricade stands 0.24 to the right of the berserker, one cell, so a velocity of (1, 0)
    // heads straight into it.
    game::Barricade* barricade = StandBarricade(1.44f, kRow);
    // The heading, distance and duration of a bounce are random, so the limits are checked over
    // twenty fixed seeds, which also makes a failure repeatable.
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        Seed(seed);
        auto* berserker = SpawnKind<BerserkerUnit>(3, 1.2f, kRow);
        berserker->OnCollisionEnter2D(ContactWith(barricade));
        EXPECT_EQ(berserker->bounceCooldown, 0.0f) << "no bounce in the first form";
        // The blow revives it in its second form. Velocity and cooldown are set afterwards,
        // because the revival itself starts a charge and the test needs a known course with no
        // cooldown running.
        berserker->TakeDamage(2, 0, -1, 1000.0f);
        berserker->velocity = Vector2(1.0f, 0.0f);
        berserker->bounceCooldown = 0.0f;
        berserker->OnCollisionEnter2D(ContactWith(barricade));
        EXPECT_EQ(berserker->velocity.get_magnitude(), 0.0f);
        EXPECT_FLOAT_EQ(berserker->bounceCooldown, 0.1f);
        // The old course is (1, 0), so the x part of the new unit heading is the cosine of the
        // turn; zero or less means 90 degrees or more.
        const Vector2 heading = (berserker->chargeTarget - berserker->get_Position()).get_normalized();
        EXPECT_LE(heading.x, 1e-5f) << "more than 90 degrees off its course";
        const float reach = (berserker->chargeTarget - berserker->get_Position()).get_magnitude();
        EXPECT_GE(reach, 0.36f - 1e-5f);
        EXPECT_LE(reach, 0.48f + 1e-5f);
        EXPECT_GE(berserker->chargeTime, 3.0f);
        EXPECT_LE(berserker->chargeTime, 4.0f);
        const Vector2 chosen = berserker->chargeTarget;
        // The clock has not moved since the first bounce, so the cooldown still stands at 0.1. The
        // course is restored to make the second contact the same as the first in all but that.
        berserker->velocity = Vector2(1.0f, 0.0f);
        berserker->OnCollisionEnter2D(ContactWith(barricade));
        EXPECT_EQ(berserker->chargeTarget.x, chosen.x) << "the cooldown holds the next bounce";
        // Clears the spot, so that the next seed starts with a single berserker at 1.2.
        berserker->Kill(Unit::kReplaced);
    }
}

TEST_F(Trampling, ABerserkerRaisesDustAndOnceRevivedChargesToANewPointWhenItReachesItsTarget)
{
    auto* berserker = SpawnKind<BerserkerUnit>(3, 1.2f, kRow);
    // Twenty frames of 0.02 s make 0.4 s, longer than the longest gap of 0.3 s, so at least one
    // puff is certain for any random draw.
    Frames(20);
    EXPECT_GT(RecordingDecorator::Count("dust"), 0) << "a puff every 0.1 to 0.3 s";
    berserker->TakeDamage(2, 0, -1, 1000.0f);
    ASSERT_GT(berserker->chargeTime, 0.0f) << "the charge routine picks a target at once";
    const Vector2 first = berserker->chargeTarget;
    Frames(3);
    EXPECT_EQ(berserker->chargeTarget.x, first.x);
    // Reaching its target ends the charge: the routine picks the next.
    berserker->chargeTarget = berserker->get_Position();
    // One frame is enough, since the berserker already stands on its target. The distance was 0
    // before it, so more than 0.3 afterwards can only come from a fresh pick.
    Frame();
    EXPECT_GT(berserker->chargeTime, 2.9f);
    EXPECT_GT((berserker->chargeTarget - berserker->get_Position()).get_magnitude(), 0.3f);
}

} // namespace
} // namespace TramplingUnitTests
