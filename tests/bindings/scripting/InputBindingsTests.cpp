// The input natives over the input manager in its slot and touch hooks of
// the test's own: the argument rules each binding checks before it reads
// anything, the touch record copied whole, the manager's values handed
// through unchanged, and no input without a manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/bindings/scripting/TouchSource.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/settings/InputManager.h"
#include "tests/bindings/BindingCalls.h"

namespace
{
using KeyCall = int32_t (*)(int32_t);
using GetTouchCall = void (*)(int32_t, void*);
using KeyQuery = bool (InputManager::*)(int32_t) const;

// Two touches; the second cannot be read.
class FakeTouches : public ITouchSource
{
public:
    uint32_t GetTouchCount() override { return 2; }
    bool GetTouch(uint32_t index, void* record) override
    {
        if (index == 1)
            return false;
        for (int i = 0; i < kScriptTouchRecordSize; ++i)
            static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>(i + 1);
        return true;
    }
};

// The frame's input: key 2 held from the last frame, 325 held and let go,
// 3 and 324 pressed; the axis "Horizontal" at 0.5 and the unnamed one at
// -2; the mouse at (10, 20) and two typed characters.
class InputBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
        SetManagerPtrInTable(kManagerInputManager, m_Input);
        m_Input->SetKeyState(2, true);
        m_Input->SetKeyState(325, true);
        m_Input->InputEndOfFrame();
        m_Input->SetKeyState(3, true);
        m_Input->SetKeyState(324, true);
        m_Input->SetKeyState(325, false);
        m_Input->GetAxes().clear();
        for (const auto& [name, value] : {std::pair<const char*, float>{"Horizontal", 0.5f}, {"", -2.0f}})
        {
            InputAxis axis(name);
            axis.value = value;
            m_Input->GetAxes().push_back(axis);
        }
        m_Input->SetMousePosition(Vector2f(10, 20));
        m_Input->SetInputString(EngineString("h\xc3\xa9"));
        SetTouchSource(&m_Touches);
    }
    void TearDown() override
    {
        SetTouchSource(nullptr);
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DeleteObjectLocked(m_Input);
    }
    InputManager* m_Input = nullptr;
    FakeTouches m_Touches;
};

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
        int32_t askedFor; // the key code the hooks see, 0 for none
    };
    const Case cases[] = {
        {getKey, 0, "", 0, 0},           {getKey, 2, "", 1, 2},        {getKey, 569, "", 0, 569},
        {getKey, 570, badKey, 0, 0},     {getKey, -1, badKey, 0, 0},   {getKey, INT32_MIN, badKey, 0, 0},
        {getKeyDown, 0, "", 0, 0},       {getKeyDown, 3, "", 1, 3},    {getKeyDown, 570, badKey, 0, 0},
        {mouse, 0, "", 0, 323},          {mouse, 1, "", 1, 324},       {mouse, 6, "", 0, 329},
        {mouse, 7, badButton, 0, 0},     {mouse, -1, badButton, 0, 0}, {mouseDown, 1, "", 1, 324},
        {mouseDown, 7, badButton, 0, 0}, {mouseUp, 2, "", 1, 325},     {mouseUp, -7, badButton, 0, 0},
    };
    // The manager's query behind each binding.
    auto query = [&](KeyCall call) -> KeyQuery
    {
        if (call == getKeyDown || call == mouseDown)
            return &InputManager::GetKeyDown;
        return call == mouseUp ? &InputManager::GetKeyUp : &InputManager::GetKey;
    };
    for (const Case& c : cases)
    {
        int32_t result = -1;
        EXPECT_EQ(Raised([&] { result = c.call(c.argument); }), c.raised) << c.argument;
        if (c.raised.empty())
        {
            EXPECT_EQ(result, c.result) << c.argument;
        }
        // The key the binding reads answers as the binding did.
        if (c.askedFor != 0)
        {
            const KeyQuery ask = query(c.call);
            EXPECT_EQ((m_Input->*ask)(c.askedFor) ? 1 : 0, c.result) << c.argument;
        }
        else if (c.raised.empty())
        {
            EXPECT_EQ(result, 0) << c.argument; // key code 0 is no key
        }
    }
}

