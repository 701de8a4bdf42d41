/*
 * Runs a shot from launch to removal. Launch places it, sets its velocity and starts a lifetime
 * wait; OnTriggerEnter2D then filters contacts by layer and hands a struck unit of the target side
 * to the virtual HitUnit. A flight ends through Finish or through the lifetime wait, and both set
 * the two flags, call the virtual OnImpact and then Remove. The spent flag blocks further contacts
 * while the shot may still be live, and finished makes the end happen once. Launch clears both, so
 * a pooled shot has to be launched again before it can strike. The derived kinds override these
 * hooks, and the tables at the end describe each class to the object system.
 */
#include "game/traps/Projectile.h"

#include <algorithm>
#include <cmath>

#include "game/board/DefendedObject.h"
#include "game/board/RollingHazard.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/traps/Barricade.h"
#include "game/traps/ProjectileTraps.h"
#include "game/types/Utility.h"
#include "game/units/Condition.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/Quaternion.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
// 180 divided by pi: a heading of (0, 1) has an atan2 of 1.5708, which becomes 90 degrees.
constexpr float kProjectileRadToDeg = 57.29578f;
// Units of this kind get no health bonus damage and are pulled by a hook at a fifth of its force.
constexpr int32_t kProjectileBossKind = 25;
constexpr int32_t kBoneless = 7; // struck units of this kind throw no debris
constexpr const char* kNoBodyLog =
    "A projectile has no 2-D rigid body to fly with; it stays where it was launched";
constexpr const char* kNoPoolLog =
    "A pooled projectile's pool is missing; the projectile is destroyed instead";

float ProjectileDegrees(Vector2 v)
{
    return std::atan2(v.y, v.x) * kProjectileRadToDeg;
}

void ShakeCamera(float strength)
{
    if (Object::op_Implicit(GameFlowManager::Instance))
        GameFlowManager::Instance->ShakeCamera(strength);
}

// The share of a unit's health a bonus-dealing hit adds: none on the boss.
float HealthBonus(Unit* unit, float share)
{
    // The bonus is capped at 50. With a share of 0.1, a unit of 200 maxHP adds 20 and the cap is
    // reached at 500; with a share of 0.01 the same unit adds 2 and the cap is reached at 5000. It
    // uses the maximum, so a wounded unit takes the same bonus.
    return unit->kind == kProjectileBossKind ? 0.0f : std::min(unit->maxHP * share, 50.0f);
}

// The ticking condition the condition kinds leave on a unit.
Condition* TickingCondition(Unit* unit, int32_t type, Vector3 strength, int32_t attacker)
{
    // Shared by the type 4 and type 8 kinds, so a change to the 4.0 or to the tick values here
    // affects them all; the callers choose just the type and the strength.
    auto* condition = pravik::New<Condition>(unit, type, 0, 4.0f, strength);
    condition->SetTick(attacker, 0.333f, 0.333f);
    return condition;
}

// The pool that handed out the instance; a projectile can come from the
// traps' pool or from the effects pool.
SpawnReserve* PoolOf(TavroEngine::Transform* instance)
{
    SpawnReserveDictionary* pools = PoolRegistry::get_Pools();
    if (pools == nullptr)
        return nullptr;
    // Having a pool by that name is not enough: the pool must also report this instance as
    // spawned. Null comes back when neither does, and Remove then destroys the object.
    for (const char* name : {Trap::kProjectilePool, DungeonDecorator::kEffectsPool})
    {
        SpawnReserve* pool = nullptr;
        if (pools->TryGetValue(System::String::New(name), &pool) && Object::op_Implicit(pool) &&
            pool->IsSpawned(instance))
            return pool;
    }
    return nullptr;
}
} // namespace

void Projectile::Ctor()
{
    // The base constructor runs first; the values below are defaults, of which attackerId is
    // replaced at each Launch.
    GameBehaviour::Ctor();
    speedLimit = 5.0f;
    lifetime = 1.0f;
    damage = 3.0f;
    targetSide = 1;
    attackerId = -1;
}

