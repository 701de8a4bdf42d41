// The bounty and the crusher on the 5 x 5 board with real 2-D physics:
// marks and rewards; the crush of a weak or a strong unit and the kinds it
// spares.
#include <gtest/gtest.h>

#include "game/board/PrefabLibrary.h"
#include "game/player/AchievementTracker.h"
#include "game/traps/BountyCrusherTraps.h"
#include "game/units/Condition.h"
#include "game/units/WanderingUnit.h"
#include "tests/game/traps/TrapScene.h"

namespace BountyCrusherTests
{
namespace
{
using game::BountyTrap;
using game::CrusherTrap;

// Adds nothing to the base scene; it only gives the bounty tests a suite of their own. Each test
// makes the trap prefab itself.
class BountyScene : public TrapScene
{
};

TEST_F(BountyScene, ItMarksTheInvadersInItsAreaEachCooldownAndPaysItsTiersReward)
{
    MakeTrapPrefab<BountyTrap>();
    auto* bounty = static_cast<BountyTrap*>(Place(2, 2));
    // The cooldown is also the length of a mark: the condition below is expected to last exactly
    // 1.0.
    bounty->cooldown = 1.0f;
    // The units stand at different distances below the trap, all within its area, so side and
    // falling state alone decide who is marked.
    game::Unit* invader = MakeUnit(bounty->get_X(), bounty->get_Y() - 0.2f);
    game::Unit* defender = MakeUnit(bounty->get_X(), bounty->get_Y() - 0.3f, 0);
    game::Unit* falling = MakeUnit(bounty->get_X(), bounty->get_Y() - 0.4f);
    falling->falling = true;
    Frame(0.05);
    ASSERT_TRUE(invader->HasCondition(BountyTrap::kMarkCondition));
    // The conditions array is indexed by the condition's number, so the mark is found without a
    // search.
    game::Condition* mark = invader->conditions->Data()[BountyTrap::kMarkCondition];
    EXPECT_EQ(mark->Source, bounty);
    EXPECT_FLOAT_EQ(mark->Duration, 1.0f);
    EXPECT_EQ(mark->Level, 0);
    EXPECT_FALSE(defender->HasCondition(BountyTrap::kMarkCondition));
    EXPECT_FALSE(falling->HasCondition(BountyTrap::kMarkCondition)) << "falling units from tier 3 only";
    EXPECT_FALSE(bounty->get_IsReady()) << "it never fires through the base cycle";

    // The rewards add up in the trap's own total as 5, 13, 23 and 35, while the gold is compared
    // step by step.
    const struct
    {
        int32_t tier, reward;
    } cases[] = {{0, 5}, {1, 8}, {2, 10}, {3, 12}};
    int32_t earned = 0;
    for (const auto& c : cases)
    {
        // Tier 0 is the state the trap is placed in, so no tier is set for the first case.
        if (c.tier > 0)
            bounty->SetTier(c.tier);
        // Read after the tier change, so that the difference measures the reward alone.
        const int32_t gold = m_Flow->get_Gold();
        bounty->PayReward();
        earned += c.reward;
        EXPECT_EQ(m_Flow->get_Gold(), gold + c.reward) << c.tier;
        EXPECT_EQ(bounty->earned, earned) << c.tier;
    }
    // From tier 3 falling units are marked too.
    Run(1.1);
    EXPECT_TRUE(falling->HasCondition(BountyTrap::kMarkCondition));
}

TEST_F(BountyScene, ItsRunningEarningsReachTheTrackerAndEarnItsAchievementAtAThousand)
{
    using game::AchievementId;
    using game::AchievementTracker;
    AchievementTracker::Reset();
    MakeTrapPrefab<BountyTrap>();
    auto* bounty = static_cast<BountyTrap*>(Place(2, 2));
    bounty->reward = 500;
    // One payment brings the total to 499 + 500 = 999, just short. The next adds 1 and lands
    // exactly on 1000, so the limit itself counts.
    bounty->earned = 499;
    bounty->PayReward();
    EXPECT_FALSE(AchievementTracker::IsUnlocked(int32_t(AchievementId::BountyGold))) << "999 earned";
    bounty->reward = 1;
    bounty->PayReward();
    EXPECT_TRUE(AchievementTracker::IsUnlocked(int32_t(AchievementId::BountyGold)));
    AchievementTracker::Reset();
}

// Fixture for the crusher: the same route as on the barracks board but without the wall, and a
// library to spawn from. The tests call Crush directly and read lastSpawn to see what was left
// behind.
class CrusherScene : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        ASSERT_TRUE(BuildBoard({"00000", "00000", "a0007", "00000", "00000"}, R"([["a", "7"]])"));
        TavroEngine::GameObject* spawn = MakeGameObject("Spawned", m_Library->get_gameObject());
        spawn->AddComponent<GameTests::StillUnit>();
        // Thirty slots cover kinds 0 to 29, which include both spawn numbers the tiers use, 24 and
        // 11.
        m_Library->unitPrefabs = pravik::Array<TavroEngine::GameObject*>::New(30);
        for (int32_t kind = 0; kind < 30; ++kind)
            m_Library->unitPrefabs->Data()[kind] = spawn;
        MakeTrapPrefab<CrusherTrap>();
    }
    // Puts a unit dy below the crusher at full health. maxHP and hp are set together so that hp
    // never exceeds the maximum.
    game::Unit* Seizable(CrusherTrap* crusher, float dy, float hp, int32_t kind = 0)
    {
        game::Unit* unit = MakeUnit(crusher->get_X(), crusher->get_Y() - dy);
        unit->maxHP = unit->hp = hp;
        unit->kind = kind;
        return unit;
    }
};

