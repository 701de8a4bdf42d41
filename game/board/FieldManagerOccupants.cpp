// The field manager's occupants: placing and removing traps and attached
// traps, the trap counters, the prebuilt traps of the layout and the
// neighbourhood tests the traps and the touch input ask of the board.
#include <cstdint>
#include <string>

#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/player/AchievementTracker.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Random.h"

namespace game
{

namespace
{
using TavroEngine::Vector2;
// Cells on each side of a changed barricade whose traps are refreshed: a square of 7 x 7 cells
// with the barricade in its middle.
constexpr int32_t kRefreshReach = 3;

// Answers null both for a missing prefab and for a prefab without a Trap component, so callers
// have one failure to test and the board is still untouched when they see it.
Trap* SpawnTrap(TavroEngine::GameObject* prefab)
{
    if (TavroEngine::Object::op_Equality(prefab, nullptr))
        return nullptr;
    auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(prefab));
    Trap* trap = pravik::NotNull(made)->GetComponent<Trap>();
    if (TavroEngine::Object::op_Equality(trap, nullptr))
    {
        // The copy already exists in the scene at this point; without this it would stay there
        // with nothing pointing to it.
        TavroEngine::Object::Destroy(made);
        return nullptr;
    }
    return trap;
}
} // namespace

// Only a missing tile or a trap already on it refuses the cell here. Neither gold nor the cell's
// suitability for the kind is tested, so a caller that cares must do so first. Everything that can
// refuse comes before the tile and the counters are written, so a null answer leaves both as they
// were.
Trap* FieldManager::PlaceTrap(int32_t row, int32_t col, TrapType kind, int32_t facing, bool prebuilt)
{
    Tile* tile = GetTile(row, col);
    if (tile == nullptr || tile->trap != nullptr)
        return nullptr;
    // Without the game data every trap would be free: refuse it.
    if (!prebuilt && DataRepository::Instance == nullptr)
    {
        TavroEngine::Debug::LogError(
            System::String::New("A trap cannot be placed while the game data is not loaded"));
        return nullptr;
    }
    Trap* trap = SpawnTrap(PrefabLibrary::GetTrapPrefab(kind));
    if (trap == nullptr)
        return nullptr;
    trap->set_IsPrebuilt(prebuilt);
    trap->get_transform()->set_parent(trapParent);
    trap->set_Position(tile->get_X(), tile->get_Y());
    trap->SetDirection(facing);
    // The tile's trap field is still null while OnPlaced runs; the trap is entered on the tile
    // only afterwards.
    trap->OnPlaced(tile);
    tile->trap = trap;
    NoteTrapCellsChanged();
    // The tile's own wall collider wins over that of its blocking object; with neither, the trap
    // keeps the mountCollider it was spawned with.
    if (tile->wallCollider != nullptr)
        trap->mountCollider = tile->wallCollider;
    else if (tile->blockingObject != nullptr)
        trap->mountCollider = tile->blockingObject->mountCollider;
    if (kind == TrapType::Barricade)
    {
        // Must come before OnBarricadeChanged, which recomputes the paths from the board as it
        // stands.
        tile->walkable = false;
        OnBarricadeChanged(row, col);
    }
    // Added to what the trap already holds, not assigned. Prebuilt traps get the price here too;
    // PlacePrebuiltTraps calls MarkFree on them later.
    trap->set_Invested(trap->get_Invested() + DataRepository::GetTrapPrice(kind));
    // The lookup needs an entry for the kind, which ResetTrapCounters makes, so the counters must
    // be reset before the first trap is placed. The tracker gets the count with this trap
    // included: 2 standing before gives 3.
    const int32_t placed = placedCount->get_Item(kind) + 1;
    placedCount->set_Item(kind, placed);
    AchievementTracker::OnTrapPlaced(int32_t(kind), placed);
    return trap;
}

// The tile's walkable flag and its occupant must already be up to date. Paths and edges are
// renewed first, so that the traps refreshed last meet the finished board. For a barricade at row
// 5, column 4 the refresh covers rows 2 to 8 and columns 1 to 7.
void FieldManager::OnBarricadeChanged(int32_t row, int32_t col)
{
    RecomputePaths(true, true);
    RebuildEdgeMap();
    RefreshOccupants(col - kRefreshReach, row + kRefreshReach, col + kRefreshReach, row - kRefreshReach);
}

