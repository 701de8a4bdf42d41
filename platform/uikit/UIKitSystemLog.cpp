#include "platform/uikit/UIKitSystemLog.h"

#include <atomic>
#include <syslog.h>

namespace
{
std::atomic<UIKitSystemLogSink> g_Sink{nullptr};
} // namespace

UIKitSystemLogSink UIKitSetSystemLogSink(UIKitSystemLogSink sink)
{
    return g_Sink.exchange(sink);
}

void UIKitPrintToSystemLog(const char* message, int type, const char* stackTrace)
{
    (void)type;
    const char* text = message != nullptr ? message : "";
    const char* trace = stackTrace != nullptr ? stackTrace : "";
    if (UIKitSystemLogSink sink = g_Sink.load())
    {
        sink(std::string(text) + "\n" + trace);
        return;
    }
    syslog(LOG_NOTICE, "%s\n%s", text, trace);
}
