// The field manager's walking fields: the distance computation, the step
// direction, the recomputation of every route's flow fields and shortcuts,
// the block test, the push away from walls and the flow lookups.
//
// The computations work on flat arrays of the board's cells (what each cell
// is, looked up from its tile once) and publish into the shared path-node
// grid only what a caller can read afterwards: a recomputation runs a dozen
// of them, and most routes of a board share their exits, and most boards
// let flyers walk exactly where ground units walk, so equal computations of
// one recomputation are made once.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"

namespace game
{

namespace
{
using System::Collections::Generic::List;
using TavroEngine::Vector2;

// The distance computation's neighbours: entries 0 and 1 the horizontal pair
// (blockedA), 2 and 3 the vertical pair (blockedB), then the diagonals.
constexpr int32_t kCountRowSteps[8] = {0, 0, -1, 1, -1, -1, 1, 1};
constexpr int32_t kCountColumnSteps[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
constexpr float kPushMargin = 0.03f;
constexpr float kPushSpan = 0.089999996f;

// One distance computation over flat cells.
struct DistanceCells
{
    std::vector<int32_t> distance, blockedA, blockedB, blockedAll;

    void Resize(size_t cells)
    {
        distance.resize(cells);
        blockedA.resize(cells);
        blockedB.resize(cells);
        blockedAll.resize(cells);
    }
};

// What each cell is for the computations: walkable for the class, a rail
// cell, inside the area given.
struct CellKinds
{
    std::vector<uint8_t> walk, rail, inside;
};

// The working lists of the spread, kept between computations.
std::vector<int32_t> s_Open;
std::vector<uint8_t> s_Queued;
std::vector<uint8_t> s_Inside; // a checkpoint area's cells

void ReadCells(FieldManager* board, bool flying, CheckpointArea* area, CellKinds& kinds)
{
    const size_t cells = size_t(board->rows) * size_t(board->columns);
    kinds.walk.assign(cells, 0);
    kinds.rail.assign(cells, 0);
    kinds.inside.assign(cells, 1);
    for (int32_t r = 0; r < board->rows; ++r)
    {
        List<Tile*>* line = board->grid->get_Item(r);
        for (int32_t c = 0; c < board->columns; ++c)
        {
            const size_t i = size_t(board->NodeIndex(r, c));
            Tile* tile = line->get_Item(c);
            kinds.walk[i] = tile != nullptr && tile->IsBlocked(flying);
            kinds.rail[i] = tile != nullptr && tile->type == Tile::kRail;
            if (area != nullptr)
                kinds.inside[i] = area->Contains(r, c);
        }
    }
}

// Step 1: the blocked neighbours of every walkable cell (of the area's
// cells unless free); the excluded cell counts as blocked.
void CountBlocked(int32_t rows, int32_t columns, const CellKinds& kinds, bool free, int32_t excluded,
                  DistanceCells& out)
{
    std::fill(out.blockedA.begin(), out.blockedA.end(), 0);
    std::fill(out.blockedB.begin(), out.blockedB.end(), 0);
    std::fill(out.blockedAll.begin(), out.blockedAll.end(), 0);
    if (free)
    {
        // What counts a neighbour, on a board with a border of one cell that
        // counts nothing (off the board is never counted): no bounds to test.
        static std::vector<uint8_t> counts; // main thread only: kept for its room
        const int32_t wide = columns + 2;
        counts.assign(size_t(rows + 2) * size_t(wide), 0);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
            {
                const int32_t i = r * columns + c;
                counts[size_t(r + 1) * size_t(wide) + size_t(c + 1)] =
                    !kinds.walk[size_t(i)] || i == excluded;
            }
        const int32_t offsets[8] = {-1, 1, -wide, wide, -wide - 1, -wide + 1, wide - 1, wide + 1};
        for (int32_t r = 0; r < rows; ++r)
        {
            const uint8_t* line = counts.data() + size_t(r + 1) * size_t(wide) + 1;
            for (int32_t c = 0; c < columns; ++c)
            {
                const int32_t i = r * columns + c;
                if (!kinds.walk[size_t(i)])
                    continue;
                const uint8_t* at = line + c;
                const int32_t a = at[offsets[0]] + at[offsets[1]];
                const int32_t b = at[offsets[2]] + at[offsets[3]];
                out.blockedA[size_t(i)] = a;
                out.blockedB[size_t(i)] = b;
                out.blockedAll[size_t(i)] =
                    a + b + at[offsets[4]] + at[offsets[5]] + at[offsets[6]] + at[offsets[7]];
            }
        }
        return;
    }
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t i = r * columns + c;
            if (!kinds.walk[size_t(i)] || !kinds.inside[size_t(i)])
                continue;
            int32_t a = 0, b = 0, all = 0;
            for (int32_t k = 0; k < 8; ++k)
            {
                const int32_t nr = r + kCountRowSteps[k], nc = c + kCountColumnSteps[k];
                if (nr < 0 || nr >= rows || nc < 0 || nc >= columns)
                    continue;
                const int32_t n = nr * columns + nc;
                if (!kinds.inside[size_t(n)] || (kinds.walk[size_t(n)] && n != excluded))
                    continue;
                a += k < 2 ? 1 : 0;
                b += k == 2 || k == 3 ? 1 : 0;
                ++all;
            }
            out.blockedA[size_t(i)] = a;
            out.blockedB[size_t(i)] = b;
            out.blockedAll[size_t(i)] = all;
        }
    }
}

// Steps 2-3: first in, first out from the targets (cell indices); a cell
// joins the open list once at a time and again whenever a cheaper way
// reaches it. As a cell is in the list once at a time at most, a ring of
// one place a cell holds it. The spread runs on a copy of the board with a
// border of one cell that nothing enters, each cell's cost of entry (or 0:
// never entered) worked out once beforehand, so that a step tests no bounds
// and asks one thing of the cell it reaches.
std::vector<int32_t> s_Reached; // the bordered distances
std::vector<int32_t> s_EntryCost;

// Each bordered cell's cost of entry for a spread (0: never entered).
void EntryCosts(int32_t rows, int32_t columns, const CellKinds& kinds, bool hasArea, bool restricted,
                int32_t excluded, const uint8_t* inside, std::vector<int32_t>& entryCosts)
{
    const int32_t wide = columns + 2;
    const uint8_t* walk = kinds.walk.data();
    const uint8_t* rail = kinds.rail.data();
    entryCosts.assign(size_t(rows + 2) * size_t(wide), 0);
    int32_t* entryCost = entryCosts.data();
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t i = r * columns + c;
            if (!walk[i] || i == excluded)
                continue;
            int32_t cost = rail[i] ? 3 : 1;
            if (hasArea && !inside[i])
            {
                if (restricted)
                    continue;
                cost += 50;
            }
            entryCost[(r + 1) * wide + c + 1] = cost;
        }
    }
}

