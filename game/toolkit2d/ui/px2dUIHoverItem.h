#pragma once
// State items over a UI item, each showing its item's state by switching
// child objects: px2dUIHoverItem follows hover (out / over objects);
// px2dUIUpDownButton follows the press (up / down objects);
// px2dUIUpDownHoverButton follows both, with one combined over state (down
// or hovered) that the drop-down menu keeps exclusive among its entries.
#include "game/toolkit2d/ui/px2dUIBaseItemControl.h"

namespace game
{

class px2dUIHoverItem;
class px2dUIUpDownHoverButton;
using px2dUIHoverItemHandler = System::ActionOf<px2dUIHoverItem*>;
using px2dUIOverHandler = System::ActionOf<px2dUIUpDownHoverButton*>;

class px2dUIHoverItem final : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUIHoverItem, px2dUIBaseItemControl)
public:
    bool get_IsOver() { return isOver; }
    // A change shows itself, raises HoverToggled and sends the hover message.
    void set_IsOver(bool value);
    void ShowHoverState();

    void add_HoverToggled(px2dUIHoverItemHandler* handler) { pravik::EventAdd(HoverToggled, handler); }
    void remove_HoverToggled(px2dUIHoverItemHandler* handler) { pravik::EventRemove(HoverToggled, handler); }

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void Start() { ShowHoverState(); }

    TavroEngine::GameObject* outStateObject;
    TavroEngine::GameObject* overStateObject;
    bool isOver;
    System::String* hoverMessage;
    px2dUIHoverItemHandler* HoverToggled;

    // The handlers of the item's events.
    void OnHoverEntered() { set_IsOver(true); }
    void OnHoverLeft() { set_IsOver(false); }
};

class px2dUIUpDownButton final : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUIUpDownButton, px2dUIBaseItemControl)
public:
    // Read when the button is next enabled.
    bool get_ReleaseEndsPress() { return releaseEndsPress; }
    void set_ReleaseEndsPress(bool value) { releaseEndsPress = value; }
    bool IsDown() { return isDown; }
    void ShowPressState();

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void Start() { ShowPressState(); }

    TavroEngine::GameObject* upStateObject;
    TavroEngine::GameObject* downStateObject;
    bool releaseEndsPress;
    bool isDown;

    // The handlers of the item's events.
    void OnPressed();
    void OnLifted();
};

class px2dUIUpDownHoverButton final : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUIUpDownHoverButton, px2dUIBaseItemControl)
public:
    bool get_ReleaseEndsPress() { return releaseEndsPress; }
    void set_ReleaseEndsPress(bool value) { releaseEndsPress = value; }
    // Down or hovered.
    bool get_IsOver() { return isDown || isHover; }
    // True lights the button as hovered; false clears both flags.
    void set_IsOver(bool value);
    void ShowOverState();

    void add_OverToggled(px2dUIOverHandler* handler) { pravik::EventAdd(OverToggled, handler); }
    void remove_OverToggled(px2dUIOverHandler* handler) { pravik::EventRemove(OverToggled, handler); }

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void Start() { ShowOverState(); }

    TavroEngine::GameObject* upStateObject;
    TavroEngine::GameObject* downStateObject;
    TavroEngine::GameObject* hoverStateObject;
    bool releaseEndsPress;
    bool isDown;
    bool isHover;
    System::String* overMessage;
    px2dUIOverHandler* OverToggled;

    // The handlers of the item's events.
    void OnPressed();
    void OnLifted();
    void OnHoverEntered();
    void OnHoverLeft();
    // After one flag changed: the combined state changed when the other is off.
    void FlagChanged(bool otherFlag);
};

} // namespace game
