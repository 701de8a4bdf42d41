/*
 * Drives a trap whose visible charge builds up between lightning strikes. Each frame adds to a
 * timer that raises the charge count, which selects the sprite and sets the strength of a
 * flickering glow. An animation event outside the reload clip starts the strike: the nearest
 * visible unit is hit first, then the lightning jumps between units close to each other. When a
 * clip finishes, the count and timer go back to zero. At the top tier the frame update also adds
 * sparks and a weak damage aura.
 */
#include "game/traps/ChainLightningTrap.h"

#include "game/effects/DungeonDecorator.h"

#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Physics2D.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
// Indexed by tier, so it needs one entry for each tier from 0 to 4. The charge count is appended:
// tier 2 with 3 charges shows the sprite "lightning2_3".
constexpr const char* kTierPrefixes[] = {"lightning0_", "lightning1_", "lightning2_", "lightning3_",
                                         "lightning4_"};
} // namespace

void ChainLightningTrap::Ctor()
{
    Trap::Ctor();
    spritePrefix = System::String::New(kTierPrefixes[0]);
    chargeInterval = 1.0f;
    chainLength = 3;
    started = true;
}

void ChainLightningTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier < 0 || newTier > 4)
        return;
    spritePrefix = System::String::New(kTierPrefixes[newTier]);
    // Tiers 3 and 4 change no length and keep the 5 set at tier 2. The length counts the first
    // victim too, so 5 means one bolt from the trap and up to four jumps.
    if (newTier == 1)
        chainLength = 4;
    else if (newTier == 2)
        chainLength = 5;
}

void ChainLightningTrap::Start()
{
    Trap::Start();
    if (Object::op_Implicit(bodyAnimator))
        bodyAnimator->PlayByName(System::String::New(kChargeUpClip));
    // Begins with a whole cooldown to wait out instead of a timer at zero.
    cooldownTimer = cooldown;
}

void ChainLightningTrap::AfterPlaced()
{
    px2dSpriteAnimator* clips = pravik::NotNull(animator);
    // Combined with the handlers already attached, so OnChargeEvent is added and does not replace
    // them. Assigning it alone would cut off the existing frame events.
    clips->onFrameEvent =
        pravik::Combine(clips->onFrameEvent,
                        pravik::NewDelegate<px2dFrameEventHandler, &ChainLightningTrap::OnChargeEvent>(this));
    StartCoroutine(System::String::New(kGlowRoutine));
}

// Casts a ray that ends at the unit's position, so an obstacle behind the unit does not hide it.
// The mask holds just the blocking layer, and the unit is seen when the ray meets no collider
// there.
bool ChainLightningTrap::CanSee(Unit* unit)
{
    const Vector2 from = get_Position();
    const Vector2 to = unit->get_Position() - from;
    const float distance = to.get_magnitude();
    TavroEngine::RaycastHit2D hit =
        TavroEngine::Physics2D::Raycast(from, to.get_normalized(), distance, kBlockingMask);
    return !Object::op_Implicit(hit.get_collider());
}

// Common filter for the target check and the target list. The ray test comes last because it costs
// a physics query for each unit; dead, falling and unwanted units are dropped before it. A visitor
// returning false ends the walk.
template <typename Visit> void ChainLightningTrap::VisitSeen(bool invadersOnly, Visit visit)
{
    const Vector2 at = get_Position();
    pravik::Array<TavroEngine::Collider2D*>* hits = TavroEngine::Physics2D::OverlapAreaAll(
        at + triggerCornerA, at + triggerCornerB, GameGlobals::LayerMaskForSide(targetLayers));
    if (hits == nullptr)
        return;
    for (uint32_t i = 0; i < hits->Length(); ++i)
    {
        TavroEngine::Collider2D* hit = hits->Data()[i];
        if (!Object::op_Implicit(hit))
            continue;
        Unit* unit = UnitOfHit(hit, i);
        if (unit == nullptr || unit->get_IsDead() || unit->get_IsFalling())
            continue;
        if (invadersOnly && unit->side != kInvaderSide)
            continue;
        if (!CanSee(unit))
            continue;
        if (!visit(unit))
            return;
    }
}

bool ChainLightningTrap::HasTargetInArea()
{
    bool found = false;
    VisitSeen(true,
              [&](Unit*)
              {
                  found = true;
                  return false;
              });
    return found;
}

// Unlike HasTargetInArea it does not ask for invaders, so the strike and the aura can reach any
// side that the layer mask lets through.
Trap::List<Unit*>* ChainLightningTrap::GetTargetsInArea()
{
    auto* seen = pravik::New<List<Unit*>>();
    VisitSeen(false,
              [&](Unit* unit)
              {
                  seen->Add(unit);
                  return true;
              });
    return seen;
}

