// Animated effects: splashes, splats, the explosion, blasts, hits, impacts,
// an oriented swipe and an animation that follows its target, each the
// effects pool's animated-effect prefab playing one clip; and the flying
// pickup. An effect retires itself when its clip ends or its timer runs out.
#include "game/effects/DebrisSprite.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/EffectTables.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/pooling/PickupFlyer.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using D = DungeonDecorator;

// clang-format off
const AnimatedEffectRow kAnimatedEffects[kAnimatedMemberCount] = {
    // member, gate, clip, start, sound, order, turn, scale
    {"SpawnSplash", GoreGate::Gore2, D::kSplashClip, AnimatedStart::Play, nullptr, -1, AnimatedTurn::None, AnimatedScale::None},
    {"SpawnBloodSplat", GoreGate::Gore2, D::kBloodSplatClip, AnimatedStart::PlayWithSound, D::kBloodSplatSound, -1,
     AnimatedTurn::None, AnimatedScale::None},
    {"SpawnSplatAnimation", GoreGate::Gore2, D::kSplatClip, AnimatedStart::Play, nullptr, -1, AnimatedTurn::Whole,
     AnimatedScale::None},
    {"SpawnExplosion", GoreGate::None, D::kExplosionClip, AnimatedStart::PlayWithSound, D::kExplosionSound, -2,
     AnimatedTurn::None, AnimatedScale::None},
    {"SpawnSmokeBlast", GoreGate::None, D::kBlastClip, AnimatedStart::Play, nullptr, -2, AnimatedTurn::None,
     AnimatedScale::None},
    {"SpawnAnimation", GoreGate::None, nullptr, AnimatedStart::Play, nullptr, -2, AnimatedTurn::None, AnimatedScale::None},
    {"SpawnHitAnimation", GoreGate::None, nullptr, AnimatedStart::Play, nullptr, 12, AnimatedTurn::None, AnimatedScale::None},
    {"SpawnImpact", GoreGate::None, D::kImpactClip, AnimatedStart::Play, nullptr, 12, AnimatedTurn::None, AnimatedScale::None},
    {"SpawnTintedSplash", GoreGate::Gore2, D::kSplashClip, AnimatedStart::Play, nullptr, -1, AnimatedTurn::None,
     AnimatedScale::None},
    {"SpawnOrientedAnimation", GoreGate::None, D::kOrientedClip, AnimatedStart::PlayAndDespawnAfter, nullptr, -1,
     AnimatedTurn::Argument, AnimatedScale::None},
    {"SpawnLargeSplat", GoreGate::Gore2, D::kLargeSplatClip, AnimatedStart::Play, nullptr, -1, AnimatedTurn::Degrees,
     AnimatedScale::Large},
    {"SpawnSplatVariant", GoreGate::Gore2, nullptr, AnimatedStart::Play, nullptr, -1, AnimatedTurn::Degrees,
     AnimatedScale::VariantSmall},
    {"SpawnSlashSplat", GoreGate::Gore2, nullptr, AnimatedStart::Play, nullptr, -1, AnimatedTurn::Whole,
     AnimatedScale::Slash},
    {"SpawnFollowingAnimation", GoreGate::None, nullptr, AnimatedStart::Play, nullptr, -1, AnimatedTurn::None,
     AnimatedScale::None},
};
// clang-format on

namespace
{
// The animated-effect prefab from the effects pool, or null.
DebrisSprite* TakeEffect()
{
    // A result that is not null also tells the caller that a decorator is live, so the callers
    // below go on to read Instance->effectsRoot without testing Instance again.
    DungeonDecorator* d = D::Live();
    if (d == nullptr)
        return nullptr;
    Transform* instance = D::SpawnPooled(D::kEffectsPool, D::kAnimatedEffectPrefab);
    if (!Object::op_Implicit(instance))
        return nullptr;
    DebrisSprite* effect = instance->GetComponent<DebrisSprite>();
    return Object::op_Implicit(effect) ? effect : nullptr;
}

void PlayClip(DebrisSprite* effect, System::String* clip)
{
    // An effect without an animator is still placed, turned and scaled by the caller; it just
    // plays no clip.
    if (Object::op_Implicit(effect->animator))
        effect->animator->PlayByName(clip);
}

void SetOrder(TavroEngine::Component* effect, int32_t order)
{
    if (auto* renderer = effect->GetComponent<TavroEngine::Renderer>(); Object::op_Implicit(renderer))
        renderer->set_sortingOrder(order);
}

Vector3 ThreeDraws(float a, float b)
{
    // The draws are split over statements because C++ leaves the order in which arguments are
    // evaluated open. This way x is drawn first, then y, then z, and a given random sequence
    // yields the same vector with every compiler.
    const float x = D::Uniform(a, b), y = D::Uniform(a, b);
    return Vector3(x, y, D::Uniform(a, b));
}
} // namespace

