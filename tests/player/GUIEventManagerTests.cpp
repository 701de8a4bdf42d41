/*
 * Checks the queue of input events and its delivery to an immediate-mode GUI. Events are pushed
 * into the manager that GetGUIEventManager returns, then popped, searched by display or handed to
 * a GUIEventDispatcher. The tests share that one manager, so the fixture empties it after each of
 * them. RecordingGUI logs the calls it receives, which exposes their order.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/player/GUIEventDelivery.h"
#include "runtime/player/GUIEventManager.h"

namespace
{
InputEvent Event(int32_t type, int32_t display = 0, const char* command = nullptr)
{
    InputEvent event(display);
    event.type = type;
    event.SetCommandName(command);
    return event;
}

class GUIEventQueueTest : public ::testing::Test
{
protected:
    // Events left behind would turn up in the next test's counts.
    void TearDown() override { GetGUIEventManager().ClearEvents(); }
    GUIEventManager& Queue() { return GetGUIEventManager(); }
};
} // namespace

TEST_F(GUIEventQueueTest, EmptyAndNeverQueuedEventsAreDropped)
{
    Queue().PushEvent(InputEvent(3)); // a fresh event is type 11
    Queue().PushEvent(Event(InputEvent::kNeverQueued));
    EXPECT_EQ(Queue().GetEventCount(), 0);
}

TEST_F(GUIEventQueueTest, EventsComeOutInArrivalOrderThenThePopFails)
{
    for (int32_t type : {0, 1, 2})
        Queue().PushEvent(Event(type));
    // Starts with a type and a command name of its own, so a pop has to replace both.
    InputEvent out = Event(7, 5, "kept");
    for (int32_t type : {0, 1, 2})
    {
        ASSERT_TRUE(Queue().PopEvent(out));
        EXPECT_EQ(out.type, type);
    }
    // A failed pop must leave its argument as it was.
    out = Event(7, 5, "kept");
    EXPECT_FALSE(Queue().PopEvent(out));
    EXPECT_EQ(out.type, 7);
    EXPECT_STREQ(out.commandName, "kept");
}

TEST_F(GUIEventQueueTest, EveryCopyOwnsItsCommandName)
{
    InputEvent source = Event(0, 0, "Copy");
    Queue().PushEvent(source);
    source.SetCommandName("Changed");
    InputEvent out = Event(1, 0, "Old");
    ASSERT_TRUE(Queue().PopEvent(out));
    EXPECT_STREQ(out.commandName, "Copy");
    InputEvent copy(out);
    out.SetCommandName(nullptr);
    EXPECT_STREQ(copy.commandName, "Copy");
    EXPECT_EQ(out.commandName, nullptr);
}

TEST_F(GUIEventQueueTest, TheLatestEventOfADisplayIsTheLastOneQueued)
{
    Queue().PushEvent(Event(0, 1));
    Queue().PushEvent(Event(2, 2));
    Queue().PushEvent(Event(1, 1));
    InputEvent* latest = Queue().FindLatestEventForDisplay(1);
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->type, 1);
    EXPECT_EQ(Queue().FindLatestEventForDisplay(3), nullptr);
    // Takes out the event of display 2; the later one of display 1 moves down from index 2 to 1.
    Queue().RemoveEventAt(1);
    EXPECT_EQ(Queue().GetEventCount(), 2);
    EXPECT_EQ(Queue().GetEventAt(1).type, 1);
    Queue().ClearEvents();
    EXPECT_EQ(Queue().GetEventCount(), 0);
}

namespace
{
// Stands for the immediate-mode GUI: notes every call and uses the events
// its test names.
class RecordingGUI : public GUIEventDispatcher
{
public:
    // Both methods read commandName as a C string, so events delivered to this class need a name;
    // Event leaves it null by default.
    void SetCurrentEvent(int32_t display, const InputEvent& event) override
    {
        calls.push_back("current " + std::to_string(display) + " " + event.commandName);
    }
    void DispatchEvent(InputEvent& event) override
    {
        calls.push_back(std::string("dispatch ") + event.commandName);
        // Changing the type of the passed event is how the GUI reports that it took it.
        if (std::strncmp(event.commandName, "use", 3) == 0)
            event.type = InputEvent::kUsed;
    }
    std::vector<std::string> calls;
};
} // namespace

TEST_F(GUIEventQueueTest, TheGUITakesWhatItUsesAndLeavesTheRestForScripts)
{
    Queue().PushEvent(Event(0, 0, "use-down"));
    Queue().PushEvent(Event(2, 1, "move"));
    Queue().PushEvent(Event(3, 0, "drag"));
    Queue().PushEvent(Event(1, 9, "use-up")); // a display the GUI does not draw
    Queue().PushEvent(Event(1, 0, "use-up"));
    RecordingGUI gui;
    DeliverQueuedEventsToGUI(Queue(), gui);
    // First comes one current-event call per drawn display, with the latest event queued for it:
    // use-up for 0, move for 1, none for 9. Then events are dispatched in queue order, including
    // the one for display 9. Three of the five are used and leave the queue, so two remain.
    const std::vector<std::string> expected = {
        "current 0 use-up", "current 1 move",  "dispatch use-down",
        "dispatch drag",    "dispatch use-up", "dispatch use-up",
    };
    EXPECT_EQ(gui.calls, expected);
    ASSERT_EQ(Queue().GetEventCount(), 2);
    EXPECT_STREQ(Queue().GetEventAt(0).commandName, "move"); // moves are never dispatched
    EXPECT_STREQ(Queue().GetEventAt(1).commandName, "drag");
    EXPECT_EQ(Queue().GetEventAt(1).type, 3); // the queued event is not the dispatched copy
}
