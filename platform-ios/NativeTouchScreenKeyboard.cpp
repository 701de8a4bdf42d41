#include "platform-ios/NativeTouchScreenKeyboard.h"

namespace
{
TouchScreenKeyboardShellFunctions g_Shell;
bool g_ShowOnNextFrame = false;
// The keyboard whose first showing waits; it counts as active meanwhile, as
// the shell's configured keyboard does, so a caller polling it in the frame
// it was opened does not take it for dismissed.
const NativeTouchScreenKeyboard* g_ShowingPending = nullptr;
} // namespace

void SetTouchScreenKeyboardShellFunctions(const TouchScreenKeyboardShellFunctions& functions)
{
    g_Shell = functions;
}

NativeTouchScreenKeyboard::NativeTouchScreenKeyboard(int32_t keyboardType, bool autocorrection,
                                                     bool multiline, bool secure, bool alert,
                                                     const char* text, const char* placeholder)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder != nullptr ? placeholder : ""),
      m_Autocorrection(autocorrection), m_Multiline(multiline), m_Secure(secure), m_Alert(alert)
{
    if (g_Shell.create != nullptr)
        g_Shell.create(uint32_t(m_KeyboardType), m_Autocorrection ? 1 : 0, m_Multiline ? 1 : 0,
                       m_Secure ? 1 : 0, m_Alert ? 1 : 0, text, m_Placeholder.c_str());
    g_ShowOnNextFrame = true;
    g_ShowingPending = this;
}

NativeTouchScreenKeyboard::~NativeTouchScreenKeyboard()
{
    if (g_ShowingPending == this)
        g_ShowingPending = nullptr;
}

bool NativeTouchScreenKeyboard::IsActive() const
{
    if (g_ShowOnNextFrame && g_ShowingPending == this && g_Shell.show != nullptr)
        return true;
    return g_Shell.isActive != nullptr && g_Shell.isActive();
}

bool NativeTouchScreenKeyboard::IsDone() const
{
    return g_Shell.isDone != nullptr && g_Shell.isDone();
}

bool NativeTouchScreenKeyboard::WasCanceled() const
{
    return g_Shell.wasCanceled != nullptr && g_Shell.wasCanceled();
}

EngineString NativeTouchScreenKeyboard::GetText() const
{
    const char* text = g_Shell.getText != nullptr ? g_Shell.getText() : nullptr;
    return EngineString(text != nullptr ? text : "");
}

void NativeTouchScreenKeyboard::SetText(const EngineString& text)
{
    if (g_Shell.setText != nullptr)
        g_Shell.setText(text.c_str());
}

void NativeTouchScreenKeyboard::SetActive(bool active)
{
    if (active && g_Shell.show != nullptr)
        g_Shell.show();
    else if (!active)
        Hide();
}

void NativeTouchScreenKeyboard::SetInputHidden(bool hidden)
{
    if (g_Shell.setInputHidden != nullptr)
        g_Shell.setInputHidden(hidden ? 1 : 0);
}

void NativeTouchScreenKeyboard::Hide()
{
    if (g_Shell.hide != nullptr)
        g_Shell.hide();
}

void NativeTouchScreenKeyboard::ShowDeferredKeyboard()
{
    if (!g_ShowOnNextFrame)
        return;
    g_ShowOnNextFrame = false;
    g_ShowingPending = nullptr;
    if (g_Shell.show != nullptr)
        g_Shell.show();
}

bool NativeTouchScreenKeyboard::ShowPending()
{
    return g_ShowOnNextFrame;
}
