#pragma once
// px2dUIBaseItemControl: the base of the controls that follow one UI item's
// events (toggles, hover and up/down items, the small feedback items). It
// gives them the item's message target and null-safe activation.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class px2dUIBaseItemControl : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIBaseItemControl, TavroEngine::PravikBehaviour)
public:
    // The item's target, or null without an item; setting needs an item.
    TavroEngine::GameObject* get_MessageTarget();
    void set_MessageTarget(TavroEngine::GameObject* value);
    px2dUIItem* GetItem() { return item; }
    void SetItem(px2dUIItem* value) { item = value; }

    static void SetObjectActive(TavroEngine::GameObject* gameObject, bool active);
    static void SetObjectActiveIfPresent(TavroEngine::GameObject* gameObject, bool active);
    // To the item's target when there is one and the name is not empty; a
    // receiver is required.
    void SendControlMessage(System::String* name, pravik::Object* parameter);

    px2dUIItem* item;
};

// Subscribes a control's member to one of its item's events, or takes it off.
#define PX2D_ITEM_HANDLER(Control, Method) pravik::NewDelegate<System::Action, &Control::Method>(this)

} // namespace game
