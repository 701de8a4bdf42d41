#pragma once
// WhirlingBladeTrap: pops a blade out of the floor when it activates, throws
// the units on it aside, spins for a fixed time and sinks again. While it
// spins every ground unit touching it is knocked away, and once it turns
// fast enough it cuts too; each cut costs the blade speed. At tier 3 the
// cuts bleed; at tier 4 the spinning blade throws salvos in four directions.
#include "game/traps/Trap.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class WhirlingBladeTrap : public Trap
{
    PRAVIK_OBJECT(WhirlingBladeTrap, Trap)
public:
    static constexpr float kReach = 0.13f;
    static constexpr int32_t kGroundMask = 32768;
    static constexpr float kCutCost = 1000.0f;
    static constexpr int32_t kSalvoPrefab = 1;
    static constexpr float kSalvoSmokeSpeed = 2.5f;
    static constexpr float kRadiansToDegrees = 57.29578f;
    static constexpr const char* kSequenceRoutine = "BladeSequenceRoutine";
    static constexpr const char* kClosingClip = "closing";
    static constexpr const char* kSalvoSound = "arrow_1";
    static constexpr const char* kPartSpriteFormat = "blade_part{0}_{1}";

    void Ctor();

    void AfterPlaced() override;
    bool get_IsReady() override { return isReady && !busy; }
    void Update() override;
    void Disable(float seconds) override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    void StartSequence(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame);
    pravik::Routine BladeSequenceRoutine();
    // Knocks away (and above the cut speed cuts) the ground units touching it.
    void CheckContacts();
    void FireSalvo(float angle);

    TavroEngine::GameObject* housing;
    TavroEngine::GameObject* rim;
    TavroEngine::Transform* blade;
    float spinDuration;
    bool spinning;
    bool busy;
    float cutSpeed;
    float maxSpin;
    float spinUp;
    float spin;
    float contactInterval;
    float contactTimer;
    float shotInterval;
    float shotTimer;
    float spinTimeLeft;

private:
    void ScaleParts(float scale);
    void ScaleParts(float housingScale, float rimScale);
};

} // namespace game
