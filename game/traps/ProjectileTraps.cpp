/*
 * Turns the frame events of trap animations into projectiles. The twin gun and the turret both
 * launch through LaunchTurned, which instantiates a prefab and turns the trap's facing by an angle
 * in radians, and their Shoot methods then add smoke at the muzzle. The volley trap instead runs a
 * coroutine that draws from the base class's pool, with its spread in degrees. Both routes need
 * Trap::SetDirection to have run first, since offsets and flight depend on direction and rotation.
 */
#include "game/traps/ProjectileTraps.h"

#include <cmath>

#include "game/board/PrefabLibrary.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/traps/Projectile.h"
#include "game/types/Utility.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;

namespace
{
// The prefab's projectile, launched from the trap's point plus the turned
// offset along the facing turned by `angle`; null for an unplaced trap. A
// turret's bolt goes out with the turret that fired it.
Projectile* LaunchTurned(Trap* trap, int32_t prefabId, Vector2 offset, float angle,
                         TurretTrap* turret = nullptr)
{
    // Outside 0 to 3 there is no entry in the directions list to fly along, so nothing is
    // instantiated.
    const int32_t facing = trap->get_Direction();
    if (facing < 0 || facing > 3)
        return nullptr;
    const Vector2 turned = trap->TurnOffset(offset);
    auto* made =
        pravik::Cast<TavroEngine::GameObject>(Object::Instantiate(PrefabLibrary::GetPrefab(prefabId)));
    // The projectile becomes a sibling of the trap, not its child, so it does not move or turn
    // with the trap.
    pravik::NotNull(made)->get_transform()->set_parent(trap->get_transform()->get_parent());
    Projectile* projectile = pravik::NotNull(made->GetComponent<Projectile>());
    GameGlobals::EnsureConstructed();
    // Standard counter-clockwise rotation of the unit facing: with facing (0, -1) and an angle of
    // 0.1, flight is about (0.1, -0.995), still of length 1.
    const Vector2 v = GameGlobals::directions->get_Item(facing).get_normalized();
    const float c = std::cos(angle), s = std::sin(angle);
    const Vector2 flight(v.x * c - v.y * s, v.x * s + v.y * c);
    const Vector2 start = trap->get_Position() + turned;
    // The turret goes along only when the prefab really carries a TetherProjectile; another
    // projectile type falls back to the ordinary launch.
    auto* bolt = turret != nullptr ? pravik::As<TetherProjectile>(projectile) : nullptr;
    if (bolt != nullptr)
        bolt->Launch(trap->mountCollider, trap->sourceKind, turret, start, flight);
    else
        projectile->Launch(trap->mountCollider, trap->sourceKind, start, flight);
    // Written after Launch, so this value is the one that stands; it is the trap's bonus at the
    // moment of the shot, and later upgrades do not reach a projectile in flight.
    projectile->damage = trap->damageBonus;
    return projectile;
}
} // namespace

// The offset is written for an unturned trap, whose front is -y. With the flag clear the shot
// leaves at x = 0.02, and the flag is then set so that the next leaves at -0.02.
void TwinGunTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    Vector2 offset(0.02f, -0.12f);
    if (nextBarrelLeft)
        offset.x = -offset.x;
    nextBarrelLeft = !nextBarrelLeft;
    Shoot(kShotPrefab, offset, 0.1f);
}

// Draws one random deviation per shot; a spread of 0.1 radians is about 5.7 degrees to either
// side.
Projectile* TwinGunTrap::Shoot(int32_t prefabId, Vector2 offset, float spread)
{
    // Checked here as well as in LaunchTurned, so an unplaced trap makes no smoke either.
    if (direction < 0 || direction > 3)
        return nullptr;
    const float deviation = TavroEngine::Random::Range(-spread, spread);
    Projectile* shot = LaunchTurned(this, prefabId, offset, deviation);
    // Only tier 3 exactly gets the knockback mode; other tiers set mode 0 explicitly.
    if (shot != nullptr)
        KnockbackProjectile::SetMode(shot, tier == 3 ? KnockbackProjectile::kKnockbackMode : 0);
    const float turn = get_transform()->get_rotation().get_eulerDegrees().z;
    const Vector2 muzzle = get_Position() + Utility::RotateVector(offset, turn);
    DungeonDecorator::SpawnSmoke(TavroEngine::Random::Range(1, 4), muzzle.x, muzzle.y, 2.5f, rotation);
    return shot;
}

