/*
 * Runs two heavy units that share one trample step, dust trail and structure blow through
 * templates, since neither class derives from the other. A walking frame steers the unit along its
 * route in variant 0 and toward a charge point otherwise, may then throw aside the ground units in
 * reach, and drops dust. When the berserker loses its last hit points in variant 0, it changes
 * variant and starts a routine that keeps handing out charge points; hitting a barricade hands one
 * out early. Steering, collision and routine work together through chargeTarget, chargeTime and
 * bounceCooldown, so a change to one of them concerns all three.
 */
#include "game/units/TramplingUnits.h"
#include "game/plugins/Live.h"

#include "game/board/Tile.h"

#include <cmath>

#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/sound/SoundManager.h"
#include "game/units/UnitSounds.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::Collider2D;
using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector2;

constexpr int32_t kTramplingUnitsBarricadeLayer = 14;
constexpr float kStructureDamage = 100.0f;
// Well below 0.36, the shortest distance SetChargeTarget uses, so a fresh target does not count as
// reached at once.
constexpr float kChargeArrival = 0.06f;

// The trample step both run, with their own rules: every other frame, each
// ground unit within reach that was not hit too lately is thrown aside and
// hurt, and the trampler may hurt itself for each.
template <class Trampler> void TrampleStep(Trampler* self, const TrampleRules& rules)
{
    // The clock also runs on frames that skip the search, so the guard is measured in seconds of
    // trampling, not in searches. It stands still while this step is not called.
    self->trampleClock += TavroEngine::Time::get_deltaTime();
    const bool wasOn = self->trampleToggle;
    self->trampleToggle = !self->trampleToggle;
    // From a false toggle the first call searches, the second returns here and the third searches
    // again.
    if (wasOn)
        return;
    const Vector2 at = self->get_Position();
    auto* found = TavroEngine::Physics2D::OverlapCircleAll(at, rules.radius, 1 << Unit::kGroundLayer);
    for (Collider2D* collider : *found)
    {
        if (!Live(collider))
            continue;
        Unit* victim = collider->GetComponent<Unit>();
        // The circle is centred on the trampler, so the search can find its own collider too.
        if (!Live(victim) || victim == self)
            continue;
        float last = 0.0f;
        // The trampling unit's guard of 0.01 s is shorter than two frames at 60 per second (0.033
        // s), so there a victim is hit on each search; the berserker's guard spares it for a full
        // second. A victim without an entry is not guarded.
        if (self->lastTrampled->TryGetValue(victim, &last) && self->trampleClock - last < rules.guard)
            continue;
        // One draw drives push and lift in opposite directions, so a farther throw is a lower one.
        // With the trampling unit's rules, 0.5 gives a push of 215 and a lift of 3.75, and 0.7
        // gives 249 and 3.25.
        const float r = Random::Range(0.5f, 0.7f);
        const Vector2 away = (victim->get_Position() - at).get_normalized();
        victim->ApplyKnockback(away.x, away.y, r * rules.pushRange + rules.pushBase,
                               (1.0f - r) * rules.liftRange + rules.liftBase);
        victim->TakeDamage(0, 0, self->get_SourceId(), rules.damage);
        self->lastTrampled->set_Item(victim, self->trampleClock);
        if (rules.selfDamage > 0.0f)
        {
            // Paid after the victim's own damage, so the hit that wears the trampler out still
            // lands.
            self->TakeDamage(0, 0, -1, rules.selfDamage);
            // Worn out by its own rampage: the rest are spared.
            if (self->get_IsDead())
                return;
        }
    }
}

// Puffs of dust every 0.1 to 0.2 seconds while it walks.
template <class Trampler> void RaiseDust(Trampler* self, int32_t puffs, float spread)
{
    // The timer runs only while this is called. The 0.3 from InitTrampler makes the first wait
    // longer than the later ones, and time beyond the period is dropped, so one call raises at
    // most one batch.
    self->dustTimer += TavroEngine::Time::get_deltaTime();
    if (self->dustTimer <= self->dustPeriod)
        return;
    self->dustTimer = 0.0f;
    self->dustPeriod = Random::Range(0.1f, 0.2f);
    const Vector2 at = self->get_Position();
    for (int32_t i = 0; i < puffs; ++i)
    {
        const float dx = Random::Range(-spread, spread), dy = Random::Range(-spread, spread);
        DungeonDecorator::SpawnDust(at + Vector2(dx, dy));
    }
}

