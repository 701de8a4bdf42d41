#pragma once
// The units that explode when they die an ordinary death (reason 0):
// ExplodingUnit walks its route and also dies when a trap throws it against
// a barricade; BomberUnit looks for a barricade it can see within reach,
// marks it with a warning, walks to it and blows itself up there. A blast
// hurts the ground units near it (the bomber's also throws them) and wears
// down the barricades near it.
#include "game/units/Unit.h"

namespace TavroEngine
{
class Collision2D;
}

namespace game
{

class Barricade;

class ExplodingUnit : public Unit
{
    PRAVIK_OBJECT(ExplodingUnit, Unit)
public:
    void Ctor() { Unit::Ctor(); }
    void OnCollisionEnter2D(TavroEngine::Collision2D* collision);
    void OnKilled(int32_t reason) override;
};

class BomberUnit : public Unit
{
    PRAVIK_OBJECT(BomberUnit, Unit)
public:
    // The tag a barricade's game object carries (the game's tags are the engine's own).
    static constexpr const char* kBarricadeTag = "Finish";
    // The icon over a bomber that has chosen its barricade.
    static constexpr const char* kTargetIcon = "icon_bomb";
    static constexpr int32_t kMarkerType = 2;
    static constexpr float kMarkerSeconds = 1.3f;
    static constexpr float kIconSeconds = 1.2f;
    static constexpr float kSearchPeriod = 0.5f;
    static constexpr float kSearchRadius = 0.48f;
    static constexpr float kSightRadius = 0.03f;
    static constexpr float kBlowUpReach = 0.2f;

    void Ctor();
    void Start();
    void WalkRoute(Tile* tile) override;
    void OnKilled(int32_t reason) override;
    pravik::Routine BarricadeSearchRoutine();

    Barricade* targetBarricade;                       // may be null
    TavroEngine::Collider2D* targetBarricadeCollider; // may be null
    int32_t markerId;                                 // -1: none yet

private:
    // Whether a thin circle cast from the bomber toward the collider meets it first.
    bool CanSee(TavroEngine::Collider2D* collider);
    void DropTarget();
};

} // namespace game
