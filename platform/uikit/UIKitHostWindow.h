#pragma once

#include <cstdint>
#include <vector>

#include "platform/uikit/UIKitInputScript.h"

// The window of the machine the player runs on, when it has a display: the
// frames the main screen's layer presents are copied into it. Without a
// display nothing opens and the player stays headless. Main thread only.

// Opens a window of the given pixel size. False, reported, when the machine
// has no display (or the window cannot be made); a second open answers
// whether the first succeeded.
bool UIKitHostWindowOpen(int32_t width, int32_t height, const char* title);
bool UIKitHostWindowIsOpen();
void UIKitHostWindowClose();

// Shows one frame: RGBA8 pixels, bottom row first (as read from a render
// buffer), stretched to the window. Nothing happens while no window is open.
void UIKitHostWindowShow(const uint8_t* rgba, int32_t width, int32_t height);

// Handles the window's pending events. False once the user has closed it.
// What the events are to the device (a finger from the mouse, typed text,
// controllers) is kept for UIKitHostWindowTakeInput.
bool UIKitHostWindowPump();
// The device events the pump made since the last take, in order.
void UIKitHostWindowTakeInput(std::vector<UIKitScriptEvent>& events);

// The colour of one pixel of what the window shows (top row first), as
// 0xRRGGBBAA; false outside the window or while none is open.
bool UIKitHostWindowPixel(int32_t x, int32_t y, uint32_t* rgba);
