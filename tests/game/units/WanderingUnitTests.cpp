// The wandering unit on a real board with Box2D bodies: its pauses and
// walks, the turn between walks, priming and the explosion, the population
// count, and a barricade ending a walk.
#include <gtest/gtest.h>

#include <cmath>

#include "game/units/WanderingUnit.h"
#include "tests/game/units/UnitKindScene.h"

namespace WanderingUnitTests
{
namespace
{
using game::Unit;
using game::WanderingUnit;
using GameTests::RecordingDecorator;
using TavroEngine::Vector2;

// The ring of 1 closes the room; the floor above and below the middle reaches 2.5 tiles, or 0.6,
// which is more than the longest walk of 0.48.
const std::vector<std::string> kRoom = {"111111111111", "100000000001", "100000000001", "a00000000007",
                                        "100000000001", "100000000001", "111111111111"};
// Half of twelve columns and half of seven rows at 0.24 a tile: 6 * 0.24 = 1.44 and 3.5 * 0.24 =
// 0.84.
const Vector2 kMiddle(1.44f, 0.84f);

class Wandering : public UnitKindScene
{
protected:
    void SetUp() override
    {
        UnitKindScene::SetUp();
        ASSERT_TRUE(BuildBoard(kRoom, R"([["a", "7"]])"));
        // The population is a static count that outlives a test, so it is zeroed at both ends of
        // one; a unit left alive by an earlier test would otherwise shift the counts expected
        // here.
        WanderingUnit::set_Population(0);
        KindPrefab<WanderingUnit>(2);
    }
    void TearDown() override
    {
        WanderingUnit::set_Population(0);
        UnitKindScene::TearDown();
    }
    WanderingUnit* Wanderer(Vector2 at = kMiddle) { return SpawnKind<WanderingUnit>(2, at.x, at.y); }
    Unit* Bystander(float x, float y)
    {
        Unit* unit = Spawn(x, y);
        // A bystander must keep its distance from the blast, so its base speed is zero, and the
        // modifiers are recalculated after that change, not before.
        unit->baseSpeed = 0.0f;
        unit->RecalculateConditionModifiers();
        return unit;
    }
};

TEST_F(Wandering, ItPausesWalksShortlyTowardANearPointAndTurnsMoreThanNinetyDegreesBetweenWalks)
{
    WanderingUnit* unit = Wanderer();
    EXPECT_EQ(unit->get_State(), Unit::kGuarding);
    EXPECT_GE(unit->wanderTimer, 0.75f);
    EXPECT_LE(unit->wanderTimer, 1.25f);
    EXPECT_EQ(WanderingUnit::get_Population(), 1);

    int32_t state = unit->get_State();
    float since = 0.0f;
    int walks = 0, pauses = 0;
    Vector2 previous = Vector2::get_zero();
    // The frame limit ends the loop even if the unit stops changing state; the check for five
    // walks after it then fails.
    for (int frame = 0; frame < 600 && walks < 5; ++frame)
    {
        Frame();
        since += kStep;
        if (unit->get_State() == state)
            continue;
        if (unit->get_State() == Unit::kWalking)
        {
            // The pause just ended (the first one from the start).
            EXPECT_GE(since, 0.75f - 1e-4f) << "pause " << pauses;
            // A change is seen at the end of a frame, so a pause may measure one step too long;
            // 1e-4 covers the float sum of the steps.
            EXPECT_LE(since, 1.25f + kStep + 1e-4f) << "pause " << pauses;
            ++pauses;
            // Measured on the frame the walk starts, when the unit may already have moved a
            // little, hence the 0.01 of slack on both ends.
            const float reach = (unit->wanderTarget - unit->get_Position()).get_magnitude();
            EXPECT_GE(reach, 0.36f - 0.01f);
            EXPECT_LE(reach, 0.48f + 0.01f);
            if (walks > 0)
            {
                // A dot product of zero or less means at least 90 degrees between two directions;
                // the first walk has no earlier one to compare with.
                EXPECT_LE(Vector2::Dot(previous, unit->lastWanderDirection), 1e-5f) << "walk " << walks;
            }
            previous = unit->lastWanderDirection;
            ++walks;
        }
        else
        {
            EXPECT_EQ(unit->get_State(), Unit::kGuarding);
            EXPECT_GE(since, 0.3f - 1e-4f);
            EXPECT_LE(since, 0.35f + 2 * kStep + 1e-4f);
        }
        state = unit->get_State();
        since = 0.0f;
    }
    EXPECT_EQ(walks, 5);
    EXPECT_EQ(unit->walkCount, 0) << "only primed wanderers count their walks";
}

TEST_F(Wandering, APrimedWandererExplodesWhenItStartsItsThirdOrFourthWalk)
{
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        Seed(seed);
        RecordingDecorator::s_Shown.clear();
        WanderingUnit* unit = Wanderer();
        unit->Prime();
        EXPECT_EQ(unit->baseTint.x, 0.5f);
        EXPECT_EQ(unit->tint.x, 0.5f);
        EXPECT_EQ(unit->tint.y, 0.0f);
        ASSERT_TRUE(unit->primeLimit == 3 || unit->primeLimit == 4) << unit->primeLimit;
        int starts = 0;
        int32_t state = unit->get_State();
        for (int frame = 0; frame < 1000 && !unit->get_IsDead(); ++frame)
        {
            Frame();
            // Leaves before the count, so the walk that kills is not a start: with a limit of 3
            // the loop counts 2 while walkCount reaches 3.
            if (unit->get_IsDead())
                break;
            if (unit->get_State() != state && unit->get_State() == Unit::kWalking)
                ++starts;
            state = unit->get_State();
        }
        ASSERT_TRUE(unit->get_IsDead()) << seed;
        EXPECT_EQ(starts, unit->primeLimit - 1) << "it dies as it starts walk " << unit->primeLimit;
        EXPECT_EQ(unit->walkCount, unit->primeLimit);
        EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 1);
        EXPECT_EQ(GameTests::RecordingFlow::s_Reports.back().reason, Unit::kKilled);
        Frame();
    }
    EXPECT_EQ(WanderingUnit::get_Population(), 0);
}

