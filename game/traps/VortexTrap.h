#pragma once
// VortexTrap: at its activation event it pulls every unit in its trigger
// area toward itself for a few seconds; from tier 3 the pull ends with a
// blast that flings the units into its centre. SpreadShotTrap: at its
// activation event it fires a fan of projectiles straight ahead, and may be
// ready again at once.
#include "game/traps/Trap.h"

namespace game
{

class px2dBaseSprite;

class VortexTrap : public Trap
{
    PRAVIK_OBJECT(VortexTrap, Trap)
public:
    static constexpr const char* kPullRoutine = "PullRoutine";
    static constexpr const char* kGlowRoutine = "GlowRoutine";
    static constexpr const char* kFlashRoutine = "FlashRoutine";

    void Ctor();

    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void Disable(float seconds) override;

    pravik::Routine PullRoutine();
    pravik::Routine GlowRoutine();
    pravik::Routine FlashRoutine();

    px2dBaseSprite* glowSprite;
    float pullForce;
    float pullDuration;
    float glowScale;
    int32_t heldReported; // the units the last pull frame held
};

class SpreadShotTrap : public Trap
{
    PRAVIK_OBJECT(SpreadShotTrap, Trap)
public:
    static constexpr float kMuzzleY = -0.12f;
    static constexpr int32_t kProjectilePrefab = 0;

    void Ctor() { Trap::Ctor(); }

    void Reload() override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void OnAnimationCompleted(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip) override;

    float instantReloadChance;
};

} // namespace game
