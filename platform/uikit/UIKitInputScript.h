#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/uikit/UIKitGameController.h"

// A scripted input file: the device's input without a display, one event per
// line, each line starting with the frame before whose tick it arrives:
//   FRAME touch ID began|moved|stationary|ended|cancelled X Y   (view points)
//   FRAME key "NAME" down|up
//   FRAME accel X Y Z
//   FRAME pad N connect|disconnect|ELEMENT VALUE
//   FRAME text "UTF-8"
//   FRAME keyboard done|cancel|return
// Lines starting with "#" and empty lines are skipped. Frames count from 1 and
// never go back. A bad line rejects the whole file.
enum class UIKitScriptEventKind
{
    kTouch,
    kKey,
    kAccel,
    kPadConnect,
    kPadDisconnect,
    kPadElement,
    kText,
    kKeyboard,
};

// The element's name in scripts ("a", "leftStickX", ...), or null.
const char* UIKitPadElementName(UIKitPadElement element);

struct UIKitScriptEvent
{
    int64_t frame = 0;
    int32_t line = 0;
    UIKitScriptEventKind kind = UIKitScriptEventKind::kTouch;
    int64_t identifier = 0; // touch ID or pad number
    int32_t phase = 0;      // touch phase (UIKitTouchPhase)
    bool down = false;      // key
    double values[3] = {};  // touch X Y, accel X Y Z, pad element value
    UIKitPadElement element = UIKitPadElement::kButtonA;
    std::string text; // key name, typed text, keyboard action
};

// Answers whether a key name is one the device knows.
using UIKitKeyNameCheck = bool (*)(const char* name);

struct UIKitInputScript
{
    std::vector<UIKitScriptEvent> events; // in file order, frames non-decreasing
};

// False with "FILE:LINE: reason" in error for the first bad line. Key names
// are checked with keyNameCheck when one is given.
bool UIKitParseInputScript(const std::string& fileName, const std::string& text,
                           UIKitKeyNameCheck keyNameCheck, UIKitInputScript& script, std::string& error);
bool UIKitReadInputScript(const std::string& path, UIKitKeyNameCheck keyNameCheck, UIKitInputScript& script,
                          std::string& error);
