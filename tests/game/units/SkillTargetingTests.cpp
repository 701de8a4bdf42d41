// Skill target selection and skill effects on a real board with real 2-D
// colliders: units and walls are static colliders on layers 0, 14, 15, 18
// and 23, the queries run on Box2D through Physics2D.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/units/SkillTargeting.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/flow/RulesScene.h"
#include "tests/managed/engine/TestHelpers.h"

namespace SkillTargetingTests
{
namespace
{
using game::SkillTargeting;
using game::TargetList;
using game::Unit;
using game::UnitAction;
using game::UnitBase;
using GameTests::RecordingTarget;
using GameTests::RulesDecorator;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Layer 0 is not in this mask. The selector of the fallen finds its units there all the same,
// because it does not go by the layers it is given.
constexpr int32_t kUnitLayers = (1 << 15) | (1 << 18) | (1 << 23);

// Targets come from the selector table or from a list made by hand, and effects are applied to
// such lists. Kinds are plain indexes, and the two tables number theirs separately: selector 4
// finds the injured, effect 4 summons.
class SkillTargetingTest : public RulesScene
{
protected:
    static TargetList* InSight(Unit* source, int32_t side, float minRange = 0.0f, float maxRange = 1.0f)
    {
        return SkillTargeting::SelectTargets(0, source, side, kUnitLayers, minRange, maxRange);
    }
    // The first list becomes parametersA, whole values such as a prefab or condition number, the
    // second parametersB, the strengths. Leaving one empty is how a test makes an effect run out
    // of parameters.
    static UnitAction* Action(std::initializer_list<float> values, std::initializer_list<float> modifiers,
                              float maxRange = 1.0f)
    {
        auto* action = pravik::New<UnitAction>();
        for (float v : values)
            action->parametersA->Add(v);
        for (float m : modifiers)
            action->parametersB->Add(m);
        action->maxRange = maxRange;
        return action;
    }
    // Null entries are kept, since some effects act on them and others must pass over them.
    static TargetList* ListOf(std::initializer_list<UnitBase*> entries)
    {
        auto* list = pravik::New<TargetList>();
        for (UnitBase* entry : entries)
            list->Add(entry);
        return list;
    }
};

TEST_F(SkillTargetingTest, TheSideTableAndTheKindsThatLookForFriends)
{
    // Rows: relation 0-3 and one outside; columns: sides 0-3 and one outside.
    const int32_t expected[5][5] = {
        {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {0, 1, 0, 1, 1}, {1, 0, 0, 1, 1}, {1, 1, 1, 1, 1}};
    const int32_t relations[5] = {0, 1, 2, 3, 7};
    // Relation 0 gives side 0 and relation 1 gives side 1 for whoever asks. Relation 2 keeps sides
    // 0 and 1 as they are, relation 3 swaps them; under both, side 2 gives 0 and side 3 or -1
    // gives 1. An unknown relation such as 7 gives 1.
    const int32_t sides[5] = {0, 1, 2, 3, -1};
    for (int r = 0; r < 5; ++r)
        for (int s = 0; s < 5; ++s)
            EXPECT_EQ(SkillTargeting::TargetSide(sides[s], relations[r]), expected[r][s])
                << "relation " << relations[r] << " side " << sides[s];
    for (int32_t kind = 0; kind < 9; ++kind)
    {
        const bool friendly = kind == 4 || kind == 5;
        EXPECT_EQ(SkillTargeting::TargetSideForKind(0, kind), friendly ? 0 : 1) << kind;
        EXPECT_EQ(SkillTargeting::TargetSideForKind(1, kind), friendly ? 1 : 0) << kind;
    }
    // Three terms, each half the one before: 2 + 1 + 0.5 = 3.5.
    EXPECT_FLOAT_EQ(SkillTargeting::GeometricSum(3, 2.0f, 0.5f), 3.5f);
}

TEST_F(SkillTargetingTest, InitFillsBothTablesAndAKindOutsideThemIsAnIndexFailure)
{
    for (int32_t kind = 0; kind < SkillTargeting::kSelectorCount; ++kind)
        EXPECT_NE((*SkillTargeting::selectors)[kind], nullptr) << kind;
    for (int32_t kind = 0; kind < SkillTargeting::kEffectCount; ++kind)
        EXPECT_NE((*SkillTargeting::effects)[kind], nullptr) << kind;
    // Two kinds may share one function: what sets 1 and 5 apart is the side TargetSideForKind
    // gives them, the enemy's for 1 and the asker's own for 5.
    EXPECT_EQ((*SkillTargeting::selectors)[1], (*SkillTargeting::selectors)[5]);
    EXPECT_NE((*SkillTargeting::selectors)[0], (*SkillTargeting::selectors)[1]);
    EXPECT_EQ(SkillTargeting::overlapBuffer->get_Length(), 256);

    Unit* source = MakeUnit(1.0f, 1.0f, 0);
    // 9 is the first number past the selectors, whose last is 8, and 10 the first past the
    // effects. The lookup fails before the targets matter: the list given to the effect is empty.
    EXPECT_EQ(
        managed_tests::RaisedClass([&] { SkillTargeting::SelectTargets(9, source, 1, kUnitLayers, 0, 1); }),
        "IndexOutOfRangeException");
    EXPECT_EQ(
        managed_tests::RaisedClass([&] { SkillTargeting::SelectTargets(-1, source, 1, kUnitLayers, 0, 1); }),
        "IndexOutOfRangeException");
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&]
                  { SkillTargeting::ApplyEffect(10, ListOf({}), source, Action({}, {}), Vector2(0, 0)); }),
              "IndexOutOfRangeException");
}

