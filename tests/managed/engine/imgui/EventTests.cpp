// TavroEngine.Event and GUIUtility over recording natives: key descriptions
// turned into key events, event equality and hashing, the master event made
// current, and the managed ends of a GUI pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUIUtility.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/imgui/FakeGUINatives.h"

namespace
{
using namespace TavroEngine;

using managed_tests::FakeEvent;

// Cleanup, ExitGUI and GetControlID write here. The event getters and setters act on the event's
// FakeEvent record instead, and a test reads their effect from there.
std::vector<std::string> g_Calls;
void* g_NativeEvent = nullptr;
int32_t g_Depth = 0;

// The fake getters and setters reach their record through this function, so an event without a
// native pointer raises a managed null reference instead of crashing the test program.
FakeEvent& Fake(Event* e)
{
    if (e->m_Ptr.m_value == nullptr)
        pravik::ThrowNullReference();
    return *static_cast<FakeEvent*>(e->m_Ptr.m_value);
}
void Init(Event* e, int32_t display)
{
    // Leaked on purpose: the collector may finalise an event after the test's
    // natives are gone.
    auto* record = new FakeEvent;
    record->displayIndex = display;
    e->m_Ptr.m_value = record;
}
// Clears the pointer but does not free the record, in keeping with Init. Any later getter or
// setter on this event then raises through Fake.
void Cleanup(Event* e)
{
    g_Calls.push_back("Cleanup");
    e->m_Ptr.m_value = nullptr;
}
int32_t GetType(Event* e)
{
    return Fake(e).type;
}
void SetType(Event* e, int32_t type)
{
    Fake(e).type = type;
}
int32_t GetModifiers(Event* e)
{
    return Fake(e).modifiers;
}
void SetModifiers(Event* e, int32_t value)
{
    Fake(e).modifiers = value;
}
int32_t GetKeyCode(Event* e)
{
    return Fake(e).keyCode;
}
void SetKeyCode(Event* e, int32_t value)
{
    Fake(e).keyCode = value;
}
char16_t GetCharacter(Event* e)
{
    return Fake(e).character;
}
void SetCharacter(Event* e, char16_t value)
{
    Fake(e).character = value;
}
void GetMousePosition(Event* e, Vector2& position)
{
    position = Fake(e).mousePosition;
}
void SetDisplayIndex(Event* e, int32_t display)
{
    Fake(e).displayIndex = display;
}
// Keeps only the pointer from the latest call. Register does not reset it, so it means something
// only after the call under test has run.
void SetNativeEvent(Event*, void* native)
{
    g_NativeEvent = native;
}
void ExitGUI()
{
    g_Calls.push_back("ExitGUI");
}
int32_t GUIDepth()
{
    return g_Depth;
}
// The fixed result 5 lets a test see that the native's answer is handed back unchanged, while the
// logged text shows which arguments reached it.
int32_t GetControlID(int32_t hint, int32_t focus)
{
    g_Calls.push_back("GetControlID(" + std::to_string(hint) + ", " + std::to_string(focus) + ")");
    return 5;
}

// The cast to const void* drops the signature, so the compiler cannot tell whether a function here
// matches the native it stands for. Parameters and return type have to be kept in step with the
// managed declaration by hand.
const managed_tests::NativeRow kRows[] = {
    {"TavroEngine.Event::Init", reinterpret_cast<const void*>(&Init)},
    {"TavroEngine.Event::Cleanup", reinterpret_cast<const void*>(&Cleanup)},
    {"TavroEngine.Event::get_type", reinterpret_cast<const void*>(&GetType)},
    {"TavroEngine.Event::set_type", reinterpret_cast<const void*>(&SetType)},
    {"TavroEngine.Event::get_modifiers", reinterpret_cast<const void*>(&GetModifiers)},
    {"TavroEngine.Event::set_modifiers", reinterpret_cast<const void*>(&SetModifiers)},
    {"TavroEngine.Event::get_keyCode", reinterpret_cast<const void*>(&GetKeyCode)},
    {"TavroEngine.Event::set_keyCode", reinterpret_cast<const void*>(&SetKeyCode)},
    {"TavroEngine.Event::get_character", reinterpret_cast<const void*>(&GetCharacter)},
    {"TavroEngine.Event::set_character", reinterpret_cast<const void*>(&SetCharacter)},
    {"TavroEngine.Event::Internal_GetMousePosition", reinterpret_cast<const void*>(&GetMousePosition)},
    {"TavroEngine.Event::set_displayIndex", reinterpret_cast<const void*>(&SetDisplayIndex)},
    {"TavroEngine.Event::Internal_SetNativeEvent", reinterpret_cast<const void*>(&SetNativeEvent)},
    {"TavroEngine.GUIUtility::Internal_ExitGUI", reinterpret_cast<const void*>(&ExitGUI)},
    {"TavroEngine.GUIUtility::Internal_GetGUIDepth", reinterpret_cast<const void*>(&GUIDepth)},
    {"TavroEngine.GUIUtility::GetControlID", reinterpret_cast<const void*>(&GetControlID)},
};

managed_tests::NativeRecord* g_Natives = nullptr;

// Each test calls this first. The rows are added once per process, while the call log and the GUI
// depth are reset every time, so no test sees what an earlier one left in them.
void Register()
{
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        managed_tests::AddNativeRows(kRows);
    }
    g_Natives = &managed_tests::RecordingNatives();
    g_Calls.clear();
    g_Depth = 0;
}

} // namespace

