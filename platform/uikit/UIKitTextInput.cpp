#include "platform/uikit/UIKitTextInput.h"

#include "platform/uikit/UIKitKeyboard.h"
#include "platform/uikit/UIKitNotificationCenter.h"

const char* const kUITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

UIKitTextInputView::~UIKitTextInputView()
{
    // The keyboard goes down with the input it types into.
    ResignFirstResponder();
}

void UIKitTextInputView::DidBecomeFirstResponder()
{
    UIKitKeyboardInputBegan(this);
}

void UIKitTextInputView::DidResignFirstResponder()
{
    UIKitKeyboardInputEnded(this);
}

bool UIKitTextFieldDelegate::TextFieldShouldChangeCharacters(UIKitTextField&, size_t, size_t,
                                                             const std::string&)
{
    return true;
}

bool UIKitTextFieldDelegate::TextFieldShouldReturn(UIKitTextField&)
{
    return true;
}

void UIKitTextField::InsertText(const std::string& text)
{
    const size_t end = UIKitUTF16Length(Text());
    if (m_Delegate != nullptr && !m_Delegate->TextFieldShouldChangeCharacters(*this, end, 0, text))
        return;
    SetText(Text() + text);
}

void UIKitTextField::ReturnKey()
{
    if (m_Delegate != nullptr)
        m_Delegate->TextFieldShouldReturn(*this);
}

void UIKitTextField::DidResignFirstResponder()
{
    UIKitTextInputView::DidResignFirstResponder();
    UIKitNotificationCenter::Default().Post(kUITextFieldTextDidEndEditingNotification, this);
}

bool UIKitTextViewDelegate::TextViewShouldBeginEditing(UIKitTextView&)
{
    return true;
}

void UIKitTextView::InsertText(const std::string& text)
{
    SetText(Text() + text);
}

void UIKitTextView::ReturnKey()
{
    SetText(Text() + "\n");
}

bool UIKitTextView::ShouldBecomeFirstResponder()
{
    return m_Delegate == nullptr || m_Delegate->TextViewShouldBeginEditing(*this);
}

size_t UIKitUTF16Length(const std::string& text)
{
    size_t units = 0;
    for (unsigned char c : text)
    {
        // Lead bytes start a code point; four-byte ones need a surrogate pair.
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

void UIKitToolbar::SetItems(const std::vector<UIKitBarButtonItem>& items)
{
    for (const UIKitBarButtonItem& item : m_Items)
        if (item.customView != nullptr && item.customView->Superview() == this)
            item.customView->RemoveFromSuperview();
    m_Items = items;
    for (const UIKitBarButtonItem& item : m_Items)
        if (item.customView != nullptr)
            AddSubview(item.customView);
}

bool UIKitToolbar::TapSystemItem(int systemItem)
{
    for (const UIKitBarButtonItem& item : m_Items)
    {
        if (item.systemItem != systemItem)
            continue;
        // The action may change the items: it runs from a copy.
        std::function<void()> action = item.action;
        if (action)
            action();
        return true;
    }
    return false;
}
