#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/uikit/UIKitView.h"

// Text inputs and toolbars: the single-line text field, the multi-line text
// view and the bar of buttons that goes with them. A text input that becomes
// first responder brings the system keyboard up (UIKitKeyboard.h), which types
// into it. Texts are UTF-8. Nothing is drawn. Main thread only.

// The text input traits, with UIKit's values.
struct UIKitTextInputTraits
{
    int64_t keyboardType = 0;           // 0 default ... 7 e-mail address
    int64_t autocorrectionType = 0;     // 0 default, 1 no, 2 yes
    bool secureTextEntry = false;       //
    int64_t keyboardAppearance = 0;     // 0 default, 1 alert
    int64_t autocapitalizationType = 2; // 0 none, 1 words, 2 sentences, 3 all
    int64_t returnKeyType = 0;          // 0 default ... 9 done
};

// What the text inputs share: text, traits, an optional view above the
// keyboard, and what the keyboard does to them.
class UIKitTextInputView : public UIKitView
{
public:
    explicit UIKitTextInputView(const UIKitRect& frame) : UIKitView(frame) {}
    ~UIKitTextInputView() override;

    const std::string& Text() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    UIKitTextInputTraits& Traits() { return m_Traits; }
    const UIKitTextInputTraits& Traits() const { return m_Traits; }
    double FontSize() const { return m_FontSize; }
    void SetFontSize(double points) { m_FontSize = points; }
    // Shown above the keyboard while this input is first responder; not owned.
    UIKitView* InputAccessoryView() const { return m_Accessory; }
    void SetInputAccessoryView(UIKitView* view) { m_Accessory = view; }

    bool CanBecomeFirstResponder() const override { return true; }

    // The keyboard's side: one key's text (typed at the end of the text), and
    // the return key.
    virtual void InsertText(const std::string& text) = 0;
    virtual void ReturnKey() = 0;

protected:
    void DidBecomeFirstResponder() override;
    void DidResignFirstResponder() override;

private:
    std::string m_Text;
    UIKitTextInputTraits m_Traits;
    double m_FontSize = 17.0;
    UIKitView* m_Accessory = nullptr;
};

class UIKitTextField;

class UIKitTextFieldDelegate
{
public:
    virtual ~UIKitTextFieldDelegate() = default;
    // Whether the characters at [location, location + length) (UTF-16 units)
    // may be replaced by replacement.
    virtual bool TextFieldShouldChangeCharacters(UIKitTextField& field, size_t location, size_t length,
                                                 const std::string& replacement);
    // The return key; true lets the field do its default (nothing here).
    virtual bool TextFieldShouldReturn(UIKitTextField& field);
};

// Posted with the field as object when a text field stops being first responder.
extern const char* const
    kUITextFieldTextDidEndEditingNotification; // "UITextFieldTextDidEndEditingNotification"

class UIKitTextField : public UIKitTextInputView
{
public:
    explicit UIKitTextField(const UIKitRect& frame) : UIKitTextInputView(frame) {}

    const std::string& Placeholder() const { return m_Placeholder; }
    void SetPlaceholder(const std::string& placeholder) { m_Placeholder = placeholder; }
    int BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(int style) { m_BorderStyle = style; } // 3: rounded rectangle
    int ClearButtonMode() const { return m_ClearButtonMode; }
    void SetClearButtonMode(int mode) { m_ClearButtonMode = mode; } // 1: while editing
    UIKitTextFieldDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(UIKitTextFieldDelegate* delegate) { m_Delegate = delegate; }

    // The delegate decides; without one every edit is taken.
    void InsertText(const std::string& text) override;
    void ReturnKey() override;

protected:
    void DidResignFirstResponder() override;

private:
    std::string m_Placeholder;
    int m_BorderStyle = 0;
    int m_ClearButtonMode = 0;
    UIKitTextFieldDelegate* m_Delegate = nullptr;
};

class UIKitTextView;

class UIKitTextViewDelegate
{
public:
    virtual ~UIKitTextViewDelegate() = default;
    // Asked before the view becomes first responder; false refuses.
    virtual bool TextViewShouldBeginEditing(UIKitTextView& view);
};

class UIKitTextView : public UIKitTextInputView
{
public:
    explicit UIKitTextView(const UIKitRect& frame) : UIKitTextInputView(frame) {}

    UIKitTextViewDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(UIKitTextViewDelegate* delegate) { m_Delegate = delegate; }

    // Every key is taken; the return key starts a new line.
    void InsertText(const std::string& text) override;
    void ReturnKey() override;

protected:
    bool ShouldBecomeFirstResponder() override;

private:
    UIKitTextViewDelegate* m_Delegate = nullptr;
};

// The number of UTF-16 units of a UTF-8 text (the unit text ranges count in).
size_t UIKitUTF16Length(const std::string& text);

// A bar button: a custom view, or a system item (0 Done, 1 Cancel) with an action.
enum UIKitBarButtonSystemItem : int
{
    kUIKitBarButtonDone = 0,
    kUIKitBarButtonCancel = 1,
};

struct UIKitBarButtonItem
{
    UIKitView* customView = nullptr; // not owned; may be null
    int systemItem = -1;             // -1 for a custom view
    std::function<void()> action;    // may be empty
};

class UIKitToolbar : public UIKitView
{
public:
    explicit UIKitToolbar(const UIKitRect& frame) : UIKitView(frame) {}

    // Custom views become subviews of the toolbar; the items are copied.
    void SetItems(const std::vector<UIKitBarButtonItem>& items);
    const std::vector<UIKitBarButtonItem>& Items() const { return m_Items; }
    // A tap on the first item of that system kind; false when there is none.
    bool TapSystemItem(int systemItem);

private:
    std::vector<UIKitBarButtonItem> m_Items;
};
