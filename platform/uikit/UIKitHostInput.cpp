/*
 * Turns one SDL event into at most one device event, without calling SDL or queuing anything
 * itself. UIKitTranslateHostEvent clears the output, switches on the event type and lets a small
 * helper fill in the fields that kind uses. The caller's UIKitHostInputState carries what must
 * outlast a single event: whether the finger or back key is down, and where the finger last was.
 * That memory pairs each end or release with an earlier start, so events have to be fed in the
 * order they happened. Controller buttons and axes go through two lookup tables, and an entry
 * missing there is ignored.
 */
#include "platform/uikit/UIKitHostInput.h"

#include <algorithm>

#include "platform/uikit/UIKitTouch.h"

namespace
{
struct ButtonRow
{
    SDL_GameControllerButton button;
    UIKitPadElement element;
};
// The start button is the controller's pause button: pressed, never held.
const ButtonRow kButtonRows[] = {
    {SDL_CONTROLLER_BUTTON_A, UIKitPadElement::kButtonA},
    {SDL_CONTROLLER_BUTTON_B, UIKitPadElement::kButtonB},
    {SDL_CONTROLLER_BUTTON_X, UIKitPadElement::kButtonX},
    {SDL_CONTROLLER_BUTTON_Y, UIKitPadElement::kButtonY},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, UIKitPadElement::kLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, UIKitPadElement::kRightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, UIKitPadElement::kDpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, UIKitPadElement::kDpadRight},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, UIKitPadElement::kDpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, UIKitPadElement::kDpadLeft},
    {SDL_CONTROLLER_BUTTON_START, UIKitPadElement::kPause},
};

struct AxisRow
{
    SDL_GameControllerAxis axis;
    UIKitPadElement element;
    // Multiplied in after scaling, so a stick pushed fully up, -1 from SDL, comes out as +1.
    double sign; // SDL's sticks point down for positive Y, the device's up
};
const AxisRow kAxisRows[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, UIKitPadElement::kLeftStickX, 1.0},
    {SDL_CONTROLLER_AXIS_LEFTY, UIKitPadElement::kLeftStickY, -1.0},
    {SDL_CONTROLLER_AXIS_RIGHTX, UIKitPadElement::kRightStickX, 1.0},
    {SDL_CONTROLLER_AXIS_RIGHTY, UIKitPadElement::kRightStickY, -1.0},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, UIKitPadElement::kLeftTrigger, 1.0},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, UIKitPadElement::kRightTrigger, 1.0},
};

// Scales window pixels to screen points: with pointsPerPixel 0.5, a click at pixel 100 lands at
// point 50.
void Touch(UIKitTouchPhase phase, double x, double y, const UIKitHostInputState& state, UIKitScriptEvent& out)
{
    out.kind = UIKitScriptEventKind::kTouch;
    out.identifier = kUIKitHostFingerID;
    out.phase = phase;
    out.values[0] = x * state.pointsPerPixel;
    out.values[1] = y * state.pointsPerPixel;
}

// Remembers the place in points, already scaled, so a later cancel can copy it as it is. Scaling
// it again there would move the touch.
bool TouchAt(UIKitTouchPhase phase, int32_t x, int32_t y, UIKitHostInputState& state, UIKitScriptEvent& out)
{
    Touch(phase, double(x), double(y), state, out);
    state.fingerAt[0] = out.values[0];
    state.fingerAt[1] = out.values[1];
    return true;
}

bool KeyboardAction(const char* action, UIKitScriptEvent& out)
{
    out.kind = UIKitScriptEventKind::kKeyboard;
    out.text = action;
    return true;
}

// The state changes on both press and release; the release case relies on it to know whether a
// press was sent.
bool BackKey(bool down, UIKitHostInputState& state, UIKitScriptEvent& out)
{
    state.backKeyDown = down;
    out.kind = UIKitScriptEventKind::kKey;
    out.text = kUIKitHostBackKey;
    out.down = down;
    return true;
}

