// Unit: the state machine, stuns, animations by id, target searches and the
// use of attacks and skills.
#include <algorithm>
#include <cmath>

#include "game/board/CrowdMap.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/Live.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/units/Unit.h"
#include "game/units/UnitSounds.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Vector2;

// Radians to degrees, 180 / pi, for the result of atan2 in TurnToward.
constexpr float kUnitAIDegrees = 57.29578f;
// Distance at which a unit counts as being home. Guarding, returning and target search all test
// against it, so a unit that has just arrived does not count as away again.
constexpr float kHomeReach = 0.12f;
// Measured from the home position to the target, not to the chasing unit.
constexpr float kDefenderLeash = 0.24f;
constexpr int32_t kActionLayers = (1 << Unit::kGroundLayer) | (1 << Unit::kFlyingLayer);
// Structures can draw a unit into a chase, but FindActionTargets searches with kActionLayers and
// so does not find them.
constexpr int32_t kAggroLayers = kActionLayers | (1 << Unit::kStructureLayer);

// What a state does on entry: the animation it plays (-1 none), whether it
// stops the steering velocity.
struct StateEntry
{
    int32_t animation;
    bool stops;
};
// Indexed by state number. SetState tests against 13 before reading a row, so the two sizes must
// change together.
constexpr StateEntry kStateEntries[13] = {
    {1, false},  // 0 walking
    {0, true},   // 1 pushed or sinking
    {-1, false}, // 2
    {-1, false}, // 3 using an action
    {-1, false}, // 4
    {0, true},   // 5 stunned
    {-1, true},  // 6 dead
    {0, true},   // 7 guarding
    {1, false},  // 8 chasing
    {-1, true},  // 9 attacking
    {1, false},  // 10 returning
    {-1, false}, // 11 resume, never stored
    {0, true},   // 12
};

// The fallback dereferences the component, so callers test it with Live first.
Vector2 PositionOf(TavroEngine::Component* component)
{
    if (auto* behaviour = pravik::As<GameBehaviour>(component))
        return behaviour->get_Position();
    return Vector2::op_Implicit(component->get_transform()->get_position());
}
} // namespace

// Changes state in a fixed order: refuse to leave death, clean up a knock, resolve kResume, store,
// apply the entry row, then join or leave the crowd map.
void Unit::SetState(int32_t newState)
{
    // Death is final: even kResume or a stun cannot bring the unit back to another state.
    if (state == kDead)
        return;
    if (state == kKnocked && newState != kKnocked)
    {
        StopBody();
        // A unit that dies while falling keeps its FallRoutine running; any other way out of the
        // knock cancels it.
        if (newState != kDead && falling)
        {
            falling = false;
            StopCoroutine(System::String::New("FallRoutine"));
        }
    }
    // kResume is a request, not a state. It must be resolved before the store and the table
    // lookup: side 0 goes back to guarding, other sides walk on.
    if (newState == kResume)
        newState = side != 0 ? kWalking : kGuarding;
    state = newState;
    if (newState >= 0 && newState < 13)
    {
        const StateEntry& entry = kStateEntries[newState];
        if (entry.stops)
            SetVelocityZero();
        if (newState == kGuarding)
            awayFromHomeTime = 0.0f;
        if (entry.animation >= 0)
            PlayAnimation(entry.animation);
    }
    // Acting and attacking share one place in the crowd map. Going from one to the other keeps
    // engagementId, and -1 means no place is held, which prevents a second Join or Leave.
    const bool engaged = newState == kActing || newState == kAttacking;
    const Vector2 position = get_Position();
    if (engaged && engagementId == -1)
        engagementId = CrowdMap::Join(position.x, position.y);
    else if (!engaged && engagementId != -1)
    {
        CrowdMap::Leave(engagementId);
        engagementId = -1;
    }
}

void Unit::SetVelocityZero()
{
    velocity = Vector2::get_zero();
}

// Stops the physics body, which is separate from the steering velocity that SetVelocityZero
// clears.
void Unit::StopBody()
{
    if (Live(body))
        body->set_velocity(Vector2::get_zero());
}

// A new stun replaces the remaining time instead of adding to it. The time is written in any
// state, but only walking, acting, state 4 and attacking switch to kStunned.
void Unit::Stun(float seconds)
{
    stunTime = seconds;
    if (state == kWalking || state == kActing || state == 4 || state == kAttacking)
        SetState(kStunned);
}

namespace
{
// The clip name of an animation id in the variant's table, or null.
System::String* ClipName(int32_t variant, int32_t id)
{
    GameGlobals::EnsureConstructed();
    auto* tables = GameGlobals::textTables;
    if (tables == nullptr || variant < 0 || variant >= tables->get_Count())
        return nullptr;
    System::String* name = nullptr;
    tables->get_Item(variant)->TryGetValue(id, &name);
    return name;
}
} // namespace

