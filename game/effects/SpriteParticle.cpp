#include "game/effects/SpriteParticle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/rendering/Renderer.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector3;

namespace
{
Tile* SpriteParticleTileAt(TavroEngine::Vector2 point)
{
    FieldManager* field = FieldManager::Instance;
    if (!Object::op_Implicit(field))
        return nullptr;
    return field->GetTileAtPosition(point.x, point.y);
}

// What a moving particle meets, from the board's byte per cell: a wall, a
// pit or neither, as its tile's traits would tell, without reading the tile
// (the board's rows, then the tile object) on every frame of every particle.
// The tile itself is read only where a wall is met, for its centre.
FieldManager::CellSurface SpriteParticleSurfaceAt(FieldManager* board, TavroEngine::Vector2 point)
{
    return board->GetCellSurfaceAtPosition(point.x, point.y);
}

// A wall blocks a particle: a tile neither walkable nor a pit.
bool IsWallSurface(FieldManager::CellSurface surface)
{
    return surface == FieldManager::kSolidCell || surface == FieldManager::kSolidCellElsewhere;
}
} // namespace

void SpriteParticle::Ctor()
{
    GameBehaviour::Ctor();
    poolName = System::String::New(kDefaultPoolName);
    friction = 0.5f;
    spinDamping = 0.8f;
    orderShown = kNoOrderShown;
    bounce = true;
}

void SpriteParticle::Awake()
{
    ownedByPool = System::String::Equals(poolName, System::String::New(kDefaultPoolName));
}

void SpriteParticle::Init(Color colour, Vector2 startVelocity, float startHeight, float startFriction,
                          float startVerticalSpeed, float startVerticalAcceleration, float startLifetime)
{
    pravik::NotNull(sprite)->SetColor(colour);
    // Asked for now (a destroyed sprite is left to raise where it would),
    // so that each frame finds the answer kept.
    CachedTransform();
    if (Object::op_Implicit(sprite))
        SpriteTransform();
    GameGlobals::EnsureConstructed();
    velocity = startVelocity * GameGlobals::forceFactor;
    friction = startFriction;
    verticalSpeed = startVerticalSpeed * GameGlobals::forceFactor;
    verticalAcceleration = startVerticalAcceleration;
    GiveSortingOrder(kLaunchOrder);
    SetHeight(startHeight);
    spin = 0.0f;
    growTimer = growDuration = growRate = 0.0f;
    fadeHeld = false;
    inPit = false;
    fadeStartAge = fadeTimer = fadeDuration = fadeRate = 0.0f;
    acceleration = Vector2(0.0f, 0.0f);
    slideOnGround = false;
    bounce = true;
    useUnscaledTime = false;
    TavroEngine::Transform* transform = CachedTransform();
    writtenValuesAt = uintptr_t(transform->GetCachedPtr().m_value) + TavroEngine::Transform::kEngineValuesAt;
    transform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    transform->set_localEulerAngles(Vector3(0.0f, 0.0f, 0.0f));
    lifetime = startLifetime;
    age = 0.0f;
    StopAllCoroutines();
    followTarget = nullptr;
    following = false;
    positionKept = false;
    plainFrames = HasNoExtraSteps();
}

void SpriteParticle::set_Position(float x, float y)
{
    GameBehaviour::set_Position(x, y);
    keptPosition = Vector2(x, y);
    positionKept = true;
}

// Nothing but the particle moves a started particle (the effect code
// places it before or with its start): its place is read back once a start.
SpriteParticle::Vector2 SpriteParticle::KeptPosition()
{
    if (!positionKept)
    {
        keptPosition = get_Position();
        positionKept = true;
    }
    return keptPosition;
}

void SpriteParticle::InitStill(float startLifetime)
{
    Tile* tile = SpriteParticleTileAt(get_Position());
    if (tile != nullptr && tile->isPit)
        startLifetime = 0.0f;
    Init(Color(1.0f, 1.0f, 1.0f, 1.0f), Vector2(0.0f, 0.0f), 0.0f, 0.0f, 0.0f, 0.0f, startLifetime);
    SetSortingOrder(kGroundOrder);
}

