#pragma once
// WanderingUnit: a unit that ignores routes and targets. It alternates short
// pauses with short walks in random directions, each walk turning more than
// 90 degrees away from the last. The crusher trap leaves one where it
// destroys a weak unit and may prime it: a primed wanderer explodes when it
// starts its third or fourth walk, or at once when a trap kills it. A
// class-wide count tracks how many wanderers are alive.
#include "game/units/Unit.h"

namespace TavroEngine
{
class Collision2D;
}

namespace game
{

class WanderingUnit : public Unit
{
    PRAVIK_OBJECT(WanderingUnit, Unit)
public:
    static constexpr int32_t kBarricadeLayer = 14;
    static constexpr int32_t kExplosionOrder = 12;
    static constexpr float kBlastRadius = 0.36f;
    static constexpr float kBlastDamage = 2.0f;

    void Ctor() { Unit::Ctor(); }
    void Start();
    void Prime();
    void UpdateGuarding() override;
    void WalkRoute(Tile* tile) override;
    void OnCollisionEnter2D(TavroEngine::Collision2D* collision);
    void OnKilled(int32_t reason) override;
    Vector2 PickDirection(float degrees);
    void SetWanderTarget(Vector2 direction);
    bool get_IsPrimed() { return primeLimit != 0; }

    static int32_t get_Population() { return s_Population; }
    static void set_Population(int32_t value) { s_Population = value; }

    float wanderTimer; // seconds left of the pause or the walk
    Vector2 lastWanderDirection;
    int32_t primeLimit; // 0: not primed; else the walk that sets it off
    int32_t walkCount;  // walks started while primed
    Vector2 wanderTarget;

    static int32_t s_Population;
};

} // namespace game