// Carries out one table row: takes an effect, parents it, starts the clip, places it, then applies
// the start, turn, scale and order columns. The gate column is not looked at here, so a spawner
// with a gated row must call Allows first. Null means that no effect was available, and spawners
// use it to skip their follow-up pieces. The order argument counts only for rows with order -2,
// and the angle only for the Argument turn.
DebrisSprite* SpawnAnimated(const AnimatedEffectRow& row, Vector2 position, System::String* clip,
                            int32_t order, float angle)
{
    // A whole-degree turn is drawn before the effect is taken.
    const float wholeTurn = row.turn == AnimatedTurn::Whole ? float(D::Integer(0, 359)) : 0.0f;
    DebrisSprite* effect = TakeEffect();
    if (effect == nullptr)
        return nullptr;
    // Instance can be read directly because TakeEffect has just found it live.
    effect->CachedTransform()->set_parent(D::Instance->effectsRoot);
    // The caller's clip wins over the row's. Rows with a null clip column, such as the hit
    // animation and the splat variant, depend on the caller to supply one.
    PlayClip(effect, clip != nullptr ? clip : D::Name(row.clip));
    effect->set_Position(position.x, position.y);
    // The clip has been started already; this column picks the one call that goes with it. The
    // sound column is read only for PlayWithSound, so a sound entered in a Play row would stay
    // silent.
    switch (row.start)
    {
    case AnimatedStart::Play:
        effect->Reset();
        break;
    case AnimatedStart::PlayWithSound:
        effect->PlaceWithSound(D::Name(row.sound));
        break;
    case AnimatedStart::PlayAndDespawnAfter:
        // Sets a fixed limit of 1.0 in place of the Reset that Play rows get.
        // SpawnOrientedAnimation matches its fades to this value.
        effect->DespawnAfter(1.0f);
        break;
    }
    Transform* transform = effect->CachedTransform();
    switch (row.turn)
    {
    case AnimatedTurn::None:
        break;
    case AnimatedTurn::Whole:
        // Uses the number drawn at the top, so the random sequence moves on by one even when no
        // effect could be taken.
        transform->Rotate(0.0f, 0.0f, wholeTurn);
        break;
    case AnimatedTurn::Degrees:
        transform->Rotate(0.0f, 0.0f, D::Uniform(0.0f, 360.0f));
        break;
    case AnimatedTurn::SmallDegrees:
        // The upper limit is about 6.28 where the Degrees case has 360, and both go to the same
        // Rotate call, so this gives a slight tilt and not a full turn.
        transform->Rotate(0.0f, 0.0f, D::Uniform(0.0f, 6.28319f));
        break;
    case AnimatedTurn::Argument:
        transform->Rotate(0.0f, 0.0f, angle);
        break;
    }
    switch (row.scale)
    {
    case AnimatedScale::None:
        break;
    case AnimatedScale::Large:
        // The three axes are drawn separately, so the splat is stretched as well as enlarged:
        // draws of 1.1 and 1.4 make it taller than it is wide.
        transform->set_localScale(ThreeDraws(1.0f, 1.5f));
        break;
    case AnimatedScale::VariantLarge:
        transform->set_localScale(ThreeDraws(1.5f, 1.8f));
        break;
    case AnimatedScale::VariantSmall:
        transform->set_localScale(ThreeDraws(1.25f, 1.5f));
        break;
    case AnimatedScale::Slash:
    {
        // Drawn in its own statement so that the width comes before the height in the random
        // sequence. The depth stays at 1.
        const float x = D::Uniform(0.2f, 0.5f);
        transform->set_localScale(Vector3(x, D::Uniform(0.3f, 1.0f), 1.0f));
        break;
    }
    }
    // Three cases share this column. A value from 0 up is the sorting order itself, as with 12 for
    // the impact; -2 takes the caller's argument, as for the explosion; -1 leaves the renderer's
    // order as it is, so the default argument has no effect on such rows.
    if (row.order >= 0)
        SetOrder(effect, row.order);
    else if (row.order == -2)
        SetOrder(effect, order);
    return effect;
}

