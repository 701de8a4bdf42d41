// Smoke, sprays, marks, flashes and attached sprites: particles that do not
// fly as thrown pieces.
#include <cmath>

#include "game/board/GameBehaviour.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticle.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/types/Utility.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Quaternion.h"

namespace game
{

using TavroEngine::Color;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
// Burst angles come in as degrees and are turned to radians for Direction, std::sin and std::cos.
// Transform turns take degrees, so std::atan2 results go back through the second constant. A full
// turn is 2 pi radians.
constexpr float kSmokeEffectsDegreesToRadians = 0.0174533f;
constexpr float kRadiansToDegrees = 57.2958f;
constexpr float kFullTurn = 6.28319f;
const Color kSmokeEffectsWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Init resets the scale to 1, so this has to run after it. It also has to run before GrowTo, which
// takes the current x scale as its starting point: from 0 to 1.2 over 0.2 s gives a rate of 6 per
// second.
void SmokeEffectsScale(SpriteParticle* particle, float s)
{
    particle->CachedTransform()->set_localScale(Vector3(s, s, s));
}

// Adds to the present rotation. Init zeroes the local angles, so the first turn after it is the
// whole local angle, while one made before it would be lost.
void Turn(SpriteParticle* particle, float degrees)
{
    particle->CachedTransform()->Rotate(0.0f, 0.0f, degrees);
}

// A one-particle still sprite at the position: Launch(white, (0, 0), 0, 1,
// 0, 0, lifetime).
SpriteParticle* StillAt(System::String* sprite, Vector2 position, float lifetime)
{
    SpriteParticle* particle = DungeonDecorator::TakeParticle(sprite);
    if (particle == nullptr)
        return nullptr;
    particle->set_Position(position.x, position.y);
    particle->Init(kSmokeEffectsWhite, Vector2(0.0f, 0.0f), 1.0f, 0.0f, 0.0f, 0.0f, lifetime);
    return particle;
}

// A puff drifting off the position a random way, started `offset` out along
// it, spinning, grown from nothing to a random size in [sizeFrom, sizeTo]
// and then to `endScale`; the caller fades it. Null when the pool gives none.
SpriteParticle* DriftingPuff(const char* sprite, Vector2 position, float offset, float alpha, float sizeFrom,
                             float sizeTo, float endScale)
{
    // The same angle serves the starting offset and the velocity.
    const float theta = DungeonDecorator::Uniform(0.0f, kFullTurn);
    const float s = DungeonDecorator::Vary(0.25f, 0.1f);
    const float life = DungeonDecorator::Vary(1.5f, 0.1f);
    SpriteParticle* particle = DungeonDecorator::TakeParticle(sprite);
    if (particle == nullptr)
        return nullptr;
    // Both components carry the offset, so the start lies 1.414 times as far out: 0.07 puts a puff
    // about 0.1 from the position.
    const Vector2 at = position + Utility::RotateVectorRadians(Vector2(offset, offset), theta);
    particle->set_Position(at.x, at.y);
    // Init stops the particle's coroutines and clears its spin, growth and fade, so every later
    // setting here depends on following it. The alpha given now also sets the rate of the fade the
    // caller asks for. With no vertical acceleration, the height motion leaves scale and sorting
    // order alone.
    particle->Init(Color(1.0f, 1.0f, 1.0f, alpha), DungeonDecorator::Direction(theta) * s, 0.0f, 0.1f, 0.0f,
                   0.0f, life);
    particle->SetSortingOrder(11);
    SmokeEffectsScale(particle, 0.0f);
    // UpdateFrame turns a sprite only while its spin is above 1, so about half of these draws
    // leave the puff unturned.
    particle->SetSpin(DungeonDecorator::Uniform(-300.0f, 300.0f));
    particle->GrowTo(DungeonDecorator::Uniform(sizeFrom, sizeTo), 0.1f);
    // The coroutine waits 0.5 s and then calls GrowTo, which works out its rate from the scale
    // reached by then. The first growth is over at about 0.1 s, so the two do not overlap.
    particle->GrowToAfter(endScale, 1.0f, 0.5f);
    return particle;
}
} // namespace

