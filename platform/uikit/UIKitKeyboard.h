#pragma once

#include <string>

#include "platform/uikit/UIKitView.h"

class UIKitTextInputView;

// The system keyboard: it comes up when a text input becomes first responder
// and goes down when none is, posting the keyboard notifications with a
// UIKitKeyboardInfo as user information. Its frame is fixed: 216 points at
// the bottom of the main screen, in the window's coordinates. Typing, the
// return key and the buttons of the toolbar that goes with the input are
// what the user does (a host window's keys, an input script, tests). Main
// thread only.
extern const char* const kUIKeyboardWillShowNotification;       // "UIKeyboardWillShowNotification"
extern const char* const kUIKeyboardDidShowNotification;        // "UIKeyboardDidShowNotification"
extern const char* const kUIKeyboardWillHideNotification;       // "UIKeyboardWillHideNotification"
extern const char* const kUIKeyboardDidHideNotification;        // "UIKeyboardDidHideNotification"
extern const char* const kUIKeyboardDidChangeFrameNotification; // "UIKeyboardDidChangeFrameNotification"

// The user information of the keyboard notifications (the begin and end
// frame keys), in the window's coordinates.
struct UIKitKeyboardInfo
{
    UIKitRect frameBegin;
    UIKitRect frameEnd;
};

constexpr double kUIKitKeyboardHeight = 216.0;

bool UIKitKeyboardIsVisible();
// Where the keyboard is (on screen while visible, just below the screen otherwise).
UIKitRect UIKitKeyboardFrame();

// The system moves the keyboard while it is up (a hardware keyboard, a split
// keyboard): one frame change is posted. Nothing while it is down.
void UIKitKeyboardMoveTo(const UIKitRect& frame);

// The user's side. Each answers false, doing nothing, when no text input is
// first responder. Typing is one key's text, whole (an emoji with its
// modifiers is one key); the buttons are the first system item of that kind
// on the input's accessory toolbar or on the toolbar it sits in.
bool UIKitKeyboardType(const std::string& text);
bool UIKitKeyboardReturn();
bool UIKitKeyboardTapDone();
bool UIKitKeyboardTapCancel();

// The text inputs' side: the first responder changed.
void UIKitKeyboardInputBegan(UIKitTextInputView* input);
void UIKitKeyboardInputEnded(UIKitTextInputView* input);

// Down without notifications (tests).
void UIKitKeyboardReset();
