/*
 * Turns a press on a slot card into a call on the load-out panel that empties the trap slot or the
 * spell, chosen by slotNumber.
 */
#include "game/screens/LoadoutSlotCard.h"

#include "game/plugins/GameMetadata.h"
#include "game/screens/TrapLoadoutPanel.h"
#include "managed/engine/core/Debug.h"

namespace game
{

using TavroEngine::Object;

void LoadoutSlotCard::OnPress()
{
    // The panel found is kept in menu, so later presses search again only if it is gone.
    if (!Object::op_Implicit(menu))
        menu = Object::FindObjectOfType<TrapLoadoutPanel>();
    if (!Object::op_Implicit(menu))
    {
        TavroEngine::Debug::LogWarning(System::String::New("A load-out slot card has no load-out screen"));
        return;
    }
    // Slot 9 is the last trap slot; 10 and above clear the spell.
    if (slotNumber < kTrapSlots)
        menu->ClearSlot(slotNumber);
    else
        menu->ClearSpell();
}

namespace
{
pravik::FieldInfo kLoadoutSlotCardFields[] = {
    PRAVIK_FIELD(LoadoutSlotCard, menu, pravik::kFieldPublic),
};
pravik::MethodInfo kLoadoutSlotCardMethods[] = {
    PRAVIK_CTOR(LoadoutSlotCard, kPublicMethod),
    PRAVIK_METHOD(LoadoutSlotCard, OnPress, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(LoadoutSlotCard, {.image = kGameImage,
                                      .name = "LoadoutSlotCard",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kLoadoutSlotCardFields,
                                      .methods = kLoadoutSlotCardMethods});

} // namespace game
