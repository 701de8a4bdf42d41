#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"

// Collects every report and all console output while it lives, so that tests
// can pin texts, modes and instance IDs without printing them. Captures nest:
// the innermost one collects, and each gives back the hooks it found when it
// ends. Reports may arrive from any thread.
class ReportCapture
{
public:
    struct Report
    {
        // As the log passes it, less the closing line feeds (the log appends a
        // line feed and the stack trace, empty unless a preprocessing hook
        // supplies one).
        std::string message;
        uint32_t mode;
        int32_t instanceID;
        std::string file;
        int32_t line;
    };

    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    std::vector<Report> Reports() const;
    size_t Count() const;
    // Reports whose message contains text (other subsystems may report meanwhile).
    int CountContaining(const std::string& text) const;
    bool Contains(const std::string& text) const { return CountContaining(text) != 0; }

    // Everything printed to the console, reports in their console form included.
    std::string Console() const;
    bool ConsoleContains(const std::string& text) const;

    // Forgets the reports and the console text collected so far.
    void Clear();

private:
    static void OnReport(const char* message, int32_t errorNumber, const char* file, int32_t line,
                         uint32_t mode, int32_t instanceID, int32_t identifier, void* extra);
    static int OnConsole(int consoleType, const char* format, va_list arguments);

    std::vector<Report> m_Reports;
    std::string m_Console;
    ReportCapture* m_Outer;
    LogMessageCallback m_PreviousCallback;
    ConsoleOutputHook m_PreviousHook;
};
