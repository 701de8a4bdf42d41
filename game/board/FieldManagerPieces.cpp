// The field manager's piece choices for the board's drawing (walls, rails,
// abysses, entrances, exits), the edge layer and the wall rectangles that the
// wall colliders cover.
#include <cstdint>
#include <vector>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/toolkit2d/tilemap/px2dTileMap.h"

namespace game
{

namespace
{
// The wall piece and its rotation for the counted neighbours below, right,
// above and left (bit 0 to 3).
constexpr int32_t kWallPieces[16][2] = {
    {0, 0},   // none
    {1, 0},   // below
    {1, 90},  // right
    {2, 90},  // below, right
    {1, 180}, // above
    {3, 90},  // below, above
    {2, 180}, // right, above
    {4, 90},  // all but left
    {1, 270}, // left
    {2, 0},   // below, left
    {3, 0},   // right, left
    {4, 0},   // all but above
    {2, 270}, // above, left
    {4, 270}, // all but below
    {4, 180}, // all but right
    {5, 0},   // all four
};
} // namespace

// Gates count as walls here, so wall pieces join up with them. A cell for which GetTile gives null
// is never a wall.
bool FieldManager::IsWallCell(int32_t row, int32_t col)
{
    Tile* tile = GetTile(row, col);
    return tile != nullptr && tile->IsWallOrGate();
}

// A cell for which GetTile gives null counts as no rail, so the neighbour counts built on this
// need no bounds check of their own.
bool FieldManager::IsRailCell(int32_t row, int32_t col)
{
    Tile* tile = GetTile(row, col);
    return tile != nullptr && tile->IsRail();
}

// Returns the piece number and its rotation in degrees. Counting cells outside the board makes
// edge walls run on into the border around it: a wall in cell (0, 0) with no wall beside it has
// below and left set, 1 + 8 = 9, so piece 2 unrotated. Walls below, above and left give 1 + 4 + 8
// = 13, so piece 4 turned by 270.
std::pair<int32_t, int32_t> FieldManager::GetWallPiece(int32_t row, int32_t col)
{
    // A neighbour outside the board counts.
    auto counts = [&](int32_t r, int32_t c) { return !IsInsideGrid(r, c) || IsWallCell(r, c); };
    const int32_t mask = (counts(row - 1, col) ? 1 : 0) | (counts(row, col + 1) ? 2 : 0) |
                         (counts(row + 1, col) ? 4 : 0) | (counts(row, col - 1) ? 8 : 0);
    return {kWallPieces[mask][0], kWallPieces[mask][1]};
}

// Finds the inner corners of a wall cell: both side neighbours are walls but the diagonal cell
// between them is not. Bits 0 to 3 stand for below left, below right, above right and above left,
// and DrawWall turns its overlay by bit number, so the order must stay. Unlike in GetWallPiece, a
// neighbour outside the grid is not taken as a wall by itself.
int32_t FieldManager::GetWallCornerMask(int32_t row, int32_t col)
{
    auto w = [&](int32_t r, int32_t c) { return IsWallCell(r, c); };
    int32_t mask = 0;
    if (w(row, col - 1) && w(row - 1, col) && !w(row - 1, col - 1))
        mask |= 1;
    if (w(row, col + 1) && w(row - 1, col) && !w(row - 1, col + 1))
        mask |= 2;
    if (w(row, col + 1) && w(row + 1, col) && !w(row + 1, col + 1))
        mask |= 4;
    if (w(row, col - 1) && w(row + 1, col) && !w(row + 1, col - 1))
        mask |= 8;
    return mask;
}

// Returns {1, i} for a bend and {0, 0 or 1} for a straight piece; the callers turn the sprite by
// 90 degrees times the second value. A straight piece gets 1 when a rail lies left or right, and 0
// when one lies above or below or when there is none.
std::pair<int32_t, int32_t> FieldManager::GetRailPiece(int32_t row, int32_t col)
{
    // Left, below, right, above: the first two neighbours in a row that both
    // count make a bend; else a straight piece.
    const bool counts[4] = {IsRailCell(row, col - 1), IsRailCell(row - 1, col), IsRailCell(row, col + 1),
                            IsRailCell(row + 1, col)};
    // The modulo closes the circle, so rails above and left match at i = 3. With rails left, below
    // and right the bend at i = 0 wins over a straight piece.
    for (int32_t i = 0; i < 4; ++i)
    {
        if (counts[i] && counts[(i + 1) % 4])
            return {1, i};
    }
    return {0, counts[0] || counts[2] ? 1 : 0};
}

bool FieldManager::HasRailNeighbour(int32_t row, int32_t col)
{
    return CountRailNeighbours(row, col) > 0;
}

int32_t FieldManager::CountRailNeighbours(int32_t row, int32_t col)
{
    return int32_t(IsRailCell(row, col - 1)) + int32_t(IsRailCell(row, col + 1)) +
           int32_t(IsRailCell(row - 1, col)) + int32_t(IsRailCell(row + 1, col));
}

// Tells whether a rail can be laid here without giving a rail more than two rail neighbours. A
// neighbour at the end of a line has a count of 1 and would go to 2, which is allowed; one in the
// middle of a line already has 2 and blocks the cell. The test assumes that the cell is not a rail
// yet, since otherwise its neighbours' counts already include it.
bool FieldManager::CanExtendRail(int32_t row, int32_t col)
{
    const int32_t steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : steps)
    {
        if (IsRailCell(row + step[0], col + step[1]) && CountRailNeighbours(row + step[0], col + step[1]) > 1)
            return false;
    }
    // Two line ends may be joined through this cell, and a cell with no rail beside it also
    // passes.
    return CountRailNeighbours(row, col) < 3;
}

