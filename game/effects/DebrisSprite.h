#pragma once
// DebrisSprite: the pooled piece behind the gore and impact effects (blood
// splats, flying body parts, scraps). A spawner takes one from the effects
// pool, launches it with a ground velocity and, as it likes, sets its
// vertical speed, gravity, spin, friction and settling; from then on the
// piece runs a small 2.5-D simulation of its own every frame: it slides
// with friction, bounces off the board's wall cells, rises and falls with a
// height that scales its sprite, sinks into pits, spins and fades, and in
// the end returns itself to the pool. Every launch resets the whole state,
// so a reused piece carries nothing over.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dAnimClip;
class px2dBaseSprite;
class px2dSpriteAnimator;

class DebrisSprite : public GameBehaviour
{
    PRAVIK_OBJECT(DebrisSprite, GameBehaviour)
public:
    using Vector2 = TavroEngine::Vector2;

    // The pool the pieces come from and go back to.
    static constexpr const char* kEffectsPool = "Effects";
    static constexpr int32_t kHighSortingOrder = 11, kLowSortingOrder = 9;
    // Above this height a piece draws over the units.
    static constexpr float kHighAbove = 0.5f;
    // Where a bounce puts a piece: this share of a cell from the wall cell's centre.
    static constexpr float kWallStandOff = 0.52f;
    static constexpr float kBounce = -0.2f;
    static constexpr float kSpeedLimit = 100000.0f;

    void Ctor() { GameBehaviour::Ctor(); }

    void Launch(Vector2 launchVelocity);
    void Reset() { Launch(Vector2::get_zero()); }
    void PlaceWithSound(System::String* sound);
    void DespawnAfter(float seconds);
    void Follow(GameBehaviour* target);
    void FadeOutAfter(float duration, float delay);
    void FadeOut(float duration);
    void FadeIn(float duration);
    // Also kept on the piece, for its own next frame.
    void set_Position(float x, float y) override;
    float get_Height() { return height; }
    void SetHeight(float h);
    // Bound to the animator's frame event at every launch; its arguments are ignored.
    void Despawn(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame);
    void Update();

    pravik::Routine DespawnAfterRoutine(float seconds);
    pravik::Routine FadeOutAfterRoutine(float duration, float delay);

    // What every frame reads comes first, right after the behaviour's own
    // fields, in the two cache lines they leave: a frame of 2,000 pieces
    // misses the cache on every line of them it reads.
    float height;
    float fadeTimer;
    float fadeDuration;
    float fadeRate;
    Vector2 velocity;
    float friction;
    float spin;
    float verticalSpeed;
    float gravity; // 0: no vertical motion
    // Run time: the place this piece last wrote (or read) since its launch,
    // so that its frame starts without reading it back.
    Vector2 keptPosition;
    bool settling;
    bool sunk;
    bool positionKept;
    bool despawned;
    GameBehaviour* followTarget; // may be null
    // Run time: the sorting order this piece last gave its sprite (and
    // which sprite), so that a frame at the same order asks nothing.
    int32_t orderShown;
    px2dBaseSprite* orderedSprite;
    px2dSpriteAnimator* animator;

private:
    void ReturnToPool();
    void SetAlpha(float alpha);
    // SetHeight in two halves: the new height (false when nothing changed)
    // and the sprite's scale for the height as it stands.
    bool StoreHeight(float h);
    void ShowHeight();
    void ShowSortingOrder(int32_t order);
    Vector2 KeptPosition();
};

} // namespace game
