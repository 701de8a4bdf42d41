#include "platform/uikit/UIKitKeyboard.h"

#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitTextInput.h"

const char* const kUIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const kUIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kUIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kUIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const kUIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

namespace
{
struct KeyboardState
{
    bool visible = false;
    bool moved = false; // the system put it elsewhere than at the bottom
    UIKitRect frame;
};
KeyboardState g_Keyboard;

UIKitRect OnScreenFrame()
{
    const UIKitScreen* screen = UIKitMainScreen();
    return UIKitRect{0.0, screen->height - kUIKitKeyboardHeight, screen->width, kUIKitKeyboardHeight};
}

UIKitRect OffScreenFrame()
{
    const UIKitScreen* screen = UIKitMainScreen();
    return UIKitRect{0.0, screen->height, screen->width, kUIKitKeyboardHeight};
}

void Post(const char* name, const UIKitKeyboardInfo& info)
{
    UIKitNotificationCenter::Default().Post(name, nullptr, &info);
}

UIKitTextInputView* CurrentInput()
{
    return dynamic_cast<UIKitTextInputView*>(UIKitFirstResponder());
}

// The toolbar whose buttons go with the input: its accessory, else the
// toolbar it sits in.
UIKitToolbar* InputToolbar(UIKitTextInputView* input)
{
    if (auto* accessory = dynamic_cast<UIKitToolbar*>(input->InputAccessoryView()))
        return accessory;
    for (UIKitView* view = input->Superview(); view != nullptr; view = view->Superview())
        if (auto* toolbar = dynamic_cast<UIKitToolbar*>(view))
            return toolbar;
    return nullptr;
}

bool TapToolbarItem(int systemItem)
{
    UIKitTextInputView* input = CurrentInput();
    UIKitToolbar* toolbar = input != nullptr ? InputToolbar(input) : nullptr;
    return toolbar != nullptr && toolbar->TapSystemItem(systemItem);
}
} // namespace

bool UIKitKeyboardIsVisible()
{
    return g_Keyboard.visible;
}

UIKitRect UIKitKeyboardFrame()
{
    if (!g_Keyboard.visible)
        return OffScreenFrame();
    return g_Keyboard.moved ? g_Keyboard.frame : OnScreenFrame();
}

void UIKitKeyboardMoveTo(const UIKitRect& frame)
{
    if (!g_Keyboard.visible)
        return;
    UIKitKeyboardInfo info{UIKitKeyboardFrame(), frame};
    g_Keyboard.moved = true;
    g_Keyboard.frame = frame;
    Post(kUIKeyboardDidChangeFrameNotification, info);
}

bool UIKitKeyboardType(const std::string& text)
{
    UIKitTextInputView* input = CurrentInput();
    if (input == nullptr)
        return false;
    input->InsertText(text);
    return true;
}

bool UIKitKeyboardReturn()
{
    UIKitTextInputView* input = CurrentInput();
    if (input == nullptr)
        return false;
    input->ReturnKey();
    return true;
}

bool UIKitKeyboardTapDone()
{
    return TapToolbarItem(kUIKitBarButtonDone);
}

bool UIKitKeyboardTapCancel()
{
    return TapToolbarItem(kUIKitBarButtonCancel);
}

void UIKitKeyboardInputBegan(UIKitTextInputView*)
{
    if (g_Keyboard.visible)
        return;
    // Up from below the screen: will show, the frame changes, did show.
    UIKitKeyboardInfo info{OffScreenFrame(), OnScreenFrame()};
    g_Keyboard.visible = true;
    g_Keyboard.moved = false;
    Post(kUIKeyboardWillShowNotification, info);
    Post(kUIKeyboardDidChangeFrameNotification, info);
    Post(kUIKeyboardDidShowNotification, info);
}

void UIKitKeyboardInputEnded(UIKitTextInputView*)
{
    // Another input taking over keeps the keyboard up.
    if (!g_Keyboard.visible || CurrentInput() != nullptr)
        return;
    UIKitKeyboardInfo info{UIKitKeyboardFrame(), OffScreenFrame()};
    g_Keyboard.visible = false;
    g_Keyboard.moved = false;
    Post(kUIKeyboardWillHideNotification, info);
    Post(kUIKeyboardDidChangeFrameNotification, info);
    Post(kUIKeyboardDidHideNotification, info);
}

void UIKitKeyboardReset()
{
    if (UIKitView* responder = UIKitFirstResponder())
    {
        // Let go of the responder first so that nothing is posted.
        g_Keyboard.visible = false;
        responder->ResignFirstResponder();
    }
    g_Keyboard = KeyboardState();
}
