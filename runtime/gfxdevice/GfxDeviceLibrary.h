#pragma once

#include "runtime/foundation/startup/EngineStartUp.h"

// The device front-end's part of engine start-up: after the classes, the
// lookup of built-in shader parameter names is built.
EngineLibraryStartUp GfxDeviceStartUp();
