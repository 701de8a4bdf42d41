#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/scripting/EngineScriptingClassTable.h"

class Camera;

// What a camera render asks of the lighting library above it: the realtime
// GI update after a camera rendered and the render settings' skybox
// material. The lighting library installs them at start-up; tests script
// them. A null entry answers as a build without that part.
struct CameraRenderHooks
{
    void (*updateRealtimeGI)(Camera& camera) = nullptr;
    // The instance ID of the skybox material; 0 for none.
    int32_t (*skyboxMaterial)() = nullptr;
};

const CameraRenderHooks& GetCameraRenderHooks();
void SetCameraRenderHooks(const CameraRenderHooks& hooks);

// The device clear mask (1 colour, 2 depth, 4 stencil) of a camera's clear
// flags: skybox and solid colour clear everything, depth only keeps the
// colour, nothing clears nothing; unknown values clear everything.
uint32_t ClearMaskForClearFlags(uint32_t clearFlags);

// Seconds spent in camera clears since start-up (monotonic clock).
double GetCameraClearSeconds();

// The keywords camera set-up switches ("TAVRO_HDR_ON",
// "TAVRO_COLORSPACE_GAMMA", "SOFTPARTICLES_ON"), registered with the class.
void RegisterCameraKeywords();

// Calls one of the managed camera delegates (pre-cull, pre-render,
// post-render) with the camera, when scripting runs and has looked the
// engine's managed classes up; a player without managed code never does and
// has no delegates to call.
void InvokeCameraDelegate(Camera& camera, ScriptingMethodHandle EngineScriptingClassTable::*entry);