// Bits 0 to 3 are above, left, below and right. This is not the order of GetWallPiece, so the two
// masks cannot be exchanged.
int32_t FieldManager::GetAbyssMask(int32_t row, int32_t col)
{
    return (IsAbyss(row + 1, col) ? 1 : 0) | (IsAbyss(row, col - 1) ? 2 : 0) |
           (IsAbyss(row - 1, col) ? 4 : 0) | (IsAbyss(row, col + 1) ? 8 : 0);
}

// Finds the diagonal cells that are not abyss although both side cells next to them are. Bits 0 to
// 3 run above left, below left, below right, above right, and DrawAbyss turns its sprite by 90
// degrees times the bit number.
int32_t FieldManager::GetAbyssCornerMask(int32_t row, int32_t col)
{
    const bool above = IsAbyss(row + 1, col), left = IsAbyss(row, col - 1), below = IsAbyss(row - 1, col),
               right = IsAbyss(row, col + 1);
    int32_t mask = 0;
    if (above && left && !IsAbyss(row + 1, col - 1))
        mask |= 1;
    if (left && below && !IsAbyss(row - 1, col - 1))
        mask |= 2;
    if (below && right && !IsAbyss(row - 1, col + 1))
        mask |= 4;
    if (above && right && !IsAbyss(row + 1, col + 1))
        mask |= 8;
    return mask;
}

// True for the lower left cell of a two by two block whose cells all have a pit index, so that
// DrawAbyss places the pit sprite from that one cell. The last row and column are ruled out first,
// as they have no cell above or to the right.
bool FieldManager::IsPitBlockCorner(int32_t row, int32_t col)
{
    if (row >= rows - 1 || col >= columns - 1)
        return false;
    auto inPit = [&](int32_t r, int32_t c)
    {
        Tile* tile = GetTile(r, c);
        return tile != nullptr && tile->pitIndex != -1;
    };
    return inPit(row, col) && inPit(row, col + 1) && inPit(row + 1, col) && inPit(row + 1, col + 1);
}

// The mask tells which neighbours are solid: 1 left, 2 above, 4 above left, as RebuildEdgeMap
// builds it. The open flags are true where the neighbour on that side is not abyss, and each mask
// looks only at the flags that matter to it. Returns -1 for no tile.
int32_t FieldManager::GetPitEdgeTile(int32_t mask, int32_t style, bool leftOpen, bool aboveOpen,
                                     bool rightOpen, bool belowOpen)
{
    int32_t entry = -1;
    switch (mask)
    {
    case 0:
        return -1;
    case 1:
        entry = belowOpen ? 0 : 1;
        break;
    case 2:
        entry = rightOpen ? 2 : 3;
        break;
    // With left and above both solid, the diagonal cell makes no difference.
    case 3:
    case 7:
        entry = rightOpen && belowOpen ? 4 : belowOpen ? 5 : rightOpen ? 6 : 7;
        break;
    case 4:
        entry = leftOpen && aboveOpen ? 8 : leftOpen ? 9 : aboveOpen ? 10 : 11;
        break;
    case 5:
        entry = aboveOpen && belowOpen ? 12 : belowOpen ? 13 : aboveOpen ? 14 : 15;
        break;
    case 6:
        entry = leftOpen && rightOpen ? 16 : leftOpen ? 17 : rightOpen ? 18 : 19;
        break;
    default:
        return -1;
    }
    // Each style owns 20 entries in a row, one for each value of entry. Mask 5 with only aboveOpen
    // set gives entry 14, which for style 1 is index 20 + 14 = 34.
    return pitEdgeTiles->Data()[style * 20 + entry];
}