void TurretTrap::Ctor()
{
    Trap::Ctor();
    boltParamA = 0.5f;
    boltParamB = 110.0f;
}

// Tier 3 matches neither branch, so it keeps the values that tier 2 set.
void TurretTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier == 1)
    {
        boltParamA = 1.0f;
        boltParamB = 200.0f;
    }
    else if (newTier == 2)
    {
        boltParamA = 2.0f;
        boltParamB = 400.0f;
    }
}

// The facing lies at z - 90 degrees, so the turn is the target's angle minus that, or angle + 90 -
// z. For an unturned trap and a unit straight below, atan2 gives -90 degrees and the sum is 0: the
// bolt flies straight ahead. Results beyond a full turn do no harm, because LaunchTurned only
// takes their sine and cosine.
float TurretTrap::AimAt(Unit* unit)
{
    const Vector2 from = get_Position(), to = unit->get_Position();
    const float z = get_transform()->get_rotation().get_eulerDegrees().z;
    return std::atan2(to.y - from.y, to.x - from.x) + (90.0f - z) * 0.017453292f;
}

void TurretTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip* clip, int32_t)
{
    // The reload clip raises events too; they must end here or reloading would fire bolts.
    // Contains is used because PlayAnimation may have formatted the tier into the name.
    System::String* name = clip != nullptr ? clip->label : nullptr;
    if (name != nullptr && name->Contains(System::String::New(kReloadClip)))
    {
        GameGlobals::PlaySfx(System::String::New(kReloadSound));
        return;
    }
    List<Unit*>* targets = GetTargetsInArea();
    const int32_t found = targets->get_Count();
    // Without a unit to aim at, the bolt still goes out, within 0.05 radians of the facing.
    auto unaimed = [] { return TavroEngine::Random::Range(-kUnaimedSpread, kUnaimedSpread); };
    // Two bolts, one per target, in the order the area query reports them rather than by distance.
    // With a single target the second bolt goes out unaimed.
    if (tier == 3)
    {
        Shoot(kBoltPrefab, Vector2(0.05f, -0.12f), found >= 1 ? AimAt(targets->get_Item(0)) : unaimed());
        Shoot(kBoltPrefab, Vector2(-0.05f, -0.12f), found >= 2 ? AimAt(targets->get_Item(1)) : unaimed());
        return;
    }
    Shoot(kBoltPrefab, Vector2(0.0f, -0.12f), found >= 1 ? AimAt(targets->get_Item(0)) : unaimed());
}

Projectile* TurretTrap::Shoot(int32_t, Vector2 offset, float angle)
{
    // Bolts always come from the turret's own prefab.
    Projectile* bolt = LaunchTurned(this, kBoltPrefab, offset, angle, this);
    if (bolt == nullptr)
        return nullptr;
    const float turn = get_transform()->get_rotation().get_eulerDegrees().z;
    const Vector2 muzzle = get_Position() + Utility::RotateVector(offset, turn);
    DungeonDecorator::SpawnSmoke(TavroEngine::Random::Range(4, 6), muzzle.x, muzzle.y, 3.0f, rotation);
    return bolt;
}

// Clearing isActivating lets Update go on with the cooldown.
void TurretTrap::OnBoltDone()
{
    PlayAnimation(kIdleClip);
    isActivating = false;
}

void VolleyTrap::Ctor()
{
    Trap::Ctor();
    volleyCount = 10;
}

// Tier 4 has no branch, so a trap that came through tier 3 keeps 22 volleys.
void VolleyTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier == 3)
        volleyCount = 22;
}

void VolleyTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    // Started by name so that Disable can stop it under the same name.
    StartCoroutine(System::String::New(kVolleyRoutine));
}

// Disabling in mid-burst drops the volleys still to come, even when seconds is 0.
void VolleyTrap::Disable(float seconds)
{
    Trap::Disable(seconds);
    StopCoroutine(System::String::New(kVolleyRoutine));
}

// Fires three projectiles per volley: 10 volleys make 30 projectiles over roughly half a second.
// The count is read once at the start, but the prefab is chosen again for each volley, so reaching
// tier 4 during a burst changes the remaining shots.
pravik::Routine VolleyTrap::VolleyRoutine()
{
    // A count of 0 or less fires nothing.
    for (int32_t remaining = volleyCount; remaining > 0; --remaining)
    {
        const int32_t prefab = GetShotPrefab();
        // The three start ranges overlap, covering left, centre and right of the muzzle; kSpread
        // is in degrees here.
        SpawnPooledProjectileSpread(prefab, Vector2(TavroEngine::Random::Range(-0.1f, 0.0f), -0.1f), kSpread);
        SpawnPooledProjectileSpread(prefab, Vector2(TavroEngine::Random::Range(-0.05f, 0.05f), -0.1f),
                                    kSpread);
        SpawnPooledProjectileSpread(prefab, Vector2(TavroEngine::Random::Range(0.0f, 0.1f), -0.1f), kSpread);
        co_yield pravik::New<TavroEngine::WaitForSeconds>(kVolleyGap);
    }
}

namespace
{
pravik::FieldInfo kTwinFields[] = {PRAVIK_FIELD(TwinGunTrap, nextBarrelLeft, pravik::kFieldPrivate)};
pravik::MethodInfo kTwinMethods[] = {
    PRAVIK_CTOR(TwinGunTrap, kPublicMethod),
    PRAVIK_METHOD(TwinGunTrap, Reload, kVirtualMethod),
    PRAVIK_METHOD(TwinGunTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(TwinGunTrap, Shoot, kPublicMethod),
};
pravik::FieldInfo kTurretFields[] = {
    PRAVIK_FIELD(TurretTrap, boltParamA, kPrefabField),
    PRAVIK_FIELD(TurretTrap, boltParamB, kPrefabField),
};
pravik::MethodInfo kTurretMethods[] = {
    PRAVIK_CTOR(TurretTrap, kPublicMethod),
    PRAVIK_METHOD(TurretTrap, Reload, kVirtualMethod),
    PRAVIK_METHOD(TurretTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(TurretTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(TurretTrap, OnBoltReleased, kPublicMethod),
    PRAVIK_METHOD(TurretTrap, OnBoltDone, kPublicMethod),
    PRAVIK_METHOD(TurretTrap, Shoot, kPublicMethod),
};
pravik::FieldInfo kVolleyFields[] = {PRAVIK_FIELD(VolleyTrap, volleyCount, kPrefabField)};
// The burst is started and stopped through the string in kVolleyRoutine, so that string and the
// routine's name have to change together.
pravik::MethodInfo kVolleyMethods[] = {
    PRAVIK_CTOR(VolleyTrap, kPublicMethod),
    PRAVIK_METHOD(VolleyTrap, Reload, kVirtualMethod),
    PRAVIK_METHOD(VolleyTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(VolleyTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(VolleyTrap, Disable, kVirtualMethod),
    PRAVIK_METHOD(VolleyTrap, VolleyRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TwinGunTrap, {.image = kGameImage,
                                  .name = "TwinGunTrap",
                                  .fields = kTwinFields,
                                  .methods = kTwinMethods});
PRAVIK_DEFINE_CLASS(TurretTrap, {.image = kGameImage,
                                 .name = "TurretTrap",
                                 .fields = kTurretFields,
                                 .methods = kTurretMethods});
PRAVIK_DEFINE_CLASS(VolleyTrap, {.image = kGameImage,
                                 .name = "VolleyTrap",
                                 .fields = kVolleyFields,
                                 .methods = kVolleyMethods});

} // namespace game
