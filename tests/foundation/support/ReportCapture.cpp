/*
 * Collects console output and log reports by installing two hooks in the constructor and removing
 * them in the destructor. The texts live in file-wide variables and not in the object, so captures
 * that overlap in time would share and clear the same storage.
 */
#include "tests/foundation/support/ReportCapture.h"

#include <cstdio>
#include <mutex>

#include "runtime/foundation/logging/Logging.h"

namespace
{
std::mutex g_Mutex;
std::string g_Console;
std::vector<ReportCapture::Report> g_Reports;

int CaptureConsole(int, const char* format, va_list arguments)
{
    va_list copy;
    // The first vsnprintf, which only measures, uses up its argument list, so it gets a copy and
    // the original stays fresh for the second.
    va_copy(copy, arguments);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size_t(length > 0 ? length : 0), '\0');
    // The extra byte is for the terminator, which lands on the string's own.
    vsnprintf(text.data(), text.size() + 1, format, arguments);
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Console += text;
    return 0;
}

void CaptureReport(const char* message, int32_t, const char*, int32_t, uint32_t mode, int32_t, int32_t, void*)
{
    std::string text = message;
    if (!text.empty() && text.back() == '\n')
        text.pop_back(); // the callback gets the message with a line feed and the trace
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Reports.push_back({text, mode});
}
} // namespace

ReportCapture::ReportCapture()
{
    // Storage is emptied before the hooks go in, so nothing captured by this object is lost.
    Clear();
    SetConsoleOutputHook(CaptureConsole);
    SetLogMessageCallback(CaptureReport);
}

ReportCapture::~ReportCapture()
{
    SetConsoleOutputHook(nullptr);
    SetLogMessageCallback(nullptr);
}

const std::string& ReportCapture::Console() const
{
    return g_Console;
}

std::vector<ReportCapture::Report> ReportCapture::Reports() const
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Reports;
}

int ReportCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    int count = 0;
    for (const Report& report : g_Reports)
        count += report.message.find(text) != std::string::npos;
    return count;
}

void ReportCapture::Clear()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Console.clear();
    g_Reports.clear();
}
