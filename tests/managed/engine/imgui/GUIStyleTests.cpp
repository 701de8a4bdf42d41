// TavroEngine.GUIStyle, GUIStyleState and GUIContent over recording natives:
// the cached slot wrappers and assignment into a slot, what a slot wrapper
// frees, the screen-size and line-height rules, and the content temporaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUILayout.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"
#include "runtime/scripting/RectOffsetRecord.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/imgui/FakeGUINatives.h"

namespace GUIStyleTests
{
namespace
{
using namespace TavroEngine;
// The native engine's Object, which a batch's other sources may declare, is
// never the one meant here.
using TavroEngine::Object;

// Stands behind the m_Ptr of a GUIStyleState. A slot wrapper points into the states array of a
// FakeStyle, while a free-standing state points at a record of its own from StateInit;
// At<FakeState> reads both in the same way.
struct FakeState
{
    // Starts as opaque black, so a red or green component other than 0 shows that a setter or a
    // slot copy wrote it.
    Color textColor{0.0f, 0.0f, 0.0f, 1.0f};
};
// One of these is allocated for a GUIStyle by StyleInit. StatePtr and OffsetPtr hand out addresses
// inside it, so the record must stay where it is for as long as a slot wrapper may be used.
struct FakeStyle
{
    // The index is the slot number the managed side passes in: the tests find get_normal at 0 and
    // get_onFocused at 7, the last one.
    FakeState states[8];
    // Slot 1 is the margin and slot 2 the padding. A record lists its edges as left, right, top,
    // bottom, so {1, 2, 3, 4} adds 3 to a width and 7 to a height.
    RectOffsetRecord offsets[4]; // read by the bridge's own offset natives
    // Zero means that the width is not fixed and is worked out from the content; the same holds
    // for fixedHeight.
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool wordWrap = false;
    int32_t imagePosition = 0;
    // Holds the raw height. The rounding that the tests check happens in GUIStyle::get_lineHeight,
    // after LineHeight has returned this value.
    float lineHeight = 0.0f;
    bool stretchHeight = false;
    bool stretchWidth = false;
    System::String* name = nullptr; // kept alive by the style's managed users in each test
};

// An ordered log written by the natives below. It is separate from g_Natives->calls, where the
// tests look for the engine's log messages, so an expectation on one says nothing about the other.
std::vector<std::string> g_Calls;
// The record of the style built last. Whatever builds another style moves it on, so take a copy or
// fill the record in straight after creating the style.
FakeStyle* g_LastStyle = nullptr;

// Reads a native pointer as the record type the caller names; nothing checks that the type is
// right. A null pointer is turned into the managed NullReferenceException, which RaisedClass can
// catch, where a plain dereference would bring down the test program.
template <class T> T& At(pravik::IntPtr p)
{
    if (p.m_value == nullptr)
        pravik::ThrowNullReference();
    return *static_cast<T*>(p.m_value);
}
// The records are leaked on purpose: the collector may finalise a wrapper
// after a test's natives are gone.
void StyleInit(GUIStyle* s)
{
    // Runs while pravik::New<GUIStyle>() builds the style, which is why a test can read
    // g_LastStyle on the next line.
    g_LastStyle = new FakeStyle;
    s->m_Ptr.m_value = g_LastStyle;
}
void StyleCleanup(GUIStyle* s)
{
    // Drops the pointer and leaves the record alone, so a FakeStyle pointer that a test has kept
    // stays readable after the wrapper is finalised.
    s->m_Ptr.m_value = nullptr;
}
pravik::IntPtr StatePtr(GUIStyle* s, int32_t i)
{
    // Gives the address of the slot and not of a copy, so a colour set through the wrapper lands
    // in the style's own record. The index is not checked and must lie in 0 to 7.
    return pravik::IntPtr{&At<FakeStyle>(s->m_Ptr).states[i]};
}
void AssignState(GUIStyle* s, int32_t i, pravik::IntPtr from)
{
    // Copies the value into the slot, whose address stays the same. A wrapper made earlier for
    // this slot therefore shows the new state, and later changes to the source do not reach it.
    At<FakeStyle>(s->m_Ptr).states[i] = At<FakeState>(from);
}
pravik::IntPtr OffsetPtr(GUIStyle* s, int32_t i)
{
    // Works as StatePtr does, for the four offset slots: the managed RectOffset edits this record
    // in place.
    return pravik::IntPtr{&At<FakeStyle>(s->m_Ptr).offsets[i]};
}
void AssignOffset(GUIStyle* s, int32_t i, pravik::IntPtr from)
{
    // A copy again, so the RectOffset that was assigned and the style's own offset are independent
    // from here on.
    At<FakeStyle>(s->m_Ptr).offsets[i] = At<RectOffsetRecord>(from);
}
pravik::Object* FontDuringLoading(GUIStyle*)
{
    return nullptr;
}
Texture2D* BackgroundDuringLoading(GUIStyleState*)
{
    return nullptr;
}
void StateInit(GUIStyleState* s)
{
    // Only a state built by itself gets here with a record to own; a slot wrapper has its pointer
    // from StatePtr instead.
    s->m_Ptr.m_value = new FakeState;
}
void StateCleanup(GUIStyleState* s)
{
    // This entry is how a test tells an owning state from a slot wrapper: finalising the first
    // logs it, finalising the second leaves the log empty.
    g_Calls.push_back("GUIStyleState::Cleanup");
    s->m_Ptr.m_value = nullptr;
}
Texture2D* Background(GUIStyleState*)
{
    g_Calls.push_back("GetBackgroundInternal");
    return nullptr;
}
void SetTextColor(GUIStyleState* s, Color& c)
{
    At<FakeState>(s->m_Ptr).textColor = c;
}
float FixedWidth(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).fixedWidth;
}
float FixedHeight(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).fixedHeight;
}
int32_t WordWrap(GUIStyle* s)
{
    // Flags cross the binding as int32_t, so they go out as 0 or 1, and the setters below take any
    // nonzero value as true.
    return At<FakeStyle>(s->m_Ptr).wordWrap ? 1 : 0;
}
int32_t ImagePositionOf(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).imagePosition;
}
// Receives the record pointer itself, unlike its neighbours that receive the managed style, so it
// must not go through m_Ptr.
float LineHeight(pravik::IntPtr p)
{
    return At<FakeStyle>(p).lineHeight;
}
System::String* GetName(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).name;
}
void SetName(GUIStyle* s, System::String* name)
{
    At<FakeStyle>(s->m_Ptr).name = name;
}
void SetStretchHeight(GUIStyle* s, int32_t value)
{
    At<FakeStyle>(s->m_Ptr).stretchHeight = value != 0;
}
int32_t GetStretchWidth(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).stretchWidth ? 1 : 0;
}
void SetStretchWidth(GUIStyle* s, int32_t value)
{
    At<FakeStyle>(s->m_Ptr).stretchWidth = value != 0;
}
int32_t GetStretchHeight(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).stretchHeight ? 1 : 0;
}
void SetDefaultFont(pravik::Object*)
{
    g_Calls.push_back("SetDefaultFont");
}
float PlatformFlashSpeed()
{
    // Differs from the 0 and -0.5 that the settings test assigns, so reading 2 proves that the
    // fallback was taken.
    return 2.0f;
}
void CreateScriptableObject(ScriptableObject* self)
{
    // A made-up address that nothing here dereferences. It has to be non-null for the object to
    // count as alive, and since it is one constant, two different skins compare equal as engine
    // objects.
    self->m_CachedPtr.m_value = reinterpret_cast<void*>(0x1000);
}
System::String* ObjectName(Object*)
{
    // Names every object alike; the text turns up in the message about a style that a skin does
    // not have.
    return System::String::New("TestSkin");
}
// The id of the control that holds the mouse, 0 for none. It outlives a single event, as a press
// and its release are separate calls, so the fixture sets it back to 0 before a test.
int32_t g_Hot = 0;
std::string RectText(const Rect& r)
{
    // The cast cuts fractions off towards zero: 12.5 prints as 12 and -1.5 as -1. Tests that care
    // about fractions compare the fields or the bits instead.
    auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
    return n(r.x) + "," + n(r.y) + "," + n(r.width) + "," + n(r.height);
}
int32_t TypeForControl(Event* e, int32_t)
{
    // Ignores the control id, so a hot control and any other control see the same event type.
    return managed_tests::FakeEventOf(e).type;
}
void DrawCursor(pravik::IntPtr, Rect& r, GUIContent*, int32_t character, Color& c)
{
    g_Calls.push_back("DrawCursor " + RectText(r) + " " + std::to_string(character) + " alpha " +
                      std::to_string(static_cast<int>(c.a)));
}
void DrawSelection(GUIContent*, Internal_DrawWithTextSelectionArguments& a)
{
    // Appends a word for each flag that is set, in this order, so the expected string has to list
    // hover, active and focus in the same order.
    g_Calls.push_back("DrawSelection " + std::to_string(a.firstPos) + "-" + std::to_string(a.lastPos) +
                      (a.isHover ? " hover" : "") + (a.isActive ? " active" : "") +
                      (a.hasKeyboardFocus ? " focus" : "") + " alpha " +
                      std::to_string(static_cast<int>(a.cursorColor.a)));
}
void CalcSize(pravik::IntPtr, GUIContent*, Vector2& size)
{
    // Measures any content as 12 x 8. The sizes expected of a grid whose style has no fixed size
    // are built from these two numbers.
    size = Vector2(12.0f, 8.0f);
}
float FlashOffset()
{
    return 0.0f;
}
int32_t KeyboardControl()
{
    // The same id that NextControlID gives out, so the control under test has the keyboard focus.
    return 7;
}
float PixelsPerPoint()
{
    // Points and pixels coincide, so a screen 640 pixels wide is also 640 units wide for the
    // layout.
    return 1.0f;
}
int32_t RawType(Event* e)
{
    return managed_tests::FakeEventOf(e).type;
}
void UseEvent(Event* e)
{
    // Writes the new type into the shared record, so both TypeForControl and RawType report it
    // until a test sets the next event.
    managed_tests::FakeEventOf(e).type = 12;
}
int32_t HotControl()
{
    return g_Hot;
}
void SetHotControl(int32_t id)
{
    g_Hot = id;
}
void SetMouseUsed(int32_t used)
{
    g_Calls.push_back("mouseUsed " + std::to_string(used));
}
int32_t NextControlID(int32_t, int32_t, Rect&)
{
    // Every request gets the same id, whatever the hint or rectangle. This is why the tests expect
    // g_Hot to be 7, and why a control keeps its id from one event to the next.
    return 7;
}
void ClipPush(Rect& r, Vector2&, Vector2&, int32_t)
{
    // Records the rectangle but moves nothing: the mouse position of the fake event stays as it
    // was set, so a test gives it in the coordinates that hold inside the clip.
    g_Calls.push_back("Push " + RectText(r));
}
void ClipPop()
{
    g_Calls.push_back("Pop");
}
void StyleDraw(GUIContent* content, Internal_DrawArguments& a)
{
    // The content's text identifies the cell, and the flags follow in a set order. The text must
    // not be null here, as it is converted without a check.
    g_Calls.push_back("Draw " + RectText(a.position) + " " + content->get_text()->ToUtf8() +
                      (a.isHover ? " hover" : "") + (a.isActive ? " active" : "") + (a.on ? " on" : ""));
}
void StyleDraw2(pravik::IntPtr, Rect& r, GUIContent*, int32_t id, int32_t)
{
    g_Calls.push_back("Draw2 " + RectText(r) + " id " + std::to_string(id));
}
int32_t Enabled()
{
    return 1;
}
void SetChanged(int32_t changed)
{
    g_Calls.push_back("changed " + std::to_string(changed));
}
void SetTooltip(System::String*) {}
GUISkin* DefaultSkin(int32_t mode)
{
    // Logs the mode and gives back no skin, so a pass begun over these natives runs without a
    // built-in skin.
    g_Calls.push_back("GetDefaultSkin " + std::to_string(mode));
    return nullptr;
}

