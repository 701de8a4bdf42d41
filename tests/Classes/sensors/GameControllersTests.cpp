/*
 * Drives the shell's controller polling with simulated UIKit controllers and reads the result back
 * from the engine's input manager as joystick axes and keys. A test sets elements on a controller,
 * polls, then looks at that joystick's own keys and at the aggregated ones, whose names carry no
 * joystick number. The manager table, the controller state and the framework's controllers are
 * shared by the whole process, so the fixture sets them up before a test and clears them after it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/tavro/GameControllers.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitGameController.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/settings/InputManager.h"

namespace
{
// The handler is given only the message, so it has to collect into a global; the test that reads
// this clears it first.
std::vector<std::string> g_Assertions;

void RecordAssertion(const char* message)
{
    g_Assertions.push_back(message);
}

// A fresh input manager and controller framework; each poll is one frame.
class GameControllersTest : public ::testing::Test
{
protected:
    // The poll takes no argument and finds the input manager through the table, so the manager has
    // to be registered before a test's first poll.
    void SetUp() override
    {
        m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
        SetManagerPtrInTable(kManagerInputManager, m_Input);
        ResetGameControllerState();
        UIKitResetGameControllers();
    }
    void TearDown() override
    {
        UIKitResetGameControllers();
        ResetGameControllerState();
        // The table lets go of the manager before it is deleted, so that it never holds a pointer
        // to a dead object.
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DeleteObjectLocked(m_Input);
    }
    void Poll()
    {
        // Ending the frame first drops the down and up edges of the previous poll and keeps held
        // keys. In the other order the new edges would be gone before a test could look at them.
        m_Input->InputEndOfFrame();
        TavroUpdateGameControllers();
    }
    // Down is true only in the poll where the key went down, Held in that one and for as long as
    // the key stays down.
    bool Down(const char* key) const { return m_Input->GetKeyDown(KeyNameToCode(key)); }
    bool Held(const char* key) const { return m_Input->IsKeyHeld(KeyNameToCode(key)); }

    InputManager* m_Input = nullptr;
};
} // namespace

TEST_F(GameControllersTest, ButtonsHoldTheirJoysticksKeyAndTheAggregatedKey)
{
    // The first controller stays idle and takes number 1, so the press on the second has to show
    // as joystick 2 and leave joystick 1's key up.
    UIKitConnectGameController();
    UIKitGameController* second = UIKitConnectGameController();
    second->SetElement(UIKitGameController::kButtonA, 1.0f);
    Poll();
    EXPECT_TRUE(Down("joystick 2 button 14"));
    EXPECT_TRUE(Down("joystick button 14"));
    EXPECT_FALSE(Held("joystick 1 button 14"));
    EXPECT_EQ(m_Input->GetJoystickAxis(2, 14), 1.0f);
    // Nothing changed on the controller: the key stays held, but its down edge has passed.
    Poll();
    EXPECT_TRUE(Held("joystick button 14"));
    EXPECT_FALSE(Down("joystick button 14"));
    second->SetElement(UIKitGameController::kButtonA, 0.0f);
    Poll();
    EXPECT_TRUE(m_Input->GetKeyUp(KeyNameToCode("joystick 2 button 14")));
    EXPECT_TRUE(m_Input->GetKeyUp(KeyNameToCode("joystick button 14")));
    EXPECT_EQ(m_Input->GetJoystickAxis(2, 14), 0.0f);
}

TEST_F(GameControllersTest, EachElementReachesItsAxisAndButton)
{
    struct Row
    {
        UIKitGameController::Element element;
        float value;
        int axis;
        float axisValue;
        int button; // -1: no button
    };
    // Sticks pass their value on, with y negated: 0.5 on the left stick's y arrives as -0.5 on
    // axis 1. The other elements arrive as 1 even when partly pressed, as the left trigger at 0.3
    // does on axis 10, and press the button with the axis's number.
    const Row rows[] = {
        {UIKitGameController::kLeftStickX, 0.25f, 0, 0.25f, -1},
        {UIKitGameController::kLeftStickY, 0.5f, 1, -0.5f, -1}, // up is negative
        {UIKitGameController::kRightStickX, -0.75f, 2, -0.75f, -1},
        {UIKitGameController::kRightStickY, -0.5f, 3, 0.5f, -1},
        {UIKitGameController::kDpadUp, 1.0f, 4, 1.0f, 4},
        {UIKitGameController::kDpadRight, 1.0f, 5, 1.0f, 5},
        {UIKitGameController::kDpadDown, 0.5f, 6, 1.0f, 6},
        {UIKitGameController::kDpadLeft, 1.0f, 7, 1.0f, 7},
        {UIKitGameController::kLeftShoulder, 1.0f, 8, 1.0f, 8},
        {UIKitGameController::kRightShoulder, 1.0f, 9, 1.0f, 9},
        {UIKitGameController::kLeftTrigger, 0.3f, 10, 1.0f, 10},
        {UIKitGameController::kRightTrigger, 1.0f, 11, 1.0f, 11},
        {UIKitGameController::kButtonY, 1.0f, 12, 1.0f, 12},
        {UIKitGameController::kButtonB, 1.0f, 13, 1.0f, 13},
        {UIKitGameController::kButtonA, 1.0f, 14, 1.0f, 14},
        {UIKitGameController::kButtonX, 1.0f, 15, 1.0f, 15},
    };
    UIKitGameController* pad = UIKitConnectGameController();
    for (const Row& row : rows)
    {
        pad->SetElement(row.element, row.value);
        Poll();
        EXPECT_EQ(m_Input->GetJoystickAxis(1, row.axis), row.axisValue) << row.axis;
        if (row.button >= 0)
        {
            const std::string name = "joystick 1 button " + std::to_string(row.button);
            EXPECT_TRUE(Held(name.c_str())) << name;
        }
        // Each element is released and polled before the next row, so a row sees only its own
        // input.
        pad->SetElement(row.element, 0.0f);
        Poll();
    }

    // The basic layout: the d-pad as the two first axes, no triggers.
    pad->SetLayout(false, false);
    pad->SetElement(UIKitGameController::kDpadUp, 1.0f);
    pad->SetElement(UIKitGameController::kDpadLeft, 1.0f);
    pad->SetElement(UIKitGameController::kLeftTrigger, 1.0f);
    Poll();
    // Left gives axis 0 and up gives axis 1 the value -1, in place of the stick. The d-pad still
    // presses its own button 4, while the pulled trigger leaves button 10 up.
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 0), -1.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 1), -1.0f);
    EXPECT_FALSE(Held("joystick 1 button 10"));
    EXPECT_TRUE(Held("joystick 1 button 4"));
}

TEST_F(GameControllersTest, MotionGoesToTheUpperAxesAndWinsOverTheXButton)
{
    UIKitGameController* pad = UIKitConnectGameController();
    pad->SetLayout(true, true);
    pad->SetElement(UIKitGameController::kButtonX, 1.0f);
    // Every component gets a value of its own, so an axis shows which one it received: 22 on axis
    // 23 is rotationRate[2], and 33 on axis 27 is attitude[3].
    for (int i = 0; i < 3; ++i)
    {
        pad->gravity[i] = 0.5f + float(i);
        pad->userAcceleration[i] = 10.0f + float(i);
        pad->rotationRate[i] = 20.0f + float(i);
    }
    for (int i = 0; i < 4; ++i)
        pad->attitude[i] = 30.0f + float(i);
    Poll();
    // Axis 15 is also the X button's, which would read 1 here; gravity's 0.5 replaces it, while
    // the key of button 15 stays held.
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 15), 0.5f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 17), 2.5f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 18), 10.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 23), 22.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 27), 33.0f);
    EXPECT_TRUE(Held("joystick 1 button 15"));
}

TEST_F(GameControllersTest, APausePressIsButtonZeroForOnePoll)
{
    UIKitGameController* pad = UIKitConnectGameController();
    Poll(); // installs the pause handler
    pad->PressPause();
    Poll();
    EXPECT_TRUE(Down("joystick 1 button 0"));
    EXPECT_TRUE(Down("joystick button 0"));
    // A pause press has no release of its own: the poll after the one that reported it lets the
    // key up again.
    Poll();
    EXPECT_FALSE(Held("joystick 1 button 0"));
    pad->PressPause();
    pad->PressPause(); // two presses between polls cancel out
    Poll();
    EXPECT_FALSE(Held("joystick 1 button 0"));
}

TEST_F(GameControllersTest, ControllersPastTheEleventhAndTheMissingFrameworkPressNoStrayKey)
{
    std::vector<UIKitGameController*> pads;
    for (int i = 0; i < 12; ++i)
        pads.push_back(UIKitConnectGameController());
    // This is the twelfth controller. Its press may reach the aggregated key only, not key code 0
    // or the button of joystick 11.
    pads[11]->SetElement(UIKitGameController::kButtonB, 1.0f);
    Poll();
    EXPECT_TRUE(Held("joystick button 13")); // any controller presses the aggregated key
    EXPECT_FALSE(m_Input->GetKey(0));
    EXPECT_FALSE(Held("joystick 11 button 13"));

    UIKitResetGameControllers();
    ResetGameControllerState();
    UIKitSetGameControllerFrameworkInstalled(false);
    // With the framework absent no controller can press this key, so it is set down by hand.
    // Ending a frame keeps held keys down, so it is the controller update that has to release it.
    m_Input->SetKeyState(KeyNameToCode("joystick button 3"), true);
    Poll();
    EXPECT_FALSE(Held("joystick button 3"));
}

TEST_F(GameControllersTest, AButtonPastSixteenIsAProgrammingError)
{
    g_Assertions.clear();
    // The recording handler is in place only around the call, and the previous one is back before
    // the expectations run.
    UIKitAssertionHandler previous = UIKitSetAssertionHandler(&RecordAssertion);
    ReportAggregatedJoystickButton(1, 17, true);
    UIKitSetAssertionHandler(previous);
    // Comparing with a list of one entry also fails if the call asserts twice or not at all.
    EXPECT_EQ(g_Assertions, std::vector<std::string>{"buttonNum < BTN_COUNT"});
    EXPECT_FALSE(m_Input->IsAnyKeyDown());
}