// Throws count particles between two angles in degrees, without a gore check of its own. A count
// of zero or less makes none. scaleDuration must be above zero, because GrowTo divides by it.
void DungeonDecorator::SpawnParticleBurst(int32_t count, Vector2 position, float minAngle, float maxAngle,
                                          float speed, float friction, float height, float verticalSpeed,
                                          float gravity, Color colour, float lifetime, float spin,
                                          float endScale, float scaleDuration, float scaleDelay, float spread,
                                          float speedVariance, float verticalSpeedVariance,
                                          float lifetimeVariance)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float theta =
            Uniform(minAngle * kSmokeEffectsDegreesToRadians, maxAngle * kSmokeEffectsDegreesToRadians);
        const float s = Vary(speed, speedVariance);
        const float vz = Vary(verticalSpeed, verticalSpeedVariance);
        const float life = Vary(lifetime, lifetimeVariance);
        // No sprite: the particle keeps the one it last had.
        SpriteParticle* particle = TakeParticle(static_cast<String*>(nullptr));
        // One refusal ends the whole burst; particles already launched carry on.
        if (particle == nullptr)
            return;
        const Vector2 at = position + Offset(spread);
        // Init marks the kept position stale, so the first moving frame reads this place back from
        // the transform.
        particle->set_Position(at.x, at.y);
        particle->Init(colour, Direction(theta) * s, height, friction, vz, gravity, life);
        particle->SetSpin(spin);
        // Under gravity the scale also follows the height, as ShowHeight writes height + 1 clamped
        // to [0, 3]. Growth and height motion then write the same scale.
        particle->GrowToAfter(endScale, scaleDuration, scaleDelay);
    }
}

void DungeonDecorator::SpawnSmokeBurst(int32_t count, Vector2 position, float minAngle, float maxAngle,
                                       float speed, float friction, float height, float verticalSpeed,
                                       float gravity, Color colour, float lifetime, float spin,
                                       float endScale, float scaleDuration, float scaleDelay, float spread,
                                       float speedVariance, float verticalSpeedVariance,
                                       float lifetimeVariance)
{
    // The gore level belongs to the live decorator, so the check is left to the member function.
    // Without a live decorator the call does nothing.
    if (DungeonDecorator* d = Live())
        d->ShowSmokeBurst(count, position, minAngle, maxAngle, speed, friction, height, verticalSpeed,
                          gravity, colour, lifetime, spin, endScale, scaleDuration, scaleDelay, spread,
                          speedVariance, verticalSpeedVariance, lifetimeVariance);
}

// Puffs swell from nothing to between 0.7 and 1.3, then head for endScale after the delay. A
// lifetime of 2.5 starts the fade at age 1.5 and ends it at 2.5; a puff whose varied life is
// shorter goes before it is fully clear. A lifetime under 1 starts the fade at once and cuts it
// short: 0.6 leaves a puff at about 0.4 of its alpha when it goes.
void DungeonDecorator::ShowSmokeBurst(int32_t count, Vector2 position, float minAngle, float maxAngle,
                                      float speed, float friction, float height, float verticalSpeed,
                                      float gravity, Color colour, float lifetime, float spin, float endScale,
                                      float scaleDuration, float scaleDelay, float spread,
                                      float speedVariance, float verticalSpeedVariance,
                                      float lifetimeVariance)
{
    if (goreLevel < int32_t(GoreGate::Gore1) || count < 1)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const float theta =
            Uniform(minAngle * kSmokeEffectsDegreesToRadians, maxAngle * kSmokeEffectsDegreesToRadians);
        const float s = Vary(speed, speedVariance);
        const float vz = Vary(verticalSpeed, verticalSpeedVariance);
        const float life = Vary(lifetime, lifetimeVariance);
        SpriteParticle* particle = TakeParticle(kSmokeSprite);
        if (particle == nullptr)
            return;
        const Vector2 at = position + Offset(spread);
        particle->set_Position(at.x, at.y);
        particle->Init(colour, Direction(theta) * s, height, friction, vz, gravity, life);
        particle->SetSpin(spin);
        // This order lasts only with zero gravity. Otherwise MoveVertical chooses 11 above height
        // 0.5 and 9 below it as the particle flies.
        particle->SetSortingOrder(11);
        SmokeEffectsScale(particle, 0.0f);
        // Starts from the zero scale just set, so a target of 1.0 grows at 5 per second.
        particle->GrowTo(Uniform(0.7f, 1.3f), 0.2f);
        particle->GrowToAfter(endScale, scaleDuration, scaleDelay);
        // The fade is timed on the burst's lifetime, not the varied one.
        particle->FadeOutFrom(1.0f, lifetime - 1.0f);
    }
}

