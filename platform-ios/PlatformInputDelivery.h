#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/uikit/UIKitInputScript.h"

class UIKitGameController;

// Hands the device's input events (from an input script or the host window)
// to where the device's own would go: touches to the game view, keys to the
// engine, samples to the motion manager, pads to the controller list, typing
// and the keyboard's buttons to the on-screen keyboard. Events the device
// never sends (a second begin, an end of nothing, a pad never connected) are
// dropped. Main thread only.
class PlatformInputDelivery
{
public:
    PlatformInputDelivery() = default;
    // The pads it connected stay connected (the device keeps them).
    ~PlatformInputDelivery() = default;
    PlatformInputDelivery(const PlatformInputDelivery&) = delete;
    PlatformInputDelivery& operator=(const PlatformInputDelivery&) = delete;

    void Deliver(const UIKitScriptEvent& event);
    // Disconnects every pad it connected.
    void DisconnectPads();

private:
    // The pads by their numbers in the events.
    std::map<int64_t, UIKitGameController*> m_Pads;
};

// What the host window's pump queued since the last call, delivered (the
// frame's UI step).
void DeliverHostWindowInput();
