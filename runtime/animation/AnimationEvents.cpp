#include "runtime/animation/AnimationEvents.h"

namespace
{
// Ascending over the list as it stands at each step; fires those accepted,
// and stops at the first that ends the scan.
template <class Accept, class Stop>
void Ascending(const AnimationEventList& events, Accept accept, Stop stop, FireAnimationEventFunction fire,
               void* userData)
{
    for (size_t i = 0; i < events.size(); ++i)
    {
        const float t = events[i].time;
        if (stop(t))
            return;
        if (accept(t))
            fire(events[i], userData);
    }
}

template <class Accept, class StopAfter>
void Descending(const AnimationEventList& events, Accept accept, StopAfter stopAfter,
                FireAnimationEventFunction fire, void* userData)
{
    for (size_t i = events.size(); i-- > 0;)
    {
        if (i >= events.size())
        {
            // A call shortened the list: go on from its new end.
            if (events.empty())
                return;
            i = events.size() - 1;
        }
        const float t = events[i].time;
        if (accept(t))
            fire(events[i], userData);
        if (i < events.size() && stopAfter(t))
            return;
    }
}
} // namespace

void FireAnimationEvents(const AnimationEventList& events, bool reverse, float p, float c,
                         FireAnimationEventFunction fire, void* userData)
{
    if (p == c || fire == nullptr)
        return;
    auto never = [](float) { return false; };
    if (!reverse)
    {
        if (p < c)
        {
            Ascending(
                events, [&](float t) { return t > p; }, [&](float t) { return t > c; }, fire, userData);
            return;
        }
        // Wrapped: the landing time is inclusive here as in an unwrapped
        // step, or an event exactly there would fire in no step at all.
        Ascending(
            events, [&](float t) { return t > p; }, never, fire, userData);
        Ascending(
            events, [&](float t) { return t <= c; }, never, fire, userData);
        return;
    }
    if (c < p)
    {
        Descending(
            events, [&](float t) { return t >= c && t < p; }, [&](float t) { return t <= c; }, fire,
            userData);
        return;
    }
    Descending(
        events, [&](float t) { return t < p; }, never, fire, userData);
    Descending(
        events, [&](float t) { return t >= c; }, never, fire, userData);
}