// The spread over entry costs already worked out; the bordered distances
// stay in s_Reached till the next spread.
void SpreadOver(int32_t rows, int32_t columns, const std::vector<int32_t>& entryCosts,
                const std::vector<int32_t>& targets, std::vector<int32_t>& distance)
{
    const int32_t wide = columns + 2;
    const size_t cells = size_t(rows) * size_t(columns), bordered = size_t(rows + 2) * size_t(wide);
    const int32_t* entryCost = entryCosts.data();
    s_Reached.assign(bordered, PathNode::kUnreachable);
    // A spread leaves every flag down (each cell taken from the ring lowers
    // its own), so only a board of another size clears them.
    if (s_Queued.size() != bordered)
        s_Queued.assign(bordered, 0);
    s_Open.resize(cells + 1);
    int32_t* open = s_Open.data();
    const size_t ring = cells + 1;
    size_t head = 0, tail = 0;
    uint8_t* queued = s_Queued.data();
    int32_t* at = s_Reached.data();
    for (int32_t i : targets)
    {
        const int32_t b = (i / columns + 1) * wide + i % columns + 1;
        at[b] = 0;
        if (!queued[b])
        {
            queued[b] = 1;
            open[tail] = b;
            tail = tail + 1 == ring ? 0 : tail + 1;
        }
    }
    auto reach = [&](int32_t n, int32_t from)
    {
        const int32_t step = entryCost[n];
        if (step == 0)
            return;
        const int32_t cost = from + step;
        if (cost < at[n])
        {
            if (!queued[n])
            {
                queued[n] = 1;
                open[tail] = n;
                tail = tail + 1 == ring ? 0 : tail + 1;
            }
            at[n] = cost;
        }
    };
    while (head != tail)
    {
        const int32_t here = open[head];
        head = head + 1 == ring ? 0 : head + 1;
        queued[here] = 0;
        const int32_t from = at[here];
        // Left, right, lower, upper.
        reach(here - 1, from);
        reach(here + 1, from);
        reach(here - wide, from);
        reach(here + wide, from);
    }
    for (int32_t r = 0; r < rows; ++r)
        std::copy(at + (r + 1) * wide + 1, at + (r + 1) * wide + 1 + columns,
                  distance.begin() + ptrdiff_t(r) * columns);
}

