#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/scripting/EngineScriptingClassTable.h"

class Camera;

// What a camera render asks of the libraries above it, one interface per
// library: each installs its implementation at its start-up, and until then
// the interface's own answers hold, as in a build without that library. The
// caller keeps ownership of what it installs; null restores the interface's own.

// The realtime GI's step after a camera rendered (its inspection overlay).
class ICameraRealtimeGI
{
public:
    virtual ~ICameraRealtimeGI() = default;
    virtual void CameraRendered(Camera&) {}
};
ICameraRealtimeGI& GetCameraRealtimeGI();
void SetCameraRealtimeGI(ICameraRealtimeGI* gi);

// The render settings' skybox material.
class ICameraSkybox
{
public:
    virtual ~ICameraSkybox() = default;
    // The instance ID of the skybox material; 0 for none.
    virtual int32_t SkyboxMaterial() { return 0; }
};
ICameraSkybox& GetCameraSkybox();
void SetCameraSkybox(ICameraSkybox* skybox);

// What a render outside the frame's camera loop waits for of the particles.
class ICameraParticles
{
public:
    virtual ~ICameraParticles() = default;
    // Waits for the particle systems' running updates and takes in their results.
    virtual void SyncUpdates() {}
};
ICameraParticles& GetCameraParticles();
void SetCameraParticles(ICameraParticles* particles);

// The effects library's lens flares.
class ICameraLensFlares
{
public:
    virtual ~ICameraLensFlares() = default;
    // Draws the camera's lens flares (when it shows any) after its scene.
    virtual void Render(Camera&) {}
};
ICameraLensFlares& GetCameraLensFlares();
void SetCameraLensFlares(ICameraLensFlares* flares);

// The canvas module's steps before a camera renders on its own: the
// screen-space camera canvases placed in front of their cameras, then every
// canvas brought up to date.
class ICameraCanvases
{
public:
    virtual ~ICameraCanvases() = default;
    virtual void PlaceCameraCanvases() {}
    virtual void UpdateCanvases() {}
};
ICameraCanvases& GetCameraCanvases();
void SetCameraCanvases(ICameraCanvases* canvases);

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
