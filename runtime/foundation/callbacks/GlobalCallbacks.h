#pragma once

#include <cstdint>

#include "runtime/foundation/callbacks/CallbackArray.h"

class LoadedObjectQueue;

// Observer of every ReportMessage: (message, stack trace, log type 0..4, whether
// the reporting thread is the main thread).
using LogObserverFunction = void (*)(const char* message, const char* stackTrace, int logType,
                                     bool isMainThread);

// A scene load integrating its objects on the main thread: (scene handle, the
// loaded objects, load kind: 0 single and 1 additive loads started by scripts,
// 2 the player's first scene, 5 additive).
using SceneLoadedFunction = void (*)(uint32_t sceneHandle, LoadedObjectQueue* loadedObjects,
                                     int32_t loadKind);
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
    // Called by a scene load before it awakes the loaded objects, and after.
    CallbackArray<SceneLoadedFunction> sceneLoadedBeforeAwake;
    CallbackArray<SceneLoadedFunction> sceneLoadedAfterAwake;
    CallbackArray<BeforeGfxDeviceCreationFunction> beforeGfxDeviceCreation;
    CallbackArray<GfxDeviceEventFunction> gfxDeviceEvent;

    // Never fails.
    static GlobalCallbacks& Get();
};
