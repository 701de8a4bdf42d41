/*
 * Keeps one process-wide handler, builds exceptions with the current call stack and ends the
 * process for an uncaught one. The abort follows even when the handler returns.
 */
#include "platform/uikit/UIKitException.h"

#include <cstdlib>
#include <execinfo.h>

namespace
{
UIKitUncaughtExceptionHandler g_UncaughtHandler = nullptr;
constexpr int kMaximumFrames = 64;
} // namespace

UIKitUncaughtExceptionHandler UIKitGetUncaughtExceptionHandler()
{
    return g_UncaughtHandler;
}

void UIKitSetUncaughtExceptionHandler(UIKitUncaughtExceptionHandler handler)
{
    g_UncaughtHandler = handler;
}

UIKitException UIKitMakeException(const char* name, const char* reason)
{
    UIKitException exception{name != nullptr ? name : "", reason != nullptr ? reason : "", {}};
    void* frames[kMaximumFrames];
    // A deeper stack is cut at 64 entries, the innermost calls being kept.
    int count = backtrace(frames, kMaximumFrames);
    // The strings live inside the one block that is returned, so they are copied before it is
    // freed and not freed singly. A null result leaves the symbols empty.
    if (char** symbols = backtrace_symbols(frames, count))
    {
        for (int i = 0; i < count; ++i)
            exception.callStackSymbols.emplace_back(symbols[i]);
        std::free(symbols);
    }
    return exception;
}

void UIKitRaiseUncaughtException(const UIKitException& exception)
{
    if (g_UncaughtHandler != nullptr)
        g_UncaughtHandler(exception);
    std::abort();
}
