// The ram, gust, slam, slowing field and blast on the 5 x 5 board with real
// 2-D physics.
#include <gtest/gtest.h>

#include "game/board/Tile.h"
#include "game/traps/ForceTraps.h"
#include "game/units/Condition.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/traps/TrapScene.h"

namespace ForceTrapTests
{
namespace
{
using game::BlastTrap;
using game::RamTrap;
using game::SlamTrap;
using game::SlowFieldTrap;

// Each test places a trap, puts units below it, then calls the trap's event handler or runs frames
// and reads the units back.
class ForceTrapScene : public TrapScene
{
protected:
    // The unit stands dy below the trap's centre, and side 1 is the default. With 100 HP any loss
    // shows without killing it, and the body is set by hand because the shove test reads its
    // velocity.
    game::Unit* Target(game::Trap* trap, float dy, int32_t side = 1)
    {
        game::Unit* unit = MakeUnit(trap->get_X(), trap->get_Y() - dy, side);
        unit->maxHP = unit->hp = 100.0f;
        unit->body = unit->get_gameObject()->AddComponent<TavroEngine::Rigidbody2D>();
        return unit;
    }
    // Conditions are indexed by their type number and the slot is null while the unit lacks that
    // one, so callers test for null before reading. The index itself is not checked against the
    // array's length.
    game::Condition* ConditionOf(game::Unit* unit, int32_t type) { return unit->conditions->Data()[type]; }
};

TEST_F(ForceTrapScene, ARamHurtsTheUnitsItShovesOnlyWithAWallTwoCellsAhead)
{
    const struct
    {
        int32_t wallType;
        bool hurts;
    } cases[] = {{0, false}, {1, true}};
    MakeTrapPrefab<RamTrap>();
    for (const auto& c : cases)
    {
        // The ram at (3, 2) looks at (1, 2), two cells on. The type has to be set before
        // RefreshArea, since that call is what turns it into wallBehind.
        m_Board->GetTile(1, 2)->type = c.wallType;
        auto* ram = static_cast<RamTrap*>(Place(3, 2));
        ram->RefreshArea();
        EXPECT_EQ(ram->wallBehind, c.hurts);
        game::Unit* unit = Target(ram, 0.2f);
        // Calling the handler directly gives the strike at once, without playing the clip up to
        // its event.
        ram->OnAnimationEvent(nullptr, nullptr, 0);
        EXPECT_EQ(unit->get_State(), game::Unit::kKnocked);
        EXPECT_LT(unit->body->get_velocity().y, 0.0f) << "shoved along its facing";
        EXPECT_EQ(unit->get_HP() < 100.0f, c.hurts);
        // The cell must be free and the old unit gone before the next case places its own ram at
        // the same spot; otherwise two units would stand in its area.
        m_Board->RemoveOccupant(3, 2);
        TavroEngine::Object::DestroyImmediate(unit->get_gameObject());
        EndFrame();
    }
    auto* ram = static_cast<RamTrap*>(Place(3, 2));
    // Indexed by tier - 1: tier 1 gives 250, tier 2 gives 320.
    const float strengths[] = {250.0f, 320.0f};
    for (int32_t tier = 1; tier <= 2; ++tier)
    {
        ram->SetTier(tier);
        EXPECT_EQ(ram->pushStrength, strengths[tier - 1]);
    }
}

TEST_F(ForceTrapScene, ASlamHitsEverySideAndCorpsesButNeverAFallingUnit)
{
    MakeTrapPrefab<SlamTrap>();
    auto* slam = static_cast<SlamTrap*>(Place(2, 2));
    game::Unit* invader = Target(slam, 0.1f);
    game::Unit* defender = Target(slam, 0.2f, 0);
    game::Unit* corpse = Target(slam, 0.3f);
    // Only the state and the layer are changed and hp stays 100, so the slam has to find this one
    // as a corpse on layer 0, not as a living unit.
    corpse->state = game::Unit::kDead;
    corpse->get_gameObject()->set_layer(0);
    game::Unit* falling = Target(slam, 0.4f);
    falling->falling = true;
    auto* targets = slam->GetTargetsInArea();
    // Four units stand in the area and three are expected. The count rules out duplicates, and the
    // lines below tell which one was left out.
    EXPECT_EQ(targets->get_Count(), 3);
    EXPECT_TRUE(targets->Contains(invader));
    EXPECT_TRUE(targets->Contains(defender));
    EXPECT_TRUE(targets->Contains(corpse));
    EXPECT_FALSE(targets->Contains(falling));
}

TEST_F(ForceTrapScene, ASlowingFieldSlowsByTierAndAtTierThreeAlsoTicks)
{
    const struct
    {
        int32_t tier;
        float factor;
        // Tier 0 is the trap as placed, so SetTier is not called for it. Tier 3 keeps the 0.45 of
        // tier 2 and adds the tick damage.
        float tick;
    } cases[] = {{0, 0.65f, 0.0f}, {1, 0.55f, 0.0f}, {2, 0.45f, 0.0f}, {3, 0.45f, 0.5f}};
    MakeTrapPrefab<SlowFieldTrap>();
    auto* field = static_cast<SlowFieldTrap*>(Place(2, 2));
    // Shorter than the 0.2 s run below, so the field gets to act within each case.
    field->cooldown = 0.1f;
    for (const auto& c : cases)
    {
        if (c.tier > 0)
            field->SetTier(c.tier);
        game::Unit* unit = Target(field, 0.2f);
        Run(0.2, 0.05);
        game::Condition* slow = ConditionOf(unit, 1);
        ASSERT_NE(slow, nullptr) << c.tier;
        EXPECT_FLOAT_EQ(slow->SpeedFactor, c.factor) << c.tier;
        EXPECT_FLOAT_EQ(slow->Duration, 0.25f);
        EXPECT_FLOAT_EQ(slow->TickDamage, c.tick) << c.tier;
        // The interval matters only where there is tick damage, which is tier 3 alone.
        if (c.tick > 0.0f)
        {
            EXPECT_FLOAT_EQ(slow->TickInterval, 0.2f);
        }
        // Each case needs a new unit; one kept from the tier before would still carry that tier's
        // slow.
        TavroEngine::Object::DestroyImmediate(unit->get_gameObject());
    }
}

TEST_F(ForceTrapScene, ABlastChillsByTierAndAtTierFourStunsWithoutShorteningALongerStun)
{
    MakeTrapPrefab<BlastTrap>();
    auto* blast = static_cast<BlastTrap*>(Place(2, 2));
    game::Unit* chilled = Target(blast, 0.2f);
    blast->OnAnimationEvent(nullptr, nullptr, 0);
    // Type 0 is the chill, read here with the values the trap has before any tier is set.
    game::Condition* chill = ConditionOf(chilled, 0);
    ASSERT_NE(chill, nullptr);
    EXPECT_FLOAT_EQ(chill->Duration, 6.0f);
    EXPECT_FLOAT_EQ(chill->SpeedFactor, 0.5f);
    EXPECT_FLOAT_EQ(chill->ActionFactor, 0.8f);
    const struct
    {
        int32_t tier;
        float seconds, speed;
    } tiers[] = {{1, 7.0f, 0.45f}, {2, 8.0f, 0.4f}};
    for (const auto& t : tiers)
    {
        blast->SetTier(t.tier);
        EXPECT_EQ(blast->chillDuration, t.seconds);
        EXPECT_EQ(blast->chillSpeed, t.speed);
        // A tier change leaves the charge at zero, whatever it had built up.
        EXPECT_EQ(blast->charge, 0.0f);
    }
    // The tiers are taken one by one, going on from the 2 reached in the loop.
    blast->SetTier(3);
    blast->SetTier(4);
    game::Unit* shortStun = Target(blast, 0.3f);
    // The two stuns lie on either side of the blast's own 2.5 s: 1.0 is raised to 2.5, while 4.0
    // stays as it is.
    shortStun->stunTime = 1.0f;
    game::Unit* longStun = Target(blast, 0.4f);
    longStun->stunTime = 4.0f;
    blast->OnAnimationEvent(nullptr, nullptr, 0);
    EXPECT_FLOAT_EQ(shortStun->get_StunTime(), 2.5f);
    EXPECT_FLOAT_EQ(longStun->get_StunTime(), 4.0f);
    EXPECT_NE(ConditionOf(shortStun, 6), nullptr);
}

TEST_F(ForceTrapScene, TheBlastsReloadClipRunsAtItsOwnRateOverTheBoostEveryFrame)
{
    MakeTrapPrefab<BlastTrap>();
    auto* blast = static_cast<BlastTrap*>(Place(2, 2));
    blast->SpeedBoost(2.0f, 10.0f);
    for (int i = 0; i < 5; ++i)
    {
        // The rate must be worked out afresh on each call: 10 / 2 = 5 every time. Dividing the
        // current rate instead would give 5, then 2.5, then 1.25.
        blast->Reload();
        EXPECT_FLOAT_EQ(blast->animator->GetRate(), 10.0f / 2.0f) << "frame " << i;
    }
    // A boost during the reload clip makes it ready at once.
    blast->isReady = false;
    blast->SpeedBoost(2.0f, 10.0f);
    EXPECT_TRUE(blast->get_IsReady());
    EXPECT_EQ(blast->animator->GetActiveClip()->label->ToUtf8(), "idle");
    EXPECT_EQ(blast->charge, 0.0f);
}

} // namespace
} // namespace ForceTrapTests
