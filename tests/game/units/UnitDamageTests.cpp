// Damage, hit points and conditions on a real unit: resistances and the
// damage-taken factor, the rule for defenders, the hit-point range, the
// flash and the hurt sounds, and the twelve condition slots with their
// stacking, modifiers and expiry.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/GameGlobals.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/units/Condition.h"
#include "managed/engine/core/GameObject.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/units/UnitScene.h"

namespace UnitDamageTests
{
namespace
{
using game::Condition;
using game::Unit;
using TavroEngine::Vector3;

const std::vector<std::string> kHall = {"11111111", "a0000007", "11111111"};

class UnitDamage : public UnitScene
{
protected:
    void SetUp() override
    {
        UnitScene::SetUp();
        ASSERT_TRUE(BuildBoard(kHall, R"([["a", "7"]])"));
    }
    // Side 1 is the default because defenders, side 0, take only half of some hits, which would
    // upset the amounts in the other tests. maxHP is set before Start so that the unit begins at
    // full.
    Unit* Target(int side = 1, float hp = 100.0f)
    {
        Unit* unit = Place(0.84f, 0.36f);
        unit->side = side;
        unit->maxHP = hp;
        Start(unit);
        // It stands where it is put.
        unit->baseSpeed = 0.0f;
        unit->RecalculateConditionModifiers();
        return unit;
    }
};

// physical and magic are the shares of a hit that the resistances take away, factor is the
// damage-taken factor, and lost is the expected drop in hit points. A source of -1 means none.
struct HitCase
{
    const char* name;
    int side, type, source;
    float physical, magic, factor, amount, lost;
};

TEST_F(UnitDamage, ResistancesFactorsAndTheDefenderRuleScaleWhatAHitTakes)
{
    // In the first row 10 * (1 - 0.25) * 1.2 = 9. Types 2 and 3 skip both resistance and factor,
    // so 10 stays 10. A defender then takes half, 5, unless the source is a unit.
    const HitCase cases[] = {
        {"physical through resistance and factor", 1, 0, -1, 0.25f, 0.0f, 1.2f, 10.0f, 9.0f},
        {"magic through its own resistance", 1, 1, -1, 0.9f, 0.5f, 1.0f, 10.0f, 5.0f},
        {"full physical resistance", 1, 0, 3, 1.0f, 0.0f, 1.2f, 10.0f, 0.0f},
        {"full magic resistance", 1, 1, 3, 0.0f, 1.0f, 1.2f, 10.0f, 0.0f},
        {"bursting damage is physical", 1, 4, 3, 0.5f, 0.0f, 1.0f, 10.0f, 5.0f},
        {"plain damage ignores both", 1, 2, 3, 0.5f, 0.5f, 2.0f, 10.0f, 10.0f},
        {"silent damage ignores both", 1, 3, 3, 0.5f, 0.5f, 2.0f, 10.0f, 10.0f},
        {"a defender hit by a trap", 0, 2, 999, 0.0f, 0.0f, 1.0f, 10.0f, 5.0f},
        {"a defender hit without a source", 0, 2, -1, 0.0f, 0.0f, 1.0f, 10.0f, 5.0f},
        {"a defender hit by a unit", 0, 2, 2000, 0.0f, 0.0f, 1.0f, 10.0f, 10.0f},
    };
    for (const HitCase& row : cases)
    {
        Unit* unit = Target(row.side);
        unit->physicalResistance = row.physical;
        unit->magicResistance = row.magic;
        if (row.factor != 1.0f)
        {
            // The damage-taken factor is worked out from the conditions on the unit, so the test
            // brings it in through the third factor of a condition instead of setting the field.
            auto* weak = pravik::New<Condition>(unit, 10, 0, 10.0f);
            weak->SetFactors(1.0f, 1.0f, row.factor);
            unit->AddCondition(weak);
        }
        const float before = unit->get_HP();
        EXPECT_FALSE(unit->TakeDamage(row.type, 2, row.source, row.amount)) << row.name;
        EXPECT_NEAR(before - unit->get_HP(), row.lost, 1e-5f) << row.name;
        // The type is noted even when full resistance reduces the loss to nothing.
        EXPECT_EQ(unit->lastDamageType, row.type) << row.name;
        unit->Kill(Unit::kReplaced);
    }
}

TEST_F(UnitDamage, HitPointsStayWithinMinusTenAndTheMaximumAndOnlyLossesFlash)
{
    Unit* unit = Target(1, 5.0f);
    unit->set_HP(3.0f);
    EXPECT_TRUE(unit->hitFlash) << "a loss flashes";
    // Five frames are 0.1 s, just longer than the flash.
    Frames(5);
    EXPECT_FALSE(unit->hitFlash) << "for 0.08 s";
    unit->set_HP(50.0f);
    EXPECT_FLOAT_EQ(unit->get_HP(), 5.0f);
    EXPECT_FALSE(unit->hitFlash) << "a heal does not";
    // The overshoot is cut off at -10, however large the blow.
    EXPECT_TRUE(unit->TakeDamage(2, 2, -1, 1000.0f));
    EXPECT_FLOAT_EQ(unit->get_HP(), -10.0f);
    EXPECT_EQ(GameTests::RecordingFlow::s_Reports.size(), 1u);
    // A corpse still stores what reaches it, and dies no second time.
    unit->set_HP(-4.0f);
    EXPECT_FLOAT_EQ(unit->get_HP(), -4.0f);
    EXPECT_EQ(GameTests::RecordingFlow::s_Reports.size(), 1u);
}

TEST_F(UnitDamage, RegenerationHealsWhileBelowTheMaximum)
{
    Unit* unit = Target(1, 10.0f);
    unit->regeneration = 5.0f;
    unit->set_HP(4.0f);
    // Ten frames are 0.2 s, and 5 per second adds 1 to the 4. The 200 frames after that would add
    // 20, so the result of 10 shows the limit at the maximum.
    Frames(10);
    EXPECT_NEAR(unit->get_HP(), 5.0f, 1e-4f);
    Frames(200);
    EXPECT_FLOAT_EQ(unit->get_HP(), 10.0f);
}

// The argument is the kind of hit: 0 direct, 1 periodic, anything else silent. The direct hits in
// between neither use up nor restart the second that periodic ones have to wait.
TEST_F(UnitDamage, DirectHitsSoundEachTimePeriodicOnesOncePerSecondOthersNever)
{
    Unit* unit = Target();
    EXPECT_TRUE(unit->ShouldPlayHurtSound(0));
    EXPECT_TRUE(unit->ShouldPlayHurtSound(0));
    EXPECT_TRUE(unit->ShouldPlayHurtSound(1));
    EXPECT_FALSE(unit->ShouldPlayHurtSound(1));
    EXPECT_TRUE(unit->ShouldPlayHurtSound(0));
    EXPECT_FALSE(unit->ShouldPlayHurtSound(2));
    Frames(45);
    // At 0.9 s the periodic sound is still held back. This refused call does not restart the wait,
    // so the one at 1.1 s is granted.
    EXPECT_FALSE(unit->ShouldPlayHurtSound(1));
    Frames(10);
    EXPECT_TRUE(unit->ShouldPlayHurtSound(1));
}

// A condition takes its type, which is also its slot, then its level and its duration. Two of the
// same type meet in one slot, and the level is compared before the time.
TEST_F(UnitDamage, TheLevelDecidesWhichConditionStaysAndEqualLevelsOnlyExtend)
{
    Unit* unit = Target();
    auto* first = pravik::New<Condition>(unit, 1, 2, 5.0f);
    first->SetFactors(0.5f, 1.0f, 1.0f);
    unit->AddCondition(first);
    unit->baseSpeed = 1.0f;
    unit->RecalculateConditionModifiers();
    EXPECT_FLOAT_EQ(unit->speed, 0.5f);

    // Its 50 s do not help it: a lower level loses however long it would last.
    unit->AddCondition(pravik::New<Condition>(unit, 1, 1, 50.0f));
    EXPECT_EQ(unit->conditions->Data()[1], first) << "a lower level is dropped";
    EXPECT_FLOAT_EQ(first->Remaining, 5.0f);

    // The remaining time is set by hand, so that the durations of 1 and 4 below fall clearly on
    // either side of it.
    first->Remaining = 2.0f;
    unit->AddCondition(pravik::New<Condition>(unit, 1, 2, 1.0f));
    EXPECT_FLOAT_EQ(first->Remaining, 2.0f) << "a shorter equal one changes nothing";
    unit->AddCondition(pravik::New<Condition>(unit, 1, 2, 4.0f));
    EXPECT_EQ(unit->conditions->Data()[1], first);
    EXPECT_FLOAT_EQ(first->Remaining, 4.0f) << "a longer equal one extends";

    // It wins with only 1 s against the 4 s left, and it brings its own factors. They are all 1,
    // so the slowdown to 0.5 is gone and the speed is back at baseSpeed.
    auto* stronger = pravik::New<Condition>(unit, 1, 3, 1.0f);
    unit->AddCondition(stronger);
    EXPECT_EQ(unit->conditions->Data()[1], stronger) << "a higher level replaces it whole";
    EXPECT_FLOAT_EQ(unit->speed, unit->baseSpeed);

    // Spreading only fills an empty slot.
    unit->AddConditionIfAbsent(pravik::New<Condition>(unit, 1, 9, 9.0f));
    EXPECT_EQ(unit->conditions->Data()[1], stronger);
}

TEST_F(UnitDamage, ATypeFourConditionHitAgainLateTicksHarderUpToOne)
{
    Unit* unit = Target();
    auto* burn = pravik::New<Condition>(unit, 4, 0, 4.0f, Vector3(0.15f, 0.05f, 0.0f));
    burn->SetTick(5, 0.333f, 0.333f);
    unit->AddCondition(burn);
    // The first condition still has its full 4 s, so this second hit comes too early to strengthen
    // it.
    unit->AddCondition(pravik::New<Condition>(unit, 4, 0, 4.0f));
    EXPECT_FLOAT_EQ(burn->TickDamage, 0.333f) << "more than 3.5 s left";
    // Burns down to the 3.5 s from which a further hit counts as late; the next one raises the
    // tick from 0.333 to 0.666.
    while (burn->Remaining > 3.5f)
        Frame();
    unit->AddCondition(pravik::New<Condition>(unit, 4, 0, 4.0f));
    EXPECT_FLOAT_EQ(burn->TickDamage, 0.666f);
    EXPECT_FLOAT_EQ(burn->Remaining, 4.0f) << "and the equal level refreshed it";
    // The next tick takes 0.666.
    const float before = unit->get_HP();
    while (unit->get_HP() == before)
        Frame();
    EXPECT_NEAR(before - unit->get_HP(), 0.666f, 1e-4f);
    for (int i = 0; i < 3; ++i)
    {
        // Puts each hit in the late range without waiting. The added condition lasts 1 s, less
        // than the 3 s left, so it extends nothing and yet strengthens the tick, which stops at 1.
        burn->Remaining = 3.0f;
        unit->AddCondition(pravik::New<Condition>(unit, 4, 0, 1.0f));
    }
    EXPECT_FLOAT_EQ(burn->TickDamage, 1.0f);
}

TEST_F(UnitDamage, ABountyOfEqualLevelKeepsTheNearerSource)
{
    Unit* unit = Target();
    TavroEngine::GameObject* far = MakeGameObject("far");
    TavroEngine::GameObject* near = MakeGameObject("near");
    auto* farTrap = far->AddComponent<game::GameBehaviour>();
    auto* nearTrap = near->AddComponent<game::GameBehaviour>();
    // The unit stands at 0.84, so this source is 1.16 away and the near one at 1.0 only 0.16.
    farTrap->set_Position(2.0f, 0.36f);
    nearTrap->set_Position(1.0f, 0.36f);
    auto* first = pravik::New<Condition>(unit, 7, 1, 1.0f);
    first->Source = farTrap;
    unit->AddCondition(first);
    auto* second = pravik::New<Condition>(unit, 7, 1, 1.0f);
    second->Source = nearTrap;
    unit->AddCondition(second);
    // The condition already in the slot stays and only its Source changes. The third one comes
    // from farther away and leaves it alone.
    EXPECT_EQ(first->Source, nearTrap);
    auto* third = pravik::New<Condition>(unit, 7, 1, 1.0f);
    third->Source = farTrap;
    unit->AddCondition(third);
    EXPECT_EQ(first->Source, nearTrap);
    unit->Kill(Unit::kKilled);
    EXPECT_EQ(GameTests::RecordingDecorator::Count("bounty"), 1);
}

TEST_F(UnitDamage, ConditionsSetTheModifiersAndExpireWithTheirEffectObjects)
{
    Unit* unit = Target();
    auto* reverse = pravik::New<Condition>(unit, 2, 0, 0.1f, Vector3(0.25f, 0.0f, 0.25f));
    reverse->SetFactors(0.5f, 0.5f, 1.0f);
    reverse->Reverse = true;
    unit->AddCondition(reverse);
    auto* slow = pravik::New<Condition>(unit, 10, 0, 10.0f, Vector3(0.1f, 0.0f, 0.0f));
    slow->SetFactors(0.2f, 0.2f, 1.2f);
    unit->AddCondition(slow);
    unit->baseSpeed = 1.0f;
    unit->RecalculateConditionModifiers();
    // The factors of different slots multiply: 1 * 0.5 * 0.2 = 0.1, and the same for the action
    // pace. Reversal holds as soon as one condition sets it.
    EXPECT_NEAR(unit->speed, 0.1f, 1e-6f);
    EXPECT_NEAR(unit->actionPace, 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(unit->damageTakenFactor, 1.2f);
    EXPECT_TRUE(unit->reversed);
    // The colours of the conditions are taken away from white: red is 1 - 0.25 - 0.1 = 0.65 and
    // blue 1 - 0.25 = 0.75.
    TavroEngine::Color tinted = unit->GetTintColor();
    EXPECT_NEAR(tinted.r, 0.65f, 1e-6f);
    EXPECT_NEAR(tinted.b, 0.75f, 1e-6f);

    TavroEngine::GameObject* effect = MakeGameObject("effect");
    unit->SetConditionEffect(2, effect);
    TavroEngine::GameObject* second = MakeGameObject("second");
    unit->SetConditionEffect(2, second);
    EXPECT_EQ(unit->conditionEffects->Data()[2], effect) << "a live effect is kept";
    EXPECT_TRUE(unit->HasConditionEffect(2));
    // Seven frames are 0.14 s, past the 0.1 s of the first condition. Its slot, reversal and
    // effect object go with it, and the speed returns to the 0.2 of the slow that remains.
    Frames(7);
    EXPECT_EQ(unit->conditions->Data()[2], nullptr);
    EXPECT_FALSE(unit->HasConditionEffect(2));
    EXPECT_FALSE(unit->reversed);
    EXPECT_NEAR(unit->speed, 0.2f, 1e-6f);
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(effect));
}

TEST_F(UnitDamage, AConditionOfATypeOutsideTheSlotsIsRefusedWithALog)
{
    Unit* unit = Target();
    // The twelve slots run from 0 to 11, so 12 is the first type past the end and -1 the first
    // before the start. Used as an index, either would reach outside the array.
    for (int type : {12, -1, 99})
    {
        LogCatcher log;
        unit->AddCondition(pravik::New<Condition>(unit, type, 0, 1.0f));
        EXPECT_EQ(log.Count("refused a condition of type"), 1) << type;
    }
    for (int t = 0; t < Condition::kTypeCount; ++t)
        EXPECT_EQ(unit->conditions->Data()[t], nullptr);
    // Adding null must simply do nothing; the test passes by getting past this line.
    unit->AddCondition(nullptr);
}

TEST_F(UnitDamage, TypeThreeAndFourConditionsShowTheirParticles)
{
    Unit* unit = Target();
    unit->AddCondition(pravik::New<Condition>(unit, 4, 0, 2.0f));
    unit->AddCondition(pravik::New<Condition>(unit, 3, 0, 2.0f));
    // Fifty frames are 1 s. Type 4 shows at 0.5 and 0.833, which makes two. Type 3 shows three
    // times with the longest gaps, at 0, 0.45 and 0.9, and four times with the shortest, at 0,
    // 0.3, 0.6 and 0.9.
    Frames(50);
    // Type 4: first at 0.5 s, then every 0.333 s; type 3 at once, then every 0.3 to 0.45 s.
    EXPECT_EQ(GameTests::RecordingDecorator::Count("four"), 2);
    EXPECT_GE(GameTests::RecordingDecorator::Count("three"), 3);
    EXPECT_LE(GameTests::RecordingDecorator::Count("three"), 4);
}

TEST_F(UnitDamage, ShownHealthBarsComeFromTheEffectsPoolFollowTheHitPointsAndGoBackOnDeath)
{
    // The effects pool with its health bar prefab.
    TavroEngine::GameObject* holder = MakeGameObject("Effects");
    // The holder is switched off while the pool gets its name, so the pool already has it when the
    // object becomes active.
    holder->SetActive(false);
    auto* pool = holder->AddComponent<game::SpawnReserve>();
    pool->poolName = System::String::New(Unit::kHealthBarPool);
    holder->SetActive(true);
    TavroEngine::GameObject* prefab = MakeGameObject(Unit::kHealthBarPrefab);
    prefab->AddComponent<game::px2dUIProgressBar>();
    auto* prefabPool = pravik::New<game::PrefabPool>(prefab->get_transform());
    // Nothing is made in advance, so the first bar comes into being when a unit asks for it.
    prefabPool->preloadCount = 0;
    pool->CreatePrefabPool(prefabPool);

    Unit* hidden = Target(1, 40.0f);
    hidden->set_HP(30.0f);
    EXPECT_EQ(hidden->healthBar, nullptr) << "bars are off";

    m_Flow->showHealthBars = true;
    // Both switches matter: a bar needs showHealthBars on and the overlays not hidden. Here the
    // first is met and the second is not.
    game::GameGlobals::overlaysHidden = true;
    hidden->set_HP(20.0f);
    EXPECT_EQ(hidden->healthBar, nullptr) << "overlays are hidden";
    game::GameGlobals::overlaysHidden = false;
    Unit* unit = Target(1, 40.0f);
    EXPECT_EQ(unit->healthBar, nullptr) << "none before the first change";
    unit->set_HP(30.0f);
    ASSERT_NE(unit->healthBar, nullptr);
    // Kept in a local variable because the unit gives up its healthBar on death, and the test
    // still has to follow the bar back to the pool.
    TavroEngine::Transform* bar = unit->healthBar->get_transform();
    EXPECT_EQ(bar->get_parent(), unit->get_transform());
    const Vector3 local = bar->get_localPosition();
    EXPECT_FLOAT_EQ(local.x, 0.0f);
    EXPECT_FLOAT_EQ(local.y, 0.12f);
    EXPECT_FLOAT_EQ(local.z, 0.0f);
    // The bar shows the share of the maximum: 30 / 40 = 0.75, and 10 / 40 = 0.25 further down.
    EXPECT_FLOAT_EQ(unit->healthBar->fraction, 0.75f);
    EXPECT_TRUE(pool->IsSpawned(bar));
    unit->set_HP(10.0f);
    EXPECT_EQ(unit->healthBar->get_transform(), bar) << "the same bar";
    EXPECT_FLOAT_EQ(unit->healthBar->fraction, 0.25f);

    // Death puts it back under the pool; a dead unit's value is only stored.
    unit->set_HP(-5.0f);
    EXPECT_TRUE(unit->get_IsDead());
    EXPECT_EQ(unit->healthBar, nullptr);
    // The bar is a child of the unit while in use, so it has to move back under the pool at death;
    // left there, it would go when the unit's object is destroyed.
    EXPECT_FALSE(pool->IsSpawned(bar));
    EXPECT_EQ(bar->get_parent(), pool->get_transform());
    unit->set_HP(-8.0f);
    EXPECT_EQ(unit->healthBar, nullptr);
    EXPECT_FLOAT_EQ(unit->get_HP(), -8.0f);
}

// No pool is built here, so the request for a bar must fail with one log entry while the new hit
// points are stored all the same.
TEST_F(UnitDamage, AShownHealthBarWithoutAnEffectsPoolIsLoggedAndTheUnitGoesOn)
{
    m_Flow->showHealthBars = true;
    Unit* unit = Target(1, 40.0f);
    LogCatcher log;
    unit->set_HP(20.0f);
    EXPECT_EQ(unit->healthBar, nullptr);
    EXPECT_FLOAT_EQ(unit->get_HP(), 20.0f);
    EXPECT_EQ(log.Count("no effects pool"), 1);
}

} // namespace
} // namespace UnitDamageTests
