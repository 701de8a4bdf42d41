#pragma once
// Trap kinds that act on every unit of their area at once: a ram shoving
// units along its facing (hurting them against a wall two cells ahead), a
// gust blowing them back, a slam striking everything under it (corpses too),
// a slowing field, and a blast that chills the units in front of it.
#include "game/traps/Trap.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class RamTrap : public Trap
{
    PRAVIK_OBJECT(RamTrap, Trap)
public:
    void Ctor();

    void RefreshArea() override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    // Whether the cell two steps ahead is impassable (kept off the board).
    void CheckWallBehind();

    float pushStrength;
    bool wallBehind;
};

class GustTrap : public Trap
{
    PRAVIK_OBJECT(GustTrap, Trap)
public:
    void Ctor();

    void Update() override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;

    float slowTimer;
    float slowInterval;
    float slowDuration;
    float slowFactor;
};

class SlamTrap : public Trap
{
    PRAVIK_OBJECT(SlamTrap, Trap)
public:
    static constexpr const char* kSquashRoutine = "SquashRoutine";

    void Ctor() { Trap::Ctor(); }

    // Every unit under it that is not falling, whatever its side, corpses too.
    List<Unit*>* GetTargetsInArea() override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    pravik::Routine SquashRoutine();
};

class SlowFieldTrap : public Trap
{
    PRAVIK_OBJECT(SlowFieldTrap, Trap)
public:
    void Ctor();

    void Update() override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;

    float slowDuration;
    float slowFactor;
};

class BlastTrap : public Trap
{
    PRAVIK_OBJECT(BlastTrap, Trap)
public:
    static constexpr float kStunSeconds = 2.5f;
    static constexpr const char* kBlastSound = "ice_1";

    void Ctor();

    void Update() override;
    void Reload() override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    void SpeedBoost(float scale, float seconds) override;
    float GetChargeFraction();
    float GetChargeTimeLeft();

    TavroEngine::GameObject* spinner;
    float spinSpeed;
    float chillDuration;
    float chillSpeed;
    float chillAction;
    float chargeTime;
    float charge;
    bool charging;
};

} // namespace game
