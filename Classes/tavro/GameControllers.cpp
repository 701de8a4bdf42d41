/*
 * Turns the current controller list into joystick axes and key states on each call of
 * TavroUpdateGameControllers. The poll clears the aggregated presses, runs the extended or basic
 * report and the motion report for each controller, and at the end writes the collected presses to
 * the aggregated keys. Pause takes another path: a callback changes a flag, which the next poll
 * reports as button 0 and then clears. All of this works on g_Controllers, which is filled on the
 * first poll and again after a reset.
 */
#include "Classes/tavro/GameControllers.h"

#include <algorithm>
#include <cstdio>

#include "platform-ios/SensorInput.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitGameController.h"

namespace
{
// One button number across all controllers: pressed collects during a poll and is written to the
// key keyCode when the poll ends.
struct AggregatedButton
{
    int keyCode = 0;
    bool pressed = false;
};

struct ControllerState
{
    UIKitControllerClass* controllerClass = nullptr;
    bool initialized = false;
    AggregatedButton aggregated[kAggregatedButtonCount];
    // One flag for each of the first four places in the controller list, changed by OnPausePressed
    // and cleared by the poll once reported.
    bool pauseFlags[4] = {};
};

ControllerState g_Controllers;

using Element = UIKitGameController::Element;

// An element reported as button and axis k of a joystick.
struct ButtonReport
{
    Element element;
    int button;
};

// Reporting orders after the sticks.
const ButtonReport kExtendedButtons[] = {
    {UIKitGameController::kDpadUp, 4},       {UIKitGameController::kDpadRight, 5},
    {UIKitGameController::kDpadDown, 6},     {UIKitGameController::kDpadLeft, 7},
    {UIKitGameController::kButtonA, 14},     {UIKitGameController::kButtonB, 13},
    {UIKitGameController::kButtonY, 12},     {UIKitGameController::kButtonX, 15},
    {UIKitGameController::kLeftShoulder, 8}, {UIKitGameController::kRightShoulder, 9},
    {UIKitGameController::kLeftTrigger, 10}, {UIKitGameController::kRightTrigger, 11},
};
// The basic layout has neither sticks nor triggers.
const ButtonReport kBasicButtons[] = {
    {UIKitGameController::kDpadUp, 4},       {UIKitGameController::kDpadRight, 5},
    {UIKitGameController::kDpadDown, 6},     {UIKitGameController::kDpadLeft, 7},
    {UIKitGameController::kButtonA, 14},     {UIKitGameController::kButtonB, 13},
    {UIKitGameController::kButtonY, 12},     {UIKitGameController::kButtonX, 15},
    {UIKitGameController::kLeftShoulder, 8}, {UIKitGameController::kRightShoulder, 9},
};

void Initialize()
{
    // If the framework does not load, the class stays null. initialized is set below all the same,
    // so the load is not tried again before ResetGameControllerState.
    if (UIKitLoadBundle(kUIKitGameControllerFrameworkPath))
        g_Controllers.controllerClass = UIKitLookUpControllerClass("GCController");
    for (int button = 0; button < kAggregatedButtonCount; ++button)
    {
        // These names carry no joystick number, as in "joystick button 14". The codes are looked
        // up once and kept, because the poll writes every one of them each time.
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", button);
        g_Controllers.aggregated[button].keyCode = TavroGetKeyCodeForName(name);
        g_Controllers.aggregated[button].pressed = false;
    }
    g_Controllers.initialized = true;
}

void OnPausePressed(UIKitGameController* controller)
{
    // The callback is given only the controller, so its place is searched in the list as it is
    // now; a controller that is no longer listed is ignored.
    const std::vector<UIKitGameController*>& list =
        UIKitControllerClassControllers(g_Controllers.controllerClass);
    auto found = std::find(list.begin(), list.end(), controller);
    if (found == list.end())
        return;
    const size_t index = size_t(found - list.begin());
    if (index < 4)
        g_Controllers.pauseFlags[index] = !g_Controllers.pauseFlags[index];
}

void ReportButton(int joystick, const UIKitGameController& controller, const ButtonReport& report)
{
    const UIKitControllerElement& element = controller.GetElement(report.element);
    ReportAggregatedJoystickButton(joystick, report.button, element.pressed);
    // The axis shares the button's number and is only ever 0 or 1: a left trigger at 0.3 sets axis
    // 10 to 1, while the key above follows the element's own pressed flag.
    TavroSetJoystickAxis(joystick, report.button, element.value != 0.0f ? 1.0f : 0.0f);
}

void ReportExtended(int joystick, const UIKitGameController& controller)
{
    TavroSetJoystickAxis(joystick, 0, controller.GetElement(UIKitGameController::kLeftStickX).value);
    // Vertical values change sign, here and for the right stick: 0.5 from the controller is
    // reported as -0.5.
    TavroSetJoystickAxis(joystick, 1, -controller.GetElement(UIKitGameController::kLeftStickY).value);
    TavroSetJoystickAxis(joystick, 2, controller.GetElement(UIKitGameController::kRightStickX).value);
    TavroSetJoystickAxis(joystick, 3, -controller.GetElement(UIKitGameController::kRightStickY).value);
    for (const ButtonReport& report : kExtendedButtons)
        ReportButton(joystick, controller, report);
}

void ReportBasic(int joystick, const UIKitGameController& controller)
{
    // The directional pad takes the place of the left stick on axes 0 and 1; its four directions
    // are reported as buttons 4 to 7 as well.
    TavroSetJoystickAxis(joystick, 0, controller.DpadX());
    TavroSetJoystickAxis(joystick, 1, -controller.DpadY());
    for (const ButtonReport& report : kBasicButtons)
        ReportButton(joystick, controller, report);
}

// Motion values as the controller reports them, not rotated.
void ReportMotion(int joystick, const UIKitGameController& controller)
{
    for (int i = 0; i < 3; ++i)
    {
        // Each vector fills three axes in a row, so i = 2 writes axes 17, 20 and 23. The four
        // attitude values follow on 24 to 27.
        TavroSetJoystickAxis(joystick, 15 + i, controller.gravity[i]);
        TavroSetJoystickAxis(joystick, 18 + i, controller.userAcceleration[i]);
        TavroSetJoystickAxis(joystick, 21 + i, controller.rotationRate[i]);
    }
    for (int i = 0; i < 4; ++i)
        TavroSetJoystickAxis(joystick, 24 + i, controller.attitude[i]);
}
} // namespace

