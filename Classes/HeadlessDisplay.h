#pragma once

#include <cstdint>

class GfxDevice;

// The stand-in shell's display until the application shell drives the
// player: an OpenGL ES context on EGL's surfaceless platform with a small
// off-screen drawable as the back buffer, installed as the device's GLES
// shell. Main thread only; one at a time.

// Tries the rendering APIs in the given order (2 ES 2, 3 ES 3) and creates the
// graphics device on the first context that starts. Null, with the reason
// reported, when none does.
GfxDevice* CreateHeadlessDisplayDevice(const int* renderingApis, int count);
// Destroys the device and the context.
void DestroyHeadlessDisplayDevice();
