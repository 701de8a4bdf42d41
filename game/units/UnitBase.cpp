/*
 * Supplies the default answer to a hit, which changes nothing and merely reports the death test,
 * and registers the virtual methods with the runtime.
 */
#include "game/units/UnitBase.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

// get_IsDead is virtual, so a subclass that keeps this body still reports its own state.
bool UnitBase::TakeDamage(int32_t, int32_t, int32_t, float)
{
    return get_IsDead();
}

namespace
{
constexpr uint16_t kNewSlotAccessor = kNewSlot | pravik::kMethodSpecialName;
// In slot order, after the two position slots of GameBehaviour.
pravik::MethodInfo kUnitBaseMethods[] = {
    PRAVIK_CTOR(UnitBase, kPublicMethod),
    PRAVIK_METHOD(UnitBase, TakeDamage, kNewSlot),
    PRAVIK_METHOD(UnitBase, get_IsDead, kNewSlotAccessor),
    PRAVIK_METHOD(UnitBase, get_HP, kNewSlotAccessor),
    PRAVIK_METHOD(UnitBase, set_HP, kNewSlotAccessor),
    PRAVIK_METHOD(UnitBase, get_Height, kNewSlotAccessor),
    PRAVIK_METHOD(UnitBase, set_Height, kNewSlotAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(UnitBase, {.image = kGameImage, .name = "UnitBase", .methods = kUnitBaseMethods});

} // namespace game
