#pragma once
// GridPathFinder: a search over a registered grid of board tiles from a
// start cell to a target cell, eight steps a cell, ordered by the cost of a
// node's last step plus a Manhattan estimate. The step cost is not summed
// along the path, so the estimate leads and the result is a short path, not
// a cheapest one. The grid's own size bounds the search.
#include <cstdint>

#include "game/board/HeapQueue.h"
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class Tile;

// One visited cell; the parent chain leads back to the start.
class GridPathNode final : public pravik::Object
{
    PRAVIK_OBJECT(GridPathNode, pravik::Object)
public:
    void Ctor(int32_t row, int32_t column, Tile* tile, int32_t stepCost, int32_t estimate,
              GridPathNode* parent);

    // -1 when this node's step cost + estimate is smaller, 1 when larger.
    int32_t CompareTo(GridPathNode* other)
    {
        const int32_t own = stepCost + estimate;
        const int32_t theirs = pravik::NotNull(other)->stepCost + other->estimate;
        return own < theirs ? -1 : (own > theirs ? 1 : 0);
    }

    int32_t row;
    int32_t column;
    Tile* tile;
    int32_t stepCost; // of the last step only: 10 straight, 14 diagonal
    int32_t estimate;
    GridPathNode* parent; // none at the start
};

class GridPathFinder final : public pravik::Object
{
    PRAVIK_OBJECT(GridPathFinder, pravik::Object)
public:
    using Grid = System::Collections::Generic::List<System::Collections::Generic::List<Tile*>*>;

    static constexpr int32_t kStraightCost = 10;
    static constexpr int32_t kDiagonalCost = 14;

    // grid[row][column]; a cell can be entered when its tile is walkable.
    static void SetGrid(Grid* grid);
    static void ClearGrid();

    // The target's node, or none: no grid, a start or target off the grid or
    // not walkable at the start, or a target that cannot be reached. A start
    // that is the target gives the start's own node.
    static GridPathNode* FindPath(int32_t startRow, int32_t startColumn, int32_t targetRow,
                                  int32_t targetColumn);
    static int32_t Estimate(int32_t row, int32_t column, int32_t targetRow, int32_t targetColumn);

    // The step table, straight steps first (the order breaks ties).
    static const int32_t kRowSteps[8];
    static const int32_t kColumnSteps[8];

    static Grid* s_Grid;
    static HeapQueue<GridPathNode*>* s_Open; // scratch of the last search
    static pravik::Array<bool>* s_Closed;
};

} // namespace game