TEST_F(SkillTargetingTest, ANearerSightColliderHidesACandidateButItsOwnColliderOrAFartherOneDoesNot)
{
    Unit* source = MakeUnit(0.5f, 1.0f, 0);
    // All three candidates stand 0.6 from the source, so range cannot explain which are seen.
    Unit* hidden = MakeUnit(1.1f, 1.0f, 1);
    MakeWall(0.8f, 1.0f); // between the source and `hidden`
    Unit* open = MakeUnit(0.5f, 1.6f, 1);
    MakeWall(0.5f, 1.9f); // beyond `open`, inside the ray's length
    Unit* below = MakeUnit(0.5f, 0.4f, 1);

    TargetList* seen = InSight(source, 1);
    EXPECT_EQ(seen->get_Count(), 2);
    EXPECT_TRUE(seen->Contains(open));
    EXPECT_TRUE(seen->Contains(below)); // the ray's first hit is the candidate's own collider
    EXPECT_FALSE(seen->Contains(hidden));
}

TEST_F(SkillTargetingTest, LayerFifteenBlocksSightOnlyForSidesOtherThanOneWithoutALobbedAttack)
{
    // The source is an invader looking for defenders (side 0): layer 15 joins the sight mask.
    Unit* source = MakeUnit(0.5f, 1.0f, 1);
    Unit* far = MakeUnit(1.1f, 1.0f, 0);
    MakeWall(0.8f, 1.0f, 15);
    EXPECT_FALSE(InSight(source, 0)->Contains(far));

    // Looking for side 1 the same wall does not hide.
    far->side = 1;
    EXPECT_TRUE(InSight(source, 1)->Contains(far));

    // A lobbed attack sees over layer 15.
    far->side = 0;
    source->attackCount = 1;
    source->attack1 = pravik::New<UnitAction>();
    source->attack1->effectKind = 2;
    EXPECT_TRUE(InSight(source, 0)->Contains(far));
}