void FieldManager::RemoveOccupant(int32_t row, int32_t col)
{
    Tile* tile = GetTile(row, col);
    if (tile == nullptr)
        return;
    // The trap goes before the blocking object, and one call removes only one of them. Keeping the
    // address of the field lets the code below clear whichever was chosen.
    Trap** slot = tile->trap != nullptr ? &tile->trap : &tile->blockingObject;
    Trap* trap = *slot;
    if (trap == nullptr)
        return;
    trap->OnDestroy();
    // Kind, prebuilt flag and tier are copied while the trap can still be read; the counters below
    // need them after it has been handed to Destroy.
    const TrapType kind = trap->kind;
    const bool prebuilt = trap->get_IsPrebuilt();
    const int32_t tier = trap->get_Tier();
    TavroEngine::Object::Destroy(trap->get_gameObject());
    *slot = nullptr;
    NoteTrapCellsChanged();
    if (kind == TrapType::Barricade)
    {
        // The slot is already empty here, so the refresh that follows does not reach the removed
        // barricade.
        tile->walkable = true;
        OnBarricadeChanged(row, col);
    }
    placedCount->set_Item(kind, placedCount->get_Item(kind) - 1);
    // The same threshold as in PlacePrebuiltTraps, which adds 1 for a tier above 2; the two must
    // change together or the count drifts.
    if (tier > 2)
        pravik::NotNull(Instance)->AddTierCount(kind, -1);
    if (prebuilt)
        prebuiltCount->set_Item(kind, prebuiltCount->get_Item(kind) - 1);
}

// Uses the tile's spellObject and not its trap field, so a cell can hold both. The cell must be
// walkable, which rules out one closed by a barricade. Attached traps have no price and enter none
// of the trap counters, which is why RemoveAttachedTrap adjusts none.
Trap* FieldManager::PlaceAttachedTrap(int32_t row, int32_t col, int32_t prefabId)
{
    Tile* tile = GetTile(row, col);
    if (tile == nullptr || !tile->walkable || tile->spellObject != nullptr)
        return nullptr;
    Trap* trap = SpawnTrap(PrefabLibrary::GetAttachedTrapPrefab(prefabId));
    if (trap == nullptr)
        return nullptr;
    trap->get_transform()->set_parent(trapParent);
    trap->set_Position(tile->get_X(), tile->get_Y());
    trap->OnPlaced(tile);
    tile->spellObject = trap;
    return trap;
}

void FieldManager::RemoveAttachedTrap(int32_t row, int32_t col)
{
    Tile* tile = GetTile(row, col);
    if (tile == nullptr || tile->spellObject == nullptr)
        return;
    TavroEngine::Object::Destroy(tile->spellObject->get_gameObject());
    tile->spellObject = nullptr;
}

// Bounds are inclusive, and the rows come as last before first in the parameter list. The
// rectangle may reach past the board's edge; the null test skips cells without a tile. Only traps
// that set watchesBoard are refreshed.
void FieldManager::RefreshOccupants(int32_t firstColumn, int32_t lastRow, int32_t lastColumn,
                                    int32_t firstRow)
{
    for (int32_t r = firstRow; r <= lastRow; ++r)
    {
        for (int32_t c = firstColumn; c <= lastColumn; ++c)
        {
            Tile* tile = GetTile(r, c);
            if (tile != nullptr && tile->trap != nullptr && tile->trap->watchesBoard)
                tile->trap->Refresh();
        }
    }
}

void FieldManager::PlacePrebuiltTraps()
{
    if (layout->prebuiltTraps == nullptr)
        return;
    for (PrebuiltTrapInfo* entry : *layout->prebuiltTraps)
    {
        // Two entries for one cell end in the exception below, since the first already fills the
        // tile's trap field.
        Trap* trap = PlaceTrap(entry->row, entry->col, entry->type, entry->direction, true);
        if (trap == nullptr)
        {
            pravik::ThrowInvalidOperation(("A prebuilt trap cannot stand on the cell (" +
                                           std::to_string(entry->row) + ", " + std::to_string(entry->col) +
                                           ")")
                                              .c_str());
        }
        // Tiers 1 and 2 are set one after the other, then a higher tier directly: an entry of tier
        // 4 gets 1, 2, 4 and is counted as high tier, one of tier 2 gets 1, 2 and is not, and one
        // of tier 0 gets no call.
        for (int32_t tier = 1; tier <= std::min(2, entry->tier); ++tier)
            trap->SetTier(tier);
        if (entry->tier > 2)
        {
            trap->SetTier(entry->tier);
            AddTierCount(entry->type, 1);
        }
        trap->MarkFree();
        // PlaceTrap has already raised placedCount for this trap; this second count is what lets
        // GetBuiltTrapCount take it out again.
        prebuiltCount->set_Item(entry->type, prebuiltCount->get_Item(entry->type) + 1);
    }
}

