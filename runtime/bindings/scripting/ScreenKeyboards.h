#pragma once
// What the on-screen keyboard's natives reach in the shell above the
// scripting bridge: one platform keyboard object per managed keyboard, made
// and freed here, and the one keyboard the shell shows. Until the shell
// installs its keyboard nothing opens: the queries answer "" and false.
// Main thread only.
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

class IScreenKeyboards
{
public:
    virtual ~IScreenKeyboards() = default;
    // Opens the shell keyboard with these settings; null when there is none.
    virtual void* Create(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                         const char* text, const char* placeholder);
    virtual void Destroy(void* keyboard);
    virtual EngineString GetText(void* keyboard);
    virtual void SetText(void* keyboard, const EngineString& text);
    virtual bool IsActive(void* keyboard);
    virtual void SetActive(void* keyboard, bool active);
    virtual bool IsDone(void* keyboard);
    virtual bool WasCanceled(void* keyboard);
    virtual void SetInputHidden(bool hidden);
};

// Null restores the defaults; the caller keeps ownership.
void SetScreenKeyboards(IScreenKeyboards* implementation);
IScreenKeyboards& GetScreenKeyboards();

// Frees the keyboard records the collector released off the main thread; the
// keyboard natives call it on the main thread before their own work.
void ReleaseQueuedKeyboardRecords();
size_t GetQueuedKeyboardRecordCount();
