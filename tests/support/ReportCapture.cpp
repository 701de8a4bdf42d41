/*
 * Routes the log's message callback and the console output hook into the innermost live capture,
 * which g_Active points to. Constructing a capture saves the hooks it finds and the capture
 * outside it, then installs its own; destroying it puts them back, so nested captures must end in
 * reverse order. The static hooks append to the active capture and the readers copy or search, all
 * under one mutex.
 */
#include "tests/support/ReportCapture.h"

#include <cstdio>
#include <mutex>

namespace
{
// Guards the active capture and what every capture holds: loading and job
// threads report while the test thread reads.
std::mutex g_Mutex;
ReportCapture* g_Active = nullptr;
} // namespace

ReportCapture::ReportCapture()
{
    // Held over the whole switch, so a report that arrives meanwhile waits and then finds the new
    // capture active.
    std::lock_guard<std::mutex> lock(g_Mutex);
    m_Outer = g_Active;
    m_PreviousCallback = GetLogMessageCallback();
    m_PreviousHook = GetConsoleOutputHook();
    g_Active = this;
    SetLogMessageCallback(&ReportCapture::OnReport);
    SetConsoleOutputHook(&ReportCapture::OnConsole);
}

ReportCapture::~ReportCapture()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    SetLogMessageCallback(m_PreviousCallback);
    SetConsoleOutputHook(m_PreviousHook);
    if (g_Active == this)
        g_Active = m_Outer;
}

void ReportCapture::OnReport(const char* message, int32_t, const char* file, int32_t line, uint32_t mode,
                             int32_t instanceID, int32_t, void*)
{
    // Trimmed before the lock is taken: "a\n\n" is stored as "a".
    std::string text = message;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_Active != nullptr)
        g_Active->m_Reports.push_back({std::move(text), mode, instanceID, file != nullptr ? file : "", line});
}

int ReportCapture::OnConsole(int, const char* format, va_list arguments)
{
    va_list copy;
    // Measuring uses up an argument list, so it runs on a copy and the original is left for the
    // formatting below.
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A format that fails gives a negative length and adds no text.
    std::string text(size_t(length > 0 ? length : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_Active != nullptr)
        g_Active->m_Console += text;
    return 0; // handled: nothing reaches the real console
}

std::vector<ReportCapture::Report> ReportCapture::Reports() const
{
    // Returned as a copy, because other threads may append once the lock is gone.
    std::lock_guard<std::mutex> lock(g_Mutex);
    return m_Reports;
}

size_t ReportCapture::Count() const
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return m_Reports.size();
}

int ReportCapture::CountContaining(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    int count = 0;
    // Adds 0 or 1, so a message holding the text twice counts once.
    for (const Report& report : m_Reports)
        count += report.message.find(text) != std::string::npos;
    return count;
}

std::string ReportCapture::Console() const
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return m_Console;
}

bool ReportCapture::ConsoleContains(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return m_Console.find(text) != std::string::npos;
}

void ReportCapture::Clear()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    m_Reports.clear();
    m_Console.clear();
}
