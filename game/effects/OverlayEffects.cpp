// Overlay effects for the HUD, the menus and the stage window: particles of
// the overlay pool, drawn above the field, never bouncing off its tiles and
// never gated by the gore level. A gap in the pool skips one particle only.
#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticle.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/types/Utility.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Color;
using TavroEngine::Object;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
const Color kOverlayEffectsWhite(1.0f, 1.0f, 1.0f, 1.0f);

// One overlay particle under the parent (the effects root when null), its
// sprite set and placed at the position; null when the pool gives none.
SpriteParticle* TakeOverlay(System::String* sprite, Vector2 position, Transform* parent = nullptr)
{
    // The live decorator also supplies the default parent, so without one nothing is taken from
    // the pool.
    DungeonDecorator* d = DungeonDecorator::Live();
    if (d == nullptr)
        return nullptr;
    Transform* instance = DungeonDecorator::SpawnPooled(DungeonDecorator::kOverlayPool,
                                                        DungeonDecorator::kOverlayParticlePrefab);
    if (!Object::op_Implicit(instance))
        return nullptr;
    SpriteParticle* particle = instance->GetComponent<SpriteParticle>();
    if (!Object::op_Implicit(particle))
        return nullptr;
    // Only SpawnScreenShards passes a parent on; the other spawners end up under the effects root.
    particle->CachedTransform()->set_parent(parent != nullptr ? parent : d->effectsRoot);
    pravik::NotNull(particle->sprite)->SetSpriteByName(sprite);
    particle->set_Position(position.x, position.y);
    return particle;
}

// Launch(c, v, f, h = 0, vz = 0, g = 0, t), then no bounce.
void Launch(SpriteParticle* particle, Color colour, Vector2 velocity, float friction, float lifetime)
{
    // Height, vertical speed and gravity are all zero here, so a spawner that wants its particles
    // to fall adds a downward SetAcceleration afterwards. Each spawner launches first and sets
    // order, spin, scale and fade after that.
    particle->Init(colour, velocity, 0.0f, friction, 0.0f, 0.0f, lifetime);
    particle->SetBounce(false);
}

void Scale(SpriteParticle* particle, Vector3 scale)
{
    particle->CachedTransform()->set_localScale(scale);
}
} // namespace

// Sprays drops back against the direction, fanned up to 45 degrees to either side. The minus sign
// does the reversal: direction (1, 0), no turn and a drawn speed of 5 give velocity (-5, 0). The
// direction is not normalised, so its length multiplies the speed. A count of zero or less spawns
// nothing.
void DungeonDecorator::SpawnScreenBloodSpray(Vector2 position, float speed, Vector2 direction, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        SpriteParticle* p = TakeOverlay(DungeonDecorator::Name(kSpraySprite), position);
        if (p == nullptr)
            continue;
        const Vector2 turned = Utility::RotateVector(direction, Uniform(-45.0f, 45.0f));
        Launch(p, kOverlayEffectsWhite, turned * -Vary(speed, 0.3f), 0.9f, 0.6f);
        p->SetSortingOrder(300);
        Scale(p, Vector3(2.0f, 2.0f, 2.0f));
        p->SetAcceleration(Vector2(0.0f, -3.0f));
        // Start and length add up to at most 0.4, inside the 0.6 lifetime given to Launch, so the
        // fade is over before the particle ends.
        p->FadeOutFrom(Uniform(0.1f, 0.2f), 0.2f);
    }
}

// Scatters a mix of flesh and rubble pieces, the sprite drawn anew for each piece. The draw comes
// before the pool is asked, so a piece the pool cannot give still uses up its random numbers.
void DungeonDecorator::SpawnScreenDebris(Vector2 position, float speed, Vector2 direction, int32_t count,
                                         bool gravity)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // Two chances in three: the flesh family.
        String* sprite = Integer(1, 9) > 3 ? Numbered(kFleshFamily, Integer(1, 5))
                                           : Numbered(kRubbleFamily, Integer(1, 6));
        SpriteParticle* p = TakeOverlay(sprite, position);
        if (p == nullptr)
            continue;
        // A turn of up to a full circle either way leaves only the length of the direction to
        // matter; where it points, and the minus sign below, do not change the spread.
        const Vector2 turned = Utility::RotateVector(direction, Uniform(-360.0f, 360.0f));
        Launch(p, kOverlayEffectsWhite, turned * -Vary(speed, 0.5f), 0.9f, 0.8f);
        if (gravity)
            p->SetAcceleration(Vector2(0.0f, -10.0f));
        p->SetSortingOrder(300);
        p->SetSpin(Uniform(-4000.0f, 4000.0f));
        // Width and height are separate draws, so a piece may come out squashed, say 0.6 by 0.9.
        // Drawing the width in its own statement fixes the order of the two; as arguments of one
        // call their order would be unspecified.
        const float sx = Uniform(0.5f, 1.0f);
        Scale(p, Vector3(sx, Uniform(0.5f, 1.0f), 1.0f));
        p->FadeOutFrom(Uniform(0.1f, 0.2f), 0.5f);
    }
}