void SpriteParticle::SetSortingOrder(int32_t order)
{
    GiveSortingOrder(order);
}

void SpriteParticle::GiveSortingOrder(int32_t order)
{
    if (!Object::op_Implicit(particleRenderer))
        particleRenderer = GetComponent<TavroEngine::Renderer>();
    if (Object::op_Implicit(particleRenderer))
    {
        particleRenderer->set_sortingOrder(order);
        orderShown = order;
    }
    else
        orderShown = kNoOrderShown;
}

void SpriteParticle::KeepSortingOrder(int32_t order)
{
    // Every order a particle's renderer gets goes through this particle, so
    // an order it already gave needs nothing of the renderer: a frame reads
    // the renderer's lines only where the order changes (a rise above or a
    // fall below half a tile). Without a renderer every frame asks again.
    if (order != orderShown)
        SetSortingOrder(order);
}

void SpriteParticle::Follow(Unit* unit)
{
    followTarget = unit;
    following = true;
    plainFrames = false;
}

void SpriteParticle::GrowTo(float target, float duration)
{
    growTimer = 0.0f;
    growDuration = duration;
    growRate = (target - CachedTransform()->get_localScale().x) / duration;
    plainFrames = HasNoExtraSteps();
}

void SpriteParticle::GrowToAfter(float target, float duration, float delay)
{
    StartCoroutine(GrowToAfterRoutine(Vector3(target, duration, delay)).Get());
}

pravik::Routine SpriteParticle::GrowToAfterRoutine(Vector3 targetDurationDelay)
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(targetDurationDelay.z);
    GrowTo(targetDurationDelay.x, targetDurationDelay.y);
}

void SpriteParticle::SetSpinAfter(float value, float delay)
{
    StartCoroutine(SetSpinAfterRoutine(Vector2(value, delay)).Get());
}

pravik::Routine SpriteParticle::SetSpinAfterRoutine(Vector2 valueDelay)
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(valueDelay.y);
    spin = valueDelay.x;
}

void SpriteParticle::FadeOut(float duration)
{
    fadeTimer = 0.0f;
    fadeDuration = duration;
    fadeRate = -pravik::NotNull(sprite)->GetColor().a / duration;
}

void SpriteParticle::FadeOutFrom(float duration, float startAge)
{
    FadeOut(duration);
    fadeHeld = true;
    fadeStartAge = startAge;
    plainFrames = false;
}

void SpriteParticle::SetHeight(float h)
{
    if (StoreHeight(h))
        ShowHeight();
}

bool SpriteParticle::StoreHeight(float h)
{
    if (verticalAcceleration == 0.0f || h == height)
        return false;
    height = h;
    return true;
}

void SpriteParticle::ShowHeight()
{
    const float s = std::clamp(height + 1.0f, 0.0f, 3.0f);
    CachedTransform()->set_localScale(Vector3(s, s, s));
}

void SpriteParticle::Despawn()
{
    positionKept = false;
    if (ownedByPool)
    {
        SpriteParticlePool::Despawn(this);
        return;
    }
    SpawnReserve* pool = PoolRegistry::get_Pools()->get_Item(poolName);
    CachedTransform()->set_parent(pool->get_transform());
    pool->Despawn(CachedTransform());
}

void SpriteParticle::WarmFrameLines()
{
    // Each engine object's pointer lies at a fixed place in its wrapper;
    // a prefetch of a null or stale address does nothing, so none is tested.
    constexpr uintptr_t kEnginePointerAt = 24;
    static_assert(offsetof(TavroEngine::Object, m_CachedPtr) == kEnginePointerAt);
    __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(sprite) + kEnginePointerAt));
    __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(cachedTransform) + kEnginePointerAt));
    // The frame's write goes there; its address came at the start, since
    // loading it through the wrapper now would wait for the line above.
    __builtin_prefetch(reinterpret_cast<const void*>(writtenValuesAt), 1);
    // A fading frame (every other one) changes the sprite's colour.
    if (!oddFrame && fadeRate != 0.0f && sprite != nullptr)
        sprite->WarmForColourChange();
}

