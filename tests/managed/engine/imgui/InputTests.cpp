// TavroEngine.Input and Touch over recording natives: what the managed
// members add to their bindings (the zeroed records, the touch array, the
// key code passed as its number) and the touch record's layout and marshaled
// copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "managed/engine/imgui/Input.h"
#include "platform/pravik/Interop.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/TestHelpers.h"

namespace InputTests
{
namespace
{
using namespace TavroEngine;

// Stub natives append each call to one shared log and answer from two globals the tests set. The
// managed Input members are then called for real, and a test checks both what they return and the
// exact sequence of native calls behind it. Register binds the stubs and resets the shared state,
// so a test that uses them calls it first. The Touch test needs none of this and works on raw
// bytes.
std::vector<std::string> g_Calls;
// Both the answer of get_touchCount and the limit GetTouch checks its index against.
int32_t g_TouchCount = 0;
// When false, GetTouch still logs and checks the index but leaves the record as the managed side
// passed it.
bool g_WriteTouches = true;

int32_t GetKeyInt(int32_t code)
{
    g_Calls.push_back("GetKeyInt(" + std::to_string(code) + ")");
    // Answers 7 rather than 1, so GetKey has to take a non-zero number as pressed.
    return code == 32 ? 7 : 0;
}
int32_t TouchCount()
{
    g_Calls.push_back("get_touchCount");
    return g_TouchCount;
}
void GetTouch(int32_t index, Touch& touch)
{
    g_Calls.push_back("GetTouch(" + std::to_string(index) + ")");
    // Checked after the log entry, so a refused call is recorded too.
    if (index >= g_TouchCount)
        pravik::ThrowArgument("Index out of bounds.");
    if (!g_WriteTouches)
        return;
    // The offset of 10 ties a record to its index (1 gives 11) and keeps index 0 apart from a
    // zeroed record.
    touch.m_FingerId = index + 10;
    touch.m_Phase = static_cast<int32_t>(TouchPhase::Moved);
}
void MousePosition(Vector3& position)
{
    // z is logged as it arrives and is not written below, so the caller gets back its own starting
    // value.
    g_Calls.push_back("mousePosition(" + std::to_string(position.z) + ")");
    position.x = 4.0f;
    position.y = 5.0f;
}

void Register()
{
    // The stubs are bound once per process, while the resets at the end run on every call.
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        // The cast drops the signature, so the compiler does not check a stub's parameters against
        // its binding.
        pravik_add_internal_call("TavroEngine.Input::GetKeyInt", reinterpret_cast<const void*>(&GetKeyInt));
        pravik_add_internal_call("TavroEngine.Input::get_touchCount",
                                 reinterpret_cast<const void*>(&TouchCount));
        pravik_add_internal_call("TavroEngine.Input::INTERNAL_CALL_GetTouch",
                                 reinterpret_cast<const void*>(&GetTouch));
        pravik_add_internal_call("TavroEngine.Input::INTERNAL_get_mousePosition",
                                 reinterpret_cast<const void*>(&MousePosition));
    }
    g_Calls.clear();
    g_TouchCount = 0;
    g_WriteTouches = true;
}

TEST(Input, KeysGoOverTheirNumbersAndTheMousePositionStartsAtZero)
{
    Register();
    EXPECT_TRUE(Input::GetKey(static_cast<KeyCode>(32)));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    Vector3 position = Input::get_mousePosition();
    EXPECT_EQ(position.x, 4.0f);
    EXPECT_EQ(position.y, 5.0f);
    EXPECT_EQ(position.z, 0.0f);
    const std::vector<std::string> expected = {"GetKeyInt(32)", "GetKeyInt(0)", "mousePosition(0.000000)"};
    EXPECT_EQ(g_Calls, expected);
    EXPECT_TRUE(Input::get_touchSupported());
}

TEST(Input, TouchesAreAnEmptyArrayWithoutFingersAndEachTouchInOrderOtherwise)
{
    Register();
    auto* none = Input::get_touches();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_Length, 0u);

    // Set without calling Register again, so the log keeps the count query of the empty case; that
    // is the first of the two get_touchCount entries expected below.
    g_TouchCount = 2;
    auto* touches = Input::get_touches();
    ASSERT_EQ(touches->m_Length, 2u);
    EXPECT_EQ((*touches)[0].get_fingerId(), 10);
    EXPECT_EQ((*touches)[1].get_fingerId(), 11);
    EXPECT_EQ((*touches)[1].get_phase(), TouchPhase::Moved);
    const std::vector<std::string> expected = {"get_touchCount", "get_touchCount", "GetTouch(0)",
                                               "GetTouch(1)"};
    EXPECT_EQ(g_Calls, expected);

    // A native that writes nothing leaves the zeroed record.
    g_WriteTouches = false;
    // The count is still 2, so index 0 passes the stub's check and only the write is skipped.
    Touch untouched = Input::GetTouch(0);
    const unsigned char zeros[sizeof(Touch)] = {};
    EXPECT_EQ(std::memcmp(&untouched, zeros, sizeof(Touch)), 0);
    // Index 2 equals the count, the first one refused; the native's exception has to come through
    // the managed member with its message.
    EXPECT_EQ(managed_tests::RaisedMessage([] { Input::GetTouch(2); }, "ArgumentException"),
              "Index out of bounds.");
}

TEST(Touch, MembersReadTheirOffsetsAndTheMarshaledCopyCarriesAll68Bytes)
{
    unsigned char bytes[sizeof(Touch)];
    // Gives each of the 68 bytes its own value, from 1 up to 67 * 3 + 1 = 202, so a byte dropped
    // or moved shows up in the comparisons.
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<unsigned char>(i * 3 + 1);
    const int32_t phase = 3, type = 2, finger = 42;
    const float pressure = 0.75f, x = 12.5f, dy = -1.5f;
    std::memcpy(bytes + 0, &finger, 4);
    std::memcpy(bytes + 4, &x, 4);
    std::memcpy(bytes + 24, &dy, 4);
    std::memcpy(bytes + 36, &phase, 4);
    std::memcpy(bytes + 40, &type, 4);
    std::memcpy(bytes + 44, &pressure, 4);
    Touch touch;
    std::memcpy(&touch, bytes, sizeof(touch));
    EXPECT_EQ(touch.get_fingerId(), 42);
    EXPECT_EQ(touch.get_position().x, 12.5f);
    EXPECT_EQ(touch.get_deltaPosition().y, -1.5f);
    EXPECT_EQ(touch.get_phase(), TouchPhase::Ended);
    EXPECT_EQ(touch.get_type(), TouchType::Stylus);
    EXPECT_EQ(touch.get_pressure(), 0.75f);

    // Has to stop the test on failure: a larger marshaled size would overrun the 68-byte buffer
    // below.
    ASSERT_EQ(pravik::NativeSizeOf(pravik::ClassOf<Touch>()), 68u);
    unsigned char native[68];
    pravik::StructureToNative(touch, native);
    EXPECT_EQ(std::memcmp(native, bytes, 68), 0);
    // Starts zeroed, so a match can only come from the bytes read back.
    Touch back{};
    pravik::StructureFromNative(native, back);
    EXPECT_EQ(std::memcmp(&back, bytes, 68), 0);
    pravik::StructureCleanup(pravik::ClassOf<Touch>(), native); // nothing to free
}

} // namespace
} // namespace InputTests