TEST_F(SkillTargetingTest, ACandidateAtExactlyTheMinimumRangeIsRejectedInSightButKeptAsTheCurrentTarget)
{
    Unit* source = MakeUnit(1.0f, 1.0f, 0);
    // 1.5 - 1.0 is exactly 0.5, so the limit itself is tested. Sight needs a distance greater than
    // the minimum: 0.5 against 0.5 fails, against 0.49 passes.
    Unit* atMinimum = MakeUnit(1.5f, 1.0f, 1);
    EXPECT_EQ(InSight(source, 1, 0.5f, 1.0f)->get_Count(), 0);
    EXPECT_EQ(InSight(source, 1, 0.49f, 1.0f)->get_Count(), 1);

    source->target = atMinimum;
    // The current target is kept with both limits at its own distance, so here both ends count as
    // inside.
    TargetList* current = SkillTargeting::SelectTargets(2, source, 1, kUnitLayers, 0.5f, 0.5f);
    ASSERT_EQ(current->get_Count(), 1);
    EXPECT_EQ(current->get_Item(0), atMinimum);
    EXPECT_EQ(SkillTargeting::SelectTargets(2, source, 1, kUnitLayers, 0.0f, 0.49f)->get_Count(), 0);
    source->target = nullptr;
    // Without a target the list is empty; it does not hold a null entry.
    EXPECT_EQ(SkillTargeting::SelectTargets(2, source, 1, kUnitLayers, 0.0f, 1.0f)->get_Count(), 0);
}

TEST_F(SkillTargetingTest, TheSkipsOfSelectInSight)
{
    Unit* source = MakeUnit(1.0f, 1.0f, 0);
    Unit* enemy = MakeUnit(1.3f, 1.0f, 1);
    Unit* friendUnit = MakeUnit(1.0f, 1.3f, 0);
    Unit* dead = MakeUnit(0.7f, 1.0f, 1);
    // Only the state changes; the collider stays, so the query still finds it and the selector has
    // to drop it.
    dead->state = Unit::kDead;
    RecordingTarget* part = MakeTarget(1.0f, 0.7f);
    MakeWall(1.4f, 1.4f, 23); // no UnitBase

    TargetList* enemies = InSight(source, 1);
    EXPECT_EQ(enemies->get_Count(), 1); // side 1: no dead unit, no friend, no non-unit
    EXPECT_TRUE(enemies->Contains(enemy));

    TargetList* friends = InSight(source, 0);
    EXPECT_EQ(friends->get_Count(), 2); // side 0: the friend and the unit-like part
    EXPECT_TRUE(friends->Contains(friendUnit));
    EXPECT_TRUE(friends->Contains(part));

    // A dead part is never selected either.
    part->dead = true;
    EXPECT_FALSE(InSight(source, 0)->Contains(part));
    part->dead = false;

    // Effector colliders count only for sides other than 0.
    part->GetComponent<TavroEngine::Collider2D>()->set_usedByEffector(true);
    friendUnit->GetComponent<TavroEngine::Collider2D>()->set_usedByEffector(true);
    EXPECT_EQ(InSight(source, 0)->get_Count(), 0);
    enemy->GetComponent<TavroEngine::Collider2D>()->set_usedByEffector(true);
    EXPECT_TRUE(InSight(source, 1)->Contains(enemy));

    // A source that ignores units selects none, but still a unit-like part.
    part->GetComponent<TavroEngine::Collider2D>()->set_usedByEffector(false);
    // The friend is still flagged from before and would be left out anyway; it is the enemy,
    // selected a moment ago, that shows the effect of this switch.
    source->ignoresUnits = true;
    EXPECT_EQ(InSight(source, 1)->get_Count(), 0);
    TargetList* parts = InSight(source, 0);
    ASSERT_EQ(parts->get_Count(), 1);
    EXPECT_EQ(parts->get_Item(0), part);
}

