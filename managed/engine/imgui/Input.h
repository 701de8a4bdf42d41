#pragma once
// TavroEngine.Input: the frame's input state for scripts. The engine takes a
// snapshot once per frame before the scripts run; every query reads it
// through a binding. Main thread only.
#include "managed/engine/imgui/Touch.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

// The engine's key-code numbers; mouse button b is 323 + b. Only "no key"
// has a C++ name; every code of the key-state table has its managed name
// (what a script's ToString shows and a walk of the values finds).
enum class KeyCode : int32_t
{
    None = 0,
};
PRAVIK_ENUM(KeyCode);

// How the input method composes text: as the engine decides, always, never.
enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};
PRAVIK_ENUM(IMECompositionMode);

class Input final : public pravik::Object
{
    PRAVIK_OBJECT(Input, pravik::Object)
public:
    // Keys 1..569 (0 is false); any other code raises ArgumentException.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyInt(int32_t key);
    static bool GetKeyDownInt(int32_t key);
    // The named axes and buttons of the input settings.
    static float GetAxis(System::String* axisName);
    static float GetAxisRaw(System::String* axisName);
    static bool GetButtonDown(System::String* buttonName);
    // Buttons 0..6; any other raises ArgumentException.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 get_mousePosition(); // screen pixels, z = 0
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    static bool get_anyKeyDown();
    static System::String* get_inputString(); // typed this frame

    static int32_t get_touchCount();
    // Index 0..touchCount - 1; any other raises ArgumentException.
    static Touch GetTouch(int32_t index);
    // Never null; empty without touches.
    static pravik::Array<Touch>* get_touches();
    static bool get_touchSupported() { return true; }
    static bool get_multiTouchEnabled();

    static void set_imeCompositionMode(IMECompositionMode value);
    static System::String* get_compositionString();
    static void set_compositionCursorPos(Vector2 value);

    static void INTERNAL_get_mousePosition(Vector3& value);
    static void INTERNAL_get_mouseScrollDelta(Vector2& value);
    static void INTERNAL_CALL_GetTouch(int32_t index, Touch& value);
    static void INTERNAL_set_compositionCursorPos(Vector2& value);
};

} // namespace TavroEngine
