#pragma once

// The modules' extension points of the frame loop: one process-wide record of
// optional functions, all null at start. Modules fill their entries when they
// register (static start-up) and nothing clears an entry; the loop skips a
// null one. The order is fixed: other units address the entries by position
// (entry n is the n-th field, counting from 1).
struct PlayerLoopHooks
{
    using Hook = void (*)();
    using DisplayHook = void (*)(int displayIndex);

    Hook afterMouseEventsHook = nullptr;        // 1
    Hook afterUpdateCallsHook = nullptr;        // 2
    Hook physicsSimulate = nullptr;             // 3
    Hook physicsInterpolate = nullptr;          // 4
    Hook physicsOnZeroTimeScale = nullptr;      // 5
    Hook physicsBeforeRender = nullptr;         // 6
    Hook physicsFirstFixedStep = nullptr;       // 7
    Hook physics2DInterpolate = nullptr;        // 8
    Hook physics2DSimulate = nullptr;           // 9
    Hook reservedHook = nullptr;                // 10, never called
    Hook animationStepHook = nullptr;           // 11
    Hook canvasPrepareWorldCanvases = nullptr;  // 12
    Hook canvasPrepareCameraCanvases = nullptr; // 13
    DisplayHook canvasRenderOverlays = nullptr; // 14
    Hook canvasUpdate = nullptr;                // 15
    Hook canvasUpdateCameraCanvases = nullptr;  // 16
    Hook canvasWillRender = nullptr;            // 17
    Hook frameStartHook1 = nullptr;             // 18
    Hook frameStartHook2 = nullptr;             // 19
    Hook textCachePurge = nullptr;              // 20
    Hook particlesBeginUpdate = nullptr;        // 21
    Hook particlesEndUpdate = nullptr;          // 22
    Hook legacyParticlesUpdate = nullptr;       // 23
    Hook directorAfterUpdate = nullptr;         // 24
    Hook directorAfterLateUpdate = nullptr;     // 25
    Hook directorAfterFixedUpdate = nullptr;    // 26
    Hook directorStage3 = nullptr;              // 27
    Hook directorStage4 = nullptr;              // 28
    Hook directorEndFixedStep = nullptr;        // 29
    Hook directorBeforeRender = nullptr;        // 30
    Hook directorBeginFrame = nullptr;          // 31
    Hook directorBeginFixedStep = nullptr;      // 32
    Hook windZonesUpdate = nullptr;             // 33
    Hook realtimeGIUpdate = nullptr;            // 34
    Hook afterDeviceStateHook1 = nullptr;       // 35
    Hook afterDeviceStateHook2 = nullptr;       // 36
    Hook afterNetworkingHook = nullptr;         // 37
    Hook beforeFixedPhysicsHook = nullptr;      // 38
    Hook afterLateUpdateHook1 = nullptr;        // 39
    Hook afterGuardHook = nullptr;              // 40
    Hook afterLateUpdateHook2 = nullptr;        // 41
    Hook endOfFrameHook = nullptr;              // 42
    DisplayHook imguiRepaintDisplay = nullptr;  // 43
    Hook imguiProcessEvents = nullptr;          // 44
};

PlayerLoopHooks& GetPlayerLoopHooks();
