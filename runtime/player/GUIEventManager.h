#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "runtime/player/InputEvent.h"

// The one first-in, first-out queue of input events between the platform
// layer, which appends the pointer events it synthesizes, and the frame,
// whose GUI and scripts take them; the player loop empties it at the end of
// every frame, so events not taken in their frame are dropped. Every queued
// event is a copy with its own command name. Main thread only.
class GUIEventManager
{
public:
    // Appends a copy; events of type 11 or 16 are never queued.
    void PushEvent(const InputEvent& event);
    // False when empty (out untouched); else the front event goes to out.
    bool PopEvent(InputEvent& out);

    int32_t GetEventCount() const { return int32_t(m_Events.size()); }
    // Index 0 is the front.
    InputEvent& GetEventAt(int32_t index) { return m_Events[size_t(index)]; }
    void RemoveEventAt(int32_t index);
    // The newest queued event of the display, or null.
    InputEvent* FindLatestEventForDisplay(int32_t displayIndex);
    // Destroys every queued event (end of frame).
    void ClearEvents() { m_Events.clear(); }

private:
    std::deque<InputEvent> m_Events;
};

// The queue (a runtime static made in the initialization pass, or on first use).
GUIEventManager& GetGUIEventManager();
