/*
 * Props that stand on a board cell: the base does nothing, while the breakable kind closes its
 * cell in SetUp and opens it again in Break. SetUp has to run before Break, as it stores the row,
 * column and facing that Break reads. Break launches a replacement piece, frees the tile, has the
 * board recompute paths and refresh nearby occupants, and then destroys the prop's own object.
 */
#include "game/board/Decoration.h"

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/traps/Projectile.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Cast.h"

namespace game
{

using TavroEngine::Object;

void Decoration::SetUp(int32_t, int32_t, int32_t) {}

bool Decoration::Break()
{
    return false;
}

// A rotation of 270 gives facing 3, while one such as 45 leaves facing as it was. A cell without a
// tile is accepted and nothing is blocked.
void BreakableDecoration::SetUp(int32_t atRow, int32_t atColumn, int32_t rotation)
{
    row = atRow;
    column = atColumn;
    // Only the four quarter turns name a facing.
    if (rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270)
        facing = rotation / 90;
    if (Tile* tile = pravik::NotNull(FieldManager::Instance)->GetTile(row, column))
        tile->walkable = false;
}

bool BreakableDecoration::Break()
{
    GameGlobals::EnsureConstructed();
    TavroEngine::GameObject* prefab = PrefabLibrary::GetPrefab(kBrokenPrefabId);
    if (Object::op_Implicit(prefab))
    {
        auto* made = pravik::As<TavroEngine::GameObject>(Object::Instantiate(prefab));
        // No clone, or a clone without a Projectile, costs the flight just as a missing prefab
        // does; the steps below still run.
        Projectile* piece = made != nullptr ? made->GetComponent<Projectile>() : nullptr;
        TavroEngine::Vector2 direction;
        GameGlobals::directions->TryGetValue(facing, &direction);
        if (Object::op_Implicit(piece))
            piece->Launch(this, GameGlobals::specialIdB, get_Position(), direction.get_normalized());
    }
    else
    {
        // The cell still opens: a missing piece of art costs the flight only.
        TavroEngine::Debug::LogWarning(
            System::String::New("The broken decoration's prefab is not in the prefab library"));
    }

    FieldManager* board = pravik::NotNull(FieldManager::Instance);
    // The tile opens before RecomputePaths, so the new paths can count the cell as walkable. Its
    // decoration pointer is cleared because this prop is about to be destroyed.
    if (Tile* tile = board->GetTile(row, column))
    {
        tile->walkable = true;
        tile->decoration = nullptr;
    }
    board->RecomputePaths(true, true);
    // Two opposite corners, each as column then row: a prop at column 5, row 8 passes 2, 11, 8, 5.
    board->RefreshOccupants(column - kRefreshReach, row + kRefreshReach, column + kRefreshReach,
                            row - kRefreshReach);
    if (Object::op_Implicit(GameFlowManager::Instance))
        GameFlowManager::Instance->boardChanged = true;
    // Comes last, since the steps above still use this object's position and cell.
    Object::Destroy(get_gameObject());
    return true;
}

namespace
{
pravik::MethodInfo kDecorationMethods[] = {
    PRAVIK_CTOR(Decoration, kPublicMethod),
    PRAVIK_METHOD(Decoration, SetUp, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(Decoration, Break, kVirtualMethod | pravik::kMethodNewSlot),
};
pravik::FieldInfo kBreakableFields[] = {
    PRAVIK_FIELD(BreakableDecoration, row, pravik::kFieldPublic),
    PRAVIK_FIELD(BreakableDecoration, column, pravik::kFieldPublic),
    PRAVIK_FIELD(BreakableDecoration, facing, pravik::kFieldPublic),
};
// No kMethodNewSlot here, because SetUp and Break override Decoration's virtuals.
pravik::MethodInfo kBreakableMethods[] = {
    PRAVIK_CTOR(BreakableDecoration, kPublicMethod),
    PRAVIK_METHOD(BreakableDecoration, SetUp, kVirtualMethod),
    PRAVIK_METHOD(BreakableDecoration, Break, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Decoration, {.image = kGameImage, .name = "Decoration", .methods = kDecorationMethods});
PRAVIK_DEFINE_CLASS(BreakableDecoration, {.image = kGameImage,
                                          .name = "BreakableDecoration",
                                          .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                          .fields = kBreakableFields,
                                          .methods = kBreakableMethods});

} // namespace game
