/*
 * Pushes input events and repaints through the GUI frame at script panels, then checks which
 * scripts got OnGUI, how often, and what stays in the queue, the focus and the per-display state.
 * A test installs a lambda as a panel's hook to act inside OnGUI, queues events, runs them or
 * repaints a display, and counts the recorded calls. With GUI layout on, a dispatched event or
 * repaint means two calls per script: a layout pass, then the event itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/foundation/utility/UserAuthorization.h"
#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIManager.h"
#include "runtime/imgui/IMGUIModule.h"
#include "runtime/player/FrameModules.h"
#include "runtime/player/GUIEventManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/UserAuthorizationDialog.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "tests/imgui/GUIAssembly.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace
{
using Events = std::vector<std::string>;

class GUIDispatch : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        CreateIMGUIModule();
        GetGUIEventManager().ClearEvents();
        // These are statics, so a value set by an earlier test would still be there. A mask of -1
        // has all its bits set.
        game::SecondPanel::s_DisplayMask = -1;
        game::FaultyPanel::s_Exit = false;
    }
    void TearDown() override
    {
        // The test body has returned by now, so a hook that captured its locals by reference would
        // reach dead variables if a script were called during teardown.
        game::GuiPanel::Hook() = nullptr;
        game::SecondPanel::Hook() = nullptr;
        GetGUIEventManager().ClearEvents();
        BehaviourTest::TearDown();
        DestroyIMGUIModule();
    }

    static InputEvent MakeEvent(int32_t type, float x = 0.0f, float y = 0.0f, int32_t display = 0)
    {
        InputEvent event(display);
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        return event;
    }
    static void Queue(const InputEvent& event) { GetGUIEventManager().PushEvent(event); }
    static void RunEvents() { GetGUIFrame().ProcessEvents(); }
    static void Repaint(int display = 0) { GetGUIFrame().RepaintDisplay(display); }

    GUIStyle m_Style;
    GUIContent m_Content;
};

TEST_F(GUIDispatch, AQueuedClickOnAButtonIsUsedAndLeavesTheQueue)
{
    Add<game::GuiPanel>(MakeGameObject("panel"));
    std::vector<int32_t> ids;
    std::vector<bool> clicks;
    int32_t changed = 0;
    game::GuiPanel::Hook() = [&](game::GuiPanel*)
    {
        GUIState& state = GetGUIState();
        clicks.push_back(DoButton(state, Rectf(10.0f, 10.0f, 100.0f, 30.0f), m_Content, m_Style));
        ids.push_back(state.objectState->controlIDs[0].controlID);
        changed = state.changed;
    };

    Queue(MakeEvent(InputEvent::kMouseDown, 20.0f, 20.0f));
    RunEvents();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 1})); // the layout pass, then the event
    // The press makes the button's ID, 1, the hot control; the shared state carries it over to the
    // release, which is a separate event.
    EXPECT_EQ(GetGUISharedState().hotControl, 1);

    Queue(MakeEvent(InputEvent::kMouseUp, 20.0f, 20.0f));
    RunEvents();
    // In order: layout, press, layout, release. Only the release over the hot button reports a
    // click.
    EXPECT_EQ(clicks, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0);
    EXPECT_EQ(EventsOf("panel"), (Events{"OnGUI", "OnGUI", "OnGUI", "OnGUI"}));
    // Each OnGUI call is bracketed by the managed begin and end.
    EXPECT_EQ(std::count(ManagedEvents().begin(), ManagedEvents().end(), "begin 0 1"), 4);
    EXPECT_EQ(std::count(ManagedEvents().begin(), ManagedEvents().end(), "end 1"), 4);
}

TEST_F(GUIDispatch, MovesNeverReachOnGUIAndUnusedEventsStayQueued)
{
    Add<game::GuiPanel>(MakeGameObject("panel"));
    Queue(MakeEvent(InputEvent::kMouseMove, 5.0f, 5.0f));
    // No hook is installed, so nothing uses this press and it stays queued beside the move. Both
    // OnGUI calls below are its own, layout and event.
    Queue(MakeEvent(InputEvent::kMouseDown, 500.0f, 500.0f));
    RunEvents();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 2);
    EXPECT_EQ(EventsOf("panel"), (Events{"OnGUI", "OnGUI"}));
}

TEST_F(GUIDispatch, WithoutLayoutTheFirstScriptToUseAnEventStopsIt)
{
    PravikBehaviour* first = Add<game::GuiPanel>(MakeGameObject("first"));
    PravikBehaviour* second = Add<game::SecondPanel>(MakeGameObject("second"));
    // Without GUI layout there is no layout pass, so one event means one OnGUI call instead of
    // two.
    first->SetUseGUILayout(false);
    second->SetUseGUILayout(false);
    game::GuiPanel::Hook() = [&](game::GuiPanel*)
    { DoButton(GetGUIState(), Rectf(0.0f, 0.0f, 50.0f, 50.0f), m_Content, m_Style); };
    Queue(MakeEvent(InputEvent::kMouseDown, 5.0f, 5.0f));
    RunEvents();
    EXPECT_EQ(EventsOf("first"), (Events{"OnGUI"}));
    // The first script's button used the press, which ends the dispatch before the second script
    // is reached.
    EXPECT_TRUE(EventsOf("second").empty());
    // The button does not use up a repaint, so both scripts are called. The counts are cumulative:
    // 1 + 1 for the first, 0 + 1 for the second.
    Repaint();
    EXPECT_EQ(EventsOf("first"), (Events{"OnGUI", "OnGUI"}));
    EXPECT_EQ(EventsOf("second"), (Events{"OnGUI"}));
}

// While a user-authorization request is pending its hidden dialog object
// exists, and once it carries a script that script alone gets the events;
// with the request gone the dialog goes and the scripts get them again.
TEST_F(GUIDispatch, APendingAuthorizationRequestsDialogTakesEveryEventUntilItEnds)
{
    Add<game::GuiPanel>(MakeGameObject("panel"));
    UserAuthorizationState& authorization = GetUserAuthorizationState();
    authorization.requestPending = 1;
    Repaint();
    GameObject* dialog = GetUserAuthorizationDialogObject(authorization);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetName(), std::string("UserAuthorizationDialog"));
    EXPECT_EQ(dialog->GetHideFlags(), 1u);
    EXPECT_EQ(EventsOf("panel"), (Events{"OnGUI", "OnGUI"})) << "a dialog without its script takes nothing";

    Add<game::SecondPanel>(*dialog);
    ManagedEvents().clear();
    Repaint();
    EXPECT_TRUE(EventsOf("panel").empty());
    EXPECT_EQ(EventsOf("UserAuthorizationDialog"), (Events{"OnGUI", "OnGUI"}));

    // One repaint after the request ends is enough: the dialog is gone, its stored ID is 0 again,
    // and the panel gets both calls of that same repaint.
    authorization.requestPending = 0;
    ManagedEvents().clear();
    Repaint();
    EXPECT_EQ(GetUserAuthorizationDialogObject(authorization), nullptr);
    EXPECT_EQ(authorization.dialogInstanceID, 0);
    EXPECT_EQ(EventsOf("panel"), (Events{"OnGUI", "OnGUI"}));
}

TEST_F(GUIDispatch, AScriptTakesOnlyTheDisplaysOfItsTargetMask)
{
    // The mask holds one bit per display: 2 is bit 1, so this panel is skipped when display 0
    // repaints.
    game::SecondPanel::s_DisplayMask = 2;
    Add<game::SecondPanel>(MakeGameObject("second"));
    Add<game::GuiPanel>(MakeGameObject("panel"));
    Repaint(0);
    Repaint(1);
    EXPECT_EQ(EventsOf("second"), (Events{"OnGUI", "OnGUI"})); // display 1: layout and repaint
    EXPECT_EQ(EventsOf("panel"), (Events{"OnGUI", "OnGUI"}));  // display 0 only
}

TEST_F(GUIDispatch, TheExitExceptionIsSilentAndOthersAreLoggedForEachCall)
{
    // Added ahead of the other panel, which still gets both its calls: a throwing script ends its
    // own call, not the pass.
    Add<game::FaultyPanel>(MakeGameObject("faulty"));
    Add<game::GuiPanel>(MakeGameObject("panel"));
    Repaint();
    EXPECT_EQ(m_Log.CountContaining("broken panel"), 2); // the layout pass and the repaint
    EXPECT_EQ(EventsOf("panel"), (Events{"OnGUI", "OnGUI"}));

    m_Log.Clear();
    game::FaultyPanel::s_Exit = true;
    Repaint();
    EXPECT_EQ(m_Log.Count(), 0u);
    // The depth must be back at 0 even though OnGUI was left by an exception and not by a return.
    EXPECT_EQ(GetGUIState().nestingDepth, 0);
}

TEST_F(GUIDispatch, AnUnusedMouseDownRemovesKeyboardFocus)
{
    Add<game::GuiPanel>(MakeGameObject("panel"));
    Queue(MakeEvent(InputEvent::kKeyDown));
    RunEvents();
    // Focus lives in the display's record between events.
    game::GuiPanel::Hook() = [](game::GuiPanel*) { GetGUIState().keyboardControl = 42; };
    Repaint();
    EXPECT_EQ(GetGUIManagerPtr()->GetDisplayRecord(0).keyboardControl, 42);
    // Left in place, the hook would set the focus to 42 again while the press is dispatched.
    game::GuiPanel::Hook() = nullptr;
    Queue(MakeEvent(InputEvent::kMouseDown, 300.0f, 300.0f));
    RunEvents();
    EXPECT_EQ(GetGUIManagerPtr()->GetDisplayRecord(0).keyboardControl, 0);
}

TEST_F(GUIDispatch, TabWrapsFromTheLastScriptsLastControlToTheFirstScriptsFirst)
{
    Add<game::GuiPanel>(MakeGameObject("panel"));
    Add<game::SecondPanel>(MakeGameObject("second"));
    std::vector<int32_t> panelIDs;
    std::vector<int32_t> secondIDs;
    game::GuiPanel::Hook() = [&](game::GuiPanel*) {
        // Braced initialisers are evaluated left to right, so the first element is the ID of the
        // control declared first.
        panelIDs = {GetControlID(GetGUIState(), 1, 1), GetControlID(GetGUIState(), 1, 1)};
    };
    game::SecondPanel::Hook() = [&](game::SecondPanel*) {
        secondIDs = {GetControlID(GetGUIState(), 1, 1), GetControlID(GetGUIState(), 1, 1)};
    };
    // The hooks run for the layout pass and again for the repaint; the second run overwrites the
    // vectors, so the IDs kept are the repaint's.
    Repaint();
    ASSERT_EQ(panelIDs.size(), 2u);
    ASSERT_EQ(secondIDs.size(), 2u);

    struct Row
    {
        int32_t from;
        uint16_t character;
        int32_t modifiers;
        int32_t to;
    };
    // The tab order is panelIDs[0], panelIDs[1], secondIDs[0], secondIDs[1]. The second row
    // therefore crosses from one script into the next, and the last row goes back from the very
    // first control to the very last.
    const Row rows[] = {
        {panelIDs[0], 9, 0, panelIDs[1]},   {panelIDs[1], 9, 0, secondIDs[0]},
        {secondIDs[1], 9, 0, panelIDs[0]},  // wraps forward
        {secondIDs[1], 25, 0, panelIDs[0]}, // 25 behaves like 9
        {panelIDs[0], 9, 1, secondIDs[1]},  // shift: backwards, wrapping
    };
    for (const Row& row : rows)
    {
        game::GuiPanel::Hook() = [&](game::GuiPanel*)
        {
            // The starting focus is set in the layout pass, ahead of the key press itself. The two
            // ID requests below repeat those of the first hook, so that the IDs learned there
            // still apply.
            if (GetGUIState().GetCurrentEvent().type == InputEvent::kLayout)
                GetGUIState().keyboardControl = row.from;
            GetControlID(GetGUIState(), 1, 1);
            GetControlID(GetGUIState(), 1, 1);
        };
        InputEvent tab = MakeEvent(InputEvent::kKeyDown);
        tab.character = row.character;
        tab.modifiers = row.modifiers;
        Queue(tab);
        RunEvents();
        EXPECT_EQ(GetGUIManagerPtr()->GetDisplayRecord(0).keyboardControl, row.to)
            << row.from << " " << row.character << " " << row.modifiers;
        // Whatever is left in the queue is dropped, so that the next row starts with its own key
        // press alone.
        GetGUIEventManager().ClearEvents();
    }
}

TEST_F(GUIDispatch, TheRepaintOfADisplayStartsFromItsLastQueuedEvent)
{
    // 8 is bit 3, which puts this panel on display 3 while the other one draws on display 0.
    game::SecondPanel::s_DisplayMask = 8;
    Add<game::GuiPanel>(MakeGameObject("panel"));
    Add<game::SecondPanel>(MakeGameObject("second"));
    std::vector<float> seen;
    std::vector<float> secondSeen;
    game::GuiPanel::Hook() = [&](game::GuiPanel*)
    {
        const InputEvent& event = GetGUIState().GetCurrentEvent();
        if (event.type == InputEvent::kRepaint)
            seen.push_back(event.mousePosition[0]);
    };
    game::SecondPanel::Hook() = [&](game::SecondPanel*)
    {
        const InputEvent& event = GetGUIState().GetCurrentEvent();
        if (event.type == InputEvent::kRepaint)
            secondSeen.push_back(event.mousePosition[0]);
    };
    // The displays are interleaved on purpose: display 3 must take 55, its later event, and not
    // 33, while display 0 must take 44 although an event for display 3 came after it.
    Queue(MakeEvent(InputEvent::kMouseUp, 33.0f, 1.0f, 3));
    Queue(MakeEvent(InputEvent::kMouseUp, 44.0f, 1.0f, 0));
    Queue(MakeEvent(InputEvent::kMouseUp, 55.0f, 1.0f, 3));
    RunEvents();
    Repaint(3);
    Repaint(0);
    EXPECT_EQ(seen, (std::vector<float>{44.0f}));
    EXPECT_EQ(secondSeen, (std::vector<float>{55.0f}));
}

TEST_F(GUIDispatch, WithoutAnyScriptAnEventChangesNothing)
{
    InputEvent event = MakeEvent(InputEvent::kMouseDown, 1.0f, 1.0f);
    // Handed straight to the manager, past the queue. With no script to use it, the event keeps
    // its type.
    GetGUIManagerPtr()->DoGUIEvent(event, true);
    EXPECT_EQ(event.type, InputEvent::kMouseDown);
    EXPECT_FALSE(GetGUIManagerPtr()->GetMouseUsed());
    EXPECT_EQ(GetCurrentDisplayIndex(), 0);
}

TEST_F(GUIDispatch, RandomQueuedEventsLeaveEveryDisplaySane)
{
    Add<game::GuiPanel>(MakeGameObject("panel"));
    Add<game::FaultyPanel>(MakeGameObject("faulty"));
    // The fixed seed repeats the same sequence on each run. The hook draws from this generator
    // too, so the number of OnGUI calls also shapes the events that follow.
    std::mt19937 random(1234);
    game::GuiPanel::Hook() = [&](game::GuiPanel*)
    {
        GUIState& state = GetGUIState();
        DoButton(state, Rectf(0.0f, 0.0f, 40.0f, 40.0f), m_Content, m_Style);
        Vector2f scroll(0.0f, 0.0f);
        // Sometimes unbalanced on purpose.
        if (random() % 3 == 0)
            state.clipState.Push(state.GetCurrentEvent(), Rectf(1.0f, 1.0f, 20.0f, 20.0f), scroll,
                                 Vector2f(0.0f, 0.0f), false);
    };
    for (int frame = 0; frame < 50; ++frame)
    {
        for (int i = 0; i < 6; ++i)
        {
            // Displays run from -4 to 15 and, below, types from -2 to 17, so negative values are
            // covered as well.
            InputEvent event(int32_t(random() % 20) - 4);
            event.type = int32_t(random() % 20) - 2;
            // The remainder is made signed before 50 is taken off; an unsigned difference below
            // zero would turn into a huge float.
            event.mousePosition[0] = float(int32_t(random() % 200) - 50);
            event.mousePosition[1] = float(int32_t(random() % 200) - 50);
            // The range 0 to 39 includes 9 and 25, the two characters that move the focus in the
            // tab test.
            event.character = uint16_t(random() % 40);
            event.modifiers = int32_t(random() % 4);
            Queue(event);
        }
        RunEvents();
        for (int display = 0; display < 8; ++display)
            Repaint(display);
        // Events that no script used stay queued and would otherwise pile up over the 50 frames.
        GetGUIEventManager().ClearEvents();
    }
    EXPECT_EQ(GetCurrentDisplayIndex(), 0);
    for (int display = 0; display < kGUIDisplayCount; ++display)
    {
        // Clips left pushed by the hook and exceptions from the faulty panel must leave no trace
        // here once dispatch is over.
        GUIState& state = *GetGUIStateForDisplay(display);
        EXPECT_EQ(state.nestingDepth, 0) << display;
        EXPECT_EQ(state.objectState, nullptr) << display;
        EXPECT_EQ(state.windowList, nullptr) << display;
    }
}
} // namespace
