// The field manager's walking fields: the distance computation, the step
// direction, the recomputation of every route's flow fields and shortcuts,
// the block test, the push away from walls and the flow lookups.
#include <cstdint>
#include <vector>

#include "game/battle/board/Tile.h"
#include "game/data/board/FieldManager.h"

namespace game
{

namespace
{
using TavroEngine::Vector2;

// The distance computation's neighbours: entries 0 and 1 the horizontal pair
// (blockedA), 2 and 3 the vertical pair (blockedB), then the diagonals.
constexpr int32_t kCountRowSteps[8] = {0, 0, -1, 1, -1, -1, 1, 1};
// Read together with the row steps at the same index: entry 5 is row -1, column 1. The order
// matters, as the counting loop sorts neighbours into blockedA and blockedB by index.
constexpr int32_t kCountColumnSteps[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
// Offsets from the cell centre up to the margin give no push; beyond it the push grows by 1 for
// each kPushSpan. An offset of 0.12 gives (0.12 - 0.03) / 0.09, a push of 1.
constexpr float kPushMargin = 0.03f;
constexpr float kPushSpan = 0.089999996f;
} // namespace

bool FieldManager::IsWalkable(int32_t layer, int32_t row, int32_t col)
{
    // Reads the snapshot taken by RecomputePaths, not the live tiles. The ground layer comes first
    // and the flying layer after it: on 10 rows by 8 columns, layer 1, row 2, column 3 is entry 80
    // + 19 = 99. The caller must keep all three indices in range.
    return walkable->Data()[size_t(layer) * size_t(rows) * size_t(columns) + size_t(NodeIndex(row, col))];
}

void FieldManager::CollectWalkableNeighbours(List<Tile*>* into, int32_t row, int32_t col, bool flying,
                                             bool diagonals)
{
    const int32_t steps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // The four straight neighbours come first in the table, so cutting the count to 4 drops
    // exactly the diagonals.
    const int32_t count = diagonals ? 8 : 4;
    for (int32_t k = 0; k < count; ++k)
    {
        Tile* near = GetTile(row + steps[k][0], col + steps[k][1]);
        // A true result from IsBlocked counts as walkable, here and in the rest of these methods.
        // Tiles are appended; what the list already held stays.
        if (near != nullptr && near->IsBlocked(flying))
            into->Add(near);
    }
}

// Spreads costs outwards from the targets over walkable cells. The result lives in the shared
// pathNodes array, so the next call overwrites it, and whoever needs the distances must read them
// before that.
pravik::Array<PathNode*>* FieldManager::BuildDistanceField(List<Tile*>* targets, bool flying,
                                                           int32_t excludedRow, int32_t excludedCol,
                                                           CheckpointArea* area, bool restricted)
{
    // An area closes off the cells outside it only when restricted is set; otherwise they stay
    // open at a higher cost.
    const bool free = area == nullptr || !restricted;
    const int32_t cellCount = rows * columns;
    PathNode** nodes = pathNodes->Data();
    // The cells as this computation sees them, looked up once: walkable for
    // the unit class, a rail cell, inside the area.
    const size_t cells = static_cast<size_t>(cellCount);
    std::vector<uint8_t> walk(cells), rail(cells), inside(cells, 1);
    for (int32_t r = 0; r < rows; ++r)
    {
        List<Tile*>* line = grid->get_Item(r);
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t i = NodeIndex(r, c);
            // The nodes are reused by each computation, so old distances and counts have to go
            // before new ones build up.
            nodes[i]->Reset();
            Tile* tile = line->get_Item(c);
            walk[size_t(i)] = tile != nullptr && tile->IsBlocked(flying);
            rail[size_t(i)] = tile != nullptr && tile->type == Tile::kRail;
            if (area != nullptr)
                inside[size_t(i)] = area->Contains(r, c);
        }
    }
    // An excluded cell off the grid becomes -1, which matches no index, so nothing is excluded.
    const int32_t excluded =
        IsInsideGrid(excludedRow, excludedCol) ? NodeIndex(excludedRow, excludedCol) : -1;
    // 1. The blocked neighbours of every walkable cell.
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t i = NodeIndex(r, c);
            if (!walk[size_t(i)] || (!free && !inside[size_t(i)]))
                continue;
            PathNode* node = nodes[i];
            for (int32_t k = 0; k < 8; ++k)
            {
                const int32_t nr = r + kCountRowSteps[k], nc = c + kCountColumnSteps[k];
                if (!IsInsideGrid(nr, nc))
                    continue;
                const int32_t n = NodeIndex(nr, nc);
                // The excluded cell counts as a wall although its tile is walkable. Cells beyond
                // the grid's edge were skipped above and do not count as walls.
                if ((!free && !inside[size_t(n)]) || (walk[size_t(n)] && n != excluded))
                    continue;
                if (k < 2)
                    ++node->blockedA;
                else if (k < 4)
                    ++node->blockedB;
                ++node->blockedAll;
            }
        }
    }
    // 2-3. First in, first out from the targets; a cell joins the open list
    // once at a time and again whenever a cheaper way reaches it.
    std::vector<int32_t> open;
    std::vector<uint8_t> queued(cells);
    // Targets start at 0 without a walkable, area or exclusion test. The queued flag keeps a tile
    // listed twice from being queued twice.
    for (Tile* target : *pravik::NotNull(targets))
    {
        if (target == nullptr)
            continue;
        const int32_t i = NodeIndex(target->row, target->col);
        nodes[i]->distance = 0;
        if (!queued[size_t(i)])
        {
            queued[size_t(i)] = 1;
            open.push_back(i);
        }
    }
    // Left, right, lower, upper.
    const int32_t rowSteps[4] = {0, 0, -1, 1}, columnSteps[4] = {-1, 1, 0, 0};
    // Entries are never removed; head moves on while the list grows, so the size is read anew each
    // round. The cell index is copied out first, as push_back may move the storage.
    for (size_t head = 0; head < open.size(); ++head)
    {
        const int32_t here = open[head];
        // Cleared on taking the cell out, so that a cheaper way found later can queue it again and
        // pass the better cost to its neighbours.
        queued[size_t(here)] = 0;
        const int32_t distance = nodes[here]->distance, r = here / columns, c = here % columns;
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t nr = r + rowSteps[k], nc = c + columnSteps[k];
            if (!IsInsideGrid(nr, nc))
                continue;
            const int32_t next = NodeIndex(nr, nc);
            if (!walk[size_t(next)])
                continue;
            if (area != nullptr && !inside[size_t(next)] && restricted)
                continue;
            if (next == excluded)
                continue;
            // The price is that of the cell being entered on the way out from the target. A plain
            // cell costs 1 and a rail cell 3; outside an unrestricted area 50 is added, so a rail
            // cell there costs 53. Paths thus leave the area only when staying inside is dearer or
            // impossible.
            int32_t cost = distance + (rail[size_t(next)] ? 3 : 1);
            if (area != nullptr && !inside[size_t(next)] && !restricted)
                cost += 50;
            PathNode* node = nodes[next];
            // Strictly cheaper only: since each step costs at least 1, this makes the loop end.
            // Setting the distance after queuing is fine, because the list holds indices and the
            // distance is read when the cell's turn comes.
            if (cost < node->distance)
            {
                if (!queued[size_t(next)])
                {
                    queued[size_t(next)] = 1;
                    open.push_back(next);
                }
                node->distance = cost;
            }
        }
    }
    currentDistances = pathNodes;
    return pathNodes;
}

