#include "game/battle/units/Unit.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

void UnitBase::TakeDamage(int32_t, int32_t, float, int32_t) {}

void Unit::Ctor()
{
    UnitBase::Ctor();
    side = 1;
    routeId = -1;
    routeStartMarker = -1;
}

namespace
{
pravik::MethodInfo kUnitBaseMethods[] = {
    PRAVIK_CTOR(UnitBase, kPublicMethod),
    PRAVIK_METHOD(UnitBase, TakeDamage, kVirtualMethod),
    PRAVIK_METHOD(UnitBase, IsDead, kVirtualMethod),
};
pravik::FieldInfo kUnitFields[] = {
    PRAVIK_FIELD(Unit, side, pravik::kFieldPublic),
    PRAVIK_FIELD(Unit, routeId, pravik::kFieldPublic),
    PRAVIK_FIELD(Unit, routeStartMarker, pravik::kFieldPublic),
    PRAVIK_FIELD(Unit, spawnPoint, pravik::kFieldPublic),
};
pravik::MethodInfo kUnitMethods[] = {
    PRAVIK_CTOR(Unit, kPublicMethod),
    PRAVIK_METHOD(Unit, SetSpawnPoint, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UnitBase, {.image = kGameImage, .name = "UnitBase", .methods = kUnitBaseMethods});
PRAVIK_DEFINE_CLASS(Unit,
                    {.image = kGameImage, .name = "Unit", .fields = kUnitFields, .methods = kUnitMethods});

} // namespace game
