// Natives of the managed TavroEngine.Input: the frame's key, mouse, axis,
// text and touch state, read through the hooks the player and the shell
// install.
#include <cstring>

#include "runtime/foundation/math/Vector3f.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/bindings/InputBindingHooks.h"
#include "runtime/scripting/bindings/ScriptingBindings.h"

namespace
{
// Inclusive: 569 is accepted and 570 raises.
constexpr int32_t kLastKeyCode = 569;
// Mouse buttons are key codes too: with seven of them they take up 323 to 329.
constexpr int32_t kFirstMouseButtonKey = 323;
constexpr uint32_t kMouseButtonCount = 7;

InputBindingHooks g_DefaultInput;
// Never null: it starts at the default object, and SetInputBindingHooks puts that object back when
// given null. The natives therefore call through it without a test. g_Touch follows the same rule.
InputBindingHooks* g_Input = &g_DefaultInput;
TouchBindingHooks g_DefaultTouch;
TouchBindingHooks* g_Touch = &g_DefaultTouch;

// Key code 0 is no key and reads false without raising.
bool IsKeyCode(int32_t code)
{
    // Range comes first, so -1 and 570 raise, while 0 passes the test and is turned into false by
    // the return below.
    if (code < 0 || code > kLastKeyCode)
        ScriptingRaiseArgumentException("Invalid KeyCode enum.");
    return code != 0;
}

// Negative buttons fail the unsigned test too.
int32_t MouseButtonKey(int32_t button)
{
    // As unsigned, -1 becomes 4294967295 and is refused by the one comparison. Button 0 maps to
    // key 323, button 6 to 329, and 7 raises.
    if (static_cast<uint32_t>(button) >= kMouseButtonCount)
        ScriptingRaiseArgumentException("Invalid mouse button index.");
    return kFirstMouseButtonKey + button;
}

ScriptingStringPtr NewString(const EngineString& text)
{
    // The length is passed explicitly, so the text's end does not depend on a terminator.
    return ScriptingNewStringFromBytes(text.data(), static_cast<uint32_t>(text.size()));
}

int32_t Input_GetKeyInt(int32_t code)
{
    // The && stops at code 0, so the hook is never asked about it. An out-of-range code raises
    // before the hook is reached, which keeps the hook's promise of checked codes.
    return IsKeyCode(code) && g_Input->GetKey(code) ? 1 : 0;
}

int32_t Input_GetKeyDownInt(int32_t code)
{
    return IsKeyCode(code) && g_Input->GetKeyDown(code) ? 1 : 0;
}

float Input_GetAxis(ScriptingStringPtr name)
{
    // Held in a local so that the pointer handed to the hook stays valid for the whole call.
    EngineString text = ScriptingStringToUTF8(&name);
    return g_Input->GetAxis(text.c_str());
}

float Input_GetAxisRaw(ScriptingStringPtr name)
{
    EngineString text = ScriptingStringToUTF8(&name);
    return g_Input->GetAxisRaw(text.c_str());
}

int32_t Input_GetButtonDown(ScriptingStringPtr name)
{
    EngineString text = ScriptingStringToUTF8(&name);
    return g_Input->GetButtonDown(text.c_str()) ? 1 : 0;
}

int32_t Input_GetMouseButton(int32_t button)
{
    // Goes through the key query: button 1 asks GetKey(324). A hook therefore has to answer for
    // mouse codes in its key methods.
    return g_Input->GetKey(MouseButtonKey(button)) ? 1 : 0;
}

int32_t Input_GetMouseButtonDown(int32_t button)
{
    return g_Input->GetKeyDown(MouseButtonKey(button)) ? 1 : 0;
}

int32_t Input_GetMouseButtonUp(int32_t button)
{
    return g_Input->GetKeyUp(MouseButtonKey(button)) ? 1 : 0;
}

void Input_INTERNAL_get_mousePosition(Vector3f& result)
{
    Vector2f position = g_Input->GetMousePosition();
    // The hook gives two coordinates; scripts receive three, with z fixed at 0.
    result = Vector3f(position.x, position.y, 0.0f);
}

void Input_INTERNAL_get_mouseScrollDelta(Vector2f& result)
{
    result = g_Input->GetMouseScrollDelta();
}

// No mouse on this device class.
int32_t Input_get_mousePresent()
{
    // A constant that does not consult the hook. The position, scroll and button natives still do,
    // whatever this says.
    return 0;
}

int32_t Input_get_anyKeyDown()
{
    return g_Input->IsAnyKeyDown() ? 1 : 0;
}

ScriptingStringPtr Input_get_inputString()
{
    return NewString(g_Input->GetInputString());
}

void Input_INTERNAL_CALL_GetTouch(int32_t index, void* result)
{
    // With two touches, 0 and 1 are accepted; -1 and 2 raise.
    if (index < 0 || static_cast<uint32_t>(index) >= g_Touch->GetTouchCount())
        ScriptingRaiseArgumentException("Index out of bounds.");
    // The hook fills this local copy, so the caller's memory stays untouched when the read fails.
    unsigned char record[kScriptTouchRecordSize] = {};
    // An index below the count can still be unreadable, so this is reported as an engine error and
    // not as a bad argument.
    if (!g_Touch->GetTouch(static_cast<uint32_t>(index), record))
        ScriptingRaiseEngineException("Internal error.");
    // Writes all 68 bytes, so result must point to at least that much room.
    std::memcpy(result, record, sizeof(record));
}

int32_t Input_get_touchCount()
{
    return static_cast<int32_t>(g_Touch->GetTouchCount());
}

int32_t Input_get_multiTouchEnabled()
{
    return g_Touch->IsMultiTouchEnabled() ? 1 : 0;
}

void Input_set_imeCompositionMode(int32_t mode)
{
    // The mode is passed through as a raw integer, with no range check here.
    g_Input->SetIMECompositionMode(mode);
}

ScriptingStringPtr Input_get_compositionString()
{
    return NewString(g_Input->GetCompositionString());
}

void Input_INTERNAL_set_compositionCursorPos(const Vector2f& position)
{
    g_Input->SetCompositionCursorPos(position);
}

const ScriptingBindingEntry kInputBindings[] = {
    TAVRO_BINDING(Input, GetKeyInt),
    TAVRO_BINDING(Input, GetKeyDownInt),
    TAVRO_BINDING(Input, GetAxis),
    TAVRO_BINDING(Input, GetAxisRaw),
    TAVRO_BINDING(Input, GetButtonDown),
    TAVRO_BINDING(Input, GetMouseButton),
    TAVRO_BINDING(Input, GetMouseButtonDown),
    TAVRO_BINDING(Input, GetMouseButtonUp),
    TAVRO_BINDING(Input, INTERNAL_get_mousePosition),
    TAVRO_BINDING(Input, INTERNAL_get_mouseScrollDelta),
    TAVRO_BINDING(Input, get_mousePresent),
    TAVRO_BINDING(Input, get_anyKeyDown),
    TAVRO_BINDING(Input, get_inputString),
    TAVRO_BINDING(Input, INTERNAL_CALL_GetTouch),
    TAVRO_BINDING(Input, get_touchCount),
    TAVRO_BINDING(Input, get_multiTouchEnabled),
    TAVRO_BINDING(Input, set_imeCompositionMode),
    TAVRO_BINDING(Input, get_compositionString),
    TAVRO_BINDING(Input, INTERNAL_set_compositionCursorPos),
};
} // namespace