void ChainLightningTrap::OnChargeEvent(px2dSpriteAnimator*, px2dAnimClip* clip, int32_t)
{
    GameGlobals::PlaySfx(System::String::New(kChargeSound));
    // The sound plays on every frame event, but a charge is counted only for clips whose label
    // begins with the reload clip's name. The null tests must stay ahead of StartsWith.
    if (clip != nullptr && clip->label != nullptr &&
        clip->label->StartsWith(System::String::New(kReloadClip)))
        ++charges;
}

void ChainLightningTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip* clip, int32_t)
{
    // Reload clip events belong to OnChargeEvent and must not strike. An event with no clip or no
    // label does go on to strike.
    if (clip != nullptr && clip->label != nullptr &&
        clip->label->StartsWith(System::String::New(kReloadClip)))
        return;
    Strike();
}

void ChainLightningTrap::OnAnimationCompleted(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip)
{
    Trap::OnAnimationCompleted(clipAnimator, clip);
    if (Object::op_Implicit(bodyAnimator))
        bodyAnimator->PlayByName(System::String::New(kChargeUpClip));
    // Both are cleared whichever clip ended, so the next charge needs a full interval.
    charges = 0;
    chargeTimer = 0.0f;
}

// Virtual, so a derived trap can change the bolts while Strike still chooses the victims.
void ChainLightningTrap::Bolt(Unit* from, Unit* victim)
{
    // The bolt deals the trap's damage when it ends.
    if (from == nullptr)
        DungeonDecorator::SpawnLightning(this, victim, damageBonus);
    else
        DungeonDecorator::SpawnChainLightning(from, victim, damageBonus);
}

// Builds the chain one victim at a time. With a length of 3, A is the nearest seen unit, B the
// nearest to A, and C the nearest to B, even if C lies far from the trap. It returns the units in
// the order they were struck.
Trap::List<Unit*>* ChainLightningTrap::Strike()
{
    if (Object::op_Implicit(glow))
        glow->get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    GameGlobals::PlaySfxAt(System::String::Format("{0}{1}", kStrikeSound, TavroEngine::Random::Range(1, 3)),
                           get_X(), get_Y());
    auto* struck = pravik::New<List<Unit*>>();
    List<Unit*>* seen = GetTargetsInArea();
    // An empty area still gives the flash and the sound, but no bolt, and the returned list is
    // empty.
    if (seen->get_Count() == 0)
        return struck;
    Unit* victim = GameGlobals::FindNearestUnit(seen, get_Position());
    Bolt(nullptr, victim);
    struck->Add(victim);
    while (struck->get_Count() < chainLength)
    {
        const Vector2 from = victim->get_Position();
        auto* near = pravik::New<List<Unit*>>();
        // Measured from the last victim with the chain's own mask. Jumps are not put through
        // CanSee, which tests only lines from the trap.
        pravik::Array<TavroEngine::Collider2D*>* reach =
            TavroEngine::Physics2D::OverlapCircleAll(from, kChainReach, kChainMask);
        if (reach != nullptr)
            for (TavroEngine::Collider2D* hit : *reach)
            {
                if (!Object::op_Implicit(hit))
                    continue;
                Unit* unit = hit->GetComponent<Unit>();
                // The struck test keeps the chain from going back to a unit, the current victim
                // included, whose own collider lies inside the circle. The near test covers units
                // with several colliders.
                if (Object::op_Implicit(unit) && !struck->Contains(unit) && !near->Contains(unit))
                    near->Add(unit);
            }
        Unit* next = near->get_Count() > 0 ? GameGlobals::FindNearestUnit(near, from) : nullptr;
        if (next == nullptr)
            break;
        Bolt(victim, next);
        struck->Add(next);
        victim = next;
    }
    // Makes the next Update skip its charging step once, where the flag is set again.
    started = false;
    return struck;
}

