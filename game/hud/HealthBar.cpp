/*
 * Registers the health bar's fields and methods with the runtime's metadata; the method bodies are
 * the one-line defaults in the class declaration.
 */
#include "game/hud/HealthBar.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{
pravik::FieldInfo kHealthBarFields[] = {
    PRAVIK_FIELD(HealthBar, fill, pravik::kFieldPrivate),
    PRAVIK_FIELD(HealthBar, shown, pravik::kFieldPrivate),
    PRAVIK_FIELD(HealthBar, pinned, pravik::kFieldPrivate),
};
// The three setters are registered as virtual with a new slot, matching their C++ declarations, so
// a derived bar can override them.
pravik::MethodInfo kHealthBarMethods[] = {
    PRAVIK_CTOR(HealthBar, kPublicMethod),
    PRAVIK_METHOD(HealthBar, SetFill, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HealthBar, Show, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HealthBar, SetPinned, kVirtualMethod | pravik::kMethodNewSlot),
};
} // namespace

PRAVIK_DEFINE_CLASS(HealthBar, {.image = kGameImage,
                                .name = "HealthBar",
                                .fields = kHealthBarFields,
                                .methods = kHealthBarMethods});

} // namespace game