namespace managed_tests
{
// These four functions open the fakes to other test files, which cannot name what sits in the
// unnamed namespace.
void RegisterFakeEventNatives()
{
    Register();
}
std::vector<std::string>& FakeEventCalls()
{
    return g_Calls;
}
FakeEvent& FakeEventOf(TavroEngine::Event* event)
{
    return Fake(event);
}
// Returns a reference, so a caller can set the depth that the fake native reports.
int32_t& FakeGUIDepth()
{
    return g_Depth;
}
} // namespace managed_tests

namespace
{
System::String* S(const char* text)
{
    return System::String::New(text);
}

TEST(Event, KeyDescriptionsGiveCodesCharactersAndModifiers)
{
    Register();
    struct Case
    {
        const char* key;
        int32_t keyCode;
        char16_t character;
        // A sum of bits, as the rows show: # gives 1, ^ gives 2, & gives 4, % gives 8 and a
        // function key 0x40. "^&a" is therefore 2 + 4 = 6.
        int32_t modifiers;
    };
    const Case cases[] = {
        {"^&a", 97, 0, 6}, // a modifier resets the character
        {"a", 97, u'a', 0},
        {"#a", 97, 0, 1},
        {"", 0, 0, 0},
        {"%[5]", 261, u'5', 8},      // keypad digit
        {"UP", 273, 0, 0x40},        // lower-cased, then a function key
        {"page down", 281, 0, 0x40}, // both names of a key give its code
        {"pgdown", 281, 0, 0x40},
        {"return", 13, u'\n', 0},
        {"f15", 296, 0, 0x40},
        {"tab", 9, 0, 0},
        {"#space", 32, u' ', 1},
    };
    for (const Case& c : cases)
    {
        Event* e = Event::KeyboardEvent(S(c.key));
        EXPECT_EQ(e->get_type(), EventType::KeyDown) << c.key;
        EXPECT_EQ(static_cast<int32_t>(e->get_keyCode()), c.keyCode) << c.key;
        EXPECT_EQ(e->get_character(), c.character) << c.key;
        EXPECT_EQ(static_cast<int32_t>(e->get_modifiers()), c.modifiers) << c.key;
    }
    // No row may have logged anything, so the empty description counts as "no key" and not as an
    // unknown name.
    EXPECT_TRUE(g_Natives->calls.empty());
}

TEST(Event, AnUnknownKeyNameIsLoggedAndGivesNoKey)
{
    Register();
    Event* e = Event::KeyboardEvent(S("^nosuchkey"));
    EXPECT_EQ(e->get_keyCode(), KeyCode::None);
    // The ^ is taken off before the name is looked up, so its modifier stays although no key was
    // found, and the logged name is without it.
    EXPECT_EQ(static_cast<int32_t>(e->get_modifiers()), 2);
    const std::vector<std::string>& calls = g_Natives->calls;
    // An assertion and not an expectation, because calls[0] is read below.
    ASSERT_EQ(calls.size(), 1u) << (calls.empty() ? "" : calls[0]);
    EXPECT_NE(calls[0].find("Internal_Log(0, \"Unable to find key name that matches 'nosuchkey'"),
              std::string::npos)
        << calls[0];
}

TEST(Event, EqualityIgnoresCapsLockOnlyAndRepaintsNeverMatch)
{
    Register();
    Event* a = Event::KeyboardEvent(S("a"));
    Event* b = Event::KeyboardEvent(S("a"));
    b->set_modifiers(EventModifiers::CapsLock);
    EXPECT_TRUE(a->Equals(b));
    // 97 * 37 = 3589: the key code enters the hash, and a has no modifiers to add to it.
    EXPECT_EQ(a->GetHashCode(), 97 * 37);
    // The setter replaces the whole value, so CapsLock is gone and Shift is the only difference.
    b->set_modifiers(EventModifiers::Shift);
    EXPECT_FALSE(a->Equals(b));
    EXPECT_FALSE(a->Equals(Event::KeyboardEvent(S("b"))));
    EXPECT_FALSE(a->Equals(nullptr));

    Event* mouse = pravik::New<Event>();
    Event* other = pravik::New<Event>();
    Fake(mouse).mousePosition = Vector2(3.0f, 4.0f);
    Fake(other).mousePosition = Vector2(3.0f, 4.0f);
    EXPECT_TRUE(mouse->Equals(other)); // both MouseDown at one place
    Fake(other).mousePosition = Vector2(3.0f, 5.0f);
    EXPECT_FALSE(mouse->Equals(other));

    mouse->set_type(EventType::Repaint);
    other->set_type(EventType::Repaint);
    // The positions are made equal again, so the type alone decides that the two repaints differ.
    Fake(other).mousePosition = Vector2(3.0f, 4.0f);
    EXPECT_FALSE(mouse->Equals(other));
    // An event still equals itself as a repaint, so identity is settled before the type is looked
    // at.
    EXPECT_TRUE(mouse->Equals(mouse));
    // Neither a key nor the position enters a repaint's hash: it stays 37 although the mouse is at
    // (3, 4).
    EXPECT_EQ(mouse->GetHashCode(), 37);
}

TEST(Event, TheMasterEventIsMadeOnceAndBecomesCurrent)
{
    Register();
    Event::Internal_MakeMasterEventCurrent(3);
    Event* master = Event::get_current();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(Fake(master).displayIndex, 3);
    EXPECT_EQ(g_NativeEvent, master->m_Ptr.m_value);
    // The second call must reuse the event and change only its display, from 3 to 1.
    Event::Internal_MakeMasterEventCurrent(1);
    EXPECT_EQ(Event::get_current(), master);
    EXPECT_EQ(Fake(master).displayIndex, 1);
}

// Derived from the exit exception: not the exit exception.
class LateExit : public GUIExitException
{
    PRAVIK_OBJECT(LateExit, GUIExitException)
public:
    void Ctor() { GUIExitException::Ctor(); }
};
pravik::MethodInfo kLateExitMethods[] = {PRAVIK_CTOR(LateExit, pravik::kMethodPublic)};

// A GUI script class whose OnGUI is marked for displays 1 and 3.
class MarkedPanel : public pravik::Object
{
    PRAVIK_OBJECT(MarkedPanel, pravik::Object)
public:
    void OnGUI() {}
    void Plain() {}
};
// The mask has one bit per display: 0b1010 is 2 + 8, bits 1 and 3.
const pravik::AttributeDecl kMarked[] = {PRAVIK_ATTRIBUTE(GUITargetAttribute, 0b1010)};
pravik::MethodInfo kMarkedPanelMethods[] = {
    PRAVIK_METHOD_ATTR("OnGUI", &MarkedPanel::OnGUI, pravik::kMethodPrivate, kMarked),
    PRAVIK_METHOD(MarkedPanel, Plain, pravik::kMethodPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(LateExit, {.image = "Tests.dll",
                               .name = "LateExit",
                               .parent = &pravik::ClassOf<GUIExitException>,
                               .methods = kLateExitMethods});
PRAVIK_DEFINE_CLASS(MarkedPanel,
                    {.image = "Tests.dll", .name = "MarkedPanel", .methods = kMarkedPanelMethods});

namespace
{
TEST(GUIUtility, OnlyTheExactExitExceptionEndsAPassQuietly)
{
    Register();
    auto* exit = pravik::New<GUIExitException>();
    // The exit exception sits inside an ordinary one here, so the check has to look at the inner
    // exception too.
    auto* wrapped = pravik::New<System::Exception>(S("wrapped"), exit);
    EXPECT_TRUE(GUIUtility::EndGUIFromException(exit));
    EXPECT_TRUE(GUIUtility::EndGUIFromException(wrapped));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(pravik::New<LateExit>()));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(pravik::New<System::Exception>(S("other"))));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(nullptr));
    // There are two entries for five calls: the native exit runs only where the answer was true.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"ExitGUI", "ExitGUI"}));
}

TEST(GUIUtility, PassesControlIDsAndTheDisplayMaskAttribute)
{
    Register();
    EXPECT_EQ(GUIUtility::GetControlID(FocusType::Passive), 5);
    // The hint left out by the caller arrives as 0, and FocusType::Passive arrives as 2.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"GetControlID(0, 2)"}));

    System::Type* panel = pravik::Typeof<MarkedPanel>();
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(panel, S("OnGUI")), 0b1010);
    // A method without the attribute and a name that does not exist both give -1, so the caller
    // cannot tell the two apart.
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(panel, S("Plain")), -1);
    EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(panel, S("Missing")), -1);

    // Register has set the depth to 0, which means no GUI pass is running, so the call raises. At
    // depth 1 it returns, and RaisedClass reports "none".
    EXPECT_EQ(managed_tests::RaisedClass([] { GUIUtility::RequireGUICallback(); }), "ArgumentException");
    g_Depth = 1;
    EXPECT_EQ(managed_tests::RaisedClass([] { GUIUtility::RequireGUICallback(); }), "none");
}
} // namespace
