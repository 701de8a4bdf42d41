/*
 * Forwards GUI event properties to the engine through named bindings and adds the logic kept on
 * this side: choosing the current event, parsing key descriptions, and comparing, hashing and
 * formatting events. For a GUI pass the engine calls Internal_MakeMasterEventCurrent, which
 * creates one shared event on first use, points it at the display and publishes it in s_Current,
 * where get_current reads it. KeyboardEvent builds separate key-down events: it strips modifier
 * prefixes, then tries the key table, a single character and a KeyCode name, in that order. The
 * registration tables describe the same methods to the runtime, so a changed signature has to be
 * followed there and in the binding strings.
 */
#include "managed/engine/imgui/Event.h"

#include <cstring>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
// The template argument gives the C++ call, with the handle as first parameter; the string gives
// the engine's name and the managed parameter list without the handle. The two have to be changed
// together.
Binding<void(Event*, int32_t)> s_EventInit("TavroEngine.Event::Init(System.Int32)");
Binding<void(Event*)> s_EventCleanup("TavroEngine.Event::Cleanup()");
Binding<EventType(Event*)> s_GetRawType("TavroEngine.Event::get_rawType()");
Binding<EventType(Event*)> s_GetType("TavroEngine.Event::get_type()");
Binding<void(Event*, EventType)> s_SetType("TavroEngine.Event::set_type(TavroEngine.EventType)");
Binding<EventType(Event*, int32_t)> s_GetTypeForControl("TavroEngine.Event::GetTypeForControl(System.Int32)");
// Vectors come back through the reference parameter instead of a return value, so the getters pass
// in a local for the engine to fill.
Binding<void(Event*, Vector2&)>
    s_EventGetMousePosition("TavroEngine.Event::Internal_GetMousePosition(TavroEngine.Vector2&)");
Binding<void(Event*, Vector2&)>
    s_GetMouseDelta("TavroEngine.Event::Internal_GetMouseDelta(TavroEngine.Vector2&)");
Binding<EventModifiers(Event*)> s_GetModifiers("TavroEngine.Event::get_modifiers()");
Binding<void(Event*, EventModifiers)>
    s_SetModifiers("TavroEngine.Event::set_modifiers(TavroEngine.EventModifiers)");
Binding<int32_t(Event*)> s_GetClickCount("TavroEngine.Event::get_clickCount()");
Binding<char16_t(Event*)> s_GetCharacter("TavroEngine.Event::get_character()");
Binding<void(Event*, char16_t)> s_SetCharacter("TavroEngine.Event::set_character(System.Char)");
Binding<System::String*(Event*)> s_GetCommandName("TavroEngine.Event::get_commandName()");
Binding<KeyCode(Event*)> s_GetKeyCode("TavroEngine.Event::get_keyCode()");
Binding<void(Event*, KeyCode)> s_SetKeyCode("TavroEngine.Event::set_keyCode(TavroEngine.KeyCode)");
Binding<void(Event*)> s_Use("TavroEngine.Event::Use()");
// PopEvent is static on the managed side, so here the Event* is the one listed parameter and not
// the receiver.
Binding<bool(Event*)> s_PopEvent("TavroEngine.Event::PopEvent(TavroEngine.Event)");
Binding<void(Event*, pravik::IntPtr)>
    s_SetNativeEvent("TavroEngine.Event::Internal_SetNativeEvent(System.IntPtr)");
Binding<void(Event*, int32_t)> s_SetDisplayIndex("TavroEngine.Event::set_displayIndex(System.Int32)");

// The key names, by the index the key table below gives meaning to.
constexpr const char* kKeyNames[] = {
    "[0]",   "[1]",    "[2]",  "[3]", "[4]",       "[5]",      "[6]",     "[7]",    "[8]",       "[9]",
    "[.]",   "[/]",    "[-]",  "[+]", "[=]",       "[equals]", "[enter]", "up",     "down",      "left",
    "right", "insert", "home", "end", "page down", "page up",  "pgup",    "pgdown", "backspace", "delete",
    "tab",   "f1",     "f2",   "f3",  "f4",        "f5",       "f6",      "f7",     "f8",        "f9",
    "f10",   "f11",    "f12",  "f13", "f14",       "f15",      "escape",  "return", "space",
};
// Position is the contract. KeyRowAt switches on these indices and KeyboardEvent loops to a
// literal 49, so a name inserted in the middle would shift the rows of the names after it.
static_assert(std::size(kKeyNames) == 49);

