#pragma once

#include <cstddef>

// Events that shell callbacks raise outside a frame, delivered in order
// inside the next frame (the player loop's deferred-event step). Main thread
// only.
enum DeferredEventKind : int
{
    kDeferredApplicationPause, // "OnApplicationPause" with the value to every active game object
    kDeferredDisplaysUpdated,  // the managed display list's "FireDisplaysUpdated"
};

void QueueDeferredEvent(DeferredEventKind kind, bool value);
// Delivers and forgets every queued event.
void DeliverDeferredEvents();
size_t GetDeferredEventCount();
// The kind and value of a queued event (tests).
bool GetDeferredEvent(size_t index, DeferredEventKind& kind, bool& value);
void ClearDeferredEvents();
// Makes the player loop deliver them (at engine start-up).
void InstallDeferredEventPlayerLoopService();