// Pairs the binding's name with the function that stands in for it. The cast erases the function's
// type, so the compiler cannot notice a wrong parameter list or return type; a change to a
// native's signature has to be repeated by hand in the function above.
const managed_tests::NativeRow kRows[] = {
    {"TavroEngine.GUIStyle::Init", reinterpret_cast<const void*>(&StyleInit)},
    {"TavroEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&StyleCleanup)},
    {"TavroEngine.GUIStyle::GetStyleStatePtr", reinterpret_cast<const void*>(&StatePtr)},
    {"TavroEngine.GUIStyle::AssignStyleState", reinterpret_cast<const void*>(&AssignState)},
    {"TavroEngine.GUIStyle::GetRectOffsetPtr", reinterpret_cast<const void*>(&OffsetPtr)},
    {"TavroEngine.GUIStyle::AssignRectOffset", reinterpret_cast<const void*>(&AssignOffset)},
    {"TavroEngine.GUIStyle::GetFontInternalDuringLoadingThread",
     reinterpret_cast<const void*>(&FontDuringLoading)},
    {"TavroEngine.GUIStyleState::GetBackgroundInternalFromDeserialization",
     reinterpret_cast<const void*>(&BackgroundDuringLoading)},
    {"TavroEngine.GUIStyle::get_fixedWidth", reinterpret_cast<const void*>(&FixedWidth)},
    {"TavroEngine.GUIStyle::get_fixedHeight", reinterpret_cast<const void*>(&FixedHeight)},
    {"TavroEngine.GUIStyle::get_wordWrap", reinterpret_cast<const void*>(&WordWrap)},
    {"TavroEngine.GUIStyle::get_imagePosition", reinterpret_cast<const void*>(&ImagePositionOf)},
    {"TavroEngine.GUIStyle::Internal_GetLineHeight", reinterpret_cast<const void*>(&LineHeight)},
    {"TavroEngine.GUIStyleState::Init", reinterpret_cast<const void*>(&StateInit)},
    {"TavroEngine.GUIStyleState::Cleanup", reinterpret_cast<const void*>(&StateCleanup)},
    {"TavroEngine.GUIStyleState::GetBackgroundInternal", reinterpret_cast<const void*>(&Background)},
    {"TavroEngine.GUIStyleState::INTERNAL_set_textColor", reinterpret_cast<const void*>(&SetTextColor)},
    {"TavroEngine.GUIStyle::get_name", reinterpret_cast<const void*>(&GetName)},
    {"TavroEngine.GUIStyle::set_name", reinterpret_cast<const void*>(&SetName)},
    {"TavroEngine.GUIStyle::set_stretchHeight", reinterpret_cast<const void*>(&SetStretchHeight)},
    {"TavroEngine.GUIStyle::get_stretchWidth", reinterpret_cast<const void*>(&GetStretchWidth)},
    {"TavroEngine.GUIStyle::set_stretchWidth", reinterpret_cast<const void*>(&SetStretchWidth)},
    {"TavroEngine.GUIStyle::get_stretchHeight", reinterpret_cast<const void*>(&GetStretchHeight)},
    {"TavroEngine.GUIStyle::SetDefaultFont", reinterpret_cast<const void*>(&SetDefaultFont)},
    {"TavroEngine.GUISettings::Internal_GetCursorFlashSpeed",
     reinterpret_cast<const void*>(&PlatformFlashSpeed)},
    {"TavroEngine.ScriptableObject::Internal_CreateScriptableObject",
     reinterpret_cast<const void*>(&CreateScriptableObject)},
    {"TavroEngine.Object::get_name", reinterpret_cast<const void*>(&ObjectName)},
    {"TavroEngine.Event::GetTypeForControl", reinterpret_cast<const void*>(&TypeForControl)},
    {"TavroEngine.Event::get_rawType", reinterpret_cast<const void*>(&RawType)},
    {"TavroEngine.GUIUtility::Internal_GetPixelsPerPoint", reinterpret_cast<const void*>(&PixelsPerPoint)},
    {"TavroEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", reinterpret_cast<const void*>(&DrawCursor)},
    {"TavroEngine.GUIStyle::Internal_DrawWithTextSelection", reinterpret_cast<const void*>(&DrawSelection)},
    {"TavroEngine.GUIStyle::Internal_GetCursorFlashOffset", reinterpret_cast<const void*>(&FlashOffset)},
    {"TavroEngine.GUIStyle::Internal_CalcSize", reinterpret_cast<const void*>(&CalcSize)},
    {"TavroEngine.GUIUtility::get_keyboardControl", reinterpret_cast<const void*>(&KeyboardControl)},
    {"TavroEngine.Event::Use", reinterpret_cast<const void*>(&UseEvent)},
    {"TavroEngine.GUIUtility::Internal_GetHotControl", reinterpret_cast<const void*>(&HotControl)},
    {"TavroEngine.GUIUtility::Internal_SetHotControl", reinterpret_cast<const void*>(&SetHotControl)},
    {"TavroEngine.GUIUtility::set_mouseUsed", reinterpret_cast<const void*>(&SetMouseUsed)},
    {"TavroEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2",
     reinterpret_cast<const void*>(&NextControlID)},
    {"TavroEngine.GUIClip::INTERNAL_CALL_Push", reinterpret_cast<const void*>(&ClipPush)},
    {"TavroEngine.GUIClip::Pop", reinterpret_cast<const void*>(&ClipPop)},
    {"TavroEngine.GUIStyle::Internal_Draw", reinterpret_cast<const void*>(&StyleDraw)},
    {"TavroEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", reinterpret_cast<const void*>(&StyleDraw2)},
    {"TavroEngine.GUI::get_enabled", reinterpret_cast<const void*>(&Enabled)},
    {"TavroEngine.GUI::set_changed", reinterpret_cast<const void*>(&SetChanged)},
    {"TavroEngine.GUI::Internal_SetTooltip", reinterpret_cast<const void*>(&SetTooltip)},
    {"TavroEngine.GUIUtility::Internal_GetDefaultSkin", reinterpret_cast<const void*>(&DefaultSkin)},
};

// Set by Register and null until then, so a test must call Register before it reads the recorded
// calls.
managed_tests::NativeRecord* g_Natives = nullptr;

// The first step of each test here, directly or through a fixture: no style, state or skin can be
// built before its natives are known.
void Register()
{
    // The rows go in once per program although many tests call this; a second round would register
    // names that are already taken.
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        managed_tests::AddNativeRows(kRows);
    }
    g_Natives = &managed_tests::RecordingNatives();
    // Entries left by an earlier test would otherwise break the comparisons of the whole log.
    g_Calls.clear();
}

// Checks that a slot has one wrapper for good, that the wrapper looks straight into the style's
// record, and that assigning a state copies its value without replacing the wrapper.
TEST(GUIStyle, SlotWrappersAreCachedAndShowAssignedStates)
{
    Register();
    GUIStyle* style = pravik::New<GUIStyle>();
    // Kept now, because building the second style below moves g_LastStyle to that one's record.
    FakeStyle* record = g_LastStyle;
    GUIStyleState* normal = style->get_normal();
    EXPECT_EQ(style->get_normal(), normal);
    EXPECT_EQ(normal->m_Ptr.m_value, &record->states[0]);
    // The wrapper refers back to its style. In this test the state with a source style frees
    // nothing, and the one built on its own frees its record.
    EXPECT_EQ(normal->m_SourceStyle, style);
    EXPECT_EQ(style->get_onFocused()->m_Ptr.m_value, &record->states[7]);
    EXPECT_EQ(style->get_margin()->m_Ptr.m_value, &record->offsets[1]);
    EXPECT_EQ(style->get_padding()->m_Ptr.m_value, &record->offsets[2]);
    EXPECT_EQ(style->get_margin(), style->get_margin());

    GUIStyle* other = pravik::New<GUIStyle>();
    // Sets slot data in the other style's record; the next line copies that record into slot 0 of
    // the first style. The green of 0.5 is exact in a float, so it can be compared with ==.
    other->get_hover()->set_textColor(Color(1.0f, 0.5f, 0.25f, 1.0f));
    style->set_normal(other->get_hover());
    EXPECT_EQ(style->get_normal(), normal); // the same wrapper, now with the copied colour
    EXPECT_EQ(At<FakeState>(normal->m_Ptr).textColor.g, 0.5f);
    EXPECT_EQ(managed_tests::RaisedClass([&] { style->set_normal(nullptr); }), "NullReferenceException");

    // A slot wrapper frees nothing; a free-standing state frees its own record.
    g_Calls.clear();
    // Called by hand, since the moment at which the collector would finalise the wrapper is not
    // known.
    normal->Finalize();
    EXPECT_TRUE(g_Calls.empty());
    pravik::New<GUIStyleState>()->Finalize();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"GUIStyleState::Cleanup"}));
}

TEST(GUIStyle, ScreenSizeLineHeightAndWidthDependence)
{
    Register();
    GUIStyle* style = pravik::New<GUIStyle>();
    FakeStyle* record = g_LastStyle;
    // Padding of 1 + 2 across and 3 + 4 down. The width becomes 10.2 + 3 = 13.2, raised to the
    // next whole number, 14; the height becomes 5 + 7 = 12 and needs no rounding.
    record->offsets[2] = {1, 2, 3, 4};
    Vector2 size = style->CalcScreenSize(Vector2(10.2f, 5.0f));
    EXPECT_EQ(size.x, 14.0f);
    EXPECT_EQ(size.y, 12.0f);
    // A fixed width replaces the sum, padding included, so the result is 50 and not 53. The height
    // is still computed as before.
    record->fixedWidth = 50.0f;
    size = style->CalcScreenSize(Vector2(10.2f, 5.0f));
    EXPECT_EQ(size.x, 50.0f);
    EXPECT_EQ(size.y, 12.0f);

    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Rounding halves up would
    // give 13 for the first.
    record->lineHeight = 12.5f;
    EXPECT_EQ(style->get_lineHeight(), 12.0f);
    record->lineHeight = 13.5f;
    EXPECT_EQ(style->get_lineHeight(), 14.0f);

    // The height depends on the width when the text wraps, no fixed height is set and the image
    // position is not 2. The steps below break one condition at a time and put it back before the
    // next.
    record->wordWrap = true;
    EXPECT_TRUE(style->get_heightDependsOnWidth());
    record->imagePosition = 2;
    EXPECT_FALSE(style->get_heightDependsOnWidth());
    record->imagePosition = 0;
    record->fixedHeight = 20.0f;
    EXPECT_FALSE(style->get_heightDependsOnWidth());
    record->fixedHeight = 0.0f;
    record->wordWrap = false;
    EXPECT_FALSE(style->get_heightDependsOnWidth());
}

