#pragma once

#include "runtime/gfxdevice/GfxDeviceTypes.h"

// The process's first identifiers, taken by main before any test runs.
extern TextureID g_FirstTextureID;
extern ComputeBufferID g_FirstComputeBufferID;
