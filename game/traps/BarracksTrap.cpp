/*
 * A trap that raises units at a rally tile next to it instead of striking by itself. A tap picks
 * the tile, get_IsReady holds the trap back until there is a tile and room for another unit, and
 * an animation event then raises one. The units list and the tile's rallyOwner are the shared
 * state: units leave the list through ReleaseUnit or RemoveAllUnits, and a tile belongs to one
 * barracks at a time.
 */
#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/hud/RangeIndicator.h"
#include "game/player/AchievementTracker.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Random.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector2;

void BarracksTrap::Ctor()
{
    Trap::Ctor();
    unitKind = 2;
    maxUnits = 2;
    units = pravik::New<List<Unit*>>();
}

bool BarracksTrap::get_IsReady()
{
    // Adds two conditions to the base flag: a free place below maxUnits and a chosen rally tile. A
    // newly built barracks is therefore not ready before its first accepted tap.
    return isReady && units->get_Count() < maxUnits && rallyTile != nullptr;
}

void BarracksTrap::OnTierChanged(int32_t newTier, int32_t)
{
    // Adds one instead of setting a value, so the default 2 becomes 3 and another starting maximum
    // keeps its lead. Other tiers change nothing here.
    if (newTier == 2)
        ++maxUnits;
}

void BarracksTrap::OnPositionInput(Vector2 point)
{
    FieldManager* board = FieldManager::Instance;
    if (!Object::op_Implicit(board) || tile == nullptr)
        return;
    Tile* chosen = board->GetTileAtPosition(point.x, point.y);
    // A tile owned by any barracks is refused, this one included, so tapping the current rally
    // tile again does not dismiss the units.
    if (chosen == nullptr || !chosen->IsWalkable(false) || chosen->rallyOwner != nullptr)
        return;
    // Accepts the eight neighbouring cells. For a trap at row 4, column 4, the cell (3, 5) gives 1
    // and 1 and passes, (4, 6) gives 0 and 2 and fails, and the trap's own cell gives a sum of 0
    // and fails.
    const int32_t dr = std::abs(chosen->row - tile->row), dc = std::abs(chosen->col - tile->col);
    // The old rally cell is given up only when the new one is taken, so a
    // refused tap never leaves it free for another barracks.
    if (dr <= 1 && dc <= 1 && dr + dc >= 1)
    {
        if (rallyTile != nullptr && rallyTile->rallyOwner == this)
            rallyTile->rallyOwner = nullptr;
        rallyTile = chosen;
        chosen->rallyOwner = this;
        RemoveAllUnits();
    }
    if (Object::op_Implicit(indicator))
        indicator->Attach(this);
    // Also reached after a tap that was too far away; the marker then appears at the rally tile
    // already held.
    if (rallyTile != nullptr)
        DungeonDecorator::SpawnMarkerEffect(kRallyMarkerEffect, rallyTile->get_X(), rallyTile->get_Y());
}

void BarracksTrap::RemoveAllUnits()
{
    List<Unit*>* raised = units;
    // The list is swapped for an empty one before the killing starts. If a dying unit calls
    // ReleaseUnit, that call works on the new list and cannot disturb the loop over the old one.
    units = pravik::New<List<Unit*>>();
    for (Unit* unit : *raised)
        if (Object::op_Implicit(unit))
            unit->Kill(kDismissed);
}

void BarracksTrap::ReleaseUnit(Unit* unit)
{
    units->Remove(unit);
}

Unit* BarracksTrap::RaiseUnit()
{
    FieldManager* board = FieldManager::Instance;
    if (rallyTile == nullptr || !Object::op_Implicit(board))
        return nullptr;
    const Vector2 at =
        rallyTile->get_Position() + Vector2(TavroEngine::Random::Range(-kRallySpread, kRallySpread),
                                            TavroEngine::Random::Range(-kRallySpread, kRallySpread));
    // Each axis gets its own random offset, so units raised in turn do not stand on one spot.
    // maxUnits is not checked here; get_IsReady keeps that limit.
    Unit* raised = board->SpawnObjectAt(unitKind, 0, at.x, at.y);
    raised->set_HoldingTrap(this);
    units->Add(raised);
    DungeonDecorator::SpawnVanishEffect(at.x, at.y);
    AchievementTracker::OnUnitSummoned(unitKind);
    return raised;
}

void BarracksTrap::OnAnimationEvent(px2dSpriteAnimator*, px2dAnimClip*, int32_t)
{
    // Clip and frame are ignored: every event that arrives raises one unit.
    RaiseUnit();
}

void BarracksTrap::OnDestroy()
{
    Trap::OnDestroy();
    // The tile is given back only if this trap still owns it, which leaves another barracks' claim
    // alone. Without this the cell would stay refused to others.
    if (rallyTile != nullptr && rallyTile->rallyOwner == this)
        rallyTile->rallyOwner = nullptr;
    RemoveAllUnits();
}

namespace
{
pravik::FieldInfo kBarracksFields[] = {
    PRAVIK_FIELD(BarracksTrap, unitKind, pravik::kFieldPublic),
    PRAVIK_FIELD(BarracksTrap, maxUnits, pravik::kFieldPublic),
    PRAVIK_FIELD(BarracksTrap, rallyTile, kRunField),
    PRAVIK_FIELD(BarracksTrap, units, kRunField),
};
pravik::MethodInfo kBarracksMethods[] = {
    PRAVIK_CTOR(BarracksTrap, kPublicMethod),
    PRAVIK_METHOD(BarracksTrap, GetUnitCount, kPublicMethod),
    PRAVIK_METHOD(BarracksTrap, OnPositionInput, kVirtualMethod),
    PRAVIK_METHOD(BarracksTrap, get_IsReady, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(BarracksTrap, HasTargetInArea, kVirtualMethod),
    PRAVIK_METHOD(BarracksTrap, OnAnimationEvent, kVirtualMethod),
    PRAVIK_METHOD(BarracksTrap, ReleaseUnit, kVirtualMethod),
    PRAVIK_METHOD(BarracksTrap, OnDestroy, kVirtualMethod),
    PRAVIK_METHOD(BarracksTrap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(BarracksTrap, RemoveAllUnits, kPublicMethod),
    PRAVIK_METHOD(BarracksTrap, RaiseUnit, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(BarracksTrap, {.image = kGameImage,
                                   .name = "BarracksTrap",
                                   .fields = kBarracksFields,
                                   .methods = kBarracksMethods});

} // namespace game
