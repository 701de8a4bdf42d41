/*
 * Checks the input manager: the table of key names, the default axes, key and joystick state over
 * frames, queries by axis name, and the stored form of the axes. State goes in through the Set
 * calls, an axis turns it into value and rawValue when updated, and the queries by name read those
 * results. InputEndOfFrame closes a frame, so the order of set, update, query and end of frame
 * matters throughout. The data tests at the end write axes to bytes, some in an older layout or
 * damaged, and read them back into a manager.
 */
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "runtime/settings/InputManager.h"
#include "tests/settings/support/SettingsTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/StoredBytesReader.h"

namespace
{
// The test framework builds a new fixture for each test, so keys held in one test cannot leak into
// the next.
class InputManagerTest : public ::testing::Test
{
protected:
    InputManager input{kMemBaseObject, kCreateObjectFromNonMainThread};

    // Row numbers follow the default axes: 0 is the keyboard "Horizontal", 9 and 10 are the
    // joystick "Horizontal" and "Vertical". The result refers into the manager's own list, so
    // fetch it again after adding or clearing axes.
    InputAxis& Axis(size_t row) { return input.GetAxes()[row]; }
    // One frame of dt seconds for every axis.
    void Frame(float dt)
    {
        // This updates the axes and nothing more. Key transitions stay set until InputEndOfFrame,
        // and row 0 of the joystick table keeps what a test wrote, because UpdateInputAxes is not
        // called.
        for (InputAxis& axis : input.GetAxes())
            axis.Update(input, dt);
    }
};
} // namespace

