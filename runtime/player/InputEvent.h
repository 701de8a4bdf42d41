#pragma once

#include <cstdint>

// One discrete input event for the immediate-mode GUI and scripts. Each event
// owns its own copy of the command name.
struct InputEvent
{
    // Event types the queue and the GUI give a meaning.
    enum Type : int32_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6, // the delta carries the scroll amount
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11, // the constructed default; never queued
        kUsed = 12,   // consumed by the GUI
        kNeverQueued = 16,
    };

    int32_t type = kIgnore;
    float mousePosition[2] = {0, 0}; // origin top-left
    float delta[2] = {0, 0};
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;
    char* commandName = nullptr; // owned; null when none

    explicit InputEvent(int32_t display = 0) : displayIndex(display) {}
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Replaces the command name with a copy (null clears it).
    void SetCommandName(const char* name);

private:
    void CopyFields(const InputEvent& other);
};
