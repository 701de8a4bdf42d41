/*
 * Calls the GUI natives the way managed code would. Each test finds a function by its full name in
 * a class's binding table, casts it to the signature it needs and checks the effect on the native
 * record, the GUI state or the event queue behind it. The fixture creates the GUI module and
 * empties the event queue around each test, because the queue and the states are reached through
 * global accessors and would carry over. Events and styles live behind a managed object's handle
 * field, so a test that calls Init or InitCopy also calls Cleanup.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/bindings/imgui/IMGUIBindings.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/imgui/GUIManager.h"
#include "runtime/imgui/IMGUIModule.h"
#include "runtime/player/GUIEventManager.h"
#include "runtime/scripting/GUIStyle.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/imgui/GUIAssembly.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace GUIBindingsTests
{
namespace
{
// The native of a binding, by its name in its class's table.
template <class Function> Function Native(ScriptingBindingTable table, const char* name)
{
    // The name must match to the last character, with namespace, class and "::". The cast checks
    // nothing, so Function has to repeat the native's real parameters and return type.
    for (int i = 0; i < table.count; ++i)
        if (std::strcmp(table.entries[i].name, name) == 0)
            return reinterpret_cast<Function>(const_cast<void*>(table.entries[i].function));
    // A non-fatal failure, because gtest's fatal assertions cannot be used in a function that
    // returns a value.
    ADD_FAILURE() << "no binding " << name;
    return nullptr;
}

std::string Text(ScriptingStringPtr string)
{
    // Going through c_str() turns the converter's string type into a plain std::string, which ends
    // at the first zero character.
    return ScriptingStringToStdString(string).c_str();
}

class GUIBindings : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        CreateIMGUIModule();
        // The PopEvent test expects its first pop to find nothing, so events left by an earlier
        // test have to go.
        GetGUIEventManager().ClearEvents();
    }
    void TearDown() override
    {
        // The order is not the reverse of SetUp: the base fixture is torn down while the GUI
        // module still exists, and the module goes last.
        GetGUIEventManager().ClearEvents();
        BehaviourTest::TearDown();
        DestroyIMGUIModule();
    }
    // Builds a managed event and has the Init native put an InputEvent for the given display
    // behind it. The caller has to run the Cleanup native on the result to release that record.
    static ScriptingObjectPtr NewEvent(int32_t display = 0)
    {
        auto* event = reinterpret_cast<ScriptingObjectPtr>(pravik::New<TavroEngine::Event>());
        Native<void (*)(ScriptingObjectPtr, int32_t)>(GetEventBindings(), "TavroEngine.Event::Init")(event,
                                                                                                     display);
        return event;
    }
};

TEST_F(GUIBindings, AFreshEventIsIgnoredAndUseMarksItUsed)
{
    ScriptingObjectPtr event = NewEvent(2);
    const ScriptingBindingTable table = GetEventBindings();
    auto rawType = Native<int32_t (*)(ScriptingObjectPtr)>(table, "TavroEngine.Event::get_rawType");
    EXPECT_EQ(rawType(event), InputEvent::kIgnore);
    EXPECT_EQ(Text(Native<ScriptingStringPtr (*)(ScriptingObjectPtr)>(
                  table, "TavroEngine.Event::get_commandName")(event)),
              "");
    EXPECT_EQ(Native<uint16_t (*)(ScriptingObjectPtr)>(table, "TavroEngine.Event::get_character")(event), 0);
    // The display passed to Init ends up in the native record, which is read here directly and not
    // through a getter.
    EXPECT_EQ(GetHandleReceiver<InputEvent>(event).displayIndex, 2);
    Native<void (*)(ScriptingObjectPtr)>(table, "TavroEngine.Event::Use")(event);
    EXPECT_EQ(rawType(event), InputEvent::kUsed);

    // A second Cleanup finds the field cleared and frees nothing.
    auto cleanup = Native<void (*)(ScriptingObjectPtr)>(table, "TavroEngine.Event::Cleanup");
    cleanup(event);
    EXPECT_EQ(*ScriptingHandleFieldAddress(event), nullptr);
    cleanup(event);
}

TEST_F(GUIBindings, PopEventMovesTheOldestQueuedEventOrLeavesTheRecord)
{
    ScriptingObjectPtr event = NewEvent();
    auto pop = Native<int32_t (*)(ScriptingObjectPtr)>(GetEventBindings(), "TavroEngine.Event::PopEvent");
    // With an empty queue the native answers 0 and the record keeps the ignore type that Init gave
    // it.
    EXPECT_EQ(pop(event), 0);
    EXPECT_EQ(GetHandleReceiver<InputEvent>(event).type, InputEvent::kIgnore);
    InputEvent queued(0);
    queued.type = InputEvent::kKeyDown;
    queued.character = 'q';
    GetGUIEventManager().PushEvent(queued);
    EXPECT_EQ(pop(event), 1);
    // Read back through the same managed object: the pop fills the record that is already there,
    // so the handle stays usable for Cleanup.
    EXPECT_EQ(GetHandleReceiver<InputEvent>(event).character, 'q');
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0);
    Native<void (*)(ScriptingObjectPtr)>(GetEventBindings(), "TavroEngine.Event::Cleanup")(event);
}

TEST_F(GUIBindings, TheCopyBufferIsTheProcessesOwnText)
{
    const ScriptingBindingTable table = GetGUIUtilityBindings();
    // The two bytes \xc3\xa9 form one non-ASCII character in UTF-8, so the round trip also covers
    // the conversion of multi-byte text in both directions.
    Native<void (*)(ScriptingStringPtr)>(table, "TavroEngine.GUIUtility::set_systemCopyBuffer")(
        ScriptingNewString("copied \xc3\xa9"));
    EXPECT_EQ(Text(Native<ScriptingStringPtr (*)()>(table, "TavroEngine.GUIUtility::get_systemCopyBuffer")()),
              "copied \xc3\xa9");
}

TEST_F(GUIBindings, FixedAnswersAndAWindowThatIsNotThere)
{
    EXPECT_EQ(Native<int32_t (*)()>(GetGUIBindings(), "TavroEngine.GUI::get_usePageScrollbars")(), 1);
    EXPECT_EQ(Native<float (*)()>(GetGUISettingsBindings(),
                                  "TavroEngine.GUISettings::Internal_GetCursorFlashSpeed")(),
              2.0f);
    // The rect starts with values other than the default, so the last check proves that the native
    // wrote to it for the unknown window 77 instead of returning early.
    Rectf rect(1.0f, 2.0f, 3.0f, 4.0f);
    Native<void (*)(int32_t, Rectf&)>(GetGUILayoutUtilityBindings(),
                                      "TavroEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect")(
        77, rect);
    EXPECT_EQ(rect, Rectf());
}

TEST_F(GUIBindings, ControlIDsAndFocusGoThroughTheCurrentDisplaysState)
{
    const ScriptingBindingTable table = GetGUIUtilityBindings();
    auto getID = Native<int32_t (*)(int32_t, int32_t)>(table, "TavroEngine.GUIUtility::GetControlID");
    // Outside GUI code each request is fresh.
    const int32_t first = getID(5, 0);
    EXPECT_EQ(getID(5, 0), first + 1);
    Native<void (*)(int32_t)>(table, "TavroEngine.GUIUtility::Internal_SetHotControl")(first);
    EXPECT_EQ(GetGUISharedState().hotControl, first);
    // set_keyboardControl takes no display and goes by the top of the display stack. With 3
    // pushed, the 9 lands in display 3's state and display 0 keeps 0. The hot control above is
    // read from the shared state instead.
    PushDisplayIndex(3);
    Native<void (*)(int32_t)>(table, "TavroEngine.GUIUtility::set_keyboardControl")(9);
    PopDisplayIndex();
    EXPECT_EQ(GetGUIStateForDisplay(3)->keyboardControl, 9);
    EXPECT_EQ(GetGUIStateForDisplay(0)->keyboardControl, 0);
}

TEST_F(GUIBindings, APushedClipRewritesTheCurrentEventsMouse)
{
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    event.type = InputEvent::kMouseDown;
    event.mousePosition[0] = 15.0f;
    event.mousePosition[1] = 20.0f;
    // The mouse has to be in the event before this call, which takes it as the absolute position.
    // The push then gives 15 - 10 = 5 and 20 - 10 = 10, and the pop brings 15 back.
    state.clipState.BeginOnGUI(event);
    Native<void (*)(const Rectf&, const Vector2f&, const Vector2f&, int32_t)>(
        GetGUIClipBindings(), "TavroEngine.GUIClip::INTERNAL_CALL_Push")(
        Rectf(10.0f, 10.0f, 100.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), 0);
    EXPECT_EQ(event.mousePosition[0], 5.0f);
    EXPECT_EQ(event.mousePosition[1], 10.0f);
    Native<void (*)()>(GetGUIClipBindings(), "TavroEngine.GUIClip::Pop")();
    EXPECT_EQ(event.mousePosition[0], 15.0f);
}
} // namespace

namespace
{
TEST_F(GUIBindings, AStyleRecordStartsWithItsDefaultsAndCopiesApart)
{
    const ScriptingBindingTable table = GetGUIStyleBindings();
    auto init = Native<void (*)(ScriptingObjectPtr)>(table, "TavroEngine.GUIStyle::Init");
    auto cleanup = Native<void (*)(ScriptingObjectPtr)>(table, "TavroEngine.GUIStyle::Cleanup");
    auto setName =
        Native<void (*)(ScriptingObjectPtr, ScriptingStringPtr)>(table, "TavroEngine.GUIStyle::set_name");
    auto getName =
        Native<ScriptingStringPtr (*)(ScriptingObjectPtr)>(table, "TavroEngine.GUIStyle::get_name");
    // Event objects serve as hosts for the styles: the style natives reach their record through
    // the handle field, which Event has too.
    ScriptingObjectPtr source = reinterpret_cast<ScriptingObjectPtr>(pravik::New<TavroEngine::Event>());
    ScriptingObjectPtr copy = reinterpret_cast<ScriptingObjectPtr>(pravik::New<TavroEngine::Event>());
    init(source);
    // A reference into the native record, so it shows later changes such as the font below, and it
    // is valid only until cleanup(source).
    const GUIStyle& record = GetHandleReceiver<GUIStyle>(source);
    EXPECT_TRUE(record.m_RichText);
    EXPECT_TRUE(record.m_StretchWidth);
    EXPECT_FALSE(record.m_StretchHeight);
    EXPECT_EQ(record.m_FixedWidth, 0.0f);
    EXPECT_EQ(Text(getName(source)), "");
    // Indices 0 to 7 cover the style's eight states, and each starts with opaque black text.
    // State() is not const, hence the cast.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(const_cast<GUIStyle&>(record).State(i).m_TextColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));

    setName(source, ScriptingNewString("box"));
    Native<void (*)(ScriptingObjectPtr, ScriptingObjectPtr)>(table, "TavroEngine.GUIStyle::InitCopy")(copy,
                                                                                                      source);
    // Renaming the copy after InitCopy shows that the two records share no name: the source must
    // still say "box".
    setName(copy, ScriptingNewString("copy"));
    EXPECT_EQ(Text(getName(source)), "box");
    EXPECT_EQ(Text(getName(copy)), "copy");

    // Indices outside the record are refused, not followed.
    auto statePtr =
        Native<void* (*)(ScriptingObjectPtr, int32_t)>(table, "TavroEngine.GUIStyle::GetStyleStatePtr");
    auto offsetPtr =
        Native<void* (*)(ScriptingObjectPtr, int32_t)>(table, "TavroEngine.GUIStyle::GetRectOffsetPtr");
    // Both natives return addresses inside the record, so the pointers live no longer than it
    // does. State 7 is the last valid index, with 8 and -1 just past either end; for rect offsets,
    // 4 is already refused.
    EXPECT_EQ(statePtr(source, 7), &const_cast<GUIStyle&>(record).m_OnFocused);
    EXPECT_EQ(offsetPtr(source, 2), &record.m_Padding);
    EXPECT_ANY_THROW(statePtr(source, 8));
    EXPECT_ANY_THROW(statePtr(source, -1));
    EXPECT_ANY_THROW(offsetPtr(source, 4));

    // A null font stores 0.
    Native<void (*)(ScriptingObjectPtr, ScriptingObjectPtr)>(table, "TavroEngine.GUIStyle::SetFontInternal")(
        source, nullptr);
    EXPECT_EQ(record.m_Font.m_InstanceID, 0);

    // A second Cleanup finds the field cleared.
    cleanup(source);
    EXPECT_EQ(*ScriptingHandleFieldAddress(source), nullptr);
    cleanup(source);
    // The copy owns a record of its own, which the source's Cleanup did not release.
    cleanup(copy);
}
} // namespace
} // namespace GUIBindingsTests
