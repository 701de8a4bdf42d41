/*
 * Ages a timed effect on a unit, deals its tick damage and spreads copies of it. Construction sets
 * the defaults and then the identity; SetFactors, SetTick and SetSpread fill in the optional parts
 * afterwards. Update counts the remaining time down first, then the tick timer, then the spread
 * timer, and its result tells the caller whether to keep the condition. Copies made by Spread
 * carry the spread radius and interval, so they can spread in turn.
 */
#include "game/units/Condition.h"

#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace game
{

// Shared by all conditions: ids start at 0 and rise by one with each construction, spread copies
// included.
int32_t Condition::NextId = 0;

// Zero TickDamage and SpreadRadius keep both optional parts of Update switched off until SetTick
// or SetSpread is called.
void Condition::SetDefaults()
{
    Remaining = 0.0f;
    SpeedFactor = 1.0f;
    ActionFactor = 1.0f;
    DamageTakenFactor = 1.0f;
    Type = kTypeCount;
    Reverse = false;
    TickInterval = TickTimer = TickDamage = 0.0f;
    SpreadInterval = SpreadTimer = SpreadRadius = 0.0f;
    SpreadFactor = 0.8f;
    SpreadMinDuration = 1.0f;
    Source = nullptr;
    SourceId = -1;
}

void Condition::Init(Unit* target, int32_t type, int32_t level, float duration, TavroEngine::Vector3 tint)
{
    Target = target;
    Type = type;
    Id = NextId;
    NextId = Id + 1;
    Level = level;
    // Only Remaining counts down. Duration keeps the full length, which the spreading test and the
    // copies rely on.
    Duration = Remaining = duration;
    Tint = tint;
}

void Condition::Ctor(Unit* target, int32_t type, int32_t level, float duration)
{
    Ctor(target, type, level, duration, TavroEngine::Vector3(0.0f, 0.0f, 0.0f));
}

void Condition::Ctor(Unit* target, int32_t type, int32_t level, float duration, TavroEngine::Vector3 tint)
{
    // The defaults must come first: they write Type and Remaining, so after Init they would wipe
    // out the type and the time just set.
    SetDefaults();
    Init(target, type, level, duration, tint);
}

void Condition::SetFactors(float speed, float action, float damageTaken)
{
    SpeedFactor = speed;
    ActionFactor = action;
    DamageTakenFactor = damageTaken;
}

// The timer starts full, so the first tick comes one interval after this call and not at once.
void Condition::SetTick(int32_t sourceId, float interval, float damage)
{
    TickInterval = TickTimer = interval;
    TickDamage = damage;
    SourceId = sourceId;
}

void Condition::SetSpread(float interval, float radius, float factor, float minimumDuration)
{
    SpreadInterval = SpreadTimer = interval;
    SpreadRadius = radius;
    SpreadFactor = factor;
    SpreadMinDuration = minimumDuration;
}

namespace
{
// The engine's object test comes first, so get_IsDead is not called on a null or destroyed unit.
bool IsLiveAndAlive(Unit* unit)
{
    return TavroEngine::Object::op_Implicit(unit) && !unit->get_IsDead();
}
} // namespace

bool Condition::Update()
{
    const float dt = TavroEngine::Time::get_deltaTime();
    Remaining -= dt;
    // Expiry is settled before ticks and spreading, so the frame that ends the condition does
    // neither. With a duration and an interval of 1 s and frames of 0.25 s, both stand at 0 after
    // four frames; the fifth ends the condition without a tick.
    if (Remaining < 0.0f)
        return false;
    if (TickDamage != 0.0f)
    {
        // With an interval of 0.5 and frames of 0.2 s the timer goes 0.3, 0.1, -0.1, so the tick
        // falls on the third frame, at 0.6 s.
        TickTimer -= dt;
        if (TickTimer < 0.0f)
        {
            if (IsLiveAndAlive(Target))
                Target->TakeDamage(1, 1, SourceId, TickDamage);
            // The overshoot is dropped: ticks never come faster than the interval.
            TickTimer = TickInterval;
        }
    }
    if (SpreadRadius != 0.0f)
    {
        SpreadTimer -= dt;
        if (SpreadTimer < 0.0f)
        {
            // The target is tested again because the tick above may just have killed it. The full
            // Duration is compared, not the time left, so a condition that is long enough spreads
            // until its end.
            if (IsLiveAndAlive(Target) && Duration > SpreadMinDuration)
                Spread();
            SpreadTimer = SpreadInterval;
        }
    }
    return true;
}

void Condition::Spread()
{
    using TavroEngine::Collider2D;
    // The layer mask read below is static data of GameGlobals, which therefore has to be
    // constructed first.
    GameGlobals::EnsureConstructed();
    pravik::Array<Collider2D*>* found = TavroEngine::Physics2D::OverlapCircleAll(
        Target->get_Position(), SpreadRadius, GameGlobals::layerMaskSide1);
    if (found == nullptr)
        return;
    for (int32_t i = 0; i < found->get_Length(); ++i)
    {
        Collider2D* collider = found->Data()[i];
        if (!TavroEngine::Object::op_Implicit(collider))
            continue;
        Unit* neighbour = collider->get_gameObject()->GetComponent<Unit>();
        // The circle is centred on the carrier and can find the carrier itself, which must not
        // receive its own copy.
        if (!TavroEngine::Object::op_Implicit(neighbour) || neighbour == Target)
            continue;
        // The copy is built before the neighbour decides, so it uses up an id even if it is turned
        // down.
        neighbour->AddConditionIfAbsent(CreateSpreadCopy(neighbour, SpreadFactor));
    }
}

// With the default factor of 0.8 and minimum of 1, a 4 s condition yields copies of 3.2, 2.56,
// 2.05, 1.64, 1.31, 1.05 and 0.84 s down the chain; the last is too short to spread, so the chain
// dies out.
Condition* Condition::CreateSpreadCopy(Unit* newTarget, float factor)
{
    auto* copy = pravik::New<Condition>(newTarget, Type, 0, Duration * factor);
    copy->SpeedFactor = SpeedFactor;
    copy->ActionFactor = ActionFactor;
    copy->Reverse = Reverse;
    copy->Tint = Tint;
    // The copy's timers start from the full interval, not from where the original's stand, so its
    // first tick is a whole interval away.
    copy->TickInterval = copy->TickTimer = TickInterval;
    copy->TickDamage = TickDamage;
    copy->SpreadInterval = copy->SpreadTimer = SpreadInterval;
    copy->SpreadRadius = SpreadRadius;
    copy->SourceId = SourceId;
    return copy;
}

namespace
{
pravik::FieldInfo kConditionFields[] = {
    PRAVIK_FIELD(Condition, Id, kField),
    PRAVIK_FIELD(Condition, Level, kField),
    PRAVIK_FIELD(Condition, Target, kField),
    PRAVIK_FIELD(Condition, Duration, kField),
    PRAVIK_FIELD(Condition, Remaining, kField),
    PRAVIK_FIELD(Condition, SpeedFactor, kField),
    PRAVIK_FIELD(Condition, ActionFactor, kField),
    PRAVIK_FIELD(Condition, DamageTakenFactor, kField),
    PRAVIK_FIELD(Condition, Type, kField),
    PRAVIK_FIELD(Condition, Reverse, kField),
    PRAVIK_FIELD(Condition, Tint, kField),
    PRAVIK_FIELD(Condition, TickInterval, kField),
    PRAVIK_FIELD(Condition, TickTimer, kField),
    PRAVIK_FIELD(Condition, TickDamage, kField),
    PRAVIK_FIELD(Condition, SpreadInterval, kField),
    PRAVIK_FIELD(Condition, SpreadTimer, kField),
    PRAVIK_FIELD(Condition, SpreadRadius, kField),
    PRAVIK_FIELD(Condition, SpreadFactor, kField),
    PRAVIK_FIELD(Condition, SpreadMinDuration, kField),
    PRAVIK_FIELD(Condition, Source, kField),
    PRAVIK_FIELD(Condition, SourceId, kField),
    PRAVIK_STATIC_FIELD(Condition, NextId, kField),
};
// The constructor has two overloads, so each entry needs a cast to say which one it means.
pravik::MethodInfo kConditionMethods[] = {
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (Condition::*)(Unit*, int32_t, int32_t, float)>(&Condition::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (Condition::*)(Unit*, int32_t, int32_t, float, TavroEngine::Vector3)>(
                         &Condition::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(Condition, get_Level, kAccessorMethod),
    PRAVIK_METHOD(Condition, get_Id, kAccessorMethod),
    PRAVIK_METHOD(Condition, SetFactors, kPublicMethod),
    PRAVIK_METHOD(Condition, SetTick, kPublicMethod),
    PRAVIK_METHOD(Condition, SetSpread, kPublicMethod),
    PRAVIK_METHOD(Condition, Update, kPublicMethod),
    PRAVIK_METHOD(Condition, CreateSpreadCopy, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Condition, {.image = kGameImage,
                                .name = "Condition",
                                .fields = kConditionFields,
                                .methods = kConditionMethods});

} // namespace game
