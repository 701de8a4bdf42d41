// The grinder on the 5 x 5 board with real 2-D physics: heat, the small
// bite, the overheat and its jolts, and the tier-3 kill burst.
#include <gtest/gtest.h>

#include "game/plugins/pooling/SpawnReserve.h"
#include "game/traps/GrinderTrap.h"
#include "tests/game/traps/TrapScene.h"

namespace GrinderTests
{
namespace
{
using game::GrinderTrap;

// The tests fix the grinder's damage and heat limit themselves, so the heat after a bite can be
// worked out by hand.
class GrinderScene : public TrapScene
{
protected:
    GrinderTrap* PlaceGrinder(float damage, float maxHeat)
    {
        MakeTrapPrefab<GrinderTrap>();
        auto* grinder = static_cast<GrinderTrap*>(Place(2, 2));
        // These are set on the placed trap, after Place, and so override what the prefab gave it.
        grinder->damageBonus = damage;
        grinder->maxHeat = maxHeat;
        grinder->cooldown = 0.1f;
        return grinder;
    }
    game::Unit* Victim(GrinderTrap* grinder, float dy, float hp)
    {
        game::Unit* unit = MakeUnit(grinder->get_X(), grinder->get_Y() - dy);
        unit->maxHP = unit->hp = hp;
        return unit;
    }
    // Frames until the grinder leaves its idle state, then until its bite.
    void RunToBite(GrinderTrap* grinder)
    {
        // Both loops stop after 100 frames of 0.02 s, which is 2 s each. A grinder that never
        // bites then fails the test's checks instead of hanging it.
        for (int i = 0; i < 100 && grinder->state == GrinderTrap::kIdle; ++i)
            Frame(0.02);
        for (int i = 0; i < 100 && grinder->state == GrinderTrap::kGrinding && grinder->heat <= 0.0f; ++i)
            Frame(0.02);
    }
};

TEST_F(GrinderScene, ThreeUnitsOverheatAGrinderOfDamageEightAndHeatTwentyOnTheThird)
{
    GrinderTrap* grinder = PlaceGrinder(8.0f, 20.0f);
    // Each unit bitten adds 8: 8, 16, then 24, which is past the limit of 20. The third bite
    // overheats it and the fourth unit is spared.
    game::Unit* units[4] = {Victim(grinder, 0.1f, 100.0f), Victim(grinder, 0.2f, 100.0f),
                            Victim(grinder, 0.3f, 100.0f), Victim(grinder, 0.4f, 100.0f)};
    RunToBite(grinder);
    EXPECT_EQ(grinder->state, GrinderTrap::kOverheated);
    int bitten = 0;
    for (game::Unit* unit : units)
        bitten += unit->get_HP() < 100.0f ? 1 : 0;
    EXPECT_EQ(bitten, 3) << "the list is cut at the third";
    // The heat stops at the limit instead of 24. The tolerance leaves room for what it may lose
    // within one frame, 1.5 x 0.02 = 0.03.
    EXPECT_NEAR(grinder->heat, 20.0f, 1.5f * 0.02f + 1e-4f);
    EXPECT_NEAR(grinder->GetHeatFraction(), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(grinder->overheatTimer, 10.0f);
}

TEST_F(GrinderScene, AUnitTheDamageWouldFinishTakesTheSmallBiteWhileTheHeatRisesInFull)
{
    GrinderTrap* grinder = PlaceGrinder(50.0f, 200.0f);
    // Damage 50 would kill a unit of 30 HP, so it loses only 20 and keeps 10, yet the heat still
    // goes up by the full 50.
    game::Unit* unit = Victim(grinder, 0.2f, 30.0f);
    RunToBite(grinder);
    EXPECT_FLOAT_EQ(unit->get_HP(), 10.0f);
    EXPECT_FALSE(unit->get_IsDead());
    EXPECT_NEAR(grinder->heat, 50.0f, 0.1f);
}

TEST_F(GrinderScene, OverheatedItJoltsOncePerSecondAndCoolsBackToIdle)
{
    GrinderTrap* grinder = PlaceGrinder(8.0f, 20.0f);
    // Three units are enough to overheat it, and 1000 HP keeps them alive through the bite.
    for (float dy : {0.1f, 0.2f, 0.3f})
        Victim(grinder, dy, 1000.0f);
    RunToBite(grinder);
    ASSERT_EQ(grinder->state, GrinderTrap::kOverheated);
    int jolts = 0;
    float seconds = 0.0f;
    // The limit of 20 s, twice the overheat time, ends the loop even if the state never changes.
    while (grinder->state == GrinderTrap::kOverheated && seconds < 20.0f)
    {
        Frame(0.05);
        seconds += 0.05f;
        // A jolt is a frame whose spin equals joltSpin exactly. In all other frames the spin may
        // be at most 100.
        if (grinder->spin == grinder->joltSpin)
            ++jolts;
        else
            EXPECT_LE(grinder->spin, 100.0f);
    }
    // The 10 s may be off by two frames of 0.05 s, plus rounding.
    EXPECT_NEAR(seconds, 10.0f, 0.11f);
    // Nine or ten, because the last jolt may fall together with the end of the overheat.
    EXPECT_GE(jolts, 9);
    EXPECT_LE(jolts, 10);
    EXPECT_EQ(grinder->state, GrinderTrap::kIdle);
}

TEST_F(GrinderScene, ATierThreeKillSpraysSeventyFiveShotsInEightWavesAndASecondKillWaits)
{
    TavroEngine::GameObject* holder = MakeGameObject("ProjectilePool");
    // The holder is inactive until the name is set, so the reserve first becomes active with its
    // pool name already in place.
    holder->SetActive(false);
    holder->AddComponent<game::SpawnReserve>()->poolName = System::String::New(game::Trap::kProjectilePool);
    holder->SetActive(true);
    m_Library->prefabs = pravik::Array<TavroEngine::GameObject*>::New(8);
    // Every id from 0 to 7 gives the same prefab, so whichever id the burst asks for yields a
    // shot.
    for (int32_t id = 0; id < 8; ++id)
        m_Library->prefabs->Data()[id] = m_ProjectilePrefab;

    GrinderTrap* grinder = PlaceGrinder(8.0f, 1000.0f);
    grinder->SetTier(1);
    grinder->SetTier(2);
    grinder->SetTier(3);
    // Set again after the tiers, so that the test's own numbers hold whatever SetTier gave.
    grinder->damageBonus = 8.0f;
    grinder->maxHeat = 1000.0f;
    // 5 HP is less than the damage of 8, so the bite kills, and a limit of 1000 keeps the grinder
    // from overheating meanwhile.
    Victim(grinder, 0.1f, 5.0f);
    RunToBite(grinder);
    EXPECT_TRUE(grinder->bursting);
    EXPECT_EQ(grinder->burstShots, 15);
    // A second kill during the burst.
    Victim(grinder, 0.2f, 5.0f);
    Run(0.3, 0.02);
    EXPECT_TRUE(grinder->bursting);
    Run(1.5, 0.02);
    EXPECT_FALSE(grinder->bursting);
    // A second burst would have added shots of its own; 75 shows that the kill made during the
    // burst started none.
    EXPECT_EQ(grinder->burstShots, 75);
}

TEST_F(GrinderScene, NoHeatLimitMeansNoFractionNotADivisionByZero)
{
    GrinderTrap* grinder = PlaceGrinder(8.0f, 0.0f);
    // 5 / 0 would be infinite in floating point; the fraction has to be 0 instead.
    grinder->heat = 5.0f;
    EXPECT_EQ(grinder->GetHeatFraction(), 0.0f);
}

} // namespace
} // namespace GrinderTests
