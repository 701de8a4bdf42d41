#pragma once

#include <cstdint>

#include "runtime/player/GUIEventManager.h"

// What the immediate-mode GUI module offers the event walk below. The module
// installs the walk as its frame-loop entry; tests record the calls.
class GUIEventDispatcher
{
public:
    virtual ~GUIEventDispatcher() = default;
    // The event the GUI treats as current for a display.
    virtual void SetCurrentEvent(int32_t displayIndex, const InputEvent& event) = 0;
    // Prepares the GUI for one event and hands it over; the GUI sets the
    // event's type to 12 when it used it.
    virtual void DispatchEvent(InputEvent& event) = 0;
};

// Displays whose newest event becomes the GUI's current event.
constexpr int32_t kGUIEventDisplayCount = 8;

// One frame's delivery: the newest event of each display becomes current,
// then every queued event but the mouse moves is dispatched in order as a
// copy; the events the GUI used leave the queue, the rest stay for scripts
// until the end of the frame.
void DeliverQueuedEventsToGUI(GUIEventManager& queue, GUIEventDispatcher& gui);