// These bodies are the neutral answers. An installed hook that overrides only some methods
// inherits them for the rest.
bool InputBindingHooks::GetKey(int32_t)
{
    return false;
}
bool InputBindingHooks::GetKeyDown(int32_t)
{
    return false;
}
bool InputBindingHooks::GetKeyUp(int32_t)
{
    return false;
}
bool InputBindingHooks::IsAnyKeyDown()
{
    return false;
}
float InputBindingHooks::GetAxis(const char*)
{
    return 0.0f;
}
float InputBindingHooks::GetAxisRaw(const char*)
{
    return 0.0f;
}
bool InputBindingHooks::GetButtonDown(const char*)
{
    return false;
}
Vector2f InputBindingHooks::GetMousePosition()
{
    return Vector2f(0.0f, 0.0f);
}
Vector2f InputBindingHooks::GetMouseScrollDelta()
{
    return Vector2f(0.0f, 0.0f);
}
EngineString InputBindingHooks::GetInputString()
{
    return EngineString();
}
EngineString InputBindingHooks::GetCompositionString()
{
    return EngineString();
}
void InputBindingHooks::SetIMECompositionMode(int32_t) {}
void InputBindingHooks::SetCompositionCursorPos(const Vector2f&) {}

uint32_t TouchBindingHooks::GetTouchCount()
{
    return 0;
}
// Not reached through the touch native while these defaults stand, because a count of 0 makes each
// index raise first.
bool TouchBindingHooks::GetTouch(uint32_t, void*)
{
    return false;
}
bool TouchBindingHooks::IsMultiTouchEnabled()
{
    return false;
}

void SetInputBindingHooks(InputBindingHooks* hooks)
{
    // Only the pointer is stored. The owner must install another hook, or null, before destroying
    // this one, or the natives would call into a dead object.
    g_Input = hooks != nullptr ? hooks : &g_DefaultInput;
}

InputBindingHooks& GetInputBindingHooks()
{
    // Refers to the hook installed at this moment; a reference kept across a later
    // SetInputBindingHooks still names the old one.
    return *g_Input;
}

void SetTouchBindingHooks(TouchBindingHooks* hooks)
{
    // Separate from the input side, so either can be replaced or reset without the other.
    g_Touch = hooks != nullptr ? hooks : &g_DefaultTouch;
}

TouchBindingHooks& GetTouchBindingHooks()
{
    return *g_Touch;
}

ScriptingBindingTable GetInputBindings()
{
    return {kInputBindings, int(sizeof(kInputBindings) / sizeof(kInputBindings[0]))};
}
