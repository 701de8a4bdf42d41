/*
 * Runs two traps from their clips' animation events. On its event the vortex starts two coroutines
 * side by side, one flickering the glow sprite and one pushing units inward each frame; from tier
 * 3 the pull goes on to a flash and a knockback. Tier changes only rewrite the numbers these
 * coroutines read. The spread shot fires its projectiles on the event, then uses the end of its
 * activation and reload clips to decide when it is ready again.
 */
#include "game/traps/VortexTrap.h"

#include "game/effects/DungeonDecorator.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/traps/Projectile.h"
#include "game/types/Utility.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
// Does nothing for a trap whose glow sprite is unset or destroyed, so the routines run the same
// without one.
void ShowGlow(px2dBaseSprite* glow, bool shown)
{
    if (Object::op_Implicit(glow))
        glow->get_gameObject()->SetActive(shown);
}

void ScaleGlow(px2dBaseSprite* glow, float scale)
{
    if (Object::op_Implicit(glow))
        glow->get_transform()->set_localScale(Vector3(scale, scale, scale));
}
} // namespace

void VortexTrap::Ctor()
{
    Trap::Ctor();
    pullForce = 200.0f;
    pullDuration = 2.0f;
    glowScale = 1.0f;
}

// Values are set, not added, and each tier touches only its own: tier 2 lengthens the pull and
// leaves force and glow as tier 1 set them. Tier 3 has no case here because PullRoutine checks the
// tier itself.
void VortexTrap::OnTierChanged(int32_t newTier, int32_t)
{
    if (newTier == 1)
    {
        pullForce = 400.0f;
        glowScale = 1.5f;
    }
    else if (newTier == 2)
    {
        pullDuration = 3.0f;
    }
}

void VortexTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    // Shifts the cooldown by up to 0.1 s either way, so vortexes that fire together drift out of
    // step.
    cooldownTimer -= TavroEngine::Random::Range(-0.1f, 0.1f);
    StartCoroutine(System::String::New(kGlowRoutine));
    StartCoroutine(System::String::New(kPullRoutine));
}

void VortexTrap::Disable(float seconds)
{
    Trap::Disable(seconds);
    // Started by name, the pull is stopped by the same name. This also cancels the blast if the
    // routine is still in its wait before it.
    StopCoroutine(System::String::New(kPullRoutine));
}

