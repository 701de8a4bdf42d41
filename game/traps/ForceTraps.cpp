/*
 * Implements traps that push, slow, slam or chill the units around them. The ram, gust, slam and
 * blast traps act when their animation raises a frame event, going through the targets in their
 * area and recording themselves as damage source. The slow field works from a cooldown in its
 * frame update, and the gust trap adds a similar timed slow at tier 3. Small helpers supply the
 * facing vector, build slow conditions and note the last activation time shared by traps. The
 * blast trap also keeps a charge that fills over time and empties with each blast.
 */
#include "game/traps/ForceTraps.h"

#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/units/Condition.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Physics2D.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
Vector2 Facing(int32_t direction)
{
    // Has to run before the read below, because the direction list is static data of GameGlobals.
    GameGlobals::EnsureConstructed();
    return GameGlobals::directions->get_Item(direction);
}

// Writes a static field of Trap, so the latest activation of any trap replaces the one before.
// Nothing is written when no unit was affected or no flow manager exists.
void NoteActivation(bool acted)
{
    if (acted && Object::op_Implicit(GameFlowManager::Instance))
        Trap::lastActivationTime = GameFlowManager::Instance->get_GameTime();
}

// A slow of the level, for the seconds, at the speed factor.
Condition* Slow(Unit* unit, int32_t level, float seconds, float factor)
{
    auto* slow = pravik::New<Condition>(unit, 1, level, seconds);
    // Just the first factor, the speed, is changed; 1.0 leaves the other two as they are.
    slow->SetFactors(factor, 1.0f, 1.0f);
    return slow;
}
} // namespace

void RamTrap::Ctor()
{
    Trap::Ctor();
    pushStrength = 200.0f;
}

// Each tier sets only what it changes. A ram raised step by step keeps the push of 320 from tier 2
// at tiers 3 and 4, and tier 4 sets a new activation delay.
void RamTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier == 1)
        pushStrength = 250.0f;
    else if (newTier == 2)
        pushStrength = 320.0f;
    else if (newTier == 4)
        activationDelay = 0.4f;
}

void RamTrap::RefreshArea()
{
    Trap::RefreshArea();
    // Follows the base refresh so that the wall flag is renewed whenever the area is.
    CheckWallBehind();
}

// Finds out whether the cell two steps ahead in the push direction is impassable, and stores the
// answer for OnAnimationEvent. The early returns leave the stored answer as it was.
void RamTrap::CheckWallBehind()
{
    FieldManager* board = FieldManager::Instance;
    if (tile == nullptr || !Object::op_Implicit(board) || direction < 0 || direction > 3)
        return;
    // Pairs of row and column steps, indexed by direction. A ram at row 5, column 4 with direction
    // 2 looks at row 7, column 4.
    const int32_t ahead[4][2] = {{-2, 0}, {0, -2}, {2, 0}, {0, 2}};
    const int32_t row = tile->row + ahead[direction][0], col = tile->col + ahead[direction][1];
    if (!board->IsInsideGrid(row, col))
        return;
    Tile* there = board->GetTile(row, col);
    wallBehind = there != nullptr && there->IsImpassable();
}

void RamTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    const Vector2 push = Facing(direction);
    for (Unit* unit : *GetTargetsInArea())
    {
        unit->ApplyKnockback(push.x, push.y, pushStrength, 3.0f);
        // With a wall ahead, every unit in the area takes the extra damage on each activation;
        // nothing checks whether the unit really reaches the wall.
        if (wallBehind)
            unit->TakeDamage(0, 0, -1, damageBonus);
        unit->RecordDamageSource(sourceKind);
    }
}

void GustTrap::Ctor()
{
    Trap::Ctor();
    // Equal to the duration below, so a unit that stays in the area gets a new slow at about the
    // time the last one ends.
    slowInterval = 0.25f;
    slowDuration = 0.25f;
    slowFactor = 0.65f;
}

// Pushes with a fixed strength that does not depend on the tier, and deals no damage of its own.
void GustTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    const Vector2 push = Facing(direction);
    for (Unit* unit : *GetTargetsInArea())
    {
        unit->ApplyKnockback(push.x, push.y, 500.0f, 6.0f);
        unit->RecordDamageSource(sourceKind);
    }
}

void GustTrap::Update()
{
    Trap::Update();
    if (tier != 3)
        return;
    slowTimer -= TavroEngine::Time::get_deltaTime();
    // The timer must fall below zero before the area is queried, which keeps the query from
    // running on every frame.
    if (slowTimer >= 0.0f)
        return;
    List<Unit*>* targets = GetTargetsInArea();
    for (Unit* unit : *targets)
    {
        unit->AddCondition(Slow(unit, tier, slowDuration, slowFactor));
        unit->RecordDamageSource(sourceKind);
    }
    NoteActivation(targets->get_Count() > 0);
    slowTimer = slowInterval;
}

