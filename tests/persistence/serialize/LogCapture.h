/*
 * Redirects the engine's log callback and console hook to an object for as long as it lives. The
 * callbacks are static, so they find their target through one shared pointer; keep one capture
 * alive at a time, since destroying any of them ends capturing altogether.
 */
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"

// Collects what the engine reports while a test runs, and keeps the console quiet.
class LogCapture
{
public:
    LogCapture()
    {
        // Set before the callbacks are installed, so the first message already has somewhere to
        // go.
        Active() = this;
        SetLogMessageCallback(&LogCapture::OnMessage);
        SetConsoleOutputHook(&LogCapture::OnConsole);
    }
    ~LogCapture()
    {
        SetLogMessageCallback(nullptr);
        SetConsoleOutputHook(nullptr);
        Active() = nullptr;
    }
    // The shared pointer holds this object's address, and a copy's destructor would remove the
    // hooks early.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Entry
    {
        std::string message;
        uint32_t mode;
    };
    const std::vector<Entry>& Entries() const { return m_Entries; }
    size_t Count() const { return m_Entries.size(); }
    // How many reports contain text.
    size_t CountContaining(const std::string& text) const
    {
        size_t n = 0;
        for (const Entry& e : m_Entries)
            if (e.message.find(text) != std::string::npos)
                ++n;
        return n;
    }
    bool Contains(const std::string& text) const { return CountContaining(text) != 0; }
    void Clear() { m_Entries.clear(); }

private:
    static LogCapture*& Active()
    {
        static LogCapture* active = nullptr;
        return active;
    }
    static void OnMessage(const char* message, int32_t, const char*, int32_t, uint32_t mode, int32_t, int32_t, void*)
    {
        if (Active() == nullptr)
            return;
        std::string text = message;
        // Trailing newlines are dropped, so "text\n\n" is stored as "text".
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        Active()->m_Entries.push_back(Entry{text, mode});
    }
    static int OnConsole(int, const char*, va_list) { return 0; }

    std::vector<Entry> m_Entries;
};