void DungeonDecorator::SpawnSmokePuff(Vector2 position)
{
    if (DungeonDecorator* d = Live())
        d->ShowSmokePuff(position);
}

// Shown at any gore level. The number of puffs is drawn once, before the loop.
void DungeonDecorator::ShowSmokePuff(Vector2 position)
{
    const int32_t count = Integer(10, 14);
    for (int32_t i = 0; i < count; ++i)
    {
        SpriteParticle* particle = DriftingPuff(kSmokeSprite, position, 0.07f, 0.8f, 0.3f, 0.4f, 0.0f);
        if (particle == nullptr)
            return;
        // From alpha 0.8 the rate is -0.8 per second, held until age 0.5. The puff is clear at
        // about 1.5, the life DriftingPuff varies around, and has shrunk to nothing by about the
        // same time.
        particle->FadeOutFrom(1.0f, 0.5f);
    }
}

// Two puffs that keep widening: they reach 0.5 to 0.7 quickly, then grow on to 1.0 instead of
// shrinking away.
void DungeonDecorator::SpawnBloodMist(Vector2 position)
{
    if (!Allows(GoreGate::Gore1))
        return;
    for (int32_t i = 0; i < 2; ++i)
    {
        SpriteParticle* particle = DriftingPuff(kMistSprite, position, 0.01f, 0.5f, 0.5f, 0.7f, 1.0f);
        if (particle == nullptr)
            return;
        // Not held back, so the fade runs from the launch: alpha 0.5 over 1.5 s falls by a third
        // per second.
        particle->FadeOut(1.5f);
    }
}

// The puffs stand still on one spot and differ in life, spin and size. Only a live decorator is
// required, not a gore level.
void DungeonDecorator::SpawnSmokeCloud(Vector2 position, int32_t count, bool stayBehind, float duration)
{
    if (Live() == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const float life = Vary(duration, 0.1f);
        SpriteParticle* particle = TakeParticle(kSmokeSprite);
        if (particle == nullptr)
            return;
        particle->set_Position(position.x, position.y);
        particle->Init(Color(1.0f, 1.0f, 1.0f, 0.8f), Vector2(0.0f, 0.0f), 0.0f, 0.1f, 0.0f, 0.0f, life);
        // Staying behind keeps the launch's order 9, under the thrown pieces.
        if (!stayBehind)
            particle->SetSortingOrder(11);
        SmokeEffectsScale(particle, 0.0f);
        particle->SetSpin(Uniform(-300.0f, 300.0f));
        particle->GrowTo(Uniform(0.3f, 0.4f), 0.1f);
        // The shrink keeps to fixed times, from 0.5 s to about 1.5 s, whatever the duration. The
        // fade below follows the duration: 2 s starts it at age 1.
        particle->GrowToAfter(0.0f, 1.0f, 0.5f);
        particle->FadeOutFrom(1.0f, duration - 1.0f);
    }
}

void DungeonDecorator::SpawnExplosionSmoke(Vector2 position, int32_t count)
{
    if (DungeonDecorator* d = Live())
        d->ShowExplosionSmoke(position, count);
}

