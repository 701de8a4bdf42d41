/*
 * Carries out what each spell does at the moment it fires. The OnFire methods share one pattern:
 * find units around the spell's position, hurt them or put a Condition on them, then show effects
 * and, for the area spells, report a count to the achievements. Reaching kMasteryLevel strengthens
 * each spell, and the level is asked for at firing time. Blast and stun burst search a circle of
 * their own through UnitsInRadius, while aura, bolt and strike take their units from
 * GetTargetsInArea. The summon looks for no units itself and puts an object on the field instead.
 */
#include "game/spells/SpellObjects.h"

#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/traps/Projectile.h"
#include "game/units/Condition.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/String.h"

namespace game
{

using System::Collections::Generic::List;
using TavroEngine::Random;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
// A physics mask has one bit for each layer, so a layer number must be shifted before use: layers
// 8 and 9 would give 256 | 512 = 768. Both bits are set so that walking and flying units are found
// alike.
constexpr int32_t kSpellObjectsUnitLayers = (1 << Unit::kGroundLayer) | (1 << Unit::kFlyingLayer);

// Keeps the two steps together, so that a unit given a condition also has the spell recorded as a
// source of its damage.
void Afflict(Unit* unit, Condition* condition, int32_t sourceId)
{
    unit->AddCondition(condition);
    unit->RecordDamageSource(sourceId);
}
} // namespace

// Gathers the units into a new list before anything is done to them, so callers can push or hurt
// units while walking it. Colliders without a Unit are dropped, and an empty circle gives an empty
// list, not null. There is one entry for each collider found, and dead units are not filtered out.
List<Unit*>* UnitsInRadius(Vector2 point, float radius)
{
    auto* units = pravik::New<List<Unit*>>();
    pravik::Array<TavroEngine::Collider2D*>* found =
        TavroEngine::Physics2D::OverlapCircleAll(point, radius, kSpellObjectsUnitLayers);
    for (int32_t i = 0; i < found->get_Length(); ++i)
        if (Unit* unit = found->Data()[i]->GetComponent<Unit>())
            units->Add(unit);
    return units;
}

void BlastSpell::Ctor()
{
    // The base constructor runs first, so the values set here are the ones that stay.
    SpellTrap::Ctor();
    effect1 = 100.0f;
    effect2 = 150.0f;
    effect3 = 3.0f;
    effect4 = 9.0f;
}

// Trades one push value against the other as r goes from 0 to 1: the first rises from effect1 to
// effect2 while the second falls from effect4 to effect3. With the defaults, r = 0 gives (100, 9),
// r = 0.25 gives (112.5, 7.5) and r = 1 gives (150, 3).
Vector2 BlastSpell::PushFor(float r)
{
    return Vector2(effect1 + r * (effect2 - effect1), effect3 + (1.0f - r) * (effect4 - effect3));
}

void BlastSpell::OnFire()
{
    const bool mastered = GetLevel() >= kMasteryLevel;
    const Vector2 p = get_Position();
    int32_t total = 0;
    for (Unit* unit : *UnitsInRadius(p, kRadius))
    {
        const Vector2 direction = (unit->get_Position() - p).get_normalized();
        // Drawn anew for each unit, so units caught in the same blast are thrown differently.
        const Vector2 push = PushFor(Random::Range(0.0f, 1.0f));
        unit->ApplyKnockback(direction.x, direction.y, push.x, push.y);
        // Only hits for which TakeDamage returns true are counted, and that count goes to
        // OnBlastKills after the loop.
        total += unit->TakeDamage(0, 0, sourceKind, damage) ? 1 : 0;
        if (mastered)
        {
            // The fourth argument is the duration in seconds, as StunBurstSpell shows, so the burn
            // lasts 4 s. It names its source through SetTick and not through Afflict.
            auto* burn = pravik::New<Condition>(unit, 4, 0, 4.0f, Vector3(0.15f, 0.05f, 0.0f));
            burn->SetTick(sourceKind, 0.333f, 0.333f);
            unit->AddCondition(burn);
        }
    }
    DungeonDecorator::SpawnExplosion(p, kExplosionOrder);
    AchievementTracker::OnBlastKills(total);
}

