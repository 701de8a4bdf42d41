/*
 * Runs control IDs, keyboard focus, event filtering, buttons and toggles through simulated OnGUI
 * passes. A pass starts an event, binds the GUI state to a script's object state, calls controls
 * in order and ends the GUI. The IDs a script has handed out stay in its object state between
 * passes, and the hot and keyboard controls stay in the GUI state; that is how a release in one
 * pass finds the button pressed in an earlier one. The tab order test and the display stack test
 * need no pass and call their functions directly.
 */
#include <gtest/gtest.h>

#include "runtime/imgui/GUIContent.h"
#include "runtime/scripting/GUIStyle.h"
#include "tests/imgui/GUITestSupport.h"

namespace
{
class GUIControls : public GUIStateTest
{
protected:
    // One OnGUI pass of a script: the state begun for its object state.
    void Pass(int32_t type, float x = 0.0f, float y = 0.0f, GUIObjectState* object = nullptr)
    {
        // The event has to be set up before BeginGUI. Without an object of its own a pass uses
        // m_Script, so the passes of one test share the recorded IDs, as repeated events of one
        // script would.
        Begin(type, x, y);
        State().BeginGUI(object != nullptr ? object : &m_Script);
    }
    // Each pass needs this before the next one starts; after it, an ID request counts as made
    // outside GUI code.
    void EndPass() { State().EndGUI(); }