TEST(KeyNames, EachCodeHasItsNameAndEachNameItsCode)
{
    struct Row
    {
        int32_t code;
        const char* name;
    };
    // The rows sit at the edges of the named ranges. Joystick codes follow 350 + (joystick - 1) *
    // 20 + button: joystick 2 button 1 is 350 + 20 + 1 = 371, and joystick 11 button 19 is 350 +
    // 200 + 19 = 569, the last one.
    const Row rows[] = {
        {8, "backspace"},
        {13, "return"},
        {32, "space"},
        {33, "!"},
        {37, ""},
        {48, "0"},
        {64, "@"},
        {65, ""},
        {91, "["},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {159, ""},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {265, "[9]"},
        {266, "[.]"},
        {271, "enter"},
        {272, "equals"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {297, ""},
        {300, "numlock"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {371, "joystick 2 button 1"},
        {569, "joystick 11 button 19"},
        {570, ""},
        {-1, ""},
    };
    for (const Row& row : rows)
    {
        EXPECT_STREQ(KeyCodeToName(row.code), row.name) << row.code;
        // Several codes have an empty name, and the empty name gives 0, so they cannot be mapped
        // back.
        if (row.name[0] != '\0')
        {
            EXPECT_EQ(KeyNameToCode(row.name), row.code) << row.name;
        }
    }
    // Names are case-sensitive, and a number one past the end of its range is unknown as well. 0
    // means no key.
    for (const char* unknown : {"", "Space", "joystick 12 button 0", "joystick 1 button 20", "mouse 7", "%"})
        EXPECT_EQ(KeyNameToCode(unknown), 0) << unknown;
    EXPECT_EQ(KeyNameToCode(nullptr), 0);
    // Every named code maps back to itself through the map built at class start-up.
    for (int32_t code = 1; code < kInputKeyCount; ++code)
        if (KeyCodeToName(code)[0] != '\0')
        {
            // Two codes with the same name would fail here, since a name can lead back to just one
            // of them. ASSERT stops at the first such code.
            ASSERT_EQ(KeyNameToCode(KeyCodeToName(code)), code) << code;
        }
}

TEST_F(InputManagerTest, ANewManagerHasTheEighteenDefaultAxes)
{
    struct Row
    {
        const char* name;
        int32_t positive, negative, altPositive, altNegative;
        float gravity, dead, sensitivity;
        bool snap, invert;
        int32_t type, axis;
    };
    // The order is part of what is checked, as other tests address axes by row. Names repeat on
    // purpose: "Horizontal" exists once for keys and once for the joystick, and a query by name
    // considers both.
    const Row rows[] = {
        {"Horizontal", 275, 276, 100, 97, 3, 0.001f, 3, true, false, 0, 0},
        {"Vertical", 273, 274, 119, 115, 3, 0.001f, 3, true, false, 0, 0},
        {"Fire1", 306, 0, 323, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire2", 308, 0, 324, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire3", 304, 0, 325, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Jump", 32, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Mouse X", 0, 0, 0, 0, 0, 0, 0.1f, false, false, 1, 0},
        {"Mouse Y", 0, 0, 0, 0, 0, 0, 0.1f, false, false, 1, 1},
        {"Mouse ScrollWheel", 0, 0, 0, 0, 0, 0, 0.1f, false, false, 1, 2},
        {"Horizontal", 0, 0, 0, 0, 0, 0.19f, 1, false, false, 2, 0},
        {"Vertical", 0, 0, 0, 0, 0, 0.19f, 1, false, true, 2, 1},
        {"Fire1", 330, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire2", 331, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire3", 332, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Jump", 333, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Submit", 13, 0, 330, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Submit", 271, 0, 32, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Cancel", 27, 0, 331, 0, 1000, 0.001f, 1000, false, false, 0, 0},
    };
    // Emptying the list and setting a composition string first makes sure that Reset does the
    // work; otherwise the axes left by the constructor would satisfy the checks.
    input.GetAxes().clear();
    input.SetCompositionString("composing");
    input.Reset();
    // The loop indexes the axes by row number, so a wrong count has to end the test here.
    ASSERT_EQ(input.GetAxes().size(), std::size(rows));
    EXPECT_EQ(input.GetCompositionString(), "");
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        const InputAxis& axis = Axis(i);
        EXPECT_EQ(axis.m_Name, row.name) << i;
        EXPECT_EQ(axis.positiveButton, row.positive) << i;
        EXPECT_EQ(axis.negativeButton, row.negative) << i;
        EXPECT_EQ(axis.altPositiveButton, row.altPositive) << i;
        EXPECT_EQ(axis.altNegativeButton, row.altNegative) << i;
        EXPECT_EQ(axis.gravity, row.gravity) << i;
        EXPECT_EQ(axis.dead, row.dead) << i;
        EXPECT_EQ(axis.sensitivity, row.sensitivity) << i;
        EXPECT_EQ(axis.snap, row.snap) << i;
        EXPECT_EQ(axis.invert, row.invert) << i;
        EXPECT_EQ(axis.type, row.type) << i;
        EXPECT_EQ(axis.axis, row.axis) << i;
        EXPECT_EQ(axis.joyNum, 0) << i;
        EXPECT_EQ(axis.descriptiveName, "") << i;
    }
    EXPECT_TRUE(input.GetEmulateMouseWithTouches());
}

TEST_F(InputManagerTest, KeyTransitionsLastOneFrame)
{
    input.SetKeyState(97, true);
    EXPECT_TRUE(input.GetKey(97));
    EXPECT_TRUE(input.GetKeyDown(97));
    EXPECT_TRUE(input.IsAnyKeyDown());
    input.SetKeyState(97, true); // still held: no second down
    // Ending the frame drops the transitions but leaves the key held, so GetKey stays true while
    // GetKeyDown turns false.
    input.InputEndOfFrame();
    EXPECT_TRUE(input.GetKey(97));
    EXPECT_FALSE(input.GetKeyDown(97));
    EXPECT_FALSE(input.IsAnyKeyDown());
    input.SetKeyState(97, false);
    EXPECT_FALSE(input.GetKey(97));
    EXPECT_TRUE(input.GetKeyUp(97));
    input.InputEndOfFrame();
    EXPECT_FALSE(input.GetKeyUp(97));

    // Down and up inside one frame: held for that frame, both transitions set.
    input.SetKeyState(98, true);
    input.SetKeyState(98, false);
    // GetKey also reports a key that went down in this frame, so a tap shorter than a frame is not
    // lost. IsKeyHeld gives the state after the last change, which is released.
    EXPECT_TRUE(input.GetKey(98));
    EXPECT_FALSE(input.IsKeyHeld(98));
    EXPECT_TRUE(input.GetKeyDown(98));
    EXPECT_TRUE(input.GetKeyUp(98));
}

TEST_F(InputManagerTest, CodesOutsideTheTableChangeNothing)
{
    // A twelfth controller's key names give code 0; no bit must be set for
    // it, nor for a code past the sets.
    for (int32_t code : {0, -1, 570, 600, KeyNameToCode("joystick 12 button 14")})
    {
        input.SetKeyState(code, true);
        // Asking for any key catches a bit set under a different code, which GetKey with the same
        // code would miss.
        EXPECT_FALSE(input.IsAnyKeyDown()) << code;
        EXPECT_FALSE(input.GetKey(code)) << code;
    }
    // The last valid code still works, so the bound lies between 569 and 570.
    input.SetKeyState(569, true);
    EXPECT_TRUE(input.GetKeyDown(569));
}

TEST_F(InputManagerTest, KeyAxesMoveWithSensitivityGravityAndSnap)
{
    InputAxis& horizontal = Axis(0);
    struct Step
    {
        const char* what;
        bool right, left;
        float dt;
        float value, rawValue;
    };
    // The steps form one sequence, each starting from the value the step before left. With
    // sensitivity and gravity both 3, a tenth of a second moves the value by 0.3: 0 to 0.3 on the
    // way up, and 1 down to 0.7 once both keys are free. With both keys down the raw value is 0
    // but the value does not fall.
    const Step steps[] = {
        {"right for a tenth", true, false, 0.1f, 0.3f, 1.0f},
        {"right clamps at 1", true, false, 1.0f, 1.0f, 1.0f},
        {"both keep the value", true, true, 0.1f, 1.0f, 0.0f},
        {"neither: gravity 3/s", false, false, 0.1f, 0.7f, 0.0f},
        {"gravity stops at 0", false, false, 1.0f, 0.0f, 0.0f},
        {"left for a tenth", false, true, 0.1f, -0.3f, -1.0f},
        {"right snaps to 0 first", true, false, 0.1f, 0.0f, 1.0f},
    };
    for (const Step& step : steps)
    {
        // Both keys are set in every step, even when unchanged, so a row describes the full key
        // state. The update has to come before InputEndOfFrame to see this frame's keys.
        input.SetKeyState(275, step.right);
        input.SetKeyState(276, step.left);
        horizontal.Update(input, step.dt);
        // The value builds up over steps and carries rounding, so it needs a tolerance; the raw
        // value is exactly -1, 0 or 1.
        EXPECT_NEAR(horizontal.value, step.value, 1e-5f) << step.what;
        EXPECT_EQ(horizontal.rawValue, step.rawValue) << step.what;
        EXPECT_EQ(input.GetAxisRaw("Horizontal"), step.rawValue) << step.what;
        input.InputEndOfFrame();
    }
}

TEST_F(InputManagerTest, JoystickAxesHaveADeadZoneAndMayBeInverted)
{
    struct Case
    {
        float raw;
        float horizontal;
    };
    // The dead zone of 0.19 is cut off and the rest is stretched back to 0..1: (0.595 - 0.19) / (1
    // - 0.19) = 0.405 / 0.81 = 0.5. 0.1 lies inside the zone and gives 0, and 2.0 would give about
    // 2.23 and is clamped to 1. rawValue keeps the reading as it came in.
    const Case cases[] = {{0.1f, 0.0f},     {-0.1f, 0.0f}, {0.595f, 0.5f},
                          {-0.595f, -0.5f}, {2.0f, 1.0f},  {-3.0f, -1.0f}};
    for (const Case& c : cases)
    {
        // The test writes row 0, which the default axes read, and updates the axis directly.
        // UpdateInputAxes in between would rebuild row 0 from the other rows and lose the value.
        input.SetJoystickAxis(0, 0, c.raw);
        Axis(9).Update(input, 0.02f);
        EXPECT_NEAR(Axis(9).value, c.horizontal, 1e-5f) << c.raw;
        EXPECT_EQ(Axis(9).rawValue, c.raw);
    }
    // The inverted joystick "Vertical" reports the negated values, frame after frame.
    for (int frame = 0; frame < 2; ++frame)
    {
        // The second round shows that the sign is turned on the fresh reading; turning a value
        // kept from the frame before would bring back +0.5.
        input.SetJoystickAxis(0, 1, 0.595f);
        Axis(10).Update(input, 0.02f);
        EXPECT_NEAR(Axis(10).value, -0.5f, 1e-5f);
        EXPECT_EQ(Axis(10).rawValue, -0.595f);
    }
    // Writes outside the 12 x 28 table are ignored; reads there give 0.
    input.SetJoystickAxis(12, 0, 1.0f);
    input.SetJoystickAxis(1, 28, 1.0f);
    input.SetJoystickAxis(-1, 0, 1.0f);
    // Valid rows are 0 to 11 and valid columns 0 to 27, so 12 and 28 are the first indices
    // outside.
    EXPECT_EQ(input.GetJoystickAxis(12, 0), 0.0f);
    EXPECT_EQ(input.GetJoystickAxis(1, 28), 0.0f);
}

TEST_F(InputManagerTest, RowZeroHoldsTheStrongestValueOfAnyJoystick)
{
    input.SetJoystickAxis(0, 3, 0.9f); // rebuilt every frame
    input.SetJoystickAxis(1, 3, 0.5f);
    input.SetJoystickAxis(2, 3, -0.7f);
    input.SetJoystickAxis(3, 3, 0.7f); // equal magnitude: the first stays
    // The last row and the last column, to show that the search for the strongest value reaches
    // both ends of the table.
    input.SetJoystickAxis(11, 27, -0.25f);
    input.UpdateInputAxes();
    // For axis 3 the rows hold 0.5, -0.7 and 0.7. The magnitude decides and the sign is kept, so
    // the result is -0.7; the 0.9 written to row 0 itself does not take part.
    EXPECT_EQ(input.GetJoystickAxis(0, 3), -0.7f);
    EXPECT_EQ(input.GetJoystickAxis(0, 27), -0.25f);
    EXPECT_EQ(input.GetJoystickAxis(0, 0), 0.0f);
}

TEST_F(InputManagerTest, QueriesByNamePickTheLargestMagnitude)
{
    // Keyboard "Horizontal" at 0.3, joystick "Horizontal" at -0.5.
    input.SetKeyState(275, true);
    input.SetJoystickAxis(0, 0, -0.595f);
    Frame(0.1f);
    // After a tenth of a second the key axis stands at 3 * 0.1 = 0.3 and the joystick axis at
    // -0.5, so the joystick wins by magnitude although its value is lower.
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.5f, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f); // the key axis' raw value is larger than -0.5
    input.SetJoystickAxis(0, 0, 0.0f);
    // With no time passing, the joystick axis drops to 0 at once while the key axis stays at 0.3,
    // which now is the larger.
    Frame(0.0f);
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);

    // Mouse axes: sensitivity times the movement, unbounded.
    input.SetMouseDelta(Vector4f(25.0f, -4.0f, 0.0f, 2.0f));
    // The time step plays no part for the mouse: 25 * 0.1 of sensitivity is 2.5 and -4 * 0.1 is
    // -0.4. The wheel gets its 0.2 from the fourth component, 2, as the third is 0 here.
    Frame(0.1f);
    EXPECT_NEAR(input.GetAxisRaw("Mouse X"), 2.5f, 1e-5f);
    EXPECT_NEAR(input.GetAxis("Mouse Y"), -0.4f, 1e-5f);
    EXPECT_NEAR(input.GetAxis("Mouse ScrollWheel"), 0.2f, 1e-5f);

    EXPECT_EQ(input.GetAxis("horizontal"), 0.0f); // names are case-sensitive
    EXPECT_EQ(input.GetAxis("Nothing"), 0.0f);
    // A null name is accepted and answered like an unknown one.
    EXPECT_EQ(input.GetAxis(nullptr), 0.0f);
}