void Spread(int32_t rows, int32_t columns, const CellKinds& kinds, bool hasArea, bool restricted,
            int32_t excluded, const std::vector<int32_t>& targets, std::vector<int32_t>& distance,
            const std::vector<uint8_t>* insideArea = nullptr)
{
    const uint8_t* inside = insideArea != nullptr ? insideArea->data() : kinds.inside.data();
    EntryCosts(rows, columns, kinds, hasArea, restricted, excluded, inside, s_EntryCost);
    SpreadOver(rows, columns, s_EntryCost, targets, distance);
}

std::vector<int32_t> TargetCells(FieldManager* board, List<Tile*>* targets)
{
    std::vector<int32_t> cells;
    for (Tile* target : *pravik::NotNull(targets))
    {
        if (target != nullptr)
            cells.push_back(board->NodeIndex(target->row, target->col));
    }
    return cells;
}

void Publish(FieldManager* board, const std::vector<int32_t>& distance, const DistanceCells& counts)
{
    PathNode** nodes = board->pathNodes->Data();
    const size_t cells = size_t(board->rows) * size_t(board->columns);
    for (size_t i = 0; i < cells; ++i)
    {
        PathNode* node = nodes[i];
        node->distance = distance[i];
        node->blockedA = counts.blockedA[i];
        node->blockedB = counts.blockedB[i];
        node->blockedAll = counts.blockedAll[i];
    }
    board->currentDistances = board->pathNodes;
}

