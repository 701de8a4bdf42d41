/*
 * Builds SDL events by hand and compares the device events made from them with short lines of
 * text. Most rows go straight to UIKitTranslateHostEvent with one UIKitHostInputState that carries
 * the finger, the back key and the pad from row to row, so a row's result depends on the rows
 * before it. Describe turns each result into text, which keeps the expected values readable in a
 * table. The last test takes the longer way round: events pushed on SDL's own queue, pumped by the
 * host window and then taken as a list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/uikit/UIKitHostInput.h"
#include "platform/uikit/UIKitHostWindow.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitTouch.h"
#include "tests/support/SDLTestEvents.h"

namespace
{
using sdltest::Key;
using sdltest::KeyUp;
using sdltest::Mouse;
using sdltest::Text;

SDL_Event Window(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Makes a game controller event. The meaning of what follows from the type: an axis for motion, a
// button for anything that is not motion, a connect or a disconnect. It is ignored for the last
// two, and value counts for motion alone.
SDL_Event Pad(Uint32 type, SDL_JoystickID which, int what = 0, Sint16 value = 0)
{
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the ID has to be written through the member that belongs to the
    // type; a reader of the event looks only at that one.
    if (type == SDL_CONTROLLERDEVICEADDED || type == SDL_CONTROLLERDEVICEREMOVED)
        e.cdevice.which = which;
    else if (type == SDL_CONTROLLERAXISMOTION)
    {
        e.caxis.which = which;
        e.caxis.axis = Uint8(what);
        e.caxis.value = value;
    }
    else
    {
        e.cbutton.which = which;
        e.cbutton.button = Uint8(what);
    }
    return e;
}

// Indexed directly by an event's phase, so the order here must stay that of the touch phase
// constants.
const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};

// The device event in the words of an input script's line.
std::string Describe(const UIKitScriptEvent& e)
{
    char text[128];
    switch (e.kind)
    {
    // %g drops trailing zeros, so 50.0 prints as "50" while 60.5 keeps its half; the expected
    // texts rely on this.
    case UIKitScriptEventKind::kTouch:
        std::snprintf(text, sizeof(text), "touch %d %s %g %g", int(e.identifier), kPhases[e.phase],
                      e.values[0], e.values[1]);
        return text;
    case UIKitScriptEventKind::kText:
        return "text \"" + e.text + "\"";
    case UIKitScriptEventKind::kKeyboard:
        return "keyboard " + e.text;
    case UIKitScriptEventKind::kKey:
        return "key \"" + e.text + "\" " + (e.down ? "down" : "up");
    case UIKitScriptEventKind::kPadConnect:
        return "pad " + std::to_string(e.identifier) + " connect";
    case UIKitScriptEventKind::kPadDisconnect:
        return "pad " + std::to_string(e.identifier) + " disconnect";
    // Four decimals hide how the axis is scaled: 16384 divided by 32767 or by 32768 prints as
    // 0.5000 either way.
    case UIKitScriptEventKind::kPadElement:
        std::snprintf(text, sizeof(text), "pad %d %s %.4f", int(e.identifier), UIKitPadElementName(e.element),
                      e.values[0]);
        return text;
    // A kind without wording of its own gives a text that no expected value uses, so a comparison
    // with it fails instead of passing unnoticed.
    default:
        return "other";
    }
}

// The order of the rows is part of the test: a motion gives a touch only between a left press and
// its release, and the release of Escape counts only after its press. Moving or removing a row can
// change what later rows should give.
TEST(UIKitHostInput, SDLEventsBecomeTheDevicesEvents)
{
    // One run of events through one state: the window's pixels are half points.
    const struct
    {
        SDL_Event event;
        const char* expected; // null: nothing for the device
    } cases[] = {
        {Mouse(SDL_MOUSEMOTION, 10, 10), nullptr}, // hovering is no touch
        {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200, SDL_BUTTON_RIGHT), nullptr},
        {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), "touch 1 began 50 100"},
        {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), nullptr}, // one finger only
        {Mouse(SDL_MOUSEMOTION, 120, 200), "touch 1 moved 60 100"},
        {Mouse(SDL_MOUSEBUTTONUP, 120, 200, SDL_BUTTON_RIGHT), nullptr},
        {Mouse(SDL_MOUSEBUTTONUP, 121, 201), "touch 1 ended 60.5 100.5"},
        {Mouse(SDL_MOUSEBUTTONUP, 121, 201), nullptr},
        {Mouse(SDL_MOUSEMOTION, 130, 200), nullptr},
        {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), "touch 1 began 5 10"},
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), "touch 1 cancelled 5 10"},
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), nullptr},
        {Mouse(SDL_MOUSEMOTION, 40, 40), nullptr},
        {Text("h\xC3\xA9"), "text \"h\xC3\xA9\""},
        {Text("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), "text \"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\""},
        {Text(""), nullptr},
        {Key(SDLK_RETURN), "keyboard return"},
        {Key(SDLK_KP_ENTER), "keyboard return"},
        {Key(SDLK_RETURN, KMOD_LCTRL), "keyboard done"},
        // Escape is the back key, down and up; a key up it never saw go
        // down is nothing.
        {KeyUp(SDLK_ESCAPE), nullptr},
        {Key(SDLK_ESCAPE), "key \"escape\" down"},
        {Key(SDLK_ESCAPE, 0, 1), nullptr},
        {KeyUp(SDLK_ESCAPE), "key \"escape\" up"},
        {KeyUp(SDLK_RETURN), nullptr},
        {Key(SDLK_RETURN, 0, 1), nullptr}, // held down
        {Key(SDLK_a), nullptr},            // letters arrive as text
        {Pad(SDL_CONTROLLERDEVICEADDED, 7), "pad 7 connect"},
        {Pad(SDL_CONTROLLERBUTTONDOWN, 7, SDL_CONTROLLER_BUTTON_A), "pad 7 a 1.0000"},
        {Pad(SDL_CONTROLLERBUTTONUP, 7, SDL_CONTROLLER_BUTTON_A), "pad 7 a 0.0000"},
        {Pad(SDL_CONTROLLERBUTTONDOWN, 7, SDL_CONTROLLER_BUTTON_DPAD_LEFT), "pad 7 dpadLeft 1.0000"},
        {Pad(SDL_CONTROLLERBUTTONDOWN, 7, SDL_CONTROLLER_BUTTON_START), "pad 7 pause 1.0000"},
        {Pad(SDL_CONTROLLERBUTTONUP, 7, SDL_CONTROLLER_BUTTON_START), nullptr}, // pressed, never held
        {Pad(SDL_CONTROLLERBUTTONDOWN, 7, SDL_CONTROLLER_BUTTON_GUIDE), nullptr},
        {Pad(SDL_CONTROLLERAXISMOTION, 7, SDL_CONTROLLER_AXIS_LEFTX, 32767), "pad 7 leftStickX 1.0000"},
        {Pad(SDL_CONTROLLERAXISMOTION, 7, SDL_CONTROLLER_AXIS_LEFTX, -32768), "pad 7 leftStickX -1.0000"},
        {Pad(SDL_CONTROLLERAXISMOTION, 7, SDL_CONTROLLER_AXIS_LEFTY, 16384), "pad 7 leftStickY -0.5000"},
        {Pad(SDL_CONTROLLERAXISMOTION, 7, SDL_CONTROLLER_AXIS_RIGHTY, -32767), "pad 7 rightStickY 1.0000"},
        {Pad(SDL_CONTROLLERAXISMOTION, 7, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767),
         "pad 7 rightTrigger 1.0000"},
        {Pad(SDL_CONTROLLERDEVICEREMOVED, 7), "pad 7 disconnect"},
    };
    // At half a point per pixel the release at pixel 121, 201 must arrive as 60.5, 100.5, which
    // shows that halves are not rounded away.
    UIKitHostInputState state;
    state.pointsPerPixel = 0.5;
    int row = 0;
    for (const auto& c : cases)
    {
        // A new event for each row, so nothing left over from the row before can satisfy a check.
        UIKitScriptEvent out;
        const bool made = UIKitTranslateHostEvent(c.event, state, out);
        // The return value alone says whether there is an event for the device. The texts are
        // compared only when both sides have one, since a null expected text cannot be compared
        // with a string.
        EXPECT_EQ(made, c.expected != nullptr) << "row " << row;
        if (made && c.expected != nullptr)
        {
            EXPECT_EQ(Describe(out), c.expected) << "row " << row;
        }
        // The translation leaves the frame at 0 for every row, whether or not it made an event.
        EXPECT_EQ(out.frame, 0) << "row " << row;
        ++row;
    }
}

// While the on-screen keyboard is up, Escape is its cancel, not the back key.
TEST(UIKitHostInput, EscapeCancelsTheShownKeyboard)
{
    // The state is told directly that the keyboard is up, so no window or text field is needed.
    // The press was used up as a cancel, so the release that follows must not turn into a back key
    // going up.
    UIKitHostInputState state;
    state.keyboardShown = true;
    UIKitScriptEvent out;
    ASSERT_TRUE(UIKitTranslateHostEvent(Key(SDLK_ESCAPE), state, out));
    EXPECT_EQ(Describe(out), "keyboard cancel");
    EXPECT_FALSE(UIKitTranslateHostEvent(KeyUp(SDLK_ESCAPE), state, out));
}

// SDL's frame-buffer-only driver stands in for a display.
TEST(UIKitHostInput, ThePumpQueuesTheWindowsInputUntilTaken)
{
    // SDL reads this variable when its video part starts, so it has to be set before the window is
    // opened.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    UIKitResetScreens(); // 320 points wide: a 640-pixel window has half points
    ASSERT_TRUE(UIKitHostWindowOpen(640, 960, "Tavro"));
    // The loop copies each event because SDL_PushEvent takes a pointer to one that is not const.
    // It returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // an error, so only 1 will do.
    for (SDL_Event event :
         {Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), Text("ok"), Mouse(SDL_MOUSEBUTTONUP, 100, 300)})
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    // True means that the window has not been asked to close; the input found on the way is kept
    // for the take below.
    EXPECT_TRUE(UIKitHostWindowPump());
    std::vector<UIKitScriptEvent> events;
    UIKitHostWindowTakeInput(events);
    std::vector<std::string> seen;
    for (const UIKitScriptEvent& event : events)
        seen.push_back(Describe(event));
    // Touches and text come out in the order they were pushed. Pixel 300 down the window is 150
    // points, by the same half as in the table.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"touch 1 began 50 100", "text \"ok\"", "touch 1 ended 50 150"}));
    // Emptied first, so that anything found after the second take must have come from that take.
    events.clear();
    UIKitHostWindowTakeInput(events);
    EXPECT_TRUE(events.empty());
    UIKitHostWindowClose();
    unsetenv("SDL_VIDEODRIVER");
}
} // namespace