void DungeonDecorator::SpawnSplash(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowSplash(position);
}

void DungeonDecorator::ShowSplash(Vector2 position)
{
    // The gate is tested before SpawnAnimated, so a blocked effect takes nothing from the pool and
    // uses up no random numbers.
    if (Allows(kAnimatedEffects[kSplash].gate))
        SpawnAnimated(kAnimatedEffects[kSplash], position);
}

void DungeonDecorator::SpawnBloodSplat(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowBloodSplat(position);
}

void DungeonDecorator::ShowBloodSplat(Vector2 position)
{
    // The order of the two tests matters: the second one really spawns the splat, and
    // short-circuiting keeps it from running when the gate is closed. The debris below appears
    // only together with a splat.
    if (!Allows(kAnimatedEffects[kBloodSplat].gate) ||
        SpawnAnimated(kAnimatedEffects[kBloodSplat], position) == nullptr)
        return;
    SpawnDebris(position);
    SpawnDebris(position);
}

void DungeonDecorator::SpawnSplatAnimation(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowSplatAnimation(position);
}

void DungeonDecorator::ShowSplatAnimation(Vector2 position)
{
    if (Allows(kAnimatedEffects[kSplatAnimation].gate))
        SpawnAnimated(kAnimatedEffects[kSplatAnimation], position);
}

void DungeonDecorator::SpawnExplosion(Vector2 position, int32_t sortingOrder)
{
    if (DungeonDecorator* d = Live())
        d->ShowExplosion(position, sortingOrder);
}

void DungeonDecorator::ShowExplosion(Vector2 position, int32_t sortingOrder)
{
    // The flash comes first and shows even when no effect is left.
    FlashScreen(0.1f);
    // The null clip selects the row's own explosion clip. The row's order is -2, so sortingOrder
    // takes effect. The scorch mark and the smoke are left out if there is no effect to go with
    // them.
    if (SpawnAnimated(kAnimatedEffects[kExplosion], position, nullptr, sortingOrder) == nullptr)
        return;
    SpawnScorchMark(position);
    SpawnExplosionSmoke(position, Integer(5, 6));
}

void DungeonDecorator::SpawnSmokeBlast(Vector2 position, int32_t sortingOrder)
{
    // The row has no gate, so only a live decorator and an available effect are needed. The puff
    // follows only a blast that was spawned.
    if (Live() == nullptr ||
        SpawnAnimated(kAnimatedEffects[kSmokeBlast], position, nullptr, sortingOrder) == nullptr)
        return;
    SpawnSmokePuff(position);
}

void DungeonDecorator::SpawnAnimation(String* clip, Vector2 position, int32_t sortingOrder,
                                      bool randomRotation)
{
    if (Live() == nullptr)
        return;
    // Works on a copy because the table is constant and shared; the changed turn applies to this
    // one call.
    AnimatedEffectRow row = kAnimatedEffects[kAnimation];
    if (randomRotation)
        row.turn = AnimatedTurn::SmallDegrees;
    SpawnAnimated(row, position, clip, sortingOrder);
}

void DungeonDecorator::SpawnHitAnimation(Vector2 position, bool variant)
{
    if (Live() != nullptr)
        SpawnAnimated(kAnimatedEffects[kHitAnimation], position,
                      String::New(variant ? kHitClipA : kHitClipB));
}

void DungeonDecorator::SpawnImpact(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowImpact(position);
}

void DungeonDecorator::ShowImpact(Vector2 position)
{
    // The sound plays even when no effect is left.
    GameGlobals::PlaySfxAt(D::Name(kImpactSound), position.x, position.y);
    // The result can be ignored because nothing further depends on the effect.
    SpawnAnimated(kAnimatedEffects[kImpact], position);
}

void DungeonDecorator::SpawnTintedSplash(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowTintedSplash(position);
}