// The step direction of one cell over any store of distances and counts:
// `cells.IsEnd(row, col, number)` answers whether the cell on the board is
// an exit of that number.
template <typename Cells>
Vector2 StepDirection(int32_t rows, int32_t columns, int32_t row, int32_t col, int32_t targetNumber,
                      const Cells& cells)
{
    const int32_t i = row * columns + col;
    const int32_t distance = cells.Distance(i);
    // A target cell of its own has nowhere further to go: were it to step to
    // its nearest neighbour, that neighbour would step back, and the flow
    // would circle between the two.
    if (distance == PathNode::kUnreachable || distance == 0)
        return Vector2::get_zero();
    if (cells.IsEnd(row, col, targetNumber))
        return Vector2::get_zero();
    if (cells.NearAnEnd(i))
    {
        for (int32_t k = 0; k < 8; ++k)
        {
            const int32_t nr = row + FieldManager::kNeighbourRowSteps[k];
            const int32_t nc = col + FieldManager::kNeighbourColumnSteps[k];
            if (nr >= 0 && nr < rows && nc >= 0 && nc < columns && cells.IsEnd(nr, nc, targetNumber))
                return Vector2(float(FieldManager::kNeighbourColumnSteps[k]),
                               float(FieldManager::kNeighbourRowSteps[k]))
                    .get_normalized();
        }
    }
    // Walls on both sides of one axis make the other axis the first tried.
    static constexpr int32_t kRowsFirst[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    static constexpr int32_t kColumnsFirst[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    const int32_t blockedA = cells.BlockedA(i), blockedB = cells.BlockedB(i);
    const int32_t(*order)[2] = blockedB < blockedA ? kRowsFirst : kColumnsFirst;
    int32_t best = PathNode::kUnreachable, bestIndex = -1;
    Vector2 step = Vector2::get_zero();
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t nr = row + order[k][0], nc = col + order[k][1];
        if (nr < 0 || nr >= rows || nc < 0 || nc >= columns)
            continue;
        const int32_t n = nr * columns + nc;
        const int32_t candidate = cells.Distance(n);
        const bool nearer = candidate < best;
        const bool tieBreak = bestIndex >= 0 && candidate == best && blockedA == blockedB &&
                              cells.BlockedAll(n) < cells.BlockedAll(bestIndex);
        if (nearer || tieBreak)
        {
            best = candidate;
            bestIndex = n;
            step = Vector2(float(order[k][1]), float(order[k][0]));
        }
    }
    return step;
}

// The published path-node grid and the tiles, as GetStepDirection reads them.
struct NodeCells
{
    FieldManager* board;
    PathNode** nodes;

    int32_t Distance(int32_t i) const { return nodes[i]->distance; }
    int32_t BlockedA(int32_t i) const { return nodes[i]->blockedA; }
    int32_t BlockedB(int32_t i) const { return nodes[i]->blockedB; }
    int32_t BlockedAll(int32_t i) const { return nodes[i]->blockedAll; }
    bool NearAnEnd(int32_t) const { return true; }
    bool IsEnd(int32_t row, int32_t col, int32_t number) const
    {
        Tile* tile = board->GetTile(row, col);
        return tile != nullptr && tile->isRouteEndpoint && tile->endPointNumber == number;
    }
};

// A computation's flat arrays, with each cell's exit number (-1 for none)
// and whether any of its eight neighbours is an exit.
struct FlatCells
{
    const int32_t* distance;
    const int32_t* blockedA;
    const int32_t* blockedB;
    const int32_t* blockedAll;
    const int32_t* endNumber;
    const uint8_t* nearEnd;
    int32_t columns;

    FlatCells(const int32_t* distances, const DistanceCells* counts, const std::vector<int32_t>* ends,
              const std::vector<uint8_t>* near, int32_t columnCount)
        : distance(distances), blockedA(counts->blockedA.data()), blockedB(counts->blockedB.data()),
          blockedAll(counts->blockedAll.data()), endNumber(ends->data()), nearEnd(near->data()),
          columns(columnCount)
    {
    }
    int32_t Distance(int32_t i) const { return distance[i]; }
    int32_t BlockedA(int32_t i) const { return blockedA[i]; }
    int32_t BlockedB(int32_t i) const { return blockedB[i]; }
    int32_t BlockedAll(int32_t i) const { return blockedAll[i]; }
    bool NearAnEnd(int32_t i) const { return nearEnd[i] != 0; }
    bool IsEnd(int32_t row, int32_t col, int32_t number) const
    {
        return endNumber[row * columns + col] == number;
    }
};

// The counts of blocked neighbours on the border the distances have.
void BorderCounts(int32_t rows, int32_t columns, const DistanceCells& counts, std::vector<int32_t>& into)
{
    const int32_t wide = columns + 2;
    into.assign(size_t(rows + 2) * size_t(wide), 0);
    for (int32_t r = 0; r < rows; ++r)
    {
        const size_t from = size_t(r) * size_t(columns), to = size_t(r + 1) * size_t(wide) + 1;
        std::copy(counts.blockedAll.begin() + ptrdiff_t(from),
                  counts.blockedAll.begin() + ptrdiff_t(from + size_t(columns)),
                  into.begin() + ptrdiff_t(to));
    }
}

// StepDirection over every cell of a computation. The neighbours are read
// from the distances and counts on a border of unreachable cells that count
// nothing (`bordered`, as the spread leaves its distances, and
// `borderedAll`), which never win a step, so that no neighbour is
// bounds-tested; the few cells beside an exit take StepDirection's own way.
//
// StepDirection keeps the first neighbour in its order that is nearer than
// the best so far or, where the cell's two pairs of sides are equally
// blocked, as near with fewer blocked neighbours: the first of the least in
// (distance, blocked neighbours where the pairs tie). Each neighbour is that
// as one key, with its place in the order last, and the least key wins.
void FillFlow(FlowField* flow, int32_t targetNumber, const FlatCells& cells, const int32_t* bordered,
              const int32_t* borderedAll)
{
    const int32_t rows = flow->rows, columns = flow->columns, wide = columns + 2;
    Vector2* into = flow->cells->Data();
    // StepDirection's two orders of the neighbours: offsets in the bordered
    // copies, and the step each gives.
    struct Order
    {
        int32_t offset[4];
        Vector2 step[4];
    };
    const Order orders[2] = {
        {{-1, 1, wide, -wide},
         {Vector2(-1, 0), Vector2(1, 0), Vector2(0, 1), Vector2(0, -1)}}, // columns first
        {{-wide, wide, 1, -1}, {Vector2(0, -1), Vector2(0, 1), Vector2(1, 0), Vector2(-1, 0)}}, // rows first
    };
    // Distances reach kUnreachable (65536) at most, counts 8: a key fits.
    constexpr int32_t kCountBits = 4, kPlaceBits = 2;
    const int32_t* distance = bordered;
    const int32_t* blockedAll = borderedAll;
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t i = r * columns + c, b = (r + 1) * wide + c + 1;
            const int32_t here = distance[b];
            if (here == PathNode::kUnreachable || here == 0 || cells.endNumber[i] == targetNumber)
            {
                into[i] = Vector2(0.0f, 0.0f);
                continue;
            }
            if (cells.nearEnd[i])
            {
                into[i] = StepDirection(rows, columns, r, c, targetNumber, cells);
                continue;
            }
            const int32_t blockedA = cells.blockedA[i], blockedB = cells.blockedB[i];
            const Order& order = orders[blockedB < blockedA ? 1 : 0];
            const int32_t countMask = blockedA == blockedB ? (1 << kCountBits) - 1 : 0;
            int32_t least = INT32_MAX;
            for (int32_t k = 0; k < 4; ++k)
            {
                const int32_t n = b + order.offset[k];
                const int32_t key =
                    (((distance[n] << kCountBits) | (blockedAll[n] & countMask)) << kPlaceBits) | k;
                least = std::min(least, key);
            }
            into[i] = (least >> (kCountBits + kPlaceBits)) >= PathNode::kUnreachable
                          ? Vector2(0.0f, 0.0f)
                          : order.step[least & ((1 << kPlaceBits) - 1)];
        }
    }
}

