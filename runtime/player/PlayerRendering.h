#pragma once

// The player's side of the renderers and cameras: the camera environment
// (screen, displays, rendering path, frame time, shadow distance) and the
// frame's renderer-update, visibility, camera and intermediate-clearing
// steps, which drive the renderer scene and the camera registry.
void InstallPlayerRendering();