// Kept as an integer because a scoped enum has no bitwise operators of its own.
constexpr int32_t kFunctionKey = static_cast<int32_t>(EventModifiers::FunctionKey);

// What a named key does to the FunctionKey modifier after the prefixes have been applied.
enum class FunctionBit
{
    Unchanged,
    Add,
    // The prefixes can set just the bits 1, 2, 4 and 8, so Clear has an effect only when the new
    // event already carried 0x40.
    Clear,
};

// What one key name sets on the event. A character of 0 means that the key types nothing.
struct KeyRow
{
    int32_t keyCode;
    char16_t character;
    FunctionBit function;
};

// Turns an index into kKeyNames into the values for that key. The index must be 0 to 48: a
// negative one would take the digit branch, and one above 48 would come out as space.
KeyRow KeyRowAt(int32_t index)
{
    // The keypad digits run in step with their indices: "[7]" is index 7 and gives key code 263
    // with the character '7'.
    if (index <= 9)
        return {256 + index, static_cast<char16_t>(u'0' + index), FunctionBit::Unchanged};
    // The function keys are consecutive too: "f1" at index 31 gives 282 and "f15" at index 45
    // gives 296.
    if (index >= 31 && index <= 45)
        return {282 + (index - 31), 0, FunctionBit::Add};
    switch (index)
    {
    case 10:
        return {266, u'.', FunctionBit::Unchanged};
    case 11:
        return {267, u'/', FunctionBit::Unchanged};
    case 12:
        return {269, u'-', FunctionBit::Unchanged};
    case 13:
        return {270, u'+', FunctionBit::Unchanged};
    // Indices 14 and 15 are two spellings of one key, "[=]" and "[equals]".
    case 14:
    case 15:
        return {272, u'=', FunctionBit::Unchanged};
    case 16:
        return {271, u'\n', FunctionBit::Unchanged};
    case 17:
        return {273, 0, FunctionBit::Add};
    case 18:
        return {274, 0, FunctionBit::Add};
    // "left" comes before "right" in the names, but its code, 276, is the higher one, so the
    // arrows can't be folded into a formula as the digits are.
    case 19:
        return {276, 0, FunctionBit::Add};
    case 20:
        return {275, 0, FunctionBit::Add};
    case 21:
        return {277, 0, FunctionBit::Add};
    case 22:
        return {278, 0, FunctionBit::Add};
    case 23:
        return {279, 0, FunctionBit::Add};
    // The aliases are interleaved: "page down" is 24 and "pgdown" is 27, while "page up" and
    // "pgup" are 25 and 26.
    case 24:
    case 27:
        return {281, 0, FunctionBit::Add};
    case 25:
    case 26:
        return {280, 0, FunctionBit::Add};
    case 28:
        return {8, 0, FunctionBit::Add};
    case 29:
        return {127, 0, FunctionBit::Add};
    case 30:
        return {9, 0, FunctionBit::Unchanged};
    case 46:
        return {27, 0, FunctionBit::Unchanged};
    // Key code 13 is paired with a line feed, not a carriage return; the text field tests for the
    // line feed when it decides whether to insert a line break.
    case 47:
        return {13, u'\n', FunctionBit::Clear};
    // Reached by index 48, "space".
    default:
        return {32, u' ', FunctionBit::Clear};
    }
}