// Shows that the temporaries are reused objects: a second TempText overwrites what the first
// caller holds, and clearing the cache empties it. Code that needs a content for longer has to
// build its own.
TEST(GUIContent, TemporariesAreSharedAndClearedToNull)
{
    Register();
    GUIContent* first = GUIContent::TempText(System::String::New("one"));
    GUIContent* second = GUIContent::TempText(System::String::New("two"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->get_text()->ToUtf8(), "two");
    EXPECT_NE(GUIContent::get_none(), first);
    EXPECT_NE(GUIContent::get_none(), GUIContent::TempImage(nullptr));
    EXPECT_EQ(GUIContent::get_none()->get_text()->ToUtf8(), "");
    GUIContent::ClearStaticCache();
    // The text is cleared to null but the tooltip to an empty string, so after the clearing a
    // reader of the text must expect null.
    EXPECT_EQ(first->get_text(), nullptr);
    EXPECT_EQ(first->get_tooltip()->ToUtf8(), "");

    // A null text inside the array is allowed and comes through as a content with null text; a
    // null array is not, and raises.
    auto* texts = pravik::Array<System::String*>::New({System::String::New("a"), nullptr});
    auto* contents = GUIContent::TempTexts(texts);
    ASSERT_EQ(contents->get_Length(), 2);
    EXPECT_EQ(contents->Data()[0]->get_text()->ToUtf8(), "a");
    EXPECT_EQ(contents->Data()[1]->get_text(), nullptr);
    EXPECT_EQ(managed_tests::RaisedClass([] { GUIContent::TempTexts(nullptr); }), "NullReferenceException");
}

// Reaches the record of any style, also one the skin built itself, for which g_LastStyle is of no
// use.
FakeStyle& Record(GUIStyle* style)
{
    return At<FakeStyle>(style->m_Ptr);
}

TEST(GUISkin, ANewSkinsSettingsAndTheFlashSpeedFallback)
{
    Register();
    GUISkin* skin = pravik::New<GUISkin>();
    GUISettings* settings = skin->get_settings();
    EXPECT_TRUE(settings->get_wordSelectOnDoubleClick());
    EXPECT_TRUE(settings->get_lineSelectOnTripleClick());
    EXPECT_EQ(settings->get_cursorColor().b, 1.0f);
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 2.0f);
    EXPECT_EQ(settings->get_selectionColor().r, 0.5f);
    EXPECT_EQ(settings->get_selectionColor().b, 1.0f);
    // Zero is a real setting and is returned as it is. Only values that are not at or above zero
    // fall back to the platform's speed.
    settings->cursorFlashSpeed = 0.0f;
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 0.0f);
    settings->cursorFlashSpeed = -0.5f;
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 2.0f);
    // NaN compares false with everything, so a check written as "less than zero" would let it
    // through; the expectation holds the getter to the fallback for it as well.
    settings->cursorFlashSpeed = std::nanf("");
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 2.0f);
    // A new skin starts with one empty entry, so whatever walks the custom styles has to cope with
    // null elements.
    ASSERT_EQ(skin->get_customStyles()->Length(), 1u);
    EXPECT_EQ(skin->get_customStyles()->Data()[0], nullptr);
}

// Follows the skin's style index from its first use to its rebuilding: lookup without regard to
// case, standard styles in a set order, and custom styles that take over the entry of the same
// name.
TEST(GUISkin, TheIndexIgnoresCaseAndCustomStylesReplaceStandardOnes)
{
    Register();
    GUISkin* skin = pravik::New<GUISkin>();
    EXPECT_EQ(skin->FindStyle(System::String::New("BOX")), skin->box); // built on first lookup
    for (int32_t i = 0; i < GUISkin::kStandardStyleCount; ++i)
    {
        ASSERT_NE(skin->StandardStyle(i), nullptr);
        // The name in the native record must equal the key for the same position, as the index is
        // searched by name.
        EXPECT_EQ(Record(skin->StandardStyle(i)).name->ToUtf8(), GUISkin::StandardStyleKey(i));
    }
    pravik::Array<GUIStyle*>* walked = skin->Styles();
    ASSERT_EQ(walked->Length(), 20u);
    EXPECT_EQ(walked->Data()[4], skin->window); // window comes after the first four

    GUIStyle* custom = pravik::New<GUIStyle>();
    custom->set_name(System::String::New("Button"));
    GUIStyle* nameless = pravik::New<GUIStyle>();
    GUIStyle* extra = pravik::New<GUIStyle>();
    extra->set_name(System::String::New("Fancy"));
    // Remembered so that the loop below can show that the replaced style is gone from the list,
    // while the skin's button field may still refer to it.
    GUIStyle* standardButton = skin->button;
    // One entry of each sort: a name that exists, a null, a style without a name and a new name.
    // The list grows from 20 to 21, since "Button" replaces an entry, "Fancy" adds one and the
    // other two add nothing.
    skin->set_customStyles(pravik::Array<GUIStyle*>::New({custom, nullptr, nameless, extra}));
    EXPECT_EQ(skin->FindStyle(System::String::New("button")), custom);
    EXPECT_EQ(skin->FindStyle(System::String::New("fancy")), extra);
    walked = skin->Styles();
    ASSERT_EQ(walked->Length(), 21u);
    for (uint32_t i = 0; i < walked->Length(); ++i)
        EXPECT_NE(walked->Data()[i], standardButton);
    EXPECT_EQ(walked->Data()[1], custom); // a replaced entry keeps its place
    // The nameless style is left out with an error, the skin stays usable.
    ASSERT_EQ(g_Natives->calls.size(), 1u);
    // There was one call in all, so the null entry is passed over silently and only the nameless
    // style is reported.
    EXPECT_NE(g_Natives->calls[0].find("Internal_Log(0"), std::string::npos) << g_Natives->calls[0];
}

// The skin's enumerator walks the index as it was when the walk began.
TEST(GUISkin, TheEnumeratorYieldsTheIndexedStylesInOrder)
{
    Register();
    GUISkin* skin = pravik::New<GUISkin>();
    GUIStyle* custom = pravik::New<GUIStyle>();
    // Written in capitals to show that the replacement ignores case too: it takes the label's
    // place at index 3.
    custom->set_name(System::String::New("LABEL"));
    skin->set_customStyles(pravik::Array<GUIStyle*>::New({custom}));
    System::Collections::IEnumerator* walk = skin->GetEnumerator();
    // Current has no meaning before the first MoveNext or after the last, and raises in both
    // places.
    EXPECT_EQ(managed_tests::RaisedClass([&] { walk->get_Current(); }), "InvalidOperationException");
    std::vector<pravik::Object*> seen;
    while (walk->MoveNext())
        seen.push_back(walk->get_Current());
    ASSERT_EQ(seen.size(), 20u); // the custom style took the label's entry
    EXPECT_EQ(seen[0], skin->box);
    EXPECT_EQ(seen[3], custom);
    EXPECT_EQ(seen[4], skin->window);
    // Asking again at the end stays false and does not start over.
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_EQ(managed_tests::RaisedClass([&] { walk->get_Current(); }), "InvalidOperationException");

    walk->Reset();
    // The skin's new index has the standard label at position 3 again. The walk still gives the
    // custom style there, so it holds on to the old list and does not look the skin up at each
    // step.
    skin->set_customStyles(nullptr); // a rebuild: the walk keeps the index it began on
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(walk->get_Current(), skin->box);
    // The walk stands on entry 0, so three more steps lead to entry 3.
    for (int i = 0; i < 3; ++i)
        walk->MoveNext();
    EXPECT_EQ(walk->get_Current(), custom);
}

// Covers what happens when a lookup cannot succeed: the caller gets the shared error style and one
// log entry, so drawing can go on. The last part checks when a skin's font becomes the default
// one.
TEST(GUISkin, MissingStylesGiveTheErrorStyleAndANullArrayIsLogged)
{
    Register();
    GUISkin* skin = pravik::New<GUISkin>();
    GUIStyle* error = skin->GetStyle(System::String::New("nothing"));
    EXPECT_EQ(error, GUISkin::get_error());
    EXPECT_TRUE(Record(error).stretchHeight);
    // Red 1 and green 0 differ from the black a fresh record starts with, so the colour was set on
    // purpose.
    EXPECT_EQ(At<FakeState>(error->get_normal()->m_Ptr).textColor.r, 1.0f);
    EXPECT_EQ(At<FakeState>(error->get_normal()->m_Ptr).textColor.g, 0.0f);
    ASSERT_EQ(g_Natives->calls.size(), 1u);
    EXPECT_NE(g_Natives->calls[0].find("Internal_Log(2, \"Unable to find style 'nothing' in skin 'TestSkin'"),
              std::string::npos)
        << g_Natives->calls[0];

    // Emptied between the steps so that each count below stands for one step alone.
    g_Natives->calls.clear();
    // Writes the field directly, past set_customStyles, so that Apply itself meets the null array.
    skin->m_CustomStyles = nullptr;
    skin->Apply();
    ASSERT_EQ(g_Natives->calls.size(), 1u);
    EXPECT_NE(g_Natives->calls[0].find("Internal_Log(3"), std::string::npos) << g_Natives->calls[0];
    // The standard styles are indexed even though the custom ones could not be.
    EXPECT_EQ(skin->FindStyle(System::String::New("Label")), skin->label);

    g_Natives->calls.clear();
    // With no current skin there is nothing to search, so even a standard name gives the error
    // style.
    GUISkin::current = nullptr;
    EXPECT_EQ(GUIStyleFromName(System::String::New("label")), GUISkin::get_error());
    EXPECT_EQ(g_Natives->calls.size(), 1u); // no current skin: an error
    skin->MakeCurrent();
    EXPECT_EQ(GUIStyleFromName(System::String::New("LABEL")), skin->label);
    GUISkin::current = nullptr; // the fake skins share one engine object, so they compare equal

    g_Calls.clear();
    GUISkin* other = pravik::New<GUISkin>();
    other->set_font(nullptr); // not current: the default font stays
    EXPECT_TRUE(g_Calls.empty());
    // Making the skin current applies its font, which gives the first SetDefaultFont; changing the
    // font of the skin that is now current gives the second. Neither depends on the font being
    // non-null.
    other->MakeCurrent();
    EXPECT_EQ(GUISkin::current, other);
    other->set_font(nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"SetDefaultFont", "SetDefaultFont"}));
}

// A GUI pass on display 0 whose current event the test sets.
class GUIControls : public testing::Test
{
protected:
    // The order matters: the natives must be known before the event is made current, and the event
    // must exist before SetEvent can write to it. The style comes last, so that g_LastStyle is its
    // record.
    void SetUp() override
    {
        managed_tests::RegisterFakeEventNatives();
        Register();
        // Pretends that a GUI pass is running. At depth 0 the controls refuse to work, as the
        // repeat button's test shows at its end.
        managed_tests::FakeGUIDepth() = 1;
        g_Hot = 0;
        Event::Internal_MakeMasterEventCurrent(0);
        style = pravik::New<GUIStyle>();
        record = g_LastStyle;
    }
    // The depth is shared with the other GUI tests, so it is put back for those that expect to be
    // outside a pass.
    void TearDown() override { managed_tests::FakeGUIDepth() = 0; }
    // Rewrites the one current event and empties the log, so an expectation after the next control
    // call covers that call only. The hot control is left alone, because a press and its release
    // have to be seen as one story.
    static void SetEvent(EventType type, float x, float y)
    {
        managed_tests::FakeEvent& e = managed_tests::FakeEventOf(Event::get_current());
        e.type = static_cast<int32_t>(type);
        e.mousePosition = Vector2(x, y);
        g_Calls.clear();
    }
    // The text of a content is its index, so a "Draw" entry in the log names the cell that was
    // drawn.
    static pravik::Array<GUIContent*>* Contents(int32_t count)
    {
        auto* contents = pravik::Array<GUIContent*>::New(static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count; ++i)
            contents->Data()[i] = pravik::New<GUIContent>(System::String::New(std::to_string(i).c_str()));
        return contents;
    }
    // Has zero margins, padding and fixed sizes until a test writes to its record, so grid cells
    // touch and fill the area.
    GUIStyle* style = nullptr;
    FakeStyle* record = nullptr;
};