void AuraSpell::Ctor()
{
    SpellTrap::Ctor();
    effect1 = 2.5f;
}

void AuraSpell::OnFire()
{
    // effect1 is the aura's duration. It is raised in the field itself, ahead of the loop, so that
    // all units of this cast get the same 5 s instead of 2.5 s.
    if (GetLevel() >= kMasteryLevel)
        effect1 = 5.0f;
    int32_t afflicted = 0;
    for (Unit* unit : *GetTargetsInArea())
    {
        // Skipped before the count, so dead units add nothing to the area hits reported below. The
        // report is made even when the count is 0.
        if (unit->get_IsDead())
            continue;
        auto* aura = pravik::New<Condition>(unit, 2, 0, effect1, Vector3(0.25f, 0.0f, 0.25f));
        aura->SetFactors(0.5f, 1.0f, 1.0f);
        aura->Reverse = true;
        Afflict(unit, aura, sourceKind);
        ++afflicted;
        DungeonDecorator::SpawnIconPop(unit, System::String::New(kIconSprite), 1.2f);
    }
    AchievementTracker::ReportAreaHits(afflicted);
    DungeonDecorator::SpawnTintedSplash(get_Position());
}

void SummonSpell::OnFire()
{
    const Vector2 p = get_Position();
    pravik::NotNull(FieldManager::Instance)->SpawnObjectAt(kSummonedKind, 0, p.x, p.y);
    DungeonDecorator::SpawnImpact(p);
    // The projectiles are an extra on top of the summoned object. Each angle is drawn separately
    // from the full circle in radians, so they may bunch up and are not evenly spread.
    if (GetLevel() >= kMasteryLevel)
        for (int32_t i = 0; i < kProjectiles; ++i)
            LaunchProjectile(Random::Range(0.0f, kTwoPi));
}

// Takes a projectile from the effects pool and sends it off along the angle, given in radians: 0
// flies along (1, 0), a quarter turn along (0, 1). The prefab, the pooled object and its
// Projectile component must all exist.
void SummonSpell::LaunchProjectile(float angle)
{
    TavroEngine::GameObject* prefab = pravik::NotNull(PrefabLibrary::GetPrefab(kProjectilePrefab));
    SpawnReserve* pool = PoolRegistry::get_Pools()->get_Item(System::String::New(kEffectsPool));
    TavroEngine::Transform* made = pravik::NotNull(pool->Spawn(prefab->get_transform()));
    auto* projectile = pravik::NotNull(made->GetComponent<Projectile>());
    const Vector2 direction(std::cos(angle), std::sin(angle));
    // Moves the start up to 0.05 forward along the flight path, so projectiles do not all begin at
    // the same point.
    const Vector2 offset = direction * Random::Range(0.0f, 0.05f);
    projectile->startSpeed = projectile->startSpeed * kProjectileSpeedFactor;
    projectile->Launch(mountCollider, sourceKind, get_Position() + offset, direction);
}

void StunBurstSpell::OnFire()
{
    const Vector2 p = get_Position();
    DungeonDecorator::SpawnSplash(p);
    // One value serves both the condition and the stun, so the two are given the same length.
    const float seconds = GetLevel() >= kMasteryLevel ? 7.0f : 3.5f;
    int32_t afflicted = 0;
    for (Unit* unit : *UnitsInRadius(p, kRadius))
    {
        Afflict(unit, pravik::New<Condition>(unit, 6, 0, seconds, Vector3(0.0f, 0.3f, 0.6f)), sourceKind);
        unit->Stun(seconds);
        ++afflicted;
    }
    AchievementTracker::ReportAreaHits(afflicted);
    GameGlobals::PlaySfx(System::String::New(kBurstSound));
    // The two Range calls differ: the float one gives any value from 0.5 to 1.5, the integer one
    // leaves out its upper end and gives 4 or 5.
    DungeonDecorator::SpawnShardBurst(p, 0.0f, 360.0f, Random::Range(0.5f, 1.5f), Random::Range(4, 6));
    GameGlobals::PlayGroupSfxAt(System::String::New(kBurstSoundGroup), p.x, p.y);
}

