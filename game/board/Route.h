#pragma once
// Route: one route of the board: the markers its route string names and the
// cells that start and end it. Routes are numbered by a counter the game flow
// resets whenever it leaves or restarts a level, so a level's routes are 0, 1,
// 2, ... in document order.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class Tile;

class Route final : public pravik::Object
{
    PRAVIK_OBJECT(Route, pravik::Object)
public:
    // The next number of the counter.
    void Ctor();
    void Ctor(int32_t routeNumber);

    static void ResetCounter() { s_Counter = 0; }

    int32_t number;
    int32_t startMarker; // -1 when missing
    int32_t checkpoint;  // -1 when missing
    int32_t endMarker;   // -1 when missing
    System::Collections::Generic::List<Tile*>* startTiles;
    System::Collections::Generic::List<Tile*>* endTiles;

    static int32_t s_Counter;
};

// One cell of the distance computation.
class PathNode final : public pravik::Object
{
    PRAVIK_OBJECT(PathNode, pravik::Object)
public:
    static constexpr int32_t kUnreachable = 65536;

    void Ctor(int32_t startDistance) { distance = startDistance; }
    void Reset()
    {
        distance = kUnreachable;
        blockedA = blockedB = blockedAll = 0;
    }

    int32_t distance; // walking cost to the nearest target
    int32_t blockedA; // non-walkable cells of the first opposite pair of neighbours
    int32_t blockedB; // of the second pair
    int32_t blockedAll;
};

} // namespace game
