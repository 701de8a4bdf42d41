#pragma once

#include <cstdint>
#include <string>

#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitTextInput.h"

class UIKitToolbar;

// The on-screen keyboard's shell side: one object for the process that owns
// the editors (a text field inside a toolbar for one line, a text view with a
// toolbar above the keyboard for several), follows the system keyboard's
// notifications, places the editor above the keyboard and keeps the state the
// engine asks about. The flat functions below are what the engine calls.
// Main thread only.

// One configuration of the keyboard (UIKit's values).
struct KeyboardParams
{
    const char* text = nullptr; // may be null: no initial text
    const char* placeholder = "";
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate : public UIKitTextFieldDelegate, public UIKitTextViewDelegate
{
public:
    // Made once at launch; a second call is reported and keeps the instance.
    static void Initialize();
    // The instance, made on first use.
    static KeyboardDelegate* Instance();
    // The instance, or null while none was made.
    static KeyboardDelegate* Existing();
    // Around an interface rotation: the editor goes and comes back.
    static void StartReorientation();
    static void FinishReorientation();
    // The view the editors are placed in (the game view by default) and its
    // coordinates (tests give their own view).
    using ViewProvider = UIKitView* (*)();
    static void SetViewProvider(ViewProvider provider);
    // Frees the instance and forgets the hide-input request: the shell's
    // termination, so that a later launch in the process makes its own.
    static void Destroy();

    // A second object is reported: only the first is the instance.
    KeyboardDelegate();
    ~KeyboardDelegate() override;
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void SetKeyboardParams(const KeyboardParams& params);
    void Show();
    void Hide();
    void ShowUI();
    void HideUI();
    void SystemHideKeyboard();
    // keyboard: the keyboard's rectangle in the game view; x, y its origin.
    void PositionInput(const UIKitRect& keyboard, float x, float y);
    void UpdateInputHidden();
    void ShouldHideInput(bool hide);
    void SetTextInputTraits(UIKitTextInputView& editor, const KeyboardParams& params, int64_t capitalization);

    // The text typed so far, or the initial text after a cancel.
    const std::string& GetText() const;
    void SetText(const char* text);
    UIKitRect QueryArea() const;
    bool Active() const { return m_Active; }
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }
    bool InputHidden() const { return m_InputHidden; }
    bool Rotating() const { return m_Rotating; }

    // The toolbar buttons' actions and the keyboard notifications.
    void TextInputDone();
    void TextInputCancel();
    void KeyboardDidShow(const UIKitNotification& notification);
    void KeyboardWillHide(const UIKitNotification& notification);
    void KeyboardDidChangeFrame(const UIKitNotification& notification);

    // The editors' delegate: no emoji in the single-line field; the return
    // key finishes the input; the text view gets its toolbar when editing begins.
    bool TextFieldShouldChangeCharacters(UIKitTextField& field, size_t location, size_t length,
                                         const std::string& replacement) override;
    bool TextFieldShouldReturn(UIKitTextField& field) override;
    bool TextViewShouldBeginEditing(UIKitTextView& view) override;

    // The editors (tests).
    UIKitTextField* TextField() const { return m_TextField; }
    UIKitTextView* TextView() const { return m_TextView; }
    UIKitToolbar* FieldToolbar() const { return m_FieldToolbar; }
    UIKitToolbar* ViewToolbar() const { return m_ViewToolbar; }
    UIKitView* EditView() const { return m_EditView; }
    UIKitTextInputView* InputView() const { return m_InputView; }
    int64_t KeyboardType() const { return m_KeyboardType; }

private:
    UIKitToolbar* CreateToolbarWithView(UIKitView* view);
    // The keyboard's end frame in the game view's coordinates; false without one.
    bool KeyboardFrameInGameView(const UIKitNotification& notification, UIKitRect& frame) const;

    UIKitTextView* m_TextView = nullptr;
    UIKitToolbar* m_ViewToolbar = nullptr;
    UIKitTextField* m_TextField = nullptr;
    UIKitToolbar* m_FieldToolbar = nullptr;
    UIKitTextInputView* m_InputView = nullptr; // the editor in use, or null before the first configuration
    UIKitView* m_EditView = nullptr;           // what is placed above the keyboard, or null
    UIKitRect m_Area;                          // all zero while the keyboard is down
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
};

// Whether a replacement text holds an emoji, judged by its composed character
// sequences.
bool KeyboardTextHasEmoji(const std::string& text);

// The flat interface the engine's keyboard object calls. The type index
// (0-7), autocorrection and alert map through fixed tables; an index outside
// its table takes the first row. Show, hide and the queries do nothing (or
// answer false) while no instance exists.
void TavroKeyboardCreate(uint32_t keyboardType, int autocorrection, int multiline, int secure, int alert,
                         const char* text, const char* placeholder);
void TavroKeyboardShow();
void TavroKeyboardHide();
void TavroKeyboardSetText(const char* text);
// Valid until the text next changes.
const char* TavroKeyboardGetText();
bool TavroKeyboardIsActive();
bool TavroKeyboardIsDone();
bool TavroKeyboardWasCanceled();
void TavroKeyboardSetInputHidden(int hide);

// Gives the engine's keyboard object the shell's keyboard (launch).
void InstallKeyboardShell();
