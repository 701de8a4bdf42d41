#include "managed/engine/imgui/Input.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
using System::String;

Binding<bool(int32_t)> s_GetKeyInt("TavroEngine.Input::GetKeyInt(System.Int32)");
Binding<bool(int32_t)> s_GetKeyDownInt("TavroEngine.Input::GetKeyDownInt(System.Int32)");
Binding<float(String*)> s_GetAxis("TavroEngine.Input::GetAxis(System.String)");
Binding<float(String*)> s_GetAxisRaw("TavroEngine.Input::GetAxisRaw(System.String)");
Binding<bool(String*)> s_GetButtonDown("TavroEngine.Input::GetButtonDown(System.String)");
Binding<bool(int32_t)> s_GetMouseButton("TavroEngine.Input::GetMouseButton(System.Int32)");
Binding<bool(int32_t)> s_GetMouseButtonDown("TavroEngine.Input::GetMouseButtonDown(System.Int32)");
Binding<bool(int32_t)> s_GetMouseButtonUp("TavroEngine.Input::GetMouseButtonUp(System.Int32)");
Binding<void(Vector3&)>
    s_GetMousePosition("TavroEngine.Input::INTERNAL_get_mousePosition(TavroEngine.Vector3&)");
Binding<void(Vector2&)>
    s_GetMouseScrollDelta("TavroEngine.Input::INTERNAL_get_mouseScrollDelta(TavroEngine.Vector2&)");
Binding<bool()> s_GetMousePresent("TavroEngine.Input::get_mousePresent()");
Binding<bool()> s_GetAnyKeyDown("TavroEngine.Input::get_anyKeyDown()");
Binding<String*()> s_GetInputString("TavroEngine.Input::get_inputString()");
Binding<int32_t()> s_GetTouchCount("TavroEngine.Input::get_touchCount()");
Binding<void(int32_t, Touch&)>
    s_GetTouch("TavroEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,TavroEngine.Touch&)");
Binding<bool()> s_GetMultiTouchEnabled("TavroEngine.Input::get_multiTouchEnabled()");
Binding<void(IMECompositionMode)>
    s_SetIMECompositionMode("TavroEngine.Input::set_imeCompositionMode(TavroEngine.IMECompositionMode)");
Binding<String*()> s_GetCompositionString("TavroEngine.Input::get_compositionString()");
Binding<void(Vector2&)>
    s_SetCompositionCursorPos("TavroEngine.Input::INTERNAL_set_compositionCursorPos(TavroEngine.Vector2&)");

const pravik::EnumValue kKeyCodeNames[] = {
    {"None", 0},
};
const pravik::EnumValue kIMECompositionModeNames[] = {
    {"Auto", 0},
    {"On", 1},
    {"Off", 2},
};