TEST_F(SkillTargetingTest, NearestAheadInjuredAndNone)
{
    Unit* source = MakeUnit(1.0f, 1.0f, 0);
    source->visual = source->get_transform(); // facing down: z 0 -> (0, -1)
    // Offsets (0.3, 0.05) and (-0.3, 0.05) are mirror images about 0.304 long; below is farther
    // off at 0.4.
    Unit* first = MakeUnit(1.3f, 1.05f, 1);
    Unit* second = MakeUnit(0.7f, 1.05f, 1);
    Unit* below = MakeUnit(1.0f, 0.6f, 1);

    TargetList* nearest = SkillTargeting::SelectTargets(1, source, 1, kUnitLayers, 0, 1);
    ASSERT_EQ(nearest->get_Count(), 1);
    TargetList* seen = InSight(source, 1);
    // With the distances level, the winner is whichever comes earlier in the sight list. Contains
    // is asked first because IndexOf gives -1 for a missing unit, which would count as earlier.
    EXPECT_EQ(nearest->get_Item(0), seen->Contains(first) && seen->IndexOf(first) < seen->IndexOf(second)
                                        ? static_cast<UnitBase*>(first)
                                        : static_cast<UnitBase*>(second));

    // Against the facing (0, -1) the upper two have a product of -0.05 and fall behind; below has
    // 0.4 and is the only one ahead.
    TargetList* ahead = SkillTargeting::SelectTargets(3, source, 1, kUnitLayers, 0, 1);
    ASSERT_EQ(ahead->get_Count(), 1);
    EXPECT_EQ(ahead->get_Item(0), below); // the nearer two lie behind the facing

    first->hp = 5.0f;
    TargetList* injured = SkillTargeting::SelectTargets(4, source, 1, kUnitLayers, 0, 1);
    ASSERT_EQ(injured->get_Count(), 1);
    EXPECT_EQ(injured->get_Item(0), first);

    // One null entry, not an empty list: an effect that needs no unit but does nothing for an
    // empty list, such as a summon, can then run.
    TargetList* none = SkillTargeting::SelectTargets(7, source, 1, kUnitLayers, 0, 1);
    ASSERT_EQ(none->get_Count(), 1);
    EXPECT_EQ(none->get_Item(0), nullptr);
}

TEST_F(SkillTargetingTest, FallenAreDeadUnitsOnLayerZeroPastTheMinimumRange)
{
    Unit* source = MakeUnit(1.0f, 1.0f, 1);
    Unit* corpse = MakeUnit(1.3f, 1.0f, 0, 0);
    corpse->state = Unit::kDead;
    Unit* living = MakeUnit(0.7f, 1.0f, 0, 0);
    Unit* atMinimum = MakeUnit(1.0f, 1.5f, 0, 0);
    atMinimum->state = Unit::kDead;
    // Dead and within range, but on layer 15, so the count of 2 below proves that it was left out.
    Unit* deadElsewhere = MakeUnit(1.0f, 0.7f, 0, 15);
    deadElsewhere->state = Unit::kDead;
    // At a minimum of 0.5 the corpse at 0.3 is too near and atMinimum, at exactly 0.5, does not
    // count either. At 0.2 both pass.
    TargetList* fallen = SkillTargeting::SelectTargets(6, source, 1, kUnitLayers, 0.5f, 1.0f);
    EXPECT_EQ(fallen->get_Count(), 0); // the corpse at 0.3 lies inside the minimum
    fallen = SkillTargeting::SelectTargets(6, source, 1, kUnitLayers, 0.2f, 1.0f);
    EXPECT_EQ(fallen->get_Count(), 2);
    EXPECT_TRUE(fallen->Contains(corpse));
    EXPECT_TRUE(fallen->Contains(atMinimum));
    EXPECT_FALSE(fallen->Contains(living));
}

TEST_F(SkillTargetingTest, ThreeTrapCellsCountAsNoneFourAsFourAndBlockingTrapsNever)
{
    const Vector2 at = Cell(5, 5);
    Unit* source = MakeUnit(at.x, at.y, 1);
    // One cell is 0.24, so the straight neighbours lie inside the range of 0.3 and (5, 8), at
    // 0.72, outside.
    PutTrap(5, 6, 5);
    PutTrap(4, 5, 5);
    PutTrap(6, 5, 5);
    PutTrap(5, 4, 2); // blocking: never counts
    PutTrap(5, 8, 5); // out of range
    EXPECT_EQ(SkillTargeting::SelectTargets(8, source, 1, kUnitLayers, 0, 0.3f)->get_Count(), 0);
    // The source's own cell counts too and brings the total from three to four, the least that is
    // reported at all.
    PutTrap(5, 5, 5);
    TargetList* cluster = SkillTargeting::SelectTargets(8, source, 1, kUnitLayers, 0, 0.3f);
    ASSERT_EQ(cluster->get_Count(), 4);
    for (UnitBase* entry : *cluster)
        EXPECT_EQ(entry, nullptr);
    // Off the board: no tile, nothing counted.
    Unit* outside = MakeUnit(-1.0f, -1.0f, 1);
    EXPECT_EQ(SkillTargeting::SelectTargets(8, outside, 1, kUnitLayers, 0, 5.0f)->get_Count(), 0);
}

