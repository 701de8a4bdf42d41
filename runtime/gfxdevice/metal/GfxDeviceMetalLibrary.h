#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The Metal device's part of engine start-up: its creator is registered for
// renderer type 16 and the program factory makes its programs.
EngineLibraryStartUp GfxDeviceMetalStartUp();