TEST_F(InputManagerTest, ButtonDownOnlyInTheFrameTheKeyWentDown)
{
    input.SetKeyState(kMouseButtonKeyCode, true);
    // "Fire1" has mouse 0 as its alternative positive button, and "Fire2" has mouse 1, so one
    // press must not trigger both.
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    EXPECT_FALSE(input.GetButtonDown("Fire2"));
    input.InputEndOfFrame();
    EXPECT_FALSE(input.GetButtonDown("Fire1"));
    // Negative keys count as well; axes of other types never do.
    input.SetKeyState(276, true);
    EXPECT_TRUE(input.GetButtonDown("Horizontal"));
    // This axis uses key 32, the same as "Jump". "Jump" answering true below proves that the key
    // did go down and that the axis type alone keeps "Wheel" false.
    InputAxis mouse("Wheel");
    mouse.type = InputAxis::kMouseMovement;
    mouse.positiveButton = 32;
    input.GetAxes().push_back(mouse);
    input.SetKeyState(32, true);
    EXPECT_FALSE(input.GetButtonDown("Wheel"));
    EXPECT_TRUE(input.GetButtonDown("Jump"));
}

TEST_F(InputManagerTest, ResettingTheStateKeepsTheStringsAndTheMouse)
{
    input.SetKeyState(97, true);
    input.SetJoystickAxis(4, 4, 0.5f);
    input.SetMousePosition(Vector2f(10.0f, 20.0f));
    input.SetMouseDelta(Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    input.SetInputString("typed");
    Axis(0).value = 0.5f;
    Axis(0).rawValue = 1.0f;
    // CheckConsistency is what resets the state here: keys, transitions, joystick table, mouse
    // movement and the values of the axes. The mouse position and the typed text survive it.
    input.CheckConsistency();
    EXPECT_FALSE(input.GetKey(97));
    EXPECT_FALSE(input.GetKeyDown(97));
    EXPECT_EQ(input.GetJoystickAxis(4, 4), 0.0f);
    EXPECT_EQ(input.GetMouseDelta().x, 0.0f);
    EXPECT_EQ(Axis(0).value, 0.0f);
    EXPECT_EQ(Axis(0).rawValue, 0.0f);
    EXPECT_EQ(input.GetMousePosition(), Vector2f(10.0f, 20.0f));
    EXPECT_EQ(input.GetInputString(), "typed");
    // Typed text lasts until the end of its frame, so it has to be read before this call.
    input.InputEndOfFrame();
    EXPECT_EQ(input.GetInputString(), "");
}

namespace
{
// An axis as the first stored layout kept it: buttons as names.
struct StoredAxis
{
    EngineString m_Name;
    EngineString positiveButton;
    EngineString negativeButton;
    int32_t type = 0;
    // The stored type name has to be the one of the real axis although the struct is called
    // something else.
    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The axis carries a version of its own, 3, apart from the version 1 of the manager that
        // holds it.
        transfer.SetVersion(3);
        // These calls set the order in the data, in which negativeButton comes before
        // positiveButton, unlike the declarations above.
        TRANSFER(m_Name);
        TRANSFER(negativeButton);
        TRANSFER(positiveButton);
        TRANSFER(type);
    }
};

// Stands in for the manager when writing old data and is never read back: its list goes out under
// the class ID of InputManager, which then has to cope with version 1.
struct InputManagerV1
{
    std::vector<StoredAxis> m_Axes;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_Axes);
    }
};
} // namespace

