#pragma once
// Barricade: the blocking trap kind. It never fires: placed on a cell it
// closes the cell, so the invaders' routes go round it, and it takes hits
// from the units that attack it until its durability runs out; then it
// breaks and frees the cell. Its tiers only raise (and refill) its
// durability; the last makes it the cell's permanent blocking object.
#include "game/traps/Trap.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class HealthBar;

class Barricade : public Trap
{
    PRAVIK_OBJECT(Barricade, Trap)
public:
    static constexpr const char* kDamageClipFormat = "damaged_{0}";
    static constexpr const char* kGraceRoutine = "GraceRoutine";
    static constexpr float kRepairGrace = 1.5f;
    static constexpr int32_t kUnbreakableKindA = 25;
    static constexpr int32_t kUnbreakableKindB = 29;
    static constexpr int32_t kAttackMarkerType = 1;
    static constexpr float kAttackMarkerSeconds = 3.0f;
    // The trail a standing barricade sends from the first route's start
    // cells, fast, to show the way the invaders now take.
    static constexpr int32_t kShownRoute = 0;
    static constexpr int32_t kWayTrailPrefab = 1;
    static constexpr int32_t kWayTrailMode = 1;

    void Ctor();

    void Hit(int32_t amount);
    void Repair(bool withGrace);
    void StartGrace(float seconds);
    void RefreshDamageLook();
    void ShowHealthBar();
    // Durability over its maximum, shown as 0.1 (none) to 0.91 (whole).
    float GetHealthFill();

    void Start() override;
    void Update() override;
    void Reload() override { isReady = true; }
    void OnPlaced(Tile* placedOn) override;
    void OnTierChanged(int32_t newTier, int32_t oldTier) override;

    pravik::Routine GraceRoutine(float seconds);

    TavroEngine::GameObject* healthBarPrefab;
    int32_t maxDurability;
    int32_t durability;
    bool destroyed;
    int32_t markerId;
    HealthBar* healthBar;
    bool invulnerable;

private:
    // Broken: the pieces fly and the board frees the cell (both slots).
    void Break();
    void ShowNewWay();
};

} // namespace game