void Projectile::Launch(TavroEngine::Component* launcher, int32_t attacker, Vector2 position, Vector2 heading)
{
    set_Position(position.x, position.y);
    // Normalized so that the speed alone sets the velocity's length; effects and knockback also
    // use direction as a unit vector.
    direction = heading.get_normalized();
    body = GetComponent<TavroEngine::Rigidbody2D>();
    if (!Object::op_Implicit(body))
    {
        // SetVelocity tests the raw pointer, so a body that fails the engine's check is stored as
        // a plain null and later calls skip it.
        body = nullptr;
        TavroEngine::Debug::LogError(System::String::New(kNoBodyLog), this);
    }
    // An accelerating shot begins at startSpeed and Update moves it on from there. Without
    // acceleration the limit itself is the flight speed, and the speed field is neither written
    // nor read.
    if (acceleration != 0.0f)
    {
        speed = startSpeed;
        SetVelocity(speed);
    }
    else
    {
        SetVelocity(speedLimit);
    }
    // The extra 90 degrees turns the object's local down axis along the flight: a heading of (1,
    // 0) gives an angle of 0 and a rotation of 90, which carries (0, -1) onto (1, 0).
    get_transform()->set_localRotation(TavroEngine::Quaternion::FromEulerDegrees(
        0.0f, 0.0f, std::atan2(direction.y, direction.x) * kProjectileRadToDeg + 90.0f));
    owner = launcher;
    attackerId = attacker;
    // Rearms a reused shot. With spent left set, OnTriggerEnter2D would ignore all contacts; with
    // finished left set, Finish would return at once and the shot would never be removed.
    spent = false;
    finished = false;
    // A pooled projectile may come back before its last flight's wait ran out.
    StopCoroutine(System::String::New(kLifetimeRoutine));
    StartCoroutine(System::String::New(kLifetimeRoutine));
}

void Projectile::SetVelocity(float currentSpeed)
{
    if (body != nullptr)
        body->set_velocity(direction * currentSpeed);
}

// Overrides call this first to keep the acceleration working. With acceleration 0 neither branch
// of the test holds, so the velocity from Launch stands. For example, speed 4.5 with limit 5,
// acceleration 10 and a 0.1 s frame becomes 5.5, and the next frame changes nothing. A negative
// acceleration brakes down to the limit in the same way.
void Projectile::Update()
{
    // The last step may pass the limit; the speed then stays where it is.
    if ((acceleration > 0.0f && speed < speedLimit) || (acceleration < 0.0f && speed > speedLimit))
    {
        speed += acceleration * TavroEngine::Time::get_deltaTime();
        SetVelocity(speed);
    }
}

pravik::Routine Projectile::LifetimeRoutine()
{
    // The lifetime is read when the routine starts, so it has to hold its final value before
    // Launch; changing it in flight does not move the end.
    co_yield pravik::New<TavroEngine::WaitForSeconds>(lifetime);
    if (finished)
        co_return;
    // Carries out the steps of Finish itself, leaving out StopCoroutine, which would be aimed at
    // the very routine that is running.
    finished = true;
    spent = true;
    OnImpact();
    Remove();
}

void Projectile::Finish()
{
    if (finished)
        return;
    // Set before OnImpact, so that a Finish reached again from inside the impact code returns at
    // the guard above instead of showing the impact twice.
    finished = true;
    spent = true;
    // Without this the wait would outlive the flight, and on a reused shot it could run out during
    // the next one.
    StopCoroutine(System::String::New(kLifetimeRoutine));
    // The impact comes before the removal because the overrides read the shot's position and, for
    // the hook, its target and trap.
    OnImpact();
    Remove();
}

void Projectile::Remove()
{
    // A shot that is not pooled is simply destroyed; the pool lookup is only for shots whose
    // prefab sets the flag.
    if (!pooled)
    {
        Object::Destroy(get_gameObject());
        return;
    }
    TavroEngine::Transform* own = get_transform();
    SpawnReserve* pool = PoolOf(own);
    if (pool == nullptr)
    {
        TavroEngine::Debug::LogError(System::String::New(kNoPoolLog), this);
        Object::Destroy(get_gameObject());
        return;
    }
    pool->Despawn(own, pool->get_transform());
}

int32_t Projectile::GetHitMask()
{
    // Shifts bind tighter than the bitwise or, so each term is one layer's bit. Type 0 reaches
    // ground, flying, structures and hazards, type 1 the same without flying, and type 2 flying
    // units alone. Any other type starts from an empty mask and can reach at most the trap layer,
    // which is added separately from the target type.
    int32_t mask = 0;
    switch (targetType)
    {
    case 0:
        mask = 1 << kGroundLayer | 1 << kFlyingLayer | 1 << kStructureLayer | 1 << kHazardLayer;
        break;
    case 1:
        mask = 1 << kGroundLayer | 1 << kStructureLayer | 1 << kHazardLayer;
        break;
    case 2:
        mask = 1 << kFlyingLayer;
        break;
    default:
        break;
    }
    if (!ignoreTrapLayer)
        mask |= 1 << kTrapLayer;
    return mask;
}