// Arrival only zeroes chargeTime; the berserker's ChargeRoutine notices that when it next resumes
// and picks a new target. Until then the unit keeps steering at the old one.
template <class Trampler> void SteerToCharge(Trampler* self)
{
    const Vector2 d = self->chargeTarget - self->get_Position();
    if (d.get_magnitude() < kChargeArrival)
        self->chargeTime = 0.0f;
    self->Steer(d);
}

// A damageable structure run into takes a heavy blow, unless the unit was thrown.
template <class Trampler>
TavroEngine::GameObject* SmashStructure(Trampler* self, TavroEngine::Collision2D* collision)
{
    if (collision == nullptr)
        return nullptr;
    TavroEngine::GameObject* other = collision->get_gameObject();
    if (!Live(other) || self->get_State() == Unit::kKnocked)
        return nullptr;
    if (other->get_layer() == Unit::kStructureLayer)
        if (UnitBase* structure = other->GetComponent<UnitBase>(); Live(structure))
            structure->TakeDamage(0, 0, -1, kStructureDamage);
    // Returned whatever its layer, so that the caller can test for a barricade. Null also stands
    // for a thrown unit, which therefore neither smashes nor bounces.
    return other;
}

// TrampleStep uses lastTrampled without a null test, so both constructors must call this.
template <class Trampler> void InitTrampler(Trampler* self)
{
    self->dustPeriod = 0.3f;
    self->lastTrampled = pravik::New<System::Collections::Generic::Dictionary<Unit*, float>>();
}
} // namespace

void TramplingUnit::Ctor()
{
    Unit::Ctor();
    InitTrampler(this);
}

void TramplingUnit::Start()
{
    Unit::Start();
    loopSound = SoundDeck::SoundManager::PlaySfxOn(get_gameObject(), String::New(kLoopClip), true, nullptr,
                                                   SoundDeck::DuckMode::None, 0.0f, 1.0f, 0.8f);
}

void TramplingUnit::WalkRoute(Tile* tile)
{
    if (variant == 0)
        Unit::WalkRoute(tile);
    else
        SteerToCharge(this);
    // This unit tramples in every variant, the berserker only once its variant is no longer 0.
    Trample();
    RaiseDust(this, 3, 0.06f);
}

void TramplingUnit::Trample()
{
    TrampleStep(this, kRules);
}

void TramplingUnit::OnCollisionEnter2D(TavroEngine::Collision2D* collision)
{
    SmashStructure(this, collision);
}

void TramplingUnit::OnHPLost(float newHP, float oldHP)
{
    // The two tests below are independent: 100 to 10 loses exactly 90 and gives the gore alone, 5
    // to 0 gives the sounds and the achievement alone, and 95 to 0 gives both.
    if (variant != 0)
        return;
    const Vector2 at = get_Position();
    if (oldHP - newHP >= 90.0f)
    {
        DungeonDecorator::SpawnGorePieces(String::New(kHeavyGoreA), 8, at, Random::Range(1.0f, 4.0f));
        DungeonDecorator::SpawnGorePieces(String::New(kHeavyGoreB), 4, at, Random::Range(1.0f, 4.0f));
        DungeonDecorator::SpawnGorePieces(String::New(kHeavyGoreC), 10, at, Random::Range(0.5f, 4.0f));
        for (int i = 0; i < 3; ++i)
            DungeonDecorator::SpawnHeavyHit(at);
        DungeonDecorator::SpawnBloodDrop(at, 1.5f);
        DungeonDecorator::SpawnBloodDrop(at, 1.0f);
        DungeonDecorator::SpawnBloodDrop(at, 2.0f);
        DungeonDecorator::SpawnBloodSplat(at);
    }
    if (newHP <= 0.0f)
    {
        GameGlobals::PlaySfx(String::New(kDeathSoundA));
        GameGlobals::PlaySfx(String::New(kDeathSoundB));
        AchievementTracker::Unlock(kDeathAchievement);
    }
}

