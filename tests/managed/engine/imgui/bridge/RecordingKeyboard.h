#pragma once
// The shell's keyboard as the keyboard natives see it, recording how each
// keyboard was opened, which were freed and on which thread, and answering
// the text and state the test sets.
#include <string>
#include <thread>
#include <vector>

#include "runtime/bindings/scripting/ScreenKeyboards.h"

class RecordingKeyboard final : public IScreenKeyboards
{
public:
    struct Opened
    {
        int32_t keyboardType;
        bool autocorrection, multiline, secure, alert;
        std::string text, placeholder;
    };

    RecordingKeyboard() { SetScreenKeyboards(this); }
    ~RecordingKeyboard() override
    {
        ReleaseQueuedKeyboardRecords();
        SetScreenKeyboards(nullptr);
    }

    void* Create(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                 const char* text, const char* placeholder) override
    {
        opened.push_back({keyboardType, autocorrection, multiline, secure, alert, text, placeholder});
        return &opened; // any non-null handle
    }
    void Destroy(void*) override { freedOn.push_back(std::this_thread::get_id()); }
    EngineString GetText(void*) override { return EngineString(text.c_str()); }
    void SetText(void*, const EngineString& value) override { text = value.c_str(); }
    bool IsActive(void*) override { return active; }
    void SetActive(void*, bool value) override
    {
        active = value;
        ++activeWrites;
    }
    bool IsDone(void*) override { return done; }
    bool WasCanceled(void*) override { return canceled; }

    std::vector<Opened> opened;
    std::vector<std::thread::id> freedOn;
    std::string text;
    bool active = true;
    bool done = false;
    bool canceled = false;
    int activeWrites = 0;
};
