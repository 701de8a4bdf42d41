#pragma once
// Tile: one board cell, a game behaviour the field manager makes from the
// tile prefab of its kind (which brings the kind and the two walkability
// flags) and places at the cell's centre.
#include <cstdint>

#include "game/battle/board/GameBehaviour.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Rect.h"
#include "platform/pravik/Array.h"

namespace game
{

class Trap;

class Tile : public GameBehaviour
{
    PRAVIK_OBJECT(Tile, GameBehaviour)
public:
    // Kinds a tile prefab gives; 9 until set.
    static constexpr int32_t kFloor = 0, kWall = 1, kAbyss = 2, kExitGround = 3, kObstacle = 5, kRail = 6,
                             kSpikedWall = 7, kUnset = 9;

    void Ctor();

    int32_t get_Row() { return row; }
    int32_t get_Col() { return col; }
    // Each moves the tile to the cell's centre along its axis.
    void set_Row(int32_t value);
    void set_Col(int32_t value);
    int32_t get_CellKey();
    int32_t get_Facing() { return facing; }
    void set_Facing(int32_t value) { facing = value; }
    int32_t get_RailEndMark() { return railEndMark; }
    void set_RailEndMark(int32_t mark) { railEndMark = mark; }

    // Walkable for the unit class (despite the name): the ground flag, or the
    // flying flag for a flying unit.
    bool IsBlocked(bool flying) { return walkableGround != 0 || (walkableFlying != 0 && flying); }
    bool IsOpen() { return (walkableGround != 0 || walkableFlying != 0) && !isEntrance; }
    bool IsOpenFloor() { return !isEntrance && (kind == kFloor || kind == kRail); }
    bool IsRailOrRailEnd() { return kind == kRail || railEndMark != 0; }
    bool IsSolidForEdges();
    bool IsWallOrEntrance() { return kind == kWall || isEntrance; }
    // The pull toward the cell's centre of a unit sunk to height (below 0)
    // over a pit whose floor lies below 0: the deeper, the stronger, but for
    // the sides pitOpenSides switches off. Zero otherwise.
    TavroEngine::Vector2 GetPitPull(TavroEngine::Vector2 point, float height);

    int32_t row;
    int32_t col;
    int32_t kind;
    uint8_t walkableGround; // cleared while a blocking trap stands here
    uint8_t walkableFlying;
    bool isEntrance;
    int32_t entranceNumber;      // -1 for none
    int32_t entranceNumberAlias; // the same number, kept twice
    bool isExit;
    int32_t exitNumber; // -1 for none
    bool noBuild;
    bool isExitZone;
    int32_t pitIndex;    // -1 outside a sacrificial pit
    int32_t railEndMark; // 0 none, 1 start, 2 end
    int32_t facing;      // spiked walls: 0 down, 1 left, 2 up, 3 right
    TavroEngine::GameObject* decoration;
    pravik::Object* wallCollider; // the box that covers the cell, when it is solid
    Trap* occupant;
    Trap* secondTrap;
    Trap* attachedTrap;
    bool isPit;                        // a unit that lands on its floor dies
    float floorHeight;                 // 0; below 0 for pits
    bool hasEdgeWall;                  // a thin wall strip runs along one side
    TavroEngine::Rect edgeWallRect;    // that strip in board units
    pravik::Array<bool>* pitOpenSides; // [down, right, up, left] switched off; a missing entry pulls
};

} // namespace game