void Projectile::OnTriggerEnter2D(TavroEngine::Collider2D* other)
{
    // Both flags are needed: a latched hook or a shot marked by MarkSpent is spent but not
    // finished, and it must strike nothing more while it goes on living.
    if (spent || finished || !Object::op_Implicit(other))
        return;
    if (owner != nullptr && Object::op_Equality(owner, other))
        return;
    TavroEngine::GameObject* struck = other->get_gameObject();
    const int32_t layer = struck->get_layer();
    // The range check comes first because the shift is only meaningful for layers 0 to 31. A
    // contact outside the mask is ignored and the shot flies on.
    if (layer < 0 || layer > 31 || (GetHitMask() & 1 << layer) == 0)
        return;
    // ending matters only to a piercing shot: left true, it stops that shot too. handled makes the
    // first matching group win, in the order structures and hazards, then traps, then units.
    bool ending = true;
    bool handled = false;
    if (hitsStructures)
    {
        auto* structure = struck->GetComponent<DefendedObject>();
        if (Object::op_Implicit(structure))
            structure->TakeDamage(-1, damage);
        auto* hazard = struck->GetComponent<RollingHazard>();
        if (Object::op_Implicit(hazard))
        {
            const Vector2 at = get_Position();
            hazard->TakeHit(damage, at.x, at.y);
        }
        if (Object::op_Implicit(structure) || Object::op_Implicit(hazard))
        {
            // Lets a piercing shot carry on through a structure or hazard; a plain shot still
            // ends, as the test at the bottom needs piercing as well.
            ending = false;
            handled = true;
        }
    }
    if (!handled && hitsTraps)
    {
        auto* trap = struck->GetComponent<Trap>();
        if (Object::op_Implicit(trap))
        {
            // Traps take whole hits.
            const int32_t whole = int32_t(damage);
            // The cast drops the fraction, so 3.7 damage lands as 3 and anything under 1 as 0.
            // Barricades take the hit through their own Hit method. ending stays true here, so a
            // trap stops even a piercing shot.
            if (auto* barricade = pravik::As<Barricade>(trap))
                barricade->Hit(whole);
            else
                trap->TakeDamage(float(whole));
            handled = true;
        }
    }
    if (!handled)
    {
        auto* unit = struck->GetComponent<Unit>();
        if (Object::op_Implicit(unit))
        {
            // A unit of another side neither takes the hit nor uses up the shot, whether or not it
            // pierces.
            if (unit->side != targetSide)
                return;
            HitUnit(unit);
            ending = !piercing;
        }
    }
    // HitUnit may have ended the flight already, hence the first test. A contact in the mask where
    // no matching component was found leaves ending true, so it ends a piercing shot as well.
    if (finished || (piercing && !ending))
        return;
    // Spent at once: a second trigger of the same physics step finds it done.
    Finish();
}

// The overrides replace this rather than call it, so each kind has to deal its own damage or leave
// its own condition.
void Projectile::HitUnit(Unit* unit)
{
    unit->TakeDamage(0, 0, attackerId, damage);
}

// DamageBonusProjectile

void DamageBonusProjectile::HitUnit(Unit* unit)
{
    const Vector2 at = get_Position();
    DungeonDecorator::EmitSparks(Random::Range(2, 4), at, 3.0f, direction);
    DungeonDecorator::SpawnBloodSplat(at + direction * 0.07f);
    DungeonDecorator::EmitOnUnit(unit, direction);
    unit->TakeDamage(0, 0, attackerId, damage + HealthBonus(unit, 0.01f));
    // The position was taken once at the top, so the debris appears at the same point as the
    // sparks.
    if (unit->kind != kBoneless)
        DungeonDecorator::SpawnDebris(Random::Range(2, 3), at);
}

// Also runs when the lifetime runs out, so the particle shows at the end of a flight that struck
// nothing. It sits 0.07 ahead of the shot along its heading.
void DamageBonusProjectile::OnImpact()
{
    DungeonDecorator::SpawnGoreParticle(get_Position() + direction * 0.07f, 0.25f);
}

// SparkTrailProjectile

void SparkTrailProjectile::Ctor()
{
    Projectile::Ctor();
    // Delays the first sparks; after each burst Update draws a new interval between 0.1 and 0.15
    // s.
    sparkInterval = 0.3f;
}

void SparkTrailProjectile::Update()
{
    Projectile::Update();
    sparkTimer += TavroEngine::Time::get_deltaTime();
    if (sparkTimer <= sparkInterval)
        return;
    // Time beyond the interval is dropped, not carried over, so a long frame gives one burst and
    // no catching up.
    sparkTimer = 0.0f;
    sparkInterval = Random::Range(0.1f, 0.15f);
    // The same quarter turn as the sprite's rotation in Launch, so the random offsets are turned
    // into the shot's own frame.
    const float angle = ProjectileDegrees(direction) + 90.0f;
    auto jitter = [] { return Vector2(Random::Range(-0.05f, 0.05f), Random::Range(-0.05f, 0.05f)); };
    const Vector2 a = jitter();
    const Vector2 b = jitter();
    const Vector2 at = get_Position();
    DungeonDecorator::EmitSparkBurst(0, 2, true, at + jitter(), 1.0f);
    DungeonDecorator::EmitSparks(Random::Range(2, 3), at + Utility::RotateVector(a, angle), 1.0f, direction);
    DungeonDecorator::EmitSparks(Random::Range(2, 3), at + Utility::RotateVector(b, angle), 1.0f, direction);
}