// Replaces the base query so that layer 0 can be searched too. Colliders without a unit are
// dropped in the loop, as are falling units.
Trap::List<Unit*>* SlamTrap::GetTargetsInArea()
{
    auto* targets = pravik::New<List<Unit*>>();
    const Vector2 at = get_Position();
    const int32_t mask = GameGlobals::LayerMaskForSide(targetLayers) | 1;
    // Results go into the areaHits buffer and the return value says how many entries belong to
    // this query. The loop must stop at that count, not at the length of the buffer.
    const int32_t count = QueryArea(at + triggerCornerA, at + triggerCornerB, mask);
    for (int32_t i = 0; i < count; ++i)
    {
        TavroEngine::Collider2D* hit = areaHits->Data()[i];
        if (!Object::op_Implicit(hit))
            continue;
        Unit* unit = UnitOfHit(hit, i);
        if (unit != nullptr && !unit->get_IsFalling())
            targets->Add(unit);
    }
    return targets;
}

void SlamTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    bool hit = false;
    for (Unit* unit : *GetTargetsInArea())
    {
        unit->TakeDamage(4, 0, sourceKind, damageBonus);
        const Vector2 at = unit->get_Position();
        DungeonDecorator::SpawnDebris(at.x, at.y, 0.0f, 360.0f);
        hit = true;
        // Bleeding for 4 seconds belongs to tier 3 alone; tier 4 has the other form of shock wave
        // instead.
        if (tier == 3)
        {
            auto* bleed = pravik::New<Condition>(unit, 4, 0, 4.0f, Vector3(0.15f, 0.05f, 0.0f));
            bleed->SetTick(sourceKind, 0.333f, 0.333f);
            unit->AddCondition(bleed);
        }
    }
    // Once per slam, however many units were hit, and not at all for a miss. The squash below
    // plays in both cases.
    if (hit)
        DungeonDecorator::SpawnShockWave(tier == 4, get_X(), get_Y());
    StartCoroutine(System::String::New(kSquashRoutine));
}

// Shrinks the sprite from an enlarged size: the scale starts at 3.0, then goes to 2.8, 2.6 and so
// on, one step every 0.02 seconds. The sprite is tested on each step because it may be gone after
// a wait.
pravik::Routine SlamTrap::SquashRoutine()
{
    for (float t = 0.0f; t < 0.1f; t += 0.02f)
    {
        const float s = 2.0f + (0.1f - t) / 0.1f;
        if (Object::op_Implicit(sprite))
            sprite->get_transform()->set_localScale(Vector3(s, s, s));
        co_yield pravik::New<TavroEngine::WaitForSeconds>(0.02f);
    }
}

void SlowFieldTrap::Ctor()
{
    Trap::Ctor();
    slowDuration = 0.25f;
    slowFactor = 0.65f;
}

// A lower factor means slower units. Tiers above 2 keep the 0.45 reached there.
void SlowFieldTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier == 1)
        slowFactor = 0.55f;
    else if (newTier == 2)
        slowFactor = 0.45f;
}

// Replaces the base update and counts both timers itself. A disabled field neither slows units nor
// uses up its cooldown.
void SlowFieldTrap::Update()
{
    const float dt = TavroEngine::Time::get_deltaTime();
    if (disableTimer > 0.0f)
    {
        disableTimer -= dt;
        return;
    }
    cooldownTimer -= dt;
    if (cooldownTimer < 0.0f)
    {
        List<Unit*>* targets = GetTargetsInArea();
        for (Unit* unit : *targets)
        {
            Condition* slow = Slow(unit, tier, slowDuration, slowFactor);
            // Tier 3 adds a tick to the slow. It must be set before AddCondition hands the
            // condition to the unit.
            if (tier == 3)
                slow->SetTick(-1, 0.2f, 0.5f);
            unit->AddCondition(slow);
            unit->RecordDamageSource(sourceKind);
        }
        NoteActivation(targets->get_Count() > 0);
        // Restarted even when the area was empty, so the next query waits a full cooldown either
        // way.
        cooldownTimer = cooldown;
    }
    UpdateIndicator();
}

void BlastTrap::Ctor()
{
    Trap::Ctor();
    chillDuration = 6.0f;
    chillSpeed = 0.5f;
    chillAction = 0.8f;
    chargeTime = 6.0f;
    // Lets Update fill the charge from the first frame on.
    charging = true;
}

void BlastTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier == 1)
    {
        chillDuration = 7.0f;
        chillSpeed = 0.45f;
    }
    else if (newTier == 2)
    {
        chillDuration = 8.0f;
        chillSpeed = 0.4f;
    }
    // Runs for every tier, also those that leave the chill values alone, so a change of tier
    // always starts the charge again from empty.
    charge = 0.0f;
}

void BlastTrap::Update()
{
    Trap::Update();
    const float dt = TavroEngine::Time::get_deltaTime();
    if (Object::op_Implicit(spinner))
        spinner->get_transform()->Rotate(Vector3(0.0f, 0.0f, -spinSpeed * dt));
    if (charging)
        charge += dt / cooldownScale;
}

void BlastTrap::Reload()
{
    // Started first, so that the active clip fetched below is the reload clip.
    PlayAnimation(kReloadClip);
    // The clip's own rate over the boost: dividing the current rate again
    // each frame would slow the clip down to a standstill.
    px2dSpriteAnimator* clips = pravik::NotNull(animator);
    px2dAnimClip* clip = clips->GetActiveClip();
    // A clip of 12 frames a second at a scale of 0.5 plays at 24. The test above it also keeps a
    // zero scale out of the division.
    if (clip != nullptr && cooldownScale > 0.0f)
        clips->SetRate(clip->frameRate / cooldownScale);
}

// A boost that arrives during the reload clip cuts the reload short: the idle clip plays and the
// trap is ready at once. In other clips just the base boost applies.
void BlastTrap::SpeedBoost(float scale, float seconds)
{
    Trap::SpeedBoost(scale, seconds);
    px2dAnimClip* clip = pravik::NotNull(animator)->GetActiveClip();
    if (clip != nullptr && clip->label != nullptr &&
        clip->label->StartsWith(System::String::New(kReloadClip)))
    {
        PlayAnimation(kIdleClip);
        charge = cooldownTimer;
        isReady = true;
    }
}

float BlastTrap::GetChargeFraction()
{
    // Written as a negation so that zero, negative and NaN charge times all count as full and
    // never reach the division.
    if (!(chargeTime > 0.0f))
        return 1.0f;
    // A charge of 3 out of 6 gives 0.5, and an overfull 9 out of 6 is held at 1.
    return std::min(charge / chargeTime, 1.0f);
}

// Turns the missing charge back into real seconds, the reverse of the division in Update. With 2
// of 6 charged at a scale of 0.5, 4 units are missing and 2 seconds remain. An overfull charge
// gives 0.
float BlastTrap::GetChargeTimeLeft()
{
    const float left = chargeTime - charge;
    return left >= 0.0f ? left * cooldownScale : 0.0f;
}

void BlastTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    // Protects the offset table below. An invalid direction leaves the charge untouched as well.
    if (direction < 0 || direction > 3)
        return;
    // Each row holds the x offset, y offset and angle of the blast effect for one direction:
    // direction 1 puts it 0.32 to the left, turned by 90 degrees.
    static constexpr float kBlastOffsets[4][3] = {
        {0.0f, -0.32f, 180.0f}, {-0.32f, 0.0f, 90.0f}, {0.0f, 0.32f, 0.0f}, {0.32f, 0.0f, -90.0f}};
    const float* blast = kBlastOffsets[direction];
    DungeonDecorator::SpawnBlastEffect(get_X() + blast[0], get_Y() + blast[1], blast[2]);
    for (Unit* unit : *GetTargetsInArea())
    {
        Condition* effect;
        // Tier 4 swaps the chill for a stun, so the chill duration and factors are not used there.
        if (tier == 4)
        {
            effect = pravik::New<Condition>(unit, 6, 0, kStunSeconds, Vector3(0.0f, 0.3f, 0.6f));
            // Never shortens a longer stun already running.
            if (unit->stunTime < kStunSeconds)
                unit->Stun(kStunSeconds);
        }
        else
        {
            effect = pravik::New<Condition>(unit, 0, tier, chillDuration, Vector3(0.0f, 0.15f, 0.3f));
            // The third factor rises to 1.2 at tier 3 and stays neutral at the other tiers that
            // chill.
            effect->SetFactors(chillSpeed, chillAction, tier == 3 ? 1.2f : 1.0f);
        }
        unit->AddCondition(effect);
        unit->RecordDamageSource(sourceKind);
        // A frost chip off each unit the blast reaches, blown on away from
        // the trap.
        const Vector2 at = unit->get_Position();
        // The angle from trap to unit, changed from radians to degrees: a unit straight above the
        // trap gives 90, one to its right 0.
        const float away = std::atan2(at.y - get_Y(), at.x - get_X()) * (180.0f / 3.14159265f);
        DungeonDecorator::SpawnParticle(at, away, 0.8f, 0.5f, 0.0f,
                                        TavroEngine::Color(0.7f, 0.9f, 1.0f, 1.0f), 0.6f);
    }
    GameGlobals::PlaySfx(System::String::New(kBlastSound));
    // Emptied after each blast, even one that reached no unit, so Update begins a new fill.
    charge = 0.0f;
}