TEST_F(GUIControls, GridCellsSpaceByMarginsAndRoundHalfToEven)
{
    // The gap between neighbours is the larger of the facing margins, here 4. Two columns have one
    // gap, four have three (12), and a single column has none.
    record->offsets[1] = {4, 4, 2, 2}; // margin: left, right, top, bottom
    EXPECT_EQ(GUI::GridHorizontalSpacing(2, style, style, style, style), 4);
    EXPECT_EQ(GUI::GridHorizontalSpacing(4, style, style, style, style), 12);
    EXPECT_EQ(GUI::GridHorizontalSpacing(1, style, style, style, style), 0);

    // Rounds the edges and not the width: cell 0 spans 0 to 12, cell 1 spans 16.5 to 29 and so
    // gets 13. Both have the same unrounded width of 12.5.
    auto* cells =
        GUI::GridCellRects(Rect(0, 0, 100, 100), 5, 2, 12.5f, 30.0f, style, style, style, style, false);
    ASSERT_EQ(cells->Length(), 5u);
    EXPECT_EQ(RectText(cells->Data()[0]), "0,0,12,30");  // 12.5 rounds to 12
    EXPECT_EQ(RectText(cells->Data()[1]), "16,0,13,30"); // 16.5 -> 16, 29 - 16
    EXPECT_EQ(cells->Data()[2].y, 32.0f); // a row is the height plus the larger vertical margin
    EXPECT_EQ(cells->Data()[4].y, 64.0f); // five cells in two columns: three rows
    EXPECT_EQ(cells->Data()[4].x, 0.0f);

    EXPECT_EQ(GUI::GridCellAt(cells, Vector2(17, 5), false), 1);
    EXPECT_EQ(GUI::GridCellAt(cells, Vector2(14, 5), false), -1); // in the gap
    EXPECT_EQ(GUI::GridCellAt(cells, Vector2(14, 5), true), 0);   // 2 from either cell: the first wins
    EXPECT_EQ(GUI::GridCellAt(cells, Vector2(15, 5), true), 1);
    // The limit applies to the squared distance. The point is some 7,000 away from the nearest
    // cell, but the square is near 4.9e7 and thus above 1e7, so no cell is chosen.
    EXPECT_EQ(GUI::GridCellAt(cells, Vector2(5000, 5000), true), -1); // nothing nearer than 1e7
}

// Plays a press, a release outside and a repaint on a 2 x 2 grid of 50 x 30 cells. The return
// value is the new selection, and it changes on the release, not on the press.
TEST_F(GUIControls, AHotGridTakesTheNearestCellOnReleaseAndDrawsTheSelectedCellLast)
{
    Rect area(0, 0, 100, 60);
    auto* contents = Contents(4);
    SetEvent(EventType::MouseDown, 10, 10);
    // The press on cell 0 only makes the grid hot; the selection passed in, 1, comes back
    // unchanged.
    EXPECT_EQ(GUI::DoButtonGrid(area, 1, contents, 2, style, style, style, style), 1);
    EXPECT_EQ(g_Hot, 7);
    // The grid is hot, so the nearest cell counts: x 140 lies beyond the right edge and y 50 is in
    // the second row, which gives cell 3.
    SetEvent(EventType::MouseUp, 140, 50); // outside every cell
    EXPECT_EQ(GUI::DoButtonGrid(area, 1, contents, 2, style, style, style, style), 3);
    EXPECT_EQ(g_Hot, 0);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"changed 1"}));

    // The position is taken inside the clip, where the cells start at 0,0 although the grid stands
    // at 10,20. So 60,10 is over cell 1.
    SetEvent(EventType::Repaint, 60, 10);
    EXPECT_EQ(GUI::DoButtonGrid(Rect(10, 20, 100, 60), 1, contents, 2, style, style, style, style), 1);
    // The selected cell 1 comes after 0, 2 and 3, so its image lies on top where cells overlap.
    // Push and Pop must enclose all the draws.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Push 10,20,100,60", "mouseUsed 1", "Draw 0,0,50,30 0",
                                                 "Draw 0,30,50,30 2", "Draw 50,30,50,30 3",
                                                 "Draw 50,0,50,30 1 hover on", "Pop"}));

    SetEvent(EventType::MouseDown, 10, 10);
    // With no columns there are no cells to hit: the selection is returned as given, the control
    // does not become hot and one message is logged.
    EXPECT_EQ(GUI::DoButtonGrid(area, 2, contents, 0, style, style, style, style), 2);
    EXPECT_EQ(g_Hot, 0);
    EXPECT_EQ(g_Natives->calls.size(), 1u); // the warning
}

// The press itself returns false. The button reports true on a repaint while it is hot and under
// the mouse, and once more on a release over it.
TEST_F(GUIControls, ARepeatButtonIsTrueWhileHeldOverItAndOnTheReleaseOverIt)
{
    Rect area(0, 0, 20, 20);
    // A shared temporary. It stays valid through the test because nothing here asks for another
    // text in between.
    GUIContent* content = GUIContent::TempText(System::String::New("r"));
    SetEvent(EventType::MouseDown, 5, 5);
    EXPECT_FALSE(GUI::DoRepeatButton(area, content, style, FocusType::Passive));
    EXPECT_EQ(g_Hot, 7);
    SetEvent(EventType::Repaint, 5, 5);
    EXPECT_TRUE(GUI::DoRepeatButton(area, content, style, FocusType::Passive));
    // Still hot, but 25 is outside the 20 wide area; the button waits without losing its hold on
    // the mouse.
    SetEvent(EventType::Repaint, 25, 5);
    EXPECT_FALSE(GUI::DoRepeatButton(area, content, style, FocusType::Passive));
    SetEvent(EventType::MouseUp, 5, 5);
    EXPECT_TRUE(GUI::DoRepeatButton(area, content, style, FocusType::Passive));
    EXPECT_EQ(g_Hot, 0);
    SetEvent(EventType::MouseUp, 5, 5);
    EXPECT_FALSE(GUI::DoRepeatButton(area, content, style, FocusType::Passive)); // no longer hot

    // Outside a pass the call raises instead of returning false.
    managed_tests::FakeGUIDepth() = 0;
    EXPECT_EQ(
        managed_tests::RaisedClass([&] { GUI::DoRepeatButton(area, content, style, FocusType::Passive); }),
        "ArgumentException");
}

// Begins and ends one pass by hand to see the shared state it sets up (instance id, skin, changed
// flag) and what it leaves behind.
TEST_F(GUIControls, APassStartsWithTheBuiltInSkinAndEndsByClearingTheTemporaries)
{
    SetEvent(EventType::Layout, 0, 0);
    GUIUtility::BeginGUI(1, 42, 0);
    EXPECT_EQ(GUIUtility::s_PassInstanceID, 42);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"GetDefaultSkin 1", "changed 0"}));
    // Taken inside the pass and looked at after it, to show that EndGUI clears the temporaries. A
    // content from TempText must therefore not be kept beyond the pass.
    GUIContent* temp = GUIContent::TempText(System::String::New("t"));
    GUIUtility::EndGUI(3);
    EXPECT_EQ(temp->get_text(), nullptr);
    EXPECT_EQ(managed_tests::FakeEventCalls().back(), "ExitGUI");
}

// Layout elements and blocks over the fake styles.
class GUILayout : public testing::Test
{
protected:
    // Leaves the GUI depth alone. The tests that run a pass raise it themselves and set it back to
    // 0 at their end. The class also hides the engine's GUILayout by name, which is why they write
    // TavroEngine::GUILayout in full.
    void SetUp() override
    {
        managed_tests::RegisterFakeEventNatives();
        Register();
    }
    // A style with that margin on every side and that padding (left, right, top, bottom).
    static GUIStyle* Style(int32_t margin, RectOffsetRecord padding = {})
    {
        GUIStyle* style = pravik::New<GUIStyle>();
        // Written straight into the record of the style just built. Callers use g_LastStyle in the
        // same way after this returns, to add fixed sizes.
        g_LastStyle->offsets[1] = {margin, margin, margin, margin};
        g_LastStyle->offsets[2] = padding;
        return style;
    }
    // The height is pinned at 10 by equal limits, so the tests of widths need not think about it.
    static GUILayoutElement* Element(float minWidth, float maxWidth, GUIStyle* style)
    {
        return pravik::New<GUILayoutElement>(minWidth, maxWidth, 10.0f, 10.0f, style);
    }
    static GUILayoutBlock* Horizontal()
    {
        GUILayoutBlock* block = pravik::New<GUILayoutBlock>();
        block->isVertical = false;
        return block;
    }
    // Boxes a float, which the width and height kinds unbox. The stretch and spacing kinds take a
    // boxed int32_t, so they cannot be made with this helper.
    static GUILayoutOption* Option(GUILayoutOptionKind kind, float value)
    {
        return pravik::New<GUILayoutOption>(kind, pravik::Box(value));
    }
};

// Two options that contradict each other are applied one after the other and the later one wins:
// minimum 50 then maximum 30 ends at 30, the reverse order ends at 50.
TEST_F(GUILayout, OptionsApplyInOrderThenTheMaximumIsRepaired)
{
    GUILayoutElement* element = Element(0, 0, nullptr);
    element->stretchWidth = 1;
    element->ApplyOptions(pravik::Array<GUILayoutOption*>::New(
        {Option(GUILayoutOptionKind::MinWidth, 50), Option(GUILayoutOptionKind::MaxWidth, 30)}));
    EXPECT_EQ(element->minWidth, 30.0f);
    EXPECT_EQ(element->maxWidth, 30.0f);
    // A given maximum also turns stretching off, though the element had it on before.
    EXPECT_EQ(element->stretchWidth, 0);

    element = Element(0, 0, nullptr);
    element->ApplyOptions(pravik::Array<GUILayoutOption*>::New(
        {Option(GUILayoutOptionKind::MaxWidth, 30), Option(GUILayoutOptionKind::MinWidth, 50)}));
    EXPECT_EQ(element->minWidth, 50.0f);
    EXPECT_EQ(element->maxWidth, 50.0f);

    // A maximum of 0 stands for "no limit". If the repair treated it as a number below the minimum
    // of 20, it would wrongly cap the element at 20.
    element = Element(20, 0, nullptr);
    element->ApplyOptions(pravik::Array<GUILayoutOption*>::New(0));
    EXPECT_EQ(element->maxWidth, 0.0f); // no limit stays no limit
    element = Element(20, 10, nullptr);
    element->ApplyOptions(nullptr);
    EXPECT_EQ(element->maxWidth, 10.0f); // a null array does not even repair
    // An empty array still runs the repair, so the maximum of 10 is raised to the minimum of 20.
    // This is the difference from passing null.
    element->ApplyOptions(pravik::Array<GUILayoutOption*>::New(0));
    EXPECT_EQ(element->maxWidth, 20.0f);

    // A width with a boxed int is an invalid cast.
    auto* wrong = pravik::Array<GUILayoutOption*>::New(
        {pravik::New<GUILayoutOption>(GUILayoutOptionKind::MinWidth, pravik::Box(int32_t{5}))});
    EXPECT_EQ(managed_tests::RaisedClass([&] { element->ApplyOptions(wrong); }), "InvalidCastException");
}

