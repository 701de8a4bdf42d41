/*
 * Drives a blade trap through three states: idle, grinding and overheated. Update runs the timers
 * and blade speed each frame, and while grinding it calls Grind whenever the cooldown has run out.
 * Each bite adds heat, which drains all the time; reaching maxHeat shuts the trap down for
 * overheatTime, with a jolt of the blades every second or so. Tiers change the limits and the
 * artwork, and a kill at tier 3 can set off a timed burst of projectiles.
 */
#include "game/traps/GrinderTrap.h"

#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/traps/Projectile.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/Mathf.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// With these values a full heat of 20 loses 1.5 a second, so 5 is left when a 10 second overheat
// ends.
void GrinderTrap::Ctor()
{
    Trap::Ctor();
    maxHeat = 20.0f;
    coolRate = 1.5f;
    overheatTime = 10.0f;
    spinUp = 400.0f;
    maxSpin = 500.0f;
    spinDown = 500.0f;
    joltSpin = 200.0f;
    coolFactor = 1.0f;
}

// The sprite name is built from the part's index (0 to 2) and the tier. Without allParts only the
// first part changes; parts that are not set are skipped.
void GrinderTrap::SetPartSprites(int32_t forTier, bool allParts)
{
    TavroEngine::GameObject* parts[3] = {partSpriteA, partSpriteB, partSpriteC};
    for (int32_t i = 0; i < (allParts ? 3 : 1); ++i)
    {
        if (!Object::op_Implicit(parts[i]))
            continue;
        px2dBaseSprite* art = parts[i]->GetComponent<px2dBaseSprite>();
        if (Object::op_Implicit(art))
            art->SetSpriteByName(System::String::Format(kPartSpriteFormat, i, forTier));
    }
}

void GrinderTrap::OnTierChanged(int32_t newTier, int32_t)
{
    switch (newTier)
    {
    case 1:
        maxHeat = 30.0f;
        SetPartSprites(1, true);
        break;
    case 2:
        maxHeat = 45.0f;
        SetPartSprites(2, true);
        break;
    case 3:
        // Tiers 3 and 4 leave maxHeat alone, so a trap raised through tier 2 keeps its 45.
        SetPartSprites(3, false);
        break;
    case 4:
        SetPartSprites(4, true);
        // Must be set before PlayIdleParts below, which returns at once while it is false.
        hasExtraParts = true;
        spinUp = 200.0f;
        maxSpin = 80.0f;
        spinDown = 1000.0f;
        joltSpin = 30.0f;
        coolFactor = 2.0f;
        PlayIdleParts();
        break;
    default:
        break;
    }
}

void GrinderTrap::PlayIdleParts()
{
    if (!hasExtraParts)
        return;
    for (px2dSpriteAnimator* part : {extraAnimatorA, extraAnimatorB})
        if (Object::op_Implicit(part))
            part->PlayByName(System::String::New(kPartIdleClip));
}

void GrinderTrap::PlayOverheatParts()
{
    if (!hasExtraParts)
        return;
    for (px2dSpriteAnimator* part : {extraAnimatorA, extraAnimatorB})
        if (Object::op_Implicit(part))
            part->PlayByName(System::String::New(kPartOverheatClip));
}

// A state of -1 means no change. Grind and Update write `state` directly instead of calling this,
// so a change to how overheating begins has to be made in Grind too.
void GrinderTrap::SetState(int32_t newState)
{
    if (newState == -1)
        return;
    if (newState == kIdle)
        PlayIdleParts();
    else if (newState == kOverheated)
    {
        overheatTimer = overheatTime;
        // Starting at 1 puts the timer on the threshold Update tests, so the first jolt comes on
        // the next frame with any elapsed time, not a second later.
        joltTimer = 1.0f;
    }
    state = newState;
}

