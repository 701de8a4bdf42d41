#pragma once

#include <SDL.h>

#include <vector>

#include "platform/uikit/UIKitInputScript.h"

// The host window's input as the device's: the left mouse button is one
// finger on the screen, typed text and the Return key go to the on-screen
// keyboard, the Escape key too while that keyboard is up (its cancel) and
// otherwise is the device's back key ("escape", down and up), game
// controllers are the device's controllers. Each SDL
// event becomes at most one event of the kinds an input script has (frame 0);
// controllers are numbered by their SDL instance IDs, so an added
// controller's event must carry its instance ID (the window's pump opens the
// controller and puts it there). The pump feeds every event it takes through
// here.
constexpr int64_t kUIKitHostFingerID = 1;
// The back key's name among the device's keys.
constexpr const char* kUIKitHostBackKey = "escape";

struct UIKitHostInputState
{
    double pointsPerPixel = 1.0; // the window's pixels to the screen's points
    bool fingerDown = false;
    double fingerAt[2] = {0.0, 0.0}; // points, while down
    bool keyboardShown = false;      // the on-screen keyboard is up (the pump asks it)
    bool backKeyDown = false;
};

// False when the event means nothing to the device.
bool UIKitTranslateHostEvent(const SDL_Event& event, UIKitHostInputState& state, UIKitScriptEvent& out);