TEST(InputManagerData, TheFirstLayoutGainsSubmitSubmitAndCancel)
{
    InputManagerV1 old;
    old.m_Axes.resize(2);
    old.m_Axes[0].m_Name = "Fire";
    old.m_Axes[0].positiveButton = "joystick 3 button 4";
    old.m_Axes[0].negativeButton = "no such key";
    old.m_Axes[1].m_Name = "Look";
    old.m_Axes[1].type = 1;
    InputManager input(kMemBaseObject, kCreateObjectFromNonMainThread);
    bool tolerant = false;
    ASSERT_TRUE(ReadObjectFromFileBytes(SingleObjectFile(old, InputManager::kClassID, "InputManager"), input,
                                        1, &tolerant));
    EXPECT_TRUE(tolerant);
    // The two stored axes come first and the three added ones follow: "Submit", "Submit" and
    // "Cancel".
    ASSERT_EQ(input.GetAxes().size(), 5u);
    // "joystick 3 button 4" is two controllers of 20 buttons past 350, plus 4, which makes 394,
    // the code pressed at the end of this test.
    EXPECT_EQ(input.GetAxes()[0].positiveButton, 350 + 2 * 20 + 4);
    // A button name that is not in the table becomes 0, no key, and does not make the read fail.
    EXPECT_EQ(input.GetAxes()[0].negativeButton, 0);
    EXPECT_EQ(input.GetAxes()[0].altPositiveButton, 100); // lacking in the data: the reset axis' "d" stays
    EXPECT_EQ(input.GetAxes()[1].type, 1);
    EXPECT_EQ(input.GetAxes()[2].m_Name, "Submit");
    EXPECT_EQ(input.GetAxes()[3].m_Name, "Submit");
    EXPECT_EQ(input.GetAxes()[3].positiveButton, 271);
    EXPECT_EQ(input.GetAxes()[4].m_Name, "Cancel");
    // The names read are found by their hash.
    input.SetKeyState(394, true);
    EXPECT_TRUE(input.GetButtonDown("Fire"));
}

