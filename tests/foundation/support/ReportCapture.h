#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// Captures console output and every report while it lives, so that tests can
// pin exact texts and modes without printing them.
class ReportCapture
{
public:
    struct Report
    {
        std::string message;
        uint32_t mode;
    };

    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    const std::string& Console() const;
    std::vector<Report> Reports() const;
    // Number of reports whose message contains text.
    int Count(const std::string& text) const;
    void Clear();
};