TEST_F(CrusherScene, ACrushReplacesAHundredPointUnitAndLeavesAHundredAndAHalfAtAHalf)
{
    auto* crusher = static_cast<CrusherTrap*>(Place(1, 2));
    // A crush takes 100 points, so a unit with exactly 100 dies and is replaced where it stood.
    // With 100.5 it keeps 0.5, lives, and nothing is spawned.
    game::Unit* weak = Seizable(crusher, 0.2f, 100.0f);
    game::Unit* seized = crusher->Crush();
    EXPECT_EQ(seized, weak);
    EXPECT_TRUE(weak->get_IsDead());
    ASSERT_NE(crusher->lastSpawn, nullptr);
    EXPECT_NEAR((crusher->lastSpawn->get_Position() - weak->get_Position()).get_magnitude(), 0.0f, 1e-5f);
    Frame(0.02);

    game::Unit* strong = Seizable(crusher, 0.25f, 100.5f);
    // Cleared so that the null check below speaks of the second crush and not the first.
    crusher->lastSpawn = nullptr;
    EXPECT_EQ(crusher->Crush(), strong);
    EXPECT_FLOAT_EQ(strong->get_HP(), 0.5f);
    EXPECT_FALSE(strong->get_IsDead());
    EXPECT_EQ(crusher->lastSpawn, nullptr);
}

TEST_F(CrusherScene, ItSparesThreeKindsTakesOneUnitACrushAndActivatesOnlyForOthers)
{
    auto* crusher = static_cast<CrusherTrap*>(Place(1, 2));
    // Triggering and seizing follow different rules. Kinds 24 and 25 do neither, so the area
    // counts as empty with both inside; kind 29 triggers the trap but still cannot be seized.
    game::Unit* spared24 = Seizable(crusher, 0.1f, 50.0f, 24);
    game::Unit* spared25 = Seizable(crusher, 0.15f, 50.0f, 25);
    EXPECT_FALSE(crusher->HasTargetInArea());
    game::Unit* spared29 = Seizable(crusher, 0.2f, 50.0f, 29);
    EXPECT_TRUE(crusher->HasTargetInArea()) << "kind 29 sets it off";
    EXPECT_EQ(crusher->Crush(), nullptr) << "but is not seized";

    game::Unit* first = Seizable(crusher, 0.3f, 500.0f);
    game::Unit* second = Seizable(crusher, 0.35f, 500.0f);
    game::Unit* seized = crusher->Crush();
    // Both units are in reach and the test does not fix which one is taken. It only asks that one
    // drops to 500 - 100 = 400 and the other keeps 500.
    ASSERT_TRUE(seized == first || seized == second);
    game::Unit* other = seized == first ? second : first;
    EXPECT_FLOAT_EQ(seized->get_HP(), 400.0f);
    EXPECT_FLOAT_EQ(other->get_HP(), 500.0f) << "one unit a crush";
    for (game::Unit* spared : {spared24, spared25, spared29})
        EXPECT_FLOAT_EQ(spared->get_HP(), 50.0f);
}

