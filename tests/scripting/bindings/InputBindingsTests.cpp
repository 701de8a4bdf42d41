// The input natives over hooks of the test's own: the argument rules each
// binding checks before it reads anything, the touch record copied whole,
// and the values handed through unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/math/Vector3f.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/bindings/InputBindingHooks.h"
#include "tests/scripting/bindings/BindingCalls.h"

namespace
{
using KeyCall = int32_t (*)(int32_t);
using GetTouchCall = void (*)(int32_t, void*);

// Keys report the code they were asked for: held for even codes, down for
// codes divisible by 3, up for codes divisible by 5.
class FakeInput : public InputBindingHooks
{
public:
    // The three key queries log the code before answering, so a test can tell from `asked` whether
    // a binding reached the hooks at all, not just what it returned.
    bool GetKey(int32_t code) override
    {
        asked.push_back(code);
        return code % 2 == 0;
    }
    bool GetKeyDown(int32_t code) override
    {
        asked.push_back(code);
        return code % 3 == 0;
    }
    bool GetKeyUp(int32_t code) override
    {
        asked.push_back(code);
        return code % 5 == 0;
    }
    // Names other than "Horizontal" give -2, the empty name included, so an axis read with no name
    // is still visibly a read and cannot be mistaken for a default of 0.
    float GetAxis(const char* name) override { return std::string(name) == "Horizontal" ? 0.5f : -2.0f; }
    Vector2f GetMousePosition() override { return Vector2f(10, 20); }
    // The two escaped bytes are the UTF-8 form of one accented letter, so the text survives only
    // if the conversion to a managed string and back handles multi-byte characters.
    EngineString GetInputString() override { return EngineString("h\xc3\xa9"); }
    void SetCompositionCursorPos(const Vector2f& position) override { cursor = position; }
    void SetIMECompositionMode(int32_t value) override { mode = value; }

    std::vector<int32_t> asked;
    Vector2f cursor;
    // Starts at -1, a value the test does not send, so a setter that never arrives is noticed.
    int32_t mode = -1;
};

// Two touches; the second cannot be read.
class FakeTouches : public TouchBindingHooks
{
public:
    uint32_t GetTouchCount() override { return 2; }
    // Index 1 lies inside the reported count of 2 but fails here, which takes the binding past its
    // range check and into its failure path. For index 0, byte i is set to i + 1, so a skipped or
    // shifted byte shows up in the comparison.
    bool GetTouch(uint32_t index, void* record) override
    {
        if (index == 1)
            return false;
        for (int i = 0; i < kScriptTouchRecordSize; ++i)
            static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>(i + 1);
        return true;
    }
};

// Puts both fakes behind the bindings for one test. The hooks are registered as raw pointers to
// members of the fixture, so they hold only while the fixture lives.
class InputBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetInputBindingHooks(&m_Input);
        SetTouchBindingHooks(&m_Touches);
    }
    void TearDown() override
    {
        // The registration has to be cleared here: the fakes are destroyed with the fixture right
        // after, and a later call would go through a dangling pointer.
        SetInputBindingHooks(nullptr);
        SetTouchBindingHooks(nullptr);
    }
    FakeInput m_Input;
    FakeTouches m_Touches;
};

// Runs each binding against a table of arguments and checks three things: the exception text, the
// returned value and the exact codes the hooks were asked for. A refused argument must leave
// `asked` empty, which shows that the check comes before the read.
TEST_F(InputBindings, KeyCodesAndMouseButtonsOutsideTheirRangesRaiseBeforeAnythingIsRead)
{
    auto getKey = Resolve<KeyCall>("TavroEngine.Input::GetKeyInt(System.Int32)");
    auto getKeyDown = Resolve<KeyCall>("TavroEngine.Input::GetKeyDownInt(System.Int32)");
    auto mouse = Resolve<KeyCall>("TavroEngine.Input::GetMouseButton(System.Int32)");
    auto mouseDown = Resolve<KeyCall>("TavroEngine.Input::GetMouseButtonDown(System.Int32)");
    auto mouseUp = Resolve<KeyCall>("TavroEngine.Input::GetMouseButtonUp(System.Int32)");
    const std::string badKey = "ArgumentException: Invalid KeyCode enum.";
    const std::string badButton = "ArgumentException: Invalid mouse button index.";
    struct Case
    {
        KeyCall call;
        int32_t argument;
        std::string raised;
        int32_t result;   // when nothing is raised
        // Mouse buttons are read as key codes from 323 upwards, so button 0 asks for 323 and
        // button 6 for 329.
        int32_t askedFor; // the key code the hooks see, 0 for none
    };
    // The valid key codes end at 569 and the valid buttons at 6; the rows sit on both sides of
    // those edges. Key 0 is accepted but never reaches the hooks: the fake would call it held,
    // since 0 is even, yet 0 is expected. For the mouse, button 1 becomes 324, which is even and
    // divisible by 3, so it is both held and down; button 2 becomes 325, divisible by 5, so it is
    // up.
    const Case cases[] = {
        {getKey, 0, "", 0, 0},           {getKey, 2, "", 1, 2},        {getKey, 569, "", 0, 569},
        {getKey, 570, badKey, 0, 0},     {getKey, -1, badKey, 0, 0},   {getKey, INT32_MIN, badKey, 0, 0},
        {getKeyDown, 0, "", 0, 0},       {getKeyDown, 3, "", 1, 3},    {getKeyDown, 570, badKey, 0, 0},
        {mouse, 0, "", 0, 323},          {mouse, 1, "", 1, 324},       {mouse, 6, "", 0, 329},
        {mouse, 7, badButton, 0, 0},     {mouse, -1, badButton, 0, 0}, {mouseDown, 1, "", 1, 324},
        {mouseDown, 7, badButton, 0, 0}, {mouseUp, 2, "", 1, 325},     {mouseUp, -7, badButton, 0, 0},
    };
    for (const Case& c : cases)
    {
        m_Input.asked.clear();
        // If the call raises, the assignment in the lambda does not take place and this -1
        // remains, so the result is compared only for cases that raise nothing.
        int32_t result = -1;
        EXPECT_EQ(Raised([&] { result = c.call(c.argument); }), c.raised) << c.argument;
        if (c.raised.empty())
        {
            EXPECT_EQ(result, c.result) << c.argument;
        }
        // Comparing the whole vector also catches a binding that asks twice, not only one that
        // asks for the wrong code.
        EXPECT_EQ(m_Input.asked, c.askedFor != 0 ? std::vector<int32_t>{c.askedFor} : std::vector<int32_t>{})
            << c.argument;
    }
}