TEST_F(InputBindings, GetTouchCopiesTheWholeRecordAndRefusesIndicesOutsideTheCount)
{
    auto getTouch =
        Resolve<GetTouchCall>("TavroEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,TavroEngine.Touch&)");
    auto count = Resolve<int32_t (*)()>("TavroEngine.Input::get_touchCount()");
    EXPECT_EQ(count(), 2);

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
        std::memset(record, 0xee, sizeof(record));
        EXPECT_EQ(Raised([&] { getTouch(c.index, record); }), c.raised) << c.index;
        EXPECT_EQ(record[0], 0xee) << c.index; // the caller's record is left alone
    }

    // Without the shell's hooks there is no touch at all.
    SetTouchSource(nullptr);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(Raised([&] { getTouch(0, record); }), "ArgumentException: Index out of bounds.");
}

TEST_F(InputBindings, ValuesPassThroughWithTheMouseOnTheScreenPlane)
{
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
    ScriptingStringPtr empty = composition();
    ASSERT_NE(empty, nullptr); // empty, never null
    EXPECT_EQ(ScriptingStringToStdString(empty), "");

    Vector2f cursor(3, 4);
    Resolve<void (*)(const Vector2f*)>(
        "TavroEngine.Input::INTERNAL_set_compositionCursorPos(TavroEngine.Vector2&)")(&cursor);
    EXPECT_EQ(m_Input->GetCompositionCursorPos().x, 3.0f);
    EXPECT_EQ(m_Input->GetCompositionCursorPos().y, 4.0f);
    Resolve<void (*)(int32_t)>("TavroEngine.Input::set_imeCompositionMode(TavroEngine.IMECompositionMode)")(
        2);
    EXPECT_EQ(m_Input->GetIMECompositionMode(), 2);
    EXPECT_EQ(Resolve<int32_t (*)()>("TavroEngine.Input::get_mousePresent()")(), 0);
}

TEST_F(InputBindings, InputIsTheInputManagersFrameAndNothingWithoutIt)
{
    auto key = Resolve<KeyCall>("TavroEngine.Input::GetKeyInt(System.Int32)");
    auto keyDown = Resolve<KeyCall>("TavroEngine.Input::GetKeyDownInt(System.Int32)");
    auto mouseUp = Resolve<KeyCall>("TavroEngine.Input::GetMouseButtonUp(System.Int32)");
    auto anyKeyDown = Resolve<int32_t (*)()>("TavroEngine.Input::get_anyKeyDown()");
    auto scroll = Resolve<void (*)(Vector2f*)>(
        "TavroEngine.Input::INTERNAL_get_mouseScrollDelta(TavroEngine.Vector2&)");
    auto text = Resolve<ScriptingStringPtr (*)()>("TavroEngine.Input::get_inputString()");
    auto axis = Resolve<float (*)(ScriptingStringPtr)>("TavroEngine.Input::GetAxis(System.String)");
    auto setMode = Resolve<void (*)(int32_t)>(
        "TavroEngine.Input::set_imeCompositionMode(TavroEngine.IMECompositionMode)");

    m_Input->InputEndOfFrame();
    m_Input->SetKeyState(323, true);
    m_Input->SetMouseDelta(Vector4f(1, 2, 3, 4));
    m_Input->SetInputString(EngineString("ab"));
    EXPECT_EQ(key(323), 1);
    EXPECT_EQ(keyDown(323), 1);
    EXPECT_EQ(mouseUp(0), 0);
    EXPECT_EQ(anyKeyDown(), 1);
    Vector2f delta(0, 0);
    scroll(&delta);
    EXPECT_EQ(delta.x, 3.0f); // the scroll pair, not the movement
    EXPECT_EQ(delta.y, 4.0f);
    EXPECT_EQ(ScriptingStringToStdString(text()), "ab");
    m_Input->InputEndOfFrame();
    EXPECT_EQ(key(323), 1);
    EXPECT_EQ(keyDown(323), 0);

    // No manager: no key, no axis, no text, and nothing to store.
    SetManagerPtrInTable(kManagerInputManager, nullptr);
    EXPECT_EQ(key(323), 0);
    EXPECT_EQ(axis(Text("Horizontal")), 0.0f);
    EXPECT_EQ(ScriptingStringToStdString(text()), "");
    setMode(1);
    EXPECT_EQ(m_Input->GetIMECompositionMode(), 0);
    SetManagerPtrInTable(kManagerInputManager, m_Input);
}
} // namespace