// Folds A to Z alone, by adding 32 ('Q', 81, becomes 'q', 113). Other characters have to match
// exactly, so the result doesn't depend on the user's language.
bool SameLettersIgnoringCase(std::u16string_view text, const char* name)
{
    size_t length = std::strlen(name);
    // With the lengths known to be equal, one bound serves both texts in the loop.
    if (text.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char16_t a = text[i];
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended into a
        // different 16-bit value.
        char16_t b = static_cast<unsigned char>(name[i]);
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = static_cast<char16_t>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

// A KeyCode member's value by its name in any letter case; an unknown name
// raises ArgumentException, as the class library's enum parse does.
int32_t ParseKeyCode(System::String* name)
{
    // KeyboardEvent passes a lower-cased name, so members spelled with capitals can match only
    // because case is ignored. The scan is linear and the first match wins.
    for (const pravik::EnumValue& value : pravik::ClassOf<KeyCode>()->decl.enumValues)
        if (SameLettersIgnoringCase(name->View(), value.name))
            return static_cast<int32_t>(value.value);
    pravik::ThrowArgument("Requested value was not found.");
}

pravik::FieldInfo kEventFields[] = {
    PRAVIK_FIELD(Event, m_Ptr, pravik::kFieldAssembly),
    PRAVIK_STATIC_FIELD(Event, s_Current, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Event, s_MasterEvent, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(Event, s_KeyNameTable, pravik::kFieldPrivate),
};
// Both constructors are registered as ".ctor". The cast picks the int32_t overload, since the
// address of an overloaded method is ambiguous without a target type.
pravik::MethodInfo kEventMethods[] = {
    PRAVIK_CTOR(Event, pravik::kMethodPublic),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Event::*)(int32_t)>(&Event::Ctor),
                     pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(Event, Init, pravik::kMethodPrivate),
    PRAVIK_METHOD(Event, Cleanup, pravik::kMethodPrivate),
    PRAVIK_METHOD(Event, get_rawType, kAccessorMethod),
    PRAVIK_METHOD(Event, get_type, kAccessorMethod),
    PRAVIK_METHOD(Event, set_type, kAccessorMethod),
    PRAVIK_METHOD(Event, GetTypeForControl, kPublicMethod),
    PRAVIK_METHOD(Event, get_mousePosition, kAccessorMethod),
    PRAVIK_METHOD(Event, get_delta, kAccessorMethod),
    PRAVIK_METHOD(Event, Internal_GetMousePosition, pravik::kMethodPrivate),
    PRAVIK_METHOD(Event, Internal_GetMouseDelta, pravik::kMethodPrivate),
    PRAVIK_METHOD(Event, get_modifiers, kAccessorMethod),
    PRAVIK_METHOD(Event, set_modifiers, kAccessorMethod),
    PRAVIK_METHOD(Event, get_shift, kAccessorMethod),
    PRAVIK_METHOD(Event, get_alt, kAccessorMethod),
    PRAVIK_METHOD(Event, get_clickCount, kAccessorMethod),
    PRAVIK_METHOD(Event, get_character, kAccessorMethod),
    PRAVIK_METHOD(Event, set_character, kAccessorMethod),
    PRAVIK_METHOD(Event, get_commandName, kAccessorMethod),
    PRAVIK_METHOD(Event, get_keyCode, kAccessorMethod),
    PRAVIK_METHOD(Event, set_keyCode, kAccessorMethod),
    PRAVIK_METHOD(Event, get_isKey, kAccessorMethod),
    PRAVIK_METHOD(Event, get_isMouse, kAccessorMethod),
    PRAVIK_METHOD(Event, Use, kPublicMethod),
    PRAVIK_METHOD(Event, Internal_SetNativeEvent, pravik::kMethodPrivate),
    PRAVIK_METHOD(Event, set_displayIndex, kAccessorMethod),
    PRAVIK_METHOD(Event, PopEvent, kStaticMethod),
    PRAVIK_METHOD(Event, get_current, kStaticAccessor),
    PRAVIK_METHOD(Event, Internal_MakeMasterEventCurrent, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Event, KeyboardEvent, kStaticMethod),
    PRAVIK_METHOD(Event, Equals, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Event, GetHashCode, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Event, ToString, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(Event, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
};

// Repeats the values of EventType by hand, so an added or renumbered member has to be changed in
// both places.
const pravik::EnumValue kEventTypeNames[] = {
    {"MouseDown", 0},   {"MouseUp", 1},          {"MouseMove", 2},
    {"MouseDrag", 3},   {"KeyDown", 4},          {"KeyUp", 5},
    {"ScrollWheel", 6}, {"Repaint", 7},          {"Layout", 8},
    {"DragUpdated", 9}, {"DragPerform", 10},     {"Ignore", 11},
    {"Used", 12},       {"ValidateCommand", 13}, {"ExecuteCommand", 14},
};
const pravik::EnumValue kEventModifiersNames[] = {
    {"None", 0},    {"Shift", 1},      {"Control", 2},     {"Alt", 4},
    {"Command", 8}, {"Numeric", 0x10}, {"CapsLock", 0x20}, {"FunctionKey", 0x40},
};
} // namespace

PRAVIK_DEFINE_ENUM(EventType, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "EventType",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kEventTypeNames});
PRAVIK_DEFINE_ENUM(EventModifiers, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "EventModifiers",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kEventModifiersNames});
// Sequential layout goes with the engine reading m_Ptr as the first field. The finalizer flag goes
// with Finalize, which releases the native record of a handle nobody disposes of by hand.
PRAVIK_DEFINE_CLASS(Event,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "Event",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout,
                     .fields = kEventFields,
                     .methods = kEventMethods,
                     .needsFinalizer = true});