void FieldManager::AddTierCount(TrapType kind, int32_t delta)
{
    highTierCount->set_Item(kind, highTierCount->get_Item(kind) + delta);
}

// Standing traps less the prebuilt ones among them: 5 placed, 2 of them prebuilt, gives 3.
int32_t FieldManager::GetBuiltTrapCount()
{
    int32_t built = 0;
    for (auto entry : *placedCount)
        built += entry.value;
    for (auto entry : *prebuiltCount)
        built -= entry.value;
    return built;
}

// Writes a zero for each kind from 0 to kTrapTypeCount - 1, so the other methods can read a
// counter without asking whether its entry exists.
void FieldManager::ResetTrapCounters()
{
    for (int32_t kind = 0; kind < kTrapTypeCount; ++kind)
    {
        placedCount->set_Item(TrapType(kind), 0);
        prebuiltCount->set_Item(TrapType(kind), 0);
        highTierCount->set_Item(TrapType(kind), 0);
    }
}

namespace
{
// Unlike SpawnTrap, a prefab without the component raises instead of answering null, so callers
// use the unit untested. The copy is destroyed before the throw so that it does not stay in the
// scene.
Unit* SpawnUnit(int32_t unitKind)
{
    TavroEngine::GameObject* prefab = PrefabLibrary::GetUnitPrefab(unitKind);
    auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(prefab));
    Unit* unit = pravik::NotNull(made)->GetComponent<Unit>();
    if (TavroEngine::Object::op_Equality(unit, nullptr))
    {
        TavroEngine::Object::Destroy(made);
        pravik::ThrowInvalidOperation("A unit prefab carries no unit.");
    }
    return unit;
}
} // namespace

Unit* FieldManager::GetRandomRoutePoint(int32_t unitKind, int32_t routeNumber)
{
    // Looked up before the unit is spawned: an unknown route raises here and leaves no unit
    // behind.
    Route* route = GetRoute(routeNumber);
    Tile* start = route->startTiles->get_Item(TavroEngine::Random::Range(0, route->startTiles->get_Count()));
    Vector2 at = start->get_Position();
    // An offset of 0.1 is less than half a cell (0.12), so a unit drawn around a cell's centre
    // still starts inside that cell.
    const float dx = TavroEngine::Random::Range(-0.1f, 0.1f), dy = TavroEngine::Random::Range(-0.1f, 0.1f);
    const Vector2 point(at.x + dx, at.y + dy);
    Unit* unit = SpawnUnit(unitKind);
    unit->set_Position(point.x, point.y);
    unit->SetSpawnPoint(point.x, point.y);
    unit->routeId = routeNumber;
    unit->spawnGroup = route->startMarker;
    return unit;
}

Unit* FieldManager::SpawnObjectAt(int32_t unitKind, int32_t routeNumber, float x, float y)
{
    Unit* unit = SpawnUnit(unitKind);
    unit->set_Position(x, y);
    unit->SetSpawnPoint(x, y);
    unit->routeId = routeNumber;
    // A summoner without a route (-1) passes its own: the summon stands
    // without one rather than failing after it exists.
    if (routeNumber < 0 || routeNumber >= routes->get_Count())
    {
        TavroEngine::Debug::LogError(System::String::New(
            "Unit " + std::to_string(unitKind) + " spawned for route " + std::to_string(routeNumber) +
            ", which the field does not have; it keeps no route."));
        return unit;
    }
    unit->spawnGroup = GetRoute(routeNumber)->startMarker;
    return unit;
}

// Bits are left 1, right 2, below 4, above 8; walls to the left and above give 9. GetSameTrapMask
// orders its bits differently, so the two masks cannot share a lookup table.
int32_t FieldManager::GetNeighbourMask(int32_t row, int32_t col)
{
    const int32_t steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}; // left, right, below, above
    int32_t mask = 0;
    for (int32_t bit = 0; bit < 4; ++bit)
    {
        Tile* near = GetTile(row + steps[bit][0], col + steps[bit][1]);
        if (near != nullptr && (near->type == Tile::kWall || near->type == Tile::kSpikedWall))
            mask |= 1 << bit;
    }
    return mask;
}

