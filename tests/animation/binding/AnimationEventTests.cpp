/*
 * Checks which events a playback step from one time to another fires, and in what order, on
 * hand-made lists. One helper builds a list from plain times and another collects the times fired,
 * so a case reads as numbers in and numbers out. The last test lets the callback shrink the list
 * while it is being walked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/animation/AnimationEvents.h"

namespace
{
AnimationEventList Events(std::vector<float> times)
{
    AnimationEventList events;
    for (float time : times)
    {
        AnimationEventRecord record;
        record.time = time;
        events.push_back(record);
    }
    return events;
}

std::vector<float> Fired(const AnimationEventList& events, bool reverse, float p, float c)
{
    std::vector<float> fired;
    FireAnimationEvents(
        events, reverse, p, c,
        [](const AnimationEventRecord& event, void* user)
        { static_cast<std::vector<float>*>(user)->push_back(event.time); },
        &fired);
    return fired;
}

TEST(AnimationEvents, AStepFiresWhatItPassesInPlayingOrder)
{
    const AnimationEventList events = Events({0.05f, 0.1f, 0.5f, 0.7f, 0.9f, 0.95f});
    // The start time is left out and the landing time included, in both directions: 0.5 to 0.7
    // fires only 0.7, and 0.7 back to 0.5 only 0.5. Consecutive steps thus fire an event on their
    // shared border once.
    struct Case
    {
        bool reverse;
        float p, c;
        std::vector<float> fired;
    } const cases[] = {
        {false, 0.5f, 0.7f, {0.7f}},
        // Wrapped: the landing time too, or the event at 0.1 would never fire.
        {false, 0.9f, 0.1f, {0.95f, 0.05f, 0.1f}},
        {true, 0.7f, 0.5f, {0.5f}},
        {true, 0.1f, 0.9f, {0.05f, 0.95f, 0.9f}},
        {false, 0.5f, 0.5f, {}},
        {false, 0.96f, 0.01f, {}},
        {false, 0, 1, {0.05f, 0.1f, 0.5f, 0.7f, 0.9f, 0.95f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.p) + (c.reverse ? " back to " : " to ") + std::to_string(c.c));
        EXPECT_EQ(Fired(events, c.reverse, c.p, c.c), c.fired);
    }
}

TEST(AnimationEvents, AFunctionThatChangesTheEventsIsFollowed)
{
    struct Clip
    {
        AnimationEventList events = Events({0.2f, 0.4f, 0.6f});
        std::vector<float> fired;
    } clip;
    // The first event removes the rest of the clip's events.
    FireAnimationEvents(
        clip.events, false, 0, 1,
        [](const AnimationEventRecord& event, void* user)
        {
            Clip& owner = *static_cast<Clip*>(user);
            owner.fired.push_back(event.time);
            // Index 0 has just fired; going on to index 1 by a count taken at the start would read
            // past the list.
            owner.events.resize(1);
        },
        &clip);
    EXPECT_EQ(clip.fired, std::vector<float>{0.2f});

    clip.events = Events({0.2f, 0.4f, 0.6f});
    clip.fired.clear();
    FireAnimationEvents(
        clip.events, true, 1, 0,
        [](const AnimationEventRecord& event, void* user)
        {
            Clip& owner = *static_cast<Clip*>(user);
            owner.fired.push_back(event.time);
            // Backwards the walk begins at index 2, so once the list is empty even the next lower
            // index is out of range.
            owner.events.clear();
        },
        &clip);
    EXPECT_EQ(clip.fired, std::vector<float>{0.6f});
}
} // namespace