void DungeonDecorator::ShowTintedSplash(Vector2 position)
{
    if (!Allows(kAnimatedEffects[kTintedSplash].gate))
        return;
    DebrisSprite* effect = SpawnAnimated(kAnimatedEffects[kTintedSplash], position);
    if (effect == nullptr)
        return;
    // The tint comes after the clip has started and turns the splash magenta. If the sprite is
    // missing only the tint is skipped; the eight bursts below still come.
    if (Object::op_Implicit(effect->sprite))
        effect->sprite->SetColor(Color(1.0f, 0.0f, 1.0f, 1.0f));
    // Each pass asks for a burst of one with newly drawn values, so the eight puffs differ in
    // speed, colour and spin. A single burst of eight would get one set of values.
    for (int32_t i = 0; i < 8; ++i)
    {
        const float speed = Uniform(0.2f, 1.0f);
        const float friction = Uniform(0.5f, 0.8f);
        // Green stays at 0 while red and blue vary between 0.5 and 1, which keeps the puffs in
        // shades of purple near the splash's magenta.
        const Color colour(Uniform(0.5f, 1.0f), 0.0f, Uniform(0.5f, 1.0f), 1.0f);
        const float lifetime = Uniform(0.5f, 1.0f);
        const float spin = Uniform(-3.0f, 3.0f);
        // The lifetime is passed twice, so the two settings it fills stay equal whatever was
        // drawn.
        SpawnSmokeBurst(1, position, 0.0f, 360.0f, speed, friction, 0.01f, 0.0f, 0.0f, colour, lifetime, spin,
                        0.0f, lifetime, 0.1f, 0.2f, 0.0f, 0.2f, 0.0f);
    }
}

void DungeonDecorator::SpawnOrientedAnimation(Vector2 position, float angle)
{
    if (Live() == nullptr)
        return;
    // The 0 only fills the place before the angle: this row's order is -1, so no sorting order is
    // set.
    DebrisSprite* effect = SpawnAnimated(kAnimatedEffects[kOrientedAnimation], position, nullptr, 0, angle);
    if (effect == nullptr)
        return;
    effect->FadeIn(0.3f);
    // The two values add up to 1.0, the same as the DespawnAfter time of this row. Change them
    // together, or the fade and the removal drift apart.
    effect->FadeOutAfter(0.5f, 0.5f);
}

void DungeonDecorator::SpawnLargeSplat(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowLargeSplat(position);
}

void DungeonDecorator::ShowLargeSplat(Vector2 position)
{
    if (Allows(kAnimatedEffects[kLargeSplat].gate))
        SpawnAnimated(kAnimatedEffects[kLargeSplat], position);
}

void DungeonDecorator::SpawnSplatVariant(Vector2 position, bool large)
{
    if (DungeonDecorator* d = Live())
        d->ShowSplatVariant(position, large);
}

void DungeonDecorator::ShowSplatVariant(Vector2 position, bool large)
{
    if (!Allows(kAnimatedEffects[kSplatVariant].gate))
        return;
    AnimatedEffectRow row = kAnimatedEffects[kSplatVariant];
    // Only the scale range changes, from 1.25 to 1.5 up to 1.5 to 1.8; the gate, turn and order
    // stay those of the row.
    if (large)
        row.scale = AnimatedScale::VariantLarge;
    // The clip is drawn before SpawnAnimated draws the turn and the three scale values, so moving
    // this line changes which random numbers go where.
    String* clip = String::New(Integer(0, 1) == 0 ? kSplatVariantClip1 : kSplatVariantClip2);
    SpawnAnimated(row, position, clip);
}

void DungeonDecorator::SpawnSlashSplat(Vector2 position)
{
    // There is no test for a live decorator in this method; TakeEffect makes it inside
    // SpawnAnimated, which then returns null.
    if (!Allows(kAnimatedEffects[kSlashSplat].gate))
        return;
    // The turn is drawn first, then the clip's number.
    AnimatedEffectRow row = kAnimatedEffects[kSlashSplat];
    const float turn = float(Integer(0, 359));
    // The table row says Whole, which would make SpawnAnimated draw a second turn after the clip's
    // number. Switching the copy to Argument makes it use the turn drawn here: draws of 90 and 2
    // give clip number 2 turned by 90.
    row.turn = AnimatedTurn::Argument;
    String* clip = Numbered(kSlashFamily, Integer(1, 2));
    SpawnAnimated(row, position, clip, 0, turn);
}

void DungeonDecorator::SpawnFollowingAnimation(GameBehaviour* target, String* clip)
{
    if (DungeonDecorator* d = Live())
        d->ShowFollowingAnimation(target, clip);
}

