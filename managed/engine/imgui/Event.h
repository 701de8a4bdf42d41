#pragma once
// TavroEngine.Event: the managed handle of one immediate-mode GUI event. The
// event's data lives in a native record the handle owns; every property goes
// through a binding. The engine fills the master event and makes it current
// before it runs a display's GUI passes; scripts may hold other events (from
// PopEvent or KeyboardEvent).
#include <cstdint>

#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/Dictionary.h"

namespace TavroEngine
{

enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11, // not meant for the asking control
    Used = 12,   // a control consumed it
    ValidateCommand = 13,
    ExecuteCommand = 14,
};
PRAVIK_ENUM(EventType);

enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 0x10,
    CapsLock = 0x20,
    FunctionKey = 0x40,
};
PRAVIK_ENUM(EventModifiers);

class Event final : public pravik::Object
{
    PRAVIK_OBJECT(Event, pravik::Object)
public:
    void Ctor();                     // for display 0
    void Ctor(int32_t displayIndex); // for that display
    void Finalize() override;        // frees the native record

    // Bindings over m_Ptr; a handle whose record is gone raises the engine's
    // reference failure.
    void Init(int32_t displayIndex);
    void Cleanup();
    EventType get_rawType();
    EventType get_type();
    void set_type(EventType value);
    // The type as that control must see it: Ignore when it is withheld.
    EventType GetTypeForControl(int32_t controlID);
    Vector2 get_mousePosition();
    Vector2 get_delta();
    void Internal_GetMousePosition(Vector2& value);
    void Internal_GetMouseDelta(Vector2& value);
    EventModifiers get_modifiers();
    void set_modifiers(EventModifiers value);
    bool get_shift();
    bool get_alt();
    int32_t get_clickCount();
    char16_t get_character();
    void set_character(char16_t value);
    System::String* get_commandName();
    KeyCode get_keyCode();
    void set_keyCode(KeyCode value);
    bool get_isKey();
    bool get_isMouse();
    void Use(); // the native type becomes Used
    void Internal_SetNativeEvent(pravik::IntPtr ptr);
    void set_displayIndex(int32_t value);
    // Moves the next queued input event into outEvent; false when none is queued.
    static bool PopEvent(Event* outEvent);
    static Event* get_current();

    // Called by the engine, by name, before it runs a display's GUI passes.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
    // A key-down event from a description: modifier prefixes ('&' Alt,
    // '^' Control, '%' Command, '#' Shift) and a key name, a single
    // character or a KeyCode member's name.
    static Event* KeyboardEvent(System::String* key);

    bool Equals(pravik::Object* other) override; // CapsLock aside
    int32_t GetHashCode() override;
    System::String* ToString() override;

    pravik::IntPtr m_Ptr; // the native record; the engine reads it as the first field

    static Event* s_Current;
    static Event* s_MasterEvent;
    static System::Collections::Generic::Dictionary<System::String*, int32_t>* s_KeyNameTable;
};

} // namespace TavroEngine
