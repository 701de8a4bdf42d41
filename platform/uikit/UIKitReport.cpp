#include "platform/uikit/UIKitReport.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
std::atomic<UIKitReportCallback> g_ReportCallback{nullptr};
}

UIKitReportCallback UIKitSetReportCallback(UIKitReportCallback callback)
{
    return g_ReportCallback.exchange(callback, std::memory_order_acq_rel);
}

void UIKitReport(const char* format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    UIKitReportCallback callback = g_ReportCallback.load(std::memory_order_acquire);
    if (callback != nullptr)
        callback(text);
    else
        std::fprintf(stderr, "%s\n", text);
}
