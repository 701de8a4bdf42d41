#pragma once
// px2dUIItem: the clickable element of the toolkit UI, on a game object with
// a collider. The UI manager presses, tracks, releases and hovers it; it
// keeps its own pressed and hovered state, passes presses, releases and
// hover up to the items that enclose it, and announces every change three
// ways: a parameterless event, an event passing the item, and a message by
// name to its target object (a receiver is required).
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUIPointerState.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"

namespace game
{

class px2dUIItem;
using px2dUIItemHandler = System::ActionOf<px2dUIItem*>;

class px2dUIItem final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIItem, TavroEngine::PravikBehaviour)
public:
    // Called by the UI manager. BeginPress returns false, raising nothing,
    // when the item is already held.
    bool BeginPress(px2dUIPointerState sample, px2dUIItem* fromChild);
    void TrackPointer(px2dUIPointerState sample);
    // Lift and click for each held item of the chain, release for all.
    void EndPress();
    // Moving off a pressed item cancels its press; moving onto one of its own
    // nested items does not.
    void PointerMovedTo(px2dUIItem* over);
    // Whether the previously hovered item lies on the chain now hovered.
    bool EnterHover(px2dUIItem* previous);
    void LeaveHover(px2dUIItem* current);
    bool IsAncestorOf(px2dUIItem* other);

    // Raises the eight events and four messages of a click; no state changes.
    void FireClickSequence();
    px2dUIPointerState Pointer() { return pointer; }
    bool IsHeld() { return held; }
    bool IsHovered() { return hovered; }
    bool IsHoverAware() { return hoverAware; }
    void SetHoverAware(bool value) { hoverAware = value; }
    bool AcceptsChildPresses() { return acceptChildPresses; }
    void SetAcceptChildPresses(bool value) { acceptChildPresses = value; }
    px2dUIItem* EnclosingItem() { return enclosingItem; }
    void SetEnclosingItem(px2dUIItem* item) { enclosingItem = item; }
    void ClearEnclosingItem() { enclosingItem = nullptr; }
    void RefreshEnclosingItem() { enclosingItem = FindEnclosingItem(); }
    bool IsNested() { return nestedInItem; }
    void SetNested(bool value) { nestedInItem = value; }
    TavroEngine::GameObject* GetMessageTarget() { return messageTarget; }
    void SetMessageTarget(TavroEngine::GameObject* value) { messageTarget = value; }

#define PX2D_UI_ITEM_EVENT(Name)                                                                             \
    void add_##Name(System::Action* handler)                                                                 \
    {                                                                                                        \
        pravik::EventAdd(Name, handler);                                                                     \
    }                                                                                                        \
    void remove_##Name(System::Action* handler)                                                              \
    {                                                                                                        \
        pravik::EventRemove(Name, handler);                                                                  \
    }                                                                                                        \
    void add_##Name##Item(px2dUIItemHandler* handler)                                                        \
    {                                                                                                        \
        pravik::EventAdd(Name##Item, handler);                                                               \
    }                                                                                                        \
    void remove_##Name##Item(px2dUIItemHandler* handler)                                                     \
    {                                                                                                        \
        pravik::EventRemove(Name##Item, handler);                                                            \
    }
    PX2D_UI_ITEM_EVENT(Pressed)
    PX2D_UI_ITEM_EVENT(Lifted)
    PX2D_UI_ITEM_EVENT(Clicked)
    PX2D_UI_ITEM_EVENT(Released)
    PX2D_UI_ITEM_EVENT(HoverEntered)
    PX2D_UI_ITEM_EVENT(HoverLeft)
#undef PX2D_UI_ITEM_EVENT

    // Engine messages.
    void Awake();
    void Start();

    static constexpr const char* kNoManagerText = "A UI item found no UI manager and could make none";

    TavroEngine::GameObject* messageTarget;
    System::String* pressMessage;
    System::String* liftMessage;
    System::String* clickMessage;
    System::String* releaseMessage;
    bool nestedInItem;
    bool acceptChildPresses;
    bool hoverAware;
    pravik::Array<TavroEngine::Vector3>* authoringBounds;
    pravik::Array<TavroEngine::Vector3>* authoringExclusions;
    bool held;
    bool hovered;
    px2dUIPointerState pointer;
    px2dUIItem* enclosingItem;

    System::Action* Pressed;
    px2dUIItemHandler* PressedItem;
    System::Action* Lifted;
    px2dUIItemHandler* LiftedItem;
    System::Action* Clicked;
    px2dUIItemHandler* ClickedItem;
    System::Action* Released;
    px2dUIItemHandler* ReleasedItem;
    System::Action* HoverEntered;
    px2dUIItemHandler* HoverEnteredItem;
    System::Action* HoverLeft;
    px2dUIItemHandler* HoverLeftItem;

private:
    void CancelPress();
    px2dUIItem* FindEnclosingItem();
    void SendItemMessage(System::String* name);
    void Announce(System::Action* plain, px2dUIItemHandler* withItem, System::String* message);
};

} // namespace game
