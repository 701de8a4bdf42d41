#include "game/effects/DebrisSprite.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/VectorMath.h"

namespace game
{

namespace
{
using TavroEngine::Color;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// What lies under a point: no tile off the board or without one.
FieldManager::CellSurface SurfaceAt(Vector2 p)
{
    FieldManager* board = FieldManager::Instance;
    if (board == nullptr || !Live(board))
        return FieldManager::kNoTile;
    return board->GetCellSurfaceAtPosition(p.x, p.y);
}
} // namespace

void DebrisSprite::Launch(Vector2 launchVelocity)
{
    friction = 0.0f;
    verticalSpeed = 0.0f;
    gravity = 0.0f;
    SetHeight(0.0f); // does nothing, gravity being 0
    // The height goes with the scale reset below, so that a reused piece
    // that sank last time does not start below the floor.
    height = 0.0f;
    fadeTimer = fadeDuration = fadeRate = 0.0f;
    spin = 0.0f;
    settling = sunk = false;
    orderedSprite = nullptr;
    if (Live(sprite))
    {
        sprite->SetSortingOrder(kHighSortingOrder);
        orderedSprite = sprite;
        orderShown = kHighSortingOrder;
        sprite->SetScale(Vector3(1.0f, 1.0f, 1.0f));
        sprite->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    CachedTransform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    if (Live(animator))
        animator->onFrameEvent = pravik::NewDelegate<px2dFrameEventHandler, &DebrisSprite::Despawn>(this);
    despawned = false;
    velocity = launchVelocity;
    followTarget = nullptr;
    positionKept = false;
}

void DebrisSprite::set_Position(float x, float y)
{
    GameBehaviour::set_Position(x, y);
    keptPosition = Vector2(x, y);
    positionKept = true;
}

// Nothing but the piece moves a launched piece (its spawners place it
// before or with the launch): its place is read back once a launch.
DebrisSprite::Vector2 DebrisSprite::KeptPosition()
{
    if (!positionKept)
    {
        keptPosition = get_Position();
        positionKept = true;
    }
    return keptPosition;
}

void DebrisSprite::PlaceWithSound(System::String* sound)
{
    const Vector2 p = get_Position();
    GameGlobals::PlaySfxAt(sound, p.x, p.y);
    Reset();
}

void DebrisSprite::DespawnAfter(float seconds)
{
    StartCoroutine(DespawnAfterRoutine(seconds));
    Reset();
}

pravik::Routine DebrisSprite::DespawnAfterRoutine(float seconds)
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(seconds);
    ReturnToPool();
}

void DebrisSprite::Follow(GameBehaviour* target)
{
    Reset();
    followTarget = target;
}

void DebrisSprite::FadeOutAfter(float duration, float delay)
{
    StartCoroutine(FadeOutAfterRoutine(duration, delay));
}

pravik::Routine DebrisSprite::FadeOutAfterRoutine(float duration, float delay)
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(delay);
    FadeOut(duration);
}

// A fade of no length would divide by zero and leave a colour of NaN: it
// lands on its end alpha at once.
void DebrisSprite::FadeOut(float duration)
{
    fadeTimer = 0.0f;
    fadeDuration = duration;
    const float alpha = Live(sprite) ? sprite->GetColor().a : 1.0f;
    if (duration > 0.0f)
        fadeRate = -alpha / duration;
    else
    {
        fadeRate = 0.0f;
        SetAlpha(0.0f);
    }
}

void DebrisSprite::FadeIn(float duration)
{
    SetAlpha(0.0f);
    fadeTimer = 0.0f;
    fadeDuration = duration;
    if (duration > 0.0f)
        fadeRate = 1.0f / duration;
    else
    {
        fadeRate = 0.0f;
        SetAlpha(1.0f);
    }
}

void DebrisSprite::SetAlpha(float alpha)
{
    if (Live(sprite))
        sprite->SetColor(Color(1.0f, 1.0f, 1.0f, alpha));
}

void DebrisSprite::SetHeight(float h)
{
    if (StoreHeight(h))
        ShowHeight();
}

