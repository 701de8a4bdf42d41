/*
 * Places a board cell from its row and column and answers what the cell does to units and edges.
 * The row and column setters each store the index and move one axis of the transform, while the
 * cell key is computed from both on request. GetPitPull measures from the position those setters
 * produced, so it needs both set first.
 */
#include "game/battle/board/Tile.h"

#include "game/battle/traps/Trap.h"
#include "game/data/board/FieldManager.h"

namespace game
{

void Tile::Ctor()
{
    GameBehaviour::Ctor();
    // Zero is kFloor, so an unset kind needs a value of its own; likewise -1 marks the numbers
    // below as absent.
    kind = kUnset;
    walkableGround = 1;
    entranceNumber = -1;
    entranceNumberAlias = -1;
    exitNumber = -1;
    pitIndex = -1;
}

void Tile::set_Row(int32_t value)
{
    row = value;
    TavroEngine::Vector3 local = CachedTransform()->get_localPosition();
    // The half centres the tile: row 2 gives 2.5 cell heights. Writing the local position directly
    // keeps z, which set_Position would recompute.
    local.y = (float(value) + 0.5f) * FieldManager::kCellHeight;
    CachedTransform()->set_localPosition(local);
}

void Tile::set_Col(int32_t value)
{
    col = value;
    TavroEngine::Vector3 local = CachedTransform()->get_localPosition();
    local.x = (float(value) + 0.5f) * FieldManager::kCellWidth;
    CachedTransform()->set_localPosition(local);
}

int32_t Tile::get_CellKey()
{
    return FieldManager::CellKey(row, col);
}

bool Tile::IsSolidForEdges()
{
    if (kind == kWall)
        return true;
    // A cell without a trap is not solid here even if its ground flag is 0; with one, the flag
    // decides.
    if (occupant != nullptr || secondTrap != nullptr)
        return walkableGround == 0;
    return false;
}

TavroEngine::Vector2 Tile::GetPitPull(TavroEngine::Vector2 point, float height)
{
    // Past this check both heights are negative, so the division below can't be by zero and its
    // ratio is positive.
    if (height >= 0.0f || floorHeight >= 0.0f)
        return TavroEngine::Vector2(0.0f, 0.0f);
    // A null or short array counts as false, which leaves that side's pull on.
    auto open = [this](int32_t side)
    { return pitOpenSides != nullptr && side < pitOpenSides->get_Length() && (*pitOpenSides)[side]; };
    const TavroEngine::Vector2 d = get_Position() - point;
    const float m = height / floorHeight;
    // The side index is the direction of the pull: 0 down, 1 right, 2 up, 3 left, unlike the order
    // of facing. For d = (4, -2), height -1 and floorHeight -2, m is 0.5 and the pull (2, -1);
    // with side 0 set it is (2, 0).
    const float x = (d.x > 0.0f && open(1)) || (d.x < 0.0f && open(3)) ? 0.0f : d.x * m;
    const float y = (d.y < 0.0f && open(0)) || (d.y > 0.0f && open(2)) ? 0.0f : d.y * m;
    return TavroEngine::Vector2(x, y);
}

namespace
{
constexpr uint16_t kTileField = pravik::kFieldPublic;
// The decoration, collider and trap fields are registered as private although the C++ members are
// public.
pravik::FieldInfo kTileFields[] = {
    PRAVIK_FIELD(Tile, row, kTileField),
    PRAVIK_FIELD(Tile, col, kTileField),
    PRAVIK_FIELD(Tile, kind, kTileField),
    PRAVIK_FIELD(Tile, walkableGround, kTileField),
    PRAVIK_FIELD(Tile, walkableFlying, kTileField),
    PRAVIK_FIELD(Tile, isEntrance, kTileField),
    PRAVIK_FIELD(Tile, entranceNumber, kTileField),
    PRAVIK_FIELD(Tile, entranceNumberAlias, kTileField),
    PRAVIK_FIELD(Tile, isExit, kTileField),
    PRAVIK_FIELD(Tile, exitNumber, kTileField),
    PRAVIK_FIELD(Tile, noBuild, kTileField),
    PRAVIK_FIELD(Tile, isExitZone, kTileField),
    PRAVIK_FIELD(Tile, pitIndex, kTileField),
    PRAVIK_FIELD(Tile, railEndMark, kTileField),
    PRAVIK_FIELD(Tile, facing, kTileField),
    PRAVIK_FIELD(Tile, decoration, pravik::kFieldPrivate),
    PRAVIK_FIELD(Tile, wallCollider, pravik::kFieldPrivate),
    PRAVIK_FIELD(Tile, occupant, pravik::kFieldPrivate),
    PRAVIK_FIELD(Tile, secondTrap, pravik::kFieldPrivate),
    PRAVIK_FIELD(Tile, attachedTrap, pravik::kFieldPrivate),
    PRAVIK_FIELD(Tile, isPit, kTileField),
    PRAVIK_FIELD(Tile, floorHeight, kTileField),
    PRAVIK_FIELD(Tile, hasEdgeWall, kTileField),
    PRAVIK_FIELD(Tile, edgeWallRect, kTileField),
    PRAVIK_FIELD(Tile, pitOpenSides, kTileField),
};
pravik::MethodInfo kTileMethods[] = {
    PRAVIK_CTOR(Tile, kPublicMethod),
    PRAVIK_METHOD(Tile, get_Row, kAccessorMethod),
    PRAVIK_METHOD(Tile, get_Col, kAccessorMethod),
    PRAVIK_METHOD(Tile, set_Row, kAccessorMethod),
    PRAVIK_METHOD(Tile, set_Col, kAccessorMethod),
    PRAVIK_METHOD(Tile, get_CellKey, kAccessorMethod),
    PRAVIK_METHOD(Tile, IsBlocked, kPublicMethod),
    PRAVIK_METHOD(Tile, IsOpen, kPublicMethod),
    PRAVIK_METHOD(Tile, IsOpenFloor, kPublicMethod),
    PRAVIK_METHOD(Tile, IsRailOrRailEnd, kPublicMethod),
    PRAVIK_METHOD(Tile, IsSolidForEdges, kPublicMethod),
    PRAVIK_METHOD(Tile, IsWallOrEntrance, kPublicMethod),
    PRAVIK_METHOD(Tile, GetPitPull, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Tile,
                    {.image = kGameImage, .name = "Tile", .fields = kTileFields, .methods = kTileMethods});

} // namespace game
