/*
 * Describes the panel's fields and methods to the runtime; the methods themselves are inline in
 * the header.
 */
#include "game/battle/hud/TrapPanel.h"

#include "game/battle/traps/Trap.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

namespace
{
// Both fields are private to the runtime, although the C++ class leaves them public for native
// code to use directly.
pravik::FieldInfo kTrapPanelFields[] = {
    PRAVIK_FIELD(TrapPanel, isOpen, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapPanel, trap, pravik::kFieldPrivate),
};
pravik::MethodInfo kTrapPanelMethods[] = {
    PRAVIK_CTOR(TrapPanel, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, IsOpen, kPublicMethod),
    PRAVIK_METHOD(TrapPanel, GetTrap, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TrapPanel, {.image = kGameImage,
                                .name = "TrapPanel",
                                .fields = kTrapPanelFields,
                                .methods = kTrapPanelMethods});

} // namespace game
