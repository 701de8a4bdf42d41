#pragma once

#include <string>
#include <vector>

// The platform's exceptions as far as the shell meets them: one that nothing
// caught ends the process, after the installed uncaught-exception handler has
// seen it (its name, its reason and the call stack where it was raised). The
// assertion failure of UIKitAssert.h without a handler of its own is such an
// exception ("NSInternalInconsistencyException").
struct UIKitException
{
    std::string name;
    std::string reason;
    std::vector<std::string> callStackSymbols;
};

using UIKitUncaughtExceptionHandler = void (*)(const UIKitException& exception);

UIKitUncaughtExceptionHandler UIKitGetUncaughtExceptionHandler();
void UIKitSetUncaughtExceptionHandler(UIKitUncaughtExceptionHandler handler);

// An exception with the calling thread's stack as its symbols.
UIKitException UIKitMakeException(const char* name, const char* reason);
// The handler sees the exception, then the process aborts.
[[noreturn]] void UIKitRaiseUncaughtException(const UIKitException& exception);
