// Unit: damage through resistances, hit points, hurt sounds, the hit flash,
// the combo window and the twelve condition slots.
#include <algorithm>
#include <limits>
#include <string>

#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/Live.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/units/Unit.h"
#include "game/units/UnitSounds.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Random;
using TavroEngine::Vector2;

// Hit points may drop below zero, but no further than this.
constexpr float kLowestHP = -10.0f;
constexpr float kComboWindow = 3.0f;
constexpr float kHitFlashSeconds = 0.08f;

// Null when no live manager exists; callers then show no bars and count no combo.
GameFlowManager* Flow()
{
    GameFlowManager* flow = GameFlowManager::Instance;
    return Live(flow) ? flow : nullptr;
}
} // namespace

// Scales the amount by type, records the source, then lets set_HP handle death, bar and flash.
// With resistance 0.3 and damageTakenFactor 1.5, a physical hit of 100 costs 0.7 x 1.5 x 100 =
// 105. Types outside the switch cases skip both factors.
bool Unit::TakeDamage(int32_t damageType, int32_t hitKind, int32_t damageSource, float amount)
{
    lastDamageType = damageType;
    switch (damageType)
    {
    case 1:
        amount = (1.0f - magicResistance) * damageTakenFactor * amount;
        break;
    case 0:
        amount = (1.0f - physicalResistance) * damageTakenFactor * amount;
        if (Random::Range(1, 4) == 1)
            DungeonDecorator::SpawnBloodDrop(get_Position(), Random::Range(0.8f, 1.2f));
        break;
    case 4:
        amount = (1.0f - physicalResistance) * damageTakenFactor * amount;
        if (Random::Range(1, 3) == 1)
            DungeonDecorator::SpawnBloodDrop(get_Position(), Random::Range(0.8f, 1.2f));
        // Tested before this hit is subtracted, so the effects play only on a unit that was
        // already dead, not on one this hit kills.
        if (get_IsDead())
            PlayDeathEffects(kBuriedByBarricade);
        break;
    default:
        break;
    }
    if (damageSource != -1)
        RecordDamageSource(damageSource);
    // Applies to side 0 for source ids up to 999, which includes -1; hits from units carry higher
    // ids and are not scaled.
    if (side == 0 && damageSource <= 999)
    {
        GameGlobals::EnsureConstructed();
        amount *= GameGlobals::unitFactor;
    }
    set_HP(get_HP() - amount);
    if (ShouldPlayHurtSound(hitKind))
    {
        const Vector2 p = get_Position();
        // A unit without a hurt sound of its own uses the common one.
        const bool own =
            Random::Range(1, 100) <= ownHurtSoundChance && !System::String::IsNullOrEmpty(hurtSound);
        GameGlobals::PlayGroupSfxAt(own ? hurtSound : System::String::New(UnitSounds::kHurtGroup), p.x, p.y);
    }
    return get_IsDead();
}

// Direct hits sound each time. Periodic ones sound only while hurtSoundReady is set, and sounding
// starts the one-second pause. Other kinds stay silent.
bool Unit::ShouldPlayHurtSound(int32_t hitKind)
{
    if (hitKind == 0)
        return true;
    if (hitKind == 1 && hurtSoundReady)
    {
        StartCoroutine(System::String::New("HurtSoundCooldownRoutine"));
        return true;
    }
    return false;
}

pravik::Routine Unit::HurtSoundCooldownRoutine()
{
    hurtSoundReady = false;
    co_yield pravik::New<TavroEngine::WaitForSeconds>(1.0f);
    hurtSoundReady = true;
}

// Clamps and stores the value, then reacts to the change: bar, loss handling, death, flash.
// Setting the same value again triggers neither bar nor flash.
void Unit::set_HP(float value)
{
    const float old = hp;
    // The inner std::max keeps the bounds in order for std::clamp, even with a maxHP below the
    // floor.
    hp = std::clamp(value, kLowestHP, std::max(maxHP, kLowestHP));
    if (hp != old)
    {
        GameFlowManager* flow = Flow();
        // Hidden overlays show no bars.
        if (flow != nullptr && flow->get_HealthBarsShown() && !GameGlobals::overlaysHidden)
        {
            // Further hits on a corpse must not bring its bar back.
            if (get_IsDead())
                return;
            ShowHealthBar();
        }
        if (hp < old)
            OnHPLost(hp, old);
    }
    // The death test keeps Kill from being called again for a unit already dead. The killing hit
    // returns here and starts no flash.
    if (!get_IsDead() && hp <= 0.0f)
    {
        Kill(kKilled);
        return;
    }
    if (hp < old)
        RestartHitFlash();
}

namespace
{
// The effects pool, or null with the fault logged.
game::SpawnReserve* EffectsPool()
{
    game::SpawnReserve* pool = nullptr;
    if (!game::PoolRegistry::get_Pools()->TryGetValue(System::String::New(Unit::kHealthBarPool), &pool) ||
        !Live(pool))
    {
        TavroEngine::Debug::LogError(System::String::New("A unit found no effects pool for its health bar"));
        return nullptr;
    }
    return pool;
}
} // namespace

