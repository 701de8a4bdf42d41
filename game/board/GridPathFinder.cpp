/*
 * Searches a grid of tiles for a walkable route between two cells, moving in eight directions.
 * SetGrid must supply the grid before FindPath runs. FindPath expands one node at a time, queues
 * its walkable neighbours and takes the next node from the queue until a neighbour is the target.
 * The result is the target's node, and following its parents leads back to the start. The grid,
 * queue and closed table are static, so searches share them and must not overlap.
 */
#include "game/board/GridPathFinder.h"

#include <algorithm>
#include <cstdlib>

#include "game/board/HeapQueue.h"
#include "game/board/Tile.h"
#include "managed/engine/core/Debug.h"

namespace game
{

GridPathFinder::Grid* GridPathFinder::s_Grid = nullptr;
HeapQueue<GridPathNode*>* GridPathFinder::s_Open = nullptr;
pravik::Array<bool>* GridPathFinder::s_Closed = nullptr;
// Read with kColumnSteps at the same index: entries 0 to 3 are straight steps and 4 to 7 diagonal
// ones. Index 5, for example, is row -1, column +1. The two tables must be reordered together.
const int32_t GridPathFinder::kRowSteps[8] = {1, 0, -1, 0, 1, -1, -1, 1};
const int32_t GridPathFinder::kColumnSteps[8] = {0, 1, 0, -1, 1, 1, -1, -1};

void GridPathNode::Ctor(int32_t nodeRow, int32_t nodeColumn, Tile* nodeTile, int32_t nodeStepCost,
                        int32_t nodeEstimate, GridPathNode* nodeParent)
{
    row = nodeRow;
    column = nodeColumn;
    tile = nodeTile;
    stepCost = nodeStepCost;
    estimate = nodeEstimate;
    parent = nodeParent;
}

void GridPathFinder::SetGrid(Grid* grid)
{
    s_Grid = grid;
}

void GridPathFinder::ClearGrid()
{
    s_Grid = nullptr;
}

// Ten per row and per column apart: from (2, 3) to (5, 1) it is 10 * (3 + 2) = 50. Diagonal steps
// are not taken into account.
int32_t GridPathFinder::Estimate(int32_t row, int32_t column, int32_t targetRow, int32_t targetColumn)
{
    return 10 * (std::abs(row - targetRow) + std::abs(column - targetColumn));
}

namespace
{
// The tile of a cell inside the grid's own rows and columns, or none.
Tile* GridPathFinderTileAt(GridPathFinder::Grid* grid, int32_t row, int32_t column)
{
    // Rows may be missing or differ in length, so the column is checked against its own row's
    // count. The search relies on this to step off the edges freely.
    if (row < 0 || column < 0 || row >= grid->get_Count())
        return nullptr;
    System::Collections::Generic::List<Tile*>* cells = grid->get_Item(row);
    if (cells == nullptr || column >= cells->get_Count())
        return nullptr;
    return cells->get_Item(column);
}

bool IsWalkable(Tile* tile)
{
    return tile != nullptr && tile->walkable;
}
} // namespace

// Returns null when there is no grid, the start is not walkable or the target cannot be reached.
// An unwalkable target is never queued, so the search then runs through all it can reach before
// giving up. The start's node has no parent, which ends the chain.
GridPathNode* GridPathFinder::FindPath(int32_t startRow, int32_t startColumn, int32_t targetRow,
                                       int32_t targetColumn)
{
    Grid* grid = s_Grid;
    if (grid == nullptr)
    {
        TavroEngine::Debug::LogError(System::String::New("The path search has no grid."));
        return nullptr;
    }
    Tile* startTile = GridPathFinderTileAt(grid, startRow, startColumn);
    if (!IsWalkable(startTile))
        return nullptr;
    auto* current = pravik::New<GridPathNode>(startRow, startColumn, startTile, 0,
                                              Estimate(startRow, startColumn, targetRow, targetColumn),
                                              static_cast<GridPathNode*>(nullptr));
    // Had the start been left to the step loop, it would never be found: no
    // step leads back to the cell it leaves.
    if (startRow == targetRow && startColumn == targetColumn)
        return current;

    // Closed cells in a flat table over the grid's bounding box: the same
    // answers as a map from cell to node, without hashing per step.
    int32_t columns = 0;
    // The widest row sets the table's stride, so each cell gets its own index even when rows
    // differ in length. With rows of 3 and 5 cells the stride is 5, and cell (1, 2) lies at 7.
    for (int32_t r = 0; r < grid->get_Count(); ++r)
    {
        auto* cells = grid->get_Item(r);
        if (cells != nullptr && cells->get_Count() > columns)
            columns = cells->get_Count();
    }
    // The open queue and the closed table are kept from one search to the
    // next, so a search allocates nothing but its nodes.
    const size_t cells = size_t(grid->get_Count()) * size_t(columns);
    // The table only grows; a smaller grid uses its front part, and only that part needs
    // resetting.
    if (s_Closed == nullptr || s_Closed->Length() < cells)
        s_Closed = pravik::Array<bool>::New(cells);
    bool* isClosed = s_Closed->Data();
    std::fill(isClosed, isClosed + cells, false);
    if (s_Open == nullptr)
        s_Open = pravik::New<HeapQueue<GridPathNode*>>();
    HeapQueue<GridPathNode*>* open = s_Open;
    // A search that finds its target returns with nodes still queued, and these must not leak into
    // the next one.
    open->Clear();
    for (;;)
    {
        for (int32_t k = 0; k < 8; ++k)
        {
            const int32_t r = current->row + kRowSteps[k];
            const int32_t c = current->column + kColumnSteps[k];
            Tile* tile = GridPathFinderTileAt(grid, r, c);
            // A cell is closed only once expanded, so one still waiting in the queue can be queued
            // again from another neighbour, with a different parent.
            if (!IsWalkable(tile) || isClosed[r * columns + c])
                continue;
            // This is the cost of the single step from the parent, not a total from the start; the
            // start's own is 0.
            const int32_t cost = kRowSteps[k] != 0 && kColumnSteps[k] != 0 ? kDiagonalCost : kStraightCost;
            auto* node =
                pravik::New<GridPathNode>(r, c, tile, cost, Estimate(r, c, targetRow, targetColumn), current);
            open->Enqueue(node);
            // The search ends as soon as the target is reached as a neighbour, without waiting for
            // its node to come out of the queue.
            if (r == targetRow && c == targetColumn)
                return node;
        }
        isClosed[current->row * columns + current->column] = true;
        // Skips further copies of cells that were expanded meanwhile. An empty queue means every
        // reachable cell has been expanded without meeting the target.
        do
        {
            if (open->get_Count() == 0)
                return nullptr;
            current = open->Dequeue();
        } while (isClosed[current->row * columns + current->column]);
    }
}

namespace
{
pravik::FieldInfo kGridPathNodeFields[] = {
    PRAVIK_FIELD(GridPathNode, row, pravik::kFieldPublic),
    PRAVIK_FIELD(GridPathNode, column, pravik::kFieldPublic),
    PRAVIK_FIELD(GridPathNode, tile, pravik::kFieldPublic),
    PRAVIK_FIELD(GridPathNode, stepCost, pravik::kFieldPublic),
    PRAVIK_FIELD(GridPathNode, estimate, pravik::kFieldPublic),
    PRAVIK_FIELD(GridPathNode, parent, pravik::kFieldPublic),
};
// This constructor takes arguments and is registered by address under the runtime's name for
// constructors, with the special-name flags written out.
pravik::MethodInfo kGridPathNodeMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &GridPathNode::Ctor,
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(GridPathNode, CompareTo, kPublicMethod),
};
pravik::FieldInfo kGridPathFinderFields[] = {
    PRAVIK_STATIC_FIELD(GridPathFinder, s_Grid, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GridPathFinder, s_Open, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GridPathFinder, s_Closed, pravik::kFieldPrivate),
};
pravik::MethodInfo kGridPathFinderMethods[] = {
    PRAVIK_METHOD(GridPathFinder, SetGrid, kStaticMethod),
    PRAVIK_METHOD(GridPathFinder, ClearGrid, kStaticMethod),
    PRAVIK_METHOD(GridPathFinder, FindPath, kStaticMethod),
    PRAVIK_METHOD(GridPathFinder, Estimate, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GridPathNode, {.image = kGameImage,
                                   .name = "GridPathNode",
                                   .fields = kGridPathNodeFields,
                                   .methods = kGridPathNodeMethods});
PRAVIK_DEFINE_CLASS(GridPathFinder, {.image = kGameImage,
                                     .name = "GridPathFinder",
                                     .fields = kGridPathFinderFields,
                                     .methods = kGridPathFinderMethods});

} // namespace game