// The fields of the lists a recomputation replaces, to be written again:
// a recomputation makes as many as the one before, and they are the size of
// the board. A field that a list kept by this recomputation still holds is
// not among them. The list also holds every field handed out, new or
// spare, so that the collector sees them until the route lists hold them.
class SpareFields
{
public:
    explicit SpareFields(int32_t capacity) : m_Fields(pravik::New<List<FlowField*>>(capacity)) {}
    void Take(System::Collections::Generic::Dictionary<int32_t, FieldManager::FlowLegs*>* lists)
    {
        for (auto entry : *lists)
            for (FlowField* field : *entry.value)
                if (field != nullptr && !m_Fields->Contains(field))
                    m_Fields->Add(field);
    }
    void Keep(System::Collections::Generic::Dictionary<int32_t, FieldManager::FlowLegs*>* lists)
    {
        for (auto entry : *lists)
            for (FlowField* field : *entry.value)
                m_Fields->Remove(field);
    }
    // A spare field of the size, or a new one.
    FlowField* Next(int32_t rows, int32_t columns)
    {
        while (m_Next < m_Fields->get_Count())
        {
            FlowField* field = m_Fields->get_Item(m_Next++);
            if (field->rows == rows && field->columns == columns && field->cells != nullptr &&
                field->cells->Length() == size_t(rows) * size_t(columns))
            {
                field->StopFilling();
                return field;
            }
        }
        auto* field = pravik::New<FlowField>(rows, columns);
        m_Fields->Add(field);
        m_Next = m_Fields->get_Count();
        return field;
    }

private:
    List<FlowField*>* m_Fields;
    int32_t m_Next = 0;
};

// A route's list of legs in one of the maps, emptied for the legs made
// again (the lists are the board's own: nobody else holds them).
FieldManager::FlowLegs*
LegsOf(System::Collections::Generic::Dictionary<int32_t, FieldManager::FlowLegs*>* map, int32_t route)
{
    FieldManager::FlowLegs* legs = nullptr;
    if (map->TryGetValue(route, &legs) && legs != nullptr)
    {
        legs->Clear();
        return legs;
    }
    legs = pravik::New<FieldManager::FlowLegs>();
    map->set_Item(route, legs);
    return legs;
}

// One leg's fields as a recomputation made them, with what decides them:
// the class's cells (flyers share the ground's when they walk the same
// cells), the targets, the area and the exit number the steps aim at.
struct LegFields
{
    int32_t cellClass;
    std::vector<int32_t> targets;
    CheckpointArea* area;
    int32_t targetNumber;
    std::vector<int32_t> distance;
    const DistanceCells* counts; // the pass's
    FlowField* flow;
    FlowField* shortcuts;
};
} // namespace