namespace
{
pravik::FieldInfo kRamFields[] = {
    PRAVIK_FIELD(RamTrap, pushStrength, kPrefabField),
    PRAVIK_FIELD(RamTrap, wallBehind, kRunField),
};
pravik::MethodInfo kRamMethods[] = {
    PRAVIK_CTOR(RamTrap, kPublicMethod),
    PRAVIK_METHOD(RamTrap, RefreshArea, kVirtualMethod),
    PRAVIK_METHOD(RamTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(RamTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(RamTrap, CheckWallBehind, kPublicMethod),
};
pravik::FieldInfo kGustFields[] = {
    PRAVIK_FIELD(GustTrap, slowTimer, kRunField),
    PRAVIK_FIELD(GustTrap, slowInterval, kPrefabField),
    PRAVIK_FIELD(GustTrap, slowDuration, kPrefabField),
    PRAVIK_FIELD(GustTrap, slowFactor, kPrefabField),
};
pravik::MethodInfo kGustMethods[] = {
    PRAVIK_CTOR(GustTrap, kPublicMethod),
    PRAVIK_METHOD(GustTrap, Update, kVirtualMethod),
    PRAVIK_METHOD(GustTrap, OnAnimationEvent, kVirtualMethod),
};
// SquashRoutine is started by name, so its entry here has to match kSquashRoutine.
pravik::MethodInfo kSlamMethods[] = {
    PRAVIK_CTOR(SlamTrap, kPublicMethod),
    PRAVIK_METHOD(SlamTrap, GetTargetsInArea, kVirtualMethod),
    PRAVIK_METHOD(SlamTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(SlamTrap, SquashRoutine, kPrivateMethod),
};
pravik::FieldInfo kSlowFields[] = {
    PRAVIK_FIELD(SlowFieldTrap, slowDuration, kPrefabField),
    PRAVIK_FIELD(SlowFieldTrap, slowFactor, kPrefabField),
};
pravik::MethodInfo kSlowMethods[] = {
    PRAVIK_CTOR(SlowFieldTrap, kPublicMethod),
    PRAVIK_METHOD(SlowFieldTrap, Update, kVirtualMethod),
    PRAVIK_METHOD(SlowFieldTrap, OnTierChanged, kVirtualMethod),
};
pravik::FieldInfo kBlastFields[] = {
    PRAVIK_FIELD(BlastTrap, spinner, kPrefabField),       PRAVIK_FIELD(BlastTrap, spinSpeed, kPrefabField),
    PRAVIK_FIELD(BlastTrap, chillDuration, kPrefabField), PRAVIK_FIELD(BlastTrap, chillSpeed, kPrefabField),
    PRAVIK_FIELD(BlastTrap, chillAction, kPrefabField),   PRAVIK_FIELD(BlastTrap, chargeTime, kPrefabField),
    PRAVIK_FIELD(BlastTrap, charge, kRunField),           PRAVIK_FIELD(BlastTrap, charging, kRunField),
};
pravik::MethodInfo kForceTrapsBlastMethods[] = {
    PRAVIK_CTOR(BlastTrap, kPublicMethod),
    PRAVIK_METHOD(BlastTrap, Update, kVirtualMethod),
    PRAVIK_METHOD(BlastTrap, Reload, kVirtualMethod),
    PRAVIK_METHOD(BlastTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(BlastTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(BlastTrap, SpeedBoost, kVirtualMethod),
    PRAVIK_METHOD(BlastTrap, GetChargeFraction, kPublicMethod),
    PRAVIK_METHOD(BlastTrap, GetChargeTimeLeft, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RamTrap,
                    {.image = kGameImage, .name = "RamTrap", .fields = kRamFields, .methods = kRamMethods});
PRAVIK_DEFINE_CLASS(
    GustTrap, {.image = kGameImage, .name = "GustTrap", .fields = kGustFields, .methods = kGustMethods});
PRAVIK_DEFINE_CLASS(SlamTrap, {.image = kGameImage, .name = "SlamTrap", .methods = kSlamMethods});
PRAVIK_DEFINE_CLASS(SlowFieldTrap, {.image = kGameImage,
                                    .name = "SlowFieldTrap",
                                    .fields = kSlowFields,
                                    .methods = kSlowMethods});
PRAVIK_DEFINE_CLASS(BlastTrap, {.image = kGameImage,
                                .name = "BlastTrap",
                                .fields = kBlastFields,
                                .methods = kForceTrapsBlastMethods});

} // namespace game
