#pragma once
// SpriteParticle: a single sprite that moves over the board on its own for
// a short life (dust, smoke, gore bits, marks). The effect code spawns one
// from SpriteParticlePool, places it, starts it with Init (or InitStill for
// a still mark on the floor) and then sets what it likes of spin, fade,
// growth, acceleration, sorting order, unscaled time, bouncing or a unit to
// follow. The particle simulates a 2-D board position plus a height that
// shows only as scale. The set-up operations are virtual so that a scene can
// watch what the effect code asks of its particles.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Renderer;
}

#if defined(__GNUC__) && !defined(__clang__)
#define SPRITE_PARTICLE_ONE_BODY [[gnu::optimize("no-partial-inlining")]]
#else
#define SPRITE_PARTICLE_ONE_BODY
#endif

namespace game
{

class FieldManager;
class Unit;

class SpriteParticle : public GameBehaviour
{
    PRAVIK_OBJECT(SpriteParticle, GameBehaviour)
public:
    using Vector2 = TavroEngine::Vector2;
    using Color = TavroEngine::Color;

    // The pool the board's particles live in (shared with the other pooled
    // effects of a stage).
    static constexpr const char* kDefaultPoolName = "Effects";
    static constexpr const char* kGrowAfterRoutine = "GrowToAfterRoutine";
    static constexpr const char* kSpinAfterRoutine = "SetSpinAfterRoutine";
    static constexpr int32_t kLaunchOrder = 9, kGroundOrder = 6;
    // orderShown while no live renderer has the particle's order.
    static constexpr int32_t kNoOrderShown = INT32_MIN;

    void Ctor();
    void Awake();

    virtual void Init(Color colour, Vector2 startVelocity, float startHeight, float startFriction,
                      float startVerticalSpeed, float startVerticalAcceleration, float startLifetime);
    virtual void InitStill(float startLifetime);
    virtual void SetSpin(float degreesPerSecond) { spin = degreesPerSecond; }
    virtual void SetAcceleration(Vector2 value) { acceleration = value; }
    virtual void SetSortingOrder(int32_t order);
    virtual void SetUnscaledTime(bool unscaled)
    {
        useUnscaledTime = unscaled;
        plainFrames = HasNoExtraSteps();
    }
    virtual void SetBounce(bool on) { bounce = on; }
    virtual void Follow(Unit* unit);
    virtual void GrowTo(float target, float duration);
    virtual void GrowToAfter(float target, float duration, float delay);
    virtual void FadeOut(float duration);
    virtual void FadeOutFrom(float duration, float startAge);
    virtual void SetSpinAfter(float value, float delay);
    // Also kept on the particle, for its own next frame.
    void set_Position(float x, float y) override;
    float get_Height() { return height; }
    void SetHeight(float h);
    void Despawn();
    // One body: GCC would split the plain frame off into a call of its
    // own, an extra call and return on nearly every frame.
    SPRITE_PARTICLE_ONE_BODY void Update();
    // The ground motion: false when the particle stays, else its next place,
    // which MoveVertical writes together with the height's scale. Both are
    // Update's alone and built into it (its source defines them): thousands
    // of particles a frame each save the two calls and their spills.
    [[gnu::always_inline]] inline bool MoveHorizontal(float dt, Vector2& next);
    // With turning set, the particle's own transform also turns by its
    // spin's step in the same write.
    [[gnu::always_inline]] inline void MoveVertical(float dt, bool moved, Vector2 next, bool turning);

    pravik::Routine GrowToAfterRoutine(TavroEngine::Vector3 targetDurationDelay);
    pravik::Routine SetSpinAfterRoutine(TavroEngine::Vector2 valueDelay);

    // What every plain frame reads comes first, packed (the flags side by
    // side), so that a frame of thousands of particles reads few cache
    // lines each: the motion, the place and the order the frame keeps, then
    // what only a fading frame or only a spinning frame reads.
    float age;
    float lifetime;
    float height;
    float verticalSpeed;
    float verticalAcceleration; // 0: no height motion
    Vector2 velocity;
    float friction;
    Vector2 acceleration;
    int32_t orderShown; // the sorting order its renderer was last given
    // Run time: no unscaled time, held fade, growth or unit to follow, so
    // that the frame tests none of them (see HasNoExtraSteps). Every
    // setter of one of the four keeps it.
    bool plainFrames;
    bool slideOnGround;
    bool oddFrame;
    bool inPit;
    bool bounce;
    bool positionKept;
    float spin;
    // Run time: the place this particle last wrote (or read) since its
    // start, so that its frame starts without reading it back.
    Vector2 keptPosition;
    float fadeTimer, fadeDuration, fadeRate;
    px2dBaseSprite* spunSprite; // whose transform spunTransform is
    TavroEngine::Transform* spunTransform;
    // Run time: its spin's last turn in the air, reused while the step
    // stays (see KeptTurnAboutZ).
    TavroEngine::KeptTurnAboutZ keptTurn;
    // Run time: where the engine transform this particle writes keeps its
    // values, as it stood at the start, asked for ahead of each frame's
    // write. Only ever prefetched, never read through: a stale address costs
    // a wasted fetch, nothing else.
    uintptr_t writtenValuesAt;
    // Read at a start, a growth, a held fade, a follow, a change of order,
    // a slide on the floor or an end.
    float fadeStartAge;
    float growRate;
    TavroEngine::Renderer* particleRenderer;
    float spinDamping;
    bool useUnscaledTime;
    bool fadeHeld;
    bool following;
    bool ownedByPool;
    System::String* poolName;
    Unit* followTarget;
    float growTimer, growDuration;

private:
    void KeepSortingOrder(int32_t order);
    // SetSortingOrder's own step (Init's too, which does not go through the
    // overridable one).
    void GiveSortingOrder(int32_t order);
    Vector2 KeptPosition();
    [[gnu::always_inline]] inline TavroEngine::Transform* SpriteTransform();
    [[gnu::always_inline]] inline bool SpunIsOwn();
    // SetHeight in two halves: the new height (false when nothing changed)
    // and the scale for the height as it stands.
    bool StoreHeight(float h);
    // The place set_Position writes, with the turn, in one write.
    void MoveShown(Vector2 next, TavroEngine::Vector3 turnAngles);
    // A spinning frame's turn: twice the step, as it turns every other frame.
    TavroEngine::Vector3 TurnAngles(float dt) { return TavroEngine::Vector3(0.0f, 0.0f, 2.0f * dt * spin); }
    void ShowHeight();
    template <bool plain> [[gnu::always_inline]] inline void UpdateFrame();
    // The wall's and the landing's steps, apart from the frame that meets
    // them, so that the frame's own code keeps fewer values across calls.
    [[gnu::noinline, gnu::cold]] Vector2 OutsideWall(FieldManager* board, Vector2 next);
    [[gnu::noinline]] bool Land(Vector2 at);
    [[gnu::noinline, gnu::cold]] bool TurnAskedSprite(float dt);
    // The frame with the extra steps, apart from the plain one for the same
    // reason.
    [[gnu::noinline]] void UpdateWithExtraSteps();
    bool HasNoExtraSteps();
    // Asks for the lines of other objects the frame reads first.
    [[gnu::always_inline]] inline void WarmFrameLines();
};

} // namespace game