// Each puff is its own burst of one, so speed, friction, spin and shrink times differ from puff to
// puff; a single larger burst would share them, apart from the variance on speed.
void DungeonDecorator::ShowExplosionSmoke(Vector2 position, int32_t count)
{
    if (goreLevel < int32_t(GoreGate::Gore2))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // The draws sit in locals because C++ does not fix the order in which call arguments are
        // evaluated; this way they come in the order written.
        const float speed = Uniform(0.7f, 1.5f);
        const float friction = Uniform(0.5f, 1.0f);
        const float spin = Uniform(120.0f, 240.0f);
        const float scaleDuration = Uniform(0.4f, 1.5f);
        const float scaleDelay = Uniform(0.4f, 1.0f);
        // The lifetime of 2.5 puts the fade between ages 1.5 and 2.5. The slowest shrink, a delay
        // of 1.0 and a duration of 1.5, also ends at 2.5.
        SpawnSmokeBurst(1, position, 0.0f, 360.0f, speed, friction, 0.01f, 0.0f, 0.0f, kSmokeEffectsWhite,
                        2.5f, spin, 0.0f, scaleDuration, scaleDelay, 0.1f, 0.2f, 0.0f, 0.2f);
    }
}

void DungeonDecorator::SpawnBloodSpurt(Vector2 position, float speed, float angle, int32_t count)
{
    if (!Allows(GoreGate::Gore2))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each drop strays up to 8 degrees either side of the angle, in degrees until the final
        // product.
        const float a = (angle + Uniform(-8.0f, 8.0f)) * kSmokeEffectsDegreesToRadians;
        const float s = Vary(speed, 0.3f);
        SpriteParticle* particle = TakeParticle(kSpraySprite);
        if (particle == nullptr)
            return;
        particle->set_Position(position.x, position.y);
        // Angle 0 points straight down, 90 along +x.
        particle->Init(kSmokeEffectsWhite, Vector2(std::sin(a), -std::cos(a)) * s, 0.5f, 0.8f, 0.0f, 0.0f,
                       0.5f);
        // The drop keeps its full alpha for 0.1 s and is clear between 0.2 and 0.3 s, before its
        // life of 0.5 s ends.
        particle->FadeOutFrom(Uniform(0.1f, 0.2f), 0.1f);
    }
}

// The spray flies against the direction given, within 45 degrees either side. The direction is not
// normalized, so its length scales the speed: with (2, 0) and a drawn speed of 3, a drop starts at
// 6 before Init applies the force factor.
void DungeonDecorator::SpawnBloodSpray(Vector2 position, float speed, Vector2 direction, int32_t count)
{
    if (!Allows(GoreGate::Gore2))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2 turned = Utility::RotateVector(direction, Uniform(-45.0f, 45.0f));
        const float s = Vary(speed, 0.3f);
        SpriteParticle* particle = TakeParticle(kSpraySprite);
        if (particle == nullptr)
            return;
        particle->set_Position(position.x, position.y);
        particle->Init(kSmokeEffectsWhite, turned * -s, 0.5f, 0.8f, 0.0f, 0.0f, 0.5f);
        particle->FadeOutFrom(Uniform(0.1f, 0.2f), 0.1f);
    }
}

void DungeonDecorator::SpawnSparks(Vector2 position, Color colour)
{
    if (!Allows(GoreGate::Gore2))
        return;
    // A fresh limit before each spark: 2 to 5 in all.
    for (int32_t made = 0; made < Integer(2, 5); ++made)
    {
        // Passes 0 and 1 run whatever is drawn, since the limit is at least 2. Each later pass
        // needs a new draw above the number already made, which makes high counts rarer than one
        // draw would.
        const Vector2 at = position + Offset(0.1f);
        const float theta = Uniform(0.0f, kFullTurn);
        const float s = Vary(6.0f, 0.3f);
        SpriteParticle* particle = TakeParticle(kSparkSprite);
        if (particle == nullptr)
            return;
        particle->set_Position(at.x, at.y);
        particle->Init(colour, Direction(theta) * s, 0.5f, 1.0f, 0.0f, 0.0f, 0.25f);
        // The spark is clear within about 0.1 s, though it stays in use until its life of 0.25 s
        // is over.
        particle->FadeOut(Uniform(0.05f, 0.1f));
    }
}