TEST_F(GUILayout, MarginsCollapseBetweenChildrenAndPassOnOrBecomePadding)
{
    GUIStyle* child = Style(4);
    GUILayoutBlock* block = Horizontal();
    for (int i = 0; i < 3; ++i)
        block->Add(Element(10, 10, child));
    block->CalcWidth();
    // Between neighbours the margins overlap and the larger one counts, so each gap is 4 and not
    // 8. The outer margins of the first and last child are not part of the sum; a block without a
    // style passes them on as its own.
    EXPECT_EQ(block->childMinWidth, 38.0f); // 10 + (4 + 10) + (4 + 10)
    EXPECT_EQ(block->get_margin()->get_left(), 4);
    EXPECT_EQ(block->get_margin()->get_right(), 4);
    EXPECT_EQ(block->minWidth, 38.0f);

    GUILayoutBlock* padded = Horizontal();
    padded->set_style(Style(0, {2, 2, 2, 2}));
    for (int i = 0; i < 3; ++i)
        padded->Add(Element(10, 10, child));
    padded->CalcWidth();
    // On each side the larger of the padding (2) and the child's margin (4) is used, which gives
    // 38 + 4 + 4.
    EXPECT_EQ(padded->minWidth, 46.0f); // the paddings become the larger margins

    // With no children the size is the padding alone: 4 + 6 across and 2 + 3 down. The stretch
    // that was set by hand survives.
    GUILayoutBlock* empty = Horizontal();
    empty->set_style(Style(0, {4, 6, 2, 3}));
    empty->stretchWidth = 3;
    empty->CalcWidth();
    empty->CalcHeight();
    EXPECT_EQ(empty->minWidth, 10.0f);
    EXPECT_EQ(empty->maxWidth, 10.0f);
    EXPECT_EQ(empty->minHeight, 5.0f);
    EXPECT_EQ(empty->maxHeight, 5.0f);
    EXPECT_EQ(empty->stretchWidth, 3);
}

TEST_F(GUILayout, SpareWidthIsSharedByLimitsThenStretchAndPositionsRoundHalfToEven)
{
    GUILayoutBlock* block = Horizontal();
    GUILayoutElement* a = Element(20, 40, nullptr);
    GUILayoutElement* b = Element(20, 40, nullptr);
    block->Add(a);
    block->Add(b);
    block->CalcWidth();
    // The limits sum to 40 and 80, so 100 gives both children their maximum of 40. The remaining
    // 20 stays unused, as neither child stretches.
    block->SetHorizontal(0, 100);
    EXPECT_EQ(a->rect.width, 40.0f);
    EXPECT_EQ(b->rect.width, 40.0f);
    EXPECT_EQ(b->rect.x, 40.0f);

    b->stretchWidth = 2;
    block->CalcWidth();
    block->SetHorizontal(0, 100);
    EXPECT_EQ(a->rect.width, 40.0f);
    EXPECT_EQ(b->rect.width, 60.0f); // the spare 20 over two shares, both its own

    // The start is rounded, with halves going to the even number, so 12.5 and 13.5 end 2 apart.
    block->SetHorizontal(12.5f, 100);
    EXPECT_EQ(a->rect.x, 12.0f);
    block->SetHorizontal(13.5f, 100);
    EXPECT_EQ(a->rect.x, 14.0f);

    // Less than the minimum: every child keeps its minimum and reaches past the edge.
    block->SetHorizontal(0, 30);
    EXPECT_EQ(a->rect.width, 20.0f);
    EXPECT_EQ(b->rect.width, 20.0f);
}

TEST_F(GUILayout, TheCursorHandsTheChildrenOutAgainAndStopsAtTheEnd)
{
    Event::Internal_MakeMasterEventCurrent(0);
    managed_tests::FakeEventOf(Event::get_current()).type = static_cast<int32_t>(EventType::Repaint);
    GUILayoutBlock* block = pravik::New<GUILayoutBlock>();
    GUILayoutElement* only = Element(5, 5, nullptr);
    block->Add(only);
    EXPECT_EQ(block->GetLastRect().width, 1.0f); // nothing handed out yet: the placeholder, with an error
    EXPECT_EQ(g_Natives->calls.size(), 1u);
    EXPECT_EQ(block->GetNext(), only);
    EXPECT_EQ(managed_tests::RaisedClass([&] { block->GetNext(); }), "ArgumentException");
    // The failed call did not move the cursor on; it still stands just behind the one child.
    EXPECT_EQ(block->cursor, 1);
    block->ResetCursor();
    EXPECT_EQ(block->GetNext(), only);
}

// Runs the two halves of a pass. In the layout event the requests are collected and answered with
// a placeholder; EndGUI works out the positions; in later events the same requests in the same
// order receive them.
TEST_F(GUILayout, APassHandsOutAfterLayoutTheRectanglesItsLayoutEventAskedFor)
{
    managed_tests::RecordingApplicationHooks hooks; // a 640 x 960 screen
    managed_tests::FakeGUIDepth() = 1;
    Event::Internal_MakeMasterEventCurrent(0);
    // Changes the type alone, so a pass can go on under another event type without clearing the
    // log or touching the mouse position.
    auto setType = [](EventType type)
    { managed_tests::FakeEventOf(Event::get_current()).type = static_cast<int32_t>(type); };
    GUIStyle* none = GUIStyle::get_none();

    setType(EventType::Layout);
    // The second number is the key: the repaint below finds the layout again because it begins
    // with the same 77.
    GUIUtility::BeginGUI(0, 77, 1);
    EXPECT_EQ(RectText(GUILayoutUtility::GetRectForSize(30, 30, 10, 10, none, nullptr)), "0,0,1,1");
    EXPECT_EQ(RectText(GUILayoutUtility::GetRectForSize(50, 50, 20, 20, none, nullptr)), "0,0,1,1");
    EXPECT_EQ(RectText(GUILayoutUtility::GetLastRect()), "0,0,1,1");
    GUIUtility::EndGUI(1);

    setType(EventType::Repaint);
    GUIUtility::BeginGUI(0, 77, 1);
    EXPECT_EQ(RectText(GUILayoutUtility::GetRectForSize(30, 30, 10, 10, none, nullptr)), "0,0,30,10");
    // A used event gets the placeholder and leaves the cursor where it is, so the repaint that
    // follows still receives the second rectangle and not an error.
    setType(EventType::Used);
    EXPECT_EQ(RectText(GUILayoutUtility::GetRectForSize(50, 50, 20, 20, none, nullptr)),
              "0,0,1,1"); // consumes nothing
    setType(EventType::Repaint);
    EXPECT_EQ(RectText(GUILayoutUtility::GetRectForSize(50, 50, 20, 20, none, nullptr)), "0,10,50,20");
    EXPECT_EQ(RectText(GUILayoutUtility::GetLastRect()), "0,10,50,20");
    // One control more than the layout event had ends the pass with an error.
    EXPECT_EQ(
        managed_tests::RaisedClass([&] { GUILayoutUtility::GetRectForSize(5, 5, 5, 5, none, nullptr); }),
        "ArgumentException");
    GUIUtility::EndGUI(1);

    // A full-screen layout gives the top level the whole screen width.
    setType(EventType::Layout);
    // A new id starts a fresh layout, with no trace of the elements collected under 77.
    GUIUtility::BeginGUI(0, 78, 1);
    GUILayoutUtility::GetRectForSize(30, 30, 10, 10, none, nullptr);
    GUIUtility::EndGUI(2);
    // The width comes from the screen that the hooks report, at one pixel per point, not from the
    // 30 wide element.
    EXPECT_EQ(GUILayoutUtility::s_CurrentState->topLevel->rect.width, 640.0f);
    managed_tests::FakeGUIDepth() = 0;
}

TEST_F(GUILayout, AnAreaGetsExactlyTheSizeItsOptionsFixed)
{
    managed_tests::RecordingApplicationHooks hooks;
    managed_tests::FakeGUIDepth() = 1;
    Event::Internal_MakeMasterEventCurrent(0);
    managed_tests::FakeEventOf(Event::get_current()).type = static_cast<int32_t>(EventType::Layout);
    GUIUtility::BeginGUI(0, 79, 1);
    GUILayoutBlock* area =
        GUILayoutUtility::BeginLayoutArea(GUIStyle::get_none(), pravik::Typeof<GUILayoutBlock>());
    // Only the position is set here; the size of 0 x 0 is replaced when the pass ends.
    area->rect = Rect(20, 30, 0, 0);
    area->ApplyOptions(pravik::Array<GUILayoutOption*>::New(
        {Option(GUILayoutOptionKind::FixedWidth, 120), Option(GUILayoutOptionKind::FixedHeight, 40)}));
    // May grow to a width of 500, but the area's fixed 120 x 40 decides and the content does not
    // widen it.
    GUILayoutUtility::GetRectForSize(10, 500, 10, 10, GUIStyle::get_none(), nullptr);
    GUILayoutUtility::EndLayoutGroup();
    GUIUtility::EndGUI(1);
    EXPECT_EQ(RectText(area->rect), "20,30,120,40");
    // The type asked for must be a layout block; GUIStyle is not one and is turned down with an
    // exception.
    EXPECT_EQ(
        managed_tests::RaisedClass([] { GUILayoutUtility::CreateBlockOfType(pravik::Typeof<GUIStyle>()); }),
        "ArgumentException");
    managed_tests::FakeGUIDepth() = 0;
}

// Lays a space above a row that has an expanding space at either end, then repeats the same calls
// in a repaint to read the positions back.
TEST_F(GUILayout, SpacesTakeTheBlocksAxisAndExpandingOnesShareTheSpareRoom)
{
    managed_tests::RecordingApplicationHooks hooks;
    managed_tests::FakeGUIDepth() = 1;
    Event::Internal_MakeMasterEventCurrent(0);
    auto setType = [](EventType type)
    { managed_tests::FakeEventOf(Event::get_current()).type = static_cast<int32_t>(type); };
    GUIStyle* none = GUIStyle::get_none();

    setType(EventType::Layout);
    GUIUtility::BeginGUI(0, 91, 1);
    // The enclosing block runs downwards, so the 10 becomes a height and the width is left at 0.
    TavroEngine::GUILayout::Space(10);
    TavroEngine::GUILayout::BeginHorizontal(
        pravik::Array<GUILayoutOption*>::New({TavroEngine::GUILayout::Width(200)}));
    TavroEngine::GUILayout::ExpandingSpace();
    GUILayoutUtility::GetRect(20, 20, none, nullptr);
    TavroEngine::GUILayout::ExpandingSpace();
    TavroEngine::GUILayout::EndHorizontal();
    // Picked up while the pass is open and read after EndGUI, which has by then given the elements
    // their rectangles.
    GUILayoutBlock* top = GUILayoutUtility::s_CurrentState->topLevel;
    GUIUtility::EndGUI(1);

    GUILayoutElement* space = top->elements->get_Item(0);
    EXPECT_EQ(space->get_style(), GUILayoutUtility::get_spacerStyle());
    EXPECT_EQ(space->maxWidth, 0.0f);
    EXPECT_EQ(space->minHeight, 10.0f);
    EXPECT_EQ(space->maxHeight, 10.0f);
    auto* row = static_cast<GUILayoutBlock*>(top->elements->get_Item(1));
    EXPECT_EQ(row->rect.y, 10.0f);
    // The row is 200 wide and the element takes 20. The other 180 is split evenly, so the element
    // starts at 90.
    EXPECT_EQ(RectText(row->elements->get_Item(1)->rect), "90,10,20,20"); // centred by the two spaces

    setType(EventType::Repaint);
    // The repaint must make the same layout calls in the same order, spaces included, because the
    // rectangles are handed out by position in the list.
    GUIUtility::BeginGUI(0, 91, 1);
    TavroEngine::GUILayout::Space(10);
    TavroEngine::GUILayout::BeginHorizontal(
        pravik::Array<GUILayoutOption*>::New({TavroEngine::GUILayout::Width(200)}));
    TavroEngine::GUILayout::ExpandingSpace();
    EXPECT_EQ(RectText(GUILayoutUtility::GetRect(20, 20, none, nullptr)), "90,10,20,20");
    TavroEngine::GUILayout::ExpandingSpace();
    TavroEngine::GUILayout::EndHorizontal();
    GUIUtility::EndGUI(1);
    // The option carries an int32_t and not a bool, 0 for no stretching; unboxing it as another
    // type would raise.
    EXPECT_EQ(pravik::Unbox<int32_t>(TavroEngine::GUILayout::ExpandWidth(false)->value), 0);
    managed_tests::FakeGUIDepth() = 0;
}