pravik::Routine VortexTrap::GlowRoutine()
{
    ShowGlow(glowSprite, true);
    float elapsed = 0.0f;
    // The duration is read again each frame, so reaching tier 2 during a glow extends it;
    // PullRoutine's loop does the same, which keeps the two in step.
    while (elapsed < pullDuration)
    {
        ScaleGlow(glowSprite, TavroEngine::Random::Range(0.3f, 0.5f) * glowScale);
        elapsed += TavroEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    ShowGlow(glowSprite, false);
}

pravik::Routine VortexTrap::PullRoutine()
{
    float elapsed = 0.0f;
    while (elapsed < pullDuration)
    {
        const float step = TavroEngine::Time::get_deltaTime();
        // Both ends in board positions: the units and the trap share a parent
        // only on the board, not in the world.
        const Vector2 centre = get_Position();
        // Asked anew each frame: units that walk in are caught and those that leave are let go.
        List<Unit*>* held = GetTargetsInArea();
        for (Unit* unit : *held)
        {
            auto* body = unit->GetComponent<TavroEngine::Rigidbody2D>();
            if (!Object::op_Implicit(body))
                continue;
            // Normalized, so distance does not change the strength; the minus sign below turns the
            // push inward. With a force of 200, a 0.02 s frame applies 200 * 0.02 = 4.
            const Vector2 away = (unit->get_Position() - centre).get_normalized();
            body->AddForce(away * -(pullForce * step));
        }
        // Counts units without a rigid body too, though they were not pulled.
        heldReported = held->get_Count();
        AchievementTracker::ReportHeldUnits(heldReported);
        elapsed += step;
        co_yield nullptr;
    }
    if (tier < 3)
        co_return;
    co_yield pravik::New<TavroEngine::WaitForSeconds>(0.15f);
    StartCoroutine(System::String::New(kFlashRoutine));
    // Position and targets are read again after the wait, so the blast hits whoever is in the area
    // now, not those the pull held.
    const Vector2 centre = get_Position();
    for (Unit* unit : *GetTargetsInArea())
    {
        const Vector2 in = (centre - unit->get_Position()).get_normalized();
        unit->ApplyKnockback(in.x, in.y, float(TavroEngine::Random::Range(350, 500)),
                             TavroEngine::Random::Range(3.0f, 6.0f));
    }
}

pravik::Routine VortexTrap::FlashRoutine()
{
    ShowGlow(glowSprite, true);
    float elapsed = 0.0f;
    while (elapsed < 0.2f)
    {
        // Shrinks from 1.5 to nothing over 0.2 s: at 0.1 s the scale is 0.1 / 0.2 * 1.5 = 0.75.
        // The glowScale of the tier plays no part.
        ScaleGlow(glowSprite, (0.2f - elapsed) / 0.2f * 1.5f);
        elapsed += TavroEngine::Time::get_deltaTime();
        co_yield nullptr;
    }
    ShowGlow(glowSprite, false);
}

// Only plays the clip; readiness comes when OnAnimationCompleted sees that clip end.
void SpreadShotTrap::Reload()
{
    PlayAnimation(kReloadClip);
}

void SpreadShotTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    static constexpr float kFive[] = {-0.07f, 0.0f, 0.07f, -0.03f, 0.03f};
    static constexpr float kThree[] = {-0.06f, 0.0f, 0.06f};
    // Exactly tier 3 fires five shots; any other tier fires three. The offsets differ only in x,
    // so the shots start side by side.
    const bool fan = tier == 3;
    const float* xs = fan ? kFive : kThree;
    const int32_t count = fan ? 5 : 3;
    DungeonDecorator::SpawnMuzzleFlash(get_X(), get_Y(), TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    const float turn = get_transform()->get_rotation().get_eulerDegrees().z;
    for (int32_t i = 0; i < count; ++i)
    {
        Projectile* shot = SpawnProjectile(kProjectilePrefab, Vector2(xs[i], kMuzzleY), sourceKind);
        if (shot != nullptr)
            shot->damage = damageBonus;
        // The smoke needs a board position, so the muzzle offset is turned by the trap's own angle
        // here; SpawnProjectile is given the unturned offset.
        const Vector2 muzzle = get_Position() + Utility::RotateVector(Vector2(xs[i], kMuzzleY), turn);
        DungeonDecorator::SpawnSmoke(TavroEngine::Random::Range(1, 4), muzzle.x, muzzle.y, 2.5f, rotation);
    }
}

void SpreadShotTrap::OnAnimationCompleted(px2dSpriteAnimator*, px2dAnimClip* clip)
{
    System::String* name = clip != nullptr ? clip->label : nullptr;
    if (name == nullptr)
        return;
    // Matched by prefix so that tier clips, such as "activate_2", count as well.
    if (name->StartsWith(System::String::New(kActivationClip)))
    {
        isActivating = false;
        const float draw = TavroEngine::Random::Range(0.0f, 1.0f);
        // A chance of 0 never passes, as the draw is at least 0; a chance of 0.25 passes on a draw
        // of 0.2. When it fails, isReady is left alone and the trap waits for its reload clip.
        if (instantReloadChance > draw)
        {
            isReady = true;
            cooldownTimer = 0.0f;
            PlayAnimation(kIdleClip);
        }
    }
    else if (name->StartsWith(System::String::New(kReloadClip)))
    {
        isReady = true;
        isActivating = false;
    }
}

namespace
{
// All but heldReported are prefab fields; that one is run state written by PullRoutine.
pravik::FieldInfo kVortexFields[] = {
    PRAVIK_FIELD(VortexTrap, glowSprite, kPrefabField),
    PRAVIK_FIELD(VortexTrap, pullForce, kPrefabField),
    PRAVIK_FIELD(VortexTrap, pullDuration, kPrefabField),
    PRAVIK_FIELD(VortexTrap, glowScale, kPrefabField),
    PRAVIK_FIELD(VortexTrap, heldReported, pravik::kFieldPrivate),
};
pravik::MethodInfo kVortexMethods[] = {
    PRAVIK_CTOR(VortexTrap, kPublicMethod),
    PRAVIK_METHOD(VortexTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(VortexTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(VortexTrap, Disable, kVirtualMethod),
    PRAVIK_METHOD(VortexTrap, PullRoutine, kPrivateMethod),
    PRAVIK_METHOD(VortexTrap, GlowRoutine, kPrivateMethod),
    PRAVIK_METHOD(VortexTrap, FlashRoutine, kPrivateMethod),
};
pravik::FieldInfo kSpreadFields[] = {
    PRAVIK_FIELD(SpreadShotTrap, instantReloadChance, kPrefabField),
};
pravik::MethodInfo kSpreadMethods[] = {
    PRAVIK_CTOR(SpreadShotTrap, kPublicMethod),
    PRAVIK_METHOD(SpreadShotTrap, Reload, kVirtualMethod),
    PRAVIK_METHOD(SpreadShotTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(SpreadShotTrap, OnAnimationCompleted, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(VortexTrap, {.image = kGameImage,
                                 .name = "VortexTrap",
                                 .fields = kVortexFields,
                                 .methods = kVortexMethods});
PRAVIK_DEFINE_CLASS(SpreadShotTrap, {.image = kGameImage,
                                     .name = "SpreadShotTrap",
                                     .fields = kSpreadFields,
                                     .methods = kSpreadMethods});

} // namespace game