void DungeonDecorator::SpawnBloodStain(Vector2 position, float scale)
{
    if (DungeonDecorator* d = Live())
        d->ShowBloodStain(position, scale);
}

void DungeonDecorator::ShowBloodStain(Vector2 position, float scale)
{
    if (goreLevel < int32_t(GoreGate::Gore1))
        return;
    SpriteParticle* particle = TakeParticle(Numbered(kStainFamily, Integer(1, 4)));
    if (particle == nullptr)
        return;
    // The place has to be set before InitStill, which looks up the tile there. Over a pit it cuts
    // the lifetime to 0, and the stain despawns on its first update.
    particle->set_Position(position.x, position.y);
    particle->InitStill(11.0f);
    // Scale and turn follow InitStill because the Init inside it resets both.
    SmokeEffectsScale(particle, scale);
    Turn(particle, Uniform(0.0f, 360.0f));
    // The stain holds for 10 s and fades in the last of its 11.
    particle->FadeOutFrom(1.0f, 10.0f);
}

void DungeonDecorator::SpawnScorchMark(Vector2 position)
{
    if (!Allows(GoreGate::Gore1))
        return;
    SpriteParticle* particle = TakeParticle(kScorchSprite);
    if (particle == nullptr)
        return;
    particle->set_Position(position.x, position.y);
    particle->InitStill(5.0f);
    SmokeEffectsScale(particle, Uniform(0.8f, 1.0f));
    Turn(particle, Uniform(0.0f, 360.0f));
    // A longer fade than the stain's: it starts at age 3 and takes the last 2 of the 5 s.
    particle->FadeOutFrom(2.0f, 3.0f);
}

void DungeonDecorator::SpawnHitFlash(Vector2 position, float scale)
{
    if (!Allows(GoreGate::Gore2))
        return;
    SpriteParticle* particle = TakeParticle(Numbered(kFlashFamily, Integer(1, 3)));
    if (particle == nullptr)
        return;
    particle->set_Position(position.x, position.y);
    // The flash has no fade; it is simply despawned once its age reaches 0.05 s, about three
    // frames at 60 a second.
    particle->Init(kSmokeEffectsWhite, Vector2(0.0f, 0.0f), 1.0f, 0.0f, 0.0f, 0.0f, 0.05f);
    Turn(particle, Uniform(0.0f, 6.28f));
    particle->SetSortingOrder(11);
    SmokeEffectsScale(particle, scale);
}

void DungeonDecorator::SpawnAttachedFlash(GameBehaviour* owner, float scale)
{
    // The owner is tested before anything is read from it, so a null or destroyed one gives no
    // flash.
    if (!Allows(GoreGate::Gore2) || !TavroEngine::Object::op_Implicit(owner))
        return;
    // The owner's effect point: the visual a unit carries, else its own transform.
    Transform* point = owner->CachedTransform();
    Unit* unit = pravik::As<Unit>(owner);
    if (unit != nullptr && TavroEngine::Object::op_Implicit(unit->visual))
        point = unit->visual;
    // The point becomes the particle's parent, so the flash moves with the owner without a
    // position update of its own.
    SpriteParticle* particle = TakeParticle(DungeonDecorator::Name(kAttachedFlashSprite), point);
    if (particle == nullptr)
        return;
    // The position is local to the parent, so zero puts the flash right on the point.
    particle->set_Position(0.0f, 0.0f);
    particle->Init(kSmokeEffectsWhite, Vector2(0.0f, 0.0f), 1.0f, 0.0f, 0.0f, 0.0f, 0.05f);
    Turn(particle, point->get_rotation().get_eulerDegrees().z);
    particle->SetSortingOrder(11);
    SmokeEffectsScale(particle, scale);
    // Follow does not move the particle; it makes each frame check the unit and despawn the flash
    // once the unit is destroyed or removed. Init clears the target, so this has to come later.
    // Other owners get no such check.
    if (unit != nullptr)
        particle->Follow(unit);
}