// Null until the engine first makes the master event current.
Event* Event::s_Current = nullptr;
Event* Event::s_MasterEvent = nullptr;
System::Collections::Generic::Dictionary<System::String*, int32_t>* Event::s_KeyNameTable = nullptr;

void Event::Ctor()
{
    pravik::Object::Ctor();
    Init(0);
}

void Event::Ctor(int32_t displayIndex)
{
    pravik::Object::Ctor();
    Init(displayIndex);
}

void Event::Finalize()
{
    // The base finalizer runs even when Cleanup raises.
    pravik::TryFinally([this] { Cleanup(); }, [this] { pravik::Object::Finalize(); });
}

void Event::Init(int32_t displayIndex)
{
    s_EventInit(this, displayIndex);
}
void Event::Cleanup()
{
    s_EventCleanup(this);
}
EventType Event::get_rawType()
{
    return s_GetRawType(this);
}
EventType Event::get_type()
{
    return s_GetType(this);
}
void Event::set_type(EventType value)
{
    s_SetType(this, value);
}
EventType Event::GetTypeForControl(int32_t controlID)
{
    return s_GetTypeForControl(this, controlID);
}
void Event::Internal_GetMousePosition(Vector2& value)
{
    s_EventGetMousePosition(this, value);
}
void Event::Internal_GetMouseDelta(Vector2& value)
{
    s_GetMouseDelta(this, value);
}
Vector2 Event::get_mousePosition()
{
    Vector2 value{};
    Internal_GetMousePosition(value);
    return value;
}
Vector2 Event::get_delta()
{
    Vector2 value{};
    Internal_GetMouseDelta(value);
    return value;
}
EventModifiers Event::get_modifiers()
{
    return s_GetModifiers(this);
}
void Event::set_modifiers(EventModifiers value)
{
    s_SetModifiers(this, value);
}
bool Event::get_shift()
{
    // Tests one bit and ignores the others: modifiers of 5, Shift with Alt, give 5 & 1 = 1, so
    // both this and get_alt are true.
    return (static_cast<int32_t>(get_modifiers()) & static_cast<int32_t>(EventModifiers::Shift)) != 0;
}
bool Event::get_alt()
{
    return (static_cast<int32_t>(get_modifiers()) & static_cast<int32_t>(EventModifiers::Alt)) != 0;
}
int32_t Event::get_clickCount()
{
    return s_GetClickCount(this);
}
char16_t Event::get_character()
{
    return s_GetCharacter(this);
}
void Event::set_character(char16_t value)
{
    s_SetCharacter(this, value);
}
System::String* Event::get_commandName()
{
    return s_GetCommandName(this);
}
KeyCode Event::get_keyCode()
{
    return s_GetKeyCode(this);
}
void Event::set_keyCode(KeyCode value)
{
    s_SetKeyCode(this, value);
}
bool Event::get_isKey()
{
    EventType type = get_type();
    return type == EventType::KeyDown || type == EventType::KeyUp;
}
bool Event::get_isMouse()
{
    // The four pointer types are 0 to 3, and the unsigned cast makes a negative value large, so
    // one comparison covers both ends. ScrollWheel, 6, does not count as a mouse event.
    return static_cast<uint32_t>(get_type()) < 4u;
}
void Event::Use()
{
    s_Use(this);
}
void Event::Internal_SetNativeEvent(pravik::IntPtr ptr)
{
    s_SetNativeEvent(this, ptr);
}
void Event::set_displayIndex(int32_t value)
{
    s_SetDisplayIndex(this, value);
}
bool Event::PopEvent(Event* outEvent)
{
    return s_PopEvent(outEvent);
}
Event* Event::get_current()
{
    return s_Current;
}

