// The small unit kinds and the transforming unit on a real board with
// Box2D bodies: the armoured unit's absorbed first hit, the hovering bob,
// the terrain-crossing unit's choice of flow field, and the transforming
// unit's rise in its second form.
#include <gtest/gtest.h>

#include <cmath>

#include "game/board/FieldManager.h"
#include "game/player/AchievementTracker.h"
#include "game/units/UnitKinds.h"
#include "tests/game/units/UnitKindScene.h"

namespace UnitKindTests
{
namespace
{
using game::Unit;
using GameTests::RecordingDecorator;
using TavroEngine::Vector2;

// Row 1 is the one open row, so its centre line is y = 0.36, the height at which the hall's units
// are placed.
const std::vector<std::string> kHall = {"111111111111", "a00000000007", "111111111111"};

class UnitKinds : public UnitKindScene
{
protected:
    void SetUp() override
    {
        // The base runs first because it sets up the scene and enlarges the prefab array that
        // KindPrefab writes into by id.
        UnitKindScene::SetUp();
        ASSERT_TRUE(BuildBoard(kHall, R"([["a", "7"]])"));
        // The unlocked set is static and outlives a test. Cleared before and after, it keeps the
        // transformer's unlock of 25 out of the test that expects 25 to be locked.
        game::AchievementTracker::s_Unlocked = 0;
    }
    void TearDown() override
    {
        game::AchievementTracker::s_Unlocked = 0;
        UnitKindScene::TearDown();
    }
    // It stands where it is: the hall's exit is never far.
    static void Hold(Unit* unit)
    {
        // Zeroes the base and then recalculates, so that the speed in force follows. It has to
        // come after the start and after any check of baseSpeed, whose value it destroys.
        unit->baseSpeed = 0.0f;
        unit->RecalculateConditionModifiers();
    }
};

// A fixture of its own because its test builds another board, while UnitKinds already builds the
// hall in its SetUp.
class TerrainCrossing : public UnitKindScene
{
};

TEST_F(UnitKinds, AnArmouredUnitKeepsAllItsHitPointsAfterItsFirstNonLethalHitThenTakesDamage)
{
    // Set on the prefab before the spawn, so that the unit starts with this pool; 30 then is not
    // lethal and 1000 is.
    KindPrefab<game::ArmouredUnit>(2)->maxHP = 50.0f;
    auto* unit = SpawnKind<game::ArmouredUnit>(2, 0.84f, 0.36f);
    // Both are read after the start, which may change the prefab's values, and the later checks
    // are relative to them.
    const float full = unit->get_HP(), speed = unit->baseSpeed;
    // TakeDamage returns whether the blow killed. This one costs nothing but the armour: full hit
    // points, variant 1 and half as much speed again.
    EXPECT_FALSE(unit->TakeDamage(2, 0, -1, 30.0f));
    EXPECT_EQ(unit->get_HP(), full);
    EXPECT_EQ(unit->get_Variant(), 1);
    EXPECT_FLOAT_EQ(unit->baseSpeed, speed * 1.5f);
    EXPECT_EQ(RecordingDecorator::Count("shield"), 1);
    unit->TakeDamage(2, 0, -1, 30.0f);
    EXPECT_FLOAT_EQ(unit->get_HP(), full - 30.0f) << "the second form has no armour";
    EXPECT_EQ(RecordingDecorator::Count("shield"), 1);

    // A fresh unit is needed, as the first has already used up its armour.
    auto* struck = SpawnKind<game::ArmouredUnit>(2, 1.2f, 0.36f);
    EXPECT_TRUE(struck->TakeDamage(2, 0, -1, 1000.0f)) << "a lethal first hit kills";
    EXPECT_EQ(struck->get_Variant(), 0);
}

TEST_F(UnitKinds, PlainKindsAreUnits)
{
    KindPrefab<game::PlainUnitA>(2);
    KindPrefab<game::PlainUnitB>(3);
    Unit* a = SpawnKind<game::PlainUnitA>(2, 0.84f, 0.36f);
    Unit* b = SpawnKind<game::PlainUnitB>(3, 0.84f, 0.36f);
    // Twenty frames are 0.4 s; the exit lies to the right, so a growing x shows that the kind
    // walks its route like a plain unit.
    Frames(20);
    EXPECT_GT(a->get_X(), 0.84f);
    EXPECT_GT(b->get_X(), 0.84f);
    EXPECT_TRUE(a->TakeDamage(2, 0, -1, 100.0f));
}

TEST_F(UnitKinds, AHoveringUnitBobsUntilItIsThrownAndItsHeightSetterAlwaysApplies)
{
    KindPrefab<game::HoveringUnit>(2, Unit::kFlyingLayer, 0.5f);
    auto* unit = SpawnKind<game::HoveringUnit>(2, 0.84f, 0.36f);
    // Without this, 2 s at up to 1.2 a second could cover 2.4, more than the 1.92 from here to the
    // centre of the exit cell.
    Hold(unit);
    // Both start outside the bob's range on the wrong side, so the first sample replaces them.
    float low = 1.0f, high = -1.0f;
    for (int i = 0; i < 100; ++i)
    {
        Frame();
        low = std::min(low, unit->bob);
        high = std::max(high, unit->bob);
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 0.2f);
    EXPECT_GT(high - low, 0.15f) << "a full swing in two seconds";

    unit->ApplyKnockback(1.0f, 0.0f, 20.0f, 0.0f);
    ASSERT_EQ(unit->get_State(), Unit::kKnocked);
    // Read after the push, so that it is the value the bob must keep while the unit is thrown.
    const float held = unit->bob;
    Frame();
    Frame();
    // Checked again after the two frames: had the unit landed meanwhile, an unchanged bob would
    // say nothing about the throw.
    ASSERT_EQ(unit->get_State(), Unit::kKnocked) << "still flying off";
    EXPECT_EQ(unit->bob, held);

    // No frame runs after the kill, so the object still exists when its height is set and read.
    unit->Kill(Unit::kEscaped);
    unit->set_Height(0.7f);
    EXPECT_EQ(unit->get_Height(), 0.7f) << "applied when dead";
    // The depth offset is the negated height, which is why exact equality holds.
    EXPECT_EQ(unit->depthOffset, -0.7f);
}

TEST_F(TerrainCrossing, ItTakesTheFlyingFieldOverUnwalkableTilesAndTheGroundFieldElsewhere)
{
    // The ground route goes round the abyss by the top row; the flying one straight over it.
    ASSERT_TRUE(BuildBoard({"1000000001", "a002222007", "1111111111"}, R"([["a", "7"]])"));
    KindPrefab<game::TerrainCrossingUnit>(2);
    game::FieldManager* board = m_Board;
    // Gives the direction of one steering step. Each call spawns a new unit with zero velocity,
    // moves the clock so that the step has a duration, and calls WalkRoute directly, so no whole
    // frame can move the unit or drop it into the abyss.
    auto heading = [&](float x, float y)
    {
        auto* unit = SpawnKind<game::TerrainCrossingUnit>(2, x, y);
        unit->velocity = Vector2::get_zero();
        AdvanceClock(kStep);
        unit->WalkRoute(board->GetTileAtPosition(x, y));
        return unit->velocity.get_normalized();
    };
    const Vector2 over(1.08f, 0.36f); // on the abyss
    // Target minus position is the way the field points. The dot product of two unit vectors is
    // the cosine of their angle, so above 0.9 means within about 26 degrees.
    const Vector2 flyTarget = board->GetFlowTarget(0, 0, true, over.x, over.y) - over;
    const Vector2 fly = heading(over.x, over.y);
    EXPECT_GT(Vector2::Dot(fly, flyTarget.get_normalized()), 0.9f);

    const Vector2 before(0.6f, 0.36f); // on the floor before it
    const Vector2 groundTarget = board->GetFlowTarget(0, 0, false, before.x, before.y) - before;
    const Vector2 flyThere = board->GetFlowTarget(0, 0, true, before.x, before.y) - before;
    // Without this the last check could not tell the fields apart: in column 2, just before the
    // abyss, the ground route turns up while the flying one goes straight on.
    ASSERT_LT(Vector2::Dot(groundTarget.get_normalized(), flyThere.get_normalized()), 0.9f)
        << "the two fields part here";
    const Vector2 walk = heading(before.x, before.y);
    EXPECT_GT(Vector2::Dot(walk, groundTarget.get_normalized()), 0.9f);
}

TEST_F(UnitKinds, ATransformersLethalBlowLeavesTenHitPointsAndAStunAndItRisesInItsSecondFormAfterSixSeconds)
{
    game::TransformingUnit* prefab = KindPrefab<game::TransformingUnit>(2);
    prefab->maxHP = 100.0f;
    // Given one attack so that the fall to 0 can be seen.
    prefab->attackCount = 1;
    auto* unit = SpawnKind<game::TransformingUnit>(2, 0.84f, 0.36f);
    Frame();
    // Taken after the start and before the blow, as the base for the factor of 12.
    const float speed = unit->baseSpeed;
    auto* collider = unit->GetComponent<TavroEngine::Collider2D>();
    // 150 against 100 would kill, yet the result is false: the unit stays at 10 hit points, with
    // its maximum lowered to 10 as well.
    EXPECT_FALSE(unit->TakeDamage(2, 0, -1, 150.0f));
    EXPECT_FALSE(unit->get_IsDead());
    EXPECT_EQ(unit->get_HP(), 10.0f);
    EXPECT_EQ(unit->maxHP, 10.0f);
    EXPECT_FLOAT_EQ(unit->get_StunTime(), 5.8f);
    EXPECT_EQ(unit->get_State(), Unit::kStunned);
    EXPECT_EQ(unit->attackCount, 0);
    EXPECT_EQ(unit->skillCount, 0);
    EXPECT_FLOAT_EQ(unit->baseSpeed, speed * 12.0f);
    EXPECT_FALSE(collider->get_enabled()) << "traps find no collider while it transforms";
    EXPECT_EQ(RecordingDecorator::Count("gore"), 1) << "a loss of 150 throws the heavy gore";
    // Comes after the speed check, because it zeroes baseSpeed; at twelve times its speed the unit
    // could leave the hall once the stun ends.
    Hold(unit);

    // 295 frames of 0.02 s are 5.9 s, just past the stun of 5.8 s but before the change of form.
    Frames(295); // 5.9 s
    EXPECT_FALSE(unit->get_IsStunned());
    EXPECT_EQ(unit->get_Variant(), 0) << "it walks again before its second form";
    Frames(30); // 6.5 s: 6.1 s and up to a frame of rounding on each of its eleven waits
    EXPECT_EQ(unit->get_Variant(), 1);
    EXPECT_TRUE(collider->get_enabled());
    EXPECT_EQ(RecordingDecorator::Count("explosion 12"), 10);
    // One from the blow and sixteen more while it rises.
    EXPECT_EQ(RecordingDecorator::Count("gore"), 1 + 4 + 12);

    EXPECT_TRUE(unit->TakeDamage(2, 0, -1, 20.0f)) << "the second form dies";
    EXPECT_TRUE(game::AchievementTracker::IsUnlocked(25));
}

// The two blows add up to 179.9 of a pool of 200, so neither is lethal and the gore comes from the
// size of the single loss, not from a transformation.
TEST_F(UnitKinds, ATransformersHeavyGoreStartsAtALossOfNinety)
{
    game::TransformingUnit* prefab = KindPrefab<game::TransformingUnit>(2);
    prefab->maxHP = 200.0f;
    auto* unit = SpawnKind<game::TransformingUnit>(2, 0.84f, 0.36f);
    unit->TakeDamage(2, 0, -1, 89.9f);
    EXPECT_EQ(RecordingDecorator::Count("gore"), 0);
    unit->TakeDamage(2, 0, -1, 90.0f);
    EXPECT_EQ(RecordingDecorator::Count("gore"), 1);
    // Nothing has died in its second form here, so the achievement stays locked.
    EXPECT_FALSE(game::AchievementTracker::IsUnlocked(25));
}

} // namespace
} // namespace UnitKindTests
