#pragma once

#include "runtime/gfxdevice/GfxDeviceTypes.h"

// The process's first identifiers, taken at the end of start-up before any
// test runs.
extern TextureID g_FirstTextureID;
extern ComputeBufferID g_FirstComputeBufferID;