// Takes its effect directly instead of going through SpawnAnimated, which has no place for the
// Follow call. As a result no start, turn, scale or order step is applied, and the clip has no
// fallback from the table.
void DungeonDecorator::ShowFollowingAnimation(GameBehaviour* target, String* clip)
{
    if (!Object::op_Implicit(target))
        return;
    DebrisSprite* effect = TakeEffect();
    if (effect == nullptr)
        return;
    // Following starts before the parenting and the clip.
    effect->Follow(target);
    effect->CachedTransform()->set_parent(effectsRoot);
    PlayClip(effect, clip);
    // Puts the effect on the target at once, so its first position does not depend on when the
    // following takes hold.
    const Vector2 at = target->get_Position();
    effect->set_Position(at.x, at.y);
}

void DungeonDecorator::SpawnFlyingPickup(Vector2 position, GameBehaviour* target)
{
    if (DungeonDecorator* d = Live())
        d->ShowFlyingPickup(position, target);
}

void DungeonDecorator::ShowFlyingPickup(Vector2 position, GameBehaviour* target)
{
    // The target must implement IPickupTarget. This is settled before the pool is asked, so a
    // target that cannot collect costs no pooled instance.
    IPickupTarget* collector = pravik::As<IPickupTarget>(target);
    if (collector == nullptr)
        return;
    Transform* instance = SpawnPooled(kEffectsPool, kPickupPrefab);
    if (instance == nullptr)
        return;
    PickupFlyer* pickup = instance->GetComponent<PickupFlyer>();
    if (!Object::op_Implicit(pickup))
        return;
    instance->set_parent(effectsRoot);
    // Only x and y are replaced; the depth is read back from the instance after the parenting and
    // kept.
    instance->set_localPosition(Vector3(position.x, position.y, instance->get_localPosition().z));
    pickup->Launch(collector, position.x, position.y);
    // Puts the pickup at a higher sorting order than the 12 used for hits and impacts.
    SetOrder(pickup, 18);
}

// The splatter burst: its pieces, each followed by a tumbling splat.
void DungeonDecorator::ShowSplatterBurst(Vector2 position, int32_t count)
{
    const ThrownPieceRow& row = kThrownPieces[kSplatterBurst];
    if (!Allows(row.gate))
        return;
    // Comes after the gate but before the count test, so a count of 0 still plays the sound and
    // throws nothing.
    GameGlobals::PlayGroupSfxAt(D::Name(kSplatterSoundGroup), position.x, position.y);
    if (count < 1)
        return;
    // The values are matched to the fields by position, so a change to the field order of
    // ThrowRequest has to be repeated here.
    ThrowRequest request{position, count, 0.0f, Vector2(0.0f, 0.0f), 0.0f, 360.0f, nullptr};
    ThrowPieces(row, request,
                [](Vector2 at, float lifetime)
                {
                    // The callback captures nothing, which is why it goes through Instance below
                    // and not through this. When no effect is available, only the current piece
                    // goes without a splat.
                    DebrisSprite* splat = TakeEffect();
                    if (splat == nullptr)
                        return;
                    splat->CachedTransform()->set_parent(Instance->effectsRoot);
                    PlayClip(splat, D::Name(kSplatterClip));
                    splat->set_Position(at.x, at.y);
                    // Drawn on its own line so that the horizontal speed comes before the vertical
                    // one in the random sequence.
                    const float vx = Uniform(-0.7f, 0.7f);
                    splat->Launch(Vector2(vx, Uniform(-0.7f, 0.7f)));
                    Transform* transform = splat->CachedTransform();
                    transform->Rotate(0.0f, 0.0f, Uniform(0.0f, 360.0f));
                    transform->set_localScale(ThreeDraws(0.8f, 1.0f));
                    // The two values add up to the piece's lifetime, so the splat ends with its
                    // piece: a lifetime of 1.0 gives 0.3 and 0.7.
                    splat->FadeOutAfter(0.3f, lifetime - 0.3f);
                    // These fields are written after Launch, so they hold even if Launch sets the
                    // same ones. The vertical speed and the gravity have opposite signs and work
                    // against each other.
                    splat->spin = Uniform(-3000.0f, 3000.0f);
                    splat->friction = 0.3f;
                    splat->verticalSpeed = 3.0f;
                    splat->gravity = -10.0f;
                    splat->settling = true;
                });
}

} // namespace game