bool DebrisSprite::StoreHeight(float h)
{
    if (gravity == 0.0f || h == height)
        return false;
    height = h;
    return true;
}

void DebrisSprite::ShowHeight()
{
    const float s = std::clamp(height + 1.0f, 0.0f, 3.0f);
    if (Live(sprite))
        sprite->SetScale(Vector3(s, s, s));
}

void DebrisSprite::ShowSortingOrder(int32_t order)
{
    // An order given through the sprite since is put back; the renderer
    // itself is not asked again.
    if (sprite == orderedSprite && order == orderShown && sprite->sortingOrderValue == order)
        return;
    sprite->SetSortingOrder(order);
    orderedSprite = sprite;
    orderShown = order;
}

void DebrisSprite::Despawn(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    if (despawned)
        return;
    ReturnToPool();
    despawned = true;
}

void DebrisSprite::ReturnToPool()
{
    SpawnReserve* pool = nullptr;
    if (!PoolRegistry::get_Pools()->TryGetValue(System::String::New(kEffectsPool), &pool) || !Live(pool))
    {
        TavroEngine::Debug::LogError(
            System::String::New("A debris piece found no effects pool to return to"));
        return;
    }
    positionKept = false;
    pool->Despawn(CachedTransform(), pool->get_transform());
}

void DebrisSprite::Update()
{
    // Its colour, scale and place change in most frames: the lines those
    // writes read first (the sprite's, its transform's wrapper) are asked
    // for at once, so that their misses overlap instead of following one
    // another through the frame.
    if (sprite != nullptr)
        sprite->WarmForChanges();
    if (cachedTransform != nullptr)
        __builtin_prefetch(cachedTransform);
    const float dt = TavroEngine::Time::get_deltaTime();
    const bool shown = Live(sprite);

    // 1. Fade.
    if (fadeTimer <= fadeDuration)
    {
        fadeTimer += dt;
        if (shown)
        {
            const float a = sprite->GetColor().a;
            sprite->SetColor(Color(1.0f, 1.0f, 1.0f, a + fadeRate * dt));
        }
    }
    // 2. Settling, per frame and not per second.
    if (settling && height <= 0.0f)
    {
        spin *= 0.96f;
        friction += 0.1f;
    }
    // 3. Spin: 1 degree a second or less does not turn the piece. The turn
    // is Rotate's own (the step about z after the local rotation), written
    // with the motion's new place below.
    const bool turning = spin > 1.0f;
    const Vector3 turn(0.0f, 0.0f, spin * dt);
    // 4. Friction.
    // The direction as get_normalized makes it, from the one magnitude
    // (the frame's motion waits on it).
    const float speed = velocity.get_magnitude();
    const float kept = std::clamp(speed - friction * dt, 0.0f, kSpeedLimit);
    velocity = speed > TavroEngine::kNormalizeThreshold
                   ? Vector2(velocity.x / speed * kept, velocity.y / speed * kept)
                   : Vector2(0.0f * kept, 0.0f * kept);
    // 5. Motion, with the bounce off a wall cell.
    if (Vector2::op_Inequality(velocity, Vector2::get_zero()))
    {
        Vector2 p = KeptPosition() + velocity * dt;
        const FieldManager::CellSurface surface = SurfaceAt(p);
        if (surface == FieldManager::kSolidCell || surface == FieldManager::kSolidCellElsewhere)
        {
            GameGlobals::EnsureConstructed();
            // The wall's own place, as its tile gives it.
            int32_t row = int32_t(p.y / FieldManager::kCellHeight),
                    col = int32_t(p.x / FieldManager::kCellWidth);
            if (surface == FieldManager::kSolidCellElsewhere)
            {
                Tile* tile = FieldManager::Instance->GetTileAtPosition(p.x, p.y);
                row = tile->get_Row();
                col = tile->get_Col();
            }
            const Vector2 c = FieldManager::GetCellCenter(row, col);
            if (std::fabs(c.x - p.x) > std::fabs(c.y - p.y))
            {
                const float s = c.x > p.x ? 1.0f : -1.0f;
                p.x = c.x + s * GameGlobals::tileWidth * -kWallStandOff;
                velocity.x *= kBounce;
            }
            else
            {
                const float s = c.y > p.y ? 1.0f : -1.0f;
                p.y = c.y + s * GameGlobals::tileHeight * -kWallStandOff;
                velocity.y *= kBounce;
            }
        }
        // As set_Position writes the place (no kind of piece moves otherwise).
        if (turning)
        {
            CachedTransform()->MoveAndRotate(Vector3(p.x, p.y, p.y + depthOffset), turn);
            keptPosition = p;
        }
        else
            set_Position(p.x, p.y);
    }
    else if (turning)
        CachedTransform()->Rotate(turn);
    // 6. Height under gravity, landing and sinking.
    if (gravity != 0.0f)
    {
        verticalSpeed += gravity * dt;
        // A landing frame moves the height below the floor and back to it:
        // the sprite is rescaled once, for where the height ends, as each
        // rescale rebuilds its mesh.
        bool rescaled = StoreHeight(height + verticalSpeed * dt);
        if (height <= 0.0f && !sunk)
        {
            if (SurfaceAt(KeptPosition()) == FieldManager::kPitCell)
            {
                sunk = true;
                gravity *= 0.1f;
            }
            else
            {
                rescaled = StoreHeight(0.0f) || rescaled;
                // A root is 0 exactly when its square is.
                if (velocity.get_sqrMagnitude() == 0.0f)
                    gravity = 0.0f;
            }
        }
        if (rescaled)
            ShowHeight();
        if (shown)
            ShowSortingOrder(height > kHighAbove ? kHighSortingOrder : kLowSortingOrder);
    }
    // 7. Follow.
    if (followTarget != nullptr && Live(followTarget))
    {
        const Vector2 at = followTarget->get_Position();
        set_Position(at.x, at.y);
    }
}

