#pragma once
// Trap: the base of every trap kind the player or the level places. The
// board instantiates the kind's prefab, turns it to a direction and calls
// its placement hook; from then on the trap lives by itself: it loads,
// waits for an invader in its trigger area, fires, plays its activation
// after a delay and reloads after its cooldown. Tiers bought with gold add
// their bonuses, player research scales its cooldown and damage once, and
// its sale value follows what was invested. The two areas are rectangles
// relative to the trap, authored facing down at twice their size.
#include <cstdint>

#include "game/board/GameBehaviour.h"
#include "game/data/GameEnums.h"
#include "managed/engine/core/Component.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Collider2D;
}

namespace game
{

class Tile;
class TrapInfo;
class Unit;
class RangeIndicator;
class Projectile;
class px2dSpriteAnimator;
class px2dAnimClip;

class Trap : public GameBehaviour
{
    PRAVIK_OBJECT(Trap, GameBehaviour)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;

    // The clips every kind's library carries (a tier's clips are named by
    // the tier format from these), the research keys of the upgrade records
    // and the pool projectiles are spawned from.
    static constexpr const char* kIdleClip = "idle";
    static constexpr const char* kActivationClip = "activate";
    static constexpr const char* kReloadClip = "reload";
    static constexpr const char* kTierClipFormat = "{0}_{1}";
    static constexpr const char* kCooldownResearchKey = "cooldown";
    static constexpr const char* kDamageResearchKey = "damage";
    static constexpr const char* kPriceResearchKey = "price";
    static constexpr const char* kSpeedBoostRoutine = "SpeedBoostRoutine";
    static constexpr const char* kProjectilePool = "Projectiles";
    static constexpr float kAreaScale = 0.5f;
    static constexpr int32_t kInvaderSide = 1;
    static constexpr int32_t kRangeIndicatorPrefab = 0;

    void Ctor();

    // The virtual operations, in slot order.
    virtual void Start();
    virtual void ApplyUpgrades();
    virtual void Update();
    virtual bool CanReceivePositionInput() { return true; }
    virtual bool get_IsReady() { return isReady; }
    virtual bool HasTargetInArea();
    virtual List<Unit*>* GetTargetsInArea();
    virtual void Reload();
    virtual void OnAnimationCompleted(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip);
    virtual void OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t) {}
    virtual void AfterPlaced() {}
    virtual void OnPositionInput(TavroEngine::Vector2) {}
    virtual void OnPlaced(Tile* placedOn);
    virtual Projectile* SpawnProjectile(int32_t prefabId, TavroEngine::Vector2 offset, int32_t extra);
    virtual void OnTierChanged(int32_t, int32_t) {}
    // The removal hook: the board calls it right before it destroys the
    // trap, and the engine again when the object goes; both are harmless.
    virtual void OnDestroy();
    virtual void RefreshArea();
    virtual void SpeedBoost(float scale, float seconds);
    virtual void Disable(float seconds);
    // Board-watching kinds: a barricade came or went nearby.
    virtual void Refresh() {}
    // A unit this trap holds (a barracks' raised units) has died; the trap
    // drops it. Nothing in the base.
    virtual void ReleaseUnit(Unit*) {}
    // A unit's skill hurts the trap; the kinds with hit points override it.
    virtual void TakeDamage(float) {}

    int32_t get_Direction() { return direction; }
    int32_t get_Tier() { return tier; }
    int32_t get_Invested() { return invested; }
    void set_Invested(int32_t gold) { invested = gold; }
    float get_CooldownScale() { return cooldownScale; }
    bool get_IsPrebuilt() { return isPrebuilt; }
    void set_IsPrebuilt(bool prebuilt) { isPrebuilt = prebuilt; }
    float get_DisableTimer() { return disableTimer; }
    void set_DisableTimer(float seconds) { disableTimer = seconds; }
    bool get_UsesPositionInput();
    bool get_IsDisabled() { return disableTimer > 0.0f; }
    void MarkFree() { isFree = true; }

    float GetEffectiveCooldown() { return cooldown * cooldownScale; }
    // 0 at a timer of exactly 0 or a cooldown of 0 or less; never negative.
    float GetCooldownFraction();
    int32_t GetSellValue();
    void SetTier(int32_t newTier);
    // The clip, or the tier's own clip above tier 0.
    void PlayAnimation(System::String* clipName);
    void PlayAnimation(const char* clipName) { PlayAnimation(System::String::New(clipName)); }
    void CreateIndicator();
    void UpdateIndicator();