pravik::MethodInfo kInputMethods[] = {
    PRAVIK_METHOD(Input, GetKey, kStaticMethod),
    PRAVIK_METHOD(Input, GetKeyDown, kStaticMethod),
    PRAVIK_METHOD(Input, GetKeyInt, kPrivateStatic),
    PRAVIK_METHOD(Input, GetKeyDownInt, kPrivateStatic),
    PRAVIK_METHOD(Input, GetAxis, kStaticMethod),
    PRAVIK_METHOD(Input, GetAxisRaw, kStaticMethod),
    PRAVIK_METHOD(Input, GetButtonDown, kStaticMethod),
    PRAVIK_METHOD(Input, GetMouseButton, kStaticMethod),
    PRAVIK_METHOD(Input, GetMouseButtonDown, kStaticMethod),
    PRAVIK_METHOD(Input, GetMouseButtonUp, kStaticMethod),
    PRAVIK_METHOD(Input, get_mousePosition, kStaticAccessor),
    PRAVIK_METHOD(Input, INTERNAL_get_mousePosition, kPrivateStatic),
    PRAVIK_METHOD(Input, get_mouseScrollDelta, kStaticAccessor),
    PRAVIK_METHOD(Input, INTERNAL_get_mouseScrollDelta, kPrivateStatic),
    PRAVIK_METHOD(Input, get_mousePresent, kStaticAccessor),
    PRAVIK_METHOD(Input, get_anyKeyDown, kStaticAccessor),
    PRAVIK_METHOD(Input, get_inputString, kStaticAccessor),
    PRAVIK_METHOD(Input, get_touchCount, kStaticAccessor),
    PRAVIK_METHOD(Input, GetTouch, kStaticMethod),
    PRAVIK_METHOD(Input, INTERNAL_CALL_GetTouch, kPrivateStatic),
    PRAVIK_METHOD(Input, get_touches, kStaticAccessor),
    PRAVIK_METHOD(Input, get_touchSupported, kStaticAccessor),
    PRAVIK_METHOD(Input, get_multiTouchEnabled, kStaticAccessor),
    PRAVIK_METHOD(Input, set_imeCompositionMode, kStaticAccessor),
    PRAVIK_METHOD(Input, get_compositionString, kStaticAccessor),
    PRAVIK_METHOD(Input, set_compositionCursorPos, kStaticAccessor),
    PRAVIK_METHOD(Input, INTERNAL_set_compositionCursorPos, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_ENUM(KeyCode, {.image = kEngineImage,
                             .nameSpace = "TavroEngine",
                             .name = "KeyCode",
                             .enumBase = &pravik::ClassOf<int32_t>,
                             .enumValues = kKeyCodeNames});
PRAVIK_DEFINE_ENUM(IMECompositionMode, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "IMECompositionMode",
                                        .enumBase = &pravik::ClassOf<int32_t>,
                                        .enumValues = kIMECompositionModeNames});
PRAVIK_DEFINE_CLASS(Input, {.image = kEngineImage,
                            .nameSpace = "TavroEngine",
                            .name = "Input",
                            .flags = pravik::kTypePublic | pravik::kTypeSealed,
                            .methods = kInputMethods});

bool Input::GetKey(KeyCode key)
{
    return GetKeyInt(static_cast<int32_t>(key));
}

bool Input::GetKeyDown(KeyCode key)
{
    return GetKeyDownInt(static_cast<int32_t>(key));
}

bool Input::GetKeyInt(int32_t key)
{
    return s_GetKeyInt(key);
}

bool Input::GetKeyDownInt(int32_t key)
{
    return s_GetKeyDownInt(key);
}

float Input::GetAxis(String* axisName)
{
    return s_GetAxis(axisName);
}

float Input::GetAxisRaw(String* axisName)
{
    return s_GetAxisRaw(axisName);
}

bool Input::GetButtonDown(String* buttonName)
{
    return s_GetButtonDown(buttonName);
}

bool Input::GetMouseButton(int32_t button)
{
    return s_GetMouseButton(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return s_GetMouseButtonDown(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return s_GetMouseButtonUp(button);
}

Vector3 Input::get_mousePosition()
{
    Vector3 value(0.0f, 0.0f, 0.0f);
    INTERNAL_get_mousePosition(value);
    return value;
}

void Input::INTERNAL_get_mousePosition(Vector3& value)
{
    s_GetMousePosition(value);
}

Vector2 Input::get_mouseScrollDelta()
{
    Vector2 value(0.0f, 0.0f);
    INTERNAL_get_mouseScrollDelta(value);
    return value;
}

void Input::INTERNAL_get_mouseScrollDelta(Vector2& value)
{
    s_GetMouseScrollDelta(value);
}

bool Input::get_mousePresent()
{
    return s_GetMousePresent();
}

bool Input::get_anyKeyDown()
{
    return s_GetAnyKeyDown();
}

String* Input::get_inputString()
{
    return s_GetInputString();
}

int32_t Input::get_touchCount()
{
    return s_GetTouchCount();
}

Touch Input::GetTouch(int32_t index)
{
    Touch touch{};
    INTERNAL_CALL_GetTouch(index, touch);
    return touch;
}

void Input::INTERNAL_CALL_GetTouch(int32_t index, Touch& value)
{
    s_GetTouch(index, value);
}

pravik::Array<Touch>* Input::get_touches()
{
    int32_t count = get_touchCount();
    auto* touches = pravik::Array<Touch>::New(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
        touches->Data()[i] = GetTouch(i);
    return touches;
}

bool Input::get_multiTouchEnabled()
{
    return s_GetMultiTouchEnabled();
}

void Input::set_imeCompositionMode(IMECompositionMode value)
{
    s_SetIMECompositionMode(value);
}

String* Input::get_compositionString()
{
    return s_GetCompositionString();
}

void Input::set_compositionCursorPos(Vector2 value)
{
    INTERNAL_set_compositionCursorPos(value);
}

void Input::INTERNAL_set_compositionCursorPos(Vector2& value)
{
    s_SetCompositionCursorPos(value);
}

} // namespace TavroEngine
