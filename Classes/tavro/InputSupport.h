#pragma once

#include <cstdint>
#include <string>

#include "platform-ios/PlatformInputDelivery.h"
#include "platform/uikit/UIKitInputScript.h"

// The shell's input plumbing: the game view's touches to the engine, the
// engine's questions about the view, the sensors and the controllers, and a
// scripted input file replayed frame by frame. Main thread only.

// Installs the game view's touch responder and the keyboard's shell functions (at launch).
void InstallInputSupport();

// Replays a scripted input file: before each frame, the events of that frame
// go where the device's would (PlatformInputDelivery).
class InputScriptDriver
{
public:
    explicit InputScriptDriver(UIKitInputScript script) : m_Script(std::move(script)) {}
    // The events of frame (from 1), once each.
    void DeliverFrame(uint64_t frame);
    size_t Delivered() const { return m_Next; }

private:
    UIKitInputScript m_Script;
    size_t m_Next = 0;
    PlatformInputDelivery m_Delivery;
};

// Reads the file; false with "FILE:LINE: reason" when it is refused.
bool LoadInputScript(const std::string& path, UIKitInputScript& script, std::string& error);
