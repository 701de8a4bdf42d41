/*
 * Runs the renderer and camera work of a frame, each step skipping a scene, registry or probe set
 * that does not exist. Off-screen cameras go first, then the cameras of each display, and the
 * intermediate renderers are released after that.
 */
#include "runtime/player/PlayerRendering.h"

#include "runtime/gi/ReflectionProbes.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderers/RendererScene.h"

void ApplyRendererUpdates()
{
    // Runs even without a renderer scene; only the removals and the bounds depend on one.
    ProcessPendingRendererUpdates(true);
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->ProcessPendingRemovals();
        scene->UpdateDirtyBounds();
    }
}

void RenderOffscreenCameras()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->EndOfFrameVisibility();
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RenderOffscreenCameras();
    // Realtime probes see the scene the off-screen cameras left; on-screen
    // cameras then reflect what finished.
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->Update();
}

void RenderDisplayCameras(int display)
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RenderCameras(display);
}

void ReleaseIntermediateRenderers()
{
    // Clears them for the whole registry, not for one display, so it belongs after the last
    // display has rendered.
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->ClearAllIntermediateRenderers();
}