namespace
{
pravik::FieldInfo kDebrisFields[] = {
    PRAVIK_FIELD(DebrisSprite, animator, kShown),        PRAVIK_FIELD(DebrisSprite, height, kKept),
    PRAVIK_FIELD(DebrisSprite, fadeTimer, kKept),        PRAVIK_FIELD(DebrisSprite, fadeDuration, kKept),
    PRAVIK_FIELD(DebrisSprite, fadeRate, kKept),         PRAVIK_FIELD(DebrisSprite, velocity, kKept),
    PRAVIK_FIELD(DebrisSprite, friction, kShown),        PRAVIK_FIELD(DebrisSprite, spin, kShown),
    PRAVIK_FIELD(DebrisSprite, verticalSpeed, kShown),   PRAVIK_FIELD(DebrisSprite, gravity, kShown),
    PRAVIK_FIELD(DebrisSprite, settling, kShown),        PRAVIK_FIELD(DebrisSprite, sunk, kKept),
    PRAVIK_FIELD(DebrisSprite, despawned, kKept),        PRAVIK_FIELD(DebrisSprite, followTarget, kKept),
    PRAVIK_FIELD(DebrisSprite, orderedSprite, kRunTime), PRAVIK_FIELD(DebrisSprite, orderShown, kRunTime),
    PRAVIK_FIELD(DebrisSprite, keptPosition, kRunTime),  PRAVIK_FIELD(DebrisSprite, positionKept, kRunTime),
};
pravik::MethodInfo kDebrisMethods[] = {
    PRAVIK_CTOR(DebrisSprite, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, Launch, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, Reset, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, PlaceWithSound, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, DespawnAfter, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, Follow, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, FadeOutAfter, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, FadeOut, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, FadeIn, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, set_Position, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(DebrisSprite, get_Height, kAccessorMethod),
    PRAVIK_METHOD(DebrisSprite, SetHeight, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, Despawn, kPublicMethod),
    PRAVIK_METHOD(DebrisSprite, Update, kPrivateMethod),
    PRAVIK_METHOD(DebrisSprite, DespawnAfterRoutine, kPrivateMethod),
    PRAVIK_METHOD(DebrisSprite, FadeOutAfterRoutine, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(DebrisSprite, {.image = kGameImage,
                                   .name = "DebrisSprite",
                                   .fields = kDebrisFields,
                                   .methods = kDebrisMethods});

} // namespace game