namespace
{
// The side neighbours first, then the diagonal ones.
constexpr int32_t kNeighbourSteps[8][2] = {{0, -1},  {0, 1},  {-1, 0}, {1, 0},
                                           {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
} // namespace

void FieldManager::GetNeighbourEnclosure(int32_t row, int32_t col, bool& noSideWalkable,
                                         bool& noNeighbourWalkable)
{
    bool sideWalkable = false, anyWalkable = false;
    for (int32_t i = 0; i < 8; ++i)
    {
        Tile* near = GetTile(row + kNeighbourSteps[i][0], col + kNeighbourSteps[i][1]);
        if (near == nullptr || !near->IsWalkableWithoutGate())
            continue;
        anyWalkable = true;
        // Relies on the side neighbours filling the first four entries of kNeighbourSteps. If only
        // a diagonal neighbour is walkable, noSideWalkable ends true and noNeighbourWalkable
        // false.
        sideWalkable = sideWalkable || i < 4;
    }
    noSideWalkable = !sideWalkable;
    noNeighbourWalkable = !anyWalkable;
}

bool FieldManager::HasOpenGroundNeighbour(int32_t row, int32_t col)
{
    for (const auto& step : kNeighbourSteps)
        if (Tile* near = GetTile(row + step[0], col + step[1]); near != nullptr && near->IsOpenGround())
            return true;
    return false;
}

CellPlacement FieldManager::GetGatePlacement(int32_t row, int32_t col)
{
    Tile* tile = GetTile(row, col);
    if (tile == nullptr || !tile->hasGate)
        return CellPlacement{-1, 0};
    // Gate code 12, for example, asks for gate prefab 2.
    const int32_t id = tile->gateCode - 10;
    if (PrefabLibrary::GetGatePrefab(id) == nullptr)
        return CellPlacement{-1, 0};
    const int32_t steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}}; // down, left, up, right
    // The first match wins: with walkable cells to the left and right, the gate gets 1 turn. With
    // none it keeps its prefab and 0 turns.
    for (int32_t turns = 0; turns < 4; ++turns)
    {
        Tile* near = GetTile(row + steps[turns][0], col + steps[turns][1]);
        if (near != nullptr && near->IsWalkableWithoutGate())
            return CellPlacement{id, turns};
    }
    return CellPlacement{id, 0};
}

CellPlacement FieldManager::GetEndpointShape(int32_t row, int32_t col)
{
    auto endpoint = [&](int32_t r, int32_t c)
    {
        Tile* near = GetTile(r, c);
        return near != nullptr && near->isRouteEndpoint;
    };
    // Row numbers grow upward, so row - 1 is the cell below. In a block on rows 4 and 5, columns 7
    // and 8, only (5, 8) gets shape 2; the other three fall through to 1. The cell itself is not
    // tested, so the caller must ask for an endpoint.
    if (endpoint(row, col - 1) && endpoint(row - 1, col) && endpoint(row - 1, col - 1))
        return CellPlacement{2, 0};
    // Diagonal neighbours do not count: two endpoints touching only at a corner both get shape 3.
    if (!endpoint(row, col - 1) && !endpoint(row, col + 1) && !endpoint(row - 1, col) &&
        !endpoint(row + 1, col))
        return CellPlacement{3, 0};
    return CellPlacement{1, 0};
}

bool FieldManager::HasOpenNeighbour(int32_t row, int32_t col)
{
    // Left, right, below, above, below-left, below-right, above-right, above-left.
    const int32_t steps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& step : steps)
    {
        Tile* near = GetTile(row + step[0], col + step[1]);
        if (near != nullptr && near->IsOpenGround())
            return true;
    }
    return false;
}

// Bits are left 1, below 2, right 4, above 8. Traps of a class derived from trapClass count as
// well, so matches to the left and right give 5.
int32_t FieldManager::GetSameTrapMask(int32_t row, int32_t col, pravik::ClassInfo* trapClass)
{
    const int32_t steps[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}}; // left, below, right, above
    int32_t mask = 0;
    for (int32_t bit = 0; bit < 4; ++bit)
    {
        Tile* near = GetTile(row + steps[bit][0], col + steps[bit][1]);
        if (near != nullptr && near->trap != nullptr &&
            pravik::IsAssignableFrom(trapClass, near->trap->GetClass()))
            mask |= 1 << bit;
    }
    return mask;
}

// A cell without a tile counts as closed, so the board's edge closes a side just as a wall does.
// The second flag is never true without the first.
std::pair<bool, bool> FieldManager::GetEnclosure(int32_t row, int32_t col)
{
    auto open = [&](int32_t r, int32_t c)
    {
        Tile* tile = GetTile(r, c);
        return tile != nullptr && tile->IsWalkableWithoutGate();
    };
    const bool closed =
        !open(row, col - 1) && !open(row, col + 1) && !open(row - 1, col) && !open(row + 1, col);
    const bool corner = closed && !open(row + 1, col - 1) && open(row - 1, col - 1) &&
                        open(row - 1, col + 1) && open(row + 1, col + 1);
    return {closed, corner};
}

} // namespace game
