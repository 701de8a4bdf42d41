#include "platform-ios/NativeTouchScreenKeyboard.h"

namespace
{
ITouchScreenKeyboardShell g_NoShell;
ITouchScreenKeyboardShell* g_Shell = &g_NoShell;
bool g_ShowOnNextFrame = false;
// The keyboard whose first showing waits; it counts as active meanwhile, as
// the shell's configured keyboard does, so a caller polling it in the frame
// it was opened does not take it for dismissed.
const NativeTouchScreenKeyboard* g_ShowingPending = nullptr;
} // namespace

void SetTouchScreenKeyboardShell(ITouchScreenKeyboardShell* shell)
{
    g_Shell = shell != nullptr ? shell : &g_NoShell;
}

NativeTouchScreenKeyboard::NativeTouchScreenKeyboard(int32_t keyboardType, bool autocorrection,
                                                     bool multiline, bool secure, bool alert,
                                                     const char* text, const char* placeholder)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder != nullptr ? placeholder : ""),
      m_Autocorrection(autocorrection), m_Multiline(multiline), m_Secure(secure), m_Alert(alert)
{
    g_Shell->Create(uint32_t(m_KeyboardType), m_Autocorrection ? 1 : 0, m_Multiline ? 1 : 0, m_Secure ? 1 : 0,
                    m_Alert ? 1 : 0, text, m_Placeholder.c_str());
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
    // Without a shell keyboard nothing will show, so the pending showing does not count.
    if (g_ShowOnNextFrame && g_ShowingPending == this && g_Shell != &g_NoShell)
        return true;
    return g_Shell->IsActive();
}

bool NativeTouchScreenKeyboard::IsDone() const
{
    return g_Shell->IsDone();
}

bool NativeTouchScreenKeyboard::WasCanceled() const
{
    return g_Shell->WasCanceled();
}

EngineString NativeTouchScreenKeyboard::GetText() const
{
    const char* text = g_Shell->GetText();
    return EngineString(text != nullptr ? text : "");
}

void NativeTouchScreenKeyboard::SetText(const EngineString& text)
{
    g_Shell->SetText(text.c_str());
}

void NativeTouchScreenKeyboard::SetActive(bool active)
{
    if (active)
        g_Shell->Show();
    else if (!active)
        Hide();
}

void NativeTouchScreenKeyboard::SetInputHidden(bool hidden)
{
    g_Shell->SetInputHidden(hidden ? 1 : 0);
}

void NativeTouchScreenKeyboard::Hide()
{
    g_Shell->Hide();
}

void NativeTouchScreenKeyboard::ShowDeferredKeyboard()
{
    if (!g_ShowOnNextFrame)
        return;
    g_ShowOnNextFrame = false;
    g_ShowingPending = nullptr;
    g_Shell->Show();
}

bool NativeTouchScreenKeyboard::ShowPending()
{
    return g_ShowOnNextFrame;
}
