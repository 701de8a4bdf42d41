#pragma once

// Installs what render textures ask of the cameras: the current camera's
// rectangles and HDR flag, and the registered cameras letting go of a
// surface or texture that goes away. Twice is harmless.
void InstallCameraRenderTextures();