    GUIObjectState m_Script;
    GUIStyle m_Style;
    GUIContent m_Content;
};

TEST_F(GUIControls, TheSameHintsGetTheSameIDsInEveryEvent)
{
    for (int32_t type : {InputEvent::kLayout, InputEvent::kRepaint})
    {
        Pass(type);
        // The second request for hint 7 gets 3, not 1, because the search goes on from the last
        // match. The next pass starts again at the front of the list and finds the same three.
        EXPECT_EQ(GetControlID(State(), 7, 0), 1);
        EXPECT_EQ(GetControlID(State(), 8, 0), 2);
        EXPECT_EQ(GetControlID(State(), 7, 0), 3);
        EndPass();
    }
    // A hint missing in one event is skipped over by the search.
    Pass(InputEvent::kMouseDown);
    // Asking for 8 first steps over the recorded 7 with ID 1 and gives 2. The search does not turn
    // back, so the 7 that follows matches the later record, ID 3.
    EXPECT_EQ(GetControlID(State(), 8, 0), 2);
    EXPECT_EQ(GetControlID(State(), 7, 0), 3);
    EndPass();

    // Used: -1, nothing recorded. Outside GUI code: a fresh ID.
    Pass(InputEvent::kUsed);
    EXPECT_EQ(GetControlID(State(), 9, 0), -1);
    EndPass();
    // The used event and the out-of-order pass added nothing to the three records, and the fresh
    // IDs below carry on from 4.
    EXPECT_EQ(m_Script.controlIDs.size(), 3u);
    EXPECT_EQ(GetControlID(State(), 7, 0), 4);
    EXPECT_EQ(GetControlID(State(), 7, 0), 5);
}

TEST_F(GUIControls, AKeyDownScanFindsTheFocusNeighboursOfFocusableControlsOnly)
{
    Pass(InputEvent::kKeyDown);
    State().keyboardControl = 0;
    const int32_t a = GetControlID(State(), 1, 1);
    GetControlID(State(), 2, 2); // focus type 2 never takes part
    // The focus is 0 while this ID is being requested, so the first pass cannot meet its current
    // control. It sets the focus that the second pass will look for.
    State().keyboardControl = GetControlID(State(), 3, 3) + 0;
    EndPass();

    Pass(InputEvent::kKeyDown);
    const int32_t first = GetControlID(State(), 1, 1);
    GetControlID(State(), 2, 2);
    const int32_t current = GetControlID(State(), 3, 3);
    // Hint 4 is new in this pass and becomes the fourth record, index 3. It is the first focusable
    // control after the current one and also the last of all, so it serves as both afterCurrent
    // and lastFocusable.
    const int32_t after = GetControlIDWithRect(State(), 4, 1, Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    EndPass();
    EXPECT_EQ(first, a);
    EXPECT_EQ(m_Script.firstFocusable, first);
    // The control between the two has focus type 2 and is passed over, so the neighbour before the
    // current control is the first one.
    EXPECT_EQ(m_Script.beforeCurrent, first);
    EXPECT_TRUE(m_Script.currentFound);
    EXPECT_EQ(current, State().keyboardControl);
    EXPECT_EQ(m_Script.afterCurrent, after);
    EXPECT_EQ(m_Script.lastFocusable, after);
    EXPECT_EQ(m_Script.controlIDs[3].rect, Rectf(1.0f, 2.0f, 3.0f, 4.0f));
}

// Builds by hand the result of a key-down scan, with -1 for a control that was not found.
// NextKeyboardControl can then be tested without running any controls.
GUIObjectState Scanned(int32_t first, int32_t last, int32_t before = -1, int32_t after = -1,
                       bool found = false)
{
    GUIObjectState state;
    state.firstFocusable = first;
    state.lastFocusable = last;
    state.beforeCurrent = before;
    state.afterCurrent = after;
    state.currentFound = found;
    return state;
}

TEST(GUIKeyboardFocus, TabCyclesThroughTheScriptsAndWraps)
{
    // Script 0 has controls 1..2, script 1 none, script 2 has 5..6.
    struct Row
    {
        const char* what;
        GUIObjectState states[3];
        bool forward;
        int32_t answer;
    };
    // In the first row the focus is on 1 and its successor 2 is in the same script. In the second
    // it is on 2 with no successor, so the search skips script 1, which has no controls, and takes
    // the first of script 2, which is 5. If nothing can take the focus the answer is 0, not -1.
    Row rows[] = {
        {"next inside the script", {Scanned(1, 2, -1, 2, true), Scanned(-1, -1), Scanned(5, 6)}, true, 2},
        {"last of the first script: the next script with controls",
         {Scanned(1, 2, 1, -1, true), Scanned(-1, -1), Scanned(5, 6)},
         true,
         5},
        {"last of the last script wraps to the first",
         {Scanned(1, 2), Scanned(-1, -1), Scanned(5, 6, 5, -1, true)},
         true,
         1},
        {"no focus: the first focusable", {Scanned(1, 2), Scanned(-1, -1), Scanned(5, 6)}, true, 1},
        {"back inside the script", {Scanned(1, 2), Scanned(-1, -1), Scanned(5, 6, 5, -1, true)}, false, 5},
        {"shift-tab on the first wraps to the last",
         {Scanned(1, 2, -1, 2, true), Scanned(-1, -1), Scanned(5, 6)},
         false,
         6},
        {"no focus backwards: the last focusable", {Scanned(1, 2), Scanned(-1, -1), Scanned(5, 6)}, false, 6},
        {"nothing focusable", {Scanned(-1, -1), Scanned(-1, -1), Scanned(-1, -1)}, true, 0},
    };
    for (Row& row : rows)
    {
        GUIObjectState* candidates[3] = {&row.states[0], &row.states[1], &row.states[2]};
        EXPECT_EQ(NextKeyboardControl(candidates, 3, row.forward), row.answer) << row.what;
    }
}

TEST_F(GUIControls, ScriptsAndControlsSeeFilteredEventTypes)
{
    struct Row
    {
        const char* what;
        int32_t type;
        bool enabled;
        bool mouseInside;
        int32_t hot;
        int32_t control;
        int32_t forScripts;
        int32_t forControl;
    };
    // The last two columns are event types, and 11 is what a filtered event turns into. A mouse up
    // outside the clip is 11 for scripts but stays 1 for the hot control. Being disabled outweighs
    // being hot: with hot and control both 6 the click still becomes 11. Key events go by the
    // keyboard control, 9 in each row, and not by the mouse.
    const Row rows[] = {
        {"enabled, inside", InputEvent::kMouseDown, true, true, 0, 5, 0, 0},
        {"mouse down outside the clip", InputEvent::kMouseDown, true, false, 0, 5, 11, 11},
        {"outside, but the hot control", InputEvent::kMouseUp, true, false, 5, 5, 11, 1},
        {"outside, another control is hot", InputEvent::kMouseUp, true, false, 6, 5, 11, 11},
        {"key down to the keyboard control", InputEvent::kKeyDown, true, false, 6, 9, 4, 4},
        {"disabled: repaint passes", InputEvent::kRepaint, false, true, 0, 5, 7, 7},
        {"disabled: layout passes", InputEvent::kLayout, false, true, 6, 5, 8, 8},
        {"disabled: clicks are ignored", InputEvent::kMouseDown, false, true, 6, 6, 11, 11},
        {"disabled: used passes", InputEvent::kUsed, false, true, 0, 5, 12, 12},
    };
    for (const Row& row : rows)
    {
        // The clip pushed below covers 0 to 10 on both axes, so 5 lies inside it and 50 outside.
        const float mouse = row.mouseInside ? 5.0f : 50.0f;
        Begin(row.type, mouse, mouse);
        Vector2f scroll(0.0f, 0.0f);
        State().clipState.Push(Event(), Rectf(0.0f, 0.0f, 10.0f, 10.0f), scroll, Vector2f(0.0f, 0.0f), false);
        State().enabled = row.enabled ? 1 : 0;
        State().keyboardControl = 9;
        State().sharedState->hotControl = row.hot;
        EXPECT_EQ(GetEventTypeForScripts(State(), Event()), row.forScripts) << row.what;
        EXPECT_EQ(GetEventTypeForControl(State(), Event(), row.control), row.forControl) << row.what;
    }
}

TEST_F(GUIControls, AButtonClicksOnAPressAndAReleaseInsideIt)
{
    const Rectf rect(10.0f, 10.0f, 100.0f, 30.0f);
    Pass(InputEvent::kLayout);
    EXPECT_FALSE(DoButton(State(), rect, m_Content, m_Style));
    EndPass();
    EXPECT_EQ(m_Script.controlIDs[0].controlID, 1);

    // A press inside only makes the button hot and uses the event; the click is not reported until
    // the release.
    Pass(InputEvent::kMouseDown, 20.0f, 20.0f);
    EXPECT_FALSE(DoButton(State(), rect, m_Content, m_Style));
    EndPass();
    EXPECT_EQ(Event().type, InputEvent::kUsed);
    EXPECT_EQ(State().sharedState->hotControl, 1);

    // The release counts because the button is hot and the mouse is still inside. It sets changed,
    // lets go of the hot control and uses the event.
    Pass(InputEvent::kMouseUp, 25.0f, 25.0f);
    EXPECT_TRUE(DoButton(State(), rect, m_Content, m_Style));
    EXPECT_EQ(State().changed, 1);
    EndPass();
    EXPECT_EQ(State().sharedState->hotControl, 0);
    EXPECT_EQ(Event().type, InputEvent::kUsed);
}

TEST_F(GUIControls, AReleaseOutsideTheButtonLetsGoWithoutAClick)
{
    const Rectf rect(10.0f, 10.0f, 100.0f, 30.0f);
    Pass(InputEvent::kMouseDown, 20.0f, 20.0f);
    DoButton(State(), rect, m_Content, m_Style);
    EndPass();
    // The mouse is far outside, yet the hot button still receives the release. It gives up the hot
    // control and uses the event, but changed stays 0.
    Pass(InputEvent::kMouseUp, 300.0f, 300.0f);
    EXPECT_FALSE(DoButton(State(), rect, m_Content, m_Style));
    EXPECT_EQ(State().changed, 0);
    EndPass();
    EXPECT_EQ(State().sharedState->hotControl, 0);
    EXPECT_EQ(Event().type, InputEvent::kUsed);
}

TEST_F(GUIControls, SpaceClicksOnlyTheKeyboardFocusedButton)
{
    const Rectf rect(10.0f, 10.0f, 100.0f, 30.0f);
    // The button is the pass's only control and gets ID 1, so with the focus on 2 the space is not
    // for it.
    for (int32_t focus : {2, 1})
    {
        Pass(InputEvent::kKeyDown);
        Event().character = ' ';
        State().keyboardControl = focus;
        const bool clicked = DoButton(State(), rect, m_Content, m_Style);
        EXPECT_EQ(clicked, focus == 1);
        EndPass();
    }
}

TEST_F(GUIControls, ADisabledButtonIgnoresClicksAndAToggleFlipsItsValue)
{
    const Rectf rect(0.0f, 0.0f, 50.0f, 50.0f);
    Pass(InputEvent::kMouseDown, 5.0f, 5.0f);
    State().enabled = 0;
    DoButton(State(), rect, m_Content, m_Style);
    EndPass();
    EXPECT_EQ(State().sharedState->hotControl, 0);
    // The disabled button leaves the event as it was, so a control after it could still react to
    // the press.
    EXPECT_EQ(Event().type, InputEvent::kMouseDown);

    // The toggle works although enabled was set to 0 above, because starting a pass enables the
    // GUI again. The press returns the value unchanged, true, and only the release inside returns
    // it flipped.
    Pass(InputEvent::kMouseDown, 5.0f, 5.0f);
    EXPECT_TRUE(DoToggle(State(), rect, 40, true, m_Content, m_Style));
    EndPass();
    Pass(InputEvent::kMouseUp, 5.0f, 5.0f);
    EXPECT_FALSE(DoToggle(State(), rect, 40, true, m_Content, m_Style));
    EndPass();
    EXPECT_EQ(State().changed, 1);
}

TEST_F(GUIControls, AControlUnderTheMouseMarksTheMouseUsedOnRepaint)
{
    const Rectf rect(0.0f, 0.0f, 50.0f, 50.0f);
    // At x = 60 the mouse is past the button's right edge at 50, so the repaint leaves mouseUsed
    // at 0; at 5 it sets it to 1.
    Pass(InputEvent::kRepaint, 60.0f, 5.0f);
    DoButton(State(), rect, m_Content, m_Style);
    EXPECT_EQ(State().mouseUsed, 0);
    EndPass();
    Pass(InputEvent::kRepaint, 5.0f, 5.0f);
    DoButton(State(), rect, m_Content, m_Style);
    EXPECT_EQ(State().mouseUsed, 1);
    EndPass();
}

TEST(GUIDisplays, TheDisplayStackRefusesAHundredAndTwentyNinthEntry)
{
    EXPECT_EQ(GetCurrentDisplayIndex(), 0);
    // Fills the stack to its limit of 128. The modulo keeps the indices from 0 to 7, the displays
    // that have a state; 8 and -1 give null below.
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(PushDisplayIndex(i % 8));
    // A refused push changes nothing: the top is still 127 % 8 = 7, and 128 pops, not 129, bring
    // back display 0.
    EXPECT_FALSE(PushDisplayIndex(3));
    EXPECT_EQ(GetCurrentDisplayIndex(), 127 % 8);
    for (int i = 0; i < 128; ++i)
        PopDisplayIndex();
    EXPECT_EQ(GetCurrentDisplayIndex(), 0);
    EXPECT_EQ(GetGUIStateForDisplay(8), nullptr);
    EXPECT_EQ(GetGUIStateForDisplay(-1), nullptr);
    // There is no fixture to clean up after this test, so it destroys the GUI states itself.
    DestroyGUIStates();
}
} // namespace
