#pragma once
// The trap kinds that attack with projectiles: a twin gun firing single
// shots from two alternating barrels, a turret aiming its bolts at the units
// in its area, and a volley trap emptying a burst of volleys of three. All
// follow the base firing cycle with the reload clip between the countdown
// and readiness; their attack comes on the activation clip's events.
#include "game/traps/Trap.h"

namespace game
{

class TwinGunTrap : public Trap
{
    PRAVIK_OBJECT(TwinGunTrap, Trap)
public:
    static constexpr int32_t kShotPrefab = 1;

    void Ctor() { Trap::Ctor(); }

    void Reload() override { PlayAnimation(kReloadClip); }
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    // A shot from the offset (turned by the direction), deviated by up to
    // `spread` radians either way; none before the trap is placed.
    Projectile* Shoot(int32_t prefabId, TavroEngine::Vector2 offset, float spread);

    bool nextBarrelLeft;
};

class TurretTrap : public Trap
{
    PRAVIK_OBJECT(TurretTrap, Trap)
public:
    static constexpr int32_t kBoltPrefab = 5;
    static constexpr const char* kReleaseClip = "release";
    static constexpr const char* kReloadSound = "turret_reload";
    static constexpr float kUnaimedSpread = 0.05f;

    void Ctor();

    void Reload() override { PlayAnimation(kReloadClip); }
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    void OnBoltReleased() { PlayAnimation(kReleaseClip); }
    void OnBoltDone();
    // A bolt from the offset along the facing turned by `angle` radians.
    Projectile* Shoot(int32_t prefabId, TavroEngine::Vector2 offset, float angle);
    // The turn that points the facing at the unit.
    float AimAt(Unit* unit);

    float boltParamA;
    float boltParamB;
};

class VolleyTrap : public Trap
{
    PRAVIK_OBJECT(VolleyTrap, Trap)
public:
    static constexpr const char* kVolleyRoutine = "VolleyRoutine";
    static constexpr float kVolleyGap = 0.05f;
    static constexpr float kSpread = 30.0f;

    void Ctor();

    void Reload() override { PlayAnimation(kReloadClip); }
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    void Disable(float seconds) override;
    pravik::Routine VolleyRoutine();
    int32_t GetShotPrefab() { return tier == 4 ? 6 : 2; }

    int32_t volleyCount;
};

} // namespace game