TEST_F(GUIControls, TheCursorShowsOnlyInRepaintsAndAlwaysAtFlashSpeedZero)
{
    GUISkin* skin = pravik::New<GUISkin>();
    // Speed 0 turns the blinking off, so the result does not hang on the time at which the test
    // runs.
    skin->get_settings()->cursorFlashSpeed = 0.0f;
    // The drawing takes its cursor settings from this static field, which outlives the test and is
    // therefore cleared on its last line.
    GUI::s_Skin = skin;
    GUIContent* content = GUIContent::TempText(System::String::New("t"));
    SetEvent(EventType::MouseDown, 5, 5);
    style->DrawCursor(Rect(0, 0, 20, 10), content, 7, 3);
    EXPECT_TRUE(g_Calls.empty());
    SetEvent(EventType::Repaint, 5, 5);
    style->DrawCursor(Rect(0, 0, 20, 10), content, 7, 3);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"DrawCursor 0,0,20,10 3 alpha 1"}));

    // The same id as the control drawn below, which gives "active". "focus" comes from the
    // keyboard control, also 7, and "hover" from the mouse at 5,5 inside the 20 x 10 area.
    g_Hot = 7;
    SetEvent(EventType::MouseMove, 5, 5); // the selection draws in every event
    style->DrawWithTextSelection(Rect(0, 0, 20, 10), content, 7, 1, 4);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"DrawSelection 1-4 hover active focus alpha 1"}));
    GUI::s_Skin = nullptr;
}

TEST_F(GUILayout, AGridElementsLimitsFollowFromItsButtonsAndMargins)
{
    auto* contents = pravik::Array<GUIContent*>::New(5);
    for (uint32_t i = 0; i < 5; ++i)
        contents->Data()[i] = pravik::New<GUIContent>(System::String::New("c"));
    // Build the style first, then fill in its fixed size: g_LastStyle refers to it only until the
    // next style is created.
    GUIStyle* fixed = Style(4);
    g_LastStyle->fixedWidth = 30.0f;
    g_LastStyle->fixedHeight = 20.0f;
    GUIGridElement* grid = pravik::New<GUIGridElement>(contents, 2, fixed, nullptr);
    EXPECT_EQ(grid->Rows(), 3);       // five cells in two columns
    EXPECT_EQ(grid->minWidth, 64.0f); // one gap of 4 and two buttons of 30
    EXPECT_EQ(grid->maxWidth, 64.0f);
    EXPECT_EQ(grid->minHeight, 68.0f); // two gaps of 4 and three rows of 20

    // Without a fixed size the buttons take the measured 12 x 8: two of them and a gap of 4 give
    // 28, three rows and two gaps give 32.
    GUIGridElement* measured = pravik::New<GUIGridElement>(contents, 2, Style(4), nullptr);
    EXPECT_EQ(measured->minWidth, 28.0f); // the contents measure 12 x 8
    EXPECT_EQ(measured->maxWidth, 28.0f);
    EXPECT_EQ(measured->minHeight, 32.0f);
    EXPECT_EQ(measured->maxHeight, 32.0f); // the maximum height is raised to the buttons' minimum
}
// The blocks read margins and paddings from what a style keeps of them; every
// way of changing a style's offsets must reach the next sizing.
TEST_F(GUILayout, SizingSeesEveryChangeOfAStylesOffsets)
{
    GUIStyle* child = Style(4);
    // Kept for the write near the end, when g_LastStyle may belong to another style.
    FakeStyle* record = g_LastStyle;
    GUILayoutBlock* block = Horizontal();
    block->Add(Element(10, 10, child));
    block->Add(Element(10, 10, child));
    block->CalcWidth();
    EXPECT_EQ(block->childMinWidth, 24.0f);

    // The gap is the larger of the first child's right margin (4) and the second's left (6), so
    // the sum grows from 24 to 26.
    child->get_margin()->set_left(6); // through the style's own offset
    block->CalcWidth();
    EXPECT_EQ(block->childMinWidth, 26.0f);
    EXPECT_EQ(block->get_margin()->get_left(), 6);

    RectOffset* wide = pravik::New<RectOffset>();
    wide->set_left(8);
    wide->set_right(8);
    child->set_margin(wide); // copied into the style
    block->CalcWidth();
    EXPECT_EQ(block->childMinWidth, 28.0f);
    wide->set_left(20); // the copy does not follow its source
    block->CalcWidth();
    EXPECT_EQ(block->childMinWidth, 28.0f);

    record->offsets[1] = {1, 1, 1, 1}; // the loader writes the record, then tells the style
    // Writing to the record goes past the setters, so the style has to be told; what it keeps of
    // its offsets is renewed by this call.
    child->InternalOnAfterDeserialize();
    block->CalcWidth();
    EXPECT_EQ(block->childMinWidth, 21.0f);

    GUIStyle* padded = Style(0, {2, 2, 2, 2});
    GUILayoutBlock* inner = Horizontal();
    inner->set_style(padded);
    inner->Add(Element(10, 10, child));
    inner->Add(Element(10, 10, child));
    inner->CalcWidth();
    EXPECT_EQ(inner->minWidth, 25.0f); // 21 and the larger of padding and margin on each side
    // The right side now adds 7 in place of 2: 2 + 21 + 7 = 30.
    padded->get_padding()->set_right(7);
    inner->minWidth = 0.0f; // the minimum only grows
    inner->CalcWidth();
    EXPECT_EQ(inner->minWidth, 30.0f);
    inner->SetHorizontal(0, 30);
    EXPECT_EQ(inner->elements->get_Item(0)->rect.x, 2.0f);
    // Left padding 2, the first element's 10 and a gap of 1 put the second element at 13.
    EXPECT_EQ(inner->elements->get_Item(1)->rect.x, 13.0f);
}

// Positions and widths round half to even on both sides of zero, keep the
// sign of a zero, and leave whole numbers beyond float's fractions alone.
TEST_F(GUILayout, PositionsRoundHalfToEvenOnBothSidesOfZero)
{
    // The expected value carries its sign, also for zero, so -0.4 is paired with -0.0.
    struct Case
    {
        float x;
        float rounded;
    };
    // The odd values sit where shortcuts go wrong. Adding 0.5 and cutting off turns 0.49999997
    // into 1 and moves 8388609 to 8388610, as a float of that size has no halves; -1e30 does not
    // fit an integer type; 4194304.5 is the tie near the top of the range that still has halves.
    const Case cases[] = {{12.5f, 12.0f},          {13.5f, 14.0f},           {-12.5f, -12.0f},
                          {-13.5f, -14.0f},        {0.49999997f, 0.0f},      {-0.4f, -0.0f},
                          {2.5000002f, 3.0f},      {8388609.0f, 8388609.0f}, {-1e30f, -1e30f},
                          {4194304.5f, 4194304.0f}};
    GUILayoutBlock* block = Horizontal();
    GUILayoutElement* element = Element(20, 20, nullptr);
    block->Add(element);
    block->CalcWidth();
    for (const Case& c : cases)
    {
        block->SetHorizontal(c.x, 100);
        EXPECT_EQ(element->rect.x, c.rounded) << c.x;
        // Comparing with == takes 0.0 and -0.0 as equal, so the sign bit is checked by itself.
        EXPECT_EQ(std::signbit(element->rect.x), std::signbit(c.rounded)) << c.x;
    }
}

// Children of one style are sized and placed with one read of its margins;
// a block whose children each have a style of their own, with the same
// offsets, reads them child by child. The two must agree to the bit, in
// both directions, with and without the parent's padding, wherever another
// style, a spacer or a nested block breaks the run, and in frames narrower
// than the minimum, between the limits and wider than the maximum.
TEST_F(GUILayout, ChildrenOfOneStyleLayOutAsChildrenOfEqualStylesDo)
{
    // The four edges differ from one another, so mixing up left and right or top and bottom would
    // change the result.
    const RectOffsetRecord marginA{3, 5, 2, 7};
    const RectOffsetRecord marginB{6, 1, 4, 0};
    // Builds a new style at each call. This gives the second layout its separate styles with equal
    // offsets.
    auto styleWith = [](RectOffsetRecord margin)
    {
        GUIStyle* style = pravik::New<GUIStyle>();
        g_LastStyle->offsets[1] = margin;
        return style;
    };
    GUIStyle* sharedA = styleWith(marginA);
    GUIStyle* sharedB = styleWith(marginB);
    GUIStyle* padding = Style(0, {4, 1, 3, 2});
    // Limits with fractions, so that positions and sizes round.
    struct Child
    {
        char kind; // 'a', 'b': an element of that margin; 's': a spacer; 'n': a nested block of two 'a'
        float least;
        float most;
        int32_t stretch;
    };
    // Runs of 'a' are broken in turn by another style, a spacer and a nested block, and each break
    // is followed by 'a' again, so the start and the end of a run are both covered.
    const Child children[] = {{'a', 7.3f, 12.9f, 0}, {'a', 8.25f, 8.25f, 0}, {'a', 5.5f, 20.1f, 1},
                              {'b', 6.6f, 9.4f, 0},  {'a', 7.3f, 12.9f, 0},  {'s', 3.0f, 3.0f, 0},
                              {'a', 1.5f, 2.5f, 2},  {'a', 4.75f, 9.0f, 0},  {'n', 0.0f, 0.0f, 0},
                              {'a', 7.3f, 12.9f, 0}, {'a', 0.5f, 30.5f, 1}};
    // Builds the same tree with shared or separate styles. It appends the elements to placed in
    // the order it makes them, so entry i of one list matches entry i of the other.
    auto build = [&](bool shareStyles, bool vertical, bool padded, std::vector<GUILayoutElement*>& placed)
    {
        auto element = [&](char kind, float least, float most, int32_t stretch)
        {
            // The spacer style is the same object in both trees, since a block knows a spacer by
            // its style.
            GUIStyle* style = kind == 's'   ? GUILayoutBlock::get_spacerStyle()
                              : shareStyles ? (kind == 'a' ? sharedA : sharedB)
                                            : styleWith(kind == 'a' ? marginA : marginB);
            auto* e = pravik::New<GUILayoutElement>(least, most, least * 0.5f, most * 0.75f, style);
            e->stretchWidth = e->stretchHeight = stretch;
            placed.push_back(e);
            return e;
        };
        GUILayoutBlock* block = pravik::New<GUILayoutBlock>();
        block->isVertical = vertical;
        if (padded)
            block->set_style(padding);
        for (const Child& c : children)
        {
            if (c.kind != 'n')
            {
                block->Add(element(c.kind, c.least, c.most, c.stretch));
                continue;
            }
            GUILayoutBlock* nested = pravik::New<GUILayoutBlock>();
            // The nested block runs across its parent's direction, so both directions are computed
            // within one tree.
            nested->isVertical = !vertical;
            nested->Add(element('a', 2.2f, 6.8f, 0));
            nested->Add(element('a', 3.1f, 3.9f, 1));
            placed.push_back(nested);
            block->Add(nested);
        }
        return block;
    };
    for (bool vertical : {false, true})
        for (bool padded : {false, true})
            for (float frame : {20.0f, 131.7f, 400.0f})
            {
                std::vector<GUILayoutElement*> shared;
                std::vector<GUILayoutElement*> own;
                // New trees for each combination: a block keeps what a pass leaves in it, such as
                // a grown minimum, and would carry it into the next frame size.
                GUILayoutBlock* a = build(true, vertical, padded, shared);
                GUILayoutBlock* b = build(false, vertical, padded, own);
                // Widths are calculated and placed before the heights are calculated, because a
                // height may depend on the width an element was given.
                for (GUILayoutBlock* block : {a, b})
                {
                    block->CalcWidth();
                    block->SetHorizontal(2.5f, frame);
                    block->CalcHeight();
                    block->SetVertical(-1.5f, frame * 0.5f);
                }
                SCOPED_TRACE(testing::Message()
                             << "vertical " << vertical << ", padded " << padded << ", frame " << frame);
                EXPECT_EQ(RectText(a->rect), RectText(b->rect));
                EXPECT_EQ(a->childMinWidth, b->childMinWidth);
                EXPECT_EQ(a->childMaxWidth, b->childMaxWidth);
                EXPECT_EQ(a->childMinHeight, b->childMinHeight);
                EXPECT_EQ(a->childMaxHeight, b->childMaxHeight);
                EXPECT_EQ(a->stretchableCountX, b->stretchableCountX);
                EXPECT_EQ(a->stretchableCountY, b->stretchableCountY);
                EXPECT_EQ(a->get_margin()->get_left(), b->get_margin()->get_left());
                EXPECT_EQ(a->get_margin()->get_bottom(), b->get_margin()->get_bottom());
                // Stops the test here if the lists differ in length, as the loop below indexes
                // both with one counter.
                ASSERT_EQ(shared.size(), own.size());
                for (size_t i = 0; i < shared.size(); ++i)
                {
                    const Rect& x = shared[i]->rect;
                    const Rect& y = own[i]->rect;
                    // Bit for bit, so that a rounding difference shows.
                    EXPECT_EQ(std::memcmp(&x, &y, sizeof(Rect)), 0)
                        << "child " << i << ": " << RectText(x) << " against " << RectText(y);
                    EXPECT_EQ(shared[i]->minWidth, own[i]->minWidth) << i;
                    EXPECT_EQ(shared[i]->maxHeight, own[i]->maxHeight) << i;
                }
            }
}

