#pragma once
// ChainLightningTrap: strikes the unit nearest to it with lightning that
// jumps on from unit to unit. It only sees units a ray from it reaches past
// the blocking layer, gathers charges its sprite shows, and at tier 4 burns
// everything in its area a little every 0.3 s.
#include "game/traps/Trap.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class ChainLightningTrap : public Trap
{
    PRAVIK_OBJECT(ChainLightningTrap, Trap)
public:
    static constexpr int32_t kBlockingMask = 16384;
    static constexpr int32_t kChainMask = 32768 | 262144; // ground and flying units
    static constexpr float kChainReach = 0.8f;
    static constexpr int32_t kMaxCharges = 5;
    static constexpr const char* kChargeUpClip = "charge_up";
    static constexpr const char* kChargedClip = "charged";
    static constexpr const char* kChargeSound = "lightning_charge";
    static constexpr const char* kStrikeSound = "lightning_strike";
    static constexpr const char* kSpriteFormat = "{0}{1}";
    static constexpr const char* kGlowRoutine = "GlowRoutine";

    void Ctor();

    void Start() override;
    void AfterPlaced() override;
    void Update() override;
    bool HasTargetInArea() override;
    List<Unit*>* GetTargetsInArea() override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void OnAnimationCompleted(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip) override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    void OnChargeEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame);
    // The strike: the nearest seen unit, then the chain; the units hit.
    List<Unit*>* Strike();
    // A ray from the trap reaches the unit past the blocking layer.
    bool CanSee(Unit* unit);
    pravik::Routine GlowRoutine();
    // One bolt's damage to a victim.
    // A bolt from the trap (from null) or from the last victim to the victim.
    virtual void Bolt(Unit* from, Unit* victim);

    px2dSpriteAnimator* bodyAnimator;
    TavroEngine::GameObject* glow;
    int32_t charges;
    System::String* spritePrefix;
    float chargeTimer;
    float chargeInterval;
    int32_t chainLength;
    bool started;
    float sparkTimer;
    float auraTimer;

private:
    template <typename Visit> void VisitSeen(bool invadersOnly, Visit visit);
};

} // namespace game