// Takes a bar from the pool on first need and keeps it for later changes. If the pool, the prefab
// or its progress bar component is missing, healthBar stays null and the next change tries again.
void Unit::ShowHealthBar()
{
    if (!Live(healthBar))
    {
        healthBar = nullptr;
        game::SpawnReserve* pool = EffectsPool();
        if (pool == nullptr)
            return;
        TavroEngine::Transform* bar = pool->Spawn(System::String::New(kHealthBarPrefab));
        if (bar == nullptr)
            return;
        bar->set_parent(get_transform());
        bar->set_localPosition(Vector3(0.0f, 0.12f, 0.0f));
        healthBar = bar->get_gameObject()->GetComponent<px2dUIProgressBar>();
        if (!Live(healthBar))
        {
            healthBar = nullptr;
            return;
        }
    }
    // Hit points can be negative, and the bar shows those as empty.
    healthBar->SetValue(hp < 0.0f ? 0.0f : hp / maxHP);
}

// The bar goes back to the pool instead of being destroyed, and is parented there so that it no
// longer hangs on the unit.
void Unit::ReturnHealthBar()
{
    if (Live(healthBar))
        if (game::SpawnReserve* pool = EffectsPool())
            pool->Despawn(healthBar->get_transform(), pool->get_transform());
    healthBar = nullptr;
}

// The running flash must be stopped first, or its second half would end the new one early. Hits at
// 0 s and 0.05 s keep the unit dark until about 0.13 s.
void Unit::RestartHitFlash()
{
    System::String* name = System::String::New("HitFlashRoutine");
    StopCoroutine(name);
    StartCoroutine(name);
}

pravik::Routine Unit::HitFlashRoutine()
{
    hitFlash = true;
    if (Live(sprite))
        sprite->SetColor(GetTintColor());
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kHitFlashSeconds);
    hitFlash = false;
    if (Live(sprite))
        sprite->SetColor(GetTintColor());
}

// The tint is subtracted from white, so a zero tint shows the sprite unchanged and larger parts
// darken their channel. The flash overrides it with black.
TavroEngine::Color Unit::GetTintColor()
{
    if (hitFlash)
        return TavroEngine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    return TavroEngine::Color(1.0f - tint.x, 1.0f - tint.y, 1.0f - tint.z, 1.0f);
}

// Counts distinct sources within a window of kComboWindow seconds; a new source restarts the
// window in full.
void Unit::RecordDamageSource(int32_t id)
{
    GameFlowManager* flow = Flow();
    if (flow == nullptr)
        return;
    const float clock = flow->get_GameTime();
    if (comboSources->get_Count() > 0 && clock - comboStamp > kComboWindow)
        comboSources->Clear();
    // A repeated source does not raise the count and only guarantees half a window from now. With
    // the stamp at 10 and the clock at 12, the stamp becomes 10.5 and the combo lasts until 13.5
    // instead of 13.
    if (comboSources->Contains(id))
        comboStamp = std::max(comboStamp, clock - 0.5f * kComboWindow);
    else
    {
        comboSources->Add(id);
        comboStamp = clock;
    }
}

// An expired combo reads as 0 at once, though the list is only emptied when the next source is
// recorded.
int32_t Unit::get_ComboCount()
{
    GameFlowManager* flow = Flow();
    if (flow == nullptr || flow->get_GameTime() - comboStamp > kComboWindow)
        return 0;
    return comboSources->get_Count();
}

namespace
{
// Type is used as an index into the condition slots, so both ways of adding a condition pass
// through this test first.
bool ValidType(Condition* condition)
{
    if (condition == nullptr)
        return false;
    if (condition->Type >= 0 && condition->Type < Condition::kTypeCount)
        return true;
    TavroEngine::Debug::LogError(System::String::New(
        "A unit refused a condition of type " + std::to_string(condition->Type) + " (types are 0 to 11)"));
    return false;
}

// The distance from the unit to a condition's source; a missing source is farthest.
float SourceDistance(Unit* unit, GameBehaviour* source)
{
    // Infinity lets a live source win against a missing one, while two missing ones compare as
    // equal and change nothing.
    if (!Live(source))
        return std::numeric_limits<float>::infinity();
    return Vector2::Distance(unit->get_Position(), source->get_Position());
}
} // namespace