// One master event serves all displays, so code that keeps the pointer from get_current will see
// it change with later passes.
void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    if (s_MasterEvent == nullptr)
        s_MasterEvent = pravik::New<Event>(displayIndex);
    // Needed on later calls, when the event was created for, or last used by, another display. On
    // the first call it repeats the constructor's index.
    s_MasterEvent->set_displayIndex(displayIndex);
    s_Current = s_MasterEvent;
    s_MasterEvent->Internal_SetNativeEvent(s_MasterEvent->m_Ptr);
}

// Does not return null: a null or empty key gives a bare key-down event, and an unknown name gives
// one with KeyCode::None. Starting from modifiers of 0, "&^F1" sets 4 | 2 = 6, looks up "f1" at
// index 31, takes key code 282 and ends with modifiers 0x46.
Event* Event::KeyboardEvent(System::String* key)
{
    Event* event = pravik::New<Event>();
    event->set_type(EventType::KeyDown);
    if (key == nullptr || key->get_Length() == 0)
        return event;

    int32_t start = 0;
    int32_t modifiers = static_cast<int32_t>(event->get_modifiers());
    // Stops at the first character that is not a prefix. Order and repeats don't matter because
    // the bits are ORed. A key made of prefixes alone, such as "#", leaves an empty name and ends
    // in the error branch below.
    for (; start < key->get_Length(); ++start)
    {
        char16_t c = key->get_Chars(start);
        // The numbers are EventModifiers values written out, and 0 doubles as the mark for an
        // ordinary character.
        int32_t bit = c == u'&' ? 4 : c == u'^' ? 2 : c == u'%' ? 8 : c == u'#' ? 1 : 0;
        if (bit == 0)
            break;
        modifiers |= bit;
    }
    event->set_modifiers(static_cast<EventModifiers>(modifiers));
    // The table's names are in lower case and its lookup is by exact text, so "PgUp" would miss
    // without this.
    System::String* name = key->Substring(start)->ToLower();

    if (s_KeyNameTable == nullptr)
    {
        auto* table = pravik::New<System::Collections::Generic::Dictionary<System::String*, int32_t>>(49);
        for (int32_t i = 0; i < 49; ++i)
            table->Add(System::String::New(kKeyNames[i]), i);
        // Assigned only once it is full, so a build that raises halfway is started afresh by the
        // next call.
        s_KeyNameTable = table;
    }

    int32_t index = 0;
    // Tried before the single character. "[5]" is found here and gives the keypad code 261, while
    // "5" is not in the table and gets code 53 below.
    if (s_KeyNameTable->TryGetValue(name, &index))
    {
        KeyRow row = KeyRowAt(index);
        event->set_keyCode(static_cast<KeyCode>(row.keyCode));
        event->set_character(row.character);
        // Read again so that the row's change is made on top of the prefix bits stored above.
        int32_t current = static_cast<int32_t>(event->get_modifiers());
        if (row.function == FunctionBit::Add)
            event->set_modifiers(static_cast<EventModifiers>(current | kFunctionKey));
        else if (row.function == FunctionBit::Clear)
            event->set_modifiers(static_cast<EventModifiers>(current & ~kFunctionKey));
        return event;
    }
    if (name->get_Length() == 1)
    {
        char16_t c = name->ToLower()->get_Chars(0);
        event->set_character(c);
        // The character's own value serves as the key code, "a" giving 97, with no check that
        // KeyCode has such a member.
        event->set_keyCode(static_cast<KeyCode>(c));
        // A key pressed with a modifier types nothing: "^c" keeps key code 99 but has a character
        // of 0.
        if (static_cast<int32_t>(event->get_modifiers()) != 0)
            event->set_character(0);
        return event;
    }
    try
    {
        event->set_keyCode(static_cast<KeyCode>(ParseKeyCode(name)));
    }
    catch (const pravik::ManagedException& e)
    {
        // An unknown name is an expected mistake and is logged; any other exception is passed on.
        if (e.As<System::ArgumentException>() == nullptr)
            throw;
        Debug::LogError(System::String::Format("Unable to find key name that matches '{0}'", name));
        event->set_keyCode(KeyCode::None);
    }
    return event;
}

