#pragma once
// UnitBase and Unit as the board and the traps reach them: the damageable
// base with its virtual operations, and a unit's side, route, spawn point,
// AI state, measured speed and fall, with its death. Movement, AI,
// conditions and damage belong to the units themselves.
#include <cstdint>

#include "game/battle/board/GameBehaviour.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class UnitBase : public GameBehaviour
{
    PRAVIK_OBJECT(UnitBase, GameBehaviour)
public:
    void Ctor() { GameBehaviour::Ctor(); }

    // Damage type 0 physical, 1 magic; the source is -1 for none, 0-999 a
    // trap kind, unit kind + 2000 a unit. Nothing happens in the base.
    virtual void TakeDamage(int32_t damageType, int32_t hitKind, int32_t sourceId, float amount);
    virtual bool get_IsDead() { return false; }
};

class Unit : public UnitBase
{
    PRAVIK_OBJECT(Unit, UnitBase)
public:
    static constexpr int32_t kDeadState = 6;

    void Ctor();

    bool get_IsDead() override { return state == kDeadState; }
    int32_t get_State() { return state; }
    // The speed measured over the last frame, in board units per second.
    float get_Speed() { return measuredSpeed; }
    bool get_IsFalling() { return falling; }
    // Ends the unit's life for the reason (0-7); nothing when it is dead.
    void Kill(int32_t reason);

    void SetSpawnPoint(float x, float y) { spawnPoint = TavroEngine::Vector2(x, y); }

    int32_t side;    // 0 defender, 1 invader (after construction)
    int32_t routeId; // -1 until the board sets it
    int32_t routeStartMarker;
    TavroEngine::Vector2 spawnPoint;
    int32_t state; // AI state 0-12; 6 dead
    float measuredSpeed;
    bool falling;
    int32_t deathReason; // the reason of the kill, -1 while alive
};

} // namespace game
