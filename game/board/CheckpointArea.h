#pragma once
// CheckpointArea: the cells of one checkpoint's mask, its mark cell ("!")
// and the working target the walking fields lead a route's units to first.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class Route;
class Tile;

class CheckpointArea : public pravik::Object
{
    PRAVIK_OBJECT(CheckpointArea, pravik::Object)
public:
    // The mask has the board text's shape: "1" outside, "!" the mark cell.
    void Ctor(System::Collections::Generic::List<System::String*>* mask, Route* usedBy);

    bool Contains(int32_t row, int32_t col);
    // The mark cell when the route's end reaches it walking inside the area;
    // else the area's farthest reached cell (the first of equal ones), or
    // none. An area without a mark cell raises InvalidOperationException.
    // The board's areas are route zones, which resolve as their own rule says.
    virtual void ResolveTarget();

    System::Collections::Generic::HashSet<int32_t>* cells;
    Tile* markTile; // null when the mask has no "!"
    Tile* target;
    Route* route;
};

} // namespace game