void SpriteParticle::Update()
{
    // Nearly every frame of every particle is a plain one: one frame body
    // for those leaves the extra steps' tests out, the other keeps them.
    if (plainFrames)
        UpdateFrame<true>();
    else
        UpdateWithExtraSteps();
}

void SpriteParticle::UpdateWithExtraSteps()
{
    UpdateFrame<false>();
}

bool SpriteParticle::HasNoExtraSteps()
{
    return !useUnscaledTime && !fadeHeld && growRate == 0.0f && !following;
}

template <bool plain> void SpriteParticle::UpdateFrame()
{
    // The other objects' lines the frame reads (the engine-object pointers
    // of its sprite and the transform it writes, the sprite a fading frame
    // writes) are asked for at once, so that their misses overlap the
    // motion's arithmetic instead of coming one after another at the writes.
    WarmFrameLines();
    const float dt = !plain && useUnscaledTime ? TavroEngine::Time::get_unscaledDeltaTime()
                                               : TavroEngine::Time::get_deltaTime();
    age += dt;
    if (age >= lifetime)
    {
        Despawn();
        return;
    }
    if (!plain && fadeHeld && age >= fadeStartAge)
        fadeHeld = false;
    // A landed particle that does not slide only ages; the height comes
    // first, as nearly every frame of a particle is one in the air.
    if (height <= 0.0f && verticalAcceleration != 0.0f && !slideOnGround)
        return;
    if (!plain && growRate != 0.0f && growTimer <= growDuration)
    {
        TavroEngine::Transform* transform = CachedTransform();
        growTimer += dt;
        const float s = std::max(transform->get_localScale().x + dt * growRate, 0.0f);
        transform->set_localScale(Vector3(s, s, s));
    }
    const bool spinFrame = oddFrame;
    oddFrame = !oddFrame;
    // A turn of the particle's own transform waits for the frame's place
    // and scale, and all go in one write with one change notice: a spinning
    // particle writes its transform once a frame, in the air or not.
    bool turnWaits = false;
    if (spinFrame)
    {
        if (slideOnGround && height <= 0.0f)
        {
            spin += dt * (spin * (1.0f - spinDamping) * -120.0f);
            friction += 0.1f;
        }
        // Whether it turns is as good as random from one particle to the
        // next: the frame branches on it once, at its write, where the
        // sprite is the one last asked for (at its start, see Init) and the
        // particle's own. Any other sprite is asked for and turned here, as
        // the turn comes.
        if (!SpunIsOwn() && spin > 1.0f)
            turnWaits = TurnAskedSprite(dt);
        else
            turnWaits = spin > 1.0f;
    }
    else if ((plain || !fadeHeld) && fadeRate != 0.0f && fadeTimer <= fadeDuration)
    {
        fadeTimer += 2.0f * dt;
        Color colour = pravik::NotNull(sprite)->GetColor();
        colour.a += 2.0f * dt * fadeRate;
        sprite->SetColor(colour);
    }
    Vector2 next(0.0f, 0.0f);
    const bool moved = MoveHorizontal(dt, next);
    // The waiting turn is the sprite's transform's, the particle's own, by
    // the spin and step it would have turned by.
    MoveVertical(dt, moved, next, turnWaits);
    if constexpr (!plain)
    {
        if (following && (!Object::op_Implicit(followTarget) || followTarget->removed))
            Despawn();
        // A held fade that began leaves the frames plain again where
        // nothing else is extra.
        plainFrames = HasNoExtraSteps();
    }
}

// The turn of a sprite other than the one last asked for, or of one whose
// liveness is in doubt: true where the sprite's transform is the
// particle's own, whose turn then waits for the frame's write.
bool SpriteParticle::TurnAskedSprite(float dt)
{
    TavroEngine::Transform* spun = SpriteTransform();
    // A live sprite's transform is the particle's own when it is the one
    // kept (then live too); else the particle asks.
    if (spun == cachedTransform || spun == CachedTransform())
        return true;
    spun->Rotate(0.0f, 0.0f, 2.0f * dt * spin);
    return false;
}