void SparkTrailProjectile::HitUnit(Unit* unit)
{
    if (unit->kind == 29)
    {
        unit->TakeDamage(0, 0, attackerId, damage);
        Finish();
    }
    if (unit->TakeDamage(0, 0, attackerId, damage))
        ++hitCount;
    DungeonDecorator::EmitSparkBurst(0, 2, false, get_Position(), 1.0f);
    ShakeCamera(0.015f);
}

void SparkTrailProjectile::OnImpact()
{
    AchievementTracker::ReportProjectileCount(hitCount);
    ShakeCamera(0.2f);
    const Vector2 at = get_Position();
    DungeonDecorator::EmitBurst(10, at);
    DungeonDecorator::SpawnGoreParticle(at, 1.0f);
    GameGlobals::PlaySfxAt(System::String::New(kImpactSound), at.x, at.y);
}

// KnockbackProjectile

void KnockbackProjectile::HitUnit(Unit* unit)
{
    unit->TakeDamage(0, 0, attackerId, damage);
    // Tested after the damage, so a unit killed by this very hit is not pushed.
    if (mode == kKnockbackMode && !unit->get_IsDead())
        unit->ApplyKnockback(direction.x, direction.y, 30.0f, 1.2f);
    const Vector2 at = get_Position();
    if (unit->kind != kBoneless)
        DungeonDecorator::SpawnDebris(Random::Range(0, 2), at);
    DungeonDecorator::EmitSparks(Random::Range(2, 4), at, 2.0f, direction);
}

void KnockbackProjectile::OnImpact()
{
    const Vector2 at = get_Position();
    DungeonDecorator::SpawnGoreParticle(at + direction * 0.07f, 0.25f);
    if (Random::Range(1, 10) >= 7)
        DungeonDecorator::SpawnRecoilDrop(at + direction * 0.03f, direction);
}

void KnockbackProjectile::SetMode(Projectile* shot, int32_t value)
{
    if (auto* knocking = pravik::As<KnockbackProjectile>(shot))
        knocking->mode = value;
}

// BurstProjectile

void BurstProjectile::HitUnit(Unit* unit)
{
    unit->TakeDamage(0, 0, attackerId, damage);
    DungeonDecorator::EmitSparks(Random::Range(2, 4), get_Position(), 2.0f, direction);
}

// A plain shot that strikes a unit throws sparks twice, once in HitUnit and once here through
// Finish; one that runs out of lifetime throws them once.
void BurstProjectile::OnImpact()
{
    DungeonDecorator::EmitSparks(Random::Range(2, 4), get_Position(), 2.0f, direction);
}

// ConditionProjectile, TintedConditionProjectile

void ConditionProjectile::Awake()
{
    // Keeps the values the object woke with, so that OnEnable can undo changes made to the limit
    // or the lifetime during a use.
    savedSpeedLimit = speedLimit;
    savedLifetime = lifetime;
    valuesSaved = true;
}

void ConditionProjectile::OnEnable()
{
    // Before Awake has run there is nothing saved, and copying would overwrite the flight values
    // with meaningless ones.
    if (!valuesSaved)
        return;
    // Has to happen before Launch, which takes its speed from speedLimit and starts the wait that
    // reads lifetime. Values changed after this and before Launch apply to that one use.
    speedLimit = savedSpeedLimit;
    lifetime = savedLifetime;
}

void ConditionProjectile::Launch(TavroEngine::Component* launcher, int32_t attacker, Vector2 position,
                                 Vector2 heading)
{
    // The base launch sets up the flight; the animation then starts over, so a reused shot does
    // not carry on from its last frame.
    Projectile::Launch(launcher, attacker, position, heading);
    if (Object::op_Implicit(animator))
        animator->PlayDefault();
}

// Units get the condition and no direct hit: the damage field still counts against structures,
// hazards and traps, which OnTriggerEnter2D handles itself.
void ConditionProjectile::HitUnit(Unit* unit)
{
    unit->AddCondition(TickingCondition(unit, 4, Vector3(0.15f, 0.05f, 0.0f), attackerId));
}

void TintedConditionProjectile::Launch(TavroEngine::Component* launcher, int32_t attacker, Vector2 position,
                                       Vector2 heading)
{
    Projectile::Launch(launcher, attacker, position, heading);
    if (Object::op_Implicit(animator))
        animator->PlayDefault();
}

