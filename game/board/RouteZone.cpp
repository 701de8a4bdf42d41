/*
 * Turns a character map into a set of cell keys and picks the tile that serves as a route's goal
 * within them. Create runs the constructor, which checks the map before reading it, and returns
 * null for a refused one. Later UpdateTarget measures distances from the route's end tiles inside
 * the zone and chooses the target anew. The members cells, route, markTile and target are
 * inherited from CheckpointArea.
 */
#include "game/board/RouteZone.h"

#include <string>

#include "game/board/FieldManager.h"
#include "game/board/Route.h"
#include "game/board/Tile.h"
#include "managed/engine/core/Debug.h"

namespace game
{

namespace
{
using System::String;
using Rows = System::Collections::Generic::List<String*>;

void Refuse(const std::string& why)
{
    TavroEngine::Debug::LogError(String::New("A route zone map is refused: " + why));
}
} // namespace

// The constructor indexes every row up to the first row's width, so equal lengths must be proved
// here. Stops at the first problem and logs it.
bool RouteZone::Check(Rows* rows)
{
    if (rows == nullptr || rows->get_Count() == 0)
    {
        Refuse("it has no rows");
        return false;
    }
    String* first = rows->get_Item(0);
    const int32_t width = first != nullptr ? first->m_Length : 0;
    if (width == 0)
    {
        Refuse("its first row is empty");
        return false;
    }
    // Key packs a cell as row x 256 + column, so a column must stay below 256. The widest map
    // accepted has 255 columns, numbered 0 to 254.
    if (width >= kMaxColumns)
    {
        Refuse("its rows have " + std::to_string(width) + " columns, more than the board's 255");
        return false;
    }
    for (int32_t r = 1; r < rows->get_Count(); ++r)
    {
        String* row = rows->get_Item(r);
        if (row == nullptr || row->m_Length != width)
        {
            Refuse("row " + std::to_string(r) + " is not as long as the first");
            return false;
        }
    }
    return true;
}

void RouteZone::Ctor(Rows* rows, Route* owner)
{
    route = owner;
    cells = pravik::New<System::Collections::Generic::HashSet<int32_t>>();
    // On refusal the cell set exists but is empty, and no board lookup has been made.
    if (!Check(rows))
    {
        refused = true;
        return;
    }
    const int32_t count = rows->get_Count();
    const int32_t width = rows->get_Item(0)->m_Length;
    FieldManager* board = FieldManager::Instance;
    for (int32_t r = 0; r < count; ++r)
    {
        // The map is written top row first while board rows count from the bottom. With three
        // rows, board row 0 reads item 2 and board row 2 reads item 0.
        const char16_t* line = rows->get_Item(count - 1 - r)->Chars();
        for (int32_t c = 0; c < width; ++c)
        {
            if (line[c] == u'1')
                continue;
            cells->Add(Key(r, c));
            // The anchor has already been added as an inside cell. Without a board its tile stays
            // null, though the cells are still recorded.
            if (line[c] == u'!')
                markTile = board != nullptr ? board->GetTile(r, c) : nullptr;
        }
    }
    // A provisional goal until UpdateTarget has measured what can be reached.
    target = markTile;
}

RouteZone* RouteZone::Create(Rows* rows, Route* owner)
{
    RouteZone* zone = pravik::New<RouteZone>(rows, owner);
    return zone->refused ? nullptr : zone;
}

void RouteZone::UpdateTarget()
{
    FieldManager* board = pravik::NotNull(FieldManager::Instance);
    pravik::Array<PathNode*>* distances = board->BuildDistanceField(
        pravik::NotNull(route)->endTiles, false, FieldManager::kNoCell, FieldManager::kNoCell, this, true);
    // A map may cover cells outside the grid; these count as unreachable, which keeps the index
    // into the distance array valid.
    auto distanceAt = [&](int32_t row, int32_t col)
    {
        return board->IsInsideGrid(row, col) ? distances->Data()[board->NodeIndex(row, col)]->distance
                                             : PathNode::kUnreachable;
    };
    if (markTile != nullptr && distanceAt(markTile->row, markTile->col) != PathNode::kUnreachable)
    {
        target = markTile;
        return;
    }
    int32_t keptRow = -1, keptCol = -1, farthest = -1;
    // Starting farthest at -1 lets a cell at distance 0 qualify, and the strict comparison keeps
    // the first of equals in the set's own order. Keys unpack by division: 773 is row 3, column 5.
    // If no cell is reached, GetTile is asked for (-1, -1).
    for (int32_t key : *cells)
    {
        const int32_t row = key / 256, col = key % 256;
        const int32_t distance = distanceAt(row, col);
        if (distance != PathNode::kUnreachable && distance > farthest)
        {
            farthest = distance;
            keptRow = row;
            keptCol = col;
        }
    }
    target = board->GetTile(keptRow, keptCol);
}

namespace
{
pravik::FieldInfo kZoneFields[] = {PRAVIK_FIELD(RouteZone, refused, pravik::kFieldPrivate)};
pravik::MethodInfo kZoneMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (RouteZone::*)(Rows*, Route*)>(&RouteZone::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(RouteZone, Create, kStaticMethod),
    PRAVIK_METHOD(RouteZone, get_Anchor, kAccessorMethod),
    PRAVIK_METHOD(RouteZone, get_Target, kAccessorMethod),
    PRAVIK_METHOD(RouteZone, UpdateTarget, kPublicMethod),
    PRAVIK_METHOD(RouteZone, ResolveTarget, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    RouteZone, {.image = kGameImage, .name = "RouteZone", .fields = kZoneFields, .methods = kZoneMethods});

} // namespace game