void GrinderTrap::Grind()
{
    List<Unit*>* targets = GetTargetsInArea();
    // Nobody left to bite: go back to idle, with a full cooldown before the area is searched
    // again.
    if (targets->get_Count() == 0)
    {
        PlayIdleParts();
        state = kIdle;
        cooldownTimer = cooldown;
        return;
    }
    for (Unit* unit : *targets)
    {
        // A unit the full damage would finish takes the small bite instead.
        const float bite = unit->get_HP() > damageBonus ? damageBonus : kSmallBite;
        unit->TakeDamage(0, 1, sourceKind, bite);
        // Only tier 3 itself bursts; tier 4 does not inherit it.
        if (tier == 3 && unit->get_IsDead())
        {
            if (killCounter++ >= 0)
            {
                StartCoroutine(System::String::New(kBurstRoutine));
                killCounter = 0;
            }
        }
        // Heat rises by the full damageBonus even when the unit took the small bite. With
        // damageBonus at 5 and heat at 10 of 20, the second unit reaches the limit and the rest of
        // the list is spared this time.
        heat += damageBonus;
        const TavroEngine::Vector2 at = unit->get_Position();
        DungeonDecorator::SpawnDebris(at.x, at.y, 0.0f, 360.0f);
        if (heat >= maxHeat)
        {
            heat = maxHeat;
            break;
        }
    }
    if (heat >= maxHeat)
    {
        overheatTimer = overheatTime;
        joltTimer = 1.0f;
        state = kOverheated;
    }
    if (Object::op_Implicit(GameFlowManager::Instance))
        lastActivationTime = GameFlowManager::Instance->get_GameTime();
    cooldownTimer = cooldown;
}

void GrinderTrap::Update()
{
    const float dt = TavroEngine::Time::get_deltaTime();
    // While disabled everything below stands still: cooldown, overheat, cooling, blades and
    // indicator.
    if (disableTimer > 0.0f)
    {
        disableTimer -= dt;
        return;
    }
    cooldownTimer -= dt;
    switch (state)
    {
    case kIdle:
        // The cooldown is tested first, so the area is not searched on every frame. It then
        // restarts, which puts the first bite a full cooldown after a unit is noticed.
        if (cooldownTimer < 0.0f && GetTargetsInArea()->get_Count() > 0)
        {
            state = kGrinding;
            cooldownTimer = cooldown;
        }
        // From rest, the default 400 per second reaches the top speed of 500 in 1.25 seconds.
        spin = TavroEngine::Mathf::Clamp(spin + spinUp * dt, 0.0f, maxSpin);
        break;
    case kGrinding:
        // Biting slows the blades, but the floor of 20 keeps them turning.
        spin = TavroEngine::Mathf::Clamp(spin - spinDown * dt, 20.0f, maxSpin);
        if (cooldownTimer < 0.0f)
            Grind();
        break;
    case kOverheated:
        overheatTimer -= dt;
        joltTimer += dt;
        if (overheatTimer < 0.0f)
        {
            PlayIdleParts();
            // Heat is not cleared here; whatever has not drained yet counts towards the next
            // overheat.
            state = kIdle;
        }
        else if (joltTimer > 1.0f)
        {
            joltTimer = 0.0f;
            spin = joltSpin;
            PlayOverheatParts();
        }
        else
        {
            // The cap of 100 halves the default jolt of 200 on the following frame at the latest,
            // and the blades then stop within about 0.2 seconds.
            spin = TavroEngine::Mathf::Clamp(spin - spinDown * dt, 0.0f, 100.0f);
        }
        break;
    default:
        break;
    }
    // Cooling runs in every state, overheated included: 1.5 a second by default and 3 at tier 4,
    // where coolFactor is 2.
    if (heat > 0.0f)
        heat -= coolRate * coolFactor * dt;
    if (Object::op_Implicit(bladeA))
        bladeA->Rotate(Vector3(0.0f, 0.0f, spin * dt));
    // The second blade turns the other way at four fifths of the speed: spin 500 gives -400.
    if (Object::op_Implicit(bladeB))
        bladeB->Rotate(Vector3(0.0f, 0.0f, spin * -0.8f * dt));
    UpdateIndicator();
}