TEST_F(SkillTargetingTest, HitsUseTheSourcesPowersAndStampTheLastHitTime)
{
    Unit* source = MakeUnit(1.0f, 1.0f, 1);
    source->physicalDamage = 3.0f;
    source->magicDamage = 4.0f;
    source->sourceId = 2007;
    RecordingTarget* target = MakeTarget(1.2f, 1.0f);
    m_Flow->gameTime = 12.5f;
    game::Trap::lastActivationTime = 0.0f;
    // Effect 0 hits with the physical power as type 0, effect 1 with the magic power as type 1;
    // the action has no parameters, so the amounts come from the source alone.
    SkillTargeting::ApplyEffect(0, ListOf({target}), source, Action({}, {}), source->get_Position());
    EXPECT_EQ(target->lastType, 0);
    EXPECT_EQ(target->lastHitKind, 0);
    EXPECT_EQ(target->lastSource, 2007);
    EXPECT_FLOAT_EQ(target->lastAmount, 3.0f);
    EXPECT_FLOAT_EQ(game::Trap::lastActivationTime, 12.5f);
    SkillTargeting::ApplyEffect(1, ListOf({target}), source, Action({}, {}), source->get_Position());
    EXPECT_EQ(target->lastType, 1);
    EXPECT_FLOAT_EQ(target->lastAmount, 4.0f);
    // An empty entry reaching a hit is a failure of the call.
    EXPECT_EQ(
        managed_tests::RaisedClass(
            [&]
            { SkillTargeting::ApplyEffect(0, ListOf({nullptr}), source, Action({}, {}), Vector2(0, 0)); }),
        "NullReferenceException");
}

TEST_F(SkillTargetingTest, HealAddsTwiceTheMagicPowerToUnitsOnly)
{
    Unit* source = MakeUnit(1.0f, 1.0f, 1);
    source->magicDamage = 1.5f;
    Unit* hurt = MakeUnit(1.2f, 1.0f, 1);
    hurt->maxHP = 100.0f;
    hurt->hp = 4.0f;
    // 4 + 2 * 1.5 = 7. The null and the part that is not a Unit are passed over, so only one heal
    // is shown.
    SkillTargeting::ApplyEffect(3, ListOf({nullptr, hurt, MakeTarget(0.5f, 0.5f)}), source, Action({}, {}),
                                source->get_Position());
    EXPECT_FLOAT_EQ(hurt->get_HP(), 7.0f);
    EXPECT_EQ(RulesDecorator::s_Shown.size(), 1u);
}

TEST_F(SkillTargetingTest, SummonsAppearAheadWithSmokeAndSideOneSummonsAreCounted)
{
    const Vector2 at = Cell(5, 5);
    Unit* source = MakeUnit(at.x, at.y, 1);
    source->visual = source->get_transform(); // facing (0, -1)
    source->routeId = 0;
    m_Flow->spawnedCount = 3;
    // An empty list summons nothing, while a list with one null summons once: the entry only says
    // that the effect should run, and the place comes from the position and the facing.
    SkillTargeting::ApplyEffect(4, ListOf({}), source, Action({0}, {}), at);
    EXPECT_EQ(m_Flow->get_SpawnedCount(), 3); // no targets: nothing
    SkillTargeting::ApplyEffect(4, ListOf({nullptr}), source, Action({0}, {}), at);
    EXPECT_EQ(m_Flow->get_SpawnedCount(), 4);
    ASSERT_EQ(RulesDecorator::s_Shown.size(), 1u);
    EXPECT_EQ(RulesDecorator::s_Shown[0], "smoke 6");
    EXPECT_NEAR(RulesDecorator::s_LastAt.x, at.x, 1e-5f);
    // One cell of 0.24 along the facing (0, -1), so y falls and x stays.
    EXPECT_NEAR(RulesDecorator::s_LastAt.y, at.y - 0.24f, 1e-5f);

    // A summon of side 0 leaves the count alone.
    Prefab(12)->side = 0;
    SkillTargeting::ApplyEffect(4, ListOf({nullptr}), source, Action({12}, {}), at);
    EXPECT_EQ(m_Flow->get_SpawnedCount(), 4);

    // A missing value is the list's index failure.
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&] { SkillTargeting::ApplyEffect(4, ListOf({nullptr}), source, Action({}, {}), at); }),
              "ArgumentOutOfRangeException");
}

