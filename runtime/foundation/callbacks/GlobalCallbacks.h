#pragma once

#include "runtime/foundation/callbacks/CallbackArray.h"

// Observer of every ReportMessage: (message, stack trace, log type 0..4, whether
// the reporting thread is the main thread).
using LogObserverFunction = void (*)(const char* message, const char* stackTrace, int logType,
                                     bool isMainThread);

// The process-wide record of callback arrays that subsystems hook into.
// Later subsystems add their arrays here.
struct GlobalCallbacks
{
    CallbackArray<LogObserverFunction> logMessage;

    // Never fails.
    static GlobalCallbacks& Get();
};
