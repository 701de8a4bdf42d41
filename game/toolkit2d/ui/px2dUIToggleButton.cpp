/*
 * Turns clicks and presses on a UI item into on/off, radio and stepped state changes. While a
 * control is enabled, both item events reach it, and a flag decides which of the two acts. The new
 * value is stored first, then shown by switching state objects, then raised as a delegate event; a
 * user's toggle and a multi-state change also send a message last. The group takes no input
 * itself: it listens to its buttons' Toggled events and answers by switching the other buttons
 * off, which raises Toggled again and re-enters SelectButton.
 */
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/Live.h"

namespace game
{

namespace
{
using TavroEngine::GameObject;
using TavroEngine::Object;

// These tables name members one by one, so a field or method added to a class needs its own line
// to be listed.
pravik::FieldInfo kToggleFields[] = {
    PRAVIK_FIELD(px2dUIToggleButton, offStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButton, onStateObject, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButton, toggleOnPress, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButton, isOn, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButton, grouped, pravik::kFieldPrivate),
    PRAVIK_FIELD(px2dUIToggleButton, toggleMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButton, Toggled, kRunTime),
};
pravik::MethodInfo kToggleMethods[] = {
    PRAVIK_CTOR(px2dUIToggleButton, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButton, IsOn, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButton, SetOn, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButton, SetOnSilently, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButton, IsGrouped, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButton, SetGrouped, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButton, RefreshToggleState, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButton, ToggleByUser, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButton, add_Toggled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIToggleButton, remove_Toggled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIToggleButton, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIToggleButton, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIToggleButton, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIToggleButton, OnToggleClicked, kPrivateMethod),
    PRAVIK_METHOD(px2dUIToggleButton, OnTogglePressed, kPrivateMethod),
};
pravik::FieldInfo kGroupFields[] = {
    PRAVIK_FIELD(px2dUIToggleButtonGroup, buttons, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButtonGroup, groupMessageTarget, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButtonGroup, selectedIndex, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButtonGroup, selectedButton, kRunTime),
    PRAVIK_FIELD(px2dUIToggleButtonGroup, changeMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIToggleButtonGroup, SelectionChanged, kRunTime),
};
// SelectHandler has no entry; it is called directly from this class. Neither this class nor the
// multi-state button declares a constructor, so neither table lists one.
pravik::MethodInfo kGroupMethods[] = {
    PRAVIK_METHOD(px2dUIToggleButtonGroup, Buttons, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, get_SelectedButton, kAccessorMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, set_SelectedButton, kAccessorMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, get_SelectedIndex, kAccessorMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, set_SelectedIndex, kAccessorMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, ReplaceButtons, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, AttachButtons, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, DetachButtons, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, ApplySelectedIndex, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, SelectButton, kPublicMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, add_SelectionChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, remove_SelectionChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUIToggleButtonGroup, Awake, kPrivateMethod),
};
pravik::FieldInfo kMultiStateFields[] = {
    PRAVIK_FIELD(px2dUIMultiStateToggleButton, stateObjects, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIMultiStateToggleButton, advanceOnPress, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIMultiStateToggleButton, stateIndex, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIMultiStateToggleButton, stateMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIMultiStateToggleButton, StateChanged, kRunTime),
};
pravik::MethodInfo kMultiStateMethods[] = {
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, get_StateIndex, kAccessorMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, set_StateIndex, kAccessorMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, AdvanceState, kPublicMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, ShowState, kPublicMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, add_StateChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, remove_StateChanged, kAccessorMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, OnDisable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, OnStateClicked, kPrivateMethod),
    PRAVIK_METHOD(px2dUIMultiStateToggleButton, OnStatePressed, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dUIToggleButton, {.image = kGameImage,
                                         .name = "px2dUIToggleButton",
                                         .fields = kToggleFields,
                                         .methods = kToggleMethods});
// Adds no members to px2dUIToggleButton, hence no tables of its own.
PRAVIK_DEFINE_CLASS(px2dUIToggleControl, {.image = kGameImage, .name = "px2dUIToggleControl"});
PRAVIK_DEFINE_CLASS(px2dUIToggleButtonGroup, {.image = kGameImage,
                                              .name = "px2dUIToggleButtonGroup",
                                              .fields = kGroupFields,
                                              .methods = kGroupMethods});
PRAVIK_DEFINE_CLASS(px2dUIMultiStateToggleButton, {.image = kGameImage,
                                                   .name = "px2dUIMultiStateToggleButton",
                                                   .fields = kMultiStateFields,
                                                   .methods = kMultiStateMethods});

// ---- toggle button

void px2dUIToggleButton::Ctor()
{
    px2dUIBaseItemControl::Ctor();
    // A new button counts as on until isOn is given another value; Start then makes the two state
    // objects agree with it.
    isOn = true;
}

void px2dUIToggleButton::OnEnable()
{
    // Without a live item there is nothing to hook; the button can still be switched from code
    // through SetOn.
    if (!Live(item))
        return;
    item->add_Clicked(PX2D_ITEM_HANDLER(px2dUIToggleButton, OnToggleClicked));
    item->add_Pressed(PX2D_ITEM_HANDLER(px2dUIToggleButton, OnTogglePressed));
}

// Mirrors OnEnable handler for handler. If one stayed hooked across a disable and enable, a single
// click would toggle twice and end where it began.
void px2dUIToggleButton::OnDisable()
{
    if (!Live(item))
        return;
    item->remove_Clicked(PX2D_ITEM_HANDLER(px2dUIToggleButton, OnToggleClicked));
    item->remove_Pressed(PX2D_ITEM_HANDLER(px2dUIToggleButton, OnTogglePressed));
}

void px2dUIToggleButton::OnToggleClicked()
{
    // Both events are hooked and the flag is read when they arrive, so toggleOnPress can change
    // while the button is enabled, and a tap that raises press and click toggles once.
    if (!toggleOnPress)
        ToggleByUser();
}

void px2dUIToggleButton::OnTogglePressed()
{
    if (toggleOnPress)
        ToggleByUser();
}

void px2dUIToggleButton::SetOn(bool value)
{
    if (value == isOn)
        return;
    // State and look are updated before Toggled is raised, because handlers read IsOn: the group's
    // SelectButton uses it to tell a button going on from one going off.
    isOn = value;
    RefreshToggleState();
    if (Toggled != nullptr)
        Toggled->Invoke(this);
}

// Since Toggled is not raised, a group does not hear of the change and keeps its selection and its
// other buttons as they are.
void px2dUIToggleButton::SetOnSilently(bool value)
{
    if (value == isOn)
        return;
    isOn = value;
    RefreshToggleState();
}

void px2dUIToggleButton::RefreshToggleState()
{
    SetObjectActiveIfPresent(offStateObject, !isOn);
    SetObjectActiveIfPresent(onStateObject, isOn);
}

void px2dUIToggleButton::ToggleByUser()
{
    // Switching off the selected button by hand would leave the group with none on. The user
    // changes the selection by toggling another button, and the group then switches this one off.
    if (isOn && grouped)
        return;
    isOn = !isOn;
    RefreshToggleState();
    if (Toggled != nullptr)
        Toggled->Invoke(this);
    // Sent after the event, so a group has already moved its selection and switched the other
    // buttons off when the message goes out.
    SendControlMessage(toggleMessage, this);
}

// ---- group

px2dUIToggleHandler* px2dUIToggleButtonGroup::SelectHandler()
{
    // Builds a new delegate at each call. Removing a handler therefore depends on matching target
    // and method, not on holding the same delegate object.
    return pravik::NewDelegate<px2dUIToggleHandler, &px2dUIToggleButtonGroup::SelectButton>(this);
}

// With button 0 on, setting 2 stores 2, switches button 2 on, and its Toggled event brings
// SelectButton in to switch button 0 off and raise SelectionChanged. Setting the current index
// again does nothing.
void px2dUIToggleButtonGroup::set_SelectedIndex(int32_t value)
{
    if (value == selectedIndex)
        return;
    selectedIndex = value;
    ApplySelectedIndex();
}

// The old buttons must be released before the array is swapped, or they would keep calling this
// group. selectedIndex survives the swap: if it was 1, entry 1 of the new array is switched on,
// and an index past the new end becomes -1.
void px2dUIToggleButtonGroup::ReplaceButtons(pravik::Array<px2dUIToggleButton*>* replacement)
{
    DetachButtons();
    buttons = replacement;
    AttachButtons();
}

void px2dUIToggleButtonGroup::AttachButtons()
{
    if (buttons != nullptr)
        for (uint32_t i = 0; i < buttons->Length(); ++i)
        {
            px2dUIToggleButton* button = buttons->Data()[i];
            if (!Live(button))
                continue;
            button->SetGrouped(true);
            // Switched off before this group's handler is added, so the clearing pass does not
            // reach SelectButton and selectedIndex is still intact for ApplySelectedIndex below.
            button->SetOn(false);
            button->add_Toggled(SelectHandler());
        }
    ApplySelectedIndex();
}

void px2dUIToggleButtonGroup::DetachButtons()
{
    if (buttons == nullptr)
        return;
    for (uint32_t i = 0; i < buttons->Length(); ++i)
    {
        px2dUIToggleButton* button = buttons->Data()[i];
        if (!Live(button))
            continue;
        button->SetGrouped(false);
        // Unhooked before the button is switched off, so the group is not called for buttons it is
        // letting go. selectedIndex and selectedButton are left as they were.
        button->remove_Toggled(SelectHandler());
        button->SetOn(false);
    }
}

void px2dUIToggleButtonGroup::ApplySelectedIndex()
{
    const int32_t count = buttons != nullptr ? int32_t(buttons->Length()) : 0;
    // Switching the button on is enough: its Toggled event runs SelectButton. A button that is
    // already on raises nothing, so the selection is not worked out again.
    if (selectedIndex >= 0 && selectedIndex < count && Live(buttons->Data()[selectedIndex]))
        buttons->Data()[selectedIndex]->SetOn(true);
    else
    {
        // A negative index, one past the end, a missing array or an entry that is not live all end
        // as -1 with every live button off. SelectionChanged follows only if something was
        // selected before.
        selectedIndex = -1;
        SelectButton(nullptr);
    }
}

void px2dUIToggleButtonGroup::SelectButton(px2dUIToggleButton* button)
{
    // Ends the recursion: each SetOn(false) in the loop below raises Toggled and calls this method
    // again with a button that is now off.
    if (Live(button) && !button->IsOn())
        return;
    if (buttons != nullptr)
        for (uint32_t i = 0; i < buttons->Length(); ++i)
        {
            px2dUIToggleButton* other = buttons->Data()[i];
            if (Live(other) && other != button)
                other->SetOn(false);
        }
    // Comes after the loop, so the other buttons are switched off even when the selection itself
    // stays the same and nothing is announced.
    if (button == selectedButton)
        return;
    selectedButton = button;
    // The index is looked up anew from the array. It stays -1 for no button or one outside the
    // array, and the first match wins if a button is listed twice. Both fields are settled before
    // listeners are told.
    selectedIndex = -1;
    if (buttons != nullptr && button != nullptr)
        for (uint32_t i = 0; i < buttons->Length(); ++i)
            if (buttons->Data()[i] == button)
            {
                selectedIndex = int32_t(i);
                break;
            }
    if (SelectionChanged != nullptr)
        SelectionChanged->Invoke(this);
    if (Live(groupMessageTarget) && !System::String::IsNullOrEmpty(changeMessage))
        groupMessageTarget->SendMessage(changeMessage, this,
                                        TavroEngine::SendMessageOptions::RequireReceiver);
}

// ---- multi-state button

void px2dUIMultiStateToggleButton::OnEnable()
{
    if (!Live(item))
        return;
    item->add_Clicked(PX2D_ITEM_HANDLER(px2dUIMultiStateToggleButton, OnStateClicked));
    item->add_Pressed(PX2D_ITEM_HANDLER(px2dUIMultiStateToggleButton, OnStatePressed));
}

void px2dUIMultiStateToggleButton::OnDisable()
{
    if (!Live(item))
        return;
    item->remove_Clicked(PX2D_ITEM_HANDLER(px2dUIMultiStateToggleButton, OnStateClicked));
    item->remove_Pressed(PX2D_ITEM_HANDLER(px2dUIMultiStateToggleButton, OnStatePressed));
}

void px2dUIMultiStateToggleButton::OnStateClicked()
{
    // Read at event time like toggleOnPress, so one tap advances a single step whichever event is
    // chosen.
    if (!advanceOnPress)
        AdvanceState();
}

void px2dUIMultiStateToggleButton::OnStatePressed()
{
    if (advanceOnPress)
        AdvanceState();
}

void px2dUIMultiStateToggleButton::AdvanceState()
{
    // With three states the index runs 0, 1, 2, 0. With one state or none the result is 0, which
    // set_StateIndex ignores if 0 is already current.
    set_StateIndex(stateIndex + 1 < StateCount() ? stateIndex + 1 : 0);
}

void px2dUIMultiStateToggleButton::set_StateIndex(int32_t value)
{
    const int32_t last = StateCount() - 1;
    // The upper bound is applied first and the lower bound last, so an empty array, where last is
    // -1, still gives 0. With three states, 7 becomes 2 and -4 becomes 0.
    int32_t clamped = value > last ? last : value;
    if (clamped < 0)
        clamped = 0;
    if (clamped == stateIndex)
        return;
    // Stored before ShowState, which reads stateIndex, and before the event and message, whose
    // receivers may read it too.
    stateIndex = clamped;
    ShowState();
    if (StateChanged != nullptr)
        StateChanged->Invoke(this);
    SendControlMessage(stateMessage, this);
}

void px2dUIMultiStateToggleButton::ShowState()
{
    for (int32_t i = 0; i < StateCount(); ++i)
    {
        GameObject* state = stateObjects->Data()[i];
        // An entry that is not live is passed over but keeps its place in the count, so reaching
        // its index shows no object.
        if (!Live(state))
            continue;
        if (i == stateIndex)
        {
            if (!state->get_activeInHierarchy())
                state->SetActive(true);
        }
        else if (state->get_activeInHierarchy())
            state->SetActive(false);
    }
}

} // namespace game
