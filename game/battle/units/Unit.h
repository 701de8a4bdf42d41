#pragma once
// UnitBase and Unit as the board spawns them: the unit-like base with its two
// virtual operations, and a unit's route, route start marker and spawn point.
// Movement, AI, conditions and damage belong to the units themselves.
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

    // Damage type 0 physical, 1 magic; nothing happens in the base.
    virtual void TakeDamage(int32_t damageType, int32_t flag, float amount, int32_t attackerId);
    virtual bool IsDead() { return false; }
};

class Unit : public UnitBase
{
    PRAVIK_OBJECT(Unit, UnitBase)
public:
    void Ctor();

    void SetSpawnPoint(float x, float y) { spawnPoint = TavroEngine::Vector2(x, y); }

    int32_t side;    // 1 after construction
    int32_t routeId; // -1 until the board sets it
    int32_t routeStartMarker;
    TavroEngine::Vector2 spawnPoint;
};

} // namespace game