TEST_F(InputBindings, GetTouchCopiesTheWholeRecordAndRefusesIndicesOutsideTheCount)
{
    auto getTouch =
        Resolve<GetTouchCall>("TavroEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,TavroEngine.Touch&)");
    auto count = Resolve<int32_t (*)()>("TavroEngine.Input::get_touchCount()");
    EXPECT_EQ(count(), 2);

    // Four bytes more than a record, prefilled with 0xee, so that a copy running past the end
    // changes a byte the test can look at.
    unsigned char record[kScriptTouchRecordSize + 4];
    std::memset(record, 0xee, sizeof(record));
    getTouch(0, record);
    for (int i = 0; i < kScriptTouchRecordSize; ++i)
        ASSERT_EQ(record[i], i + 1) << i;
    EXPECT_EQ(record[kScriptTouchRecordSize], 0xee); // nothing past the record

    struct Case
    {
        int32_t index;
        const char* raised;
    };
    // Index 1 passes the range check and then fails in the hook, so it raises a different
    // exception from the rest. Index 2 is the first one past the count. The negative rows matter
    // because the count and the hook's index are unsigned: -1 must be refused as such.
    const Case cases[] = {
        // The engine's exception class; without a loaded script manager the
        // engine assembly is not known and the base class stands in.
        {1, "Exception: Internal error."},
        {2, "ArgumentException: Index out of bounds."},
        {-1, "ArgumentException: Index out of bounds."},
        {INT32_MIN, "ArgumentException: Index out of bounds."},
        {INT32_MAX, "ArgumentException: Index out of bounds."},
    };
    for (const Case& c : cases)
    {
        // Refilled for each case; a successful copy would have put 1 in the first byte, so 0xee
        // there means nothing was written.
        std::memset(record, 0xee, sizeof(record));
        EXPECT_EQ(Raised([&] { getTouch(c.index, record); }), c.raised) << c.index;
        EXPECT_EQ(record[0], 0xee) << c.index; // the caller's record is left alone
    }

    // Without the shell's hooks there is no touch at all.
    SetTouchBindingHooks(nullptr);
    // With no hooks the count is 0, which makes even index 0 out of bounds; the same call
    // succeeded at the start of the test.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(Raised([&] { getTouch(0, record); }), "ArgumentException: Index out of bounds.");
}

TEST_F(InputBindings, ValuesPassThroughWithTheMouseOnTheScreenPlane)
{
    // Starts at 7 in all three components, so the 0 expected in z must have been written by the
    // binding; the hook itself supplies only x and y.
    Vector3f position(7, 7, 7);
    Resolve<void (*)(Vector3f*)>("TavroEngine.Input::INTERNAL_get_mousePosition(TavroEngine.Vector3&)")(
        &position);
    EXPECT_EQ(position.x, 10.0f);
    EXPECT_EQ(position.y, 20.0f);
    EXPECT_EQ(position.z, 0.0f);

    auto axis = Resolve<float (*)(ScriptingStringPtr)>("TavroEngine.Input::GetAxis(System.String)");
    EXPECT_EQ(axis(Text("Horizontal")), 0.5f);
    EXPECT_EQ(axis(nullptr), -2.0f); // a null name asks for ""

    auto text = Resolve<ScriptingStringPtr (*)()>("TavroEngine.Input::get_inputString()");
    EXPECT_EQ(ScriptingStringToStdString(text()), "h\xc3\xa9");
    auto composition = Resolve<ScriptingStringPtr (*)()>("TavroEngine.Input::get_compositionString()");
    // FakeInput supplies no composition text, so this covers the case with nothing to show. The
    // null check is an ASSERT because the next line reads the string.
    ScriptingStringPtr empty = composition();
    ASSERT_NE(empty, nullptr); // empty, never null
    EXPECT_EQ(ScriptingStringToStdString(empty), "");

    Vector2f cursor(3, 4);
    Resolve<void (*)(const Vector2f*)>(
        "TavroEngine.Input::INTERNAL_set_compositionCursorPos(TavroEngine.Vector2&)")(&cursor);
    EXPECT_EQ(m_Input.cursor.x, 3.0f);
    EXPECT_EQ(m_Input.cursor.y, 4.0f);
    Resolve<void (*)(int32_t)>("TavroEngine.Input::set_imeCompositionMode(TavroEngine.IMECompositionMode)")(
        2);
    EXPECT_EQ(m_Input.mode, 2);
    EXPECT_EQ(Resolve<int32_t (*)()>("TavroEngine.Input::get_mousePresent()")(), 0);
}

} // namespace