// Reads the distances of the latest BuildDistanceField call, so it must run before another
// computation replaces them. The result has the column step as x and the row step as y.
TavroEngine::Vector2 FieldManager::GetStepDirection(int32_t row, int32_t col, int32_t targetNumber)
{
    PathNode** nodes = currentDistances->Data();
    PathNode* node = nodes[NodeIndex(row, col)];
    // A target cell of its own has nowhere further to go: were it to step to
    // its nearest neighbour, that neighbour would step back, and the flow
    // would circle between the two.
    if (node->distance == PathNode::kUnreachable || node->distance == 0)
        return Vector2::get_zero();
    Tile* tile = GetTile(row, col);
    if (tile != nullptr && tile->isRouteEndpoint && tile->endPointNumber == targetNumber)
        return Vector2::get_zero();
    // A matching endpoint next to the cell wins over the distances, diagonals included. The step
    // is normalized, so a diagonal one is about 0.71 on each axis.
    for (int32_t k = 0; k < 8; ++k)
    {
        Tile* near = GetTile(row + kNeighbourRowSteps[k], col + kNeighbourColumnSteps[k]);
        if (near != nullptr && near->isRouteEndpoint && near->endPointNumber == targetNumber)
            return Vector2(float(kNeighbourColumnSteps[k]), float(kNeighbourRowSteps[k])).get_normalized();
    }
    // Walls on both sides of one axis make the other axis the first tried.
    const int32_t rowsFirst[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    const int32_t columnsFirst[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
    // With blockedA 2 and blockedB 0 the cell lies in a vertical corridor and the row steps are
    // tried first. Equal counts try the columns first. The order matters because the first of two
    // equally near neighbours wins unless the tie-break below applies.
    const int32_t(*order)[2] = node->blockedB < node->blockedA ? rowsFirst : columnsFirst;
    int32_t best = PathNode::kUnreachable;
    PathNode* bestNode = nullptr;
    Vector2 step = Vector2::get_zero();
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t nr = row + order[k][0], nc = col + order[k][1];
        if (!IsInsideGrid(nr, nc))
            continue;
        PathNode* candidate = nodes[NodeIndex(nr, nc)];
        // As best starts at kUnreachable, an unreachable neighbour is never chosen.
        const bool nearer = candidate->distance < best;
        // Used only when both axes are equally walled: of two neighbours at distance 7, with 3 and
        // 1 blocked cells around them, the second is taken, which keeps the flow off the walls.
        const bool tieBreak = bestNode != nullptr && candidate->distance == best &&
                              node->blockedA == node->blockedB &&
                              candidate->blockedAll < bestNode->blockedAll;
        if (nearer || tieBreak)
        {
            best = candidate->distance;
            bestNode = candidate;
            step = Vector2(float(order[k][1]), float(order[k][0]));
        }
    }
    return step;
}

// Chooses one of four maps from route number to legs: step directions or shortcut targets, each
// for ground or flying units.
System::Collections::Generic::Dictionary<int32_t, FieldManager::FlowLegs*>*
FieldManager::FlowOf(bool flying, bool waypoints)
{
    if (waypoints)
        return flying ? flyingWaypoints : groundWaypoints;
    return flying ? flyingFlow : groundFlow;
}

// Rebuilds the legs of every route for the unit classes asked for. A route with a checkpoint gets
// leg 0 to the checkpoint and leg 1 to its end; one without has just leg 0, to the end. The
// direction and shortcut lists are filled side by side, so a leg number means the same in both.
void FieldManager::RecomputePaths(bool ground, bool flying)
{
    // The checkpoint legs below read each area's target, so the targets are settled before any
    // route is computed.
    for (auto entry : *checkpointAreas)
        entry.value->ResolveTarget();
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        const bool flyingPass = pass == 1;
        if (flyingPass ? !flying : !ground)
            continue;
        for (auto entry : *routes)
        {
            Route* route = entry.value;
            auto* flowLegs = pravik::New<FlowLegs>();
            auto* shortcutLegs = pravik::New<FlowLegs>();
            FlowOf(flyingPass, false)->set_Item(route->number, flowLegs);
            FlowOf(flyingPass, true)->set_Item(route->number, shortcutLegs);
            // Turns the current distances into a field of directions, so each call must directly
            // follow the BuildDistanceField it belongs to.
            auto fill = [&]()
            {
                auto* flow = pravik::New<FlowField>(rows, columns);
                for (int32_t r = 0; r < rows; ++r)
                {
                    for (int32_t c = 0; c < columns; ++c)
                        flow->Set(r, c, GetStepDirection(r, c, route->endMarker));
                }
                return flow;
            };
            if (route->checkpoint != -1)
            {
                CheckpointArea* area = checkpointAreas->get_Item(route->checkpoint);
                auto* targets = pravik::New<List<Tile*>>();
                // Without a target the list stays empty, but the leg is still added, which keeps
                // the end leg at index 1.
                if (area->target != nullptr)
                    targets->Add(area->target);
                BuildDistanceField(targets, flyingPass, kNoCell, kNoCell, area, false);
                FlowField* flow = fill();
                // The checkpoint leg ends on this cell. It is set before the shortcuts are built,
                // as they are derived from the field.
                if (area->target != nullptr)
                    flow->Set(area->target->row, area->target->col, Vector2::get_zero());
                flowLegs->Add(flow);
                shortcutLegs->Add(FlowShortcuts::Build(flow));
            }
            BuildDistanceField(route->endTiles, flyingPass, kNoCell, kNoCell, nullptr, false);
            FlowField* flow = fill();
            // The flying layer starts rows * columns entries in, matching the index used by
            // IsWalkable.
            bool* snapshot = walkable->Data() + (flyingPass ? size_t(rows) * size_t(columns) : 0);
            for (int32_t r = 0; r < rows; ++r)
            {
                for (int32_t c = 0; c < columns; ++c)
                {
                    Tile* tile = GetTile(r, c);
                    snapshot[NodeIndex(r, c)] = tile != nullptr && tile->IsBlocked(flyingPass);
                }
            }
            flowLegs->Add(flow);
            shortcutLegs->Add(FlowShortcuts::Build(flow));
        }
    }
    // The cached answers were worked out on the earlier board and may no longer hold.
    blockCache->Clear();
}