void GrinderTrap::BurstWave(int32_t shots, bool first)
{
    for (int32_t i = 0; i < shots; ++i)
    {
        Projectile* shot = SpawnPooledProjectileSpread(kBurstPrefab, Vector2(0.0f, 0.0f), 180.0f);
        // A wave of exactly 5 shots gets the slower range, so changing the wave sizes in
        // KillBurstRoutine also changes the speeds. One factor scales both acceleration and start
        // speed.
        const float pace =
            shots == 5 ? TavroEngine::Random::Range(0.4f, 0.75f) : TavroEngine::Random::Range(0.5f, 1.5f);
        shot->acceleration *= pace;
        shot->startSpeed *= pace;
        // Moves each shot a random step along its own direction so that they do not all start from
        // one point; the first wave is spread further.
        const float ahead =
            first ? TavroEngine::Random::Range(0.02f, 0.06f) : TavroEngine::Random::Range(0.0f, 0.02f);
        TavroEngine::Transform* moved = shot->get_transform();
        const Vector3 at = moved->get_localPosition();
        moved->set_localPosition(
            Vector3(at.x + shot->direction.x * ahead, at.y + shot->direction.y * ahead, at.z));
        ++burstShots;
    }
}

pravik::Routine GrinderTrap::KillBurstRoutine()
{
    // One burst at a time: a kill during a running burst, or its closing half second, adds
    // nothing.
    if (bursting)
        co_return;
    bursting = true;
    burstShots = 0;
    int32_t wave = 0;
    BurstWave(15, true);
    // After the opening 15 shots, waves 1 to 5 fire 10 each and waves 6 and 7 fire 5 each, 75 in
    // all. The eighth wait ends the loop without a wave, so the flag is held for about 1.3
    // seconds.
    for (;;)
    {
        co_yield pravik::New<TavroEngine::WaitForSeconds>(0.1f);
        const int32_t old = wave++;
        if (old >= 7)
            break;
        BurstWave(wave < 6 ? 10 : 5, false);
    }
    co_yield pravik::New<TavroEngine::WaitForSeconds>(0.5f);
    bursting = false;
}

namespace
{
pravik::FieldInfo kGrinderFields[] = {
    PRAVIK_FIELD(GrinderTrap, bladeA, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, bladeB, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, partSpriteA, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, partSpriteB, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, partSpriteC, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, extraAnimatorA, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, extraAnimatorB, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, state, kRunField),
    PRAVIK_FIELD(GrinderTrap, spin, kRunField),
    PRAVIK_FIELD(GrinderTrap, heat, kRunField),
    PRAVIK_FIELD(GrinderTrap, maxHeat, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, coolRate, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, overheatTime, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, overheatTimer, kRunField),
    PRAVIK_FIELD(GrinderTrap, spinUp, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, maxSpin, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, spinDown, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, joltSpin, kPrefabField),
    PRAVIK_FIELD(GrinderTrap, joltTimer, kRunField),
    PRAVIK_FIELD(GrinderTrap, hasExtraParts, kRunField),
    PRAVIK_FIELD(GrinderTrap, killCounter, kRunField),
    PRAVIK_FIELD(GrinderTrap, coolFactor, kRunField),
    PRAVIK_FIELD(GrinderTrap, bursting, kRunField),
    PRAVIK_FIELD(GrinderTrap, burstShots, kRunField),
};
// Grind, BurstWave and SetPartSprites have no entry here; the class calls them directly.
pravik::MethodInfo kGrinderMethods[] = {
    PRAVIK_CTOR(GrinderTrap, kPublicMethod),
    PRAVIK_METHOD(GrinderTrap, Update, kVirtualMethod),
    PRAVIK_METHOD(GrinderTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(GrinderTrap, GetHeatFraction, kPublicMethod),
    PRAVIK_METHOD(GrinderTrap, SetState, kPublicMethod),
    PRAVIK_METHOD(GrinderTrap, PlayIdleParts, kPublicMethod),
    PRAVIK_METHOD(GrinderTrap, PlayOverheatParts, kPublicMethod),
    PRAVIK_METHOD(GrinderTrap, KillBurstRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GrinderTrap, {.image = kGameImage,
                                  .name = "GrinderTrap",
                                  .fields = kGrinderFields,
                                  .methods = kGrinderMethods});

} // namespace game
