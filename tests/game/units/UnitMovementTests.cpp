// Movement on a real board with real bodies: the smoothed heading, steering
// at zero speed, walking backwards, the pushes that alternate frames, the
// collider push-out, height and depth, and knockback on the body.
#include <gtest/gtest.h>

#include <cmath>

#include "game/units/Condition.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/units/UnitScene.h"

namespace UnitMovementTests
{
namespace
{
using game::Unit;
using TavroEngine::Vector2;

const std::vector<std::string> kHall = {"1111111111", "a000000007", "1000000001", "1111111111"};

// Each test gets a fresh hall with one route from "a" to "7". The build is an ASSERT, because
// Place needs a board to spawn on.
class UnitMovement : public UnitScene
{
protected:
    void SetUp() override
    {
        UnitScene::SetUp();
        ASSERT_TRUE(BuildBoard(kHall, R"([["a", "7"]])"));
    }
    // Does what Spawn does on route 0, but takes the prefab as third argument: 0 walks, 1 flies.
    Unit* Walker(float x, float y, int prefab = 0)
    {
        Unit* unit = Place(x, y, 0, prefab);
        Start(unit);
        return unit;
    }
    // The managed body, whose mass and velocity the knockback tests set and read; NativeBody
    // returns the native one instead.
    static TavroEngine::Rigidbody2D* Body(Unit* unit)
    {
        return unit->GetComponent<TavroEngine::Rigidbody2D>();
    }
};

TEST_F(UnitMovement, TheHeadingKeepsSixTenthsOfItselfAndTakesFourTenthsOfEachStep)
{
    auto* heading = pravik::New<game::HeadingSmoother>();
    EXPECT_EQ(heading->get_Value(), Vector2::get_zero());
    heading->Add(Vector2(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(heading->get_Value().x, 0.4f);
    // The old 0.4 shrinks to 0.6 x 0.4 = 0.24 while the new axis gets its 0.4, so both halves of
    // the blend are seen.
    heading->Add(Vector2(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(heading->get_Value().x, 0.24f);
    EXPECT_FLOAT_EQ(heading->get_Value().y, 0.4f);
}

TEST_F(UnitMovement, AUnitThatCannotMoveSteersWithoutNaNs)
{
    Unit* unit = Walker(0.84f, 0.36f);
    unit->baseSpeed = 0.0f;
    unit->RecalculateConditionModifiers();
    // A leftover velocity, so that the test sees it removed. A single step at 0.5 would already
    // move the unit 0.01, far above the 1e-6 allowed below.
    unit->velocity = Vector2(0.5f, 0.0f);
    const Vector2 before = unit->get_Position();
    for (int i = 0; i < 4; ++i)
    {
        // Only the clock and Steer run here, not Frame, so the bodies are not simulated and any
        // move comes from Steer itself.
        AdvanceClock(kStep);
        unit->Steer(Vector2(1.0f, 0.0f));
    }
    EXPECT_FALSE(std::isnan(unit->separationPush.x) || std::isnan(unit->wallPush.x));
    EXPECT_EQ(unit->velocity, Vector2::get_zero());
    EXPECT_LT(Vector2::Distance(unit->get_Position(), before), 1e-6f) << "its velocity is cut to 0 at once";
    EXPECT_FALSE(std::isnan(unit->get_X()) || std::isnan(unit->get_Y()));
}

TEST_F(UnitMovement, SteeringAcceleratesTowardTheDirectionUpToSpeedAndAReversedUnitGoesTheOtherWay)
{
    Unit* unit = Walker(0.84f, 0.36f);
    const float x0 = unit->get_X();
    // After 30 steps 0.95^30, about 0.21, of the gap is left, so the expected velocity is about 79
    // percent of the unit's speed.
    for (int i = 0; i < 30; ++i)
    {
        AdvanceClock(kStep);
        unit->Steer(Vector2(1.0f, 0.0f));
    }
    EXPECT_GT(unit->get_X(), x0);
    // Each step closes a twentieth of the gap to full speed (weight 2.5 over 0.02 s).
    EXPECT_NEAR(unit->velocity.x, unit->speed * (1.0f - std::pow(0.95f, 30.0f)), 1e-3f);
    EXPECT_NEAR(unit->velocity.y, 0.0f, 1e-6f);
    // Facing the way it walks: z = atan2(y, x) + 90 degrees.
    EXPECT_NEAR(unit->get_Facing().x, 1.0f, 1e-3f);

    Unit* backwards = Walker(1.8f, 0.36f);
    backwards->AddCondition(pravik::New<game::Condition>(backwards, 2, 0, 10.0f));
    // The condition made with 2 sits in slot 2. Its flag reaches the unit only through the
    // recalculation, so that call has to follow.
    backwards->conditions->Data()[2]->Reverse = true;
    backwards->RecalculateConditionModifiers();
    ASSERT_TRUE(backwards->reversed);
    const float x1 = backwards->get_X();
    for (int i = 0; i < 30; ++i)
    {
        AdvanceClock(kStep);
        backwards->Steer(Vector2(1.0f, 0.0f));
    }
    EXPECT_LT(backwards->get_X(), x1) << "walks opposite to its steering";
    // The velocity keeps the sign of the steering. The reversal shows in the position and the
    // facing, so code that reads velocity must not take it for the direction of travel.
    EXPECT_GT(backwards->velocity.x, 0.0f);
    EXPECT_NEAR(backwards->get_Facing().x, -1.0f, 1e-3f) << "and faces where it walks";
}

// The wall toggle runs opposite to the other two, and each Steer flips all three. Two steps
// therefore bring back the wall toggle's starting value.
TEST_F(UnitMovement, TheSeparationWallAndPushOutTogglesAlternateFrames)
{
    Unit* unit = Walker(0.84f, 0.36f);
    EXPECT_TRUE(unit->wallToggle) << "the wall toggle starts on";
    AdvanceClock(kStep);
    unit->Steer(Vector2(1.0f, 0.0f));
    EXPECT_FALSE(unit->wallToggle);
    EXPECT_TRUE(unit->separationToggle);
    EXPECT_TRUE(unit->colliderToggle);
    AdvanceClock(kStep);
    unit->Steer(Vector2(1.0f, 0.0f));
    EXPECT_TRUE(unit->wallToggle);
    EXPECT_FALSE(unit->separationToggle);
    EXPECT_FALSE(unit->colliderToggle);
}

TEST_F(UnitMovement, OverlappingCirclesPushOutBySixTenthsOfTheirRadiiEveryOtherCall)
{
    Unit* a = Walker(0.84f, 0.36f);
    // Stands 0.05 to the right of the first unit, closer than the 0.072 at which two bodies of
    // radius 0.06 begin to push (0.6 x 0.06 = 0.036 each).
    Walker(0.89f, 0.36f);
    // A call that finds the toggle off does the push and leaves it on, so clearing it makes the
    // next call the pushing one.
    a->colliderToggle = false;
    const Vector2 wanted = a->get_Position();
    const Vector2 pushed = a->AvoidColliders(a->bodyCollider, wanted);
    // Gap: 0.036 + 0.036 - 0.05, away from b.
    EXPECT_NEAR(pushed.x, wanted.x - 0.022f, 1e-4f);
    EXPECT_NEAR(pushed.y, wanted.y, 1e-5f);
    EXPECT_EQ(a->AvoidColliders(a->bodyCollider, wanted), wanted)
        << "the next call reuses nothing and pushes nothing";
    // Flying units and kind 25 are never pushed out.
    a->colliderToggle = false;
    // With the toggle cleared just before, this call would push any ordinary unit. The unchanged
    // result is thus due to the kind and not to a skipped turn.
    a->kind = 25;
    EXPECT_EQ(a->AvoidColliders(a->bodyCollider, wanted), wanted);
}

TEST_F(UnitMovement, HeightSetsTheDepthAndFlyingUnitsHoldTheirBaseHeight)
{
    Unit* walker = Walker(0.84f, 0.36f);
    Unit* flyer = Walker(1.32f, 0.36f, 1);
    EXPECT_TRUE(flyer->get_IsFlying());
    Frames(3);
    EXPECT_FLOAT_EQ(walker->get_Height(), 0.0f);
    EXPECT_FLOAT_EQ(flyer->get_Height(), 0.5f);
    EXPECT_FLOAT_EQ(flyer->depthOffset, -0.5f);
    // Sets the position it already has, so that z is checked as set_Position leaves it: y plus the
    // depth offset, for example 0.36 - 0.5 = -0.14.
    flyer->set_Position(flyer->get_X(), flyer->get_Y());
    EXPECT_NEAR(flyer->get_transform()->get_localPosition().z, flyer->get_Y() - 0.5f, 1e-5f)
        << "a higher unit is drawn in front";
    walker->set_Height(0.25f);
    EXPECT_FLOAT_EQ(walker->depthOffset, -0.25f);
    // No Frame follows the kill, so the unit can still be asked for its height. The 0.75 is
    // ignored and the 0.25 from before stays.
    walker->Kill(Unit::kReplaced);
    walker->set_Height(0.75f);
    EXPECT_FLOAT_EQ(walker->get_Height(), 0.25f) << "the dead keep their height";
}

TEST_F(UnitMovement, KnockbackPushesTheBodyCapsItsSpeedAndLiftsByMass)
{
    Unit* unit = Walker(0.84f, 0.36f);
    Frame();
    // On a mass of 1 the impulse and the speed would be the same number; 2 shows that the mass
    // divides.
    Body(unit)->set_mass(2.0f);
    unit->ApplyKnockback(1.0f, 0.0f, 100.0f, 0.8f);
    EXPECT_EQ(unit->get_State(), Unit::kKnocked);
    // Impulse 100 x 0.5 x 0.02 = 1 on mass 2.
    EXPECT_NEAR(Body(unit)->get_velocity().x, 0.5f, 1e-4f);
    EXPECT_NEAR(unit->get_Speed(), 0.5f, 1e-4f);
    EXPECT_NEAR(unit->verticalVelocity, 0.2f, 1e-6f);

    // Uncapped, this impulse of 100000 x 0.5 x 0.02 = 1000 would give 500 on mass 2. The magnitude
    // is compared because the earlier push along x is still in the velocity.
    unit->ApplyKnockback(0.0f, 1.0f, 100000.0f, 0.0f);
    EXPECT_NEAR(Body(unit)->get_velocity().get_magnitude(), 5.0f, 1e-3f);

    // It lands once the body is slow and it stands on its floor.
    Body(unit)->set_velocity(Vector2::get_zero());
    // No frame has run since the lift, so with both velocities cleared the unit is still on its
    // floor and can land at once.
    unit->verticalVelocity = 0.0f;
    Frames(3);
    EXPECT_EQ(unit->get_State(), Unit::kWalking);
    EXPECT_FLOAT_EQ(unit->get_Speed(), 0.0f);

    // A knockback a frame later.
    unit->KnockbackNextFrame(-1.0f, 0.0f, 100.0f, 0.0f);
    // The call only stores the knockback; state and body change in the next Frame.
    EXPECT_EQ(unit->get_State(), Unit::kWalking);
    Frame();
    EXPECT_EQ(unit->get_State(), Unit::kKnocked);
    EXPECT_LT(Body(unit)->get_velocity().x, 0.0f);
}

TEST_F(UnitMovement, AKnockedUnitThatLandsWhileStunnedStaysStunned)
{
    Unit* unit = Walker(0.84f, 0.36f);
    Frame();
    unit->ApplyKnockback(1.0f, 0.0f, 10.0f, 0.0f);
    // Stunning a knocked unit does not end the knock. The stun waits and takes over as the state
    // on landing.
    unit->Stun(2.0f);
    EXPECT_EQ(unit->get_State(), Unit::kKnocked);
    Body(unit)->set_velocity(Vector2::get_zero());
    // Two frames are 0.04 s, well inside the stun of 2, so it cannot have run out before the
    // check.
    Frames(2);
    EXPECT_EQ(unit->get_State(), Unit::kStunned);
    EXPECT_EQ(Body(unit)->get_velocity(), Vector2::get_zero());
}

} // namespace
} // namespace UnitMovementTests