// Tells whether every start tile of every route could still reach its end on the ground with this
// cell closed. Answers are cached per cell until RecomputePaths runs. A cache miss overwrites the
// shared distances.
bool FieldManager::CanBlockCell(int32_t row, int32_t col)
{
    const int32_t key = CellKey(row, col);
    bool answer = false;
    if (blockCache->TryGetValue(key, &answer))
        return answer;
    answer = true;
    for (auto entry : *routes)
    {
        Route* route = entry.value;
        pravik::Array<PathNode*>* distances =
            BuildDistanceField(route->endTiles, false, row, col, nullptr, false);
        for (Tile* start : *route->startTiles)
        {
            // One cut-off start tile is enough to refuse the cell.
            if (distances->Data()[NodeIndex(start->row, start->col)]->distance == PathNode::kUnreachable)
            {
                answer = false;
                break;
            }
        }
        // The break above leaves only the loop over start tiles; this one stops the remaining
        // routes.
        if (!answer)
            break;
    }
    blockCache->set_Item(key, answer);
    return answer;
}

TavroEngine::Vector2 FieldManager::GetWallPush(bool flying, float x, float y)
{
    const int32_t layer = flying ? 1 : 0;
    // The conversion cuts off the fraction, giving the cell, and dx and dy are then measured from
    // that cell's centre.
    const int32_t c = int32_t(x / kCellWidth), r = int32_t(y / kCellHeight);
    const float dx = x - kCellWidth * (float(c) + 0.5f), dy = y - kCellHeight * (float(r) + 0.5f);
    // The grid limits are part of each side's test, so blocked is never asked about a cell beyond
    // the edge on that side.
    const bool nearLeft = c >= 1 && dx < -kPushMargin;
    const bool nearRight = c < columns - 1 && dx > kPushMargin;
    const bool nearBottom = r >= 1 && dy < -kPushMargin;
    const bool nearTop = r < rows - 1 && dy > kPushMargin;
    auto blocked = [&](int32_t row, int32_t col) { return !IsWalkable(layer, row, col); };
    // Each push is named after the side of the wall and points away from it: dx = -0.075 gives
    // pushLeft = -(-0.075 + 0.03) / 0.09 = 0.5, to the right.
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
    // A wall beside the cell settles the push; corners count only when neither axis gave one.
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
        // Reached only when the point is near both top and right, so both limits hold for the
        // corner cell.
        return Vector2(pushRight, pushUp);
    }
    return push;
}

TavroEngine::Vector2 FieldManager::GetFlowDirection(int32_t route, int32_t leg, bool flying, float x, float y)
{
    // Row comes from y and column from x. The route and leg must exist, so RecomputePaths has to
    // have run for this unit class.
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
    // Turns a cell into the position of its centre, with 0.24 as the cell size and 0.12 as half of
    // it: cell (3, 2) becomes (0.84, 0.60).
    return Vector2(cell.x * 0.24f + 0.12f, cell.y * 0.24f + 0.12f);
}

} // namespace game
