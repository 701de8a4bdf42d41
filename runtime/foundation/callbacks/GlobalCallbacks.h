#pragma once

#include <cstdint>

#include "runtime/foundation/callbacks/CallbackArray.h"

class BaseRenderer;
class Camera;
class LoadedObjectQueue;
class UnusedAssetCollector;

// Observer of every ReportMessage: (message, stack trace, log type 0..4, whether
// the reporting thread is the main thread).
using LogObserverFunction = void (*)(const char* message, const char* stackTrace, int logType,
                                     bool isMainThread);
using PlainCallbackFunction = void (*)();
// (handle of the previous active scene or 0, handle of the new one).
using ActiveSceneChangedFunction = void (*)(int32_t previousScene, int32_t newScene);
using SceneUnloadedFunction = void (*)(int32_t sceneHandle);
// Marks what a subsystem keeps alive during the collection of unused assets.
using UnusedAssetMarkingFunction = void (*)(UnusedAssetCollector& collector);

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
using PlayerPauseChangedFunction = void (*)(bool paused);
// A camera's culling finished: the indices of the renderer-scene nodes it
// sees, in two lists.
using CullingFinishedFunction = void (*)(const int32_t* visible, int32_t visibleCount,
                                         const int32_t* moreVisible, int32_t moreVisibleCount);
// A camera's visible renderers of one renderer type: (the renderers, their
// count, the camera).
using VisibleRenderersFunction = void (*)(BaseRenderer* const* renderers, int32_t count, Camera* camera);
// A camera about to render.
using CameraRenderFunction = void (*)(Camera& camera);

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

    // Each time the loading thread wakes up, on that thread.
    CallbackArray<PlainCallbackFunction> loadingThreadWakeUp;
    // After a scene load has been integrated (the engine's post-load step).
    CallbackArray<PlainCallbackFunction> sceneLoaded;
    // After a single-scene load, once the level-change messages went out.
    CallbackArray<PlainCallbackFunction> levelLoaded;
    // At the end of tearing down the previous level.
    CallbackArray<PlainCallbackFunction> levelUnloaded;
    CallbackArray<ActiveSceneChangedFunction> activeSceneChanged;
    // A scene is being unloaded.
    CallbackArray<SceneUnloadedFunction> sceneUnloaded;
    // During the mark phase of the unused-asset collection.
    CallbackArray<UnusedAssetMarkingFunction> unusedAssetMarking;

    // The player's start-up and shutdown: the engine started without
    // graphics, its graphics initialized, the player quitting, before every
    // object is destroyed, after the scene objects were destroyed.
    CallbackArray<PlainCallbackFunction> initializedEngineNoGraphics;
    CallbackArray<PlainCallbackFunction> initializedEngineGraphics;
    CallbackArray<PlainCallbackFunction> playerQuit;
    CallbackArray<PlainCallbackFunction> beforeDestroyAllObjects;
    CallbackArray<PlainCallbackFunction> afterSceneObjectsDestroyed;
    // The player paused (true) or resumed (false).
    CallbackArray<PlayerPauseChangedFunction> playerPauseChanged;

    // Once a scene load that replaces the loaded scenes has destroyed the
    // previous scenes' objects (the temporary render textures go right after).
    CallbackArray<PlainCallbackFunction> afterSceneReplacement;

    // Before each camera renders, and before each stand-alone camera render
    // (reflection probe faces, renders with a replacement shader).
    CallbackArray<CameraRenderFunction> beforeCameraRender;
    CallbackArray<CameraRenderFunction> beforeStandaloneCameraRender;

    // After each camera's culling (the renderer scene marks what it saw).
    CallbackArray<CullingFinishedFunction> cullingFinished;
    // After each camera's culling, per renderer type (0 to 10): only types
    // with an entry get their visible list built.
    CallbackArray<VisibleRenderersFunction> visibleRenderersByType[11];

    // Never fails.
    static GlobalCallbacks& Get();
};
