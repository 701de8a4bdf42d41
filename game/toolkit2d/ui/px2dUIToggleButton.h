#pragma once
// Toggle buttons over a UI item: px2dUIToggleButton switches between an off
// object and an on object when its item is clicked (or pressed);
// px2dUIToggleControl is the same under its own name; px2dUIToggleButtonGroup
// keeps exactly one of its buttons on, radio style; px2dUIMultiStateToggleButton
// steps through any number of state objects.
#include "game/toolkit2d/ui/px2dUIBaseItemControl.h"

namespace game
{

class px2dUIToggleButton;
class px2dUIToggleButtonGroup;
class px2dUIMultiStateToggleButton;
using px2dUIToggleHandler = System::ActionOf<px2dUIToggleButton*>;
using px2dUIToggleGroupHandler = System::ActionOf<px2dUIToggleButtonGroup*>;
using px2dUIMultiStateHandler = System::ActionOf<px2dUIMultiStateToggleButton*>;

class px2dUIToggleButton : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUIToggleButton, px2dUIBaseItemControl)
public:
    void Ctor();

    bool IsOn() { return isOn; }
    // A change raises Toggled; no message.
    void SetOn(bool value);
    // A change shows itself and nothing else.
    void SetOnSilently(bool value);
    bool IsGrouped() { return grouped; }
    void SetGrouped(bool value) { grouped = value; }
    void RefreshToggleState();
    // The user's toggle: a grouped button that is on stays on.
    void ToggleByUser();

    void add_Toggled(px2dUIToggleHandler* handler) { pravik::EventAdd(Toggled, handler); }
    void remove_Toggled(px2dUIToggleHandler* handler) { pravik::EventRemove(Toggled, handler); }

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void Start() { RefreshToggleState(); }

    TavroEngine::GameObject* offStateObject;
    TavroEngine::GameObject* onStateObject;
    bool toggleOnPress;
    bool isOn;
    bool grouped;
    System::String* toggleMessage;
    px2dUIToggleHandler* Toggled;

    // The handlers of the item's events.
    void OnToggleClicked();
    void OnTogglePressed();
};

class px2dUIToggleControl final : public px2dUIToggleButton
{
    PRAVIK_OBJECT(px2dUIToggleControl, px2dUIToggleButton)
};

class px2dUIToggleButtonGroup final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(px2dUIToggleButtonGroup, TavroEngine::PravikBehaviour)
public:
    pravik::Array<px2dUIToggleButton*>* Buttons() { return buttons; }
    px2dUIToggleButton* get_SelectedButton() { return selectedButton; }
    void set_SelectedButton(px2dUIToggleButton* value) { SelectButton(value); }
    int32_t get_SelectedIndex() { return selectedIndex; }
    void set_SelectedIndex(int32_t value);
    void ReplaceButtons(pravik::Array<px2dUIToggleButton*>* replacement);

    // Every button off and grouped, then the one at selectedIndex on.
    void AttachButtons();
    void DetachButtons();
    void ApplySelectedIndex();
    // The Toggled handler of every grouped button: buttons switched off are
    // passed over; the given one (or none) becomes the selection.
    void SelectButton(px2dUIToggleButton* button);

    void add_SelectionChanged(px2dUIToggleGroupHandler* handler)
    {
        pravik::EventAdd(SelectionChanged, handler);
    }
    void remove_SelectionChanged(px2dUIToggleGroupHandler* handler)
    {
        pravik::EventRemove(SelectionChanged, handler);
    }

    // Engine messages.
    void Awake() { AttachButtons(); }

    pravik::Array<px2dUIToggleButton*>* buttons;
    TavroEngine::GameObject* groupMessageTarget;
    int32_t selectedIndex;
    px2dUIToggleButton* selectedButton;
    System::String* changeMessage;
    px2dUIToggleGroupHandler* SelectionChanged;

    // The handlers of the item's events.
    px2dUIToggleHandler* SelectHandler();
};

class px2dUIMultiStateToggleButton final : public px2dUIBaseItemControl
{
    PRAVIK_OBJECT(px2dUIMultiStateToggleButton, px2dUIBaseItemControl)
public:
    int32_t get_StateIndex() { return stateIndex; }
    // Clamped to the states there are; a change shows itself, raises
    // StateChanged and sends the state message.
    void set_StateIndex(int32_t value);
    // The next state, or the first after the last.
    void AdvanceState();
    void ShowState();

    void add_StateChanged(px2dUIMultiStateHandler* handler) { pravik::EventAdd(StateChanged, handler); }
    void remove_StateChanged(px2dUIMultiStateHandler* handler) { pravik::EventRemove(StateChanged, handler); }

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void Start() { ShowState(); }

    pravik::Array<TavroEngine::GameObject*>* stateObjects;
    bool advanceOnPress;
    int32_t stateIndex;
    System::String* stateMessage;
    px2dUIMultiStateHandler* StateChanged;

    // The handlers of the item's events.
    int32_t StateCount() { return stateObjects != nullptr ? int32_t(stateObjects->Length()) : 0; }
    void OnStateClicked();
    void OnStatePressed();
};

} // namespace game
