#pragma once

#include <mutex>
#include <string>

#include "platform/uikit/UIKitReport.h"

// Collects the stand-in's reports while it lives, as the engine's callback
// would receive them.
class UIKitReportCapture
{
public:
    UIKitReportCapture() { m_Previous = UIKitSetReportCallback(&OnReport); }
    ~UIKitReportCapture()
    {
        UIKitSetReportCallback(m_Previous);
        std::lock_guard<std::mutex> lock(Mutex());
        Text().clear();
    }
    UIKitReportCapture(const UIKitReportCapture&) = delete;
    UIKitReportCapture& operator=(const UIKitReportCapture&) = delete;

    // Every report so far, each followed by a line feed.
    std::string Reports() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Text();
    }
    bool Contains(const std::string& text) const { return Reports().find(text) != std::string::npos; }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static void OnReport(const char* message)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Text() += message;
        Text() += '\n';
    }

    UIKitReportCallback m_Previous;
};