// A component keeps its transform for life, so the sprite's is asked for
// once per sprite; a destroyed sprite still raises as it would through the
// asking, and a replaced transform is asked for again.
TavroEngine::Transform* SpriteParticle::SpriteTransform()
{
    px2dBaseSprite* shown = pravik::NotNull(sprite);
    if (shown != spunSprite || !Object::op_Implicit(shown) || !Object::op_Implicit(spunTransform))
    {
        spunTransform = shown->get_transform();
        spunSprite = shown;
    }
    return spunTransform;
}

// SpriteTransform's answer without asking: the sprite last asked for, live,
// whose live transform is the particle's kept one.
bool SpriteParticle::SpunIsOwn()
{
    return sprite == spunSprite && spunTransform == cachedTransform && Object::op_Implicit(sprite) &&
           Object::op_Implicit(spunTransform);
}

// Just outside the wall met at next, the component that went in turned
// and cut. Rare beside the frames it does not happen on, so kept apart.
SpriteParticle::Vector2 SpriteParticle::OutsideWall(FieldManager* board, Vector2 next)
{
    const Vector2 centre = board->GetTileAtPosition(next.x, next.y)->get_Position();
    const Vector2 d = centre - next;
    if (std::fabs(d.x) > std::fabs(d.y))
    {
        next.x = centre.x - (d.x > 0.0f ? 1.0f : -1.0f) * 0.52f * GameGlobals::tileWidth;
        velocity.x *= -0.2f;
    }
    else
    {
        next.y = centre.y - (d.y > 0.0f ? 1.0f : -1.0f) * 0.52f * GameGlobals::tileHeight;
        velocity.y *= -0.2f;
    }
    return next;
}

bool SpriteParticle::MoveHorizontal(float dt, Vector2& next)
{
    const float speed = velocity.get_magnitude();
    // A particle at rest keeps its zero velocity (no 0 / 0).
    if (speed > 0.0f)
        velocity = velocity * std::max(0.0f, (speed - friction * dt) / speed);
    velocity = velocity + acceleration * dt;
    if (velocity.get_sqrMagnitude() < 1e-10f)
        return false;
    next = KeptPosition() + velocity * dt;
    if (bounce)
    {
        FieldManager* board = FieldManager::Instance;
        if (Object::op_Implicit(board) && IsWallSurface(SpriteParticleSurfaceAt(board, next)))
            next = OutsideWall(board, next);
    }
    return true;
}

// On a pit the particle drops in; on a floor it stays, its height motion
// ending with its speed. True where the height changed.
bool SpriteParticle::Land(Vector2 at)
{
    FieldManager* board = FieldManager::Instance;
    if (Object::op_Implicit(board) && SpriteParticleSurfaceAt(board, at) == FieldManager::kPitCell)
    {
        inPit = true;
        verticalSpeed = -1.3f;
        verticalAcceleration = -0.01f;
        return false;
    }
    const bool rescaled = StoreHeight(0.0f);
    if (velocity.get_magnitude() == 0.0f)
        verticalAcceleration = 0.0f;
    return rescaled;
}

