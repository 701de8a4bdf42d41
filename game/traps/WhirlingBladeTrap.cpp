/*
 * Times the blade with a coroutine and moves it with Update. AfterPlaced hooks the animator's
 * frame events, which start BladeSequenceRoutine; the routine raises the parts, sets spinning,
 * waits out spinTimeLeft and then sinks them. Update does its blade work only while spinning is
 * set: it gains speed, turns the blade, sweeps for contacts and, at tier 4, fires salvos. The two
 * halves share spinning and spin, and CheckContacts feeds back into Update by taking speed away
 * with each cut. Disable ends a spin early by emptying spinTimeLeft, so the routine still closes
 * the blade in its usual way.
 */
#include "game/traps/WhirlingBladeTrap.h"

#include <cmath>

#include "game/board/PrefabLibrary.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/traps/Projectile.h"
#include "game/units/Condition.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/physics/Physics2D.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
// The ground units whose colliders lie within the reach of the point.
template <typename Visit> void VisitNear(Vector2 at, Visit visit)
{
    // The visit runs once per collider, so a unit with two colliders in reach is visited twice in
    // one sweep.
    pravik::Array<TavroEngine::Collider2D*>* near = TavroEngine::Physics2D::OverlapCircleAll(
        at, WhirlingBladeTrap::kReach, WhirlingBladeTrap::kGroundMask);
    if (near == nullptr)
        return;
    for (TavroEngine::Collider2D* hit : *near)
    {
        if (!Object::op_Implicit(hit))
            continue;
        Unit* unit = hit->GetComponent<Unit>();
        if (Object::op_Implicit(unit))
            visit(unit);
    }
}

void SetShown(TavroEngine::GameObject* part, bool shown)
{
    if (Object::op_Implicit(part))
        part->SetActive(shown);
}
} // namespace

void WhirlingBladeTrap::Ctor()
{
    // Speeds are in degrees per second. From rest at 2600 per second squared, the blade passes the
    // cut speed of 500 after about 0.19 s and reaches 1200 after about 0.46 s.
    Trap::Ctor();
    spinDuration = 3.0f;
    cutSpeed = 500.0f;
    maxSpin = 1200.0f;
    spinUp = 2600.0f;
    contactInterval = 0.1f;
    shotInterval = 0.14f;
}

void WhirlingBladeTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier == 3)
    {
        cutSpeed = 300.0f;
        // Added to the current value, so each call with tier 3 raises it again: 2600 becomes 3600
        // the first time. Tier 4 changes neither number, so a trap that came through tier 3 keeps
        // both.
        spinUp += 1000.0f;
    }
    if (newTier == 3 || newTier == 4)
    {
        TavroEngine::GameObject* parts[2] = {housing, rim};
        for (int32_t i = 0; i < 2; ++i)
        {
            if (!Object::op_Implicit(parts[i]))
                continue;
            px2dBaseSprite* art = parts[i]->GetComponent<px2dBaseSprite>();
            // The loop index is part of the sprite name: at tier 3 the housing takes blade_part0_3
            // and the rim blade_part1_3, so the order of the array matters.
            if (Object::op_Implicit(art))
                art->SetSpriteByName(System::String::Format(kPartSpriteFormat, i, newTier));
        }
    }
}

void WhirlingBladeTrap::AfterPlaced()
{
    px2dSpriteAnimator* clips = pravik::NotNull(animator);
    // Combine keeps the handlers already there, so a second call would add this one again.
    // StartSequence ignores the clip and frame it is given, so each frame event of this animator
    // starts a sequence.
    clips->onFrameEvent =
        pravik::Combine(clips->onFrameEvent,
                        pravik::NewDelegate<px2dFrameEventHandler, &WhirlingBladeTrap::StartSequence>(this));
    spinning = false;
    busy = false;
}

void WhirlingBladeTrap::StartSequence(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    StartCoroutine(System::String::New(kSequenceRoutine));
}

void WhirlingBladeTrap::Disable(float seconds)
{
    Trap::Disable(seconds);
    // The routine's wait loop sees this at its next step and goes on to the sinking phase, which
    // clears spinning and busy.
    spinTimeLeft = 0.0f;
}

void WhirlingBladeTrap::ScaleParts(float scale)
{
    ScaleParts(scale, scale);
}

