/*
 * Holds the unit's starting values and its death, and registers UnitBase and Unit with the
 * runtime. Death is a state rather than a separate flag: Kill writes kDeadState, and get_IsDead
 * compares against it.
 */
#include "game/battle/units/Unit.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

// Empty rather than pure virtual, so a trap can strike a unit whose class has no override.
void UnitBase::TakeDamage(int32_t, int32_t, int32_t, float) {}

void Unit::Ctor()
{
    UnitBase::Ctor();
    // Units start as invaders; a defender needs side set to 0 after construction.
    side = 1;
    routeId = -1;
    routeStartMarker = -1;
    // 0 is a valid reason, so -1 marks a unit that has not been killed.
    deathReason = -1;
}

void Unit::Kill(int32_t reason)
{
    // The first reason wins: Kill(2) followed by Kill(5) leaves deathReason at 2.
    if (get_IsDead())
        return;
    deathReason = reason;
    state = kDeadState;
}

namespace
{
pravik::MethodInfo kUnitBaseMethods[] = {
    PRAVIK_CTOR(UnitBase, kPublicMethod),
    PRAVIK_METHOD(UnitBase, TakeDamage, kVirtualMethod),
    PRAVIK_METHOD(UnitBase, get_IsDead, kVirtualMethod | pravik::kMethodSpecialName),
};
pravik::FieldInfo kUnitFields[] = {
    PRAVIK_FIELD(Unit, side, pravik::kFieldPublic),
    PRAVIK_FIELD(Unit, routeId, pravik::kFieldPublic),
    PRAVIK_FIELD(Unit, routeStartMarker, pravik::kFieldPublic),
    PRAVIK_FIELD(Unit, spawnPoint, pravik::kFieldPublic),
    PRAVIK_FIELD(Unit, state, pravik::kFieldPrivate),
    PRAVIK_FIELD(Unit, measuredSpeed, pravik::kFieldPrivate),
    PRAVIK_FIELD(Unit, falling, pravik::kFieldPrivate),
    PRAVIK_FIELD(Unit, deathReason, pravik::kFieldPrivate),
};
// get_IsDead is listed again because Unit overrides it; TakeDamage is listed with UnitBase alone.
pravik::MethodInfo kUnitMethods[] = {
    PRAVIK_CTOR(Unit, kPublicMethod),
    PRAVIK_METHOD(Unit, get_IsDead, kVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Unit, get_State, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_Speed, kAccessorMethod),
    PRAVIK_METHOD(Unit, get_IsFalling, kAccessorMethod),
    PRAVIK_METHOD(Unit, Kill, kPublicMethod),
    PRAVIK_METHOD(Unit, SetSpawnPoint, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UnitBase, {.image = kGameImage, .name = "UnitBase", .methods = kUnitBaseMethods});
PRAVIK_DEFINE_CLASS(Unit,
                    {.image = kGameImage, .name = "Unit", .fields = kUnitFields, .methods = kUnitMethods});

} // namespace game