// Each type has one slot. A higher level replaces the carried condition, an equal level can only
// lengthen it, and a lower level leaves it in place. The modifiers are rebuilt afterwards in each
// case.
void Unit::AddCondition(Condition* condition)
{
    if (!ValidType(condition))
        return;
    const int32_t t = condition->Type;
    Condition*& slot = conditions->Data()[t];
    if (slot == nullptr)
    {
        slot = condition;
        // Counts filled slots, so replacing a condition below leaves it alone.
        ++carriedConditions;
        RecalculateConditionModifiers();
        return;
    }
    Condition* carried = slot;
    // Type 4 grows stronger when applied again late: with 3.5 s or less remaining, its tick damage
    // rises by 0.333 up to 1, whatever the level of the new condition.
    if (t == 4 && carried->Remaining <= 3.5f)
        carried->TickDamage = std::min(carried->TickDamage + 0.333f, 1.0f);
    if (carried->get_Level() < condition->get_Level())
        slot = condition;
    else if (carried->get_Level() == condition->get_Level())
    {
        // Type 7 at equal level switches to the nearer of the two sources.
        if (t == 7 && carried->Source != condition->Source &&
            SourceDistance(this, condition->Source) < SourceDistance(this, carried->Source))
            carried->Source = condition->Source;
        // Time is extended to the new duration, not added: 2 s left and a duration of 5 give 5,
        // while 6 s left stay 6.
        if (carried->Remaining < condition->Duration)
            carried->Remaining = condition->Duration;
    }
    RecalculateConditionModifiers();
}

void Unit::AddConditionIfAbsent(Condition* condition)
{
    if (ValidType(condition) && conditions->Data()[condition->Type] == nullptr)
        AddCondition(condition);
}

// Rebuilds the modifiers from their base values instead of undoing single conditions, so no
// rounding error builds up as conditions come and go. Factors multiply, tints add, and one
// reversing condition is enough: speed factors 0.5 and 0.8 leave 0.4 of baseSpeed.
void Unit::RecalculateConditionModifiers()
{
    actionPace = 1.0f;
    damageTakenFactor = 1.0f;
    reversed = false;
    tint = baseTint;
    float f = 1.0f;
    for (Condition* carried : *conditions)
    {
        if (carried == nullptr)
            continue;
        f *= carried->SpeedFactor;
        actionPace *= carried->ActionFactor;
        damageTakenFactor *= carried->DamageTakenFactor;
        reversed = reversed || carried->Reverse;
        tint = Vector3(tint.x + carried->Tint.x, tint.y + carried->Tint.y, tint.z + carried->Tint.z);
    }
    speed = f * baseSpeed;
    if (Live(sprite))
        sprite->SetColor(GetTintColor());
}

void Unit::UpdateConditions()
{
    // carriedConditions must match the number of filled slots, since a wrong zero would stop all
    // conditions from running.
    if (carriedConditions == 0)
        return;
    const float dt = FrameDelta();
    if (conditions->Data()[4] != nullptr)
    {
        // The timer runs only while the slot is filled and paces the particles, independent of the
        // frame rate.
        typeFourFxTimer -= dt;
        if (typeFourFxTimer <= 0.0f)
        {
            DungeonDecorator::SpawnTypeFourParticle(Here());
            typeFourFxTimer = 0.333f;
        }
    }
    if (conditions->Data()[3] != nullptr)
    {
        typeThreeFxTimer -= dt;
        if (typeThreeFxTimer <= 0.0f)
        {
            const float dx = Random::Range(-0.05f, 0.05f), dy = Random::Range(-0.05f, 0.05f);
            DungeonDecorator::SpawnTypeThreeParticle(get_IsLargeKind(), Here() + Vector2(dx, dy));
            typeThreeFxTimer = Random::Range(0.3f, 0.45f);
        }
    }
    bool emptied = false;
    for (int32_t t = 0; t < Condition::kTypeCount; ++t)
    {
        Condition* carried = conditions->Data()[t];
        // Update returns false once the condition is over; its slot and its visual effect are then
        // cleared together.
        if (carried == nullptr || carried->Update())
            continue;
        conditions->Data()[t] = nullptr;
        --carriedConditions;
        RemoveConditionEffect(t);
        emptied = true;
    }
    // One rebuild after the loop covers all conditions that ended in this frame.
    if (emptied)
        RecalculateConditionModifiers();
}

// A live effect keeps its place; only an empty slot or a destroyed object is replaced.
void Unit::SetConditionEffect(int32_t slot, TavroEngine::GameObject* effect)
{
    TavroEngine::GameObject*& kept = (*conditionEffects)[slot];
    if (!Live(kept))
        kept = effect;
}

bool Unit::HasConditionEffect(int32_t slot)
{
    return Live((*conditionEffects)[slot]);
}

void Unit::RemoveConditionEffect(int32_t slot)
{
    TavroEngine::GameObject*& kept = (*conditionEffects)[slot];
    if (Live(kept))
        Object::Destroy(kept);
    // Cleared even if the object was already gone, so no stale pointer remains.
    kept = nullptr;
}

// Passed to SpawnTypeThreeParticle along with the position; kinds not listed count as not large.
bool Unit::get_IsLargeKind()
{
    switch (kind)
    {
    case 3:
    case 7:
    case 9:
    case 18:
    case 22:
    case 25:
    case 29:
        return true;
    default:
        return false;
    }
}

} // namespace game
