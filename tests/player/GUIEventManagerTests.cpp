#include <cstring>

#include <gtest/gtest.h>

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
    InputEvent out = Event(7, 5, "kept");
    for (int32_t type : {0, 1, 2})
    {
        ASSERT_TRUE(Queue().PopEvent(out));
        EXPECT_EQ(out.type, type);
    }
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
    Queue().RemoveEventAt(1);
    EXPECT_EQ(Queue().GetEventCount(), 2);
    EXPECT_EQ(Queue().GetEventAt(1).type, 1);
    Queue().ClearEvents();
    EXPECT_EQ(Queue().GetEventCount(), 0);
}