void DungeonDecorator::SpawnGoreParticle(Vector2 position, float scale)
{
    if (DungeonDecorator* d = Live())
        d->ShowGoreParticle(position, scale);
}

// Unlike SpawnHitFlash, it uses one fixed sprite and draws its turn from 0 to 60 degrees.
void DungeonDecorator::ShowGoreParticle(Vector2 position, float scale)
{
    if (goreLevel < int32_t(GoreGate::Gore2))
        return;
    SpriteParticle* particle = StillAt(Name(kGoreFlashSprite), position, 0.05f);
    if (particle == nullptr)
        return;
    Turn(particle, Uniform(0.0f, 60.0f));
    particle->SetSortingOrder(11);
    SmokeEffectsScale(particle, scale);
}

void DungeonDecorator::SpawnFadingSprite(Vector2 position)
{
    SpriteParticle* particle = StillAt(Name(kFadingSprite), position, 0.5f);
    if (particle == nullptr)
        return;
    particle->SetSortingOrder(11);
    // The fade takes the whole life of 0.5 s, so alpha falls at 2 per second and runs out as the
    // sprite goes.
    particle->FadeOut(0.5f);
}

void DungeonDecorator::SpawnIconPop(TavroEngine::Component* owner, String* spriteName, float lifetime)
{
    if (DungeonDecorator* d = Live())
        d->ShowIconPop(owner, spriteName, lifetime);
}

// The icon hangs 0.2 above its owner as a child of the owner's transform, and pops up, settles and
// shrinks away.
void DungeonDecorator::ShowIconPop(TavroEngine::Component* owner, String* spriteName, float lifetime)
{
    if (!TavroEngine::Object::op_Implicit(owner))
        return;
    SpriteParticle* particle = TakeParticle(spriteName, owner->get_transform());
    if (particle == nullptr)
        return;
    particle->set_Position(0.0f, 0.2f);
    particle->Init(kSmokeEffectsWhite, Vector2(0.0f, 0.0f), 1.0f, 0.0f, 0.0f, 0.0f, lifetime);
    particle->SetSortingOrder(18);
    SmokeEffectsScale(particle, 0.0f);
    particle->GrowTo(1.2f, 0.2f);
    // Both delays count from now, not from each other. The scale reaches 1.2 at 0.2 s, settles to
    // 1.0 between 0.3 and 0.37 s, and shrinks to 0 between 1.0 and 1.2 s. A lifetime under 1.2
    // cuts the shrink short.
    particle->GrowToAfter(1.0f, 0.07f, 0.3f);
    particle->GrowToAfter(0.0f, 0.2f, 1.0f);
    if (Unit* unit = pravik::As<Unit>(owner))
        particle->Follow(unit);
}

void DungeonDecorator::SpawnStuckProjectile(Unit* unit, Vector2 direction)
{
    if (Live() == nullptr || !TavroEngine::Object::op_Implicit(unit))
        return;
    // The visual is preferred as parent, so the projectile moves and turns with what the unit
    // shows.
    Transform* body = TavroEngine::Object::op_Implicit(unit->visual) ? unit->visual : unit->CachedTransform();
    SpriteParticle* particle = TakeParticle(DungeonDecorator::Name(kStuckProjectileSprite), body);
    if (particle == nullptr)
        return;
    const float r = body->get_rotation().get_eulerDegrees().z;
    // For these three kinds the sprite sits further back from the body's origin and scatters twice
    // as widely.
    const bool deep = unit->kind == 3 || unit->kind == 18 || unit->kind == 19;
    const float depth = deep ? Uniform(0.05f, 0.07f) : Uniform(0.03f, 0.04f);
    const float j = deep ? 0.02f : 0.01f;
    const Vector2 jitter = Offset(j);
    // The direction is in world terms but the place is local to the body, so the body's rotation
    // is taken out first. With the body turned 90 degrees, a throw along (0, 1) becomes (1, 0),
    // and a depth of 0.04 gives (-0.04, 0) before jitter. The direction should have length 1 for
    // the depth to hold.
    const Vector2 local = jitter - Utility::RotateVector(direction, -r) * depth;
    particle->set_Position(local.x, local.y);
    particle->Init(kSmokeEffectsWhite, Vector2(0.0f, 0.0f), 1.0f, 0.0f, 0.0f, 0.0f, 20.0f);
    // The arguments in the order x, y: the sprite points along the throw.
    Turn(particle, 180.0f - std::atan2(direction.x, direction.y) * kRadiansToDegrees);
    particle->SetSortingOrder(9);
    SmokeEffectsScale(particle, 1.0f);
    // It stays at full alpha for 19.5 s and fades over the last half second of its 20.
    particle->FadeOutFrom(0.5f, 19.5f);
    // A removed or destroyed unit takes the projectile with it on the particle's next frame.
    particle->Follow(unit);
    unit->AttachObject(particle->get_gameObject());
}

