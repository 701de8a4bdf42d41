#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/scripting/EngineScriptingClassTable.h"

class Camera;

// What a camera render asks of the lighting layer above it: the scripts that
// draw their own things after the camera's flares, the realtime GI update
// after a camera rendered, the render settings' skybox material, and the
// camera registry's renderables that the render loops draw among the queues. The
// lighting library installs them at start-up; tests script them. A null
// entry answers as a build without that part.
struct CameraRenderHooks
{
    // "OnRenderObject" to the scripts the camera registry lists.
    void (*renderObjectScripts)(Camera& camera) = nullptr;
    void (*updateRealtimeGI)(Camera& camera) = nullptr;
    // The instance ID of the skybox material; 0 for none.
    int32_t (*skyboxMaterial)() = nullptr;
    // Every registered renderable with its queue, in queue order.
    void (*collectRenderables)(dynamic_array<RenderLoopCamera::RenderableCall>& out) = nullptr;
    void (*callRenderable)(Camera& camera, void* renderable, int32_t queue) = nullptr;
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