// Each property read is a call into the engine: the type is read once for
// each event (key tables compare events on every key press).
namespace
{
bool IsKeyType(EventType type)
{
    return type == EventType::KeyDown || type == EventType::KeyUp;
}
bool IsMouseType(EventType type)
{
    return static_cast<uint32_t>(type) < 4u;
}
} // namespace

// Compares what identifies the input: type, modifiers, and then the key code or the pointer
// position. The typed character takes no part.
bool Event::Equals(pravik::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    if (other->GetClass() != GetClass())
        return false;
    auto* event = static_cast<Event*>(other);
    EventType type = get_type();
    if (type != event->get_type())
        return false;
    // Masked out on both sides, so modifiers of 0x21 and 0x01 compare as equal.
    constexpr int32_t kCapsLock = static_cast<int32_t>(EventModifiers::CapsLock);
    if ((static_cast<int32_t>(get_modifiers()) & ~kCapsLock) !=
        (static_cast<int32_t>(event->get_modifiers()) & ~kCapsLock))
        return false;
    if (IsKeyType(type))
        return get_keyCode() == event->get_keyCode();
    if (IsMouseType(type))
        return Vector2::op_Equality(get_mousePosition(), event->get_mousePosition());
    // Other types have nothing to tell them apart, so two Repaint events are equal only when they
    // are the same object.
    return false;
}

int32_t Event::GetHashCode()
{
    int32_t hash = 1;
    EventType type = get_type();
    if (IsKeyType(type))
        hash = static_cast<uint16_t>(get_keyCode());
    if (IsMouseType(type))
        hash = get_mousePosition().GetHashCode();
    // Multiplied as unsigned so that overflow wraps instead of being undefined for a signed type.
    // Key code 97 gives 97 * 37 = 3589 before the modifiers are ORed in; a type that is neither
    // key nor mouse starts from 1 and gives 37.
    return static_cast<int32_t>(static_cast<uint32_t>(hash) * 37u) | static_cast<int32_t>(get_modifiers());
}

System::String* Event::ToString()
{
    if (get_isKey())
    {
        // A zero character is written out as a backslash and a 0, which keeps a real NUL out of
        // the text. Other characters are printed as numbers, so 'a' appears as 97.
        if (get_character() == 0)
            return System::String::Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}",
                                          get_type(), get_modifiers(), get_keyCode());
        return System::String::Format("Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}", get_type(),
                                      static_cast<int32_t>(get_character()), get_modifiers(), get_keyCode());
    }
    if (get_isMouse())
        return System::String::Format("Event: {0}   Position: {1} Modifiers: {2}", get_type(),
                                      get_mousePosition(), get_modifiers());
    EventType type = get_type();
    if (type == EventType::ValidateCommand || type == EventType::ExecuteCommand)
        return System::String::Format("Event: {0}  \"{1}\"", type, get_commandName());
    // Boxed so that the enum's own ToString supplies the text.
    return pravik::Box(type)->ToString();
}

} // namespace TavroEngine
