#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

// The engine's side of the on-screen keyboard: one object per managed
// keyboard, made and freed by the scripting bindings, forwarding to the
// shell's keyboard. The first showing waits for the next frame's UI step.
// Main thread only.

// What the engine's keyboard asks of the application shell's keyboard above
// it. The shell installs its implementation at launch; the interface's own
// answers do nothing, answer false and give no text.
class ITouchScreenKeyboardShell
{
public:
    virtual ~ITouchScreenKeyboardShell() = default;

    virtual void Create(uint32_t, int, int, int, int, const char*, const char*) {}
    virtual void Show() {}
    virtual void Hide() {}
    virtual void SetText(const char*) {}
    // Null reads as "".
    virtual const char* GetText() { return nullptr; }
    virtual bool IsActive() { return false; }
    virtual bool IsDone() { return false; }
    virtual bool WasCanceled() { return false; }
    virtual void SetInputHidden(int) {}
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetTouchScreenKeyboardShell(ITouchScreenKeyboardShell* shell);

class NativeTouchScreenKeyboard
{
public:
    // Opens the shell keyboard with these settings; it shows at the next frame.
    // text may be null.
    NativeTouchScreenKeyboard(int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                              bool alert, const char* text, const char* placeholder);
    // The shell keyboard stays as it is.
    ~NativeTouchScreenKeyboard();

    // True from the opening on: a showing still pending counts.
    bool IsActive() const;
    bool IsDone() const;
    bool WasCanceled() const;
    EngineString GetText() const;
    void SetText(const EngineString& text);
    void SetActive(bool active);

    static void SetInputHidden(bool hidden);
    // Also what a completed scene load calls: a level change closes the keyboard.
    static void Hide();
    // The frame's UI step: the pending first showing.
    static void ShowDeferredKeyboard();
    static bool ShowPending();

    int32_t KeyboardType() const { return m_KeyboardType; }
    const EngineString& Placeholder() const { return m_Placeholder; }
    bool Autocorrection() const { return m_Autocorrection; }
    bool Multiline() const { return m_Multiline; }
    bool Secure() const { return m_Secure; }
    bool Alert() const { return m_Alert; }

private:
    int32_t m_KeyboardType;
    EngineString m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};
