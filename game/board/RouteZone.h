#pragma once
// RouteZone: the cells one route of the level is confined to, read from a
// small character map of the level data, with its anchor cell and the cell
// that now serves as the route's goal inside it. It is the board's
// checkpoint area seen from the battle: the board's distance maps restrict
// themselves to it through Contains.
//
// Map: rows of equal length, the last row board row 0; '1' is outside, every
// other character inside, '!' the anchor (the last one read wins, reading
// rows from 0 upward, columns rightward). A map with no rows, ragged rows or
// 256 columns or more is refused with a logged error.
#include <cstdint>

#include "game/board/CheckpointArea.h"

namespace game
{

class RouteZone final : public CheckpointArea
{
    PRAVIK_OBJECT(RouteZone, CheckpointArea)
public:
    static constexpr int32_t kMaxColumns = 256;

    // A refused map leaves the zone empty, without anchor, and refused set.
    void Ctor(System::Collections::Generic::List<System::String*>* rows, Route* owner);
    // The zone, or null when its map is refused.
    static RouteZone* Create(System::Collections::Generic::List<System::String*>* rows, Route* owner);

    // The key of (row, column): row x 256 + column.
    static int32_t Key(int32_t row, int32_t col) { return row * 256 + col; }
    Tile* get_Anchor() { return markTile; }
    Tile* get_Target() { return target; }
    // The anchor while the route's seeds reach it inside the zone; else the
    // farthest reached zone cell (the first of equals), or null.
    void UpdateTarget();
    // The board resolves its areas' targets whenever it recomputes its
    // walking fields: a zone's is its UpdateTarget.
    void ResolveTarget() override { UpdateTarget(); }

    bool refused;

private:
    static bool Check(System::Collections::Generic::List<System::String*>* rows);
};

} // namespace game