void BerserkerUnit::Ctor()
{
    Unit::Ctor();
    InitTrampler(this);
}

void BerserkerUnit::Start()
{
    Unit::Start();
    // One draw scales both values and so keeps their ratio: the constructor's 2.5 and 4.0 become
    // 3.0 and 4.8 at a factor of 1.2.
    const float f = Random::Range(1.0f, 1.5f);
    steerWeight *= f;
    steerLimitFactor *= f;
    loopSound = SoundDeck::SoundManager::PlaySfxOn(get_gameObject(), String::New(kLoopClip), true, nullptr,
                                                   SoundDeck::DuckMode::None, 0.0f, 0.7f, 1.0f);
}

void BerserkerUnit::WalkRoute(Tile* tile)
{
    if (variant == 0)
        Unit::WalkRoute(tile);
    else
    {
        SteerToCharge(this);
        Trample();
    }
    RaiseDust(this, 1, 0.02f);
}

void BerserkerUnit::Trample()
{
    TrampleStep(this, kRules);
}

void BerserkerUnit::OnCollisionEnter2D(TavroEngine::Collision2D* collision)
{
    TavroEngine::GameObject* other = SmashStructure(this, collision);
    // For 0.1 s after a bounce further barricade contacts change nothing, so a unit touching two
    // of them keeps its new course.
    if (other == nullptr || variant != 1 || bounceCooldown > 0.0f ||
        other->get_layer() != kTramplingUnitsBarricadeLayer)
        return;
    // Must come before the velocity is cleared: PickDirection reads it to rule out the way ahead,
    // and from a standstill it would accept a direction straight back into the barricade.
    SetChargeTarget(PickDirection(90.0f));
    velocity = Vector2::get_zero();
    bounceCooldown = kBounceCooldown;
}

void BerserkerUnit::OnHPLost(float newHP, float)
{
    // The variant test allows one revival: once variant is 1, reaching 0 hit points returns here
    // and nothing is restored.
    if (newHP > 0.0f || variant != 0)
        return;
    const Vector2 at = get_Position();
    GameGlobals::PlaySfx(String::Concat(String::New(kReviveSound), String::New("1")));
    GameGlobals::PlayGroupSfxAt(String::New(UnitSounds::kFallGroup), at.x, at.y);
    DungeonDecorator::SpawnRageEffect(at);
    DungeonDecorator::SpawnBloodSplat(at);
    variant = 1;
    maxHP = kRevivedHP;
    // Restored before the setter's death test: the unit stays alive.
    set_HP(kRevivedHP);
    baseSpeed *= kSecondFormSpeedUp;
    SetState(state);
    StartCoroutine(String::New("ChargeRoutine"));
}

pravik::Routine BerserkerUnit::ChargeRoutine()
{
    while (true)
    {
        const float dt = TavroEngine::Time::get_deltaTime();
        bounceCooldown -= dt;
        // chargeTime reaches zero by this countdown or by arrival in SteerToCharge; either way the
        // next test picks a new target in the same pass.
        if (chargeTime > 0.0f)
            chargeTime -= dt;
        if (chargeTime <= 0.0f)
            SetChargeTarget(PickDirection(45.0f));
        co_yield nullptr;
    }
}

// Draws directions until one lies at least the given angle away from the present course. For 45
// degrees the limit is about 0.707, so a quarter of the circle is refused; for 90 it is about 0,
// so the half ahead is. A unit at rest takes the first draw.
TavroEngine::Vector2 BerserkerUnit::PickDirection(float degrees)
{
    const float limit = std::cos(degrees * kPi / 180.0f);
    const Vector2 course = velocity.get_normalized();
    const bool moving = Vector2::op_Inequality(velocity, Vector2::get_zero());
    Vector2 d;
    do
    {
        const float a = Random::Range(0.0f, 2.0f * kPi);
        d = Vector2(std::cos(a), std::sin(a));
    } while (moving && Vector2::Dot(course, d) > limit);
    return d;
}