// Returns the length of an entrance run and its direction, or {-1, 0} for a cell that should not
// carry the piece. Only the cell at the front of a run answers. With entrance floors in columns 4
// to 6 and plain floor below them, column 4 gives {3, 0} while columns 5 and 6 have a gate ahead
// and give {-1, 0}.
std::pair<int32_t, int32_t> FieldManager::GetEntrancePiece(int32_t row, int32_t col)
{
    // Directions 0 left, 1 down, 2 right, 3 up.
    const int32_t rowSteps[4] = {0, -1, 0, 1}, columnSteps[4] = {-1, 0, 1, 0};
    auto isEntranceFloor = [&](int32_t r, int32_t c)
    {
        Tile* tile = GetTile(r, c);
        return tile != nullptr && tile->type == Tile::kFloor && tile->hasGate;
    };
    std::pair<int32_t, int32_t> result{-1, 0};
    for (int32_t i = 0; i < 4; ++i)
    {
        // The entrance cells in a row from this one, against direction i.
        int32_t count = 0;
        while (isEntranceFloor(row - rowSteps[i] * (count + 1), col - columnSteps[i] * (count + 1)))
            ++count;
        // The next direction in the circle is the side the run must face, so a run to the left has
        // to have plain floor below it.
        const int32_t f = (i + 1) % 4;
        Tile* faced = GetTile(row + rowSteps[f], col + columnSteps[f]);
        if (faced == nullptr || faced->type != Tile::kFloor || faced->hasGate)
            continue;
        Tile* ahead = GetTile(row + rowSteps[i], col + columnSteps[i]);
        // A gate ahead means that the run goes on, so the whole cell is given up, even if an
        // earlier direction had a result.
        if (ahead != nullptr && ahead->hasGate)
            return {-1, 0};
        // The comparison is strict, so of two runs of equal length the first direction stays.
        if (count + 1 > result.first)
            result = {count + 1, i};
    }
    return result;
}

// Chooses by how the exit ground lies around the cell: {1, 0} when it stands alone, {3, 0} when
// its neighbours balance out, as in the middle of a three by three field, and {2, orientation} at
// an edge or corner.
std::pair<int32_t, int32_t> FieldManager::GetExitPiece(int32_t row, int32_t col)
{
    auto e = [&](int32_t dr, int32_t dc) { return IsKind(row + dr, col + dc, Tile::kExitGround) ? 1 : 0; };
    const int32_t left = e(0, -1), right = e(0, 1), below = e(-1, 0), above = e(1, 0);
    const int32_t belowLeft = e(-1, -1), belowRight = e(-1, 1), aboveLeft = e(1, -1), aboveRight = e(1, 1);
    if (left + right + below + above + belowLeft + belowRight + aboveLeft + aboveRight == 0)
        return {1, 0};
    const int32_t hx = (right + belowRight + aboveRight) - (left + belowLeft + aboveLeft);
    const int32_t vy = (above + aboveLeft + aboveRight) - (below + belowLeft + belowRight);
    if (hx == 0 && vy == 0)
        return {3, 0};
    // Adds 1 when the sideways and upward leanings have opposite signs and 2 when more exit ground
    // lies above. In a two by two block the lower left cell has hx = 2 and vy = 2, giving 2; the
    // lower right has hx = -2 and vy = 2, giving 3.
    return {2, (hx * vy < 0 ? 1 : 0) + (vy > 0 ? 2 : 0)};
}

// Works out the edge tile of each cell from the solid cells to its left, above and above left,
// stores it in edgeTiles and copies it to edgeMap when there is one. edgeTiles is filled even
// without a map.
void FieldManager::RebuildEdgeMap()
{
    System::String* tileset = layout ? layout->tileset : nullptr;
    int32_t style = 0;
    // Tilesets whose abyss rims use the second style.
    for (const char* name : {"cavern", "mine"})
        style = tileset != nullptr && tileset->EqualsUtf8(name) ? 1 : style;
    auto solid = [&](int32_t r, int32_t c)
    {
        Tile* tile = GetTile(r, c);
        if (tile == nullptr)
            return false;
        return tile->type == Tile::kWall ||
               ((tile->trap != nullptr || tile->blockingObject != nullptr) && !tile->walkable);
    };
    const bool drawn = TavroEngine::Object::op_Implicit(edgeMap);
    // The last row is left out because each cell looks at the row above it.
    for (int32_t r = 0; r + 1 < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t mask =
                (solid(r, c - 1) ? 1 : 0) + (solid(r + 1, c) ? 2 : 0) + (solid(r + 1, c - 1) ? 4 : 0);
            int32_t value = -1;
            if (IsAbyss(r, c))
                value = GetPitEdgeTile(mask, style, !IsAbyss(r, c - 1), !IsAbyss(r + 1, c),
                                       !IsAbyss(r, c + 1), !IsAbyss(r - 1, c));
            else if (IsKind(r, c, Tile::kWall))
                value = 4;
            else
            {
                // Indexed by the mask; masks 3 and 7 share value 5, since the diagonal does not
                // matter once left and above are both solid.
                const int32_t byMask[8] = {-1, 0, 2, 5, 1, 6, 3, 5};
                value = byMask[mask];
            }
            edgeTiles->Data()[NodeIndex(r, c)] = value;
            // WriteTile takes the column before the row, the reverse of the board's own calls.
            if (drawn)
                edgeMap->WriteTile(c, r, 0, value);
        }
    }
    // Only the blocks whose tiles changed are built again.
    if (drawn)
        edgeMap->Rebuild();
}