// Stacks six rings on one spot, using sprite numbers 6 down to 1. A refusal by the pool leaves the
// rings made so far.
void DungeonDecorator::SpawnRingBurst(Vector2 position)
{
    for (int32_t k = 0; k < 6; ++k)
    {
        SpriteParticle* particle = StillAt(Numbered(kRingFamily, 6 - k), position, 1.5f);
        if (particle == nullptr)
            return;
        particle->FadeOutFrom(1.0f, 0.5f);
        particle->SetSortingOrder(99);
        SmokeEffectsScale(particle, 0.0f);
        // The spins run from 70 to 420 degrees per second, so the rings turn apart from one
        // another.
        particle->SetSpin(70.0f * float(k + 1));
        particle->GrowTo(1.5f, 0.2f);
        // The shrink runs from 0.8 to 1.3 s, inside the fade from 0.5 to 1.5 s.
        particle->GrowToAfter(0.0f, 0.5f, 0.8f);
    }
}

void DungeonDecorator::SpawnBolt(Vector2 endA, Vector2 endB)
{
    if (DungeonDecorator* d = Live())
        d->ShowBolt(endA, endB);
}

// Lays one sprite between the ends by centring it on the midpoint, turning it along the line and
// scaling it to the distance. Ends (3, 4) and (0, 0) give centre (1.5, 2), angle 53.13 degrees and
// scale 5 / 0.48, about 10.4. The scale is uniform, so a longer bolt is also thicker. Equal ends
// give scale 0 and nothing to see.
void DungeonDecorator::ShowBolt(Vector2 endA, Vector2 endB)
{
    SpriteParticle* particle = StillAt(Name(kBoltSprite), (endA + endB) * 0.5f, 0.4f);
    if (particle == nullptr)
        return;
    const Vector2 d = endA - endB;
    // Sets the angle outright instead of adding to it, after StillAt, whose Init zeroes it.
    particle->CachedTransform()->set_localEulerAngles(
        Vector3(0.0f, 0.0f, std::atan2(d.y, d.x) * kRadiansToDegrees));
    particle->FadeOut(0.4f);
    particle->SetSortingOrder(11);
    // The bolt sprite is 0.48 long at scale 1.
    SmokeEffectsScale(particle, d.get_magnitude() / 0.48f);
}

void DungeonDecorator::SpawnTouchMarker(Vector2 position)
{
    SpriteParticle* particle = TakeParticle(kTouchMarkerSprite);
    if (particle == nullptr)
        return;
    particle->Init(kSmokeEffectsWhite, Vector2(0.0f, 0.0f), 1.0f, 0.0f, 0.0f, 0.0f, 0.5f);
    // Has to fall between Init, which sets alpha 1, and FadeOut, which reads the alpha for its
    // rate: 0.3 over 0.2 s is -1.5 per second.
    particle->sprite->SetColor(Color(1.0f, 1.0f, 1.0f, 0.3f));
    particle->set_Position(position.x, position.y);
    SmokeEffectsScale(particle, 0.75f);
    particle->FadeOut(0.2f);
    particle->SetSortingOrder(20);
    // It fades while the game is paused.
    particle->SetUnscaledTime(true);
}

} // namespace game