void ReportAggregatedJoystickButton(int joystick, int button, bool pressed)
{
    // The number indexes the aggregated array below, so a bad one must leave here even if the
    // assertion returns.
    if (button < 0 || button >= kAggregatedButtonCount)
    {
        UIKitAssertionFailure("buttonNum < BTN_COUNT");
        return;
    }
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    TavroSetKeyState(TavroGetKeyCodeForName(name), pressed);
    // Presses are only added, so a button released on joystick 2 does not cancel the same button
    // held on joystick 1. Clearing is left to the start of the poll.
    g_Controllers.aggregated[button].pressed = g_Controllers.aggregated[button].pressed || pressed;
}

void TavroUpdateGameControllers()
{
    if (!g_Controllers.initialized)
        Initialize();
    // A copy: a controller may go while the engine hears of its buttons.
    const std::vector<UIKitGameController*> controllers =
        UIKitControllerClassControllers(g_Controllers.controllerClass);
    // Without this a button pressed once would stay down for good, since reports can only add
    // presses.
    for (AggregatedButton& button : g_Controllers.aggregated)
        button.pressed = false;
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        UIKitGameController& controller = *controllers[i];
        const int joystick = int(i) + 1;
        // Checked on every poll, so a controller that joins later gets its handler the first time
        // it is seen.
        if (!controller.HasPauseHandler())
            controller.SetPauseHandler(&OnPausePressed);
        if (controller.HasExtendedGamepad())
            ReportExtended(joystick, controller);
        else if (controller.HasGamepad())
            ReportBasic(joystick, controller);
        if (controller.HasMotion())
            ReportMotion(joystick, controller);
        // The flag is cleared right after the report, so one pause press holds button 0 down for a
        // single poll. From the fifth controller on, button 0 is reported as released.
        const bool paused = i < 4 && g_Controllers.pauseFlags[i];
        ReportAggregatedJoystickButton(joystick, 0, paused);
        if (i < 4)
            g_Controllers.pauseFlags[i] = false;
    }
    // Written after the loop, when every controller has added its presses; doing it inside would
    // expose half-collected states.
    for (const AggregatedButton& button : g_Controllers.aggregated)
        TavroSetKeyState(button.keyCode, button.pressed);
}

void ResetGameControllerState()
{
    g_Controllers = ControllerState();
}
