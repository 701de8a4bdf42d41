#pragma once

#include <cstdint>

// The names of the key codes: 570 codes, each with a fixed name or the empty
// name. Scripts, stored axes and the platform's controller code refer to keys
// by these names.
constexpr int32_t kInputKeyCount = 570;
// The emulated mouse buttons 0..6 are the keys from here on.
constexpr int32_t kMouseButtonKeyCode = 323;
// "joystick button 0" (any joystick), then "joystick 1 button 0".
constexpr int32_t kAnyJoystickButtonKeyCode = 330;
constexpr int32_t kJoystickButtonKeyCode = 350;
constexpr int32_t kJoystickButtonsPerJoystick = 20;

// The name of a code; empty for a code without a name or outside 0..569.
const char* KeyCodeToName(int32_t code);
// The code of a name (exact and case-sensitive); 0 for the empty name, a null
// name or a name not in the table.
int32_t KeyNameToCode(const char* name);

// The map from names to codes, built at the input manager's class start-up
// and freed at its clean-up; before that, names are looked up in the table.
void BuildKeyNameMap();
void FreeKeyNameMap();