// Layouts drawn from a fixed sequence of numbers: blocks of either direction
// nested three deep, with and without styles of their own (margins, paddings,
// fixed sizes, stretching), options and spacing, spacers, grids and scroll
// views, each sized and placed in three frames one after the other (so that
// what a pass leaves in a block, such as a grown minimum or stretch, is read by
// the next). Every number each element ends with is folded into one digest per
// layout, and the digests are those of the layout code as first written: a
// change of the code's shape must leave every bit where it was.
class GUILayoutDigests : public GUILayout
{
protected:
    // A linear congruential sequence: the same layouts on every machine.
    uint32_t Next(uint32_t below)
    {
        // The product wraps modulo 2^32, which is well defined for uint32_t. The result drops the
        // low 8 bits, since the low bits of such a sequence repeat after few steps. The bound must
        // not be 0.
        m_Seed = m_Seed * 1664525u + 1013904223u;
        return (m_Seed >> 8) % below;
    }
    float Length()
    {
        // Mixes zero, whole numbers, an exact quarter and values a float cannot hold exactly, so
        // that rounding takes part. The count must agree with the 9 below.
        const float lengths[] = {0.0f, 4.0f, 7.3f, 8.25f, 10.0f, 12.9f, 20.1f, 31.5f, 64.0f};
        return lengths[Next(9)];
    }
    // Gives no style in a third of the cases. Otherwise it builds styles until there are six and
    // from then on mostly reuses one, so neighbours often share a style. Each Next moves the
    // sequence on: one draw more or less changes the rest of the layout and with it the digest.
    GUIStyle* RandomStyle()
    {
        if (Next(3) == 0)
            return GUIStyle::get_none();
        if (m_Styles.size() < 6 || Next(3) == 0)
        {
            GUIStyle* style = pravik::New<GUIStyle>();
            auto edge = [&] { return static_cast<int32_t>(Next(7)); };
            // The calls in a braced list run from left to right, so the edges take their numbers
            // in a fixed order.
            g_LastStyle->offsets[1] = {edge(), edge(), edge(), edge()};
            if (Next(2) == 0)
                g_LastStyle->offsets[2] = {edge(), edge(), edge(), edge()};
            g_LastStyle->fixedWidth = Next(6) == 0 ? 40.0f : 0.0f;
            g_LastStyle->fixedHeight = Next(6) == 0 ? 12.5f : 0.0f;
            g_LastStyle->stretchWidth = Next(3) == 0;
            g_LastStyle->stretchHeight = Next(3) == 0;
            m_Styles.push_back(style);
            return style;
        }
        return m_Styles[Next(static_cast<uint32_t>(m_Styles.size()))];
    }
    pravik::Array<GUILayoutOption*>* RandomOptions()
    {
        // In two cases of three the result is null, which differs from an empty array: a null
        // leaves an element's limits unrepaired.
        if (Next(3) != 0)
            return nullptr;
        uint32_t count = 1 + Next(2);
        auto* options = pravik::Array<GUILayoutOption*>::New(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const GUILayoutOptionKind kinds[] = {
                GUILayoutOptionKind::FixedWidth,   GUILayoutOptionKind::FixedHeight,
                GUILayoutOptionKind::MinWidth,     GUILayoutOptionKind::MaxWidth,
                GUILayoutOptionKind::MinHeight,    GUILayoutOptionKind::MaxHeight,
                GUILayoutOptionKind::StretchWidth, GUILayoutOptionKind::StretchHeight,
                GUILayoutOptionKind::Spacing};
            GUILayoutOptionKind kind = kinds[Next(9)];
            // The kinds from StretchWidth onwards expect a boxed int32_t and the earlier ones a
            // boxed float. The comparison relies on the order of the enumeration; a value boxed as
            // the wrong type raises an invalid cast.
            pravik::Object* value = kind >= GUILayoutOptionKind::StretchWidth
                                        ? static_cast<pravik::Object*>(pravik::Box(int32_t(Next(3))))
                                        : static_cast<pravik::Object*>(pravik::Box(Length() * 2.0f));
            options->Data()[i] = pravik::New<GUILayoutOption>(kind, value);
        }
        return options;
    }
    GUILayoutElement* RandomElement(int depth)
    {
        // Below depth 3 all ten kinds can come up; at depth 3 the draw stops at 6, which leaves
        // only leaves and so ends the recursion.
        uint32_t kind = Next(depth < 3 ? 10 : 7);
        if (kind == 0)
        {
            GUILayoutElement* spacer = pravik::New<GUILayoutElement>(Length(), 0.0f, Length(), 0.0f,
                                                                     GUILayoutBlock::get_spacerStyle());
            // A spacer has a fixed extent, so its maximum is set to whatever minimum was drawn.
            spacer->maxWidth = spacer->minWidth;
            spacer->maxHeight = spacer->minHeight;
            spacer->stretchWidth = spacer->stretchHeight = static_cast<int32_t>(Next(2));
            return spacer;
        }
        if (kind == 1)
        {
            uint32_t cells = 1 + Next(5);
            auto* contents = pravik::Array<GUIContent*>::New(cells);
            for (uint32_t i = 0; i < cells; ++i)
                contents->Data()[i] = pravik::New<GUIContent>(System::String::New("c"));
            GUIStyle* style = RandomStyle();
            // A grid gets a real style with a margin of 1 when the draw gave none. That style does
            // not enter the pool of styles to reuse.
            return pravik::New<GUIGridElement>(contents, static_cast<int32_t>(1 + Next(3)),
                                               style == GUIStyle::get_none() ? Style(1) : style,
                                               RandomOptions());
        }
        if (kind < 7)
        {
            // The minimum is kept in a variable because the maximum is that number plus another
            // length, and so is not below it.
            float minWidth = Length();
            float minHeight = Length();
            GUILayoutElement* element =
                pravik::New<GUILayoutElement>(minWidth, minWidth + Length(), minHeight, minHeight + Length(),
                                              RandomStyle(), RandomOptions());
            if (Next(3) == 0)
                element->stretchWidth = static_cast<int32_t>(Next(3));
            if (Next(3) == 0)
                element->stretchHeight = static_cast<int32_t>(Next(3));
            return element;
        }
        GUILayoutBlock* block;
        if (kind == 9)
        {
            auto* view = pravik::New<GUIScrollLayoutBlock>();
            view->resetCoordinates = true;
            view->allowHorizontalScroll = Next(3) != 0;
            view->allowVerticalScroll = Next(3) != 0;
            view->horizontalScrollbar = Style(2);
            // Belongs to the horizontal bar's style from the line before; the vertical bar's style
            // built next moves g_LastStyle on.
            g_LastStyle->fixedHeight = 10.0f;
            view->verticalScrollbar = Style(1);
            g_LastStyle->fixedWidth = 8.0f;
            view->needsVerticalScrollbar = Next(4) == 0;
            block = view;
        }
        else
        {
            block = pravik::New<GUILayoutBlock>();
        }
        block->isVertical = Next(2) == 0;
        // A scroll view has the flag already, so the right-hand side is not evaluated and no
        // number is drawn for it.
        block->resetCoordinates = block->resetCoordinates || Next(5) == 0;
        if (Next(2) == 0)
            block->set_style(RandomStyle());
        block->ApplyOptions(RandomOptions());
        if (Next(4) == 0)
            block->spacing = Length() * 0.5f;
        // May be 0, so empty blocks, whose size is their padding alone, occur too.
        uint32_t count = Next(7);
        for (uint32_t i = 0; i < count; ++i)
            block->Add(RandomElement(depth + 1));
        return block;
    }
    // FNV-1a over the bits of every number an element and its children hold.
    static void Fold(uint64_t& digest, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            digest = (digest ^ bytes[i]) * 1099511628211ull;
    }
    // Folds the element first, then what only blocks and scroll views have, then the children from
    // first to last. The digests depend on this order and on the order within the arrays, so
    // neither can change without new expected values.
    static void Digest(uint64_t& digest, GUILayoutElement* element)
    {
        const float limits[] = {element->minWidth, element->maxWidth, element->minHeight, element->maxHeight};
        const int32_t stretch[] = {element->stretchWidth, element->stretchHeight};
        Fold(digest, &element->rect, sizeof(Rect));
        Fold(digest, limits, sizeof(limits));
        Fold(digest, stretch, sizeof(stretch));
        // Gives null for an element that is not a block, which ends the recursion at the leaves.
        auto* block = pravik::As<GUILayoutBlock>(element);
        if (block == nullptr)
            return;
        const float children[] = {block->childMinWidth, block->childMaxWidth, block->childMinHeight,
                                  block->childMaxHeight};
        const RectOffsetEdges margin = block->GetMarginEdges();
        const int32_t counts[] = {block->stretchableCountX,
                                  block->stretchableCountY,
                                  margin.left,
                                  margin.right,
                                  margin.top,
                                  margin.bottom};
        Fold(digest, children, sizeof(children));
        Fold(digest, counts, sizeof(counts));
        if (auto* view = pravik::As<GUIScrollLayoutBlock>(element))
        {
            const float client[] = {view->calcMinWidth,  view->calcMaxWidth, view->calcMinHeight,
                                    view->calcMaxHeight, view->clientWidth,  view->clientHeight};
            // Folded together with the sizes, so a scrollbar that appears without changing a size
            // is still noticed.
            const bool bars[] = {view->needsHorizontalScrollbar, view->needsVerticalScrollbar};
            Fold(digest, client, sizeof(client));
            Fold(digest, bars, sizeof(bars));
        }
        for (int32_t i = 0; i < block->elements->get_Count(); ++i)
            Digest(digest, block->elements->get_Item(i));
    }
    // Starts from the seed and an empty pool of styles, so the result depends on the seed alone
    // and not on the layouts made before.
    uint64_t LayOut(uint32_t seed)
    {
        m_Seed = seed;
        m_Styles.clear();
        GUILayoutBlock* root = pravik::New<GUILayoutBlock>();
        root->isVertical = Next(2) == 0;
        if (Next(2) == 0)
            root->set_style(RandomStyle());
        uint32_t count = 2 + Next(6);
        for (uint32_t i = 0; i < count; ++i)
            root->Add(RandomElement(1));
        uint64_t digest = 14695981039346656037ull;
        // A frame smaller than most content, a middling one and a large one. Two of the starts end
        // in a half, so the rounding of positions is used as well.
        const Rect frames[] = {
            {2.5f, -1.5f, 15.5f, 12.0f}, {0.0f, 3.0f, 133.3f, 97.7f}, {-4.0f, 0.5f, 600.0f, 450.0f}};
        for (const Rect& frame : frames)
        {
            // The same tree is laid out again without a reset. The order is fixed: the heights may
            // read the widths just placed, and the next frame reads what this one left.
            root->CalcWidth();
            root->SetHorizontal(frame.x, frame.width);
            root->CalcHeight();
            root->SetVertical(frame.y, frame.height);
            // Taken after each frame into one running value, so a difference in an early frame
            // shows even if the last frame comes out the same.
            Digest(digest, root);
        }
        return digest;
    }
    uint32_t m_Seed = 0;
    std::vector<GUIStyle*> m_Styles;
};

