#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/scripting/EngineScriptingClassTable.h"

class Camera;

// What a camera render asks of the libraries above it: the realtime GI
// update after a camera rendered and the render settings' skybox material
// (the lighting library installs them at start-up), the particle updates a
// stand-alone render waits for (the particles' loop hooks install it) and
// the lens flares (the effects library's) and the canvases' updates before a
// stand-alone render (the canvas library's). Tests script them. A null entry answers as a build without that
// part.
struct CameraRenderHooks
{
    void (*updateRealtimeGI)(Camera& camera) = nullptr;
    // The instance ID of the skybox material; 0 for none.
    int32_t (*skyboxMaterial)() = nullptr;
    // Waits for the particle systems' running updates and takes in their
    // results, so that a render outside the frame's loop sees them.
    void (*syncParticleUpdates)() = nullptr;
    // Draws the camera's lens flares (when it shows any) after its scene; the
    // effects library installs it.
    void (*renderLensFlares)(Camera& camera) = nullptr;
    // The canvas module's steps before a camera renders on its own: the
    // screen-space camera canvases placed in front of their cameras, then
    // every canvas brought up to date (the canvas library installs them).
    void (*placeCameraCanvases)() = nullptr;
    void (*updateCanvases)() = nullptr;
};

const CameraRenderHooks& GetCameraRenderHooks();
void SetCameraRenderHooks(const CameraRenderHooks& hooks);

// Brings the renderers up to date for a render outside the frame's camera
// loop: the particle updates in flight, the pending renderers and the bounds
// of the ones that moved.
void UpdateRenderersBeforeRendering();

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