void WhirlingBladeTrap::ScaleParts(float housingScale, float rimScale)
{
    if (Object::op_Implicit(housing))
        housing->get_transform()->set_localScale(Vector3(housingScale, housingScale, housingScale));
    if (Object::op_Implicit(rim))
        rim->get_transform()->set_localScale(Vector3(rimScale, rimScale, rimScale));
}

pravik::Routine WhirlingBladeTrap::BladeSequenceRoutine()
{
    // Holds get_IsReady false until the last line of the routine, after the housing is hidden.
    busy = true;
    SetShown(housing, true);
    ScaleParts(0.2f, 0.1f);
    const Vector2 at = get_Position();
    // One throw as the blade comes up, without damage. There is no height test here, unlike in
    // CheckContacts, so units above the blade are thrown too.
    VisitNear(at,
              [&](Unit* unit)
              {
                  const Vector2 away = (unit->get_Position() - at).get_normalized();
                  unit->ApplyKnockback(away.x, away.y, TavroEngine::Random::Range(50.0f, 65.0f), 4.0f);
              });
    for (float t = 0.0f; t < 0.2f; t += 0.02f)
    {
        ScaleParts(t / 0.2f);
        co_yield pravik::New<TavroEngine::WaitForSeconds>(0.02f);
    }
    spinning = true;
    spinTimeLeft = spinDuration;
    // Counts down once per frame, while Update does the turning and hitting.
    while (spinTimeLeft > 0.0f)
    {
        spinTimeLeft -= TavroEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    for (float t = 0.0f; t < 0.5f;)
    {
        ScaleParts(1.0f - t / 0.5f);
        t += 0.05f;
        // The blade goes on hitting for about the first 0.2 s of sinking, until the parts are down
        // to roughly 0.6 of their size. Testing spinning makes this run once, so the closing clip
        // isn't restarted on later steps, and zeroing spin makes the next sequence start from
        // rest.
        if (t > 0.2f && spinning)
        {
            spinning = false;
            spin = 0.0f;
            PlayAnimation(kClosingClip);
        }
        co_yield pravik::New<TavroEngine::WaitForSeconds>(0.05f);
    }
    SetShown(housing, false);
    busy = false;
}

void WhirlingBladeTrap::CheckContacts()
{
    const Vector2 at = get_Position();
    VisitNear(at,
              [&](Unit* unit)
              {
                  // Units higher than this are passed over entirely, with neither knockback nor
                  // cut.
                  if (unit->get_Height() > 0.4f)
                      return;
                  const Vector2 away = (unit->get_Position() - at).get_normalized();
                  unit->ApplyKnockback(away.x, away.y, TavroEngine::Random::Range(40.0f, 50.0f), 3.0f);
                  if (!(spin > cutSpeed))
                      return;
                  unit->TakeDamage(0, 1, sourceKind, damageBonus);
                  // Tier 3 exactly; tier 4 cuts don't bleed.
                  if (tier == 3)
                  {
                      auto* bleed = pravik::New<Condition>(unit, 3, 0, 3.6f);
                      bleed->SetTick(-1, 0.5f, 0.5f);
                      unit->AddCondition(bleed);
                  }
                  const Vector2 hitAt = unit->get_Position();
                  DungeonDecorator::SpawnDebris(hitAt.x, hitAt.y, 0.0f, 360.0f);
                  // Taken inside the sweep, so it counts for the units visited after this one.
                  // With the default speeds a cut at 1200 leaves 200, and the next unit is only
                  // knocked away. The result can be negative, as 600 gives -400; the clamp in
                  // Update brings it back to at least 0.
                  spin -= kCutCost;
              });
}

void WhirlingBladeTrap::FireSalvo(float angle)
{
    GameGlobals::PlaySfx(System::String::New(kSalvoSound));
    float x = angle;
    for (int32_t i = 0; i < 4; ++i)
    {
        auto* made = pravik::Cast<TavroEngine::GameObject>(
            Object::Instantiate(PrefabLibrary::GetPrefab(kSalvoPrefab)));
        // Placed beside the trap rather than under it, so the shot doesn't follow the trap's
        // transform.
        pravik::NotNull(made)->get_transform()->set_parent(get_transform()->get_parent());
        Projectile* shot = pravik::NotNull(made->GetComponent<Projectile>());
        const float c = std::cos(x), s = std::sin(x);
        // The vector is the direction x turned a further 45 degrees, with a length of about 1.41:
        // x = 0 gives (1, 1).
        shot->Launch(mountCollider, sourceKind, get_Position(), Vector2(c - s, c + s));
        shot->damage = 2.0f;
        KnockbackProjectile::SetMode(shot, KnockbackProjectile::kKnockbackMode);
        const Vector2 at = get_Position();
        DungeonDecorator::SpawnSmoke(TavroEngine::Random::Range(1, 3), at.x, at.y, kSalvoSmokeSpeed,
                                     x * kRadiansToDegrees);
        // About a quarter turn in radians, so the four shots leave at right angles to each other.
        x += 1.57f;
    }
}

void WhirlingBladeTrap::Update()
{
    Trap::Update();
    if (!spinning)
        return;
    const float dt = TavroEngine::Time::get_deltaTime();
    // Clamped before it is used, which also lifts a speed that cuts have pushed below zero.
    spin = TavroEngine::Mathf::Clamp(spin + spinUp * dt, 0.0f, maxSpin);
    contactTimer += dt;
    if (tier == 4)
    {
        shotTimer += dt;
        if (shotTimer > shotInterval)
        {
            const float z =
                Object::op_Implicit(blade) ? blade->get_localRotation().get_eulerDegrees().z : 0.0f;
            // Converts degrees to radians and takes 0.66 of the turn, so salvos don't point along
            // the blade. At z = 90 the angle is about 1.04, or 59 degrees, and the first shot
            // leaves near 104 degrees.
            FireSalvo(z * 0.017453292f * 0.66f);
            // Starts from zero instead of carrying the excess over, so the real gap is a whole
            // number of frames: at 60 frames per second, 0.14 s becomes 9 frames, or 0.15 s.
            shotTimer = 0.0f;
        }
    }
    if (contactTimer > contactInterval)
    {
        CheckContacts();
        contactTimer = 0.0f;
    }
    else if (spin + 400.0f > maxSpin)
    {
        // Within 400 of top speed, time counts twice on frames without a sweep, so contacts come
        // almost twice as often. With frames of 0.016 s, a sweep comes on the 4th frame instead of
        // the 7th.
        contactTimer += dt;
    }
    if (Object::op_Implicit(blade))
        blade->Rotate(Vector3(0.0f, 0.0f, spin * dt));
}

namespace
{
// Part links and tuning values are marked as prefab fields; the state that the routine and Update
// change as they run is marked as run fields.
pravik::FieldInfo kBladeFields[] = {
    PRAVIK_FIELD(WhirlingBladeTrap, housing, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, rim, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, blade, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, spinDuration, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, spinning, kRunField),
    PRAVIK_FIELD(WhirlingBladeTrap, busy, kRunField),
    PRAVIK_FIELD(WhirlingBladeTrap, cutSpeed, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, maxSpin, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, spinUp, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, spin, kRunField),
    PRAVIK_FIELD(WhirlingBladeTrap, contactInterval, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, contactTimer, kRunField),
    PRAVIK_FIELD(WhirlingBladeTrap, shotInterval, kPrefabField),
    PRAVIK_FIELD(WhirlingBladeTrap, shotTimer, kRunField),
    PRAVIK_FIELD(WhirlingBladeTrap, spinTimeLeft, kRunField),
};
// BladeSequenceRoutine is started by name, so its name and kSequenceRoutine have to change
// together.
pravik::MethodInfo kBladeMethods[] = {
    PRAVIK_CTOR(WhirlingBladeTrap, kPublicMethod),
    PRAVIK_METHOD(WhirlingBladeTrap, AfterPlaced, kVirtualMethod),
    PRAVIK_METHOD(WhirlingBladeTrap, get_IsReady, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(WhirlingBladeTrap, Update, kVirtualMethod),
    PRAVIK_METHOD(WhirlingBladeTrap, Disable, kVirtualMethod),
    PRAVIK_METHOD(WhirlingBladeTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(WhirlingBladeTrap, StartSequence, kPublicMethod),
    PRAVIK_METHOD(WhirlingBladeTrap, BladeSequenceRoutine, kPrivateMethod),
    PRAVIK_METHOD(WhirlingBladeTrap, CheckContacts, kPublicMethod),
    PRAVIK_METHOD(WhirlingBladeTrap, FireSalvo, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(WhirlingBladeTrap, {.image = kGameImage,
                                        .name = "WhirlingBladeTrap",
                                        .fields = kBladeFields,
                                        .methods = kBladeMethods});

} // namespace game
