/*
 * Keeps the state shared by the trap kinds and registers the class with the runtime's metadata.
 * Placement stores the tile, a direction becomes a rotation, and a tier change ends in a virtual
 * hook that lets a kind react. A kind's own Ctor runs Trap::Ctor first, as WallLinkTrap does, then
 * sets its own fields.
 */
#include "game/battle/traps/Trap.h"

#include "game/battle/units/Unit.h"

#include "game/battle/board/Tile.h"
#include "managed/engine/math/Quaternion.h"

namespace game
{

void Trap::Ctor()
{
    GameBehaviour::Ctor();
    kind = TrapType::None;
}

// WallLinkTrap finds its neighbours through this tile and visits none while it is null, so an
// override has to keep this assignment.
void Trap::OnPlaced(Tile* placedOn)
{
    tile = placedOn;
}

void Trap::SetDirection(int32_t direction)
{
    if (direction == -1)
        return;
    // Stored before the range check, so 5 changes facing but not the rotation, while -1 changes
    // neither.
    facing = direction;
    if (direction < 0 || direction > 3)
        return;
    // The rotation is absolute: direction 1 after 3 gives -90 degrees, not a further turn.
    CachedTransform()->set_localRotation(
        TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, -90.0f * float(direction)));
}

void Trap::SetVariant(int32_t variant)
{
    tier = variant;
    // Reset before the hook, so an override of OnTierChanged sees the new tier with the timer at
    // zero. The hook runs even when the tier is unchanged.
    runTimer = 0.0f;
    OnTierChanged();
}

namespace
{
// The flags here are separate from C++ access: facing is registered private though the class
// declares it public.
pravik::FieldInfo kTrapBaseFields[] = {
    PRAVIK_FIELD(Trap, kind, pravik::kFieldPublic),
    PRAVIK_FIELD(Trap, invested, pravik::kFieldPrivate),
    PRAVIK_FIELD(Trap, tier, pravik::kFieldPrivate),
    PRAVIK_FIELD(Trap, isPrebuilt, pravik::kFieldPrivate),
    PRAVIK_FIELD(Trap, noRefund, pravik::kFieldPrivate),
    PRAVIK_FIELD(Trap, facing, pravik::kFieldPrivate),
    PRAVIK_FIELD(Trap, collider, pravik::kFieldPrivate),
    PRAVIK_FIELD(Trap, watchesBoard, pravik::kFieldPublic),
    PRAVIK_FIELD(Trap, tile, pravik::kFieldPrivate),
    PRAVIK_FIELD(Trap, runTimer, pravik::kFieldPrivate),
};
pravik::MethodInfo kTrapBaseMethods[] = {
    PRAVIK_CTOR(Trap, kPublicMethod),
    PRAVIK_METHOD(Trap, OnPlaced, kVirtualMethod),
    PRAVIK_METHOD(Trap, OnRemoved, kVirtualMethod),
    PRAVIK_METHOD(Trap, Refresh, kVirtualMethod),
    PRAVIK_METHOD(Trap, OnTierChanged, kVirtualMethod),
    PRAVIK_METHOD(Trap, ReleaseUnit, kVirtualMethod),
    PRAVIK_METHOD(Trap, SetDirection, kPublicMethod),
    PRAVIK_METHOD(Trap, get_Variant, kAccessorMethod),
    PRAVIK_METHOD(Trap, SetVariant, kPublicMethod),
    PRAVIK_METHOD(Trap, MarkNoRefund, kPublicMethod),
    PRAVIK_METHOD(Trap, get_Invested, kAccessorMethod),
    PRAVIK_METHOD(Trap, set_Invested, kAccessorMethod),
    PRAVIK_METHOD(Trap, get_IsPrebuilt, kAccessorMethod),
    PRAVIK_METHOD(Trap, set_IsPrebuilt, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    Trap, {.image = kGameImage, .name = "Trap", .fields = kTrapBaseFields, .methods = kTrapBaseMethods});

} // namespace game