// An id without a clip name is ignored, and whatever is playing goes on.
void Unit::PlayAnimation(int32_t id)
{
    System::String* name = ClipName(variant, id);
    if (name != nullptr && Live(animator))
        animator->PlayByName(name);
}

void Unit::PlayAnimationAtFrameRate(int32_t id, float framesPerSecond)
{
    PlayAnimation(id);
    if (Live(animator))
        animator->SetRate(framesPerSecond);
}

// True only if the variant's table names a clip for the id and the animator's library really holds
// it.
bool Unit::HasAnimation(int32_t id)
{
    System::String* name = ClipName(variant, id);
    if (name == nullptr || !Live(animator))
        return false;
    px2dSpriteAnimation* library = animator->GetLibrary();
    return Live(library) && library->FindClip(name) != nullptr;
}

// Cooldowns stand still while an action is under way. Otherwise they run at actionPace, which the
// carried conditions set.
void Unit::TickSkillCooldowns()
{
    if (state == kActing || attacks == nullptr)
        return;
    // The count limits how many list entries are in use, and std::min keeps a larger count from
    // reading past the list.
    for (int32_t i = 0; i < std::min(attackCount, attacks->get_Count()); ++i)
        attacks->get_Item(i)->TickCooldown(actionPace);
    for (int32_t i = 0; i < std::min(skillCount, skills->get_Count()); ++i)
        skills->get_Item(i)->TickCooldown(actionPace);
}

// A target that is not a UnitBase has no death test, so it counts as alive for as long as the
// object exists.
bool Unit::IsTargetAlive()
{
    if (!Live(target))
        return false;
    auto* damageable = pravik::As<UnitBase>(target);
    return damageable == nullptr || !damageable->get_IsDead();
}

// Searches on every fourth call that gets past the first two tests: three calls raise
// acquireCounter from 0 to 3, the next resets it and searches. Success has already switched the
// unit to kChasing when this returns true.
bool Unit::TryAcquireTarget()
{
    if (reversed)
        return false;
    // A side 0 unit away from home picks no new target, and the counter does not advance
    // meanwhile.
    if (side == 0 && Vector2::Distance(Here(), homePosition) > kHomeReach)
        return false;
    if (acquireCounter < 3)
    {
        ++acquireCounter;
        return false;
    }
    acquireCounter = 0;
    if (attackCount < 1)
        return false;
    const int32_t filter = side == 0 ? 0 : 3;
    TargetList* found = SkillTargeting::SelectTargets(
        filter, this, SkillTargeting::TargetSideForKind(side, filter), kAggroLayers, 0.0f, aggroRadius);
    if (found == nullptr || found->get_Count() < 1)
        return false;
    target = found->get_Item(0);
    SetState(kChasing);
    return true;
}

TargetList* Unit::FindActionTargets(UnitAction* action)
{
    return SkillTargeting::SelectTargets(action->targetFilter, this,
                                         SkillTargeting::TargetSideForKind(side, action->targetFilter),
                                         kActionLayers, action->minRange, action->maxRange);
}

// Searches on every third call and leaves the choice in selectedAction for UseSelectedSkill.
// Skills come before attacks, each in list order, and the first ready one with somebody in its
// ring wins.
bool Unit::TrySelectSkill()
{
    if (reversed)
        return false;
    if (selectCounter < 2)
    {
        ++selectCounter;
        return false;
    }
    selectCounter = 0;
    selectedAction = nullptr;
    if (skills == nullptr)
        return false;
    for (int32_t i = 0; i < std::min(skillCount, skills->get_Count()); ++i)
    {
        UnitAction* skill = skills->get_Item(i);
        if (!skill->get_IsReady())
            continue;
        TargetList* found = FindActionTargets(skill);
        if (found != nullptr && found->get_Count() > 0)
        {
            selectedAction = skill;
            // A skill brings its own target and replaces the current one, whereas an attack below
            // leaves target as it is.
            target = found->get_Item(0);
            return true;
        }
    }
    // Attacks are considered only while the current target lives; skills above need no target
    // beforehand.
    if (!IsTargetAlive())
        return false;
    for (int32_t i = 0; i < std::min(attackCount, attacks->get_Count()); ++i)
    {
        UnitAction* attack = attacks->get_Item(i);
        if (!attack->get_IsReady())
            continue;
        TargetList* found = FindActionTargets(attack);
        if (found != nullptr && found->get_Count() > 0)
        {
            selectedAction = attack;
            return true;
        }
    }
    return false;
}

