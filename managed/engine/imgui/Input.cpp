#include "managed/engine/imgui/Input.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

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

// The key codes' names, in value order: words for the named keys, the
// printable characters by what they show, then the pad, function, lock and
// modifier keys, the mouse buttons and the game pads' buttons (any pad
// first, then pads 1 to 11), as the key-state table numbers them.
struct KeyCodeNameTable
{
    std::vector<std::string> names;
    std::vector<pravik::EnumValue> values;

    void Add(int32_t code, std::string name)
    {
        names.push_back(std::move(name));
        codes.push_back(code);
    }
    KeyCodeNameTable()
    {
        static const std::pair<int32_t, const char*> kNamed[] = {
            {0, "None"},        {8, "Backspace"}, {9, "Tab"},        {12, "Clear"},   {13, "Return"},
            {19, "Pause"},      {27, "Escape"},   {32, "Space"},     {33, "Exclaim"}, {34, "DoubleQuote"},
            {35, "Hash"},       {36, "Dollar"},   {38, "Ampersand"}, {39, "Quote"},   {40, "LeftParen"},
            {41, "RightParen"}, {42, "Asterisk"}, {43, "Plus"},      {44, "Comma"},   {45, "Minus"},
            {46, "Period"},     {47, "Slash"}};
        for (const auto& [code, name] : kNamed)
            Add(code, name);
        for (int32_t digit = 0; digit <= 9; ++digit)
            Add(48 + digit, "Digit" + std::to_string(digit));
        static const std::pair<int32_t, const char*> kSigns[] = {
            {58, "Colon"},     {59, "Semicolon"},    {60, "Less"},  {61, "Equals"},
            {62, "Greater"},   {63, "Question"},     {64, "At"},    {91, "LeftBracket"},
            {92, "Backslash"}, {93, "RightBracket"}, {94, "Caret"}, {95, "Underscore"},
            {96, "BackQuote"}};
        for (const auto& [code, name] : kSigns)
            Add(code, name);
        for (int32_t letter = 0; letter < 26; ++letter)
            Add(97 + letter, std::string(1, char('A' + letter)));
        Add(127, "Delete");
        for (int32_t digit = 0; digit <= 9; ++digit)
            Add(256 + digit, "Keypad" + std::to_string(digit));
        static const std::pair<int32_t, const char*> kKeys[] = {
            {266, "KeypadPeriod"}, {267, "KeypadDivide"}, {268, "KeypadMultiply"}, {269, "KeypadMinus"},
            {270, "KeypadPlus"},   {271, "KeypadEnter"},  {272, "KeypadEquals"},   {273, "Up"},
            {274, "Down"},         {275, "Right"},        {276, "Left"},           {277, "Insert"},
            {278, "Home"},         {279, "End"},          {280, "PageUp"},         {281, "PageDown"}};
        for (const auto& [code, name] : kKeys)
            Add(code, name);
        for (int32_t f = 1; f <= 15; ++f)
            Add(281 + f, "F" + std::to_string(f));
        static const std::pair<int32_t, const char*> kLocks[] = {
            {300, "NumLock"},     {301, "CapsLock"},     {302, "ScrollLock"},  {303, "RightShift"},
            {304, "LeftShift"},   {305, "RightControl"}, {306, "LeftControl"}, {307, "RightAlt"},
            {308, "LeftAlt"},     {309, "RightCommand"}, {310, "LeftCommand"}, {311, "LeftSuper"},
            {312, "RightSuper"},  {313, "AltGr"},        {314, "Compose"},     {315, "Help"},
            {316, "PrintScreen"}, {317, "SysReq"},       {318, "Break"},       {319, "Menu"},
            {320, "Power"},       {321, "Euro"},         {322, "Undo"}};
        for (const auto& [code, name] : kLocks)
            Add(code, name);
        for (int32_t button = 0; button < 7; ++button)
            Add(323 + button, "Mouse" + std::to_string(button));
        for (int32_t button = 0; button < 20; ++button)
            Add(330 + button, "AnyPadButton" + std::to_string(button));
        for (int32_t pad = 1; pad <= 11; ++pad)
            for (int32_t button = 0; button < 20; ++button)
                Add(350 + 20 * (pad - 1) + button,
                    "Pad" + std::to_string(pad) + "Button" + std::to_string(button));
        for (size_t i = 0; i < names.size(); ++i)
            values.push_back({names[i].c_str(), codes[i]});
    }

private:
    std::vector<int32_t> codes;
};
// Made before the enumeration registers below (one unit, top to bottom).
const KeyCodeNameTable kKeyCodeTable;
const std::span<const pravik::EnumValue> kKeyCodeNames(kKeyCodeTable.values);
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