TEST_F(CrusherScene, TiersChooseTheSpawnAndItsSpotsTurnWithTheFacing)
{
    auto* crusher = static_cast<CrusherTrap*>(Place(1, 2, 1));
    EXPECT_EQ(crusher->spawnId, 24);
    EXPECT_FALSE(crusher->convertSpawn);
    // The spawn changes in two ways: tier 2 keeps number 24 but turns conversion on, and tier 3
    // switches to number 11 and turns it off again.
    crusher->SetTier(1);
    crusher->SetTier(2);
    EXPECT_EQ(crusher->spawnId, 24);
    EXPECT_TRUE(crusher->convertSpawn);
    crusher->SetTier(3);
    EXPECT_EQ(crusher->spawnId, 11);
    EXPECT_FALSE(crusher->convertSpawn);
    const TavroEngine::Vector2 at = crusher->get_Position();
    // The spots are world positions, so the crusher's own position is subtracted to leave the
    // offset for facing 1, the third argument of Place.
    EXPECT_NEAR((crusher->spotA - at - TavroEngine::Vector2(-0.11f, -0.11f)).get_magnitude(), 0.0f, 1e-5f);
    EXPECT_NEAR((crusher->spotC - at - TavroEngine::Vector2(-0.11f, -0.04f)).get_magnitude(), 0.0f, 1e-5f);
}

TEST_F(CrusherScene, AtItsConvertingTierTheUnitLeftBehindIsAPrimedWanderer)
{
    TavroEngine::GameObject* wandererPrefab = MakeGameObject("Wanderer", m_Library->get_gameObject());
    wandererPrefab->AddComponent<game::WanderingUnit>();
    // Replaces only slot 24, the number spawned at tier 2, so the crush leaves a real
    // WanderingUnit. With the fixture's StillUnit the conversion to that type would give null.
    m_Library->unitPrefabs->Data()[24] = wandererPrefab;
    auto* crusher = static_cast<CrusherTrap*>(Place(1, 2));
    // Calls the tier hook directly with the new and the old tier, which skips the climb through
    // tier 1.
    crusher->OnTierChanged(2, 1);
    Seizable(crusher, 0.2f, 50.0f);
    ASSERT_NE(crusher->Crush(), nullptr);
    auto* wanderer = pravik::As<game::WanderingUnit>(crusher->lastSpawn);
    ASSERT_NE(wanderer, nullptr);
    EXPECT_TRUE(wanderer->get_IsPrimed());
    // Either limit is accepted, as the test does not fix which of the two is chosen.
    EXPECT_TRUE(wanderer->primeLimit == 3 || wanderer->primeLimit == 4) << wanderer->primeLimit;

    // The last tier leaves its own object, unprimed.
    crusher->OnTierChanged(3, 2);
    // Slot 11 gets the same prefab, so a difference in priming can only come from the tier and not
    // from the unit.
    m_Library->unitPrefabs->Data()[11] = wandererPrefab;
    Seizable(crusher, 0.25f, 50.0f);
    ASSERT_NE(crusher->Crush(), nullptr);
    auto* plain = pravik::As<game::WanderingUnit>(crusher->lastSpawn);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->get_IsPrimed());
}
} // namespace
} // namespace BountyCrusherTests
