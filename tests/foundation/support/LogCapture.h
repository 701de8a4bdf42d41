#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// Captures console output and every report while it lives, so that tests can
// pin exact texts and modes without printing them.
class LogCapture
{
public:
    struct Report
    {
        std::string message;
        uint32_t mode;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& Console() const;
    std::vector<Report> Reports() const;
    // Number of reports whose message contains text.
    int Count(const std::string& text) const;
    void Clear();
};
