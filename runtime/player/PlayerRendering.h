#pragma once

// The frame's steps over the renderer scene and the camera registry.

// Renderers that changed join or refresh their nodes, removals that waited on
// a lock land, and stale bounds are recomputed.
void ApplyRendererUpdates();
// Off-screen cameras render first in a frame, so last frame's visibility is
// rolled over here, once, before any camera culls.
void RenderOffscreenCameras();
void RenderDisplayCameras(int display);
void ReleaseIntermediateRenderers();
