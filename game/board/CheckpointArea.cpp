/*
 * Turns a text mask into a set of cell keys and picks the tile that a route's units are led to.
 * The constructor points target at the mark cell; ResolveTarget later confirms or replaces it,
 * using distances measured from the route's end tiles. The board instance and those end tiles must
 * be in place by then.
 */
#include "game/board/CheckpointArea.h"

#include "game/board/FieldManager.h"
#include "game/board/Route.h"
#include "game/board/Tile.h"

namespace game
{

void CheckpointArea::Ctor(System::Collections::Generic::List<System::String*>* mask, Route* usedBy)
{
    route = usedBy;
    cells = pravik::New<System::Collections::Generic::HashSet<int32_t>>();
    const int32_t rows = mask->get_Count();
    // The first line sets the width: longer lines are cut there, shorter ones end early. An empty
    // mask gives no cells and no mark.
    const int32_t columns = rows > 0 ? pravik::NotNull(mask->get_Item(0))->m_Length : 0;
    for (int32_t r = 0; r < rows; ++r)
    {
        System::String* line = pravik::NotNull(mask->get_Item(rows - 1 - r));
        for (int32_t c = 0; c < columns && c < line->m_Length; ++c)
        {
            const char16_t glyph = line->Chars()[c];
            if (glyph == u'1')
                continue;
            cells->Add(FieldManager::CellKey(r, c));
            // The mark is also an ordinary cell of the area. With several marks the last one read
            // wins; without a board instance there is none.
            if (glyph == u'!')
                markTile = FieldManager::Instance ? FieldManager::Instance->GetTile(r, c) : nullptr;
        }
    }
    target = markTile;
}

bool CheckpointArea::Contains(int32_t row, int32_t col)
{
    return cells->Contains(FieldManager::CellKey(row, col));
}

void CheckpointArea::ResolveTarget()
{
    if (markTile == nullptr)
        pravik::ThrowInvalidOperation("A checkpoint area has no mark cell to lead its route to.");
    FieldManager* board = pravik::NotNull(FieldManager::Instance);
    pravik::Array<PathNode*>* distances = board->BuildDistanceField(
        route->endTiles, false, FieldManager::kNoCell, FieldManager::kNoCell, this, true);
    if (distances->Data()[board->NodeIndex(markTile->row, markTile->col)]->distance < PathNode::kUnreachable)
    {
        target = markTile;
        return;
    }
    target = nullptr;
    // Starts below 0 so that a reached cell at distance 0 can still win. The strict comparison
    // below keeps the first of equals: of 3, 7, 7 the first 7 in the set's order stays.
    int32_t farthest = -1;
    for (int32_t key : *cells)
    {
        const int32_t row = FieldManager::KeyRow(key), col = FieldManager::KeyCol(key);
        // A mask larger than the grid yields cells that have no node, so they are left out before
        // the distances are indexed.
        if (!board->IsInsideGrid(row, col))
            continue;
        const int32_t distance = distances->Data()[board->NodeIndex(row, col)]->distance;
        if (distance < PathNode::kUnreachable && distance > farthest)
        {
            farthest = distance;
            target = board->GetTile(row, col);
        }
    }
}

namespace
{
pravik::FieldInfo kCheckpointFields[] = {
    PRAVIK_FIELD(CheckpointArea, cells, pravik::kFieldPublic),
    PRAVIK_FIELD(CheckpointArea, markTile, pravik::kFieldPublic),
    PRAVIK_FIELD(CheckpointArea, target, pravik::kFieldPublic),
    PRAVIK_FIELD(CheckpointArea, route, pravik::kFieldPublic),
};
pravik::MethodInfo kCheckpointMethods[] = {
    PRAVIK_METHOD_AS(
        ".ctor",
        static_cast<void (CheckpointArea::*)(System::Collections::Generic::List<System::String*>*, Route*)>(
            &CheckpointArea::Ctor),
        kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(CheckpointArea, Contains, kPublicMethod),
    PRAVIK_METHOD(CheckpointArea, ResolveTarget, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(CheckpointArea, {.image = kGameImage,
                                     .name = "CheckpointArea",
                                     .fields = kCheckpointFields,
                                     .methods = kCheckpointMethods});

} // namespace game