    // Firing: the sound, the countdown, then the delayed activation.
    void Fire();
    pravik::Routine ActivationRoutine();
    pravik::Routine SpeedBoostRoutine(float seconds);
    // Turns the areas to the direction (0 down, 1 left, 2 up, 3 right) and
    // the trap about z; other values change nothing but the direction.
    void SetDirection(int32_t newDirection);
    // Stops each coordinate at the far edge of the last walkable cell
    // (pits count) it reaches into along its axis.
    void ClampAreaToWalkable(TavroEngine::Vector2& a, TavroEngine::Vector2& b);
    Projectile* SpawnProjectileSpread(int32_t prefabId, TavroEngine::Vector2 offset, float spread);
    Projectile* SpawnPooledProjectileSpread(int32_t prefabId, TavroEngine::Vector2 offset, float spread);
    // The offset turned by the direction, as projectiles start.
    TavroEngine::Vector2 TurnOffset(TavroEngine::Vector2 offset);
    // The units the trigger area holds that are neither dead nor falling.
    template <typename Visit> void VisitTargets(Visit visit);
    // The colliders overlapping the area between the two board points on the
    // mask, shallowest first, in areaHits[0, count): the array is kept and
    // grows until one query holds them all.
    int32_t QueryArea(TavroEngine::Vector2 a, TavroEngine::Vector2 b, int32_t mask);
    // The unit of the collider the query found at `index`: the one the
    // last queries found on it while that unit still lives, else the
    // collider's own lookup (then remembered).
    Unit* UnitOfHit(TavroEngine::Collider2D* hit, uint32_t index);

    px2dSpriteAnimator* animator;
    float cooldown;
    float cooldownTimer;
    bool isActivating;
    TavroEngine::Vector2 triggerCornerA;
    TavroEngine::Vector2 triggerCornerB;
    TavroEngine::Vector2 rangeCornerA;
    TavroEngine::Vector2 rangeCornerB;
    bool clampToWalkable;
    bool areasSaved;
    TavroEngine::Vector2 savedTriggerCornerA;
    TavroEngine::Vector2 savedTriggerCornerB;
    TavroEngine::Vector2 savedRangeCornerA;
    TavroEngine::Vector2 savedRangeCornerB;
    float activationDelay;
    bool autoFire;
    bool isReady;
    System::String* buildSound;
    System::String* fireSound;
    System::String* activationSound;
    TrapType kind;
    Tile* tile;
    int32_t direction;
    TavroEngine::Component* mountCollider;
    int32_t targetLayers; // 1 ground, 2 flying, other values both
    float rotation;
    TrapInfo* info;
    int32_t tier;
    int32_t invested;
    float damageBonus;
    int32_t sourceKind;
    float cooldownScale;
    bool isFree;
    bool hideIndicator;
    RangeIndicator* indicator;
    bool upgradesApplied;
    bool isPrebuilt;
    float disableTimer;
    bool watchesBoard; // refreshed when barricades change nearby
    // Pairs (collider, its unit) the area queries found, slot i for the
    // i-th collider found: the same units stand in an area frame after
    // frame, so their lookup is a comparison.
    pravik::Array<TavroEngine::Component*>* unitCache;
    pravik::Array<TavroEngine::Collider2D*>* areaHits;

    // The stage clock at the latest activation of any trap.
    static float lastActivationTime;
};

// BarracksTrap: raises defending units on a rally cell the player chooses
// next to it. While fewer than its maximum are alive it keeps firing and
// puts one new unit on the rally cell per activation; a new rally cell or
// the barracks' removal kills them all.
class BarracksTrap : public Trap
{
    PRAVIK_OBJECT(BarracksTrap, Trap)
public:
    static constexpr int32_t kDismissed = 4; // the death of units sent away
    static constexpr float kRallySpread = 0.08f;
    static constexpr int32_t kRallyMarkerEffect = 9; // shown on the chosen rally cell

    void Ctor();

    int32_t GetUnitCount() { return units->get_Count(); }
    void OnPositionInput(TavroEngine::Vector2 point) override;
    bool get_IsReady() override;
    bool HasTargetInArea() override { return true; }
    void OnAnimationEvent(px2dSpriteAnimator* clipAnimator, px2dAnimClip* clip, int32_t frame) override;
    void ReleaseUnit(Unit* unit) override;
    void OnDestroy() override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;
    void RemoveAllUnits();
    // The unit raised on the rally cell, or null.
    Unit* RaiseUnit();

    int32_t unitKind;
    int32_t maxUnits;
    Tile* rallyTile;
    List<Unit*>* units;
};

} // namespace game
