#pragma once
// BountyTrap marks the units in its area; a marked unit's death sends a
// reward back to the trap (a flying pickup that the trap collects as its
// IPickupTarget), which pays the player gold. CrusherTrap seizes one
// unit per activation: a strong unit takes a fixed 100 damage, a weak one is
// destroyed on the spot and replaced by a spawned object.
#include "game/plugins/pooling/PickupFlyer.h"
#include "game/traps/Trap.h"

namespace game
{

class BountyTrap : public Trap, public IPickupTarget
{
    PRAVIK_OBJECT(BountyTrap, Trap)
public:
    static constexpr int32_t kMarkCondition = 7;
    static constexpr float kMarkSeconds = 1.0f;
    static constexpr const char* kGoldTextFormat = "+{0}";
    static constexpr const char* kRewardSounds = "coin";

    void Ctor();

    void Update() override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    bool HasTargetInArea() override;
    List<Unit*>* GetTargetsInArea() override;
    // The reward of a marked unit's death has reached the trap.
    void PayReward();

    // The reward flies to the trap's position and pays on arrival while the
    // trap still stands.
    TavroEngine::Vector2 GetPickupPosition() override { return get_Position(); }
    bool IsPickupTargetAlive() override { return TavroEngine::Object::op_Implicit(this); }
    void ReceivePickup() override { PayReward(); }

    int32_t reward;
    int32_t earned;

private:
    // The base's query, with falling units too from tier 3.
    template <typename Visit> void VisitMarkable(Visit visit);
};

class CrusherTrap : public Trap
{
    PRAVIK_OBJECT(CrusherTrap, Trap)
public:
    static constexpr float kStrongHP = 100.0f;
    static constexpr float kCrushDamage = 100.0f;
    static constexpr int32_t kCrushDeath = 6;
    static constexpr int32_t kCrushChipsLeast = 5, kCrushChipsMost = 6;
    static constexpr float kSpotOffsets[4][2] = {
        {0.11f, -0.11f}, {-0.11f, -0.11f}, {0.04f, -0.11f}, {-0.04f, -0.11f}};

    void Ctor();

    void AfterPlaced() override;
    bool HasTargetInArea() override;
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    // Kinds the crusher never seizes.
    static bool IsSpared(int32_t kind) { return kind == 24 || kind == 25 || kind == 29; }
    // The unit seized, or null.
    Unit* Crush();

    int32_t spawnId;
    bool convertSpawn;
    TavroEngine::Vector2 spotA;
    TavroEngine::Vector2 spotB;
    TavroEngine::Vector2 spotC;
    TavroEngine::Vector2 spotD;
    Unit* lastSpawn; // what the last weak unit was replaced by
};

} // namespace game