// Unlike SpawnScreenBloodSpray, this throws along the direction, within 45 degrees to either side.
// Without gravity the particles get no acceleration and simply slow down by friction.
void DungeonDecorator::SpawnScreenSpray(Vector2 position, float speed, Vector2 direction, int32_t count,
                                        bool gravity)
{
    for (int32_t i = 0; i < count; ++i)
    {
        SpriteParticle* p = TakeOverlay(DungeonDecorator::Name(kOverlaySpraySprite), position);
        if (p == nullptr)
            continue;
        const Vector2 turned = Utility::RotateVector(direction, Uniform(-45.0f, 45.0f));
        Launch(p, kOverlayEffectsWhite, turned * Vary(speed, 0.7f), 0.9f, 0.5f);
        if (gravity)
            p->SetAcceleration(Vector2(0.0f, -8.0f));
        p->SetSortingOrder(300);
        // At its longest the fade ends at 0.2 + 0.3 = 0.5, exactly the lifetime given to Launch; a
        // longer or later fade needs a longer lifetime as well.
        p->FadeOutFrom(Uniform(0.15f, 0.2f), 0.3f);
    }
}

// Bursts shards in all directions, under the caller's parent or, when that is null, the effects
// root. They sort at 10, far below the 300 of the sprays and debris, so those draw over them.
void DungeonDecorator::SpawnScreenShards(Vector2 position, float speed, Vector2 direction, int32_t count,
                                         bool gravity, Transform* parent)
{
    for (int32_t i = 0; i < count; ++i)
    {
        SpriteParticle* p = TakeOverlay(DungeonDecorator::Name(kOverlayShardSprite), position, parent);
        if (p == nullptr)
            continue;
        const Vector2 turned = Utility::RotateVector(direction, Uniform(-360.0f, 360.0f));
        Launch(p, kOverlayEffectsWhite, turned * -Vary(speed, 0.5f), 0.9f, 1.0f);
        if (gravity)
            p->SetAcceleration(Vector2(0.0f, -10.0f));
        p->SetSortingOrder(10);
        p->SetSpin(Uniform(-1000.0f, 100.0f));
        const float s = Uniform(0.5f, 0.8f);
        Scale(p, Vector3(s, s, s));
        p->FadeOut(Uniform(0.4f, 0.6f));
        // The growth starts from the 0.5 to 0.8 scale set above, and its time equals the lifetime
        // given to Launch; change the two together.
        p->GrowTo(1.5f, 1.0f);
    }
}

// Shows one motionless sprite at the point. It runs on unscaled time, so it still plays out while
// the game is paused, and its order of 239 keeps it beneath the sprays and debris.
void DungeonDecorator::SpawnScreenBlink(Vector2 position)
{
    SpriteParticle* p = TakeOverlay(DungeonDecorator::Name(kBlinkSprite), position);
    if (p == nullptr)
        return;
    Launch(p, kOverlayEffectsWhite, Vector2(0.0f, 0.0f), 0.0f, 0.8f);
    p->SetUnscaledTime(true);
    p->SetSortingOrder(239);
    p->FadeOut(0.3f);
}

// Sends out half-transparent puffs that spin and swell as they fade, on unscaled time. Only x and
// y of the position are used, and the caller picks the sorting order.
void DungeonDecorator::SpawnScreenSmoke(Vector3 position, float speed, Vector2 direction, float scale,
                                        int32_t count, int32_t sortingOrder)
{
    for (int32_t i = 0; i < count; ++i)
    {
        SpriteParticle* p =
            TakeOverlay(DungeonDecorator::Name(kSmokeSprite), Vector2(position.x, position.y));
        if (p == nullptr)
            continue;
        // The direction is taken as it is: neither turned nor normalised.
        Launch(p, Color(1.0f, 1.0f, 1.0f, 0.5f), direction * Vary(speed, 0.5f), 0.9f, 1.5f);
        p->SetSortingOrder(sortingOrder);
        p->SetSpin(Uniform(-300.0f, 300.0f));
        p->SetUnscaledTime(true);
        // The caller's scale multiplies both the starting size and the size grown to, so the
        // proportion holds: scale 2 starts between 2 and 2.5 and grows to 8.
        const float s = Uniform(1.0f, 1.25f) * scale;
        Scale(p, Vector3(s, s, s));
        p->FadeOut(Uniform(0.4f, 0.6f));
        p->GrowTo(4.0f * scale, 1.5f);
    }
}

// Works as SpawnScreenBlink does, with the same lifetime and order, but with the caller's sprite
// and scale and a shorter fade.
void DungeonDecorator::SpawnScreenSprite(String* spriteName, Vector2 position, Vector3 scale)
{
    SpriteParticle* p = TakeOverlay(spriteName, position);
    if (p == nullptr)
        return;
    Launch(p, kOverlayEffectsWhite, Vector2(0.0f, 0.0f), 0.0f, 0.8f);
    Scale(p, scale);
    p->SetUnscaledTime(true);
    p->SetSortingOrder(239);
    p->FadeOut(0.2f);
}

} // namespace game