void TintedConditionProjectile::HitUnit(Unit* unit)
{
    // The unit shows a condition by its tint offsets; the condition has no
    // colour of its own to carry the kind's magenta.
    unit->AddCondition(TickingCondition(unit, 4, Vector3(0.15f, 0.05f, 0.0f), attackerId));
}

// ShrinkingProjectile

void ShrinkingProjectile::Awake()
{
    // Saved for Launch, which puts both back at the start of each flight.
    savedAcceleration = acceleration;
    savedStartSpeed = startSpeed;
    valuesSaved = true;
}

void ShrinkingProjectile::Launch(TavroEngine::Component* launcher, int32_t attacker, Vector2 position,
                                 Vector2 heading)
{
    // Restored before the base launch, because that call reads both to choose the first velocity.
    // Changes made to them before Launch are therefore lost once Awake has run.
    if (valuesSaved)
    {
        acceleration = savedAcceleration;
        startSpeed = savedStartSpeed;
    }
    Projectile::Launch(launcher, attacker, position, heading);
    // Refilled at each launch, so a reused shot starts at full size again.
    remaining = lifetime;
}

void ShrinkingProjectile::Update()
{
    Projectile::Update();
    // Clamped at 0 so the scale never turns negative. With a lifetime of 2, after 0.5 s there are
    // 1.5 left and the sprite is drawn at 0.75 of its size.
    remaining = std::max(0.0f, remaining - TavroEngine::Time::get_deltaTime());
    // A lifetime of 0 or less has nothing left to show.
    const float s = lifetime > 0.0f ? remaining / lifetime : 0.0f;
    if (Object::op_Implicit(sprite))
        sprite->SetScale(Vector3(s, s, s));
}

void ShrinkingProjectile::HitUnit(Unit* unit)
{
    unit->AddCondition(TickingCondition(unit, 8, Vector3(0.15f, 0.3f, 0.0f), attackerId));
}

// TetherProjectile

void TetherProjectile::Ctor()
{
    Projectile::Ctor();
    // The time an unlatched hook may fly: Update counts it down and ends the flight once it drops
    // below 0.
    latchTimer = 0.4f;
    tickInterval = 0.2f;
    pullForce = 110.0f;
}

// This overload is the one that sets the trap, the origin and the latch state; the inherited
// four-argument launch leaves them as they were.
void TetherProjectile::Launch(TavroEngine::Component* launcher, int32_t attacker, TurretTrap* firedBy,
                              Vector2 position, Vector2 heading)
{
    trap = firedBy;
    // Without a firing trap the tick damage and pull force keep the values they already hold.
    if (firedBy != nullptr)
    {
        tickDamage = firedBy->boltParamA;
        pullForce = firedBy->boltParamB;
    }
    attached = false;
    // The fixed end of the rope: the pull, the length limit and the trail of dots are all measured
    // from this point.
    origin = position;
    Projectile::Launch(launcher, attacker, position, heading);
}

// Latches instead of ending. This relies on the prefab being piercing, since OnTriggerEnter2D
// calls Finish straight after HitUnit for a shot that is not. The lifetime wait keeps running, so
// it also limits how long a unit is held.
void TetherProjectile::HitUnit(Unit* unit)
{
    // Stops the flight; from here on Update moves the hook along with the unit.
    if (body != nullptr)
        body->Sleep();
    spent = true;
    attached = true;
    target = unit;
    unit->TakeDamage(0, 0, attackerId, damage + HealthBonus(unit, 0.1f));
    // Scales the pull by kind: a force of 110 becomes 165 for kinds 1 and 5 and 22 for the boss
    // kind and kind 29. A launch by a trap sets the force afresh.
    if (unit->kind == 1 || unit->kind == 5)
        pullForce *= 1.5f;
    else if (unit->kind == kProjectileBossKind || unit->kind == 29)
        pullForce *= 0.2f;
    // Counts the hooks holding this unit; OnImpact takes this one off again. Update ticks damage
    // only while the count is at least 2, so the two changes must stay paired.
    ++unit->hitCount;
    AchievementTracker::ReportRepeatHits(unit->hitCount);
    // The trap hears of the latch here and of the end in OnImpact; a hook that never latches sends
    // neither call.
    if (Object::op_Implicit(trap))
        trap->OnBoltReleased();
    const Vector2 at = get_Position();
    DungeonDecorator::EmitSparks(Random::Range(2, 4), at, 3.0f, direction);
    DungeonDecorator::SpawnBloodSplat(at + direction * 0.07f);
}