bool FieldManager::IsWalkable(int32_t layer, int32_t row, int32_t col)
{
    return walkable->Data()[size_t(layer) * size_t(rows) * size_t(columns) + size_t(NodeIndex(row, col))];
}

void FieldManager::CollectWalkableNeighbours(List<Tile*>* into, int32_t row, int32_t col, bool flying,
                                             bool diagonals)
{
    const int32_t steps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const int32_t count = diagonals ? 8 : 4;
    for (int32_t k = 0; k < count; ++k)
    {
        Tile* near = GetTile(row + steps[k][0], col + steps[k][1]);
        if (near != nullptr && near->IsBlocked(flying))
            into->Add(near);
    }
}

pravik::Array<PathNode*>* FieldManager::BuildDistanceField(List<Tile*>* targets, bool flying,
                                                           int32_t excludedRow, int32_t excludedCol,
                                                           CheckpointArea* area, bool restricted)
{
    CellKinds kinds;
    ReadCells(this, flying, area, kinds);
    const int32_t excluded =
        IsInsideGrid(excludedRow, excludedCol) ? NodeIndex(excludedRow, excludedCol) : -1;
    DistanceCells cells;
    cells.Resize(size_t(rows) * size_t(columns));
    CountBlocked(rows, columns, kinds, area == nullptr || !restricted, excluded, cells);
    Spread(rows, columns, kinds, area != nullptr, restricted, excluded, TargetCells(this, targets),
           cells.distance);
    Publish(this, cells.distance, cells);
    return pathNodes;
}

TavroEngine::Vector2 FieldManager::GetStepDirection(int32_t row, int32_t col, int32_t targetNumber)
{
    return StepDirection(rows, columns, row, col, targetNumber, NodeCells{this, currentDistances->Data()});
}

System::Collections::Generic::Dictionary<int32_t, FieldManager::FlowLegs*>*
FieldManager::FlowOf(bool flying, bool waypoints)
{
    if (waypoints)
        return flying ? flyingWaypoints : groundWaypoints;
    return flying ? flyingFlow : groundFlow;
}

