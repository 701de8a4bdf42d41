#pragma once
// The six spell objects: what each does when it fires. Their parameters are
// the four effect values of SpellTrap, set by each constructor and then by
// the prefab; every spell grows stronger from level 10 of its upgrade line.
#include <cstdint>

#include "game/spells/SpellTrap.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class Unit;

// Pushes every unit within 0.36 away, a strong push with a short second
// value and a weak one with a long (effect 1-2 the push, 3-4 the second).
class BlastSpell final : public SpellTrap
{
    PRAVIK_OBJECT(BlastSpell, SpellTrap)
public:
    static constexpr float kRadius = 0.36f;
    static constexpr int32_t kExplosionOrder = 12;
    void Ctor();
    void OnFire() override;
    // The push strength and its second value for a draw r of [0, 1].
    TavroEngine::Vector2 PushFor(float r);
};

// Afflicts the covered units for effect 1 seconds (5 from level 10).
class AuraSpell final : public SpellTrap
{
    PRAVIK_OBJECT(AuraSpell, SpellTrap)
public:
    static constexpr const char* kIconSprite = "icon-aura";
    void Ctor();
    void OnFire() override;
};

// Raises an ally where it stands; from level 10 fifteen shards fly out too.
class SummonSpell final : public SpellTrap
{
    PRAVIK_OBJECT(SummonSpell, SpellTrap)
public:
    static constexpr int32_t kSummonedKind = 14;
    static constexpr int32_t kProjectilePrefab = 2;
    static constexpr int32_t kProjectiles = 15;
    static constexpr float kProjectileSpeedFactor = 0.35f;
    static constexpr const char* kEffectsPool = "Effects";
    void Ctor() { SpellTrap::Ctor(); }
    void OnFire() override;
    void LaunchProjectile(float angle);
};

// Stuns every unit within 0.24 for 3.5 s (7 from level 10).
class StunBurstSpell final : public SpellTrap
{
    PRAVIK_OBJECT(StunBurstSpell, SpellTrap)
public:
    static constexpr float kRadius = 0.24f;
    static constexpr const char* kBurstSound = "StunBurst";
    static constexpr const char* kBurstSoundGroup = "zap";
    void Ctor() { SpellTrap::Ctor(); }
    void OnFire() override;
};

// Stuns the nearest covered unit for effect 1 seconds (10 from level 10).
class BoltSpell final : public SpellTrap
{
    PRAVIK_OBJECT(BoltSpell, SpellTrap)
public:
    void Ctor();
    void OnFire() override;
};

// Strikes the nearest covered unit with the object's damage (twice that and
// a weakening from level 10).
class StrikeSpell final : public SpellTrap
{
    PRAVIK_OBJECT(StrikeSpell, SpellTrap)
public:
    static constexpr const char* kPieceSprite = "strike-piece";
    void Ctor() { SpellTrap::Ctor(); }
    void OnFire() override;
};

// The units whose colliders lie within the radius of the point, in collider order.
System::Collections::Generic::List<Unit*>* UnitsInRadius(TavroEngine::Vector2 point, float radius);

} // namespace game
