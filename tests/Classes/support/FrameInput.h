#pragma once

#include <cstdint>
#include <string>

#include "platform-ios/TouchInput.h"
#include "runtime/settings/InputManager.h"

// What a frame shows scripts of the input, in the words the in-process
// application tests compare.

// "touches", then the phase of each published touch ("touches Began").
inline std::string FrameTouches()
{
    static const char* const kPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Cancelled"};
    std::string seen = "touches";
    for (uint32_t i = 0; i < GetTouchCount(); ++i)
    {
        Touch touch;
        GetTouch(i, touch);
        seen += std::string(" ") + kPhaseNames[touch.phase];
    }
    return seen;
}

// "down", "up", "held" or "-" for a key this frame.
inline std::string FrameKeyState(const InputManager& input, const char* name)
{
    const int32_t code = KeyNameToCode(name);
    if (input.GetKeyDown(code))
        return "down";
    if (input.GetKeyUp(code))
        return "up";
    return input.GetKey(code) ? "held" : "-";
}