void FieldManager::RecomputePaths(bool ground, bool flying)
{
    for (auto entry : *checkpointAreas)
        entry.value->ResolveTarget();
    const size_t cellCount = size_t(rows) * size_t(columns);
    // Every cell's exit number, and whether an exit is among its neighbours;
    // each pass's cells, read in the same visit of the tiles.
    static std::vector<int32_t> endNumber;
    static std::vector<uint8_t> nearEnd;
    static CellKinds passKinds[2]; // main thread only: kept for their room
    static DistanceCells passCounts[2];
    endNumber.assign(cellCount, -1);
    nearEnd.assign(cellCount, 0);
    for (CellKinds& kinds : passKinds)
    {
        kinds.walk.assign(cellCount, 0);
        kinds.rail.assign(cellCount, 0);
    }
    for (int32_t r = 0; r < rows; ++r)
    {
        List<Tile*>* line = grid->get_Item(r);
        for (int32_t c = 0; c < columns; ++c)
        {
            Tile* tile = line->get_Item(c);
            if (tile == nullptr)
                continue;
            const size_t i = size_t(NodeIndex(r, c));
            passKinds[0].walk[i] = tile->IsBlocked(false);
            passKinds[1].walk[i] = tile->IsBlocked(true);
            passKinds[0].rail[i] = passKinds[1].rail[i] = tile->type == Tile::kRail;
            if (!tile->isRouteEndpoint)
                continue;
            endNumber[i] = tile->endPointNumber;
            for (int32_t k = 0; k < 8; ++k)
            {
                const int32_t nr = r + kNeighbourRowSteps[k], nc = c + kNeighbourColumnSteps[k];
                if (IsInsideGrid(nr, nc))
                    nearEnd[size_t(NodeIndex(nr, nc))] = 1;
            }
        }
    }
    // Each class's counts, the costs of entry of its legs without an area,
    // and its counts on the distances' border (the same for every
    // computation of the class: none restricts or excludes).
    static std::vector<int32_t> classCosts[2], classBorderCounts[2];
    int32_t passClass[2] = {0, 1};
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        if (pass == 1 ? !flying : !ground)
            continue;
        if (pass == 1 && ground && passKinds[1].walk == passKinds[0].walk)
        {
            passClass[1] = 0;
            continue;
        }
        passCounts[pass].Resize(cellCount);
        CountBlocked(rows, columns, passKinds[pass], true, -1, passCounts[pass]);
        EntryCosts(rows, columns, passKinds[pass], false, false, -1, nullptr, classCosts[pass]);
        BorderCounts(rows, columns, passCounts[pass], classBorderCounts[pass]);
    }
    // Two fields (flow and shortcuts) a leg, at most two legs a route, two passes.
    SpareFields spare(8 * routes->get_Count());
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        const bool recomputed = pass == 1 ? flying : ground;
        if (recomputed)
        {
            spare.Take(FlowOf(pass == 1, false));
            spare.Take(FlowOf(pass == 1, true));
        }
    }
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        const bool recomputed = pass == 1 ? flying : ground;
        if (!recomputed)
        {
            spare.Keep(FlowOf(pass == 1, false));
            spare.Keep(FlowOf(pass == 1, true));
        }
    }
    std::vector<std::unique_ptr<LegFields>> made;
    const LegFields* last = nullptr;
    auto leg = [&](int32_t pass, std::vector<int32_t> targets, CheckpointArea* area, int32_t targetNumber)
    {
        const int32_t cellClass = passClass[pass];
        for (const auto& fields : made)
        {
            if (fields->cellClass == cellClass && fields->area == area &&
                fields->targetNumber == targetNumber && fields->targets == targets)
                return last = fields.get();
        }
        auto fields = std::make_unique<LegFields>();
        fields->cellClass = cellClass;
        fields->targets = std::move(targets);
        fields->area = area;
        fields->targetNumber = targetNumber;
        fields->counts = &passCounts[cellClass];
        fields->distance.resize(cellCount);
        if (area != nullptr)
        {
            // The area only prices the cells outside it: the counts stay the pass's.
            s_Inside.resize(cellCount);
            for (int32_t i = 0; i < int32_t(cellCount); ++i)
                s_Inside[size_t(i)] = area->Contains(i / columns, i % columns);
            EntryCosts(rows, columns, passKinds[cellClass], true, false, -1, s_Inside.data(), s_EntryCost);
        }
        SpreadOver(rows, columns, area != nullptr ? s_EntryCost : classCosts[cellClass], fields->targets,
                   fields->distance);
        fields->flow = spare.Next(rows, columns);
        FillFlow(fields->flow, targetNumber,
                 FlatCells{fields->distance.data(), fields->counts, &endNumber, &nearEnd, columns},
                 s_Reached.data(), classBorderCounts[cellClass].data());
        if (area != nullptr && area->target != nullptr)
            fields->flow->Set(area->target->row, area->target->col, Vector2::get_zero());
        fields->shortcuts = spare.Next(rows, columns);
        FlowShortcuts::BuildOnAsk(fields->flow, fields->shortcuts);
        made.push_back(std::move(fields));
        return last = made.back().get();
    };
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        const bool flyingPass = pass == 1;
        if (flyingPass ? !flying : !ground)
            continue;
        // What the pass's class walks on, as every route's legs see it.
        bool* snapshot = walkable->Data() + (flyingPass ? cellCount : 0);
        if (routes->get_Count() > 0)
            for (size_t i = 0; i < cellCount; ++i)
                snapshot[i] = passKinds[pass].walk[i] != 0;
        for (auto entry : *routes)
        {
            Route* route = entry.value;
            FlowLegs* flowLegs = LegsOf(FlowOf(flyingPass, false), route->number);
            FlowLegs* shortcutLegs = LegsOf(FlowOf(flyingPass, true), route->number);
            if (route->checkpoint != -1)
            {
                CheckpointArea* area = checkpointAreas->get_Item(route->checkpoint);
                std::vector<int32_t> targets;
                if (area->target != nullptr)
                    targets.push_back(NodeIndex(area->target->row, area->target->col));
                const LegFields* fields = leg(pass, std::move(targets), area, route->endMarker);
                flowLegs->Add(fields->flow);
                shortcutLegs->Add(fields->shortcuts);
            }
            const LegFields* fields =
                leg(pass, TargetCells(this, route->endTiles), nullptr, route->endMarker);
            flowLegs->Add(fields->flow);
            shortcutLegs->Add(fields->shortcuts);
        }
    }
    // The grid holds the last computation, as were each made in turn.
    if (last != nullptr)
        Publish(this, last->distance, *last->counts);
    blockCache->Clear();
}