void TetherProjectile::PlaceRope(Vector2 end)
{
    if (!Object::op_Implicit(rope))
        return;
    // The sprite is centred between both ends, with a length of 100 per world unit. From (0, 0) to
    // (0.6, 0.8) the middle is (0.3, 0.4), the distance 1 and the length 100.
    const Vector2 middle = (end + origin) * 0.5f;
    rope->get_transform()->set_position(Vector3(middle.x, middle.y, 0.0f));
    if (Object::op_Implicit(ropeSprite))
        ropeSprite->SetDimensions(Vector2(2.0f, (end - origin).get_magnitude() * 100.0f));
}

void TetherProjectile::Update()
{
    Projectile::Update();
    if (finished)
        return;
    const float step = TavroEngine::Time::get_deltaTime();
    // Two phases: until it latches the hook only counts down and stretches the rope; afterwards it
    // follows its target.
    if (!attached)
    {
        latchTimer -= step;
        if (latchTimer < 0.0f)
        {
            Finish();
            return;
        }
        PlaceRope(get_Position());
        return;
    }
    // Checked before any use of the target, which can die or leave between frames while the hook
    // still points to it.
    if (!Object::op_Implicit(target) || target->removed || target->get_IsDead())
    {
        Finish();
        return;
    }
    const Vector2 held = target->get_Position();
    // Points from the firing point to the unit, so the negative factor below pulls the unit back.
    // A force of 110 over a 0.02 s frame adds 2.2.
    const Vector2 away = (held - origin).get_normalized();
    if (Object::op_Implicit(target->body))
        target->body->AddForce(away * -(pullForce * step));
    // Each hook keeps its own timer, so two hooks on one unit both deal ticks. If a tick kills the
    // unit, the check above ends the hook on its next update.
    if (target->hitCount >= 2)
    {
        tickTimer += step;
        if (tickTimer > tickInterval)
        {
            // A nearly finished unit gets the finishing blow; others the tick.
            if (target->get_HP() < 2.0f)
                target->TakeDamage(0, 0, attackerId, kFinishingBlow);
            else
                target->TakeDamage(0, 1, attackerId, tickDamage);
            const Vector2 at = get_Position();
            DungeonDecorator::SpawnDebris(at.x, at.y, 0.0f, 360.0f);
            tickTimer = 0.0f;
        }
    }
    set_Position(held.x, held.y);
    if (Object::op_Implicit(rope))
        rope->get_transform()->set_rotation(TavroEngine::Quaternion::FromEulerDegrees(
            0.0f, 0.0f, std::atan2(held.y - origin.y, held.x - origin.x) * kProjectileRadToDeg + 90.0f));
    // Measured from the firing point to the unit, so a unit held 1.2 away is let go at kMaxRope of
    // 1. The return keeps the rope from being placed for a hook already removed.
    if ((held - origin).get_magnitude() > kMaxRope)
    {
        Finish();
        return;
    }
    PlaceRope(held);
}

void TetherProjectile::OnImpact()
{
    // A latched hook gives back what HitUnit took: the trap is told and the unit's hook count
    // drops by one. One that missed shows a particle instead.
    if (attached)
    {
        if (Object::op_Implicit(trap))
            trap->OnBoltDone();
        if (target != nullptr)
            --target->hitCount;
    }
    else
    {
        DungeonDecorator::SpawnGoreParticle(get_Position(), 0.25f);
    }
    const Vector2 towards = get_Position() - origin;
    const float distance = towards.get_magnitude();
    const Vector2 unit = towards.get_normalized();
    // Lays dots from the firing point to the hook. The step is taken before placing, so there is
    // none at the origin and the last may lie up to a step beyond the end: a distance of 0.35
    // gives dots at 0.1, 0.2, 0.3 and 0.4. A distance of 0 gives none.
    for (float walked = 0.0f; walked < distance;)
    {
        walked += kDotStep;
        DungeonDecorator::SpawnFadingSprite(origin + unit * walked);
    }
}