TEST(InputManagerData, ButtonsAreWrittenAsNamesAndCodesOutsideTheTableAsEmptyNames)
{
    InputManager stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    // 9999 has no name and is written as an empty one, which reads back as 0. 569 is the last code
    // with a name and has to survive the trip through it.
    stored.GetAxes()[0].positiveButton = 9999;
    stored.GetAxes()[0].negativeButton = 569;
    InputManager read(kMemBaseObject, kCreateObjectFromNonMainThread);
    // A new manager already has the default axes. Clearing them proves that the ones checked below
    // came from the file.
    read.GetAxes().clear();
    ASSERT_TRUE(
        ReadObjectFromFileBytes(SingleObjectFile(stored, InputManager::kClassID, "InputManager"), read));
    ASSERT_EQ(read.GetAxes().size(), size_t(InputManager::kDefaultAxisCount));
    EXPECT_EQ(read.GetAxes()[0].positiveButton, 0);
    EXPECT_EQ(read.GetAxes()[0].negativeButton, 569);
    // Looking at the last axis shows that the read stayed in step through all the names of varying
    // length before it.
    EXPECT_EQ(read.GetAxes()[17].m_Name, "Cancel");
    EXPECT_EQ(read.GetAxes()[17].altPositiveButton, 331);
}

// Stored input axes cut short or with bits flipped read cleanly or fail; an
// axis that reads has button codes inside the table.
TEST(InputManagerData, DamagedStoredAxesFailOrReadInsideTheTable)
{
    InputManager stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteValueBack(stored, bytes);
    TypeTree tree;
    // The type tree describes the layout and is built from the intact object. The damage below
    // touches the bytes alone, so the reader meets bad data under a correct description.
    SerializedFileWriter::BuildValueTypeTree(stored, "InputManager", tree);
    // Has to exist before the first damaged read in order to catch its reports.
    ReportCapture reports;

    // Reads the bytes into a new manager and returns false if that fails. When the read succeeds,
    // the button codes must lie from 0 to below kInputKeyCount, and the calls a loaded manager
    // goes through are run on it as well.
    auto check = [&](const dynamic_array<uint8_t>& data, const std::string& what)
    {
        InputManager read(kMemBaseObject, kCreateObjectFromNonMainThread);
        if (!ReadStoredBytesInto(read, tree, data.data(), data.size(), false))
            return false;
        read.CheckConsistency();
        for (const InputAxis& axis : read.GetAxes())
            for (int32_t code :
                 {axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton})
                EXPECT_TRUE(code >= 0 && code < kInputKeyCount) << what;
        read.UpdateInputAxes();
        return true;
    };
    size_t failures = 0;
    // Starts with no bytes at all and stops before the full size, so each cut lacks something.
    // Steps of 7 shift the cut against 4-byte fields: 0, 7, 14 and 21 leave the remainders 0, 3, 2
    // and 1.
    for (size_t size = 0; size < bytes.size(); size += 7)
    {
        dynamic_array<uint8_t> cut(kMemSerialization);
        cut.assign(bytes.data(), bytes.data() + size);
        if (!check(cut, "cut at " + std::to_string(size)))
            ++failures;
    }
    // At least one cut must be refused; otherwise the check on the reports would have nothing to
    // find.
    EXPECT_GT(failures, 0u);
    EXPECT_TRUE(reports.Contains("corrupted"));
    // The fixed seed gives the same flips on every run, so a round named in a failure can be
    // repeated.
    std::mt19937 random(37);
    for (int round = 0; round < 200; ++round)
    {
        dynamic_array<uint8_t> flipped = bytes;
        // Flips 1, 2 or 3 bits in turn, depending on the round.
        for (int i = 0; i < 1 + round % 3; ++i)
        {
            // Picks one bit of the whole buffer: bit 19, for example, is bit 3 of byte 2.
            const size_t bit = random() % (flipped.size() * 8);
            flipped[bit / 8] = uint8_t(flipped[bit / 8] ^ (1u << (bit % 8)));
        }
        // The result is ignored because a flipped bit may well leave readable data, such as a
        // different number; what counts are the checks on the button codes inside.
        check(flipped, "flip round " + std::to_string(round));
    }
}