bool FieldManager::CanBlockCell(int32_t row, int32_t col)
{
    const int32_t key = CellKey(row, col);
    bool answer = false;
    if (blockCache->TryGetValue(key, &answer))
        return answer;
    answer = true;
    CellKinds kinds;
    ReadCells(this, false, nullptr, kinds);
    const int32_t excluded = IsInsideGrid(row, col) ? NodeIndex(row, col) : -1;
    DistanceCells cells;
    cells.Resize(size_t(rows) * size_t(columns));
    bool ran = false;
    for (auto entry : *routes)
    {
        Route* route = entry.value;
        Spread(rows, columns, kinds, false, false, excluded, TargetCells(this, route->endTiles),
               cells.distance);
        ran = true;
        for (Tile* start : *route->startTiles)
        {
            if (cells.distance[size_t(NodeIndex(start->row, start->col))] == PathNode::kUnreachable)
            {
                answer = false;
                break;
            }
        }
        if (!answer)
            break;
    }
    if (ran)
    {
        // The grid holds the last computation, counts included.
        CountBlocked(rows, columns, kinds, true, excluded, cells);
        Publish(this, cells.distance, cells);
    }
    blockCache->set_Item(key, answer);
    return answer;
}

TavroEngine::Vector2 FieldManager::GetWallPush(bool flying, float x, float y)
{
    const int32_t layer = flying ? 1 : 0;
    const int32_t c = int32_t(x / kCellWidth), r = int32_t(y / kCellHeight);
    const float dx = x - kCellWidth * (float(c) + 0.5f), dy = y - kCellHeight * (float(r) + 0.5f);
    const bool nearLeft = c >= 1 && dx < -kPushMargin;
    const bool nearRight = c < columns - 1 && dx > kPushMargin;
    const bool nearBottom = r >= 1 && dy < -kPushMargin;
    const bool nearTop = r < rows - 1 && dy > kPushMargin;
    auto blocked = [&](int32_t row, int32_t col) { return !IsWalkable(layer, row, col); };
    const float pushLeft = -(dx + kPushMargin) / kPushSpan, pushRight = -(dx - kPushMargin) / kPushSpan;
    const float pushDown = -(dy + kPushMargin) / kPushSpan, pushUp = -(dy - kPushMargin) / kPushSpan;
    Vector2 push = Vector2::get_zero();
    if (nearLeft && blocked(r, c - 1))
        push.x = pushLeft;
    else if (nearRight && blocked(r, c + 1))
        push.x = pushRight;
    if (nearBottom && blocked(r - 1, c))
        push.y = pushDown;
    else if (nearTop && blocked(r + 1, c))
        push.y = pushUp;
    if (push.x != 0.0f || push.y != 0.0f)
        return push;
    // One corner, when no side pushed.
    if (nearTop && nearLeft)
    {
        if (blocked(r + 1, c - 1))
            return Vector2(pushLeft, pushUp);
    }
    else if (!(nearTop && nearRight))
    {
        if (nearLeft && nearBottom)
        {
            if (blocked(r - 1, c - 1))
                return Vector2(pushLeft, pushDown);
        }
        else if (nearBottom && nearRight)
        {
            if (blocked(r - 1, c + 1))
                return Vector2(pushRight, pushDown);
        }
    }
    else if (blocked(r + 1, c + 1))
    {
        return Vector2(pushRight, pushUp);
    }
    return push;
}

TavroEngine::Vector2 FieldManager::GetFlowDirection(int32_t route, int32_t leg, bool flying, float x, float y)
{
    return FlowOf(flying, false)
        ->get_Item(route)
        ->get_Item(leg)
        ->Get(int32_t(y / kCellHeight), int32_t(x / kCellWidth));
}

TavroEngine::Vector2 FieldManager::GetFlowTarget(int32_t route, int32_t leg, bool flying, float x, float y)
{
    Vector2 cell = FlowOf(flying, true)
                       ->get_Item(route)
                       ->get_Item(leg)
                       ->Get(int32_t(y / kCellHeight), int32_t(x / kCellWidth));
    return Vector2(cell.x * 0.24f + 0.12f, cell.y * 0.24f + 0.12f);
}

} // namespace game