TEST_F(SkillTargetingTest, ASummonerWithoutARouteMakesASummonWithoutOneAndSaysSo)
{
    const Vector2 at = Cell(5, 5);
    Unit* source = MakeUnit(at.x, at.y, 1);
    source->routeId = -1;
    m_Flow->spawnedCount = 0;
    LogCatcher log;
    // The missing route is logged but does not stop the summon, which still counts.
    SkillTargeting::ApplyEffect(9, ListOf({nullptr}), source, Action({0}, {0.5f, 0.1f}), at);
    EXPECT_EQ(m_Flow->get_SpawnedCount(), 1);
    EXPECT_EQ(log.Count("which the field does not have"), 1);
}

TEST_F(SkillTargetingTest, RaisingNeedsAUnitFirst)
{
    const Vector2 at = Cell(5, 5);
    Unit* source = MakeUnit(at.x, at.y, 1);
    Unit* fallen = MakeUnit(at.x + 0.2f, at.y, 1, 0);
    m_Flow->spawnedCount = 0;
    // The first entry decides: a part in front stops the raising although a unit follows.
    SkillTargeting::ApplyEffect(5, ListOf({MakeTarget(0.5f, 0.5f), fallen}), source, Action({0}, {}), at);
    EXPECT_EQ(m_Flow->get_SpawnedCount(), 0);
    SkillTargeting::ApplyEffect(5, ListOf({fallen}), source, Action({0}, {}), at);
    EXPECT_EQ(m_Flow->get_SpawnedCount(), 1);
}

TEST_F(SkillTargetingTest, ConditionsAndKnockBackReachUnitsOnly)
{
    Unit* source = MakeUnit(1.0f, 1.0f, 1);
    Unit* target = MakeUnit(1.2f, 1.0f, 0);
    // The value 3 is the condition's type; the second and third modifiers become the speed and
    // action factors. No modifier is given for damage taken, so that one stays at 1.
    SkillTargeting::ApplyEffect(6, ListOf({nullptr, target}), source, Action({3}, {2.0f, 0.5f, 0.7f}),
                                source->get_Position());
    ASSERT_TRUE(target->HasCondition(3));
    game::Condition* condition = target->conditions->Data()[3];
    EXPECT_FLOAT_EQ(condition->SpeedFactor, 0.5f);
    EXPECT_FLOAT_EQ(condition->ActionFactor, 0.7f);
    EXPECT_FLOAT_EQ(condition->DamageTakenFactor, 1.0f);
    EXPECT_EQ(condition->get_Level(), 0);
    EXPECT_EQ(RulesDecorator::s_Shown.size(), 1u);

    EXPECT_NO_THROW(SkillTargeting::ApplyEffect(7, ListOf({nullptr, MakeTarget(0.5f, 0.5f)}), source,
                                                Action({}, {1.0f, 0.2f}), source->get_Position()));
}

TEST_F(SkillTargetingTest, TrapDamageCountsFromTheCellCentreAndSparesBlockingTraps)
{
    const Vector2 at = Cell(5, 5);
    Unit* source = MakeUnit(at.x, at.y, 1);
    auto* near = PutTrap(5, 6, 5);
    auto* blocking = PutTrap(4, 5, 2);
    auto* diagonal = PutTrap(6, 6, 5); // 0.34 from the source's cell centre
    near->set_Position(5.0f, 5.0f);    // the trap's own place does not matter
    // Targets are not used: the list is empty and the traps are found by range around the source.
    // The first modifier, 2.5, is the damage.
    SkillTargeting::ApplyEffect(8, ListOf({}), source, Action({}, {2.5f}, 0.3f), at);
    EXPECT_FLOAT_EQ(near->taken, 2.5f);
    EXPECT_FLOAT_EQ(blocking->taken, 0.0f);
    EXPECT_FLOAT_EQ(diagonal->taken, 0.0f);
}

} // namespace
} // namespace SkillTargetingTests