// Expects a unit-length direction, since the factor is the distance itself. The 3 to 4 seconds
// bound a charge whose target cannot be reached.
void BerserkerUnit::SetChargeTarget(Vector2 direction)
{
    chargeTarget = get_Position() + direction * Random::Range(0.36f, 0.48f);
    chargeTime = Random::Range(3.0f, 4.0f);
}

namespace
{
pravik::FieldInfo kTramplingFields[] = {
    PRAVIK_FIELD(TramplingUnit, dustTimer, kKept),     PRAVIK_FIELD(TramplingUnit, dustPeriod, kKept),
    PRAVIK_FIELD(TramplingUnit, trampleClock, kKept),  PRAVIK_FIELD(TramplingUnit, lastTrampled, kKept),
    PRAVIK_FIELD(TramplingUnit, loopSound, kKept),     PRAVIK_FIELD(TramplingUnit, bounceCooldown, kKept),
    PRAVIK_FIELD(TramplingUnit, chargeTime, kKept),    PRAVIK_FIELD(TramplingUnit, chargeTarget, kKept),
    PRAVIK_FIELD(TramplingUnit, trampleToggle, kKept),
};
pravik::MethodInfo kTramplingMethods[] = {
    PRAVIK_CTOR(TramplingUnit, kPublicMethod),
    PRAVIK_METHOD(TramplingUnit, WalkRoute, kOverride),
    PRAVIK_METHOD(TramplingUnit, OnHPLost, kOverride),
    PRAVIK_METHOD(TramplingUnit, Start, kPublicMethod),
    PRAVIK_METHOD(TramplingUnit, Trample, kPublicMethod),
    PRAVIK_METHOD(TramplingUnit, OnCollisionEnter2D, kPrivateMethod),
};
pravik::FieldInfo kBerserkerFields[] = {
    PRAVIK_FIELD(BerserkerUnit, dustTimer, kKept),     PRAVIK_FIELD(BerserkerUnit, dustPeriod, kKept),
    PRAVIK_FIELD(BerserkerUnit, trampleClock, kKept),  PRAVIK_FIELD(BerserkerUnit, lastTrampled, kKept),
    PRAVIK_FIELD(BerserkerUnit, loopSound, kKept),     PRAVIK_FIELD(BerserkerUnit, bounceCooldown, kKept),
    PRAVIK_FIELD(BerserkerUnit, chargeTime, kKept),    PRAVIK_FIELD(BerserkerUnit, chargeTarget, kKept),
    PRAVIK_FIELD(BerserkerUnit, trampleToggle, kKept),
};
// OnHPLost starts ChargeRoutine by its name as a string, so a rename has to change both places.
pravik::MethodInfo kBerserkerMethods[] = {
    PRAVIK_CTOR(BerserkerUnit, kPublicMethod),
    PRAVIK_METHOD(BerserkerUnit, WalkRoute, kOverride),
    PRAVIK_METHOD(BerserkerUnit, OnHPLost, kOverride),
    PRAVIK_METHOD(BerserkerUnit, Start, kPublicMethod),
    PRAVIK_METHOD(BerserkerUnit, Trample, kPublicMethod),
    PRAVIK_METHOD(BerserkerUnit, OnCollisionEnter2D, kPrivateMethod),
    PRAVIK_METHOD(BerserkerUnit, PickDirection, kPublicMethod),
    PRAVIK_METHOD(BerserkerUnit, SetChargeTarget, kPublicMethod),
    PRAVIK_METHOD(BerserkerUnit, ChargeRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TramplingUnit, {.image = kGameImage,
                                    .name = "TramplingUnit",
                                    .fields = kTramplingFields,
                                    .methods = kTramplingMethods});
PRAVIK_DEFINE_CLASS(BerserkerUnit, {.image = kGameImage,
                                    .name = "BerserkerUnit",
                                    .fields = kBerserkerFields,
                                    .methods = kBerserkerMethods});

} // namespace game
