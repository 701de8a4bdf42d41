#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Rectf.h"

// One control ID a script or window asked for: the hint it asked with, the ID
// it got and, for focusable controls, the rectangle it last gave
// ((-1, -1, -1, -1) until one is given).
struct ControlIDEntry
{
    int32_t hint = 0;
    int32_t controlID = 0;
    bool focusable = false;
    Rectf rect{-1.0f, -1.0f, -1.0f, -1.0f};
};

// What keeps a script's (or a window's) control IDs stable from one GUI event
// to the next, and what the keyboard scan found among them. The behaviour
// makes it on its first OnGUI dispatch and frees it with itself; the GUI
// module reads and writes it.
struct GUIObjectState
{
    enum ScanState : int32_t
    {
        kLookingForCurrent = 1,
        kCurrentFound = 2,
        kNextFound = 3,
    };

    int32_t scanState = kLookingForCurrent;
    int32_t firstFocusable = -1; // -1: none
    int32_t lastFocusable = -1;  // -1: none
    int32_t beforeCurrent = -1;  // the focusable control before the keyboard control
    int32_t afterCurrent = -1;   // the focusable control after it
    bool currentFound = false;   // this object holds the keyboard control
    dynamic_array<ControlIDEntry> controlIDs{kMemDynamicArray}; // kept across events
    int32_t listPosition = 0;                                   // where the next ID request starts searching

    // Before each GUI pass: the scan starts again, the IDs stay.
    void Reset()
    {
        scanState = kLookingForCurrent;
        firstFocusable = lastFocusable = beforeCurrent = afterCurrent = -1;
        currentFound = false;
        listPosition = 0;
    }
};