TEST_F(Wandering, APrimedWandererKilledByATrapExplodesAtOnceAndOneRemovedOtherwiseDoesNot)
{
    WanderingUnit* primed = Wanderer();
    primed->Prime();
    Unit* near = Bystander(kMiddle.x + 0.2f, kMiddle.y);
    Unit* far = Bystander(kMiddle.x + 0.5f, kMiddle.y);
    // Closer to the blast than the near bystander, so distance cannot be what spares it.
    Unit* flyer = Spawn(kMiddle.x, kMiddle.y + 0.1f, 0, 1);
    const float full = near->get_HP();
    EXPECT_EQ(WanderingUnit::get_Population(), 1);
    // No frame runs between the hit and the checks, so the explosion has to happen inside this
    // call.
    primed->TakeDamage(2, 0, 5, 1000.0f);
    EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 1);
    EXPECT_FLOAT_EQ(near->get_HP(), full - 2.0f);
    EXPECT_EQ(far->get_HP(), full);
    EXPECT_EQ(flyer->get_HP(), full) << "only ground units";
    EXPECT_EQ(WanderingUnit::get_Population(), 0);

    for (int32_t reason : {Unit::kFell, Unit::kEscaped, Unit::kReplaced, Unit::kThrownAgainstImpact})
    {
        WanderingUnit* unit = Wanderer();
        unit->Prime();
        unit->Kill(reason);
        EXPECT_EQ(WanderingUnit::get_Population(), 0) << reason;
    }
    // Four more primed units died at the same spot, yet the explosion count and the near unit's
    // health are those of the first blast.
    EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 1);
    EXPECT_FLOAT_EQ(near->get_HP(), full - 2.0f);

    WanderingUnit* plain = Wanderer();
    plain->TakeDamage(2, 0, 5, 1000.0f);
    EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 1) << "an unprimed one never explodes";
    EXPECT_EQ(WanderingUnit::get_Population(), 0);
}

TEST_F(Wandering, ABarricadeEndsAWalk)
{
    game::Barricade* barricade = StandBarricade(kMiddle.x + 0.24f, kMiddle.y);
    WanderingUnit* unit = Wanderer();
    unit->OnCollisionEnter2D(ContactWith(barricade));
    EXPECT_GT(unit->wanderTimer, 0.5f) << "a pause goes on";
    unit->SetState(Unit::kWalking);
    unit->wanderTimer = 0.3f;
    Unit* other = Bystander(kMiddle.x - 0.3f, kMiddle.y);
    unit->OnCollisionEnter2D(ContactWith(other));
    EXPECT_EQ(unit->wanderTimer, 0.3f) << "a unit is no barricade";
    unit->OnCollisionEnter2D(ContactWith(barricade));
    EXPECT_EQ(unit->wanderTimer, 0.0f);
    // The collision clears the timer; the change of state is looked for one frame later.
    Frame();
    EXPECT_EQ(unit->get_State(), Unit::kGuarding);
}

} // namespace
} // namespace WanderingUnitTests
