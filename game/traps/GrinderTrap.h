#pragma once
// GrinderTrap: spinning blades that chew every unit in the area once per
// cooldown, heat up with the damage they deal and overheat at the limit;
// overheated, the grinder stops until it has cooled for a fixed time. It
// runs its own three-state cycle in place of the base's firing cycle. From
// tier 3 a kill sprays a long burst of projectiles.
#include "game/traps/Trap.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class GrinderTrap : public Trap
{
    PRAVIK_OBJECT(GrinderTrap, Trap)
public:
    static constexpr int32_t kIdle = 0, kGrinding = 1, kOverheated = 2;
    static constexpr float kSmallBite = 20.0f;
    static constexpr int32_t kBurstPrefab = 7;
    static constexpr const char* kBurstRoutine = "KillBurstRoutine";
    static constexpr const char* kPartIdleClip = "idle";
    static constexpr const char* kPartOverheatClip = "overheat";
    static constexpr const char* kPartSpriteFormat = "grinder_part{0}_{1}";

    void Ctor();

    void Update() override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    // 0 with no heat limit.
    float GetHeatFraction() { return maxHeat > 0.0f ? heat / maxHeat : 0.0f; }
    void SetState(int32_t newState);
    void PlayIdleParts();
    void PlayOverheatParts();
    pravik::Routine KillBurstRoutine();

    TavroEngine::Transform* bladeA;
    TavroEngine::Transform* bladeB;
    TavroEngine::GameObject* partSpriteA;
    TavroEngine::GameObject* partSpriteB;
    TavroEngine::GameObject* partSpriteC;
    px2dSpriteAnimator* extraAnimatorA;
    px2dSpriteAnimator* extraAnimatorB;
    int32_t state;
    float spin;
    float heat;
    float maxHeat;
    float coolRate;
    float overheatTime;
    float overheatTimer;
    float spinUp;
    float maxSpin;
    float spinDown;
    float joltSpin;
    float joltTimer;
    bool hasExtraParts;
    int32_t killCounter;
    float coolFactor;
    bool bursting;
    int32_t burstShots; // projectiles the running or last burst fired

private:
    void Grind();
    void SetPartSprites(int32_t tier, bool allParts);
    void BurstWave(int32_t shots, bool first);
};

} // namespace game
