#pragma once
// Projectile: a shot that flies as a 2-D rigid body from its launch point
// along its direction, at a fixed speed or accelerating toward its speed
// limit, and hits what its target type lets it: units of its target side,
// damageable structures, rolling hazards and traps. A hit or its lifetime
// ends it (a piercing one flies on through units, structures and hazards);
// it is then destroyed or handed back to the pool it came from. The kinds
// below change what a hit does, what the end shows and how they fly.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Collider2D;
class Component;
class GameObject;
class Rigidbody2D;
} // namespace TavroEngine

namespace game
{

class Unit;
class TurretTrap;
class px2dSpriteAnimator;
class px2dTiledSprite;

class Projectile : public GameBehaviour
{
    PRAVIK_OBJECT(Projectile, GameBehaviour)
public:
    static constexpr const char* kLifetimeRoutine = "LifetimeRoutine";
    // The layers the target types reach, and the barricades' layer.
    static constexpr int32_t kGroundLayer = 15, kFlyingLayer = 18, kStructureLayer = 23, kHazardLayer = 24,
                             kTrapLayer = 14;

    void Ctor();

    // The virtual operations, in slot order.
    virtual void Launch(TavroEngine::Component* launcher, int32_t attacker, TavroEngine::Vector2 position,
                        TavroEngine::Vector2 heading);
    virtual void Update();
    virtual void HitUnit(Unit* unit);
    virtual void OnImpact() {}

    void OnTriggerEnter2D(TavroEngine::Collider2D* other);
    pravik::Routine LifetimeRoutine();
    void MarkSpent() { spent = true; }
    // The impact and the removal, once per flight however often it is asked.
    void Finish();
    // The layer mask the target type and the trap-layer switch give.
    int32_t GetHitMask();

    bool pooled;
    TavroEngine::Vector2 direction;
    float speedLimit;
    float acceleration;
    float startSpeed;
    float speed;
    float lifetime;
    float damage;
    int32_t targetType;
    bool piercing;
    bool hitsStructures;
    bool hitsTraps;
    bool ignoreTrapLayer;
    TavroEngine::Component* owner;
    int32_t targetSide;
    int32_t attackerId;
    bool spent;
    bool finished;                  // this flight has ended
    TavroEngine::Rigidbody2D* body; // taken at launch; null when the prefab has none

protected:
    void SetVelocity(float currentSpeed);
    // The end without the impact: destroyed, or back into its pool.
    void Remove();
};

// Adds a share of the struck unit's health to the damage.
class DamageBonusProjectile : public Projectile
{
    PRAVIK_OBJECT(DamageBonusProjectile, Projectile)
public:
    void Ctor() { Projectile::Ctor(); }
    void HitUnit(Unit* unit) override;
    void OnImpact() override;
};

// Throws sparks behind it and counts the units it strikes.
class SparkTrailProjectile : public Projectile
{
    PRAVIK_OBJECT(SparkTrailProjectile, Projectile)
public:
    static constexpr const char* kImpactSound = "spark_impact";

    void Ctor();
    void Update() override;
    void HitUnit(Unit* unit) override;
    void OnImpact() override;

    float sparkTimer;
    float sparkInterval;
    int32_t hitCount;
};

// In mode 3 a living unit it strikes is knocked back along its flight.
class KnockbackProjectile : public Projectile
{
    PRAVIK_OBJECT(KnockbackProjectile, Projectile)
public:
    static constexpr int32_t kKnockbackMode = 3;

    void Ctor() { Projectile::Ctor(); }
    void HitUnit(Unit* unit) override;
    void OnImpact() override;
    // The mode a launching trap gives its shot (its tier's mark); shots of
    // other kinds have no mode to take.
    static void SetMode(Projectile* shot, int32_t value);

    int32_t mode;
};

class BurstProjectile : public Projectile
{
    PRAVIK_OBJECT(BurstProjectile, Projectile)
public:
    void Ctor() { Projectile::Ctor(); }
    void HitUnit(Unit* unit) override;
    void OnImpact() override;
};

// Leaves a ticking type-4 condition on the unit it strikes.
class ConditionProjectile : public Projectile
{
    PRAVIK_OBJECT(ConditionProjectile, Projectile)
public:
    void Ctor() { Projectile::Ctor(); }
    void Awake();
    // Back in use from the pool: the flight values the prefab gave.
    void OnEnable();
    void Launch(TavroEngine::Component* launcher, int32_t attacker, TavroEngine::Vector2 position,
                TavroEngine::Vector2 heading) override;
    void HitUnit(Unit* unit) override;
    void OnImpact() override {}

    px2dSpriteAnimator* animator;
    float savedSpeedLimit;
    float savedLifetime;
    bool valuesSaved;
};

class TintedConditionProjectile : public Projectile
{
    PRAVIK_OBJECT(TintedConditionProjectile, Projectile)
public:
    void Ctor() { Projectile::Ctor(); }
    void Launch(TavroEngine::Component* launcher, int32_t attacker, TavroEngine::Vector2 position,
                TavroEngine::Vector2 heading) override;
    void HitUnit(Unit* unit) override;
    void OnImpact() override {}

    px2dSpriteAnimator* animator;
};

// A hook on a rope: it latches onto the first unit it strikes and drags it
// toward the firing point until the unit dies, leaves or the rope is over
// a unit long; a unit held by two hooks takes ticks of damage.
class TetherProjectile : public Projectile
{
    PRAVIK_OBJECT(TetherProjectile, Projectile)
public:
    static constexpr float kMaxRope = 1.0f;
    static constexpr float kDotStep = 0.1f;
    static constexpr float kFinishingBlow = 15.0f;

    void Ctor();
    // The plain launch stays callable beside the hook's own.
    using Projectile::Launch;
    // The firing trap's tick damage and pull force go with the hook.
    void Launch(TavroEngine::Component* launcher, int32_t attacker, TurretTrap* firedBy,
                TavroEngine::Vector2 position, TavroEngine::Vector2 heading);
    void Update() override;
    void HitUnit(Unit* unit) override;
    void OnImpact() override;

    TavroEngine::GameObject* rope;
    px2dTiledSprite* ropeSprite;
    TavroEngine::Vector2 origin;
    bool attached;
    Unit* target;
    float latchTimer;
    float tickDamage;
    float tickInterval;
    float tickTimer;
    TurretTrap* trap;
    float pullForce;

private:
    void PlaceRope(TavroEngine::Vector2 end);
};

// Shrinks to nothing over its lifetime and leaves a type-8 condition.
class ShrinkingProjectile : public Projectile
{
    PRAVIK_OBJECT(ShrinkingProjectile, Projectile)
public:
    void Ctor() { Projectile::Ctor(); }
    void Awake();
    void Launch(TavroEngine::Component* launcher, int32_t attacker, TavroEngine::Vector2 position,
                TavroEngine::Vector2 heading) override;
    void Update() override;
    void HitUnit(Unit* unit) override;
    void OnImpact() override {}

    float remaining;
    float savedAcceleration;
    float savedStartSpeed;
    bool valuesSaved;
};

} // namespace game
