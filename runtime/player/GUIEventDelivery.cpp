/*
 * Walks the queue once for the GUI and erases used events only after the walk, because erasing
 * earlier would shift the indices still to be visited.
 */
#include "runtime/player/GUIEventDelivery.h"

#include "runtime/foundation/containers/dynamic_array.h"

void DeliverQueuedEventsToGUI(GUIEventManager& queue, GUIEventDispatcher& gui)
{
    for (int32_t display = 0; display < kGUIEventDisplayCount; ++display)
        if (const InputEvent* latest = queue.FindLatestEventForDisplay(display))
            gui.SetCurrentEvent(display, *latest);

    dynamic_array<int32_t> used(kMemInput);
    // Read once before the loop, so events appended while dispatching wait for a later delivery.
    const int32_t count = queue.GetEventCount();
    for (int32_t index = 0; index < count; ++index)
    {
        InputEvent copy(queue.GetEventAt(index));
        if (copy.type == InputEvent::kMouseMove)
            continue;
        gui.DispatchEvent(copy);
        if (copy.type == InputEvent::kUsed)
            used.push_back(index);
    }
    // Last index first, so the earlier indices stay valid.
    for (size_t i = used.size(); i-- > 0;)
        queue.RemoveEventAt(used[i]);
}