void Unit::UseSelectedSkill()
{
    if (selectedAction == nullptr)
        return;
    // The cooldown starts at use, not when the effect lands. A shared one restarts each entry in
    // attacks.
    if (selectedAction->get_SharesCooldown())
    {
        for (UnitAction* attack : *attacks)
            attack->ResetCooldown();
    }
    else
        selectedAction->ResetCooldown();
    // Without an animation the effect happens now and the state stays. Otherwise it waits for
    // OnAnimationEvent, and kActing has no entry animation that would replace the clip just
    // started.
    if (selectedAction->animationId == UnitAction::kNoAnimation)
        ExecuteSelectedSkill();
    else
    {
        PlayAnimation(selectedAction->animationId);
        SetState(kActing);
    }
    if (Live(target))
        TurnToward(PositionOf(target));
}

void Unit::TurnToward(Vector2 point)
{
    const Vector2 d = (point - Here()).get_normalized();
    // The picture faces down at zero rotation: direction (0, -1) gives -90 + 90 = 0 degrees, and
    // (1, 0) gives 90.
    if (Live(visual))
        visual->set_localRotation(TavroEngine::Quaternion::FromEulerDegrees(
            0.0f, 0.0f, std::atan2(d.y, d.x) * kUnitAIDegrees + 90.0f));
}

// Looks for targets afresh, so a unit that left the ring since the action was selected is not
// among them.
void Unit::ExecuteSelectedSkill()
{
    if (selectedAction == nullptr)
        return;
    TargetList* found = FindActionTargets(selectedAction);
    SkillTargeting::ApplyEffect(selectedAction->effectKind, found, this, selectedAction, get_Position());
}

// Each event in the clip applies the effect once more, as selectedAction stays set until the clip
// completes.
void Unit::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    if (!get_IsDead())
        ExecuteSelectedSkill();
}

void Unit::OnAnimationCompleted(px2dSpriteAnimator*, px2dAnimClip* clip)
{
    if (get_IsDead() || clip == nullptr || clip->label == nullptr)
        return;
    // Only clips whose label carries the action marker end an action; the end of other clips
    // changes nothing.
    if (!clip->label->Contains(System::String::New(UnitSounds::kActionClipMarker)))
        return;
    selectedAction = nullptr;
    SetState(attackCount > 0 && IsTargetAlive() ? kAttacking : kResume);
}

void Unit::UpdateGuarding()
{
    if (Vector2::Distance(Here(), homePosition) > kHomeReach)
    {
        // Time away adds up until one second is reached, so a short push does not send the unit
        // walking. SetState zeroes it on entering kGuarding.
        awayFromHomeTime += FrameDelta();
        if (awayFromHomeTime >= 1.0f)
        {
            SetState(kReturning);
            return;
        }
    }
    // A successful search has already started a chase, so skills are tried only when it fails.
    if (!TryAcquireTarget() && TrySelectSkill())
        UseSelectedSkill();
}

void Unit::UpdateChasing()
{
    if (!IsTargetAlive())
    {
        target = nullptr;
        SetState(kResume);
        return;
    }
    const Vector2 d = PositionOf(target) - Here();
    TryAcquireTarget();
    // Side 0 units, except kind 13, give up a target that is too far from their home and go back
    // to guarding.
    if (side == 0 && kind != 13 && Live(target) &&
        Vector2::Distance(PositionOf(target), homePosition) > kDefenderLeash)
    {
        target = nullptr;
        SetState(kResume);
        return;
    }
    if (TrySelectSkill())
    {
        UseSelectedSkill();
        return;
    }
    if (d.get_magnitude() < attackReach)
    {
        // kAttacking has no entry animation, so the walking clip has to be replaced by hand.
        PlayAnimation(0);
        SetState(kAttacking);
        return;
    }
    Steer(d);
}

void Unit::UpdateAttacking()
{
    if (!IsTargetAlive())
    {
        target = nullptr;
        SetState(kResume);
        return;
    }
    const Vector2 targetPosition = PositionOf(target);
    // With the target out of reach, another one is sought, which leads to kChasing; failing that
    // the unit resumes.
    if (Vector2::Distance(targetPosition, Here()) > attackReach && !TryAcquireTarget())
        SetState(kResume);
    if (Live(target))
        TurnToward(PositionOf(target));
    if (TrySelectSkill())
        UseSelectedSkill();
}

void Unit::UpdateReturning()
{
    if (Vector2::Distance(Here(), homePosition) <= kHomeReach)
        SetState(kGuarding);
    else
        SteerToward(homePosition);
}

} // namespace game
