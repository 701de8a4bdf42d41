#pragma once
// Trap: the base of the trap kinds, as the board places, counts and removes
// them: its kind, tier, invested gold, prebuilt and no-refund flags, facing
// and the hooks the board calls. The firing cycle belongs to the kinds.
#include <cstdint>

#include "game/battle/board/GameBehaviour.h"
#include "game/data/GameEnums.h"

namespace game
{

class Tile;
class Unit;

class Trap : public GameBehaviour
{
    PRAVIK_OBJECT(Trap, GameBehaviour)
public:
    void Ctor();

    // Called once the trap stands at the tile's position, before the tile
    // records it.
    virtual void OnPlaced(Tile* placedOn);
    // Called just before the board destroys the trap.
    virtual void OnRemoved() {}
    // Called for board-watching traps when a barricade comes or goes nearby.
    virtual void Refresh() {}
    // Called by SetVariant after the tier changed.
    virtual void OnTierChanged() {}
    // A unit this trap holds (a barracks' raised units) has died; the trap
    // drops it. Nothing in the base.
    virtual void ReleaseUnit(Unit*) {}

    // 0-3 turn the trap by 0, -90, -180, -270 degrees about the viewing
    // axis; -1 and other values keep the angle.
    void SetDirection(int32_t direction);
    int32_t get_Variant() { return tier; }
    // Sets the tier, resets the run timer and calls the tier hook.
    void SetVariant(int32_t variant);
    void MarkNoRefund() { noRefund = true; }
    int32_t get_Invested() { return invested; }
    void set_Invested(int32_t gold) { invested = gold; }
    bool get_IsPrebuilt() { return isPrebuilt; }
    void set_IsPrebuilt(bool prebuilt) { isPrebuilt = prebuilt; }

    TrapType kind;
    int32_t invested;
    int32_t tier;
    bool isPrebuilt;
    bool noRefund;
    int32_t facing;
    pravik::Object* collider; // the collider the trap keeps, when the board gives it one
    bool watchesBoard;        // refreshed when barricades change nearby
    Tile* tile;
    float runTimer;
};

} // namespace game
