/*
 * Checks the window list behind the GUI: stacking order, focus, moved rectangles, modal windows
 * and logged misuse. A layout pass declares the windows and drops those it was not given; a later
 * press is matched against the surviving list when its own pass begins. Tests therefore lay out
 * first and click afterwards, with the list in the display's state linking the two.
 */
#include <gtest/gtest.h>

#include "runtime/imgui/GUIContent.h"
#include "runtime/imgui/GUIWindows.h"
#include "tests/imgui/GUITestSupport.h"

namespace
{
class GUIWindows : public GUIStateTest
{
protected:
    // One layout pass that declares the windows given, as the dispatch runs it.
    void Layout(std::initializer_list<std::pair<int32_t, Rectf>> windows)
    {
        Begin(InputEvent::kLayout);
        BeginWindows(State(), true, true);
        for (const auto& [id, rect] : windows)
            DoWindow(State(), id, rect, nullptr, m_Title, nullptr, nullptr, false, false);
        EndWindows(State(), true);
    }
    void Click(float x, float y)
    {
        // Only the beginning of the pass is run, as that is where a press picks its window.
        Begin(InputEvent::kMouseDown, x, y);
        BeginWindows(State(), true, true);
    }
    GUIWindowList& List() { return *State().windowList; }

    GUIContent m_Title;
};

TEST_F(GUIWindows, AClickOnTheRearWindowBringsItToTheFront)
{
    const Rectf front(0.0f, 0.0f, 100.0f, 100.0f);
    const Rectf rear(50.0f, 50.0f, 100.0f, 100.0f);
    // The window declared first starts in front.
    Layout({{1, front}, {2, rear}});
    // Where both overlap the front one is under the mouse.
    Click(70.0f, 70.0f);
    EXPECT_EQ(List().windows[0]->id, 1);
    EXPECT_EQ(List().focusedWindow, 1);
    Layout({{1, front}, {2, rear}});
    // This point is inside the rear window, which reaches 150, and outside the front one, which
    // ends at 100.
    Click(140.0f, 140.0f);
    ASSERT_EQ(List().windows.size(), 2u);
    EXPECT_EQ(List().windows[0]->id, 2);
    EXPECT_EQ(List().windows[0]->depth, 0);
    EXPECT_EQ(List().focusedWindow, 2);
    Begin(InputEvent::kMouseMove, 70.0f, 70.0f);
    EXPECT_EQ(WindowUnderMouse(List(), State())->id, 2);

    // A press outside both rectangles clears the focus; -1 means no window has it.
    Click(500.0f, 500.0f);
    EXPECT_EQ(List().focusedWindow, -1);
}

TEST_F(GUIWindows, AWindowNotDeclaredInALayoutPassIsDeletedAndLosesFocus)
{
    Layout({{1, Rectf(0.0f, 0.0f, 10.0f, 10.0f)}, {2, Rectf(20.0f, 0.0f, 10.0f, 10.0f)}});
    Click(25.0f, 5.0f);
    EXPECT_EQ(List().focusedWindow, 2);
    Layout({{1, Rectf(0.0f, 0.0f, 10.0f, 10.0f)}});
    ASSERT_EQ(List().windows.size(), 1u);
    EXPECT_EQ(List().windows[0]->id, 1);
    EXPECT_EQ(List().focusedWindow, -1);
    EXPECT_EQ(GetWindowRect(State(), 2), Rectf());
}

TEST_F(GUIWindows, AMovedRectWinsOverTheNextDeclarationOnce)
{
    const Rectf declared(0.0f, 0.0f, 10.0f, 10.0f);
    const Rectf moved(30.0f, 40.0f, 10.0f, 10.0f);
    Layout({{7, declared}});
    MoveWindow(State(), 7, moved);
    // The first declaration returns the moved rectangle and uses up the move; the second returns
    // the declared one again. A caller that wants to keep the move has to declare the returned
    // rectangle next time.
    EXPECT_EQ(DoWindow(State(), 7, declared, nullptr, m_Title, nullptr, nullptr, false, false), moved);
    EXPECT_EQ(DoWindow(State(), 7, declared, nullptr, m_Title, nullptr, nullptr, false, false), declared);
    // Moving onto the same rect sets nothing.
    MoveWindow(State(), 7, declared);
    EXPECT_FALSE(List().Find(7)->moved);
    MoveWindow(State(), 99, moved);
}

TEST_F(GUIWindows, DeclarationMisuseIsLogged)
{
    Layout({{1, Rectf(0.0f, 0.0f, 10.0f, 10.0f)}});
    // Imitates the state during window 1's function without running one; it must be cleared before
    // the declarations further down.
    List().windowBeingCalled = List().windows[0];
    EXPECT_EQ(
        DoWindow(State(), 2, Rectf(1.0f, 1.0f, 1.0f, 1.0f), nullptr, m_Title, nullptr, nullptr, false, false),
        Rectf());
    EXPECT_EQ(
        m_Log.CountContaining("GUI Error: You called GUI.Window inside a another window's function. Ensure "
                              "to call it in a OnGUI code path."),
        1);
    List().windowBeingCalled = nullptr;

    const Rectf rect(5.0f, 5.0f, 5.0f, 5.0f);
    DoWindow(State(), 3, rect, nullptr, m_Title, nullptr, nullptr, false, true);
    EXPECT_EQ(List().modalWindow->id, 3);
    // Window 3 is already modal, so 4 is refused with a log entry and just gets back the rectangle
    // it passed in.
    EXPECT_EQ(DoWindow(State(), 4, rect, nullptr, m_Title, nullptr, nullptr, false, true), rect);
    EXPECT_EQ(m_Log.CountContaining("You cannot show two modal windows at once"), 1);
    // Window 1 already exists as a normal window, a separate case with its own message. Its
    // rectangle is still updated.
    DoWindow(State(), 1, rect, nullptr, m_Title, nullptr, nullptr, false, true);
    EXPECT_EQ(m_Log.CountContaining(
                  "Attempting to show modal windows at once; the newer windows will not be modal"),
              1);
    EXPECT_EQ(List().Find(1)->rect, rect);
}

TEST_F(GUIWindows, AModalWindowTakesMouseDownsFromEveryoneElse)
{
    Begin(InputEvent::kLayout);
    DoWindow(State(), 3, Rectf(0.0f, 0.0f, 10.0f, 10.0f), nullptr, m_Title, nullptr, nullptr, false, true);
    Click(500.0f, 500.0f);
    EXPECT_EQ(Event().type, InputEvent::kMouseDown); // noModal: the event started without one
    Begin(InputEvent::kMouseDown, 500.0f, 500.0f);
    // With false as the last argument the modal window counts: the press outside it becomes
    // kIgnore and window 3 takes the focus.
    BeginWindows(State(), true, false);
    EXPECT_EQ(Event().type, InputEvent::kIgnore);
    EXPECT_EQ(List().focusedWindow, 3);

    // While a control is hot, a drag keeps its type.
    State().sharedState->hotControl = 12;
    Begin(InputEvent::kMouseDrag, 500.0f, 500.0f);
    BeginWindows(State(), true, false);
    EXPECT_EQ(Event().type, InputEvent::kMouseDrag);
}
} // namespace