void ChainLightningTrap::Update()
{
    Trap::Update();
    if (disableTimer > 0.0f)
        return;
    const float dt = TavroEngine::Time::get_deltaTime();
    if (!started)
    {
        started = true;
    }
    else
    {
        // A smaller scale charges faster: at 0.5, an interval of 1 second is reached after half a
        // second.
        chargeTimer += dt / cooldownScale;
        // Stops at five charges. The fifth also starts the charged clip, which is therefore played
        // once per build-up.
        if (chargeTimer >= chargeInterval && charges <= kMaxCharges - 1)
        {
            ++charges;
            GameGlobals::PlaySfx(System::String::New(kChargeSound));
            chargeTimer = 0.0f;
            if (Object::op_Implicit(sprite))
                sprite->SetSpriteByName(System::String::Format(kSpriteFormat, spritePrefix, charges));
            if (charges == kMaxCharges && Object::op_Implicit(bodyAnimator))
                bodyAnimator->PlayByName(System::String::New(kChargedClip));
        }
    }
    if (tier != 4)
        return;
    sparkTimer += dt;
    if (sparkTimer > 1.0f)
    {
        const float dx = TavroEngine::Random::Range(-0.36f, 0.36f);
        const float dy = TavroEngine::Random::Range(-0.36f, 0.36f);
        DungeonDecorator::SpawnSpark(get_X() + dx, get_Y() + dy);
        if (TavroEngine::Random::Range(0, 2) == 1)
            DungeonDecorator::SpawnSparkBurst(get_X(), get_Y(), TavroEngine::Random::Range(0.5f, 1.2f));
        // A random head start makes the sparks irregular: the next one comes after about 0.05 to 1
        // second.
        sparkTimer = TavroEngine::Random::Range(0.0f, 0.95f);
    }
    if (auraTimer >= 0.0f)
        auraTimer -= dt;
    // Tested after the countdown in the same frame, so the aura burns as soon as the timer drops
    // below zero. From a timer of 0 the first burn comes at once, later ones about 0.3 seconds
    // apart.
    if (auraTimer < 0.0f)
    {
        for (Unit* unit : *GetTargetsInArea())
            unit->TakeDamage(1, 1, sourceKind, 0.1f);
        auraTimer = 0.3f;
    }
}

pravik::Routine ChainLightningTrap::GlowRoutine()
{
    for (;;)
    {
        // Maps 0 to 5 charges onto 0 to 1. With 2 charges g is 0.4, so the scale flickers between
        // 0.172 and 0.188 and the alpha between 0.4 and 0.6. With none, the scale rests at 0.1.
        const float g = 0.2f * float(charges);
        if (Object::op_Implicit(glow))
        {
            const float scale = TavroEngine::Random::Range(0.18f, 0.22f) * g + 0.1f;
            glow->get_transform()->set_localScale(Vector3(scale, scale, scale));
            px2dBaseSprite* art = glow->GetComponent<px2dBaseSprite>();
            if (Object::op_Implicit(art))
                art->SetColor(
                    TavroEngine::Color(1.0f, 1.0f, 1.0f, TavroEngine::Random::Range(0.0f, 0.2f) + g));
        }
        // Hands control back between steps; without it the endless loop would never return.
        co_yield pravik::New<TavroEngine::WaitForSeconds>(0.1f);
    }
}

namespace
{
pravik::FieldInfo kLightningFields[] = {
    PRAVIK_FIELD(ChainLightningTrap, bodyAnimator, kPrefabField),
    PRAVIK_FIELD(ChainLightningTrap, glow, kPrefabField),
    PRAVIK_FIELD(ChainLightningTrap, charges, kRunField),
    PRAVIK_FIELD(ChainLightningTrap, spritePrefix, kRunField),
    PRAVIK_FIELD(ChainLightningTrap, chargeTimer, kRunField),
    PRAVIK_FIELD(ChainLightningTrap, chargeInterval, kPrefabField),
    PRAVIK_FIELD(ChainLightningTrap, chainLength, kPrefabField),
    PRAVIK_FIELD(ChainLightningTrap, started, kRunField),
    PRAVIK_FIELD(ChainLightningTrap, sparkTimer, kRunField),
    PRAVIK_FIELD(ChainLightningTrap, auraTimer, kRunField),
};
// GlowRoutine is started by its name in AfterPlaced, so its entry here and kGlowRoutine have to
// stay the same.
pravik::MethodInfo kLightningMethods[] = {
    PRAVIK_CTOR(ChainLightningTrap, kPublicMethod),
    PRAVIK_METHOD(ChainLightningTrap, Start, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, AfterPlaced, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, Update, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, HasTargetInArea, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, GetTargetsInArea, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, OnAnimationCompleted, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, OnChargeEvent, kPublicMethod),
    PRAVIK_METHOD(ChainLightningTrap, Strike, kPublicMethod),
    PRAVIK_METHOD(ChainLightningTrap, CanSee, kPublicMethod),
    PRAVIK_METHOD(ChainLightningTrap, Bolt, kVirtualMethod),
    PRAVIK_METHOD(ChainLightningTrap, GlowRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ChainLightningTrap, {.image = kGameImage,
                                         .name = "ChainLightningTrap",
                                         .fields = kLightningFields,
                                         .methods = kLightningMethods});

} // namespace game