void SpriteParticle::MoveVertical(float dt, bool moved, Vector2 next, bool turning)
{
    if (verticalAcceleration == 0.0f)
    {
        // As set_Position then the turn would leave it (with no height
        // motion the frame writes nothing else).
        if (moved && turning)
            MoveShown(next, TurnAngles(dt));
        else if (moved)
            set_Position(next.x, next.y);
        else if (turning)
            spunTransform->Rotate(TurnAngles(dt));
        return;
    }
    verticalSpeed += verticalAcceleration * dt;
    // A sliding particle dips below the floor and lands back on it every
    // frame: its transform is rescaled once, for where the height ends.
    bool rescaled = StoreHeight(height + verticalSpeed * dt);
    if (height <= 0.0f && !inPit)
        rescaled = Land(moved ? next : KeptPosition()) || rescaled;
    if (moved && rescaled)
    {
        // The position as set_Position writes it (no kind of particle
        // moves otherwise), with the scale and the waiting turn, in one
        // write.
        // Each write builds its own place where its call takes it.
        const float s = std::clamp(height + 1.0f, 0.0f, 3.0f);
        const float z = next.y + depthOffset;
        if (turning)
            spunTransform->MoveScaleAndSpin(Vector3(next.x, next.y, z), s, TurnAngles(dt).z, keptTurn);
        else
            CachedTransform()->SetLocalPositionAndUniformScale(Vector3(next.x, next.y, z), s);
        keptPosition = next;
    }
    else if (moved && turning)
        MoveShown(next, TurnAngles(dt));
    else if (moved)
        set_Position(next.x, next.y);
    else
    {
        if (turning)
            spunTransform->Rotate(TurnAngles(dt));
        if (rescaled)
            ShowHeight();
    }
    KeepSortingOrder(height > 0.5f ? 11 : 9);
}

void SpriteParticle::MoveShown(Vector2 next, Vector3 turnAngles)
{
    spunTransform->MoveAndRotate(Vector3(next.x, next.y, next.y + depthOffset), turnAngles);
    keptPosition = next;
    positionKept = true;
}

namespace
{
pravik::FieldInfo kParticleFields[] = {
    PRAVIK_FIELD(SpriteParticle, height, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, poolName, pravik::kFieldPublic),
    PRAVIK_FIELD(SpriteParticle, slideOnGround, pravik::kFieldPublic),
    PRAVIK_FIELD(SpriteParticle, velocity, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, friction, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, verticalSpeed, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, verticalAcceleration, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, spin, pravik::kFieldPublic),
    PRAVIK_FIELD(SpriteParticle, spinDamping, pravik::kFieldPublic),
    PRAVIK_FIELD(SpriteParticle, acceleration, pravik::kFieldPublic),
    PRAVIK_FIELD(SpriteParticle, lifetime, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, age, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, growTimer, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, growDuration, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, growRate, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, fadeHeld, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, fadeStartAge, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, fadeTimer, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, fadeDuration, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, fadeRate, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, inPit, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, bounce, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, particleRenderer, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, orderShown, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteParticle, useUnscaledTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, ownedByPool, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, followTarget, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, following, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, oddFrame, pravik::kFieldPrivate),
    PRAVIK_FIELD(SpriteParticle, spunSprite, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteParticle, spunTransform, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteParticle, keptPosition, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteParticle, positionKept, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(SpriteParticle, plainFrames, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};

pravik::MethodInfo kParticleMethods[] = {
    PRAVIK_CTOR(SpriteParticle, kPublicMethod),
    PRAVIK_METHOD(SpriteParticle, Awake, pravik::kMethodPrivate),
    PRAVIK_METHOD(SpriteParticle, Update, pravik::kMethodPrivate),
    PRAVIK_METHOD(SpriteParticle, Init, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, InitStill, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, SetSpin, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, SetAcceleration, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, SetSortingOrder, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, SetUnscaledTime, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, SetBounce, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, Follow, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, GrowTo, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, GrowToAfter, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, FadeOut, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, FadeOutFrom, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, SetSpinAfter, kVirtualMethod),
    PRAVIK_METHOD(SpriteParticle, set_Position, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(SpriteParticle, get_Height, kPublicMethod),
    PRAVIK_METHOD(SpriteParticle, SetHeight, kPublicMethod),
    PRAVIK_METHOD(SpriteParticle, Despawn, kPublicMethod),
    PRAVIK_METHOD(SpriteParticle, GrowToAfterRoutine, pravik::kMethodPrivate),
    PRAVIK_METHOD(SpriteParticle, SetSpinAfterRoutine, pravik::kMethodPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(SpriteParticle, {.image = kGameImage,
                                     .name = "SpriteParticle",
                                     .fields = kParticleFields,
                                     .methods = kParticleMethods});

} // namespace game