TEST_F(GUILayoutDigests, EveryLayoutEndsWithTheNumbersItFirstHad)
{
    struct Case
    {
        uint32_t seed;
        uint64_t digest;
    };
    // Each row stands for itself, so a failing seed can be laid out alone to find the number that
    // moved.
    const Case cases[] = {
        {1u, 0xa6408c6e4d061ef5ull},  {2u, 0x49c92efdb31a1739ull},  {3u, 0xf6a6c928c173071cull},
        {4u, 0xed3937ea9f96bf1full},  {5u, 0xe53bd37dd73d072bull},  {6u, 0x089893f63f7da41full},
        {7u, 0x4e89744302e18105ull},  {8u, 0xb34a25ffd67004deull},  {9u, 0x41af66b7399632a1ull},
        {10u, 0x46af110de785c008ull}, {11u, 0x683030d008b2ae7eull}, {12u, 0xdf1929153298212bull},
        {13u, 0x178273760a16a16eull}, {14u, 0xcfafcf51b4bb7008ull}, {15u, 0xf2caf73c18b6bbaaull},
        {16u, 0x05375ff3b923eaf3ull}, {17u, 0xaf41ac6ba1b19087ull}, {18u, 0x2a9a9906f99d703cull},
        {19u, 0xfff244c00c5a6bafull}, {20u, 0x6aa3ae60c39869acull}, {21u, 0x20d0f5aed85313c6ull},
        {22u, 0x8945dd4175be3af8ull}, {23u, 0x860949388818a9b6ull}, {24u, 0x93cc0d19c1952186ull},
        {25u, 0xa4bb2af254391ebbull}, {26u, 0xf64ba0cc0f8dafb8ull}, {27u, 0x9fe20ebd0ec11e4dull},
        {28u, 0xc110cd2f3dc4a525ull}, {29u, 0xb581d5ed6c8bd3afull}, {30u, 0xd76910c6f4605677ull},
        {31u, 0x89d3244fbace16f0ull}, {32u, 0xcca7557d512efc59ull}, {33u, 0x5082af39cb71fc25ull},
        {34u, 0x5329bfca2074ecddull}, {35u, 0xe153e3ad45e4272bull}, {36u, 0xb3af0d5ef7fa9fa2ull},
        {37u, 0x43e9e60222e78b60ull}, {38u, 0x9d344167c44d2698ull}, {39u, 0xfc21886238025a85ull},
        {40u, 0x51bcfd83e48d4eb4ull}, {41u, 0xa3f046c63550ee06ull}, {42u, 0x8875393488d792faull},
        {43u, 0xd90bacd20f3e7436ull}, {44u, 0x98ef5a3553429b18ull}, {45u, 0x5cef7ac1e63873beull},
        {46u, 0x57aa803387b86e55ull}, {47u, 0x2ceeb743d5a9cf2bull}, {48u, 0xdb12993b111421aeull},
        {49u, 0x8521d778c469fb7eull}, {50u, 0x01821f479d40496aull}, {51u, 0x2ffc26b9e0cea370ull},
        {52u, 0xafe936a1c40b91f4ull}, {53u, 0x80393d367f5887b8ull}, {54u, 0x3319aa05ff9c6bd1ull},
        {55u, 0xb4d5efb85378d989ull}, {56u, 0xb31464c9c1a97f1cull}, {57u, 0x866f5b7e3fe50961ull},
        {58u, 0x0a36b4d757a31912ull}, {59u, 0x0d9fa3285a2337eeull}, {60u, 0x77ac6137e50d8b18ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayOut(c.seed), c.digest) << "layout " << c.seed;
}

// A scroll view's block: content of 200 x 100 (a vertical block of one
// 200..300 wide element) in frames of several sizes, with scrollbars 10 wide
// or high and a margin of 2.
class GUIScrollLayout : public GUILayout
{
protected:
    // Builds a view in which both directions may scroll. It also replaces the content member, so
    // after a second call content belongs to the newer view.
    GUIScrollLayoutBlock* View(bool alwaysVertical = false)
    {
        GUIScrollLayoutBlock* view = pravik::New<GUIScrollLayoutBlock>();
        view->resetCoordinates = true;
        view->stretchWidth = view->stretchHeight = 1;
        view->horizontalScrollbar = Style(2);
        // Must come before the vertical bar's style is built, as g_LastStyle then means that one.
        g_LastStyle->fixedHeight = 10.0f;
        view->verticalScrollbar = Style(2);
        g_LastStyle->fixedWidth = 10.0f;
        // Set before the first layout, this makes the bar show even when the content fits.
        view->needsVerticalScrollbar = alwaysVertical;
        content = pravik::New<GUILayoutElement>(200.0f, 300.0f, 100.0f, 100.0f, nullptr);
        view->Add(content);
        return view;
    }
    // Runs the four steps in the order a pass does. Whether the vertical bar is needed is known
    // only in the last one, which is why the width can be redone there.
    static void Layout(GUIScrollLayoutBlock* view, float width, float height)
    {
        view->CalcWidth();
        view->SetHorizontal(0, width);
        view->CalcHeight();
        view->SetVertical(0, height);
    }
    GUILayoutElement* content = nullptr;
};

TEST_F(GUIScrollLayout, AViewAsksForLittleAndKeepsWhatOptionsFixed)
{
    GUIScrollLayoutBlock* view = View();
    view->CalcWidth();
    // A view that scrolls can be far smaller than its content, so it asks for 32 and not 200. The
    // content's own minimum is kept in calcMinWidth, because SetHorizontal needs it to decide
    // about the bar.
    EXPECT_EQ(view->minWidth, 32.0f);
    EXPECT_EQ(view->maxWidth, 300.0f);
    EXPECT_EQ(view->calcMinWidth, 200.0f);
    EXPECT_EQ(view->stretchWidth, 1);
    view->CalcHeight();
    EXPECT_EQ(view->minHeight, 32.0f);
    EXPECT_EQ(view->maxHeight, 100.0f);

    // Limits given by options win over both the 32 and the content's 100, and they turn the
    // stretching off.
    GUIScrollLayoutBlock* limited = View();
    limited->ApplyOptions(pravik::Array<GUILayoutOption*>::New(
        {Option(GUILayoutOptionKind::MinHeight, 100), Option(GUILayoutOptionKind::MaxHeight, 150)}));
    limited->CalcWidth();
    limited->CalcHeight();
    EXPECT_EQ(limited->minHeight, 100.0f);
    EXPECT_EQ(limited->maxHeight, 150.0f);
    EXPECT_EQ(limited->stretchHeight, 0);

    GUIScrollLayoutBlock* fixed = View();
    fixed->allowHorizontalScroll = false; // without scrolling the content's limits stand
    fixed->CalcWidth();
    EXPECT_EQ(fixed->minWidth, 200.0f);
}

TEST_F(GUIScrollLayout, TheClientAreaFollowsTheFrameAndTheScrollbarsItNeeds)
{
    struct Case
    {
        float width, height;
        bool alwaysVertical;
        bool horizontal;
        float clientWidth, clientHeight;
    };
    // A bar costs its size of 10 and its margin of 2. So 250 leaves 238 and a height of 150 leaves
    // 138, while 205 leaves 193, which is raised to the content's 200 without a horizontal bar
    // being asked for.
    const Case cases[] = {
        {250, 150, false, false, 250, 150}, // everything fits
        {250, 150, true, false, 238, 150},  // the shown vertical bar and its margin take room
        {150, 150, false, true, 200, 138},  // too narrow: the content's minimum and a horizontal bar
        {250, 50, false, false, 238, 100},  // too low: the width redone for the vertical bar
        {205, 50, false, false, 200, 100},  // the redone width is raised to the content's minimum
    };
    for (const Case& c : cases)
    {
        // A fresh view per case, since the scrollbar flags and minimums of the last case would
        // stay in the old one.
        GUIScrollLayoutBlock* view = View(c.alwaysVertical);
        Layout(view, c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(view->needsHorizontalScrollbar, c.horizontal);
        EXPECT_EQ(view->clientWidth, c.clientWidth);
        EXPECT_EQ(view->clientHeight, c.clientHeight);
        EXPECT_EQ(view->rect.width, c.width); // the frame, whatever the client area
        EXPECT_EQ(view->rect.height, c.height);
        EXPECT_EQ(content->rect.x, 0.0f); // laid out from the client area's origin
    }
}

TEST_F(GUIScrollLayout, ANeededScrollbarWithoutAStyleFails)
{
    GUIScrollLayoutBlock* view = View();
    view->horizontalScrollbar = nullptr;
    view->CalcWidth();
    view->SetHorizontal(0, 250); // wide enough: the missing bar is not read
    // The frame of 100 is below the content's 200, so the bar is now needed, yet placing the
    // widths does not read its style. The height of the bar is wanted first in CalcHeight, and
    // there the null raises.
    EXPECT_EQ(managed_tests::RaisedClass([&] { view->SetHorizontal(0, 100); }), "none");
    EXPECT_EQ(managed_tests::RaisedClass([&] { view->CalcHeight(); }), "NullReferenceException");

    // A vertical bar takes away from the width, so here the null style is met already in
    // SetHorizontal.
    GUIScrollLayoutBlock* bare = View(true);
    bare->verticalScrollbar = nullptr;
    bare->CalcWidth();
    EXPECT_EQ(managed_tests::RaisedClass([&] { bare->SetHorizontal(0, 100); }), "NullReferenceException");
}

} // namespace
} // namespace GUIStyleTests