namespace
{
// Values that tune a shot carry kPrefabField; those written by Launch or during the flight, such
// as direction, speed and body, carry kRunField.
pravik::FieldInfo kProjectileFields[] = {
    PRAVIK_FIELD(Projectile, pooled, kPrefabField),
    PRAVIK_FIELD(Projectile, direction, kRunField),
    PRAVIK_FIELD(Projectile, speedLimit, kPrefabField),
    PRAVIK_FIELD(Projectile, acceleration, kPrefabField),
    PRAVIK_FIELD(Projectile, startSpeed, kPrefabField),
    PRAVIK_FIELD(Projectile, speed, kRunField),
    PRAVIK_FIELD(Projectile, lifetime, kPrefabField),
    PRAVIK_FIELD(Projectile, damage, kPrefabField),
    PRAVIK_FIELD(Projectile, targetType, kPrefabField),
    PRAVIK_FIELD(Projectile, piercing, kPrefabField),
    PRAVIK_FIELD(Projectile, hitsStructures, kPrefabField),
    PRAVIK_FIELD(Projectile, hitsTraps, kPrefabField),
    PRAVIK_FIELD(Projectile, ignoreTrapLayer, kPrefabField),
    PRAVIK_FIELD(Projectile, owner, kRunField),
    PRAVIK_FIELD(Projectile, targetSide, kPrefabField),
    PRAVIK_FIELD(Projectile, attackerId, kRunField),
    PRAVIK_FIELD(Projectile, spent, kRunField),
    PRAVIK_FIELD(Projectile, finished, kRunField),
    PRAVIK_FIELD(Projectile, body, kRunField),
};
// LifetimeRoutine is started and stopped by name, so kLifetimeRoutine has to change together with
// the method.
pravik::MethodInfo kProjectileMethods[] = {
    PRAVIK_CTOR(Projectile, kPublicMethod),
    PRAVIK_METHOD(Projectile, Launch, kVirtualMethod),
    PRAVIK_METHOD(Projectile, Update, kVirtualMethod),
    PRAVIK_METHOD(Projectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(Projectile, OnImpact, kVirtualMethod),
    PRAVIK_METHOD(Projectile, OnTriggerEnter2D, kPrivateMethod),
    PRAVIK_METHOD(Projectile, LifetimeRoutine, kPrivateMethod),
    PRAVIK_METHOD(Projectile, MarkSpent, kPublicMethod),
    PRAVIK_METHOD(Projectile, Finish, kPublicMethod),
};
// This kind adds no fields of its own, so its class definition below gives methods alone.
pravik::MethodInfo kProjectileBonusMethods[] = {
    PRAVIK_CTOR(DamageBonusProjectile, kPublicMethod),
    PRAVIK_METHOD(DamageBonusProjectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(DamageBonusProjectile, OnImpact, kVirtualMethod),
};
pravik::FieldInfo kSparkFields[] = {
    PRAVIK_FIELD(SparkTrailProjectile, sparkTimer, kRunField),
    PRAVIK_FIELD(SparkTrailProjectile, sparkInterval, kPrefabField),
    PRAVIK_FIELD(SparkTrailProjectile, hitCount, kRunField),
};
pravik::MethodInfo kSparkMethods[] = {
    PRAVIK_CTOR(SparkTrailProjectile, kPublicMethod),
    PRAVIK_METHOD(SparkTrailProjectile, Update, kVirtualMethod),
    PRAVIK_METHOD(SparkTrailProjectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(SparkTrailProjectile, OnImpact, kVirtualMethod),
};
pravik::FieldInfo kKnockbackFields[] = {PRAVIK_FIELD(KnockbackProjectile, mode, kPrefabField)};
pravik::MethodInfo kKnockbackMethods[] = {
    PRAVIK_CTOR(KnockbackProjectile, kPublicMethod),
    PRAVIK_METHOD(KnockbackProjectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(KnockbackProjectile, OnImpact, kVirtualMethod),
};
pravik::MethodInfo kBurstMethods[] = {
    PRAVIK_CTOR(BurstProjectile, kPublicMethod),
    PRAVIK_METHOD(BurstProjectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(BurstProjectile, OnImpact, kVirtualMethod),
};
pravik::FieldInfo kProjectileConditionFields[] = {
    PRAVIK_FIELD(ConditionProjectile, animator, kPrefabField),
    PRAVIK_FIELD(ConditionProjectile, savedSpeedLimit, kRunField),
    PRAVIK_FIELD(ConditionProjectile, savedLifetime, kRunField),
    PRAVIK_FIELD(ConditionProjectile, valuesSaved, kRunField),
};
// Awake and OnEnable are not called by the code here; their entries sit beside the virtual
// overrides.
pravik::MethodInfo kProjectileConditionMethods[] = {
    PRAVIK_CTOR(ConditionProjectile, kPublicMethod),
    PRAVIK_METHOD(ConditionProjectile, Awake, kPrivateMethod),
    PRAVIK_METHOD(ConditionProjectile, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(ConditionProjectile, Launch, kVirtualMethod),
    PRAVIK_METHOD(ConditionProjectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(ConditionProjectile, OnImpact, kVirtualMethod),
};
pravik::FieldInfo kTintedFields[] = {PRAVIK_FIELD(TintedConditionProjectile, animator, kPrefabField)};
pravik::MethodInfo kTintedMethods[] = {
    PRAVIK_CTOR(TintedConditionProjectile, kPublicMethod),
    PRAVIK_METHOD(TintedConditionProjectile, Launch, kVirtualMethod),
    PRAVIK_METHOD(TintedConditionProjectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(TintedConditionProjectile, OnImpact, kVirtualMethod),
};
// tickDamage and pullForce are run fields because Launch takes them from the firing trap, while
// latchTimer and tickInterval get their values in Ctor.
pravik::FieldInfo kTetherFields[] = {
    PRAVIK_FIELD(TetherProjectile, rope, kPrefabField),
    PRAVIK_FIELD(TetherProjectile, ropeSprite, kPrefabField),
    PRAVIK_FIELD(TetherProjectile, origin, kRunField),
    PRAVIK_FIELD(TetherProjectile, attached, kRunField),
    PRAVIK_FIELD(TetherProjectile, target, kRunField),
    PRAVIK_FIELD(TetherProjectile, latchTimer, kPrefabField),
    PRAVIK_FIELD(TetherProjectile, tickDamage, kRunField),
    PRAVIK_FIELD(TetherProjectile, tickInterval, kPrefabField),
    PRAVIK_FIELD(TetherProjectile, tickTimer, kRunField),
    PRAVIK_FIELD(TetherProjectile, trap, kRunField),
    PRAVIK_FIELD(TetherProjectile, pullForce, kRunField),
};
pravik::MethodInfo kTetherMethods[] = {
    PRAVIK_CTOR(TetherProjectile, kPublicMethod),
    PRAVIK_METHOD(TetherProjectile, Update, kVirtualMethod),
    PRAVIK_METHOD(TetherProjectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(TetherProjectile, OnImpact, kVirtualMethod),
};
// The saved values are run fields too: Awake fills them from the inherited acceleration and
// startSpeed.
pravik::FieldInfo kShrinkingFields[] = {
    PRAVIK_FIELD(ShrinkingProjectile, remaining, kRunField),
    PRAVIK_FIELD(ShrinkingProjectile, savedAcceleration, kRunField),
    PRAVIK_FIELD(ShrinkingProjectile, savedStartSpeed, kRunField),
    PRAVIK_FIELD(ShrinkingProjectile, valuesSaved, kRunField),
};
pravik::MethodInfo kShrinkingMethods[] = {
    PRAVIK_CTOR(ShrinkingProjectile, kPublicMethod),
    PRAVIK_METHOD(ShrinkingProjectile, Awake, kPrivateMethod),
    PRAVIK_METHOD(ShrinkingProjectile, Launch, kVirtualMethod),
    PRAVIK_METHOD(ShrinkingProjectile, Update, kVirtualMethod),
    PRAVIK_METHOD(ShrinkingProjectile, HitUnit, kVirtualMethod),
    PRAVIK_METHOD(ShrinkingProjectile, OnImpact, kVirtualMethod),
};
} // namespace

// Ties each class to its tables, which therefore have to be defined above; a derived class lists
// just what it adds or overrides.
PRAVIK_DEFINE_CLASS(Projectile, {.image = kGameImage,
                                 .name = "Projectile",
                                 .fields = kProjectileFields,
                                 .methods = kProjectileMethods});
PRAVIK_DEFINE_CLASS(DamageBonusProjectile, {.image = kGameImage,
                                            .name = "DamageBonusProjectile",
                                            .methods = kProjectileBonusMethods});
PRAVIK_DEFINE_CLASS(SparkTrailProjectile, {.image = kGameImage,
                                           .name = "SparkTrailProjectile",
                                           .fields = kSparkFields,
                                           .methods = kSparkMethods});
PRAVIK_DEFINE_CLASS(KnockbackProjectile, {.image = kGameImage,
                                          .name = "KnockbackProjectile",
                                          .fields = kKnockbackFields,
                                          .methods = kKnockbackMethods});
PRAVIK_DEFINE_CLASS(BurstProjectile,
                    {.image = kGameImage, .name = "BurstProjectile", .methods = kBurstMethods});
PRAVIK_DEFINE_CLASS(ConditionProjectile, {.image = kGameImage,
                                          .name = "ConditionProjectile",
                                          .fields = kProjectileConditionFields,
                                          .methods = kProjectileConditionMethods});
PRAVIK_DEFINE_CLASS(TintedConditionProjectile, {.image = kGameImage,
                                                .name = "TintedConditionProjectile",
                                                .fields = kTintedFields,
                                                .methods = kTintedMethods});
PRAVIK_DEFINE_CLASS(TetherProjectile, {.image = kGameImage,
                                       .name = "TetherProjectile",
                                       .fields = kTetherFields,
                                       .methods = kTetherMethods});
PRAVIK_DEFINE_CLASS(ShrinkingProjectile, {.image = kGameImage,
                                          .name = "ShrinkingProjectile",
                                          .fields = kShrinkingFields,
                                          .methods = kShrinkingMethods});

} // namespace game
