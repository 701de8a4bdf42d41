#pragma once

#include "runtime/foundation/callbacks/CallbackArray.h"

// Observer of every ReportMessage: (message, stack trace, log type 0..4, whether
// the reporting thread is the main thread).
using LogObserverFunction = void (*)(const char* message, const char* stackTrace, int logType,
                                     bool isMainThread);

// Called once before the graphics device is created.
using BeforeGfxDeviceCreationFunction = void (*)();
// A graphics-device event: (event kind: 0 initialised, 1 shutting down,
// renderer type).
using GfxDeviceEventFunction = void (*)(int eventKind, int data);

// The process-wide record of callback arrays that subsystems hook into.
// Later subsystems add their arrays here.
struct GlobalCallbacks
{
    CallbackArray<LogObserverFunction> logMessage;
    CallbackArray<BeforeGfxDeviceCreationFunction> beforeGfxDeviceCreation;
    CallbackArray<GfxDeviceEventFunction> gfxDeviceEvent;

    // Never fails.
    static GlobalCallbacks& Get();
};