bool PadElement(SDL_JoystickID pad, UIKitPadElement element, double value, UIKitScriptEvent& out)
{
    out.kind = UIKitScriptEventKind::kPadElement;
    out.identifier = pad;
    out.element = element;
    out.values[0] = value;
    return true;
}
} // namespace

bool UIKitTranslateHostEvent(const SDL_Event& event, UIKitHostInputState& state, UIKitScriptEvent& out)
{
    // Starts from a blank event, so nothing from an earlier one leaks through. On false the output
    // may still be partly filled and is not to be used.
    out = UIKitScriptEvent();
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
        // A second press while the finger is down is dropped, so one touch never begins twice.
        if (event.button.button != SDL_BUTTON_LEFT || state.fingerDown)
            return false;
        state.fingerDown = true;
        return TouchAt(kUIKitTouchBegan, event.button.x, event.button.y, state, out);
    case SDL_MOUSEMOTION:
        // Mere hovering is no touch; moves count only between press and release.
        if (!state.fingerDown)
            return false;
        return TouchAt(kUIKitTouchMoved, event.motion.x, event.motion.y, state, out);
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !state.fingerDown)
            return false;
        state.fingerDown = false;
        return TouchAt(kUIKitTouchEnded, event.button.x, event.button.y, state, out);
    case SDL_WINDOWEVENT:
        // The finger cannot stay on a window that lost the mouse; where it
        // last was is the touch's last place.
        if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST || !state.fingerDown)
            return false;
        // Cleared here so that a button release arriving later is dropped and the cancelled touch
        // does not also end.
        state.fingerDown = false;
        out.kind = UIKitScriptEventKind::kTouch;
        out.identifier = kUIKitHostFingerID;
        out.phase = kUIKitTouchCancelled;
        out.values[0] = state.fingerAt[0];
        out.values[1] = state.fingerAt[1];
        return true;
    case SDL_TEXTINPUT:
        out.kind = UIKitScriptEventKind::kText;
        out.text = event.text.text;
        return !out.text.empty();
    case SDL_KEYDOWN:
        // Key repeat from holding a key down would otherwise send several returns or back presses.
        if (event.key.repeat != 0)
            return false;
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
            return KeyboardAction((event.key.keysym.mod & KMOD_CTRL) != 0 ? "done" : "return", out);
        // The keyboard's state is looked at on the press only. A press that cancels the keyboard
        // leaves backKeyDown false, so its release sends nothing; a back press still gets its
        // release if the keyboard appears in between.
        if (event.key.keysym.sym == SDLK_ESCAPE)
            return state.keyboardShown ? KeyboardAction("cancel", out) : BackKey(true, state, out);
        return false;
    case SDL_KEYUP:
        // Only a back key the device saw go down comes up.
        if (event.key.keysym.sym != SDLK_ESCAPE || !state.backKeyDown)
            return false;
        return BackKey(false, state, out);
    case SDL_CONTROLLERDEVICEADDED:
        out.kind = UIKitScriptEventKind::kPadConnect;
        out.identifier = event.cdevice.which;
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        out.kind = UIKitScriptEventKind::kPadDisconnect;
        out.identifier = event.cdevice.which;
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    {
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        for (const ButtonRow& row : kButtonRows)
        {
            if (row.button != event.cbutton.button)
                continue;
            // The release is swallowed, so a pause arrives as a single event of value 1.
            if (row.element == UIKitPadElement::kPause && !down)
                return false;
            return PadElement(event.cbutton.which, row.element, down ? 1.0 : 0.0, out);
        }
        return false;
    }
    case SDL_CONTROLLERAXISMOTION:
        for (const AxisRow& row : kAxisRows)
        {
            if (row.axis != event.caxis.axis)
                continue;
            // -32768 would lie past -1.
            const double value = std::clamp(double(event.caxis.value) / 32767.0, -1.0, 1.0) * row.sign;
            return PadElement(event.caxis.which, row.element, value, out);
        }
        return false;
    default:
        return false;
    }
}