void BoltSpell::Ctor()
{
    SpellTrap::Ctor();
    effect1 = 5.0f;
}

void BoltSpell::OnFire()
{
    Unit* target = GameGlobals::FindNearestUnit(GetTargetsInArea(), get_Position());
    if (GetLevel() >= kMasteryLevel)
        effect1 = 10.0f;
    // No unit in the area, or a nearest one that is dead, ends the cast without any effect; the
    // next nearest is not tried.
    if (target == nullptr || target->get_IsDead())
        return;
    Afflict(target, pravik::New<Condition>(target, 9, 0, effect1, Vector3(0.75f, 0.6f, 0.0f)), sourceKind);
    target->Stun(effect1);
    DungeonDecorator::SpawnBolt(get_Position(), target->get_Position());
}

void StrikeSpell::OnFire()
{
    Unit* target = GameGlobals::FindNearestUnit(GetTargetsInArea(), get_Position());
    if (target == nullptr)
        return;
    const float amount = damage;
    // Mastery doubles the hit, so damage of 30 lands as 60, and adds a 10 s weakness. At tier 3
    // its last factor is 1.2; at other tiers it stays at 1.
    if (GetLevel() >= kMasteryLevel)
    {
        target->TakeDamage(0, 0, sourceKind, 2.0f * amount);
        auto* weakness = pravik::New<Condition>(target, 10, tier, 10.0f, Vector3(0.1f, 0.0f, 0.0f));
        weakness->SetFactors(0.2f, 0.2f, tier == 3 ? 1.2f : 1.0f);
        target->AddCondition(weakness);
    }
    else
        target->TakeDamage(0, 0, sourceKind, amount);
    const Vector2 p = get_Position();
    // The debris appears where the target stands, the blood and the pieces at the spell's own
    // position.
    DungeonDecorator::SpawnDebris(target->get_Position());
    DungeonDecorator::SpawnBloodSplat(p);
    DungeonDecorator::SpawnBloodStain(p, 1.2f);
    DungeonDecorator::SpawnBodyParts(p, Random::Range(0.5f, 1.5f), System::String::New(kPieceSprite), 4);
}

namespace
{
// OnFire is not entered in these tables; besides the constructors, only LaunchProjectile is.
pravik::MethodInfo kSpellObjectsBlastMethods[] = {PRAVIK_CTOR(BlastSpell, kPublicMethod)};
pravik::MethodInfo kAuraMethods[] = {PRAVIK_CTOR(AuraSpell, kPublicMethod)};
pravik::MethodInfo kSummonMethods[] = {PRAVIK_CTOR(SummonSpell, kPublicMethod),
                                       PRAVIK_METHOD(SummonSpell, LaunchProjectile, kPublicMethod)};
pravik::MethodInfo kStunMethods[] = {PRAVIK_CTOR(StunBurstSpell, kPublicMethod)};
pravik::MethodInfo kBoltMethods[] = {PRAVIK_CTOR(BoltSpell, kPublicMethod)};
pravik::MethodInfo kStrikeMethods[] = {PRAVIK_CTOR(StrikeSpell, kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(BlastSpell,
                    {.image = kGameImage, .name = "BlastSpell", .methods = kSpellObjectsBlastMethods});
PRAVIK_DEFINE_CLASS(AuraSpell, {.image = kGameImage, .name = "AuraSpell", .methods = kAuraMethods});
PRAVIK_DEFINE_CLASS(SummonSpell, {.image = kGameImage, .name = "SummonSpell", .methods = kSummonMethods});
PRAVIK_DEFINE_CLASS(StunBurstSpell, {.image = kGameImage, .name = "StunBurstSpell", .methods = kStunMethods});
PRAVIK_DEFINE_CLASS(BoltSpell, {.image = kGameImage, .name = "BoltSpell", .methods = kBoltMethods});
PRAVIK_DEFINE_CLASS(StrikeSpell, {.image = kGameImage, .name = "StrikeSpell", .methods = kStrikeMethods});

} // namespace game
