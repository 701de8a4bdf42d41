// Natives of the managed TavroEngine.Input: the frame's key, mouse, axis and
// text state of the input manager, and the touches through the hooks the
// shell installs. Without an input manager no key is down, every axis reads
// 0 and no text is typed; without the shell's hooks no finger touches.
#include <cstring>

#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/settings/InputManager.h"

namespace
{
// Inclusive upper bound: 569 is accepted and 570 raises.
constexpr int32_t kLastKeyCode = 569;
// Mouse buttons share the key code range: buttons 0 to 6 are key codes 323 to 329, which lets the
// mouse natives reuse the key queries.
constexpr int32_t kFirstMouseButtonKey = 323;
constexpr uint32_t kMouseButtonCount = 7;

// A plain instance of the interface serves as the default, because its own methods, defined below,
// already answer that nothing is touched.
ITouchSource g_DefaultTouch;
// Never null: SetTouchSource puts the default back when given null, so the touch natives use it
// without a test.
ITouchSource* g_Touch = &g_DefaultTouch;

// Key code 0 is no key and reads false without raising.
bool IsKeyCode(int32_t code)
{
    if (code < 0 || code > kLastKeyCode)
        ScriptingRaiseArgumentException("Invalid KeyCode enum.");
    return code != 0;
}

// Negative buttons fail the unsigned test too.
int32_t MouseButtonKey(int32_t button)
{
    if (static_cast<uint32_t>(button) >= kMouseButtonCount)
        ScriptingRaiseArgumentException("Invalid mouse button index.");
    // Button 2 becomes key 325. The result always lies within the valid key codes, so callers pass
    // it straight to the key queries without IsKeyCode.
    return kFirstMouseButtonKey + button;
}

// Passes the byte length instead of relying on a terminator, so a zero byte inside the text does
// not cut it short.
ScriptingStringPtr NewString(const EngineString& text)
{
    return ScriptingNewStringFromBytes(text.data(), static_cast<uint32_t>(text.size()));
}

// Runs one const query on the input manager, or gives the missing value when there is none. T is
// deduced from the query and from the missing value alike, so the two types must agree exactly: an
// axis needs 0.0f, as a plain 0 would not compile. The manager is looked up on every call and
// never kept.
template <class T, class... Arguments>
T Read(T (InputManager::*query)(Arguments...) const, T missing, Arguments... arguments)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? (input->*query)(arguments...) : missing;
}

bool Key(int32_t code)
{
    return Read(&InputManager::GetKey, false, code);
}
bool KeyDown(int32_t code)
{
    return Read(&InputManager::GetKeyDown, false, code);
}
bool KeyUp(int32_t code)
{
    return Read(&InputManager::GetKeyUp, false, code);
}

int32_t Input_GetKeyInt(int32_t code)
{
    // The check comes first: an invalid code raises even without an input manager, and code 0 ends
    // here without asking it.
    return IsKeyCode(code) && Key(code) ? 1 : 0;
}

int32_t Input_GetKeyDownInt(int32_t code)
{
    return IsKeyCode(code) && KeyDown(code) ? 1 : 0;
}

float Input_GetAxis(ScriptingStringPtr name)
{
    // The local owns the characters that the query receives as a bare pointer, so it has to live
    // until Read returns.
    EngineString text = ScriptingStringToUTF8(&name);
    return Read(&InputManager::GetAxis, 0.0f, text.c_str());
}

float Input_GetAxisRaw(ScriptingStringPtr name)
{
    EngineString text = ScriptingStringToUTF8(&name);
    return Read(&InputManager::GetAxisRaw, 0.0f, text.c_str());
}

int32_t Input_GetButtonDown(ScriptingStringPtr name)
{
    EngineString text = ScriptingStringToUTF8(&name);
    return Read(&InputManager::GetButtonDown, false, text.c_str()) ? 1 : 0;
}

int32_t Input_GetMouseButton(int32_t button)
{
    // The index is checked before the manager is looked up, so a bad button raises whether or not
    // there is one.
    return Key(MouseButtonKey(button)) ? 1 : 0;
}

int32_t Input_GetMouseButtonDown(int32_t button)
{
    return KeyDown(MouseButtonKey(button)) ? 1 : 0;
}

int32_t Input_GetMouseButtonUp(int32_t button)
{
    return KeyUp(MouseButtonKey(button)) ? 1 : 0;
}

void Input_INTERNAL_get_mousePosition(Vector3f& result)
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    // The position is two-dimensional in the manager; z is filled with 0 for the managed
    // three-part vector.
    result = Vector3f(position.x, position.y, 0.0f);
}

void Input_INTERNAL_get_mouseScrollDelta(Vector2f& result)
{
    // The scroll pair of the frame's mouse movement.
    const InputManager* input = GetInputManagerPtr();
    const Vector4f delta = input != nullptr ? input->GetMouseDelta() : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Only the last two parts are used: a delta of (3, -2, 0, 1) gives (0, 1).
    result = Vector2f(delta.z, delta.w);
}

// No mouse on this device class.
int32_t Input_get_mousePresent()
{
    return 0;
}

int32_t Input_get_anyKeyDown()
{
    return Read(&InputManager::IsAnyKeyDown, false) ? 1 : 0;
}

ScriptingStringPtr Input_get_inputString()
{
    const InputManager* input = GetInputManagerPtr();
    return NewString(input != nullptr ? input->GetInputString() : EngineString());
}

void Input_INTERNAL_CALL_GetTouch(int32_t index, void* result)
{
    // With two touches, indices 0 and 1 pass and 2 raises. The default source counts none, so
    // every index raises there.
    if (index < 0 || static_cast<uint32_t>(index) >= g_Touch->GetTouchCount())
        ScriptingRaiseArgumentException("Index out of bounds.");
    // The source writes into this zeroed record and not into the caller's memory; bytes it leaves
    // alone reach the script as 0, and the copy happens only after it reports success.
    unsigned char record[kScriptTouchRecordSize] = {};
    if (!g_Touch->GetTouch(static_cast<uint32_t>(index), record))
        ScriptingRaiseEngineException("Internal error.");
    // Copies kScriptTouchRecordSize bytes, so the managed touch structure behind the pointer must
    // be at least that large and laid out the same way.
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
    // Without a manager the mode is dropped, not remembered for one created later.
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(mode);
}

ScriptingStringPtr Input_get_compositionString()
{
    const InputManager* input = GetInputManagerPtr();
    return NewString(input != nullptr ? input->GetCompositionString() : EngineString());
}

void Input_INTERNAL_set_compositionCursorPos(const Vector2f& position)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(position);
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

uint32_t ITouchSource::GetTouchCount()
{
    return 0;
}
bool ITouchSource::GetTouch(uint32_t, void*)
{
    return false;
}
bool ITouchSource::IsMultiTouchEnabled()
{
    return false;
}

// Only the pointer is kept. The object must outlive its installation, so install null or another
// source before destroying it.
void SetTouchSource(ITouchSource* hooks)
{
    g_Touch = hooks != nullptr ? hooks : &g_DefaultTouch;
}

ITouchSource& GetTouchSource()
{
    return *g_Touch;
}

ScriptingBindingTable GetInputBindings()
{
    return {kInputBindings, int(sizeof(kInputBindings) / sizeof(kInputBindings[0]))};
}