// Finds the largest rectangle whose top row is the given one, where heights holds for each column
// the number of solid cells from that row downwards without a gap. The stack keeps strictly rising
// heights with the first column each one reaches back to, so one pass is enough. Heights {2, 3, 1}
// give areas 3, 4 and 3, so the result is 2 high and 2 wide from column 0.
WallRectangle FieldManager::FindLargestRectangle(pravik::Array<int32_t>* heights, int32_t row)
{
    WallRectangle best{row, 0, 0, 0};
    int32_t bestArea = 0;
    std::vector<int32_t> stackHeights, stackStarts;
    const int32_t count = int32_t(heights->Length());
    auto consider = [&](int32_t start, int32_t height, int32_t end)
    {
        const int32_t area = (end - start) * height;
        // Being strict, this keeps the first of equal areas and never accepts a height of 0, so a
        // row without solid cells returns a width and height of 0.
        if (area > bestArea)
        {
            bestArea = area;
            best = WallRectangle{row, start, height, end - start};
        }
    };
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t h = heights->Data()[i];
        if (stackHeights.empty() || h > stackHeights.back())
        {
            stackHeights.push_back(h);
            stackStarts.push_back(i);
        }
        else if (h < stackHeights.back())
        {
            int32_t start = i;
            // A lower column ends each taller rectangle at i. The lower height then takes over the
            // start of the last one removed, because those columns are at least as high. Equal
            // heights push nothing, as the entry on the stack already covers them.
            while (!stackHeights.empty() && stackHeights.back() > h)
            {
                start = stackStarts.back();
                consider(start, stackHeights.back(), i);
                stackHeights.pop_back();
                stackStarts.pop_back();
            }
            stackHeights.push_back(h);
            stackStarts.push_back(start);
        }
    }
    // What is left on the stack reaches to the last column.
    while (!stackHeights.empty())
    {
        consider(stackStarts.back(), stackHeights.back(), count);
        stackHeights.pop_back();
        stackStarts.pop_back();
    }
    return best;
}

// Covers the wall and obstacle cells with rectangles that do not overlap, taking the largest
// remaining one each time. With row 0 solid in columns 0 to 2 and row 1 solid in column 0, it
// takes the three cells of row 0 first and then the single cell above.
System::Collections::Generic::List<WallRectangle>* FieldManager::FindWallRectangles()
{
    auto* found = pravik::New<System::Collections::Generic::List<WallRectangle>>();
    auto* solid = pravik::Array<bool>::New(size_t(rows) * size_t(columns));
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
            solid->Data()[NodeIndex(r, c)] = IsKind(r, c, Tile::kWall) || IsKind(r, c, Tile::kObstacle);
    }
    auto* heights = pravik::Array<int32_t>::New(size_t(columns));
    for (;;)
    {
        WallRectangle best{0, 0, 0, 0};
        int32_t bestArea = 0;
        for (int32_t c = 0; c < columns; ++c)
            heights->Data()[c] = 0;
        for (int32_t r = 0; r < rows; ++r)
        {
            // Grows each column's run of solid cells as the rows go up; a gap sets it back to 0.
            for (int32_t c = 0; c < columns; ++c)
                heights->Data()[c] = solid->Data()[NodeIndex(r, c)] ? heights->Data()[c] + 1 : 0;
            WallRectangle rectangle = FindLargestRectangle(heights, r);
            if (rectangle.width * rectangle.height > bestArea)
            {
                bestArea = rectangle.width * rectangle.height;
                best = rectangle;
            }
        }
        if (bestArea == 0)
            break;
        found->Add(best);
        // Clearing the covered cells keeps later rectangles off them and makes the loop end, since
        // each round removes at least one cell. The row is the top one, so row 3 with height 2
        // clears rows 2 and 3.
        for (int32_t r = best.row - best.height + 1; r <= best.row; ++r)
        {
            for (int32_t c = best.firstColumn; c < best.firstColumn + best.width; ++c)
                solid->Data()[NodeIndex(r, c)] = false;
        }
    }
    return found;
}

} // namespace game
