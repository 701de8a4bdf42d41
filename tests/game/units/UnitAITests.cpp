// The unit's state machine on a real board: entry effects and resume, stuns,
// the throttled searches through the skill tables, shared cooldowns, actions
// with and without animation, and chasing into an attack.
#include <gtest/gtest.h>

#include <vector>

#include "game/board/CrowdMap.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/units/SkillTargeting.h"
#include "tests/game/units/UnitScene.h"

namespace UnitAITests
{
namespace
{
using game::SkillTargeting;
using game::TargetList;
using game::TargetSelector;
using game::Unit;
using game::UnitAction;
using game::UnitBase;
using TavroEngine::Vector2;

// A single corridor, so units can move only along x; its centre line is y = 1.5 * 0.24 = 0.36, the
// height at which Fighter places them.
const std::vector<std::string> kHall = {"111111111111", "a00000000007", "111111111111"};

// What the recording selectors and effects were asked, in order.
struct Search
{
    // kind is the index in the selector table at which the search arrived, which tells which
    // finder the unit chose; the other values are the arguments as passed.
    int kind, side, layers;
    float minRange, maxRange;
};
// Both logs keep the order of the calls and are static, so SetUp empties them before each test.
std::vector<Search> s_Searches;
std::vector<int> s_Effects;
// The objects every recording selector answers with (a managed list the collector sees).
System::Collections::Generic::List<UnitBase*>* s_Answer = nullptr;

// Replaces every selector and effect in the skill tables with a recorder. Tests then see exactly
// what a unit asks for and when, and decide through s_Answer what it finds; no effect does any
// damage.
class UnitAI : public UnitScene
{
protected:
    void SetUp() override
    {
        UnitScene::SetUp();
        ASSERT_TRUE(BuildBoard(kHall, R"([["a", "7"]])"));
        s_Searches.clear();
        s_Effects.clear();
        // The list starts empty, so searches find nothing until a test adds a unit to it.
        s_Answer = pravik::New<System::Collections::Generic::List<UnitBase*>>();
        for (int kind = 0; kind < SkillTargeting::kSelectorCount; ++kind)
            SkillTargeting::SetSelector(
                kind, pravik::NewDelegate<TargetSelector>(
                          [kind](UnitBase*, int32_t side, int32_t layers, float lo, float hi) -> TargetList*
                          {
                              // The search is noted before the answer is built, so one that finds
                              // nothing is still counted. Range, side and layers are recorded but
                              // do not filter the answer.
                              s_Searches.push_back({kind, side, layers, lo, hi});
                              // Each search gets a list of its own, so whatever the caller does to
                              // its result leaves s_Answer as the test set it.
                              auto* found = pravik::New<TargetList>();
                              for (UnitBase* answer : *s_Answer)
                                  found->Add(answer);
                              return found;
                          }));
        for (int kind = 0; kind < SkillTargeting::kEffectCount; ++kind)
            SkillTargeting::SetEffect(
                kind, pravik::NewDelegate<game::SkillEffect>([kind](TargetList*, Unit*, UnitAction*, Vector2)
                                                             { s_Effects.push_back(kind); }));
    }
    void TearDown() override
    {
        // The pointer is static, so it is dropped before the scene goes down and does not outlast
        // the test's objects.
        s_Answer = nullptr;
        UnitScene::TearDown();
    }
    // Side 1 makes an invader and side 0 a defender. Side, attack count and range are set between
    // Place and Start, so that the unit already has them when it starts and picks its first state.
    Unit* Fighter(int side, float x, int attacks = 1)
    {
        Unit* unit = Place(x, 0.36f);
        unit->side = side;
        unit->attackCount = attacks;
        unit->attack1->maxRange = 0.2f;
        Start(unit);
        return unit;
    }
};

TEST_F(UnitAI, EnteringAStateAppliesItsEntryAndResumeLeadsInvadersToWalkAndDefendersToGuard)
{
    Unit* invader = Fighter(1, 0.6f);
    Unit* defender = Fighter(0, 1.2f);
    EXPECT_EQ(invader->get_State(), Unit::kWalking);
    EXPECT_EQ(defender->get_State(), Unit::kGuarding);
    // Entering any of these states stops the unit. The velocity, and the time away from home that
    // state 7 clears, are first set to values other than zero so that the reset shows.
    for (int state : {1, 5, 6, 7, 9, 12})
    {
        Unit* unit = Fighter(1, 1.8f);
        unit->velocity = Vector2(1.0f, 0.0f);
        unit->awayFromHomeTime = 3.0f;
        unit->SetState(state);
        EXPECT_EQ(unit->get_State(), state);
        EXPECT_EQ(unit->velocity, Vector2::get_zero()) << state;
        if (state == 7)
        {
            EXPECT_FLOAT_EQ(unit->awayFromHomeTime, 0.0f);
        }
        // Each state gets a new unit, so nothing left by one entry can reach the next.
        unit->Kill(Unit::kReplaced);
    }
    // The counterpart: entering these states leaves the velocity as it was.
    for (int state : {0, 8, 10})
    {
        Unit* unit = Fighter(1, 1.8f);
        unit->velocity = Vector2(1.0f, 0.0f);
        unit->SetState(state);
        EXPECT_EQ(unit->velocity, Vector2(1.0f, 0.0f)) << state;
        unit->Kill(Unit::kReplaced);
    }
    // kResume is a request and not a state to stay in; SetState turns it into walking for side 1
    // and guarding for side 0.
    invader->SetState(Unit::kResume);
    EXPECT_EQ(invader->get_State(), Unit::kWalking);
    defender->SetState(Unit::kResume);
    EXPECT_EQ(defender->get_State(), Unit::kGuarding);
    // The dead accept nothing.
    invader->Kill(Unit::kReplaced);
    invader->SetState(Unit::kWalking);
    EXPECT_EQ(invader->get_State(), Unit::kDead);
}

// An engagementId of -1 means no spot is held. Attacking takes one, and leaving the fight must
// give it back, or the CrowdMap would keep a group for a fight that is over.
TEST_F(UnitAI, HeldUnitsTakeAFightingSpotAndGiveItBack)
{
    Unit* unit = Fighter(1, 0.6f);
    unit->SetState(Unit::kAttacking);
    EXPECT_NE(unit->engagementId, -1);
    ASSERT_EQ(game::CrowdMap::Groups()->get_Count(), 1);
    const int32_t held = unit->engagementId;
    // Attacking and acting alternate during a fight, so the change between them keeps the same
    // spot instead of giving it up and taking another.
    unit->SetState(Unit::kActing);
    EXPECT_EQ(unit->engagementId, held);
    unit->SetState(Unit::kWalking);
    EXPECT_EQ(unit->engagementId, -1);
    EXPECT_EQ(game::CrowdMap::Groups()->get_Count(), 0);
}

TEST_F(UnitAI, AStunHoldsWalkingActingAndAttackingUnitsAndEndsInResume)
{
    // A stunned unit does not remember its former state: even the attacker comes out of the stun
    // through resume and walks, as it has no target.
    for (int state : {0, 3, 4, 9})
    {
        Unit* unit = Fighter(1, 0.6f);
        unit->SetState(state);
        unit->Stun(0.1f);
        EXPECT_EQ(unit->get_State(), Unit::kStunned) << state;
        EXPECT_TRUE(unit->get_IsStunned());
        // Six frames last 0.12 s, just past the stun of 0.1 s.
        Frames(6);
        EXPECT_FALSE(unit->get_IsStunned());
        EXPECT_EQ(unit->get_State(), Unit::kWalking) << "resumes walking, not attacking";
        unit->Kill(Unit::kReplaced);
    }
    Unit* guard = Fighter(0, 1.2f);
    // Chasing needs a target, and the guard itself serves as one here.
    guard->target = guard;
    guard->SetState(Unit::kChasing);
    guard->Stun(0.5f);
    EXPECT_EQ(guard->get_State(), Unit::kChasing) << "other states only keep the time";
    EXPECT_FLOAT_EQ(guard->get_StunTime(), 0.5f);
}

// The searches are throttled by counting calls, not by time: three aggro calls return false
// without touching the table, and the fourth searches. The action search has its own count of
// three.
TEST_F(UnitAI, TheAggroSearchRunsEveryFourthCallAndTheActionSearchEveryThird)
{
    Unit* unit = Fighter(1, 0.6f);
    Unit* foe = Fighter(0, 0.7f);
    unit->aggroRadius = 0.3f;
    for (int call = 0; call < 3; ++call)
        EXPECT_FALSE(unit->TryAcquireTarget());
    EXPECT_TRUE(s_Searches.empty());
    // The foe is offered only now, after three calls that must not have searched.
    s_Answer->Add(foe);
    EXPECT_TRUE(unit->TryAcquireTarget());
    ASSERT_EQ(s_Searches.size(), 1u);
    EXPECT_EQ(s_Searches[0].kind, 3) << "invaders search with finder 3";
    EXPECT_EQ(s_Searches[0].side, 0) << "for their enemies";
    // The aggro search covers three layers and reaches as far as aggroRadius; the action search
    // below leaves out layer 23 and reaches as far as the attack's maxRange.
    EXPECT_EQ(s_Searches[0].layers, (1 << 15) | (1 << 18) | (1 << 23));
    EXPECT_FLOAT_EQ(s_Searches[0].maxRange, 0.3f);
    EXPECT_EQ(unit->get_Target(), foe);
    EXPECT_EQ(unit->get_State(), Unit::kChasing);

    s_Searches.clear();
    EXPECT_FALSE(unit->TrySelectSkill());
    EXPECT_FALSE(unit->TrySelectSkill());
    EXPECT_TRUE(unit->TrySelectSkill());
    ASSERT_EQ(s_Searches.size(), 1u);
    EXPECT_EQ(s_Searches[0].layers, (1 << 15) | (1 << 18));
    EXPECT_FLOAT_EQ(s_Searches[0].maxRange, 0.2f);
    EXPECT_EQ(unit->selectedAction, unit->attack1);

    // Reversed units neither search nor count.
    unit->reversed = true;
    s_Searches.clear();
    // Eight calls are two full rounds of either throttle, so a unit that still searched would
    // leave entries in the log.
    for (int call = 0; call < 8; ++call)
    {
        EXPECT_FALSE(unit->TryAcquireTarget());
        EXPECT_FALSE(unit->TrySelectSkill());
    }
    EXPECT_TRUE(s_Searches.empty());
}

TEST_F(UnitAI, ADefenderSearchesOnlyAtHomeWithFinderZero)
{
    Unit* guard = Fighter(0, 1.2f);
    guard->set_HomePosition(Vector2(1.2f, 0.36f));
    // The guard is now 0.2 from home, too far to look for foes; at 1.25 it is 0.05 away and
    // searches again.
    guard->set_Position(1.4f, 0.36f);
    for (int call = 0; call < 8; ++call)
        EXPECT_FALSE(guard->TryAcquireTarget());
    EXPECT_TRUE(s_Searches.empty());
    guard->set_Position(1.25f, 0.36f);
    // Four calls in a row hold exactly one search whatever the count stood at, so the size of 1
    // does not depend on whether the calls away from home were counted.
    for (int call = 0; call < 4; ++call)
        guard->TryAcquireTarget();
    ASSERT_EQ(s_Searches.size(), 1u);
    EXPECT_EQ(s_Searches[0].kind, 0);
    EXPECT_EQ(s_Searches[0].side, 1);
}

// Follows one attack and one skill from use to cooldown. Using an attack starts the timers of all
// attacks, while the skill starts its own only.
TEST_F(UnitAI, AttacksShareTheirCooldownSkillsKeepTheirOwnAndNoneRunsWhileActing)
{
    Unit* unit = Fighter(1, 0.6f, 2);
    unit->skillCount = 1;
    for (UnitAction* action : {unit->attack1, unit->attack2, unit->skill1})
        action->cooldown = 2.0f;
    EXPECT_TRUE(unit->attack2->get_SharesCooldown());
    EXPECT_FALSE(unit->skill1->get_SharesCooldown());
    unit->selectedAction = unit->attack1;
    unit->UseSelectedSkill();
    EXPECT_FLOAT_EQ(unit->attack1->cooldownTimer, 2.0f);
    EXPECT_FLOAT_EQ(unit->attack2->cooldownTimer, 2.0f);
    EXPECT_FLOAT_EQ(unit->skill1->cooldownTimer, 0.0f);
    EXPECT_EQ(s_Effects, std::vector<int>({0})) << "animation 7: the effect at once";
    EXPECT_EQ(unit->get_State(), Unit::kWalking) << "and the state stays";

    unit->selectedAction = unit->skill1;
    // With animation 2 the use has two halves: the cooldown and the acting state start at once,
    // and effect 6 runs when the clip raises its event.
    unit->skill1->animationId = 2;
    unit->skill1->effectKind = 6;
    unit->UseSelectedSkill();
    EXPECT_FLOAT_EQ(unit->skill1->cooldownTimer, 2.0f);
    EXPECT_EQ(unit->get_State(), Unit::kActing);
    EXPECT_EQ(s_Effects.size(), 1u) << "the effect waits for the clip's event";
    unit->OnAnimationEvent(nullptr, nullptr, 3);
    EXPECT_EQ(s_Effects, std::vector<int>({0, 6}));

    // Acting: cooldowns stand still; otherwise they run at the action pace.
    unit->TickSkillCooldowns();
    EXPECT_FLOAT_EQ(unit->attack1->cooldownTimer, 2.0f);
    auto* clip = pravik::New<game::px2dAnimClip>();
    // The word action inside a longer label is enough to mark the clip as an action; the next test
    // uses the bare word.
    clip->label = System::String::New("goblin action 2");
    unit->OnAnimationCompleted(nullptr, clip);
    EXPECT_EQ(unit->selectedAction, nullptr);
    EXPECT_EQ(unit->get_State(), Unit::kWalking) << "no live target: back to walking";
    auto* slow = pravik::New<game::Condition>(unit, 10, 0, 10.0f);
    // The second factor is the action pace, which slows cooldowns as well: 0.25 s at 0.5 counts as
    // 0.125 s, so each timer goes from 2 to 1.875.
    slow->SetFactors(1.0f, 0.5f, 1.0f);
    unit->AddCondition(slow);
    AdvanceClock(0.25f);
    unit->TickSkillCooldowns();
    EXPECT_FLOAT_EQ(unit->attack1->cooldownTimer, 1.875f);
    EXPECT_FLOAT_EQ(unit->skill1->cooldownTimer, 1.875f);
    EXPECT_FLOAT_EQ(unit->attack2->cooldownTimer, 1.875f);
}

// The end of an action clip leads to attacking as long as the target lives; without one, as in the
// test before, it leads to walking.
TEST_F(UnitAI, AClipThatEndsReturnsTheUnitToItsAttackWhileTheTargetLivesAndLateCallbacksChangeNothing)
{
    Unit* unit = Fighter(1, 0.6f);
    Unit* foe = Fighter(0, 0.7f);
    unit->target = foe;
    unit->SetState(Unit::kActing);
    auto* other = pravik::New<game::px2dAnimClip>();
    other->label = System::String::New("walk");
    unit->OnAnimationCompleted(nullptr, other);
    EXPECT_EQ(unit->get_State(), Unit::kActing) << "only action clips hand the unit back";
    auto* clip = pravik::New<game::px2dAnimClip>();
    clip->label = System::String::New("action");
    unit->OnAnimationCompleted(nullptr, clip);
    EXPECT_EQ(unit->get_State(), Unit::kAttacking);
    unit->Kill(Unit::kReplaced);
    // An action is selected again after the death, so that the late event has something to run;
    // the empty effect log then shows that being dead is what stops it.
    unit->selectedAction = unit->attack1;
    unit->OnAnimationEvent(nullptr, clip, 1);
    unit->OnAnimationCompleted(nullptr, clip);
    EXPECT_EQ(unit->get_State(), Unit::kDead);
    EXPECT_TRUE(s_Effects.empty());
}

TEST_F(UnitAI, AnInvaderChasesAFoeItFindsAndAttacksItWithinReach)
{
    Unit* unit = Fighter(1, 0.4f);
    // The foe has no attacks and no speed, so the chase has to close the gap of 0.6 by itself.
    Unit* foe = Fighter(0, 1.0f, 0);
    foe->baseSpeed = 0.0f;
    foe->RecalculateConditionModifiers();
    s_Answer->Add(foe);
    int frames = 0;
    // The limit of 200 frames, 4 s, turns a chase that never arrives into a failed expectation
    // instead of an endless loop.
    while (unit->get_State() != Unit::kAttacking && frames < 200)
    {
        Frame();
        ++frames;
    }
    EXPECT_EQ(unit->get_State(), Unit::kAttacking);
    EXPECT_LT(Vector2::Distance(unit->get_Position(), foe->get_Position()), unit->attackReach);
    // A dead target ends the attack.
    foe->Kill(Unit::kReplaced);
    // One frame is enough for the unit to notice the death, drop its target and walk on.
    Frame();
    EXPECT_EQ(unit->get_Target(), nullptr);
    EXPECT_EQ(unit->get_State(), Unit::kWalking);
}

TEST_F(UnitAI, ADefenderAwayFromHomeForASecondWalksBackAndGuardsAgain)
{
    Unit* guard = Fighter(0, 1.2f);
    guard->set_HomePosition(Vector2(1.2f, 0.36f));
    // The guard stands 0.4 from home and its searches find nothing, so only the time away from
    // home can move it.
    guard->set_Position(1.6f, 0.36f);
    // 45 frames are 0.9 s, still short of the second; ten more make 1.1 s and the return has
    // begun.
    Frames(45);
    EXPECT_EQ(guard->get_State(), Unit::kGuarding);
    Frames(10);
    EXPECT_EQ(guard->get_State(), Unit::kReturning);
    int frames = 0;
    while (guard->get_State() != Unit::kGuarding && frames < 300)
    {
        Frame();
        ++frames;
    }
    EXPECT_EQ(guard->get_State(), Unit::kGuarding);
    // Half a cell from home counts as arrived; the guard does not have to reach the exact point.
    EXPECT_LE(Vector2::Distance(guard->get_Position(), guard->get_HomePosition()), 0.12f);
}

} // namespace
} // namespace UnitAITests
