// Toggle buttons, their radio group, multi-state buttons and the press and
// hover state items, driven through their items as the manager drives them.
#include <gtest/gtest.h>

#include "game/toolkit2d/ui/px2dUIHoverItem.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "managed/engine/core/GameObject.h"
#include "tests/game/toolkit2d/ui/UISceneTest.h"

namespace ui_tests
{
namespace UIToggleTests
{
namespace
{
using game::px2dUIHoverItem;
using game::px2dUIItem;
using game::px2dUIMultiStateToggleButton;
using game::px2dUIPointerState;
using game::px2dUIToggleButton;
using game::px2dUIToggleButtonGroup;
using game::px2dUIUpDownButton;
using game::px2dUIUpDownHoverButton;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// These tests hand presses and hovers straight to an item and check how the control listening to
// it changes its state, its state objects and its events. No UI camera is made, so nothing here
// depends on picking or pointer positions. A control is enabled with its item set, then given its
// state objects, and the first Frame() starts it and shows the initial state. After that each call
// on the item takes effect at once, without another frame.
px2dUIPointerState PressSample()
{
    return px2dUIPointerState(0, 1, Vector2(0, 0), Vector2(0, 0), 0.0f);
}

void Click(px2dUIItem* item)
{
    // Nothing moves the pointer off the item between the two calls, so the end of the press counts
    // as a click.
    item->BeginPress(PressSample(), nullptr);
    item->EndPress();
}

// A control of type T on a new item, with an off and an on child (made
// before the control so that it sees them when it is enabled).
template <typename T> struct Made
{
    // Item first, control second: the structured bindings in the tests and the braced return in
    // MakeControl rely on this order.
    px2dUIItem* item;
    T* control;
};

class UIToggles : public UISceneTest
{
protected:
    template <typename T> Made<T> MakeControl(const char* name)
    {
        // Each control gets the same box at the origin. The three of the group test overlap, which
        // does not matter while presses go directly to the items.
        px2dUIItem* item = MakeItem(name, Vector3(0, 0, 0), Vector2(1, 1));
        // Added inactive so that its item is set before it is enabled.
        GameObject* holder = item->get_gameObject();
        holder->SetActive(false);
        T* control = holder->AddComponent<T>();
        control->SetItem(item);
        holder->SetActive(true);
        return {item, control};
    }
    GameObject* Child(GameObject* parent, const char* name) { return MakeGameObject(name, parent); }
};

TEST_F(UIToggles, AToggleSwitchesItsObjectsOnClickOrOnPressAndTellsItsTarget)
{
    auto [item, toggle] = MakeControl<px2dUIToggleButton>("toggle");
    // Assigned after the control is enabled but before the first Frame(), which is when it starts
    // and switches them to match its state.
    toggle->offStateObject = Child(item->get_gameObject(), "off");
    toggle->onStateObject = Child(item->get_gameObject(), "on");
    GameObject* target = MakeGameObject("target");
    target->AddComponent<MessageReceiver>();
    toggle->set_MessageTarget(target);
    toggle->toggleMessage = System::String::New("OnChange");
    int32_t toggled = 0;
    struct Count
    {
        int32_t* count;
        void operator()(px2dUIToggleButton*) const { ++*count; }
    };
    toggle->add_Toggled(pravik::NewDelegate<game::px2dUIToggleHandler>(Count{&toggled}));
    Frame(); // start: shows the state
    // A new toggle is on without being set, so the first click below turns it off.
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(toggle->onStateObject->get_activeSelf());
    EXPECT_FALSE(toggle->offStateObject->get_activeSelf());

    Click(item);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_TRUE(toggle->offStateObject->get_activeSelf());
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(MessageReceiver::Joined(), "OnChange");
    // The message names the toggle as its sender, not the item that was clicked.
    EXPECT_EQ(MessageReceiver::lastSender, toggle);

    toggle->SetOn(false); // unchanged: nothing
    // Turns the toggle back on without an event, which is what makes the SetOn(false) after it a
    // real change and the second event.
    toggle->SetOnSilently(true);
    EXPECT_EQ(toggled, 1);
    toggle->SetOn(false);
    EXPECT_EQ(toggled, 2);
    EXPECT_EQ(MessageReceiver::Joined(), "OnChange") << "only the user's toggle sends";

    // Toggling on the press: the click that follows changes nothing more.
    toggle->toggleOnPress = true;
    item->BeginPress(PressSample(), nullptr);
    // Off before the press, on after it. If the click in EndPress toggled as well, the toggle
    // would be off again at the end.
    EXPECT_TRUE(toggle->IsOn());
    item->EndPress();
    EXPECT_TRUE(toggle->IsOn());
}

TEST_F(UIToggles, AGroupKeepsOneButtonOnAndIgnoresClicksOnTheSelectedOne)
{
    GameObject* groupHolder = MakeGameObject("group");
    // Kept inactive until the buttons, the message target and the handler are set, because
    // activating the group already selects a button and announces it.
    groupHolder->SetActive(false);
    auto* group = groupHolder->AddComponent<px2dUIToggleButtonGroup>();
    Made<px2dUIToggleButton> buttons[3] = {MakeControl<px2dUIToggleButton>("b0"),
                                           MakeControl<px2dUIToggleButton>("b1"),
                                           MakeControl<px2dUIToggleButton>("b2")};
    group->buttons =
        pravik::Array<px2dUIToggleButton*>::New({buttons[0].control, buttons[1].control, buttons[2].control});
    GameObject* target = MakeGameObject("target");
    target->AddComponent<MessageReceiver>();
    group->groupMessageTarget = target;
    group->changeMessage = System::String::New("OnChange");
    int32_t changes = 0;
    struct Count
    {
        int32_t* count;
        void operator()(px2dUIToggleButtonGroup*) const { ++*count; }
    };
    group->add_SelectionChanged(pravik::NewDelegate<game::px2dUIToggleGroupHandler>(Count{&changes}));
    groupHolder->SetActive(true); // attaches: all off, then the first on
    EXPECT_EQ(group->get_SelectedButton(), buttons[0].control);
    // New toggles start on, so the group has to turn off the other two to leave a single one on.
    EXPECT_TRUE(buttons[0].control->IsOn());
    EXPECT_FALSE(buttons[1].control->IsOn());
    // Attaching counts as one change, however many buttons were switched to get there.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(MessageReceiver::Joined(), "OnChange");

    Click(buttons[0].item); // the selected one cannot be turned off
    // The clicked toggle would normally go off; the group keeps it on, and since the selection is
    // the same no change is raised.
    EXPECT_TRUE(buttons[0].control->IsOn());
    EXPECT_EQ(changes, 1);
    Click(buttons[2].item);
    EXPECT_FALSE(buttons[0].control->IsOn());
    EXPECT_TRUE(buttons[2].control->IsOn());
    EXPECT_EQ(group->get_SelectedIndex(), 2);
    EXPECT_EQ(changes, 2);

    group->set_SelectedIndex(7); // out of range: none
    // Index 7 of three buttons becomes -1 instead of being clamped to 2. It counts as a change and
    // leaves the whole group off.
    EXPECT_EQ(group->get_SelectedIndex(), -1);
    EXPECT_EQ(group->get_SelectedButton(), nullptr);
    EXPECT_EQ(changes, 3);
    for (auto& made : buttons)
        EXPECT_FALSE(made.control->IsOn());

    // The button is off at this point, and selecting by button does not turn it on, so the
    // selection stays empty. Selecting by index, two lines down, does turn it on.
    group->set_SelectedButton(buttons[1].control); // an off button: passed over
    EXPECT_EQ(group->get_SelectedButton(), nullptr);
    group->set_SelectedIndex(1);
    EXPECT_EQ(group->get_SelectedButton(), buttons[1].control);
    // Buttons dropped from the group are turned off and no longer count as grouped. The old index
    // 1 is held against the new length of 1, is out of range and becomes -1.
    group->ReplaceButtons(pravik::Array<px2dUIToggleButton*>::New({buttons[2].control}));
    EXPECT_FALSE(buttons[1].control->IsGrouped());
    EXPECT_FALSE(buttons[1].control->IsOn());
    EXPECT_EQ(group->get_SelectedIndex(), -1) << "index 1 of a group of one";
}

TEST_F(UIToggles, AMultiStateButtonWrapsAroundAndClampsItsIndex)
{
    auto [item, button] = MakeControl<px2dUIMultiStateToggleButton>("states");
    button->stateObjects = pravik::Array<GameObject*>::New({Child(item->get_gameObject(), "s0"),
                                                            Child(item->get_gameObject(), "s1"),
                                                            Child(item->get_gameObject(), "s2")});
    int32_t changes = 0;
    struct Count
    {
        int32_t* count;
        void operator()(px2dUIMultiStateToggleButton*) const { ++*count; }
    };
    button->add_StateChanged(pravik::NewDelegate<game::px2dUIMultiStateHandler>(Count{&changes}));
    Frame();
    EXPECT_TRUE(button->stateObjects->Data()[0]->get_activeSelf());
    EXPECT_FALSE(button->stateObjects->Data()[2]->get_activeSelf());
    // Goes to the last of three states, so the click that follows has to wrap from 2 to 0.
    button->set_StateIndex(2);
    Click(item);
    EXPECT_EQ(button->get_StateIndex(), 0);
    EXPECT_TRUE(button->stateObjects->Data()[0]->get_activeSelf());
    // Set directly, an index is clamped and does not wrap: 10 becomes 2 and -4 becomes 0.
    button->set_StateIndex(10);
    EXPECT_EQ(button->get_StateIndex(), 2);
    button->set_StateIndex(-4);
    EXPECT_EQ(button->get_StateIndex(), 0);
    // Four changes: 0 to 2, the wrap to 0, the clamp to 2 and the clamp to 0. Showing the first
    // state in Frame() raised nothing.
    EXPECT_EQ(changes, 4);
    button->advanceOnPress = true;
    item->BeginPress(PressSample(), nullptr);
    // The press itself advances 0 to 1. The click at EndPress must not advance again, or the index
    // would end at 2.
    EXPECT_EQ(button->get_StateIndex(), 1);
    item->EndPress();
    EXPECT_EQ(button->get_StateIndex(), 1);
    // With an empty array the highest index would be -1, so the clamp needs a floor of 0.
    button->stateObjects = pravik::Array<GameObject*>::New(0);
    button->set_StateIndex(5);
    EXPECT_EQ(button->get_StateIndex(), 0) << "no states: index 0";
}

TEST_F(UIToggles, AHoverItemTogglesOnceForTwoEntries)
{
    auto [item, hover] = MakeControl<px2dUIHoverItem>("hover");
    hover->outStateObject = Child(item->get_gameObject(), "out");
    hover->overStateObject = Child(item->get_gameObject(), "over");
    Frame();
    EXPECT_TRUE(hover->outStateObject->get_activeSelf());
    EXPECT_FALSE(hover->overStateObject->get_activeSelf());
    int32_t toggles = 0;
    struct Count
    {
        int32_t* count;
        void operator()(px2dUIHoverItem*) const { ++*count; }
    };
    hover->add_HoverToggled(pravik::NewDelegate<game::px2dUIHoverItemHandler>(Count{&toggles}));
    item->EnterHover(nullptr);
    // The item's hover has already set the state, so this finds nothing to change and raises no
    // second event.
    hover->set_IsOver(true); // a second entry
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(hover->overStateObject->get_activeSelf());
    item->LeaveHover(nullptr);
    EXPECT_FALSE(hover->get_IsOver());
    EXPECT_EQ(toggles, 2);
}

TEST_F(UIToggles, AnUpDownButtonIsDownUntilTheLiftOrTheRelease)
{
    auto [item, button] = MakeControl<px2dUIUpDownButton>("updown");
    button->upStateObject = Child(item->get_gameObject(), "up");
    button->downStateObject = Child(item->get_gameObject(), "down");
    Frame();
    item->BeginPress(PressSample(), nullptr);
    EXPECT_TRUE(button->IsDown());
    EXPECT_TRUE(button->downStateObject->get_activeSelf());
    EXPECT_FALSE(button->upStateObject->get_activeSelf());
    // Moving to no item lifts the press without ending it. By default that is enough to put the
    // button back up.
    item->PointerMovedTo(nullptr); // lifted without a release
    EXPECT_FALSE(button->IsDown());

    // The setting is changed while the button is disabled, so that enabling it again starts with
    // the new rule.
    button->set_enabled(false);
    button->set_ReleaseEndsPress(true);
    button->set_enabled(true);
    item->BeginPress(PressSample(), nullptr);
    item->PointerMovedTo(nullptr);
    EXPECT_TRUE(button->IsDown()) << "now only the release ends it";
    item->EndPress();
    EXPECT_FALSE(button->IsDown());
}

TEST_F(UIToggles, TheUpDownHoverButtonsOverStateCombinesPressAndHover)
{
    auto [item, button] = MakeControl<px2dUIUpDownHoverButton>("entry");
    button->upStateObject = Child(item->get_gameObject(), "up");
    GameObject* lit = Child(item->get_gameObject(), "lit");
    button->downStateObject = lit;
    // Sharing the object is the hard case: switching off the state that does not apply must not
    // hide the object while the other state still wants it shown.
    button->hoverStateObject = lit; // one object for both
    Frame();
    std::vector<bool> toggles;
    struct Keep
    {
        std::vector<bool>* toggles;
        // Reads the state while the event is being raised, so the list also proves that the flag
        // was updated before the handlers ran.
        void operator()(px2dUIUpDownHoverButton* b) const { toggles->push_back(b->get_IsOver()); }
    };
    button->add_OverToggled(pravik::NewDelegate<game::px2dUIOverHandler>(Keep{&toggles}));
    item->EnterHover(nullptr);
    EXPECT_TRUE(lit->get_activeSelf());
    EXPECT_FALSE(button->upStateObject->get_activeSelf());
    item->BeginPress(PressSample(), nullptr); // already over: no toggle
    item->EndPress();                         // still hovered: no toggle
    // Over means pressed or hovered. The hover already made it true, so neither the press nor its
    // end changes it, and one entry is recorded.
    EXPECT_EQ(toggles, std::vector<bool>{true});
    item->LeaveHover(nullptr);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
    EXPECT_FALSE(lit->get_activeSelf());
    EXPECT_TRUE(button->upStateObject->get_activeSelf());

    // Pressed without being hovered: the press alone makes the button over, which is the third
    // entry.
    item->BeginPress(PressSample(), nullptr);
    // Clearing the hover alone would leave the button over because of the press, so isDown has to
    // go too. The drop is the fourth entry.
    button->set_IsOver(false); // clears both flags at once
    EXPECT_FALSE(button->isDown);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false, true, false}));
    button->set_IsOver(false); // nothing to change
    EXPECT_EQ(toggles.size(), 4u);
    button->set_IsOver(true);
    // Unlike a repeated false, a repeated true is announced again, so these two calls bring the
    // count from 4 to 6.
    button->set_IsOver(true); // hovered already: raised again
    EXPECT_EQ(toggles.size(), 6u);
}

} // namespace
} // namespace UIToggleTests
} // namespace ui_tests
