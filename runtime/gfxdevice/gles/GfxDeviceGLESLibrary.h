#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The OpenGL ES device's part of engine start-up: its creator is registered
// for renderer types 8, 11 and 17.
EngineLibraryStartUp GfxDeviceGLESStartUp();
